// The received report procedures against hand-computed figures of a small office (receivedoffice.h).

#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"
#include "reports/received/received_procedures.h"
#include "reports/schema_reports.h"
#include "support/fullschema.h"
#include "support/testdatabase.h"
#include "receivedoffice.h"

#include "reports/support/procedurerows.h"

#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// The order matters: the seed inserts into tables that the schema step creates, and it is skipped
// if that step fails.
bool installOffice(Database &db)
{
    return installFullSchema(db) && seedReceivedOffice(db);
}

// Joins the named columns of each row into one string with | between them. Dates show month, day
// and minute but no year, so a row paid in another year would look the same.
QStringList rowsOf(const ProcResult &r, const QStringList &columns)
{
    return procedureRows(r, columns, u"MM-dd HH:mm"_s);
}

// Runs the procedure a second way, through a data set, and formats the rows as rowsOf does, so
// both results can be compared with one expected list.
QStringList dataSetRowsOf(Database &db, const QString &procedure, const QVariantList &args, const QStringList &columns)
{
    return dataSetRows(db, procedure, args, columns, u"MM-dd HH:mm"_s);
}

// The period sits at positions 3 and 4, here as first and last day and in marchMonth as year and
// month. The later filters therefore start from the same place in both. The last day is included
// whole: bill 5, at 23:59 on the 31st, counts.
const QVariantList march{QVariant(), QVariant(), QDate(2024, 3, 1), QDate(2024, 3, 31)};
const QVariantList marchMonth{QVariant(), QVariant(), 2024, 3};

// Positions count from 1 and must not be below that. The list is a copy, so march and marchMonth
// stay unchanged, and gaps are filled with nulls: with(march, 12, x) leaves 5 to 11 null and puts
// x at index 11. A position inside the list replaces what was there.
QVariantList with(QVariantList args, int position, const QVariant &value)
{
    while (args.size() < position)
        args.append(QVariant());
    args[position - 1] = value;
    return args;
}

// The order here is the order of the fields in the expected strings. The wwf field holds wwf plus
// qt1, and hs counts different customers, not bills.
const QStringList paid{u"sysl"_s, u"sfje"_s, u"cnje"_s, u"pwje"_s, u"wwf"_s, u"zje"_s, u"hs"_s, u"jtje"_s};
const QStringList deducted{u"ysds"_s, u"jmsy"_s, u"jmje"_s};

} // namespace

