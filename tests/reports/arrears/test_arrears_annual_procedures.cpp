// The arrears and annual report procedures against hand-computed figures of a small office
// (arrearsoffice.h).

#include "platform/data/database.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"
#include "reports/annual/annual_procedures.h"
#include "reports/arrears/arrears_procedures.h"
#include "reports/schema_reports.h"
#include "support/fullschema.h"
#include "support/testdatabase.h"
#include "arrearsoffice.h"

#include "reports/support/procedurerows.h"
#include "reports/support/unreadgeneratedrow.h"

#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// The schema comes first because the seeding inserts into its tables; when it fails, the seeding
// is skipped.
bool installOffice(Database &db)
{
    return installFullSchema(db) && seedArrearsOffice(db);
}

// Dates are cut to month and day, which is why the expected rows read 01-10 for a reading of
// 2024-01-10.
QStringList rowsOf(const ProcResult &r, const QStringList &columns)
{
    return procedureRows(r, columns, u"MM-dd"_s);
}

// Positions 3 and 4 hold the first and last reading date; the two Nulls before them leave those
// criteria unset.
const QVariantList kOwed{QVariant(), QVariant(), QDate(1900, 1, 1), QDate(2024, 3, 31)};

// Positions count from 1, as in the procedures' parameter lists. The list is taken by value, so
// the shared kOwed stays unchanged.
QVariantList with(QVariantList args, int position, const QVariant &value)
{
    // Fills the gap with Null up to the wanted position: the four values of the year with position
    // 7 get Nulls at 5 and 6, and the 7th is then overwritten.
    while (args.size() < position)
        args.append(QVariant());
    args[position - 1] = value;
    return args;
}

} // namespace

