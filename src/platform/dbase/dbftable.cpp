#include "platform/dbase/dbftable.h"

#include "platform/text/gbk.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <shapefil.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// The language driver byte of the header that stands for code page 936 (simplified Chinese, GBK).
constexpr int kGbkDriver = 0x4D;
constexpr int kDriverOffset = 29;

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

bool hasDbfSuffix(const QString &path)
{
    return QFileInfo(path).suffix() == u"dbf"_s || QFileInfo(path).suffix() == u"DBF"_s;
}

// What a dBase III header says of its file.
struct DbfHeader
{
    quint32 records = 0;
    qint64 headerLength = 0;
    qint64 recordLength = 0;
    int fields = 0;
    int driver = 0;
};

// A field whose bytes are checked against its type: numbers, dates and logicals have a form of their
// own; text (GBK) may hold any byte.
struct CheckedField
{
    enum Kind { Number, Date, Logical };
    qint64 offset = 0; // in the record (byte 0 is the deletion mark)
    qint64 width = 0;
    Kind kind = Number;
    QString name;
};

bool isPad(char c)
{
    return c == ' ' || c == '\0';
}

// The field without the blanks and zero bytes around it: other writers pad with either, on either side.
QByteArrayView unpadded(const char *bytes, qint64 width)
{
    qint64 begin = 0;
    qint64 end = width;
    while (begin < end && isPad(bytes[begin]))
        ++begin;
    while (end > begin && isPad(bytes[end - 1]))
        --end;
    return QByteArrayView(bytes + begin, end - begin);
}

// shapelib, GDAL and pyshp fill the whole field with asterisks for an empty number, as dBase does for
// one too wide to show.
bool isAsterisks(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '*'; });
}

// Blank, asterisks only, or digits with at most one sign before them and one decimal point among
// them, written against either end of the field (dBase writes numbers right-aligned, other writers
// left-aligned, padded with blanks or zero bytes).
bool isNumberField(const char *bytes, qint64 width)
{
    qint64 begin = 0;
    qint64 end = width;
    while (begin < end && isPad(bytes[begin]))
        ++begin;
    if (begin == end)
        return true;
    while (isPad(bytes[end - 1]))
        --end;
    if (begin > 0 && end < width)
        return false;
    if (bytes[begin] == '*')
        return isAsterisks(QByteArrayView(bytes, width));
    if (bytes[begin] == '-' || bytes[begin] == '+')
        ++begin;
    bool digits = false;
    bool point = false;
    for (qint64 i = begin; i < end; ++i) {
        const char c = bytes[i];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

// A day of the calendar as year, month and day.
struct CalendarDay
{
    int year = 0;
    int month = 0;
    int day = 0;
};

// The day that eight digits yyyyMMdd name; nothing for anything else. Worked out by hand rather than
// through QDate: a file's check runs over every date of every record.
std::optional<CalendarDay> calendarDay(QByteArrayView digits)
{
    if (digits.size() != 8)
        return {};
    int v[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = digits[i] - '0';
        if (v[i] < 0 || v[i] > 9)
            return {};
    }
    const CalendarDay d{v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]};
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > kDays[d.month - 1])
        return {};
    if (d.month == 2 && d.day == 29 && !QDate::isLeapYear(d.year))
        return {};
    return d;
}

// A day as eight digits (yyyyMMdd), or blank; eight zeros are how shapelib, GDAL and pyshp write no
// date.
bool isDateField(const char *bytes, qint64 width)
{
    return calendarDay(QByteArrayView(bytes, width)).has_value() || std::all_of(bytes, bytes + width, isPad)
        || (width == 8 && std::all_of(bytes, bytes + width, [](char c) { return c == '0'; }));
}

// One of ?YyNnTtFf, or a blank.
bool isLogicalField(const char *bytes, qint64 width)
{
    return QByteArrayView("?YyNnTtFf ").contains(bytes[0])
        && std::all_of(bytes + 1, bytes + width, [](char c) { return c == ' '; });
}

