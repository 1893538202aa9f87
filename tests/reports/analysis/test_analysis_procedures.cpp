// The comparison and meter-change procedures against hand-computed figures of a small office
// (analysisoffice.h).

#include "platform/data/database.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"
#include "reports/analysis/analysis_procedures.h"
#include "reports/schema_reports.h"
#include "support/fullschema.h"
#include "support/testdatabase.h"
#include "analysisoffice.h"

#include <QDateTime>
#include <QTest>

#include <tuple>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// The schema goes in first because the seed inserts into its tables; && stops at a failed schema,
// and false from either step reaches the macro that opens the database.
bool installOffice(Database &db)
{
    return installFullSchema(db) && seedAnalysisOffice(db);
}

// Turns each row into one text with | between the cells, so a whole result compares as a list. The
// row order is kept and therefore tested too; a null cell becomes an empty text.
QStringList rowsOf(const ProcResult &r)
{
    QStringList rows;
    for (const QVariantList &row : r.rows) {
        QStringList cells;
        // Money has its own conversion and is written without decimals, so a volume of 20 reads
        // "20" as in the expected texts.
        for (const QVariant &v : row)
            cells << (v.metaType() == QMetaType::fromType<Money>() ? v.value<Money>().toString(0) : v.toString());
        rows << cells.join(u'|');
    }
    return rows;
}

// March 2024 against February: year, month, year, month, numbers, master meter, book, class, calibre,
// threshold, area.
QVariantList comparison(const QVariant &threshold, const QVariant &bh1 = {}, const QVariant &bh2 = {},
                        const QVariant &yslb = {}, const QVariant &qhbh = {})
{
    // The order is the procedure's positional order. A default-constructed QVariant stands for a
    // criterion left open; master meter, book and calibre stay open throughout.
    return {2024, 3, 2024, 2, bh1, bh2, QVariant(), QVariant(), yslb, QVariant(), threshold, qhbh};
}

// The range starts on 1 March in every case. The last argument takes an area number such as 02 or
// a book number such as 0101.
QVariantList changes(const QDate &to, const QVariant &code1 = {}, const QVariant &code2 = {},
                     const QVariant &yybh = {}, const QVariant &yslb = {}, const QVariant &zbxh = {})
{
    return {QDate(2024, 3, 1), to, code1, code2, yybh, yslb, zbxh};
}

// Number, name, then previous reading, reading and volume of the counted month, the same three of
// the compared month, and the difference: 120 − 100 = 20.
const QString A = u"00000001|张一|1000|1120|120|900|1000|100|20"_s;
const QString B = u"00000002|李二|500|580|80|400|500|100|-20"_s;
// Without a February bill the compared side is zeros, so the whole 30 counts as difference.
const QString C = u"00000003|王三|0|30|30|0|0|0|30"_s;
// The two March bills become one row: 200 from the bill of the 5th, 300 from that of the 20th, and
// 40 + 60 = 100.
const QString D = u"00000004|赵四|200|300|100|100|200|100|0"_s;

} // namespace

