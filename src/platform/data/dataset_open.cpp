// Opening a data set: running the statement, working out where each column comes from and what type
// it has, and reading the rows into the column store as fast as the driver hands them over.

#include "platform/data/database.h"
#include "platform/data/dataset_p.h"
#include "platform/data/filter_p.h"
#include "platform/data/pgrows_p.h"
#include "platform/data/sqlselect_p.h"
#include "platform/data/sqltext.h"
#include "platform/data/tablemeta_p.h"
#include "platform/data/valuekind.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

using ColumnInfo = ResultColumn;

// The field type of a value the driver or a procedure hands over.
FieldType typeOfMetaType(QMetaType type)
{
    switch (valueKind(type)) {
    case ValueKind::Boolean:
        return FieldType::Boolean;
    case ValueKind::Integer:
        // 64-bit carriers hold keys and counters that may outgrow 32 bits.
        switch (type.id()) {
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
            return FieldType::LargeInt;
        default:
            return FieldType::Integer;
        }
    case ValueKind::Real:
        return FieldType::Float;
    case ValueKind::Date:
        return FieldType::Date;
    case ValueKind::DateTime:
        return FieldType::DateTime;
    case ValueKind::Text:
        return FieldType::String;
    case ValueKind::Money:
        return FieldType::Money;
    case ValueKind::Null:
    case ValueKind::Other:
        break;
    }
    // The Null and Other kinds end here as Unknown. plannedType later turns a driver type of
    // Unknown into String, so such a column still gets a usable field when neither a forced nor a
    // declared type is there.
    return FieldType::Unknown;
}

// Money written as decimal text ("-12.3050"), in ten-thousandths rounded half away from zero; false
// when the text is no plain decimal or too large for this quick reading.
template <typename Ch>
bool textMoneyRaw(const Ch *s, qsizetype n, int64_t *out)
{
    // A worked case: "-12.3050" leaves whole at 12 and frac at 3050, so raw is 120000 + 3050 =
    // 123050 and the result is -123050. The caller's value is written only on success, and a false
    // return means the caller has to take its slower route.
    qsizetype i = 0;
    bool negative = false;
    if (n > 0 && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        ++i;
    }
    int64_t whole = 0;
    int wholeDigits = 0;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
        whole = whole * 10 + (s[i] - '0');
        // Fourteen digits times 10000 stay below 10^18, which fits in 64 bits with room for the
        // fraction, so no overflow test is needed further down. Leading zeros count as digits too;
        // a fifteenth digit hands the text back to the caller.
        if (++wholeDigits > 14)
            return false;
    }
    int64_t frac = 0;
    int fracDigits = 0;
    bool up = false;
    if (i < n && s[i] == '.') {
        ++i;
        for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
            if (fracDigits < 4) {
                frac = frac * 10 + (s[i] - '0');
                ++fracDigits;
            } else if (fracDigits == 4) {
                // Only the fifth decimal decides the rounding; later ones are checked to be digits
                // and otherwise ignored. "1.23456" keeps 2345, sees the 6 and sets up, giving
                // 12346. Moving fracDigits on to 5 makes sure a sixth digit cannot change the
                // decision.
                up = s[i] >= '5';
                ++fracDigits;
            }
        }
    }
    // The whole text must have been used up, so trailing blanks, exponents and currency signs are
    // refused. "5." and ".5" both pass, while an empty text, a lone sign or a lone point has no
    // digit and fails.
    if (i != n || (wholeDigits == 0 && fracDigits == 0))
        return false;
    // Short fractions are filled up to four places: ".5" arrives as frac 5 with one digit and
    // becomes 5000.
    for (int k = std::min(fracDigits, 4); k < 4; ++k)
        frac *= 10;
    // The round-up is added to the finished sum, so a carry passes into the whole part by itself:
    // "0.99995" gives 9999 + 1 = 10000. The sign is applied last, which makes negative amounts
    // round away from zero as well.
    const int64_t raw = whole * 10000 + frac + (up ? 1 : 0);
    *out = negative ? -raw : raw;
    return true;
}

// Money stored as REAL, in ten-thousandths.
int64_t moneyRawOfDouble(double d)
{
    // Multiplying can leave a tiny binary error, such as a product just beside 123050 for 12.305;
    // the rounding below takes that error away. A value such as 0.00005 gives about 0.5, far from
    // any whole number, and goes on to Money::fromDouble.
    const double x = d * 10000.0;
    // A stored amount lands within a hair of a whole number of ten-thousandths; only values
    // with more decimals need the exact (slower) rounding.
    if (std::fabs(x) < 9e11) {
        // The limit of 9e11 keeps the quick way to amounts below 90 million, where a double still
        // resolves far finer steps than the 1e-3 tolerance. Larger values, and NaN, for which the
        // comparison is false, take the exact conversion.
        const double r = std::round(x);
        if (std::fabs(x - r) < 1e-3)
            return int64_t(r);
    }
    return Money::fromDouble(d).raw();
}

