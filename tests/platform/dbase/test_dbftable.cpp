#include "platform/dbase/dbftable.h"
#include "platform/dbase/dbftablemodel.h"

#include "support/dbfshapes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tapbill;

Q_DECLARE_METATYPE(tapbill::test::DbfShape)

class TestDbfTable : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString makeTable(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QString error;
        const bool made = DbfTable::create(path,
                                           {{u"NAME"_s, 'C', 6, 0},
                                            {u"QTY"_s, 'N', 5, 0},
                                            {u"AMOUNT"_s, 'N', 8, 2},
                                            {u"DAY"_s, 'D', 8, 0},
                                            {u"DONE"_s, 'L', 1, 0}},
                                           &error);
        if (!made)
            qWarning() << error;
        return path;
    }

    // A table laid out as the handheld terminals' exchange file: 277-byte records, the readings
    // right-aligned in bytes 61 to 80 between the customer's name and further numbers, dates and text.
    static QList<DbfField> readingFields()
    {
        return {{u"BH"_s, 'C', 10, 0},       {u"HM"_s, 'C', 50, 0},       {u"SYXZDS"_s, 'N', 10, 0},
                {u"BYXZDS"_s, 'N', 10, 0},   {u"SYXD"_s, 'N', 10, 0},     {u"RQ"_s, 'D', 8, 0},
                {u"POST_FLAG"_s, 'C', 1, 0}, {u"CBYDH"_s, 'C', 2, 0},     {u"ZJL"_s, 'N', 10, 0},
                {u"DZ"_s, 'C', 34, 0},       {u"PHONE"_s, 'C', 30, 0},    {u"KDJXZ"_s, 'N', 10, 0},
                {u"HBRQ"_s, 'D', 8, 0},      {u"HBBZ"_s, 'L', 1, 0},      {u"PRICE"_s, 'N', 10, 2},
                {u"PWDJ"_s, 'N', 10, 2},     {u"SFJE"_s, 'N', 10, 2},     {u"YSLB"_s, 'C', 1, 0},
                {u"JYBZ"_s, 'C', 1, 0},      {u"JBYS"_s, 'N', 10, 0},     {u"SBXH"_s, 'C', 6, 0},
                {u"ZBXH"_s, 'C', 10, 0},     {u"BJ"_s, 'C', 10, 0},       {u"CNYS"_s, 'N', 4, 0},
                {u"YHLB"_s, 'C', 10, 0}};
    }

    // The reading of record `r` as a terminal writes it.
    static QVariantMap readingOf(int r)
    {
        return {{u"BH"_s, u"%1"_s.arg(r + 1, 8, 10, QChar(u'0'))},
                {u"HM"_s, u"用户%1"_s.arg(r + 1)},
                {u"SYXZDS"_s, 100 + r},
                {u"BYXZDS"_s, 130 + r},
                {u"SYXD"_s, 30},
                {u"RQ"_s, QDate(2013, 3, 1 + r % 28)},
                {u"POST_FLAG"_s, u"1"_s},
                {u"CBYDH"_s, u"01"_s},
                {u"DZ"_s, u"幸福路%1号"_s.arg(r + 1)},
                {u"KDJXZ"_s, 9999},
                {u"HBBZ"_s, false},
                {u"PRICE"_s, 2.00},
                {u"PWDJ"_s, 0.80},
                {u"JBYS"_s, 0},
                {u"BJ"_s, u"已抄"_s},
                {u"CNYS"_s, 12}};
    }

    // `count` readings, the one numbered `deleted` (from 0) marked deleted.
    QString makeReadings(const QString &name, int count, int deleted)
    {
        const QString path = m_dir.filePath(name);
        QString error;
        DbfTable t;
        if (!DbfTable::create(path, readingFields(), &error) || !t.open(path, DbfTable::Mode::Write)) {
            qWarning() << error << t.errorText();
            return path;
        }
        for (int r = 0; r < count; ++r)
            t.append(readingOf(r));
        if (deleted < count)
            t.markDeleted(deleted);
        return path;
    }

