// The consumption comparisons and the value-added-tax details against hand-computed figures of a small
// office (comparisonoffice.h).

#include "comparisonoffice.h"
#include "platform/data/database.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"
#include "reports/comparison/comparison_procedures.h"
#include "support/fullschema.h"
#include "support/testdatabase.h"

#include "reports/support/procedurerows.h"

#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// The schema has to come first because the seeding only inserts; if it fails, the seeding is
// skipped.
bool installOffice(Database &db)
{
    return installFullSchema(db) && seedComparisonOffice(db);
}

// Times are written to the minute, which is enough to tell the seeded payments apart, as in
// 2024-04-10 10:00.
QStringList rowsOf(const ProcResult &r, const QStringList &columns)
{
    return procedureRows(r, columns, u"yyyy-MM-dd HH:mm"_s);
}

// Year and month are the third and fourth arguments; the two before them stay null. N_tqnfx reads
// the fourth as the comparison year instead.
QVariantList period(const QVariant &year, const QVariant &month)
{
    return {QVariant(), QVariant(), year, month};
}

// Positions count from 1, so position must be at least 1. Missing places are padded with nulls:
// setting position 10 on the four values of period() leaves 5 to 9 null and puts the value at
// index 9. The list is a copy, so calls can be nested.
QVariantList with(QVariantList args, int position, const QVariant &value)
{
    while (args.size() < position)
        args.append(QVariant());
    args[position - 1] = value;
    return args;
}

// The date bounds take the same third and fourth places that period() gives to year and month.
QVariantList days(const QVariant &from, const QVariant &to)
{
    return {QVariant(), QVariant(), from, to};
}

// Builds the twelve rows a yearly result must have, in month order. An entry {3, "40|80.00"}
// becomes "3月|40|80.00"; a month missing from the map gets the zeros text, which must have as many
// fields.
QStringList months(const QMap<int, QString> &filled, const QString &zeros)
{
    QStringList rows;
    for (int m = 1; m <= 12; ++m)
        rows << u"%1月|"_s.arg(m) + filled.value(m, zeros);
    return rows;
}

} // namespace