// Money from what the driver hands over: REAL on SQLite, exact text on PostgreSQL.
int64_t moneyRaw(const QVariant &v)
{
    // The type is tested once and the value then read in place through constData(), which spares a
    // conversion for each cell. The casts are valid only because the case label has just
    // established the stored type.
    switch (v.typeId()) {
    case QMetaType::Double:
        return moneyRawOfDouble(*static_cast<const double *>(v.constData()));
    case QMetaType::QString: {
        const QString &s = *static_cast<const QString *>(v.constData());
        int64_t raw = 0;
        if (textMoneyRaw(reinterpret_cast<const char16_t *>(s.utf16()), s.size(), &raw))
            return raw;
        // Text the quick reader refuses, for instance one with fifteen whole digits, is still
        // given to the general conversion, so a refusal there is not yet a failure.
        return Money::fromVariant(v).raw();
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // SQLite keeps a whole amount of a NUMERIC column as an integer, of any size.
        return Money::fromYuan(v.toLongLong()).raw();
    default:
        return Money::fromVariant(v).raw();
    }
}

// Reads exactly count digits from position at and gives -1 as soon as one is no digit. There is no
// bounds check: the caller must have made sure that at + count lies within the text.
template <typename Ch>
int digits(const Ch *s, qsizetype at, int count)
{
    int v = 0;
    for (int k = 0; k < count; ++k) {
        const Ch c = s[at + k];
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Days and milliseconds of a date written "yyyy-MM-dd[ HH:mm:ss[.f]]" (a 'T' may stand for the space;
// up to six decimals of the second, read to the millisecond); false for any other text.
template <typename Ch>
bool textDateParts(const Ch *s, qsizetype n, int64_t *julianDay, int *msecs)
{
    // The length is tested first, so the fixed positions 4 and 7 and the digits up to position 9
    // can be read without further checks.
    if (n < 10 || s[4] != '-' || s[7] != '-')
        return false;
    const int y = digits(s, 0, 4), m = digits(s, 5, 2), d = digits(s, 8, 2);
    const QDate date(y, m, d);
    // A part that is no number came back as -1 and is refused here along with impossible dates
    // such as 2023-02-30. Both output values stay untouched on every false return.
    if (y < 0 || m < 0 || d < 0 || !date.isValid())
        return false;
    if (n == 10) {
        *julianDay = date.toJulianDay();
        *msecs = 0;
        return true;
    }
    // Between 11 and 18 characters there is a date with an incomplete time, which is refused as a
    // whole instead of being cut down to its date.
    if (n < 19 || (s[10] != ' ' && s[10] != 'T') || s[13] != ':' || s[16] != ':')
        return false;
    const int hh = digits(s, 11, 2), mm = digits(s, 14, 2), ss = digits(s, 17, 2);
    if (hh < 0 || mm < 0 || ss < 0 || hh >= 24 || mm >= 60 || ss >= 60)
        return false;
    int ms = 0;
    if (n > 19) {
        // After the seconds only a point with one to six digits may follow, so the length is 21 to
        // 26. A zone offset such as "+08" fails here and is left to the caller's fallback.
        if (s[19] != '.' || n == 20 || n > 26)
            return false;
        for (qsizetype k = 20; k < n; ++k) {
            if (s[k] < '0' || s[k] > '9')
                return false;
            // Positions 20 to 22 are the milliseconds; further digits are checked but cut off, not
            // rounded, so ".123999" gives 123.
            if (k < 23)
                ms = ms * 10 + (s[k] - '0');
        }
        // Missing places are filled with zeros: for ".5" n is 21 and ms is 5, and the loop runs
        // for k = 21 and 22, giving 500.
        for (qsizetype k = n; k < 23; ++k)
            ms *= 10;
    }
    *julianDay = date.toJulianDay();
    *msecs = ((hh * 60 + mm) * 60 + ss) * 1000 + ms;
    return true;
}

// Days and milliseconds of a stored date: "yyyy-MM-dd[ HH:mm:ss[.zzz]]" text or a QDateTime/QDate.
bool dateParts(const QVariant &v, int64_t *julianDay, int *msecs)
{
    *msecs = 0;
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        // The date and the time of day are taken as the value itself states them, with no change
        // to another time zone.
        const QDateTime &dt = *static_cast<const QDateTime *>(v.constData());
        if (!dt.isValid())
            return false;
        *julianDay = dt.date().toJulianDay();
        *msecs = dt.time().msecsSinceStartOfDay();
        return true;
    }
    case QMetaType::QDate: {
        const QDate &d = *static_cast<const QDate *>(v.constData());
        if (!d.isValid())
            return false;
        *julianDay = d.toJulianDay();
        // A plain date has no time of day; msecs keeps the zero set at the start of the method.
        return true;
    }
    case QMetaType::QString: {
        const QString &s = *static_cast<const QString *>(v.constData());
        if (textDateParts(reinterpret_cast<const char16_t *>(s.utf16()), s.size(), julianDay, msecs))
            return true;
        break;
    }
    default:
        break;
    }
    // Reached by text in another form and by other value types. If Database::readDateTime makes no
    // valid moment of it either, the result is false, and appendValue then stores a null.
    const QDateTime dt = Database::readDateTime(v);
    if (!dt.isValid())
        return false;
    *julianDay = dt.date().toJulianDay();
    *msecs = dt.time().msecsSinceStartOfDay();
    return true;
}

// The general way into the store, used for values in a QVariant and as the fallback of the two
// direct readers. Each call adds one entry to the column, a null if the value cannot be used, so
// that all columns stay equally long; raising the row count is the caller's task.
void appendValue(store::RecordStore &s, store::Column &c, const QVariant &v)
{
    using store::Storage;
    if (!v.isValid() || v.isNull()) {
        c.appendNull();
        return;
    }
    switch (c.type) {
    case FieldType::String:
    case FieldType::Unknown:
        // A QString is read in place to save a copy; toString() is needed only for the other
        // types.
        if (v.typeId() == QMetaType::QString)
            c.texts.push_back(s.pool.add(*static_cast<const QString *>(v.constData())));
        else
            c.texts.push_back(s.pool.add(v.toString()));
        return;
    case FieldType::Integer:
    case FieldType::LargeInt:
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            // Text that is no plain integer, such as "12.0", goes through Money, is rounded to no
            // decimals and divided by Money::Scale to get back to whole units.
            const qlonglong n = v.toString().trimmed().toLongLong(&ok);
            if (ok)
                c.ints.push_back(n);
            else
                c.ints.push_back(Money::fromVariant(v).rounded(0).raw() / Money::Scale);
        } else {
            c.ints.push_back(v.toLongLong());
        }
        return;
    case FieldType::Money:
        c.ints.push_back(moneyRaw(v));
        return;
    case FieldType::Float:
        c.floats.push_back(v.toDouble());
        return;
    case FieldType::Boolean: {
        int8_t f;
        if (v.typeId() == QMetaType::Bool) {
            f = v.toBool() ? 1 : 0;
        } else if (v.typeId() == QMetaType::QString) {
            const QString t = v.toString().trimmed();
            // Only "1", "t" and "true", in any letter case and with surrounding blanks removed,
            // count as true. Any other text is stored as false, not as null.
            f = (t == u"1" || t.compare(u"t", Qt::CaseInsensitive) == 0 || t.compare(u"true", Qt::CaseInsensitive) == 0) ? 1 : 0;
        } else {
            f = v.toLongLong() != 0 ? 1 : 0;
        }
        c.flags.push_back(f);
        return;
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        int64_t jd = 0;
        int ms = 0;
        if (!dateParts(v, &jd, &ms)) {
            c.appendNull();
            return;
        }
        // A Date column holds the Julian day alone, a DateTime column the milliseconds counted
        // from day zero: the day times MsPerDay plus the time of day. The direct readers use the
        // same form through appendTextMoment, so values from both ways compare correctly.
        c.ints.push_back(c.type == FieldType::Date ? jd : jd * store::MsPerDay + ms);
        return;
    }
    }
    // A column type with no case above still gets its entry, which keeps the columns aligned.
    c.appendNull();
}

// Finds the declared column behind a name in the select list. The result points into the TableMeta
// held by metas and is nullptr if the origin is unknown or not unique. The table name may have
// been written even when nullptr comes back, so callers clear it in that case.
const ColumnMeta *findColumn(const QHash<QString, const TableMeta *> &metas, const sqlparse::SelectInfo &info,
                             const QString &qualifier, const QString &column, QString *table)
{
    if (const sqlparse::TableRef *ref = info.table(qualifier)) {
        if (const TableMeta *meta = metas.value(ref->name.toLower())) {
            if (const ColumnMeta *c = meta->column(column)) {
                *table = ref->name;
                return c;
            }
        }
        // Once the qualifier has led to a table, the search ends there: a column that table does
        // not have is not looked for in the others.
        return nullptr;
    }
    if (!qualifier.isEmpty())
        return nullptr;
    // An unqualified column in a join: the one table that has it.
    const ColumnMeta *found = nullptr;
    for (const sqlparse::TableRef &ref : info.tables) {
        if (const TableMeta *meta = metas.value(ref.name.toLower())) {
            if (const ColumnMeta *c = meta->column(column)) {
                // A second table with the same column makes the name ambiguous, and no origin is
                // better than a guessed one, because the origin later decides which fields are
                // posted. In a join of two tables that both have "id", a bare "id" therefore has
                // no origin.
                if (found)
                    return nullptr;
                found = c;
                *table = ref.name;
            }
        }
    }
    return found;
}

// Matches the result's columns with the parsed select list, first by position and, if that does
// not fit, by name. Name, driver type and scale come from the record in either case; the match
// adds only table, column and meta. The meta pointers refer to the table metadata, which must live
// as long as the result.
std::vector<ColumnInfo> resolveColumns(const sqlparse::SelectInfo &info, const QHash<QString, const TableMeta *> &metas,
                                       const QSqlRecord &rec)
{
    const int n = rec.count();
    std::vector<ColumnInfo> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        out[size_t(i)].name = rec.fieldName(i);
        const QSqlField f = rec.field(i);
        out[size_t(i)].driverType = typeOfMetaType(f.metaType());
        out[size_t(i)].driverScale = f.precision();
    }
    // Without a parsed statement there is nothing to match against, so the columns carry only what
    // the driver says.
    if (!info.parsed)
        return out;

    // By position: each item of the select list gives one column, a star the table's columns.
    std::vector<ColumnInfo> expected;
    // One unresolved star spoils every later position, so the attempt is then given up as a whole.
    // With a table a of id and name, "select a.*, b.name" expects id, name, name, and the third
    // column is rightly tied to b, which a search by name could not tell.
    bool positional = true;
    for (const sqlparse::SelectItem &item : info.items) {
        if (item.star) {
            QList<const sqlparse::TableRef *> refs;
            if (item.qualifier.isEmpty()) {
                for (const sqlparse::TableRef &r : info.tables)
                    refs.append(&r);
            } else {
                refs.append(info.table(item.qualifier));
            }
            for (const sqlparse::TableRef *ref : std::as_const(refs)) {
                // A star whose qualifier names no known table gives a null ref, and a table
                // without metadata has an unknown number of columns; both end the positional
                // attempt.
                const TableMeta *meta = ref && !ref->name.isEmpty() ? metas.value(ref->name.toLower()) : nullptr;
                if (!meta) {
                    positional = false;
                    break;
                }
                for (const ColumnMeta &c : meta->columns)
                    expected.push_back({c.name, ref->name, c.name, &c, FieldType::Unknown, -1});
            }
            // The break above leaves only the loop over the tables; this one leaves the select
            // list.
            if (!positional)
                break;
        } else if (item.isColumn()) {
            ColumnInfo ci;
            ci.name = item.outputName();
            ci.meta = findColumn(metas, info, item.qualifier, item.column, &ci.table);
            if (ci.meta)
                ci.column = ci.meta->name;
            else
                ci.table.clear();
            expected.push_back(ci);
        } else {
            ColumnInfo ci;
            // An expression has no origin. Without an alias its expected name is empty, and the
            // comparison below lets any name from the driver pass at this position.
            ci.name = item.alias;
            expected.push_back(ci);
        }
    }
    // The count and then every known name must agree before the positions are used. This catches,
    // for example, metadata whose column order no longer matches what the star really returned.
    if (positional && int(expected.size()) == n) {
        for (int i = 0; i < n && positional; ++i) {
            const ColumnInfo &e = expected[size_t(i)];
            if (!e.name.isEmpty() && e.name.compare(out[size_t(i)].name, Qt::CaseInsensitive) != 0)
                positional = false;
        }
        if (positional) {
            for (int i = 0; i < n; ++i) {
                // The name stays the one the driver gave, so its letter case is kept.
                out[size_t(i)].table = expected[size_t(i)].table;
                out[size_t(i)].column = expected[size_t(i)].column;
                out[size_t(i)].meta = expected[size_t(i)].meta;
            }
            return out;
        }
    }

    // By name, when the positions cannot be trusted.
    for (ColumnInfo &c : out) {
        bool done = false;
        for (const sqlparse::SelectItem &item : info.items) {
            // An explicit item with the right name goes before any star, and the first such item
            // decides, even when its origin remains unknown. The stars are tried only for names no
            // explicit item has.
            if (item.star || item.outputName().compare(c.name, Qt::CaseInsensitive) != 0)
                continue;
            if (item.isColumn()) {
                c.meta = findColumn(metas, info, item.qualifier, item.column, &c.table);
                if (c.meta)
                    c.column = c.meta->name;
                else
                    c.table.clear();
            }
            done = true;
            break;
        }
        if (done)
            continue;
        for (const sqlparse::SelectItem &item : info.items) {
            if (!item.star)
                continue;
            c.meta = findColumn(metas, info, item.qualifier, c.name, &c.table);
            if (c.meta) {
                c.column = c.meta->name;
                break;
            }
            // findColumn may have set the table before it found the name ambiguous, so the
            // leftover is removed before the next star is tried.
            c.table.clear();
        }
    }
    return out;
}