bool fieldFits(const CheckedField &f, const char *record)
{
    const char *bytes = record + f.offset;
    switch (f.kind) {
    case CheckedField::Number:
        return isNumberField(bytes, f.width);
    case CheckedField::Date:
        return isDateField(bytes, f.width);
    case CheckedField::Logical:
        return isLogicalField(bytes, f.width);
    }
    return true;
}

QString kindName(CheckedField::Kind kind)
{
    switch (kind) {
    case CheckedField::Number:
        return u"数值"_s;
    case CheckedField::Date:
        return u"日期"_s;
    case CheckedField::Logical:
        return u"逻辑值"_s;
    }
    return {};
}

// Reads the header of the file at `path` and checks that the file can be read as it claims: the field
// descriptors (32 bytes each after the first 32) end with a carriage return inside the header, the
// record length is the deleted mark and the fields' widths, and the file holds every record counted.
// What other writers leave beyond that is no damage: bytes after the terminator inside the header (a
// back-link to a database container, padding) and after the last record (one end-of-file mark 0x1A,
// several, block padding). Each counted record, deleted or not, must begin with its deletion mark and
// read as its fields. Answers what is wrong, or nothing.
QString fileDamage(const QString &path, DbfHeader *out)
{
    QFile raw(path);
    if (!raw.open(QIODevice::ReadOnly))
        return u"文件读不出"_s;
    const qint64 size = raw.size();
    const QByteArray fixed = raw.read(32);
    if (fixed.size() < 32)
        return u"文件头不完整"_s;
    const auto number = [&](int at, int bytes) {
        quint32 v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = (v << 8) | quint8(fixed.at(at + i));
        return v;
    };
    DbfHeader h;
    h.records = number(4, 4);
    h.headerLength = number(8, 2);
    h.recordLength = number(10, 2);
    h.driver = quint8(fixed.at(kDriverOffset));
    if (h.headerLength < 33 || h.headerLength > size)
        return u"文件头长度 %1 字节不对"_s.arg(h.headerLength);
    const QByteArray descriptors = raw.read(h.headerLength - 32);
    if (descriptors.size() != h.headerLength - 32)
        return u"文件头不完整"_s;
    qint64 at = 0;
    qint64 widths = 0;
    QList<CheckedField> checked;
    while (at + 32 <= descriptors.size() && descriptors.at(at) != '\r') {
        const char *descriptor = descriptors.constData() + at;
        const qint64 width = quint8(descriptor[16]);
        const char type = descriptor[11];
        if (width > 0 && QByteArrayView("NFDL").contains(type)) {
            const auto kind = type == 'D' ? CheckedField::Date
                : type == 'L'             ? CheckedField::Logical
                                          : CheckedField::Number;
            checked.append({1 + widths, width, kind, QString::fromLatin1(descriptor, qstrnlen(descriptor, 11))});
        }
        widths += width;
        ++h.fields;
        at += 32;
    }
    if (at >= descriptors.size() || descriptors.at(at) != '\r')
        return u"文件头长度 %1 字节容不下 %2 个字段的说明和结束符"_s.arg(h.headerLength).arg(h.fields);
    if (h.recordLength != widths + 1)
        return u"记录长度 %1 字节与字段宽度之和 %2 字节不符"_s.arg(h.recordLength).arg(widths + 1);
    const qint64 expected = h.headerLength + qint64(h.records) * h.recordLength;
    if (size < expected)
        return u"文件头记载 %1 条记录，应有 %2 字节，文件却只有 %3 字节"_s.arg(h.records).arg(expected).arg(size);
    // Every record opens with its deletion mark and holds in each number, date and logical field what
    // such a field can hold. Bytes put in among the records, or into one, shift the ones after them:
    // read by the header's lengths, their fields would hold pieces of their neighbours and a deleted
    // record could come back as live. A shift that happens to put a blank where the mark belongs still
    // puts text, or the wrong part of a number, into the fields after it. Deleted records are counted
    // records of the file, shifted like the others; they are checked alike. Such a file cannot be read
    // as it claims.
    if (!raw.seek(h.headerLength))
        return u"文件读不出"_s;
    constexpr qint64 kChunkRecords = 4096;
    for (qint64 first = 0; first < qint64(h.records); first += kChunkRecords) {
        const qint64 count = std::min<qint64>(kChunkRecords, qint64(h.records) - first);
        const QByteArray chunk = raw.read(count * h.recordLength);
        if (chunk.size() != count * h.recordLength)
            return u"文件读不出"_s;
        for (qint64 i = 0; i < count; ++i) {
            const char *record = chunk.constData() + i * h.recordLength;
            if (record[0] != ' ' && record[0] != '*')
                return u"第 %1 条记录不以删除标记（空格或 *）开头，记录之间夹有多余的字节"_s.arg(first + i + 1);
            for (const CheckedField &f : checked)
                if (!fieldFits(f, record))
                    return u"第 %1 条记录的字段 %2 不是%3"_s.arg(first + i + 1).arg(f.name, kindName(f.kind));
        }
    }
    *out = h;
    return {};
}

} // namespace