class TestAnalysisProcedures : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are Qt Test's global data, so the test functions run again for each of them.
    void initTestCase_data() { addDialects(); }
    void initTestCase() { registerAllTables(); }

    void figures_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QStringList>("expected");

        const QString sldb = u"FX_SLDB"_s;
        QTest::newRow("threshold 0 keeps every customer") << sldb << comparison(0) << QStringList{A, B, C, D};
        // The bound is inclusive and ignores the sign: +20 and −20 stay, and 赵四 with 0 drops out.
        QTest::newRow("threshold 20 on either side") << sldb << comparison(20) << QStringList{A, B, C};
        QTest::newRow("threshold 21") << sldb << comparison(21) << QStringList{C};
        // The eight arguments left off act like open criteria, and "03" is read as month 3.
        QTest::newRow("month as text with a zero") << sldb << QVariantList{2024, u"03"_s, 2024, u"02"_s}
                                                   << QStringList{A, B, C, D};
        QTest::newRow("upper number only") << sldb << comparison(0, {}, u"00000002"_s) << QStringList{A, B};
        QTest::newRow("class") << sldb << comparison(0, {}, {}, u"B"_s) << QStringList{B, D};
        QTest::newRow("area") << sldb << comparison(0, {}, {}, {}, u"02"_s) << QStringList{B, C};
        // Customer 00000005 has a February bill but none in March, so he is missing here as well:
        // the counted month decides who is listed.
        QTest::newRow("same month") << sldb << QVariantList{2024, 3, 2024, 3}
                                    << QStringList{u"00000001|张一|1000|1120|120|1000|1120|120|0"_s,
                                                   u"00000002|李二|500|580|80|500|580|80|0"_s,
                                                   u"00000003|王三|0|30|30|0|30|30|0"_s,
                                                   u"00000004|赵四|200|300|100|200|300|100|0"_s};

        const QString hb = u"N_hbhstj"_s;
        const QDate end(2024, 3, 31);
        // Calibre 15 was removed three times, twice at 00000001, so 2 counts customers and not
        // changes. The change of 31 March 23:30 belongs to the range, approval plays no part, and
        // 100 comes last because calibres sort as numbers, not as text.
        QTest::newRow("changes in the range") << hb << changes(end)
                                              << QStringList{u"15|2"_s, u"20|1"_s, u"25|1"_s, u"100|1"_s};
        // Without 31 March the one change of a 20 is gone, and its row with it.
        QTest::newRow("a day earlier") << hb << changes(QDate(2024, 3, 30))
                                       << QStringList{u"15|2"_s, u"25|1"_s, u"100|1"_s};
        QTest::newRow("reason") << hb << changes(end, {}, {}, u"02"_s) << QStringList{u"15|1"_s, u"25|1"_s};
        QTest::newRow("class") << hb << changes(end, {}, {}, {}, u"A"_s) << QStringList{u"15|2"_s, u"100|1"_s};
        QTest::newRow("area") << hb << changes(end, {}, {}, {}, {}, u"02"_s) << QStringList{u"15|1"_s, u"20|1"_s};
        // Same parameter as the area above; the longer number picks out one book, with customers
        // 1, 4 and 5.
        QTest::newRow("book") << hb << changes(end, {}, {}, {}, {}, u"0101"_s)
                              << QStringList{u"15|1"_s, u"25|1"_s, u"100|1"_s};
        QTest::newRow("numbers") << hb << changes(end, u"00000002"_s, u"00000004"_s)
                                 << QStringList{u"15|1"_s, u"20|1"_s, u"25|1"_s};
        // An unknown number is no error: the call succeeds with no rows.
        QTest::newRow("no change") << hb << changes(end, u"00000009"_s) << QStringList{};
    }

    void figures()
    {
        QFETCH(QString, procedure);
        QFETCH(QVariantList, args);
        QFETCH(QStringList, expected);
        TAPBILL_OPEN_TEST_DB(t, "analysis", installOffice);
        // Has to come before the call, which finds the procedure by its name in the registry.
        registerAnalysisProcedures();
        ProcResult result;
        QVERIFY2(ProcedureRegistry::instance().callPositional(*t.db(), procedure, args, &result),
                 qPrintable(t->error().text));
        QCOMPARE(rowsOf(result), expected);
    }

    // A meter changed within the month: the readings run from the first bill's previous reading to the
    // last bill's current one, the new meter's low readings and an unread bill (last, with no date)
    // included; neither the lowest nor the highest reading nor the order of entry decides.
    void meterChangedInTheMonth_data()
    {
        QTest::addColumn<int>("counted");
        QTest::addColumn<int>("compared");
        QTest::addColumn<QString>("expected");
        // April by date is 900→950, 0→30, then the undated 30→35. The row shows 900 and 35, but
        // the volume is the sum 50 + 30 + 5 = 85, not 35 − 900; against March's 100 that gives
        // −15.
        QTest::newRow("in the counted month") << 4 << 3 << u"00000001|张一|900|35|85|800|900|100|-15"_s;
        QTest::newRow("in the compared month") << 3 << 4 << u"00000001|张一|800|900|100|900|35|85|15"_s;
    }

    void meterChangedInTheMonth()
    {
        QFETCH(int, counted);
        QFETCH(int, compared);
        QFETCH(QString, expected);
        TAPBILL_OPEN_TEST_DB(t, "full", installFullSchema);
        QVERIFY(t->exec(u"INSERT INTO jmda (code, hm) VALUES ('00000001', '张一')"_s));
        // A null that still carries the date type, bound as NULL for the bill without a reading
        // date.
        const QVariant undated(QMetaType::fromType<QDateTime>());
        // April is entered out of order on purpose: going by entry, the month would run from 0 to
        // 950.
        const QList<std::tuple<int, QVariant, int, int>> bills{
            {3, QDateTime(QDate(2024, 3, 3), QTime(9, 0)), 800, 900},
            {4, QDateTime(QDate(2024, 4, 20), QTime(9, 0)), 0, 30}, // the new meter
            {4, undated, 30, 35},
            {4, QDateTime(QDate(2024, 4, 3), QTime(9, 0)), 900, 950}, // the old meter's last bill
        };
        for (const auto &[month, read, from, to] : bills)
            QVERIFY(t->exec(u"INSERT INTO cb (code, cyear, cmonth, cbrq, syxzds, byxzds, sysl) "
                            "VALUES ('00000001', 2024, :m, :cbrq, :s, :b, :v)"_s,
                            {{u"m"_s, month}, {u"cbrq"_s, read}, {u"s"_s, from}, {u"b"_s, to}, {u"v"_s, to - from}}));
        registerAnalysisProcedures();
        ProcResult result;
        QVERIFY2(ProcedureRegistry::instance().callPositional(*t.db(), u"FX_SLDB"_s,
                                                              {2024, counted, 2024, compared}, &result),
                 qPrintable(t->error().text));
        QCOMPARE(rowsOf(result), QStringList{expected});
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantList>("args");
        QTest::newRow("month 13") << u"FX_SLDB"_s << QVariantList{2024, 13, 2024, 2};
        // 二 is a numeral but not a digit, so it does not convert to a month.
        QTest::newRow("comparison month text") << u"FX_SLDB"_s << QVariantList{2024, 3, 2024, u"二"_s};
        // The second argument is missing altogether, and the end date has no default to fall back
        // on.
        QTest::newRow("no end date") << u"N_hbhstj"_s << QVariantList{QDate(2024, 3, 1)};
    }

    void refusals()
    {
        QFETCH(QString, procedure);
        QFETCH(QVariantList, args);
        TAPBILL_OPEN_TEST_DB(t, "analysis", installOffice);
        registerAnalysisProcedures();
        ProcResult result;
        // A refusal is a false return together with a text in the database's error, where callers
        // look for the reason.
        QVERIFY(!ProcedureRegistry::instance().callPositional(*t.db(), procedure, args, &result));
        QVERIFY(!t->error().text.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAnalysisProcedures)
#include "test_analysis_procedures.moc"