private slots:
    void valuesComeBackAsWritten_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("read");
        QTest::newRow("gbk text") << u"NAME"_s << QVariant(u"张三a"_s) << QVariant(u"张三a"_s);
        QTest::newRow("leading blanks kept") << u"NAME"_s << QVariant(u"  ab"_s) << QVariant(u"  ab"_s);
        QTest::newRow("text cut on a character") << u"NAME"_s << QVariant(u"a张三李"_s) << QVariant(u"a张三"_s);
        QTest::newRow("blank text") << u"NAME"_s << QVariant(u""_s) << QVariant();
        QTest::newRow("whole number") << u"QTY"_s << QVariant(12345) << QVariant(qint64(12345));
        QTest::newRow("negative") << u"QTY"_s << QVariant(-123) << QVariant(qint64(-123));
        QTest::newRow("decimals rounded") << u"AMOUNT"_s << QVariant(2.345) << QVariant(2.35);
        QTest::newRow("number as text") << u"AMOUNT"_s << QVariant(u"3.5"_s) << QVariant(3.5);
        QTest::newRow("date") << u"DAY"_s << QVariant(QDate(2026, 2, 28)) << QVariant(QDate(2026, 2, 28));
        QTest::newRow("date of a date-time") << u"DAY"_s << QVariant(QDateTime(QDate(2025, 12, 31), QTime(23, 0)))
                                             << QVariant(QDate(2025, 12, 31));
        QTest::newRow("no date") << u"DAY"_s << QVariant() << QVariant();
        QTest::newRow("true") << u"DONE"_s << QVariant(true) << QVariant(true);
        QTest::newRow("false") << u"DONE"_s << QVariant(false) << QVariant(false);
        QTest::newRow("no logical") << u"DONE"_s << QVariant() << QVariant();
    }
    void valuesComeBackAsWritten()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, written);
        QFETCH(QVariant, read);
        const QString path = makeTable(u"values.dbf"_s);
        {
            DbfTable t;
            QVERIFY(t.open(path, DbfTable::Mode::Write));
            QCOMPARE(t.append({{field.toLower(), written}}), 0);
        }
        DbfTable t;
        QVERIFY2(t.open(path), qPrintable(t.errorText()));
        QCOMPARE(t.codePage(), 936);
        QCOMPARE(t.value(0, field), read);
        QVERIFY(!t.value(0, u"qty"_s).isValid() || field == u"QTY"_s);
    }

    // A value that does not fit changes nothing of the record and says why.
    void refusedWritesChangeNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("too wide a number") << u"QTY"_s << QVariant(123456);
        QTest::newRow("too wide with decimals") << u"AMOUNT"_s << QVariant(123456.0);
        QTest::newRow("not a number") << u"QTY"_s << QVariant(u"abc"_s);
        QTest::newRow("not a date") << u"DAY"_s << QVariant(u"2026-13-01"_s);
        QTest::newRow("not a logical") << u"DONE"_s << QVariant(u"x"_s);
        QTest::newRow("no such field") << u"NOPE"_s << QVariant(1);
        QTest::newRow("text outside gbk") << u"NAME"_s << QVariant(u"😀"_s);
    }
    void refusedWritesChangeNothing()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        const QString path = makeTable(u"refused.dbf"_s);
        DbfTable t;
        QVERIFY(t.open(path, DbfTable::Mode::Write));
        QCOMPARE(t.append({{u"NAME"_s, u"old"_s}, {u"QTY"_s, 7}}), 0);
        QCOMPARE(t.append({{u"NAME"_s, u"new"_s}, {field, value}}), -1);
        QVERIFY(!t.errorText().isEmpty());
        QCOMPARE(t.recordCount(), 1);
        QVERIFY(!t.update(0, {{u"NAME"_s, u"new"_s}, {field, value}}));
        QCOMPARE(t.value(0, u"NAME"_s).toString(), u"old"_s);
        QCOMPARE(t.value(0, u"QTY"_s).toLongLong(), 7);
    }

    void deletedRecordsAreInvisibleAndPackRemovesThem()
    {
        const QString path = makeTable(u"pack.dbf"_s);
        DbfTable t;
        QVERIFY(t.open(path, DbfTable::Mode::Exclusive));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(t.append({{u"NAME"_s, u"r%1"_s.arg(i)}, {u"QTY"_s, i}}), i);
        QVERIFY(t.markDeleted(1));
        QVERIFY(t.markDeleted(3));
        QCOMPARE(t.visibleRecords(), (QList<int>{0, 2, 4}));
        DbfTableModel model(&t);
        QCOMPARE(model.rowCount(), 3);
        model.setFieldFilter(u"name"_s, {u"r4"_s});
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.recordAt(0), 4);

        QVERIFY2(t.pack(), qPrintable(t.errorText()));
        QVERIFY(t.isOpen());
        QCOMPARE(t.recordCount(), 3);
        QCOMPARE(t.codePage(), 936);
        QStringList names;
        for (int r : t.visibleRecords())
            names << t.value(r, u"NAME"_s).toString();
        QCOMPARE(names, (QStringList{u"r0"_s, u"r2"_s, u"r4"_s}));
        // The packed file is still writable in place.
        QVERIFY(t.update(1, {{u"QTY"_s, 99}}));
        QVERIFY(t.markAllDeleted());
        QVERIFY(t.pack());
        QCOMPARE(t.recordCount(), 0);
        QCOMPARE(t.append({{u"NAME"_s, u"again"_s}}), 0);
    }

    void aFileHeldExclusivelyIsNotOpenedTwice_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("opens");
        using M = DbfTable::Mode;
        QTest::newRow("two readers") << int(M::Read) << int(M::Read) << true;
        QTest::newRow("reader, then writer") << int(M::Read) << int(M::Write) << true;
        QTest::newRow("exclusive, then reader") << int(M::Exclusive) << int(M::Read) << false;
        QTest::newRow("reader, then exclusive") << int(M::Read) << int(M::Exclusive) << false;
    }
    void aFileHeldExclusivelyIsNotOpenedTwice()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, opens);
        const QString path = makeTable(u"lock.dbf"_s);
        DbfTable a;
        DbfTable b;
        QVERIFY(a.open(path, DbfTable::Mode(first)));
        QCOMPARE(b.open(path, DbfTable::Mode(second)), opens);
        QCOMPARE(b.heldElsewhere(), !opens);
        a.close();
        QVERIFY(b.open(path, DbfTable::Mode(second)));
    }

    // A file that cannot be read as its header claims is refused when it is opened, before anything
    // walks the records it claims; what other dBase writers leave after the field list or after the
    // records is read past, by the header's lengths. Bytes put in among the records, or into one, shift
    // every record after them, so that its fields hold pieces of its neighbours and a deleted one would
    // read as live: a counted record that does not begin with its deletion mark, or holds in a number,
    // date or logical field what none can be (eight digits that name no day included), gives such a file
    // away, even when every shifted record happens to begin on a blank. What other writers put in such
    // fields (numbers left-aligned or padded with zero bytes, asterisks for no number, no date, eight
    // zeros for one, a logical not known) is read.
    void headersOfOtherWritersAndDamagedOnes_data()
    {
        using test::DbfShape;
        QTest::addColumn<DbfShape>("shape");
        QTest::addColumn<int>("visible"); // records read of the 25 written, record 12 deleted; -1: refused
        QTest::addColumn<QString>("named"); // what the refusal names besides the file
        const QByteArray mark("\x1A");
        const QString none;
        QTest::newRow("as the program writes it") << DbfShape{} << 24 << none;
        QTest::newRow("without the end-of-file mark") << DbfShape{.tail = {}} << 24 << none;
        QTest::newRow("an empty table") << DbfShape{.records = 0} << 0 << none;
        QTest::newRow("an empty table without the mark") << DbfShape{.records = 0, .tail = {}} << 0 << none;
        QTest::newRow("a 263-byte back-link after the fields") << DbfShape{.afterFields = 263} << 24 << none;
        QTest::newRow("one byte of padding after the fields") << DbfShape{.afterFields = 1} << 24 << none;
        QTest::newRow("a stray byte after the records") << DbfShape{.tail = QByteArray("\x1A\0", 2)} << 24 << none;
        QTest::newRow("several end-of-file marks") << DbfShape{.tail = "\x1A\x1A\x1A"} << 24 << none;
        QTest::newRow("padded to a block") << DbfShape{.tail = mark.leftJustified(512, '\0')} << 24 << none;
        QTest::newRow("a back-link and block padding")
            << DbfShape{.afterFields = 263, .tail = mark.leftJustified(300, ' ')} << 24 << none;
        QTest::newRow("fewer records counted than the file holds") << DbfShape{.records = 24} << 23 << none;
        QTest::newRow("one record more than the file holds") << DbfShape{.records = 26} << -1 << none;
        QTest::newRow("a back-link and one record too many")
            << DbfShape{.records = 26, .afterFields = 263} << -1 << none;
        QTest::newRow("five million records") << DbfShape{.records = 5242905} << -1 << none;
        QTest::newRow("0x40000000 records") << DbfShape{.records = 0x40000000LL, .tail = {}} << -1 << none;
        QTest::newRow("0x7FFFFFFF records") << DbfShape{.records = 0x7FFFFFFFLL} << -1 << none;
        QTest::newRow("0xFFFFFFFF records") << DbfShape{.records = 0xFFFFFFFFLL} << -1 << none;
        QTest::newRow("a header longer than the file holds records for") << DbfShape{.headerDelta = 32} << -1 << none;
        QTest::newRow("a header one byte short") << DbfShape{.headerDelta = -1} << -1 << none;
        QTest::newRow("a header that hides a field") << DbfShape{.headerDelta = -32} << -1 << none;
        QTest::newRow("records longer than their fields") << DbfShape{.recordDelta = 1} << -1 << none;
        QTest::newRow("records shorter than their fields") << DbfShape{.recordDelta = -1} << -1 << none;
        QTest::newRow("junk between two records") << DbfShape{.insertAfter = 10, .inserted = "JUNK"} << -1 << none;
        QTest::newRow("a byte before the first record")
            << DbfShape{.insertAfter = 0, .inserted = QByteArray(1, '\0')} << -1 << none;
        QTest::newRow("a byte before the deleted record")
            << DbfShape{.insertAfter = 12, .inserted = "x"} << -1 << none;
        QTest::newRow("bytes before the last record, end marks after it")
            << DbfShape{.tail = "\x1A\x1A", .insertAfter = 24, .inserted = "\r\n"} << -1 << none;
        QTest::newRow("a back-link, then junk among the records")
            << DbfShape{.afterFields = 263, .insertAfter = 5, .inserted = "0123456789"} << -1 << none;

        // 200 bytes put in before byte 77 of a record: every record after it is read from byte 77 of
        // the one before, the blank ahead of a right-aligned reading, and takes that reading for its
        // number. Digits put in read as the numbers they land in, up to the date, where "56789012"
        // names no day.
        QTest::newRow("200 blanks into a record, the shifted records beginning on a blank")
            << DbfShape{.insertAfter = 5, .insertInto = 40, .inserted = QByteArray(200, ' ')} << -1
            << u"第 7 条记录的字段 ZJL 不是数值"_s;
        QTest::newRow("200 digits into the first record, just before byte 77")
            << DbfShape{.insertAfter = 0, .insertInto = 76, .inserted = QByteArray("0123456789").repeated(20)}
            << -1 << u"第 1 条记录的字段 RQ 不是日期"_s;

        // Fields written over in the eighth record (the deleted one is the thirteenth): the reading of
        // the month in bytes 81 to 90, the date in 91 to 98, the meter change in 194, the price in 195
        // to 204.
        const auto over = [](int at, const QByteArray &bytes, int record = 7) {
            return DbfShape{.overwrittenRecord = record, .overwriteAt = at, .overwritten = bytes};
        };
        constexpr int kSyxd = 81;
        constexpr int kRq = 91;
        constexpr int kHbbz = 194;
        constexpr int kPrice = 195;
        const QString syxd = u"第 8 条记录的字段 SYXD 不是数值"_s;
        const QString price = u"第 8 条记录的字段 PRICE 不是数值"_s;
        QTest::newRow("a letter among the digits of a number") << over(kSyxd, "       3O0") << -1 << syxd;
        QTest::newRow("a blank among the digits of a number") << over(kSyxd, "    12 345") << -1 << syxd;
        QTest::newRow("a number off both ends of its field") << over(kSyxd, "   30     ") << -1 << syxd;
        QTest::newRow("a sign without digits") << over(kSyxd, "         -") << -1 << syxd;
        QTest::newRow("asterisks among blanks") << over(kSyxd, "   *******") << -1 << syxd;
        QTest::newRow("asterisks before digits") << over(kSyxd, "*******300") << -1 << syxd;
        QTest::newRow("two decimal points") << over(kPrice, "     2.0.0") << -1 << price;
        QTest::newRow("two signs") << over(kPrice, "    --2.00") << -1 << price;
        QTest::newRow("a sign after the digits") << over(kPrice, "     2.00-") << -1 << price;
        QTest::newRow("a date written with dashes")
            << over(kRq, "2013-3-1") << -1 << u"第 8 条记录的字段 RQ 不是日期"_s;
        QTest::newRow("a date of seven digits")
            << over(kRq, " 2013031") << -1 << u"第 8 条记录的字段 RQ 不是日期"_s;
        QTest::newRow("eight digits of no month")
            << over(kRq, "20131345") << -1 << u"第 8 条记录的字段 RQ 不是日期"_s;
        QTest::newRow("the 29th of February of a common year")
            << over(kRq, "20130229") << -1 << u"第 8 条记录的字段 RQ 不是日期"_s;
        QTest::newRow("eight digits of no day in the deleted record")
            << over(kRq, "20130300", 12) << -1 << u"第 13 条记录的字段 RQ 不是日期"_s;
        QTest::newRow("a logical that is none")
            << over(kHbbz, "X") << -1 << u"第 8 条记录的字段 HBBZ 不是逻辑值"_s;
        QTest::newRow("a zero byte for a logical")
            << over(kHbbz, QByteArray(1, '\0')) << -1 << u"第 8 条记录的字段 HBBZ 不是逻辑值"_s;
        QTest::newRow("text in a number of the deleted record")
            << over(kSyxd, "      abcd", 12) << -1 << u"第 13 条记录的字段 SYXD 不是数值"_s;

        QTest::newRow("a number left-aligned") << over(kSyxd, "30        ") << 24 << none;
        QTest::newRow("a number left-aligned before zero bytes")
            << over(kSyxd, QByteArray("30").leftJustified(10, '\0')) << 24 << none;
        QTest::newRow("a number right-aligned after zero bytes")
            << over(kSyxd, QByteArray("30").rightJustified(10, '\0')) << 24 << none;
        QTest::newRow("a blank number") << over(kSyxd, "          ") << 24 << none;
        QTest::newRow("a number of asterisks only") << over(kSyxd, "**********") << 24 << none;
        QTest::newRow("a number of zero bytes") << over(kSyxd, QByteArray(10, '\0')) << 24 << none;
        QTest::newRow("a negative number with decimals") << over(kPrice, "     -2.50") << 24 << none;
        QTest::newRow("a number with a plus sign") << over(kPrice, "     +2.50") << 24 << none;
        QTest::newRow("decimals without a whole part") << over(kPrice, "       .50") << 24 << none;
        QTest::newRow("a number filling its field") << over(kPrice, "-123456.78") << 24 << none;
        QTest::newRow("a blank date") << over(kRq, "        ") << 24 << none;
        QTest::newRow("a date of zero bytes") << over(kRq, QByteArray(8, '\0')) << 24 << none;
        QTest::newRow("a date of eight zeros") << over(kRq, "00000000") << 24 << none;
        QTest::newRow("the 29th of February of a leap year") << over(kRq, "20120229") << 24 << none;
        QTest::newRow("a logical not known") << over(kHbbz, "?") << 24 << none;
        QTest::newRow("a logical in lower case") << over(kHbbz, "y") << 24 << none;
        QTest::newRow("a blank logical") << over(kHbbz, " ") << 24 << none;
    }
    void headersOfOtherWritersAndDamagedOnes()
    {
        QFETCH(test::DbfShape, shape);
        QFETCH(int, visible);
        QFETCH(QString, named);
        const QString path = makeReadings(u"header.dbf"_s, shape.records == 0 ? 0 : 25, 12);
        QVERIFY(test::reshapeDbf(path, shape));

        DbfTable t;
        QCOMPARE(t.open(path), visible >= 0);
        QCOMPARE(t.isOpen(), visible >= 0);
        if (visible >= 0) {
            const QList<int> shown = t.visibleRecords();
            QCOMPARE(shown.size(), visible);
            QVERIFY(!shown.contains(12));
            // Read by the header's lengths: every value where it was written.
            for (int r : shown) {
                QCOMPARE(t.value(r, u"BH"_s).toString(), readingOf(r).value(u"BH"_s).toString());
                QCOMPARE(t.value(r, u"HM"_s).toString(), readingOf(r).value(u"HM"_s).toString());
                QCOMPARE(t.value(r, u"SYXZDS"_s).toLongLong(), 100 + r);
                QCOMPARE(t.value(r, u"BYXZDS"_s).toLongLong(), 130 + r);
            }
            return;
        }
        // The operator is told which file is damaged, and where.
        QVERIFY2(t.errorText().contains(path), qPrintable(t.errorText()));
        QVERIFY2(t.errorText().contains(named), qPrintable(t.errorText()));
        QVERIFY(t.fields().isEmpty());
        QCOMPARE(t.recordCount(), 0);
    }

    // What the check lets through reads as it is written: zero bytes count as blanks on either side of
    // a number, and the empty values of other writers (a number of asterisks, a date of eight zeros)
    // read as empty.
    void fieldsOfOtherWritersReadAsWritten_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("bytes"); // written over the field in the eighth record
        QTest::addColumn<QVariant>("read");    // invalid: empty
        const QVariant thirty(qint64(30));
        const QVariant empty;
        QTest::newRow("right-aligned after zero bytes") << u"SYXD"_s << QByteArray("30").rightJustified(10, '\0')
                                                        << thirty;
        QTest::newRow("right-aligned after zero bytes and blanks")
            << u"SYXD"_s << QByteArray(4, '\0') + "    30" << thirty;
        QTest::newRow("right-aligned after blanks and zero bytes")
            << u"SYXD"_s << QByteArray("    ") + QByteArray(4, '\0') + "30" << thirty;
        QTest::newRow("right-aligned after blanks") << u"SYXD"_s << QByteArray("        30") << thirty;
        QTest::newRow("left-aligned before zero bytes") << u"SYXD"_s << QByteArray("30").leftJustified(10, '\0')
                                                        << thirty;
        QTest::newRow("left-aligned before blanks") << u"SYXD"_s << QByteArray("30        ") << thirty;
        QTest::newRow("leading zeros") << u"SYXD"_s << QByteArray("0000000030") << thirty;
        QTest::newRow("a negative number after zero bytes")
            << u"SYXD"_s << QByteArray("-30").rightJustified(10, '\0') << QVariant(qint64(-30));
        QTest::newRow("decimals after zero bytes")
            << u"PRICE"_s << QByteArray("-2.50").rightJustified(10, '\0') << QVariant(-2.5);
        QTest::newRow("asterisks only") << u"SYXD"_s << QByteArray(10, '*') << empty;
        QTest::newRow("asterisks only, with decimals") << u"PRICE"_s << QByteArray(10, '*') << empty;
        QTest::newRow("zero bytes only") << u"SYXD"_s << QByteArray(10, '\0') << empty;
        QTest::newRow("a date") << u"RQ"_s << QByteArray("20120229") << QVariant(QDate(2012, 2, 29));
        QTest::newRow("a date of eight zeros") << u"RQ"_s << QByteArray("00000000") << empty;
        QTest::newRow("a blank date") << u"RQ"_s << QByteArray("        ") << empty;
        QTest::newRow("a logical not known") << u"HBBZ"_s << QByteArray("?") << empty;
    }
    void fieldsOfOtherWritersReadAsWritten()
    {
        QFETCH(QString, field);
        QFETCH(QByteArray, bytes);
        QFETCH(QVariant, read);
        int at = 1;
        for (const DbfField &f : readingFields()) {
            if (f.name == field)
                break;
            at += f.width;
        }
        const QString path = makeReadings(u"fields.dbf"_s, 25, 12);
        QVERIFY(test::reshapeDbf(path, {.overwrittenRecord = 7, .overwriteAt = at, .overwritten = bytes}));
        DbfTable t;
        QVERIFY2(t.open(path), qPrintable(t.errorText()));
        QCOMPARE(t.value(7, field), read);
        // The fields around it are where they were written.
        QCOMPARE(t.value(7, u"BYXZDS"_s).toLongLong(), 137);
        QCOMPARE(t.value(7, u"RQ"_s).isNull(), field == u"RQ"_s && !read.isValid());
        QCOMPARE(t.value(7, u"PWDJ"_s).toDouble(), 0.80);
    }

    // Whatever is put into a record of a terminal's file, at whichever of its bytes, the file is
    // refused or read as written: never a record read from the pieces of two, never a deleted one come
    // back. Put into the second of six records, so that the shift runs through the records after it.
    void bytesPutIntoARecordAreNeverReadAsRecords_data()
    {
        QTest::addColumn<QByteArray>("inserted");
        QTest::addColumn<int>("repeated"); // in place of `inserted`: bytes of the file from there, again
        QTest::newRow("one blank") << QByteArray(" ") << 0;
        QTest::newRow("200 blanks") << QByteArray(200, ' ') << 0;
        QTest::newRow("200 zero bytes") << QByteArray(200, '\0') << 0;
        QTest::newRow("200 digits") << QByteArray("0123456789").repeated(20) << 0;
        QTest::newRow("200 bytes of the records again") << QByteArray() << 200;
    }
    void bytesPutIntoARecordAreNeverReadAsRecords()
    {
        QFETCH(QByteArray, inserted);
        QFETCH(int, repeated);
        const QString path = makeReadings(u"inserted.dbf"_s, 6, 3);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        file.close();
        QList<QVariantMap> records;
        QList<int> shown;
        {
            DbfTable t;
            QVERIFY2(t.open(path), qPrintable(t.errorText()));
            for (int r = 0; r < t.recordCount(); ++r)
                records.append(t.record(r));
            shown = t.visibleRecords();
        }
        const int headerLength = quint8(written.at(8)) | (quint8(written.at(9)) << 8);
        const int recordLength = quint8(written.at(10)) | (quint8(written.at(11)) << 8);
        for (int at = 0; at < recordLength; ++at) {
            const int start = headerLength + recordLength + at;
            // Each in a file of its own: rewriting one file in place hundreds of times waits on the disk.
            QFile shifted(m_dir.filePath(u"inserted-%1.dbf"_s.arg(at)));
            QVERIFY(shifted.open(QIODevice::WriteOnly));
            shifted.write(QByteArray(written).insert(start, repeated > 0 ? written.mid(start, repeated) : inserted));
            shifted.close();
            DbfTable t;
            const bool read = t.open(shifted.fileName());
            if (read) {
                QVERIFY2(t.visibleRecords() == shown, qPrintable(u"put in at byte %1"_s.arg(at)));
                for (int r = 0; r < t.recordCount(); ++r)
                    QVERIFY2(t.record(r) == records.at(r), qPrintable(u"put in at byte %1"_s.arg(at)));
            }
            t.close();
            QVERIFY(shifted.remove());
        }
    }

    // A file of another writer takes a record appended and deleted as one of the program's, and keeps
    // what that writer put after its field list.
    void writingIntoAFileOfAnotherWriter()
    {
        const QString path = makeTable(u"other.dbf"_s);
        {
            DbfTable t;
            QVERIFY(t.open(path, DbfTable::Mode::Write));
            QCOMPARE(t.append({{u"NAME"_s, u"a"_s}, {u"QTY"_s, 1}}), 0);
        }
        QVERIFY(test::reshapeDbf(path, {-1, 0, 0, 263, QByteArray("\x1A").leftJustified(64, '\0')}));
        {
            DbfTable t;
            QVERIFY2(t.open(path, DbfTable::Mode::Write), qPrintable(t.errorText()));
            QCOMPARE(t.append({{u"NAME"_s, u"b"_s}, {u"QTY"_s, 2}}), 1);
            QVERIFY(t.markDeleted(0));
        }
        DbfTable t;
        QVERIFY2(t.open(path), qPrintable(t.errorText()));
        QCOMPARE(t.visibleRecords(), QList<int>{1});
        QCOMPARE(t.value(1, u"NAME"_s).toString(), u"b"_s);
        QCOMPARE(t.value(1, u"QTY"_s).toLongLong(), 2);
    }

    void filesThatAreNoTableAreRefused()
    {
        DbfTable t;
        QVERIFY(!t.open(m_dir.filePath(u"missing.dbf"_s)));
        QVERIFY(t.errorText().contains(u"不存在"_s));
        QFile junk(m_dir.filePath(u"junk.dbf"_s));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a table");
        junk.close();
        QVERIFY(!t.open(junk.fileName()));
        QVERIFY(!t.isOpen());
        // Another suffix is refused rather than opening the .dbf of the same base name.
        const QString other = m_dir.filePath(u"junk.new"_s);
        QVERIFY(QFile::copy(makeTable(u"junk2.dbf"_s), other));
        QVERIFY(!t.open(other));
        QVERIFY(!DbfTable::create(m_dir.filePath(u"made.txt"_s), {{u"A"_s, 'C', 1, 0}}));
        // A read-only open refuses writes.
        const QString path = makeTable(u"ro.dbf"_s);
        QVERIFY(t.open(path));
        QCOMPARE(t.append({{u"NAME"_s, u"x"_s}}), -1);
    }
};

QTEST_GUILESS_MAIN(TestDbfTable)
#include "test_dbftable.moc"