// Each data row names a procedure, its positional arguments, the columns to look at and the rows
// expected, so a new case needs only a new data row.
class TestArrearsAnnualProcedures : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the test functions once for each row of this global table, here once per
    // dialect.
    void initTestCase_data() { addDialects(); }
    void initTestCase() { registerAllTables(); }

    void figures_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("expected");
        const QStringList sums{u"sysl"_s, u"sfje"_s, u"cnje"_s, u"pwje"_s, u"wwf"_s, u"zje"_s, u"hs"_s};
        // Owed: bills 1, 2 and 6 (class A, area 01, customers 1 and 3) and bill 4 (B, 02).
        const QString a = u"25|50.00|0.50|12.50|3.00|66.00|2"_s;
        // The sanitation fee joins wwf and qt1: bill 4 gives 2.00 + 0.50 = 2.50. In these grouped
        // reports hs counts customers, not bills, so class A has 2 for its three bills.
        const QString b = u"20|60.00|1.00|10.00|2.50|73.50|1"_s;
        QTest::newRow("by class") << u"N_QJrate"_s << kOwed << QStringList{u"yslb"_s, u"yhlb"_s} + sums
            << QStringList{u"A|居民用水|"_s + a, u"B|商业用水|"_s + b};
        // Bill 6 has calibre 20 although it is class A, so the split differs from the one by
        // class: 15 takes bills 1 and 2 (10 + 8 = 18), 20 takes bills 4 and 6 (20 + 7 = 27).
        QTest::newRow("by calibre") << u"N_QJsbkj"_s << kOwed << QStringList{u"sbxh"_s} + sums
            << QStringList{u"15|18|36.00|0.50|9.00|2.00|47.50|1"_s, u"20|27|74.00|1.00|13.50|3.50|92.00|2"_s};
        QTest::newRow("by area") << u"N_QJqh"_s << kOwed << QStringList{u"qhbh"_s, u"qhmc"_s} + sums
            << QStringList{u"01|城东区|"_s + a, u"02|城西区|"_s + b};
        QTest::newRow("by book") << u"N_QJcbch"_s << kOwed << QStringList{u"bh"_s, u"name"_s} + sums
            << QStringList{u"0101|东一册|"_s + a, u"0201|西一册|"_s + b};
        // Read up to February only.
        QTest::newRow("by class, to February") << u"N_QJrate"_s << with(kOwed, 4, QDate(2024, 2, 29))
            << QStringList{u"yslb"_s} + sums
            << QStringList{u"A|18|36.00|0.50|9.00|2.00|47.50|1"_s, u"B|"_s + b};
        // Bills owed per customer; the name of a customer no longer in the archive from his bills.
        QTest::newRow("per customer") << u"N_QJQS"_s << kOwed
            << QStringList{u"bh"_s, u"name"_s, u"dz"_s, u"phone"_s, u"sysl"_s, u"sfje"_s, u"cnje"_s, u"pwje"_s, u"zje"_s,
                           u"hs"_s, u"mincbrq"_s, u"maxcbrq"_s}
            << QStringList{u"00000001|张三|东街1号|111|18.00|36.00|0.50|9.00|47.50|2|01-10|02-10"_s,
                           u"00000002|李四|西街2号|222|20.00|60.00|1.00|10.00|73.50|1|02-12|02-12"_s,
                           u"00000003|王五|||7.00|14.00|0.00|3.50|18.50|1|03-15|03-15"_s};
        // Here wwf and qt1 stay separate, so bill 4 shows 2.00 and 0.50. The mobile number comes
        // from the archive and is empty for 00000003.
        QTest::newRow("detail") << u"N_QJmxb"_s << kOwed
            << QStringList{u"code"_s, u"cyear"_s, u"cmonth"_s, u"cnj"_s, u"cnje"_s, u"zje"_s, u"wwf"_s, u"qt1"_s, u"hand"_s}
            << QStringList{u"00000001|2024|1|0|0.50|26.50|1.00|0.00|139001"_s,
                           u"00000001|2024|2|0|0.00|21.00|1.00|0.00|139001"_s,
                           u"00000002|2024|2|0|1.00|73.50|2.00|0.50|139002"_s, u"00000003|2024|3|0|0.00|18.50|1.00|0.00|"_s};

        // The year 2024: receivable every state, received the paid, outstanding the difference; the
        // month parameter is not read.
        const QVariantList year{QVariant(), QVariant(), 2024, 3};
        // bl is the received share of the receivable water fee, rssf / yssf.
        const QStringList money{u"cmon"_s, u"sysl"_s, u"rssl"_s, u"yssf"_s, u"rssf"_s, u"dssf"_s, u"dspw"_s,
                                u"yswf"_s, u"cnje"_s, u"hs"_s, u"bl"_s};
        QStringList months;
        // March has bills 3, 5 and 6: 10.00 + 18.00 + 14.00 = 42.00 receivable, 10.00 received,
        // and 10 / 42 = 0.238095. The written-off bill 5 stays in the outstanding 32.00. The late
        // fee counts only for paid bills, so January shows 0.00 despite its 0.50. April counts 2
        // customers because the unread bill 7 is included.
        months << u"1月|10|0|20.00|0.00|20.00|5.00|1.00|0.00|1|0.000000"_s
               << u"2月|28|0|76.00|0.00|76.00|14.00|3.50|0.00|2|0.000000"_s
               << u"3月|18|5|42.00|10.00|32.00|6.50|3.00|0.30|3|0.238095"_s
               << u"4月|4|0|8.00|0.00|8.00|2.00|1.00|0.00|2|0.000000"_s;
        // Months without bills still give a row, with a share of 0 where there is nothing to
        // divide by.
        for (int m = 5; m <= 12; ++m)
            months << u"%1月|0|0|0.00|0.00|0.00|0.00|0.00|0.00|0|0.000000"_s.arg(m);
        QTest::newRow("year by month") << u"N_nb1"_s << year << money << months;
        QTest::newRow("year by class") << u"N_nb2"_s << year
            << QStringList{u"yslb"_s, u"yhlb"_s, u"sysl"_s, u"rssl"_s, u"yssf"_s, u"rssf"_s, u"dssf"_s, u"hs"_s, u"bl"_s}
            << QStringList{u"A|居民用水|34|5|68.00|10.00|58.00|2|0.147059"_s, u"B|商业用水|26|0|78.00|0.00|78.00|1|0.000000"_s};
        // In the volume reports the share is taken from volumes: 5 / 18 = 0.277778 in March, not
        // the 0.238095 of the fees.
        QStringList volumes{u"1月|10|0|10|1|0.000000"_s, u"2月|28|0|28|2|0.000000"_s, u"3月|18|5|13|3|0.277778"_s,
                            u"4月|4|0|4|2|0.000000"_s};
        for (int m = 5; m <= 12; ++m)
            volumes << u"%1月|0|0|0|0|0.000000"_s.arg(m);
        QTest::newRow("year's volume by month") << u"N_nb3"_s << year
            << QStringList{u"cmon"_s, u"sysl"_s, u"rssl"_s, u"dssl"_s, u"hs"_s, u"bl"_s} << volumes;
        // Position 7 is the area; 02 has only class B, with 20 + 6 = 26 units.
        QTest::newRow("year's volume by class, one area") << u"N_nb4"_s << with(year, 7, u"02"_s)
            << QStringList{u"yslb"_s, u"sysl"_s, u"rssl"_s, u"dssl"_s, u"hs"_s, u"bl"_s}
            << QStringList{u"B|26|0|26|1|0.000000"_s};
        // Only the paid bill 9 belongs to 2023, so everything is received and the share is 1.
        QTest::newRow("the year before") << u"N_nb4"_s << QVariantList{QVariant(), QVariant(), 2023, 3}
            << QStringList{u"yslb"_s, u"sysl"_s, u"rssl"_s, u"dssl"_s, u"hs"_s, u"bl"_s}
            << QStringList{u"A|9|9|0|1|1.000000"_s};
    }

    void figures()
    {
        QFETCH(QString, procedure);
        QFETCH(QVariantList, args);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, expected);
        // Opens a database with the schema and the office installed, so no row depends on what
        // another one did.
        TAPBILL_OPEN_TEST_DB(t, "arrears", installOffice);
        registerArrearsProcedures();
        registerAnnualProcedures();
        ProcResult result;
        QVERIFY2(ProcedureRegistry::instance().callPositional(*t.db(), procedure, args, &result),
                 qPrintable(t->error().text));
        // Compares whole lists, so the order of the rows is checked along with their contents.
        QCOMPARE(rowsOf(result, columns), expected);
    }

    // May holds a generated row not yet read that carries a fixed sanitation fee: it owes nothing, so the
    // receivable fees of each month or class add up to the total its bills ask (late fees aside), and
    // the outstanding ones to what its bills not paid ask.
    void annualColumnsAddUp_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("expected");
        // The first figure is the sum of zje less cnje: February gives 21.00 + (73.50 - 1.00) =
        // 93.50. The second leaves out paid bills: March is 13.50 + 22.00 + 18.50 = 54.00, less
        // the paid 13.50 = 40.50. May has to stay at 0.00 although its row carries a fee of 10.00.
        QStringList months{u"1月|26.00|26.00"_s, u"2月|93.50|93.50"_s, u"3月|54.00|40.50"_s, u"4月|11.00|11.00"_s};
        for (int m = 5; m <= 12; ++m)
            months << u"%1月|0.00|0.00"_s.arg(m);
        QTest::newRow("by month") << u"N_nb1"_s << u"cmon"_s << months;
        QTest::newRow("by class") << u"N_nb2"_s << u"yslb"_s << QStringList{u"A|90.00|76.50"_s, u"B|94.50|94.50"_s};
    }

    void annualColumnsAddUp()
    {
        QFETCH(QString, procedure);
        QFETCH(QString, key);
        QFETCH(QStringList, expected);
        TAPBILL_OPEN_TEST_DB(t, "arrears", installOffice);
        // Added on top of the office rather than seeded with it, because it would raise the
        // customer count of May in the other test.
        QVERIFY(addUnreadGeneratedRow(*t.db(), {u"00000002"_s, 2024, 5, u"10.00"_s, u"B"_s, u"20"_s, u"02"_s,
                                                u"0201"_s, {}}));
        registerAnnualProcedures();
        ProcResult result;
        QVERIFY2(ProcedureRegistry::instance().callPositional(*t.db(), procedure, {QVariant(), QVariant(), 2024, 3},
                                                              &result),
                 qPrintable(t->error().text));
        QStringList rows;
        for (const QVariantList &row : std::as_const(result.rows)) {
            // Looks columns up by name, so the check does not depend on their order in the result.
            auto money = [&](const QString &c) { return row.at(result.columnIndex(c)).value<Money>(); };
            rows << u"%1|%2|%3"_s.arg(row.at(result.columnIndex(key)).toString(),
                                     (money(u"yssf"_s) + money(u"yspw"_s) + money(u"yswf"_s)).toString(2),
                                     (money(u"dssf"_s) + money(u"dspw"_s) + money(u"dswf"_s)).toString(2));
        }
        QCOMPARE(rows, expected);
    }
};

// No widgets are used here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestArrearsAnnualProcedures)
#include "test_arrears_annual_procedures.moc"