// The field name of each column: its own name ("columnN" when it has none), with "_1", "_2" appended
// to a name met before.
std::vector<QString> resultFieldNames(const std::vector<ColumnInfo> &columns)
{
    // Names are compared without regard to case: "id", "ID", "id" become "id", "ID_1", "id_2".
    // Both fetchRowsOf and bindFields take their names from here, so a type forced on a field
    // reaches the same column in both places.
    std::vector<QString> names;
    names.reserve(columns.size());
    QSet<QString> used;
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnInfo &c = columns[i];
        QString name = c.name.isEmpty() ? QStringLiteral("column%1").arg(i + 1) : c.name;
        // The counter goes on until the combined name is free, because "id_1" may already be the
        // name of a real column.
        if (used.contains(name.toLower())) {
            int k = 1;
            while (used.contains(QStringLiteral("%1_%2").arg(name).arg(k).toLower()))
                ++k;
            name = QStringLiteral("%1_%2").arg(name).arg(k);
        }
        used.insert(name.toLower());
        names.push_back(name);
    }
    return names;
}

// The type a column's field takes: the one the window set, else the declared one, else the driver's.
FieldType plannedType(const ColumnInfo &c, const FieldType *forced)
{
    if (forced)
        return *forced;
    // A declared type goes before the driver's, since a driver may report a looser one: an amount
    // held as REAL on SQLite comes as a floating-point value, though the column is declared as
    // money.
    if (c.meta)
        return c.meta->type;
    return c.driverType == FieldType::Unknown ? FieldType::String : c.driverType;
}

} // namespace