struct DbfTable::Private
{
    DBFHandle handle = nullptr;
    QString path;
    Mode mode = Mode::Read;
    int lockFd = -1;
    QList<DbfField> fields;
    QList<int> offsets; // of each field in the record (byte 0 is the deleted mark)
    QHash<QString, int> byName; // lower-case name → position
    int recordLength = 0;
    int driver = 0;

    void release()
    {
        if (handle)
            DBFClose(handle);
        handle = nullptr;
        if (lockFd >= 0) {
            ::flock(lockFd, LOCK_UN);
            ::close(lockFd);
        }
        lockFd = -1;
    }
};

DbfTable::DbfTable() : d(std::make_unique<Private>()) {}

DbfTable::~DbfTable()
{
    close();
}

bool DbfTable::fail(const QString &text) const
{
    m_error = text;
    return false;
}

bool DbfTable::create(const QString &path, const QList<DbfField> &fields, QString *error)
{
    auto refuse = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    for (const DbfField &f : fields) {
        if (f.name.isEmpty() || f.name.size() > 10 || toGbk(f.name).size() != f.name.size())
            return refuse(u"字段名 %1 不是 dBase 的字段名"_s.arg(f.name));
        const bool known = QByteArrayView("CNFDL").contains(f.type);
        if (!known || f.width < 1 || f.width > 254 || f.decimals < 0
            || (f.decimals > 0 && (f.type != 'N' && f.type != 'F')) || (f.decimals > 0 && f.decimals >= f.width - 1))
            return refuse(u"字段 %1 的类型或宽度不正确"_s.arg(f.name));
    }
    if (!hasDbfSuffix(path))
        return refuse(u"文件 %1 不是 .dbf 文件"_s.arg(fileName(path)));
    QFile::remove(path);
    DBFHandle h = DBFCreateEx(QFile::encodeName(path).constData(), "LDID/77");
    if (!h)
        return refuse(u"不能建立文件 %1"_s.arg(path));
    for (const DbfField &f : fields) {
        if (DBFAddNativeFieldType(h, f.name.toUpper().toLatin1().constData(), f.type, f.width, f.decimals) < 0) {
            DBFClose(h);
            QFile::remove(path);
            return refuse(u"不能建立字段 %1"_s.arg(f.name));
        }
    }
    DBFClose(h);
    return true;
}

