/*
 * Checks the count of exempt days from a reading month on, and the month key that goes with it,
 * against a test database, once per dialect row. createTable fills a scratch cnjts with four
 * months; the test then reads the sum back through readExemptDays and compares it with the days
 * its data row expects. The result comes as a Checked value, so a refusal carries a message where
 * a sum would be.
 */
#include "charging/rules/exempt_days.h"
#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "support/testdatabase.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

class TestExemptDays : public QObject
{
    Q_OBJECT

    // A scratch exempt-day table; `ts` declared as the given kind, since its sum comes back as an
    // integer, an exact numeric or a real depending on the database and the type.
    static bool createTable(Database &db, ColumnType tsType)
    {
        const Dialect &d = db.dialect();
        if (!db.exec(u"CREATE TABLE cnjts (cny %1 NOT NULL PRIMARY KEY, ts %2)"_s.arg(
                d.columnType(ColumnType::Text, 6), d.columnType(tsType, 10, 0))))
            return false;
        const QList<std::pair<QString, int>> rows = {
            {u"201003"_s, 2}, {u"201004"_s, 3}, {u"201012"_s, 5}, {u"201101"_s, 1}};
        for (const auto &[cny, ts] : rows) {
            if (!db.exec(u"INSERT INTO cnjts (cny, ts) VALUES (:cny, :ts)"_s, {{u"cny"_s, cny}, {u"ts"_s, ts}}))
                return false;
        }
        return true;
    }

private slots:
    void initTestCase_data() { test::addDialects(); }

    void sumsFromTheReadingMonthOn_data()
    {
        QTest::addColumn<int>("tsType");
        QTest::addColumn<QDate>("cbrq");
        QTest::addColumn<int>("days");
        const int integer = int(ColumnType::Integer);
        const int decimal = int(ColumnType::Decimal);
        // Months after the reading month count, also those still to come.
        QTest::newRow("reading month and later") << integer << QDate(2010, 4, 10) << 9;
        // The table holds 2, 3, 5 and 1 days for 201003, 201004, 201012 and 201101. From February
        // 2010 all of them count, 11; from December 2010 on, 5 + 1 = 6.
        QTest::newRow("before every row") << integer << QDate(2010, 2, 28) << 11;
        QTest::newRow("last day of a counted month") << integer << QDate(2010, 12, 31) << 6;
        // No month is left to add up, and an SQL sum over no rows is NULL; it has to arrive as 0,
        // not as an error.
        QTest::newRow("after every row") << integer << QDate(2011, 2, 1) << 0;
        QTest::newRow("numeric days") << decimal << QDate(2010, 4, 10) << 9;
    }
    void sumsFromTheReadingMonthOn()
    {
        QFETCH(int, tsType);
        QFETCH(QDate, cbrq);
        QFETCH(int, days);
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY2(createTable(*t.db(), ColumnType(tsType)), qPrintable(t->error().text));
        const Checked<int> got = readExemptDays(*t.db(), cbrq);
        QVERIFY2(got.isOk(), qPrintable(got.error()));
        QCOMPARE(*got, days);
    }

    void refusesWhatItCannotRead()
    {
        TAPBILL_OPEN_TEST_DB(t);
        // No table: the database's own words reach the caller, not a silent 0.
        const Checked<int> noTable = readExemptDays(*t.db(), QDate(2010, 4, 10));
        QVERIFY(!noTable.isOk());
        QVERIFY(!noTable.error().isEmpty());
        // The table now exists, so the refusal that follows can only come from the invalid date.
        QVERIFY(createTable(*t.db(), ColumnType::Integer));
        const Checked<int> noDate = readExemptDays(*t.db(), QDate());
        QVERIFY(!noDate.isOk());
        QCOMPARE(noDate.error(), u"日期有误，请检查！"_s);
    }

    void monthKey()
    {
        // The month is filled to two digits, which lets keys compare as text in calendar order:
        // 201004 < 201012 < 201101.
        QCOMPARE(exemptDaysMonth(QDate(2010, 4, 10)), u"201004"_s);
        QCOMPARE(exemptDaysMonth(QDate(2010, 12, 1)), u"201012"_s);
    }
};

QTEST_GUILESS_MAIN(TestExemptDays)
#include "test_exempt_days.moc"