// Binds the data fields to the columns of a new result, keeping Field objects whose names come back
// (and declared ones), dropping the rest.
void DataSetPrivate::bindFields(const std::vector<ColumnInfo> &columns)
{
    DataSetPrivate &d = *this;
    // The old fields stay alive in this vector until the method ends, so each can be moved back if
    // it is still wanted. Whatever has not been moved out by then is destroyed with it.
    std::vector<std::unique_ptr<Field>> old = std::move(d.fields);
    d.fields.clear();
    QHash<QString, size_t> oldData; // lower-case name → position in old
    for (size_t i = 0; i < old.size(); ++i) {
        if (old[i] && old[i]->d->kind == Field::Kind::Data)
            oldData.insert(old[i]->d->name.toLower(), i);
    }
    const std::vector<QString> names = resultFieldNames(columns);
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnInfo &c = columns[i];
        const QString &name = names[i];
        std::unique_ptr<Field> f;
        if (auto it = oldData.find(name.toLower()); it != oldData.end() && old[*it]) {
            f = std::move(old[*it]);
            // Taking the name out of the table makes sure that one Field object is never bound to
            // two columns.
            oldData.erase(it);
        } else {
            f.reset(new Field(d.q, name, Field::Kind::Data));
        }
        FieldPrivate &p = *f->d;
        p.name = name;
        p.column = int(i);
        p.bound = true;
        p.originTable = c.table;
        p.originColumn = c.column;
        // posted and key depend on the table being updated and are set again by
        // deriveUpdateTarget; until then no value from the previous statement may remain.
        p.posted = false;
        p.key = false;
        p.identity = c.meta && c.meta->identity;
        // A type or size set explicitly on the field survives a new statement; otherwise the new
        // column decides.
        if (!p.typeForced)
            p.type = plannedType(c, nullptr);
        if (!p.sizeForced)
            p.size = c.meta ? c.meta->size : 0;
        // The scale relies on the type just settled above: without declared metadata a money
        // column gets 4 decimals, and any other gets -1 for no known scale.
        p.scale = c.meta ? c.meta->scale : (p.type == FieldType::Money ? 4 : -1);
        d.fields.push_back(std::move(f));
    }
    // Declared fields the new statement lacks stay, unbound.
    for (auto &f : old) {
        if (f && f->d->kind == Field::Kind::Data && f->d->persistent) {
            f->d->bound = false;
            f->d->column = -1;
            f->d->posted = f->d->key = f->d->identity = false;
            d.fields.push_back(std::move(f));
        }
    }
    // Fields of other kinds always survive and come after the data fields, so the bound fields
    // stand first and in column order.
    for (auto &f : old) {
        if (f && f->d->kind != Field::Kind::Data)
            d.fields.push_back(std::move(f));
    }
    // The positions have changed, so the index has to be rebuilt before anything looks a field up
    // by name or number.
    d.reindexFields();
}

// Gives one type for each store column, taken from the field bound to it; a column with no field
// is kept as text. It must run after bindFields, and columns must be the count bindFields was
// given, as the field's column number is used as index unchecked.
std::vector<FieldType> DataSetPrivate::storeTypes(size_t columns) const
{
    const DataSetPrivate &d = *this;
    std::vector<FieldType> types(columns, FieldType::String);
    for (const auto &f : d.fields) {
        if (f->d->kind == Field::Kind::Data && f->d->bound && f->d->column >= 0)
            types[size_t(f->d->column)] = f->d->type;
    }
    return types;
}