// Two table-driven tests share the seeded office: one compares rows, the other expects the call to
// fail. The global table filled by addDialects makes QtTest repeat each local row for each global
// one, so the expected texts must hold for all of them.
class TestComparisonProcedures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { addDialects(); }

    void figures_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("expected");

        // March 2024 in every state: A is bills 1 (paid) and 2 (unpaid) of one customer, B bill 3, C bill 4.
        const QStringList byClass{u"yslb"_s, u"yhlb"_s, u"sysl"_s, u"sfje"_s, u"zje"_s, u"hs"_s, u"slbl"_s, u"sfbl"_s};
        // The fee share is taken from sfje, not zje: B gives 90/240 = 0.375000, where
        // 100.50/250.50 would give 0.401198. hs counts customers, so the two bills of 0001 count
        // once.
        QTest::newRow("a month by class") << u"N_yfxrate"_s << period(2024, 3) << byClass
            << QStringList{u"A|居民用水|50|100.00|100.00|1|0.500000|0.416667"_s,
                           u"B|商业用水|30|90.00|100.50|1|0.300000|0.375000"_s,
                           u"C|行政用水|20|50.00|50.00|1|0.200000|0.208333"_s};
        QTest::newRow("a month typed as text") << u"N_yfxrate"_s << period(u"2024"_s, u"03"_s)
            << QStringList{u"yslb"_s, u"sysl"_s} << QStringList{u"A|50"_s, u"B|30"_s, u"C|20"_s};
        // The class in position 10 narrows the bills before the shares are taken, so B is 30/30
        // and not 30/100.
        QTest::newRow("one class is the whole") << u"N_yfxrate"_s << with(period(2024, 3), 10, u"B"_s) << byClass
            << QStringList{u"B|商业用水|30|90.00|100.50|1|1.000000|1.000000"_s};
        QTest::newRow("a book") << u"N_yfxrate"_s << with(period(2024, 3), 8, u"0101"_s)
            << QStringList{u"yslb"_s, u"sysl"_s, u"hs"_s, u"slbl"_s} << QStringList{u"A|50|1|1.000000"_s};
        // July holds one written-off bill of no volume: shares of a whole of 0 are 0.
        QTest::newRow("a whole of 0") << u"N_yfxrate"_s << period(2024, 7) << byClass
            << QStringList{u"A|居民用水|0|0.00|0.00|1|0.000000|0.000000"_s};
        // The monthly procedure returns no rows here, unlike the yearly one, which still lists its
        // twelve months.
        QTest::newRow("a month without bills") << u"N_yfxrate"_s << period(2024, 8) << byClass << QStringList{};

        // 2024: March 100 m³ 240.00 of three customers, May 10 m³ 30.00, July the bill of no volume.
        const QStringList byMonth{u"cmon"_s, u"sysl"_s, u"sfje"_s, u"hs"_s, u"slbl"_s, u"sfbl"_s};
        const QString none = u"0|0.00|0|0.000000|0.000000"_s;
        // The month passed here does not narrow the year. March is 100/110 = 0.909091 by volume
        // and 240/270 = 0.888889 by fee. July differs from an empty month by its one customer.
        QTest::newRow("a year by month") << u"N_nfxrate"_s << period(2024, 3) << byMonth
            << months({{3, u"100|240.00|3|0.909091|0.888889"_s}, {5, u"10|30.00|1|0.090909|0.111111"_s},
                       {7, u"0|0.00|1|0.000000|0.000000"_s}},
                      none);
        QTest::newRow("a year, no month given") << u"N_nfxrate"_s << period(2023, QVariant()) << byMonth
            << months({{3, u"40|80.00|1|0.888889|0.842105"_s}, {12, u"5|15.00|1|0.111111|0.157895"_s}}, none);
        QTest::newRow("a year without bills") << u"N_nfxrate"_s << period(2022, 1) << byMonth << months({}, none);

        // Calibres as numbers: 15, 20, 100.
        const QStringList byCalibre{u"sbxh"_s, u"sysl"_s, u"sfje"_s, u"cnje"_s, u"pwje"_s, u"zje"_s, u"hs"_s,
                                    u"slbl"_s};
        QTest::newRow("calibres of a month") << u"N_yfxsbkj"_s << period(2024, 3) << byCalibre
            << QStringList{u"15|50|100.00|0.00|0.00|100.00|1|0.500000"_s,
                           u"20|30|90.00|1.50|9.00|100.50|1|0.300000"_s,
                           u"100|20|50.00|0.00|0.00|50.00|1|0.200000"_s};
        // A null month widens the calibres to the whole year. Calibre 15 then counts two
        // customers, 0001 and 0004, while 20 adds 30+10 = 40 m³ of the single customer 0002:
        // 40/110 = 0.363636.
        QTest::newRow("calibres of a year") << u"N_yfxsbkj"_s << period(2024, QVariant()) << byCalibre
            << QStringList{u"15|50|100.00|0.00|0.00|100.00|2|0.454545"_s,
                           u"20|40|120.00|1.50|9.00|130.50|1|0.363636"_s,
                           u"100|20|50.00|0.00|0.00|50.00|1|0.181818"_s};
        QTest::newRow("calibres of a year, month emptied") << u"N_yfxsbkj"_s << period(2024, u""_s)
            << QStringList{u"sbxh"_s, u"sysl"_s} << QStringList{u"15|50"_s, u"20|40"_s, u"100|20"_s};

        // Columns starting with b belong to the year in position 3, those starting with s to the
        // year in position 4.
        const QStringList same{u"cmon"_s, u"bsysl"_s, u"bsfje"_s, u"bhs"_s, u"ssysl"_s, u"ssfje"_s, u"shs"_s};
        QTest::newRow("two years side by side") << u"N_tqnfx"_s << period(2024, 2023) << same
            << months({{3, u"100|240.00|3|40|80.00|1"_s}, {5, u"10|30.00|1|0|0.00|0"_s}, {7, u"0|0.00|1|0|0.00|0"_s},
                       {12, u"0|0.00|0|5|15.00|1"_s}},
                      u"0|0.00|0|0|0.00|0"_s);
        // The class narrows both years: March 2023 shows 0 because its only bill is of class A.
        QTest::newRow("two years, one class") << u"N_tqnfx"_s << with(period(2024, 2023), 10, u"B"_s)
            << QStringList{u"cmon"_s, u"bsysl"_s, u"ssysl"_s}
            << months({{3, u"30|0"_s}, {5, u"10|0"_s}, {12, u"0|5"_s}}, u"0|0"_s);

        // Paid by value-added-tax customers in April 2024: bill 1 and bill 3; bill 4 is an ordinary
        // customer's, bill 2 unpaid, bill 5 paid in June.
        const QStringList tax{u"code"_s, u"jkrq"_s, u"zjsh"_s, u"sysl"_s, u"sfje"_s, u"skyname"_s};
        // The expected lists below run by ascending payment time, which for these bills is also
        // ascending customer number.
        const QString one = u"0001|2024-04-10 10:00|TAX001|30|60.00|张收款"_s;
        const QString three = u"0002|2024-04-15 09:00|TAX002|30|90.00|张收款"_s;
        const QString five = u"0002|2024-06-01 09:00|TAX002|10|30.00|张收款"_s;
        const QString seven = u"0001|2023-04-10 10:00|TAX001|40|80.00|张收款"_s;
        QTest::newRow("tax, April") << u"N_zjsmxb"_s << days(QDate(2024, 4, 1), QDate(2024, 4, 30)) << tax
            << QStringList{one, three};
        // The payment was at 10:00, so the upper bound has to reach to the end of its day;
        // compared as midnight it would lose the bill.
        QTest::newRow("tax, one day covers it whole") << u"N_zjsmxb"_s << days(QDate(2024, 4, 10), QDate(2024, 4, 10))
            << tax << QStringList{one};
        QTest::newRow("tax, dates as texts") << u"N_zjsmxb"_s << days(u"2024-04-10"_s, u"2024-04-10"_s) << tax
            << QStringList{one};
        QTest::newRow("tax, no lower bound") << u"N_zjsmxb"_s << days(QVariant(), QDate(2024, 4, 10)) << tax
            << QStringList{seven, one};
        QTest::newRow("tax, no upper bound") << u"N_zjsmxb"_s << days(QDate(2024, 4, 11), QVariant()) << tax
            << QStringList{three, five};
        QTest::newRow("tax, no bounds") << u"N_zjsmxb"_s << days(QVariant(), u""_s) << tax
            << QStringList{seven, one, three, five};
        // Customer 0003 also has tsdm 02 and paid in April, but is not marked as a value-added-tax
        // customer and stays out.
        QTest::newRow("tax, master-meter class on tsdm") << u"N_zjsmxb"_s
            << with(days(QDate(2024, 4, 1), QDate(2024, 4, 30)), 7, u"02"_s) << tax << QStringList{three};
        // Position 8 takes either a book or, as in the next case, a whole area.
        QTest::newRow("tax, a book") << u"N_zjsmxb"_s
            << with(days(QDate(2024, 4, 1), QDate(2024, 4, 30)), 8, u"0101"_s) << tax << QStringList{one};
        QTest::newRow("tax, an area") << u"N_zjsmxb"_s
            << with(days(QDate(2024, 4, 1), QDate(2024, 4, 30)), 8, u"02"_s) << tax << QStringList{three};
        QTest::newRow("tax, a customer range") << u"N_zjsmxb"_s
            << with(with(days(QVariant(), QVariant()), 5, u"0002"_s), 6, u"0003"_s) << tax
            << QStringList{three, five};
        // Must be compared as one whole value, which no bill has. Spliced into the statement it
        // would close the literal after the 2, and the OR would let rows through.
        QTest::newRow("tax, a quote as the payment method") << u"N_zjsmxb"_s
            << with(days(QVariant(), QVariant()), 1, u"2' OR '1'='1"_s) << tax << QStringList{};
    }

    // QCOMPARE on the lists checks the order of the rows as well as their content. Where a
    // statement form exists it gets the same arguments and must give the same rows, so the two
    // forms cannot drift apart.
    void figures()
    {
        QFETCH(QString, procedure);
        QFETCH(QVariantList, args);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, expected);
        TAPBILL_OPEN_TEST_DB(t, "comparison", installOffice);
        registerComparisonProcedures();
        ProcResult result;
        QVERIFY2(ProcedureRegistry::instance().callPositional(*t.db(), procedure, args, &result),
                 qPrintable(t->error().text));
        QCOMPARE(rowsOf(result, columns), expected);
        // A procedure with a statement form: the window's data set reads that instead, the same rows.
        if (ProcedureRegistry::instance().statementOf(procedure))
            QCOMPARE(dataSetRows(*t.db(), procedure, args, columns, u"yyyy-MM-dd HH:mm"_s), expected);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantList>("args");
        QTest::newRow("month 13") << u"N_yfxrate"_s << period(2024, 13);
        // A null month means the whole year for this procedure, but 0 does not count as null and
        // must be refused.
        QTest::newRow("month 0 by calibre") << u"N_yfxsbkj"_s << period(2024, 0);
        QTest::newRow("no year") << u"N_nfxrate"_s << period(QVariant(), 3);
        QTest::newRow("no comparison year") << u"N_tqnfx"_s << period(2024, QVariant());
        // A text that is no date must fail the call instead of passing for an open bound, which
        // would quietly return too many rows.
        QTest::newRow("a date that is none") << u"N_zjsmxb"_s << days(u"2024-13-01"_s, QVariant());
    }

    // A refusal needs both the false return and an error text the caller can show.
    void refused()
    {
        QFETCH(QString, procedure);
        QFETCH(QVariantList, args);
        TAPBILL_OPEN_TEST_DB(t, "comparison", installOffice);
        registerComparisonProcedures();
        ProcResult result;
        QVERIFY(!ProcedureRegistry::instance().callPositional(*t.db(), procedure, args, &result));
        QVERIFY(!t->error().text.isEmpty());
    }
};

// Needs no GUI application, since only the database and the procedures are used.
QTEST_GUILESS_MAIN(TestComparisonProcedures)
#include "test_comparison_procedures.moc"