bool DbfTable::open(const QString &path, Mode mode)
{
    close();
    m_error.clear();
    m_heldElsewhere = false;
    if (!QFileInfo::exists(path))
        return fail(u"文件 %1 不存在"_s.arg(path));
    // shapelib puts its own suffix in place of the file's: any other name would open another file.
    if (!hasDbfSuffix(path))
        return fail(u"文件 %1 不是 .dbf 文件"_s.arg(fileName(path)));
    // The lock is taken on a handle of our own: shapelib keeps its file to itself.
    const int fd = ::open(QFile::encodeName(path).constData(), mode == Mode::Read ? O_RDONLY : O_RDWR);
    if (fd < 0)
        return fail(u"文件 %1 打不开"_s.arg(path));
    if (::flock(fd, (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        m_heldElsewhere = true;
        return fail(u"文件 %1 正被其他程序使用"_s.arg(fileName(path)));
    }
    d->lockFd = fd;
    // A header that does not describe the file is refused before anything walks the records it claims.
    DbfHeader header;
    if (const QString damage = fileDamage(path, &header); !damage.isEmpty()) {
        d->release();
        return fail(u"文件 %1 已损坏：%2"_s.arg(path, damage));
    }
    d->handle = DBFOpen(QFile::encodeName(path).constData(), mode == Mode::Read ? "rb" : "rb+");
    if (!d->handle) {
        d->release();
        return fail(u"文件 %1 不是 dBase 表"_s.arg(fileName(path)));
    }
    d->path = path;
    d->mode = mode;
    d->fields.clear();
    d->offsets.clear();
    d->byName.clear();
    int offset = 1;
    const int n = DBFGetFieldCount(d->handle);
    for (int i = 0; i < n; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        DBFGetFieldInfo(d->handle, i, name, &width, &decimals);
        DbfField f;
        f.name = QString::fromLatin1(name);
        f.type = DBFGetNativeFieldType(d->handle, i);
        f.width = width;
        f.decimals = decimals;
        d->byName.insert(f.name.toLower(), int(d->fields.size()));
        d->fields.append(f);
        d->offsets.append(offset);
        offset += width;
    }
    d->recordLength = offset;
    // shapelib reads the same header: it must see the fields counted above.
    if (n != header.fields || d->recordLength != header.recordLength) {
        d->release();
        d->fields.clear();
        d->offsets.clear();
        d->byName.clear();
        d->path.clear();
        return fail(u"文件 %1 已损坏：字段说明读不出"_s.arg(path));
    }
    d->driver = header.driver;
    return true;
}

void DbfTable::close()
{
    d->release();
    d->fields.clear();
    d->offsets.clear();
    d->byName.clear();
    d->path.clear();
}

bool DbfTable::isOpen() const
{
    return d->handle != nullptr;
}

QString DbfTable::path() const
{
    return d->path;
}

const QList<DbfField> &DbfTable::fields() const
{
    return d->fields;
}

int DbfTable::fieldIndex(const QString &name) const
{
    return d->byName.value(name.trimmed().toLower(), -1);
}

int DbfTable::codePage() const
{
    switch (d->driver) {
    case kGbkDriver:
    case 0x7A:
        return 936;
    case 0x4F:
    case 0x78:
        return 950;
    case 0x57:
    case 0x03:
        return 1252;
    case 0x01:
        return 437;
    default:
        return 0;
    }
}

int DbfTable::recordCount() const
{
    return d->handle ? DBFGetRecordCount(d->handle) : 0;
}

bool DbfTable::checkRecord(int record) const
{
    if (!d->handle)
        return fail(u"表未打开"_s);
    if (record < 0 || record >= recordCount())
        return fail(u"记录 %1 不存在"_s.arg(record + 1));
    return true;
}

bool DbfTable::isDeleted(int record) const
{
    return checkRecord(record) && DBFIsRecordDeleted(d->handle, record);
}

QList<int> DbfTable::visibleRecords() const
{
    QList<int> rows;
    const int n = recordCount();
    rows.reserve(n);
    for (int i = 0; i < n; ++i)
        if (!DBFIsRecordDeleted(d->handle, i))
            rows.append(i);
    return rows;
}

QVariant DbfTable::value(int record, int field) const
{
    if (!checkRecord(record) || field < 0 || field >= d->fields.size())
        return {};
    const char *tuple = DBFReadTuple(d->handle, record);
    if (!tuple)
        return {};
    const DbfField &f = d->fields.at(field);
    QByteArray raw(tuple + d->offsets.at(field), f.width);
    while (!raw.isEmpty() && (raw.endsWith(' ') || raw.endsWith('\0')))
        raw.chop(1);
    switch (f.type) {
    case 'C':
        return raw.isEmpty() ? QVariant() : QVariant(decodeGbkField(raw).text);
    case 'D': {
        const std::optional<CalendarDay> day = calendarDay(unpadded(raw.constData(), raw.size()));
        return day ? QVariant(QDate(day->year, day->month, day->day)) : QVariant();
    }
    case 'L': {
        const char c = raw.trimmed().isEmpty() ? ' ' : raw.trimmed().at(0);
        if (QByteArrayView("TtYy").contains(c))
            return true;
        if (QByteArrayView("FfNn").contains(c))
            return false;
        return {};
    }
    default: {
        const QByteArrayView text = unpadded(raw.constData(), raw.size());
        bool ok = false;
        if (text.isEmpty() || isAsterisks(text))
            return {};
        if (f.decimals == 0 && !text.contains('.')) {
            const qint64 whole = text.toLongLong(&ok);
            return ok ? QVariant(whole) : QVariant();
        }
        const double number = text.toDouble(&ok);
        return ok ? QVariant(number) : QVariant();
    }
    }
}

QVariant DbfTable::value(int record, const QString &field) const
{
    const int i = fieldIndex(field);
    if (i < 0) {
        fail(u"表中没有字段 %1"_s.arg(field));
        return {};
    }
    return value(record, i);
}

QVariantMap DbfTable::record(int record) const
{
    QVariantMap values;
    for (int i = 0; i < d->fields.size(); ++i)
        values.insert(d->fields.at(i).name, value(record, i));
    return values;
}

bool DbfTable::encode(const DbfField &f, const QVariant &value, QByteArray *bytes, QString *error)
{
    auto refuse = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const bool blank = !value.isValid() || value.isNull()
        || (value.metaType().id() == QMetaType::QString && value.toString().trimmed().isEmpty() && f.type != 'C');
    if (blank) {
        *bytes = QByteArray(f.width, ' ');
        return true;
    }
    switch (f.type) {
    case 'C': {
        const QString text = value.toString();
        if (!isGbkEncodable(text))
            return refuse(u"字段 %1 的内容“%2”含有不能保存的字符"_s.arg(f.name, text));
        *bytes = gbkPadRight(text, f.width);
        return true;
    }
    case 'D': {
        QDate date;
        if (value.metaType().id() == QMetaType::QDateTime)
            date = value.toDateTime().date();
        else if (value.metaType().id() == QMetaType::QString)
            date = QDate::fromString(value.toString().trimmed(), u"yyyyMMdd"_s);
        else
            date = value.toDate();
        if (!date.isValid() || date.year() < 1 || date.year() > 9999)
            return refuse(u"字段 %1 的内容“%2”不是日期"_s.arg(f.name, value.toString()));
        *bytes = date.toString(u"yyyyMMdd"_s).toLatin1();
        return true;
    }
    case 'L':
        if (value.metaType().id() == QMetaType::QString) {
            const QString t = value.toString().trimmed().toUpper();
            if (t != u"T"_s && t != u"F"_s && t != u"Y"_s && t != u"N"_s)
                return refuse(u"字段 %1 的内容“%2”不是逻辑值"_s.arg(f.name, value.toString()));
            *bytes = (t == u"T"_s || t == u"Y"_s) ? "T" : "F";
        } else {
            *bytes = value.toBool() ? "T" : "F";
        }
        return true;
    default: {
        QString text;
        bool ok = false;
        const int id = value.metaType().id();
        if (f.decimals == 0
            && (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt || id == QMetaType::Short)) {
            text = QString::number(value.toLongLong(&ok));
        } else {
            const double number = id == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                           : value.toDouble(&ok);
            ok = ok && std::isfinite(number);
            if (ok)
                text = QString::number(number, 'f', f.decimals);
        }
        if (!ok)
            return refuse(u"字段 %1 的内容“%2”不是数值"_s.arg(f.name, value.toString()));
        if (text.size() > f.width)
            return refuse(u"数值 %1 超出字段 %2 的宽度 %3"_s.arg(text, f.name).arg(f.width));
        *bytes = text.rightJustified(f.width, u' ').toLatin1();
        return true;
    }
    }
}

// Puts the named values into a record image; refuses before anything is written.
bool DbfTable::buildRecord(QByteArray &bytes, const QVariantMap &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int i = fieldIndex(it.key());
        if (i < 0)
            return fail(u"表中没有字段 %1"_s.arg(it.key()));
        QByteArray field;
        if (!encode(d->fields.at(i), it.value(), &field, &m_error))
            return false;
        bytes.replace(d->offsets.at(i), field.size(), field);
    }
    return true;
}

bool DbfTable::update(int record, const QVariantMap &values)
{
    if (!checkRecord(record))
        return false;
    if (d->mode == Mode::Read)
        return fail(u"表以只读方式打开"_s);
    const char *tuple = DBFReadTuple(d->handle, record);
    if (!tuple)
        return fail(u"记录 %1 读不出"_s.arg(record + 1));
    QByteArray bytes(tuple, d->recordLength);
    if (!buildRecord(bytes, values))
        return false;
    if (!DBFWriteTuple(d->handle, record, bytes.data()))
        return fail(u"记录 %1 写不进 %2"_s.arg(record + 1).arg(fileName(d->path)));
    return true;
}

int DbfTable::append(const QVariantMap &values)
{
    if (!d->handle) {
        fail(u"表未打开"_s);
        return -1;
    }
    if (d->mode == Mode::Read) {
        fail(u"表以只读方式打开"_s);
        return -1;
    }
    QByteArray bytes(d->recordLength, ' ');
    if (!buildRecord(bytes, values))
        return -1;
    const int record = recordCount();
    if (!DBFWriteTuple(d->handle, record, bytes.data())) {
        fail(u"记录写不进 %1"_s.arg(fileName(d->path)));
        return -1;
    }
    return record;
}

bool DbfTable::markDeleted(int record, bool deleted)
{
    if (!checkRecord(record))
        return false;
    if (d->mode == Mode::Read)
        return fail(u"表以只读方式打开"_s);
    if (!DBFMarkRecordDeleted(d->handle, record, deleted ? 1 : 0))
        return fail(u"记录 %1 不能标记删除"_s.arg(record + 1));
    return true;
}

bool DbfTable::markAllDeleted()
{
    const int n = recordCount();
    for (int i = 0; i < n; ++i)
        if (!markDeleted(i))
            return false;
    return true;
}

bool DbfTable::pack()
{
    if (!d->handle)
        return fail(u"表未打开"_s);
    if (d->mode == Mode::Read)
        return fail(u"表以只读方式打开"_s);
    const QList<int> keep = visibleRecords();
    QList<QByteArray> records;
    records.reserve(keep.size());
    for (int r : keep) {
        const char *tuple = DBFReadTuple(d->handle, r);
        if (!tuple)
            return fail(u"记录 %1 读不出"_s.arg(r + 1));
        records.append(QByteArray(tuple, d->recordLength));
    }
    const QString path = d->path;
    const Mode mode = d->mode;
    // shapelib writes its header on close; the header bytes are then copied as they stand.
    DBFClose(d->handle);
    d->handle = nullptr;
    QFile in(path);
    QByteArray header;
    if (in.open(QIODevice::ReadOnly)) {
        const QByteArray fixed = in.read(32);
        if (fixed.size() == 32) {
            const int headerLength = quint8(fixed.at(8)) | (quint8(fixed.at(9)) << 8);
            in.seek(0);
            header = in.read(headerLength);
        }
    }
    in.close();
    bool written = false;
    if (header.size() >= 32) {
        const quint32 n = quint32(records.size());
        for (int i = 0; i < 4; ++i)
            header[4 + i] = char((n >> (8 * i)) & 0xFF);
        QSaveFile out(path);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(header);
            for (const QByteArray &r : records)
                out.write(r);
            out.write("\x1A", 1);
            written = out.commit();
        }
    }
    const QString reason = written ? QString() : u"文件 %1 不能重写"_s.arg(fileName(path));
    // The file was replaced: the lock and the handle are taken again on the new one.
    d->release();
    if (!open(path, mode))
        return false;
    return written || fail(reason);
}

} // namespace tapbill