namespace {

bool isWholeNumber(unsigned type)
{
    return type == pgtype::Int2 || type == pgtype::Int4 || type == pgtype::Int8 || type == pgtype::Oid;
}

// The whole of the text read as one number.
template <typename Number>
bool readNumber(const char *p, int n, Number *v)
{
    const auto [end, error] = std::from_chars(p, p + n, *v);
    // Both tests are needed: from_chars stops at the first character that does not fit, so "12.5"
    // read as an integer succeeds with 12 and leaves ".5" behind. A number too large for the type
    // is reported in error.
    return error == std::errc() && end == p + n;
}

// A value as PostgreSQL writes it, appended without going through the value Qt's driver would make,
// where the text reads straight into the column; anything else goes the driver's way, so both ways
// hold the same.
// Plain ASCII text, widened as it stands into the store's strings.
void appendAscii(store::RecordStore &s, store::Column &c, const char *p, int n)
{
    // Each ASCII byte is its own UTF-16 unit, so no decoder is needed. Up to 128 characters fit in
    // the array's own space; longer text goes to the heap.
    QVarLengthArray<char16_t, 128> wide(n);
    for (int j = 0; j < n; ++j)
        wide[j] = char16_t(p[j]);
    c.texts.push_back(s.pool.add(QStringView(wide.constData(), n)));
}

// A date or moment written as text, into the column's whole-number form; false when it reads as none.
bool appendTextMoment(store::Column &c, const char *p, int n)
{
    int64_t jd = 0;
    int ms = 0;
    if (!textDateParts(p, n, &jd, &ms))
        return false;
    c.ints.push_back(c.type == FieldType::Date ? jd : jd * store::MsPerDay + ms);
    return true;
}

// Each path adds one entry to the column. A return inside the switch means the text was read
// directly; a break leads to the last line, where the driver's value goes through appendValue.
void appendServerText(store::RecordStore &s, store::Column &c, const PgRowReader &reader, int i)
{
    if (reader.isNull(i)) {
        c.appendNull();
        return;
    }
    const char *p = reader.text(i);
    const int n = reader.length(i);
    const unsigned type = reader.typeOf(i);
    switch (c.type) {
    case FieldType::String:
    case FieldType::Unknown:
        switch (type) {
        // For these types the server's text may differ from the text form of Qt's value: a boolean
        // arrives as "t", while a QVariant holding true gives "true". They take the driver's way
        // so that a text column looks the same by both ways.
        case pgtype::Bool:
        case pgtype::Bytea:
        case pgtype::Date:
        case pgtype::Time:
        case pgtype::Timetz:
        case pgtype::Timestamp:
        case pgtype::Timestamptz:
        case pgtype::Float4:
        case pgtype::Float8:
            break;
        default: {
            int k = 0;
            while (k < n && uchar(p[k]) < 0x80)
                ++k;
            if (k == n)
                appendAscii(s, c, p, n);
            else
                c.texts.push_back(s.pool.add(QString::fromUtf8(p, n)));
            return;
        }
        }
        break;
    case FieldType::Integer:
    case FieldType::LargeInt: {
        int64_t v = 0;
        // The server type is checked before the text is read, so a numeric value in an integer
        // column gets the rounding of the general way.
        if (isWholeNumber(type) && readNumber(p, n, &v)) {
            c.ints.push_back(v);
            return;
        }
        break;
    }
    case FieldType::Money: {
        int64_t raw = 0;
        if ((type == pgtype::Numeric || isWholeNumber(type)) && textMoneyRaw(p, n, &raw)) {
            c.ints.push_back(raw);
            return;
        }
        break;
    }
    case FieldType::Float: {
        double v = 0;
        const bool number = type == pgtype::Float8 || type == pgtype::Float4 || type == pgtype::Numeric || isWholeNumber(type);
        if (number && readNumber(p, n, &v)) {
            c.floats.push_back(v);
            return;
        }
        break;
    }
    case FieldType::Boolean:
        if (type == pgtype::Bool) {
            c.flags.push_back(p[0] == 't' ? 1 : 0);
            return;
        }
        break;
    case FieldType::Date:
    case FieldType::DateTime:
        // Timestamptz is left out because its text carries a zone offset, which is for the driver
        // to interpret. Special values such as "infinity" do not fit the date form and go the same
        // way.
        if ((type == pgtype::Date || type == pgtype::Timestamp) && appendTextMoment(c, p, n))
            return;
        break;
    }
    appendValue(s, c, reader.driverValue(i));
}

// The statement under an executed SQLite query, or nullptr on any other driver.
sqlite3_stmt *sqliteStatementOf(const QSqlQuery &query)
{
    const QSqlResult *result = query.result();
    const QVariant h = result ? result->handle() : QVariant();
    // The handle's type name tells the driver apart, and the cast below is valid only after this
    // test. The statement still belongs to the query: it must not be finalized here and is usable
    // only while the query lives.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(h.constData());
}

// The value of a cell as Qt's SQLite driver makes it (with the high precision the queries use).
QVariant sqliteDriverValue(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_NULL:
        // A null that still has a type, which appendValue recognises through isNull().
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
    default:
        break;
    }
    // The text must be asked for before its length, because this call may convert the value to
    // UTF-16 and the byte count has to be that of the converted form. The count is in bytes, hence
    // the division by the size of a QChar.
    const void *text = sqlite3_column_text16(stmt, i);
    return QString(static_cast<const QChar *>(text), sqlite3_column_bytes16(stmt, i) / qsizetype(sizeof(QChar)));
}