// Each test opens a seeded database, registers the procedures, calls one by position and compares
// its rows, then does the same through a data set. The expected rows are written out by hand from
// the bills, so a change to the seed means working them out again.
class TestReceivedProcedures : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global test data: Qt Test runs every test function once for each of
    // them, combined with the function's own rows.
    void initTestCase_data() { addDialects(); }
    // Runs once before the tests, so the tables are registered before installOffice is first
    // called.
    void initTestCase() { registerAllTables(); }

    void figures_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("expected");

        const QStringList cls = QStringList{u"yslb"_s, u"yhlb"_s} + paid;
        const QStringList kj = QStringList{u"sbxh"_s} + paid;
        const QStringList qh = QStringList{u"qhbh"_s, u"qhmc"_s} + paid;
        const QStringList book = QStringList{u"bh"_s, u"name"_s} + paid;
        // fszs follows the paid columns, so in the monthly rows the receipt count stands before
        // the three deducted fields.
        const QStringList way = QStringList{u"skfs"_s} + paid + QStringList{u"fszs"_s};
        // Paid in March: bills 1-5 (5 at 23:59 on the last day; 6 at midnight after it, 7 unpaid and 8
        // written off are out). A is bills 1, 2, 4 of two customers; B bills 3 and 5 of one.
        const QString a = u"23|50.73|0.50|11.50|5.50|68.23|2|1.20"_s;
        // Bills 3 and 5: 20 + 6 = 26 units, 60.00 + 18.00 = 78.00, 74.00 + 22.00 = 96.00 in all,
        // and wwf 3.00 + 1.00 = 4.00. Both belong to 00000002, hence one customer.
        const QString b = u"26|78.00|1.00|13.00|4.00|96.00|1|0.00"_s;
        QTest::newRow("daily by class") << u"N_rsrate"_s << march << cls
            << QStringList{u"A|居民用水|"_s + a, u"B|商业用水|"_s + b};
        // Calibre 20 mixes the classes: bills 3, 4 and 5 give 20 + 8 + 6 = 34 units and two
        // customers, so grouping by the wrong key would show here. By area and by book the totals
        // equal those by class.
        QTest::newRow("daily by calibre") << u"N_rsrsbkj"_s << march << kj
            << QStringList{u"15|15|34.73|0.50|7.50|4.00|46.73|1|1.20"_s, u"20|34|94.00|1.00|17.00|5.50|117.50|2|0.00"_s};
        QTest::newRow("daily by area") << u"N_rsrqh"_s << march << qh
            << QStringList{u"01|城东区|"_s + a, u"02|城西区|"_s + b};
        QTest::newRow("daily by book") << u"N_rsrcbch"_s << march << book
            << QStringList{u"0101|东一册|"_s + a, u"0201|西一册|"_s + b};
        // Bills 1 and 2 are one receipt: three receipts in cash, one by the bank.
        QTest::newRow("daily by collection way") << u"N_rsrskfs"_s << march << way
            << QStringList{u"现金|41|112.73|1.50|20.50|8.00|142.73|2|1.20|3"_s,
                           u"银行代扣|8|16.00|0.00|4.00|1.50|21.50|1|0.00|1"_s};
        // The month is the calendar month of the payment date, whatever the billing month.
        QTest::newRow("monthly by class") << u"N_rsytjrate"_s << marchMonth << cls + deducted
            << QStringList{u"A|居民用水|"_s + a + u"|28|5|11.64"_s, u"B|商业用水|"_s + b + u"|26|0|0.00"_s};
        // Calibre 15 is bills 1 and 2: 12 + 8 = 20 before deduction, 2 + 3 = 5 deducted, and 4.60
        // + 7.04 = 11.64. Each bill is rounded before the sum; adding first would give 11.635.
        QTest::newRow("monthly by calibre") << u"N_rsytjsbkj"_s << marchMonth << kj + deducted
            << QStringList{u"15|15|34.73|0.50|7.50|4.00|46.73|1|1.20|20|5|11.64"_s,
                           u"20|34|94.00|1.00|17.00|5.50|117.50|2|0.00|34|0|0.00"_s};
        QTest::newRow("monthly by area") << u"N_rsytjqh"_s << marchMonth << qh + deducted
            << QStringList{u"01|城东区|"_s + a + u"|28|5|11.64"_s, u"02|城西区|"_s + b + u"|26|0|0.00"_s};
        QTest::newRow("monthly by book") << u"N_rsytjcbch"_s << marchMonth << book + deducted
            << QStringList{u"0101|东一册|"_s + a + u"|28|5|11.64"_s, u"0201|西一册|"_s + b + u"|26|0|0.00"_s};
        // Cash is bills 1, 2, 3 and 5, so ysds is 12 + 8 + 20 + 6 = 46.
        QTest::newRow("monthly by collection way") << u"N_rsyskfs"_s << marchMonth << way + deducted
            << QStringList{u"现金|41|112.73|1.50|20.50|8.00|142.73|2|1.20|3|46|5|11.64"_s,
                           u"银行代扣|8|16.00|0.00|4.00|1.50|21.50|1|0.00|1|8|0|0.00"_s};
        // Only bill 6, paid at midnight on 1 April, is left. Its billing month is February like
        // the others, so selecting by cmonth would return nothing.
        QTest::newRow("the next month") << u"N_rsytjrate"_s << QVariantList{QVariant(), QVariant(), 2024, 4}
            << cls + deducted << QStringList{u"A|居民用水|7|14.00|0.00|3.50|1.00|18.50|1|0.00|7|0|0.00"_s};

        // The bank's code whole: a shorter code that begins it takes nothing.
        const QString bank = u"A|居民用水|8|16.00|0.00|4.00|1.50|21.50|1|0.00"_s;
        // Bill 4 is the only one paid through this bank, so the class row is that single bill.
        QTest::newRow("a bank") << u"N_rsrate"_s << with(march, 12, u"000123"_s) << cls << QStringList{bank};
        QTest::newRow("the start of a bank's code") << u"N_rsrate"_s << with(march, 12, u"00012"_s) << cls
            << QStringList{};
        // Receipts on sf_no as text: S002 to S003 leaves S001 and S010 out; an empty or missing upper
        // bound sets none.
        QTest::newRow("receipt range") << u"N_rsrate"_s << with(with(march, 14, u"S002"_s), 15, u"S003"_s) << cls
            << QStringList{u"B|商业用水|"_s + b};
        // From S002 upwards come bills 3, 4 and 5. Class A is then bill 4 alone, which is why its
        // row equals the bank row.
        QTest::newRow("receipts from, empty to") << u"N_rsrate"_s << with(with(march, 14, u"S002"_s), 15, u""_s)
            << cls << QStringList{bank, u"B|商业用水|"_s + b};
        // The list ends at position 14 here, so the upper bound is absent rather than empty.
        QTest::newRow("receipts from, no to") << u"N_rsrate"_s << with(march, 14, u"S002"_s) << cls
            << QStringList{bank, u"B|商业用水|"_s + b};
        // Typed text stays a value.
        QTest::newRow("a quote as the cashier") << u"N_rsrate"_s << with(march, 9, u"T01' OR '1'='1"_s) << cls
            << QStringList{};
        QTest::newRow("an expression as the bank") << u"N_rsrate"_s << with(march, 12, u"5 or 1=1"_s) << cls
            << QStringList{};
        // The text sorts after S010, the highest receipt number, so with no upper bound nothing
        // matches when it is compared as one value.
        QTest::newRow("a quote in the receipt range") << u"N_rsrate"_s
            << with(with(march, 14, u"S011' OR '1'='1"_s), 15, u""_s) << cls << QStringList{};
        // The sewage-fee window passes thirteen: the master meter still counts.
        QTest::newRow("thirteen parameters") << u"N_rsytjsbkj"_s
            << with(with(marchMonth, 13, u"Z02"_s), 12, QVariant()) << kj + deducted
            << QStringList{u"20|26|78.00|1.00|13.00|4.00|96.00|1|0.00|26|0|0.00"_s};
    }

    // The comparison covers row order as well as figures, so groups must come back sorted as
    // listed.
    void figures()
    {
        QFETCH(QString, procedure);
        QFETCH(QVariantList, args);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, expected);
        TAPBILL_OPEN_TEST_DB(t, "received", installOffice);
        // Needed before the call so the registry can find the name. It runs again for every data
        // row, so registering twice has to be harmless.
        registerReceivedProcedures();
        ProcResult result;
        QVERIFY2(ProcedureRegistry::instance().callPositional(*t.db(), procedure, args, &result),
                 qPrintable(t->error().text));
        QCOMPARE(rowsOf(result, columns), expected);
        QCOMPARE(dataSetRowsOf(*t.db(), procedure, args, columns), expected);
    }

    // Bills without a class, Null or empty, are one group with an empty key: a customer who has bills
    // of both kinds counts once among its households, over a month and over a long period alike.
    void withoutClass_data()
    {
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QStringList>("expected");
        const QVariant n;
        // 4 + 3 + 2 = 9 units at 2 yuan make 18.00. 00000004 has a bill in June and one in July;
        // adding the monthly customer counts, 1 and 2, would give 3 instead of 2. Class A also
        // gains bill 6 over the year: 23 + 7 = 30 units.
        QTest::newRow("a year") << QVariantList{n, n, QDate(2024, 1, 1), QDate(2024, 12, 31)}
            << QStringList{u"||9|18.00|0.00|0.00|0.00|18.00|2|0.00"_s,
                           u"A|居民用水|30|64.73|0.50|15.00|6.50|86.73|2|1.20"_s,
                           u"B|商业用水|26|78.00|1.00|13.00|4.00|96.00|1|0.00"_s};
        QTest::newRow("June and July") << QVariantList{n, n, QDate(2024, 6, 1), QDate(2024, 7, 31)}
            << QStringList{u"||9|18.00|0.00|0.00|0.00|18.00|2|0.00"_s};
        QTest::newRow("July") << QVariantList{n, n, QDate(2024, 7, 1), QDate(2024, 7, 31)}
            << QStringList{u"||5|10.00|0.00|0.00|0.00|10.00|2|0.00"_s};
        QTest::newRow("June") << QVariantList{n, n, QDate(2024, 6, 1), QDate(2024, 6, 30)}
            << QStringList{u"||4|8.00|0.00|0.00|0.00|8.00|1|0.00"_s};
    }

    void withoutClass()
    {
        QFETCH(QVariantList, args);
        QFETCH(QStringList, expected);
        // 00000004 pays a bill without a class in June and one of the empty class in July; 00000005 one
        // of the empty class in July.
        TAPBILL_OPEN_TEST_DB(t, "received-classless", [](Database &db) {
            // The insert leaves out cnje, pwje and wwf, and the expected rows show 0.00 for them.
            // The day is 1 + month % 2, so the June bill falls on 1 June, the first day of its
            // period, and the July bills on the 2nd. One bound amount, 2 yuan per unit, fills both
            // sfje and zje.
            const auto bill = [&](const char *code, const QVariant &yslb, int month, int sysl) {
                return db.exec(u"INSERT INTO cb (code, hm, yslb, cyear, cmonth, yjbz, jkrq, sysl, sfje, zje) VALUES "
                               "(:c, '无类别', :l, 2024, :m, '1', :d, :s, :f, :f)"_s,
                               {{u"c"_s, QString::fromLatin1(code)}, {u"l"_s, yslb}, {u"m"_s, month - 1},
                                {u"d"_s, QDateTime(QDate(2024, month, 1 + month % 2), QTime(9, 0))},
                                {u"s"_s, sysl}, {u"f"_s, QVariant::fromValue(Money::fromYuan(2 * sysl))}});
            };
            // The office goes in first, then one bill with a null class and two with an empty one;
            // the chain stops at the first failure.
            return installOffice(db) && bill("00000004", QVariant(QMetaType::fromType<QString>()), 6, 4)
                && bill("00000004", u""_s, 7, 3) && bill("00000005", u""_s, 7, 2);
        });
        registerReceivedProcedures();
        const QStringList columns = QStringList{u"yslb"_s, u"yhlb"_s} + paid;
        ProcResult result;
        QVERIFY2(ProcedureRegistry::instance().callPositional(*t.db(), u"N_rsrate"_s, args, &result),
                 qPrintable(t->error().text));
        QCOMPARE(rowsOf(result, columns), expected);
        QCOMPARE(dataSetRowsOf(*t.db(), u"N_rsrate"_s, args, columns), expected);
    }

    void details_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("expected");
        // wwf1 is wwf plus qt1, the whole fee: 2.00 + 1.00 = 3.00 for bill 1. The operator appears
        // as a code, so T09 still shows.
        const QStringList own{u"code"_s, u"jkrq"_s, u"sysl"_s, u"wwf1"_s, u"sky"_s, u"lsh"_s, u"sf_no"_s, u"wf_no"_s};
        // By payment moment, number and reading date: bill 2 was read before bill 1.
        const QStringList days{u"00000001|03-05 10:00|5|1.00|T01|L1|S001|WS001"_s,
                               u"00000001|03-05 10:00|10|3.00|T01|L1|S001|WS001"_s,
                               u"00000002|03-10 09:00|20|3.00|T01|L2|S002|WS002"_s,
                               u"00000003|03-15 00:00|8|1.50|T02|L3|S010|WS010"_s,
                               u"00000002|03-31 23:59|6|1.00|T09|L4|S003|WS003"_s};
        QTest::newRow("daily") << u"N_rsrmxb"_s << march << own << days;
        QStringList month;
        // Ends with wwf without qt1, so bill 1 shows 2.00 here beside 3.00 in wwf1. Entries pair
        // with days by index and must keep its length and order, which puts bill 2 first.
        const QStringList extra{u"|8|3|7.04|1.00"_s, u"|12|2|4.60|2.00"_s, u"|20|0|0.00|3.00"_s, u"|8|0|0.00|1.00"_s,
                                u"|6|0|0.00|1.00"_s};
        for (int i = 0; i < days.size(); ++i)
            month << days.at(i) + extra.at(i);
        QTest::newRow("monthly") << u"N_rsymxb"_s << marchMonth
            << own + QStringList{u"ysds"_s, u"jmsy"_s, u"jmje"_s, u"wwf"_s} << month;
        // Index 3 is bill 4, the one paid through the bank.
        QTest::newRow("daily, one bank") << u"N_rsrmxb"_s << with(march, 12, u"000123"_s) << own
            << QStringList{days.at(3)};
    }

    void details()
    {
        QFETCH(QString, procedure);
        QFETCH(QVariantList, args);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, expected);
        TAPBILL_OPEN_TEST_DB(t, "received", installOffice);
        registerReceivedProcedures();
        ProcResult result;
        QVERIFY2(ProcedureRegistry::instance().callPositional(*t.db(), procedure, args, &result),
                 qPrintable(t->error().text));
        QCOMPARE(rowsOf(result, columns), expected);
        QCOMPARE(dataSetRowsOf(*t.db(), procedure, args, columns), expected);
    }

    // One case has a value out of range, the other a list that stops after the first day.
    void refusedPeriods_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantList>("args");
        QTest::newRow("month 13") << u"N_rsyskfs"_s << QVariantList{QVariant(), QVariant(), 2024, 13};
        QTest::newRow("no last day") << u"N_rsrmxb"_s << QVariantList{QVariant(), QVariant(), QDate(2024, 3, 1)};
    }

    // The call must fail and also leave an error text on the database, so that a refusal is not
    // taken for an empty report.
    void refusedPeriods()
    {
        QFETCH(QString, procedure);
        QFETCH(QVariantList, args);
        TAPBILL_OPEN_TEST_DB(t, "received", installOffice);
        registerReceivedProcedures();
        ProcResult result;
        QVERIFY(!ProcedureRegistry::instance().callPositional(*t.db(), procedure, args, &result));
        QVERIFY(!t->error().text.isEmpty());
    }
};

// Runs with a core application, so no display is needed. The .moc include that follows supplies
// the meta-object code for a Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestReceivedProcedures)
#include "test_received_procedures.moc"