// One cell of the current SQLite row into its column, straight from the statement: the kinds the
// store reads directly skip the value Qt's driver would make (a QVariant per cell, a UTF-16 copy of
// every text); anything else goes the driver's way, so both ways hold the same.
void appendSqliteCell(store::RecordStore &s, store::Column &c, sqlite3_stmt *stmt, int i)
{
    // The switch goes by the type of the stored value and not by the column's declaration, since
    // SQLite lets each cell of a column hold a different type.
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_NULL:
        c.appendNull();
        return;
    case SQLITE_INTEGER: {
        const qlonglong n = sqlite3_column_int64(stmt, i);
        switch (c.type) {
        case FieldType::Integer:
        case FieldType::LargeInt:
            c.ints.push_back(n);
            return;
        case FieldType::Money:
            c.ints.push_back(Money::fromYuan(n).raw());
            return;
        case FieldType::Float:
            c.floats.push_back(double(n));
            return;
        case FieldType::Boolean:
            c.flags.push_back(n != 0 ? 1 : 0);
            return;
        default:
            break;
        }
        break;
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(stmt, i);
        if (c.type == FieldType::Money) {
            c.ints.push_back(moneyRawOfDouble(d));
            return;
        }
        if (c.type == FieldType::Float) {
            c.floats.push_back(d);
            return;
        }
        break;
    }
    case SQLITE_TEXT: {
        // Stored as UTF-8: plain ASCII reads as it stands; other text takes the driver's UTF-16.
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
        const int n = sqlite3_column_bytes(stmt, i);
        int k = 0;
        // A zero byte inside the text also ends the quick reading, so only plain text without one
        // is taken from the bytes directly. An empty text passes with k and n both 0 and is stored
        // as an empty string, not as null.
        while (k < n && uchar(p[k]) < 0x80 && p[k] != 0)
            ++k;
        if (k != n)
            break;
        switch (c.type) {
        case FieldType::String:
        case FieldType::Unknown:
            appendAscii(s, c, p, n);
            return;
        case FieldType::Money: {
            int64_t raw = 0;
            if (textMoneyRaw(p, n, &raw)) {
                c.ints.push_back(raw);
                return;
            }
            break;
        }
        case FieldType::Date:
        case FieldType::DateTime:
            if (appendTextMoment(c, p, n))
                return;
            break;
        // Text in a number or boolean column has no quick reading; appendValue has the rules for
        // it.
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    // From here on p must not be used: asking for the UTF-16 form may convert the value and make
    // the earlier UTF-8 pointer invalid.
    appendValue(s, c, sqliteDriverValue(stmt, i));
}

// Runs the statement by one of three ways: the PostgreSQL row reader, the SQLite statement itself,
// or Qt's QSqlQuery for the rest. All three fill a store made by storeFor. The store is handed out
// only after the last row was read without error, while the column information is filled in as
// soon as the statement has run, so the caller must go by the return value.
bool fetchRowsOf(Database &database, const FetchRequest &request, FetchedRows *out,
                 const std::function<bool(qint64 rows)> &onRows)
{
    const QString &sql = request.sql;
    if (!database.readyForStatement())
        return false;
    // What the statement reads from, asked before the statement runs.
    const sqlparse::SelectInfo info = sqlparse::parseSelect(sql);
    QHash<QString, const TableMeta *> metas;
    for (const sqlparse::TableRef &ref : info.tables) {
        if (!ref.name.isEmpty() && !metas.contains(ref.name.toLower()))
            metas.insert(ref.name.toLower(), lookupTableMeta(database, ref.name));
    }
    if (!request.updateTable.isEmpty() && !metas.contains(request.updateTable.toLower()))
        metas.insert(request.updateTable.toLower(), lookupTableMeta(database, request.updateTable));

    // The store for the columns the statement gave, each typed as its field will be.
    const auto storeFor = [&](const QSqlRecord &rec) {
        out->columns = resolveColumns(info, metas, rec);
        out->parsed = info.parsed;
        out->singleTable = info.singleTable ? info.tables.first().name : QString();
        // The same names the fields will get, so a forced type is found even for a column renamed
        // because of a duplicate, such as "name_1".
        const std::vector<QString> fieldNames = resultFieldNames(out->columns);
        std::vector<FieldType> types(out->columns.size(), FieldType::String);
        for (size_t i = 0; i < types.size(); ++i) {
            const auto forced = request.forcedTypes.constFind(fieldNames[i].toLower());
            types[i] = plannedType(out->columns[i], forced != request.forcedTypes.constEnd() ? &*forced : nullptr);
        }
        auto fresh = std::make_shared<store::RecordStore>();
        fresh->setColumns(types);
        return fresh;
    };
    const auto stopped = [&](const store::RecordStore &s) {
        // Asked after each 1024th row, which keeps the callback cheap and still allows a long
        // reading to be cancelled. For 2500 rows the calls come at 1024 and 2048, and a last one
        // with 2500 follows at the end, whose answer is ignored.
        if (onRows && (s.rows & 1023) == 0 && !onRows(s.rows)) {
            database.setError(QStringLiteral("操作已取消"));
            return true;
        }
        return false;
    };

    PgRowReader server(database);
    if (server.usable()) {
        if (!server.exec(sql, request.params))
            return false;
        std::shared_ptr<store::RecordStore> fresh = storeFor(server.record());
        store::RecordStore &s = *fresh;
        const int n = int(s.columns.size());
        while (server.next()) {
            for (int i = 0; i < n; ++i)
                appendServerText(s, s.columns[size_t(i)], server, i);
            // The row is counted only after every column has its entry, so the count never runs
            // ahead of the columns.
            ++s.rows;
            if (stopped(s)) {
                // The server may still have rows to send, so the reader has to be told that nobody
                // will fetch them.
                server.abandon();
                return false;
            }
        }
        // next() gives false both at the end and on an error; only this test keeps a broken
        // reading from passing as a shorter result.
        if (server.failed())
            return false;
        if (onRows)
            onRows(s.rows);
        out->store = std::move(fresh);
        return true;
    }

    QSqlQuery query = database.newQuery();
    // Has to be set before the statement is executed to have effect; the rows are read once from
    // first to last, so the driver need not keep them.
    query.setForwardOnly(true);
    const QStringList names = sqlParameterNames(sql);
    bool ok;
    // A statement without parameters is executed directly, with no separate prepare step.
    if (names.isEmpty()) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        if (ok) {
            for (const QString &n : names)
                query.bindValue(u':' + n, database.toDb(request.params.value(n.toLower())));
            ok = query.exec();
        }
    }
    if (!ok) {
        database.setError(query.lastError());
        return false;
    }

    std::shared_ptr<store::RecordStore> fresh = storeFor(query.record());
    store::RecordStore &s = *fresh;
    const int n = int(s.columns.size());
    // size() is -1 when the driver cannot tell the number of rows, as with SQLite; turned into
    // size_t that would ask for an enormous amount of memory.
    if (query.size() > 0) {
        for (store::Column &c : s.columns)
            c.reserve(size_t(query.size()));
    }
    if (sqlite3_stmt *stmt = n > 0 ? sqliteStatementOf(query) : nullptr) {
        // The driver has stepped to the first row already (it keeps that row for its own next()).
        bool row = sqlite3_data_count(stmt) > 0;
        // The current row is read before the next step is taken; stepping first would lose the
        // first row. From here on the statement is moved by sqlite3_step alone, and query.next()
        // must not be mixed in.
        while (row) {
            for (int i = 0; i < n; ++i)
                appendSqliteCell(s, s.columns[size_t(i)], stmt, i);
            ++s.rows;
            if (stopped(s))
                return false;
            const int rc = sqlite3_step(stmt);
            row = rc == SQLITE_ROW;
            // SQLITE_DONE is the normal end. Any other code means the rows are incomplete, and the
            // whole reading fails.
            if (!row && rc != SQLITE_DONE) {
                // The message is fetched before the reset, as a later call on the connection may
                // replace it.
                database.setError(QSqlError(QStringLiteral("Unable to fetch row"),
                                            QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt))),
                                            QSqlError::ConnectionError, QString::number(rc)));
                sqlite3_reset(stmt);
                return false;
            }
        }
        sqlite3_reset(stmt);
        if (onRows)
            onRows(s.rows);
        out->store = std::move(fresh);
        return true;
    }
    // The general way for any other driver, and for a result without columns: each cell goes
    // through a QVariant.
    while (query.next()) {
        for (int i = 0; i < n; ++i)
            appendValue(s, s.columns[size_t(i)], query.value(i));
        ++s.rows;
        if (stopped(s))
            return false;
    }
    // As with the server reader, the end of the rows and an error look alike in next() and are
    // told apart only here.
    if (query.lastError().isValid()) {
        database.setError(query.lastError());
        return false;
    }
    if (onRows)
        onRows(s.rows);
    out->store = std::move(fresh);
    return true;
}

} // namespace

// Wraps fetchRowsOf so that an amount out of range becomes an ordinary failure with an error on
// the database. Only MoneyOverflow is turned into one; other exceptions pass through to the
// caller.
bool fetchRows(Database &database, const FetchRequest &request, FetchedRows *out,
               const std::function<bool(qint64 rows)> &onRows)
{
    try {
        return fetchRowsOf(database, request, out, onRows);
    } catch (const MoneyOverflow &) {
        // A stored amount no amount can hold (a number written past the program): the reading fails
        // with its reason instead of showing a wrong amount; the rows read so far are dropped.
        *out = {};
        database.setError(QStringLiteral("数据库中有超出范围的金额，不能读出"));
        return false;
    }
}

// Collects all the reading needs into one value, so fetchRows does not touch the data set or its
// fields. The forced types are keyed by lower-case name, which is how fetchRowsOf looks them up.
FetchRequest DataSetPrivate::fetchRequest() const
{
    FetchRequest r;
    r.sql = sql;
    r.params = params;
    r.updateTable = updateTableSet;
    for (const auto &f : fields) {
        if (f->d->kind == Field::Kind::Data && f->d->typeForced)
            r.forcedTypes.insert(f->d->name.toLower(), f->d->type);
    }
    return r;
}

// The rows are first read into a separate object and installed only on success, so a failed
// statement does not replace the fields and the store with half a result.
bool DataSetPrivate::openQuery()
{
    Database *database = this->database();
    if (!database || !database->isOpen())
        return fail(QStringLiteral("数据库没有连接"));
    if (sql.trimmed().isEmpty())
        return fail(QStringLiteral("没有设置查询语句"));
    FetchedRows rows;
    if (!fetchRows(*database, fetchRequest(), &rows)) {
        takeDbError();
        return false;
    }
    installRows(rows);
    return true;
}

// Turns a procedure that can be written as a single statement into a request for fetchRows. False
// means there is no such statement for these parameters, and the error text is dropped, since the
// procedure itself is then to be run.
bool procedureStatementRequest(const QString &procedure, const ProcParams &params, Database::Kind kind,
                               FetchRequest *out)
{
    const ProcedureRegistry::StatementBuilder build = ProcedureRegistry::instance().statementOf(procedure);
    ProcedureRegistry::Statement statement;
    QString error;
    // A statement the parameters do not make is left to the procedure, which reports why.
    if (!build || !build(params, kind, statement, error))
        return false;
    *out = {};
    out->sql = statement.sql;
    for (auto it = statement.params.cbegin(); it != statement.params.cend(); ++it) {
        // Parameter names may come with or without the leading colon. fetchRowsOf adds the colon
        // itself and looks up in lower case, so both are evened out here.
        QString name = it.key();
        if (name.startsWith(u':'))
            name.remove(0, 1);
        out->params.insert(name.toLower(), it.value());
    }
    // The keys are taken over as they are, and the lookups in fetchRowsOf and asProcedureRows use
    // lower case, so the builder must supply them that way.
    out->forcedTypes = statement.types;
    return true;
}

// Makes fetched rows look like those a procedure returns, with no link to a table. With meta gone,
// plannedType falls back on driverType, and so the requested type has to be put there first.
void asProcedureRows(const FetchRequest &request, FetchedRows *rows)
{
    for (ResultColumn &c : rows->columns) {
        c.driverType = request.forcedTypes.value(c.name.toLower(), c.driverType);
        c.meta = nullptr;
        c.table.clear();
        c.column.clear();
        c.driverScale = -1;
    }
    rows->parsed = false;
    rows->singleTable.clear();
}

// Takes over a finished reading: fields first, then the store, then the state of the data set.
// rows.store must be set, and it is moved away, so rows cannot be installed twice.
void DataSetPrivate::installRows(FetchedRows &rows)
{
    bindFields(rows.columns);
    // Has to be set before finishOpen, which passes it on to deriveUpdateTarget.
    sqlParsed = rows.parsed;
    sqlTable = rows.singleTable;
    // The rows were typed from the fields as they stood when the statement started; a field set to
    // another type meanwhile gets its column converted.
    const std::vector<FieldType> types = storeTypes(rows.columns.size());
    store::RecordStore &have = *rows.store;
    bool same = true;
    for (size_t i = 0; i < types.size() && same; ++i)
        same = have.columns[i].type == types[i];
    if (!same) {
        auto converted = std::make_shared<store::RecordStore>();
        converted->setColumns(types);
        for (int r = 0; r < have.rows; ++r) {
            // The row starts out with nulls, so a value that cannot be converted to the new type
            // simply stays null and does not stop the opening.
            const int row = converted->appendNullRow();
            for (size_t i = 0; i < types.size(); ++i) {
                QVariant v;
                if (convertValue(types[i], have.get(int(i), r), &v, nullptr))
                    converted->set(int(i), row, v);
            }
        }
        rows.store = std::move(converted);
    }
    store = std::move(rows.store);
    finishOpen();
}

// Opens the data set on rows a procedure has already produced. There is no statement to parse and
// no declared column, so the types come from the values, and each value is converted to its
// field's type on the way into the store.
bool DataSetPrivate::openRows(const ProcResult &rows)
{
    std::vector<ColumnInfo> columns(size_t(rows.columns.size()));
    for (qsizetype i = 0; i < rows.columns.size(); ++i) {
        ColumnInfo &c = columns[size_t(i)];
        c.name = rows.columns[i];
        for (const QVariantList &r : rows.rows) {
            // The first value that is not null gives the column its type; later rows are not
            // compared with it. A row may be shorter than the list of columns, hence the check of
            // its size.
            if (i < r.size() && r[i].isValid() && !r[i].isNull()) {
                c.driverType = typeOfMetaType(r[i].metaType());
                break;
            }
        }
    }
    // The order matters: storeTypes reads the types from the fields bindFields has just set up,
    // and the loop below needs their column numbers.
    bindFields(columns);
    sqlParsed = false;
    sqlTable.clear();
    auto fresh = std::make_shared<store::RecordStore>();
    fresh->setColumns(storeTypes(columns.size()));
    // Leads from a column of the result to the index of its field, as the two differ in general;
    // -1 marks a column with no field.
    std::vector<int> columnField(columns.size(), -1);
    for (const auto &f : fields) {
        if (f->d->kind == Field::Kind::Data && f->d->bound && f->d->column >= 0)
            columnField[size_t(f->d->column)] = f->d->index;
    }
    for (const QVariantList &r : rows.rows) {
        const int row = fresh->appendNullRow();
        // Missing cells of a short row keep the null from appendNullRow, and values beyond the
        // last column are ignored.
        for (size_t i = 0; i < columns.size() && qsizetype(i) < r.size(); ++i) {
            const int fi = columnField[i];
            if (fi < 0)
                continue;
            QVariant v;
            if (convertValue(fp(fi)->type, r[qsizetype(i)], &v, nullptr, fp(fi)))
                fresh->set(int(i), row, v);
        }
    }
    store = std::move(fresh);
    finishOpen();
    return true;
}

// The common last step of installRows and openRows. It expects the fields bound and the new store
// in place, clears what belonged to the old rows, and then builds the update target, filter,
// sorting and row order before anyone is told.
void DataSetPrivate::finishOpen()
{
    static quint64 generations = 0;
    generation = ++generations;
    // Shifting by 20 bits leaves 1048576 values before the next generation begins: generation 3
    // starts at 3145728, generation 4 at 4194304.
    stamp = generation << 20; // distinct from every earlier stamp of this data set
    lookupIndexes.clear();
    pending.clear();
    insertRow = -1;
    modified = false;
    // At first the base list names every stored row in the order it was read: 0, 1, 2 and so on.
    base.resize(size_t(store->rows));
    for (int i = 0; i < store->rows; ++i)
        base[size_t(i)] = i;
    deriveUpdateTarget(sqlParsed);

    // The program is compiled anew because it was made for the previous fields. If the text does
    // not fit the new ones, there is a warning and the data set opens without a filter; the text
    // itself is kept for the next opening.
    filterProgram.reset();
    if (!filterText.trimmed().isEmpty()) {
        auto program = std::make_unique<FilterProgram>();
        QString why;
        if (program->compile(filterText, *this, &why))
            filterProgram = std::move(program);
        else
            qWarning("tapbill: filter \"%s\" does not fit the fields: %s", qUtf8Printable(filterText), qUtf8Printable(why));
    }
    sortKeys.clear();
    // compileSort may have added some keys before it failed, so the list is emptied again and no
    // half sorting remains.
    if (!sortText.trimmed().isEmpty() && !compileSort(sortText, &sortKeys))
        sortKeys.clear();
    rebuildOrder();
    // With no visible row the position is -1 and bof and eof are both true; otherwise the first
    // row is current and only bof is set.
    pos = order.empty() ? -1 : 0;
    bof = true;
    eof = order.empty();
    state = DataSet::State::Browse;
    // Everything is in place before the signals go out, so a receiver can read the new rows at
    // once. quiet() holds back only the signals; the two hooks below run in either case.
    if (!quiet()) {
        emit q->stateChanged(state);
        emit q->reset();
    }
    if (afterOpen)
        afterOpen(*q);
    if (afterScroll)
        afterScroll(*q);
}

// Works out which table changes are written to, which fields take part and which of them form the
// key. All results are cleared first, so every early return leaves a data set with no update
// target.
void DataSetPrivate::deriveUpdateTarget(bool parsed)
{
    updateTable.clear();
    updateMeta = nullptr;
    keyFields.clear();
    for (const auto &f : fields) {
        f->d->posted = false;
        f->d->key = false;
    }
    if (source != Source::Query)
        return;
    Database *database = this->database();
    // A table set explicitly goes before the one found in the statement, which is how a join can
    // be given an update target.
    const QString table = updateTableSet.isEmpty() ? sqlTable : updateTableSet;
    if (table.isEmpty() || !database)
        return;
    const TableMeta *meta = lookupTableMeta(*database, table);
    if (!meta)
        return;
    updateTable = table;
    updateMeta = meta;
    for (const auto &f : fields) {
        FieldPrivate &p = *f->d;
        if (p.kind != Field::Kind::Data || !p.bound)
            continue;
        if (p.originTable.isEmpty() && !parsed && meta->column(p.name)) {
            // A statement we could not read: its columns are the table's by name.
            p.originTable = table;
            p.originColumn = meta->column(p.name)->name;
        }
        // Only fields that come from the target table are posted. In a join the columns of the
        // other tables can be shown but stay out of the update.
        if (p.originTable.compare(table, Qt::CaseInsensitive) == 0 && !p.originColumn.isEmpty()) {
            if (const ColumnMeta *c = meta->column(p.originColumn)) {
                p.posted = true;
                p.identity = c->identity;
            }
        }
    }
    auto postedFieldOf = [&](const QString &name) -> int {
        const int byName = indexOf(name);
        // A name in an explicit key list may be that of a field, so it is tried as one first. With
        // "select id as bill_id", a key list of "bill_id" matches here, while the primary key "id"
        // is found through originColumn below.
        if (byName >= 0 && fp(byName)->posted && !keyFieldsSet.isEmpty())
            return byName;
        for (const auto &f : fields) {
            if (f->d->posted && f->d->originColumn.compare(name, Qt::CaseInsensitive) == 0)
                return f->d->index;
        }
        return -1;
    };
    const QStringList wanted = keyFieldsSet.isEmpty() ? meta->primaryKey : keyFieldsSet;
    for (const QString &k : wanted) {
        const int i = postedFieldOf(k);
        if (i < 0) {
            // The key is taken whole or not at all: with a key of two columns of which the
            // statement returns one, a part of it could match several rows. An empty keyFields
            // therefore means that no row can be identified.
            keyFields.clear();
            break;
        }
        keyFields.push_back(i);
    }
    // The marks are set only after the complete key was found, so a key given up halfway leaves no
    // field marked.
    for (int i : keyFields)
        fp(i)->key = true;
}

} // namespace tapbill
