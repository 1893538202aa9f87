// The receivable report procedures against hand-computed figures of a small office (receivableoffice.h).

#include "platform/data/database.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"
#include "reports/receivable/receivable_procedures.h"
#include "reports/schema_reports.h"
#include "support/fullschema.h"
#include "support/testdatabase.h"
#include "receivableoffice.h"

#include "reports/support/procedurerows.h"
#include "reports/support/unreadgeneratedrow.h"

#include <QRegularExpression>
#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// The set-up step given to each test database. The schema has to come first because the seed
// inserts into its tables; if it fails, the seed is not tried.
bool installOffice(Database &db)
{
    return installFullSchema(db) && seedReceivableOffice(db);
}

// Every row as "a|b|c" in the order of the named columns.
QStringList rowsOf(const ProcResult &r, const QStringList &columns)
{
    // Dates are written without their year, so the expected texts read like "03-05 09:00".
    return procedureRows(r, columns, u"MM-dd HH:mm"_s);
}

// The first two places are the payment method and the reader, left null to mean no restriction;
// the third and fourth are the first and last day.
const QVariantList march{QVariant(), QVariant(), QDate(2024, 3, 1), QDate(2024, 3, 31)};
// The monthly procedures take the year and the month in the places where the daily ones take the
// two days.
const QVariantList marchMonth{QVariant(), QVariant(), 2024, 3};

// Sets one argument by its place counted from 1, as in the parameter lists checked further down.
// The list is taken by value, so the shared march and marchMonth stay unchanged and calls can be
// nested to set several criteria.
QVariantList with(QVariantList args, int position, const QVariant &value)
{
    // A place past the end is reached by filling up with nulls, which mean no criterion.
    // with(march, 7, x) grows the list from 4 to 7 values and sets index 6, whereas with(march, 1,
    // x) adds nothing and replaces index 0.
    while (args.size() < position)
        args.append(QVariant());
    args[position - 1] = value;
    return args;
}

// The columns that follow the keys in every grouped row, in the order the expected texts use. Here
// wwf already includes qt1, and hs counts customers, not bills: class A has bills 1, 2, 5 and 6 in
// the days of March, but hs is 3 because bills 1 and 5 belong to the same customer.
const QStringList measures{u"sysl"_s, u"sfje"_s, u"cnje"_s, u"pwje"_s, u"wwf"_s, u"zje"_s, u"hs"_s};

} // namespace

class TestReceivableProcedures : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test takes the rows added here as global data and runs every test function once for each
    // of them.
    void initTestCase_data() { addDialects(); }
    void initTestCase() { registerAllTables(); }

    // Each row gives a procedure, its arguments, the key columns of its grouping and the complete
    // result. The lists are compared as they stand, so the order of the groups is checked along
    // with their figures.
    void figures_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("expected");

        const QStringList cls{u"yslb"_s, u"yhlb"_s};
        const QStringList kj{u"sbxh"_s};
        const QStringList qh{u"qhbh"_s, u"qhmc"_s};
        const QStringList book{u"bh"_s, u"name"_s};
        const QStringList zb{u"zbbh"_s, u"zbmc"_s};
        // Days of March: bills 1-7 (4 read at 23:59 on the last day; 8 at midnight after it is out).
        QTest::newRow("daily by class") << u"N_ysrhzrate"_s << march << cls
            << QStringList{u"A|居民用水|43|89.45|1.70|21.50|7.50|120.15|3"_s,
                           u"B|商业用水|30|90.00|4.00|15.00|5.00|114.00|2"_s, u"C||12|18.00|0.00|0.00|0.00|18.00|1"_s};
        // Calibres in the order of their numbers, not of their texts.
        QTest::newRow("daily by calibre") << u"N_ysrsbkj"_s << march << kj
            << QStringList{u"15|45|123.45|4.50|22.50|9.00|159.45|2"_s, u"20|40|74.00|1.20|14.00|3.50|92.70|3"_s,
                           u"100|0|0.00|0.00|0.00|0.00|0.00|1"_s};
        // Area 99 has no entry in the area list. Its bill must still be counted, so the group
        // appears with its code and an empty name instead of dropping out.
        QTest::newRow("daily by area") << u"N_ysrtjqh"_s << march << qh
            << QStringList{u"01|城东区|43|89.45|1.70|21.50|7.50|120.15|3"_s,
                           u"02|城西区|30|90.00|4.00|15.00|5.00|114.00|2"_s, u"99||12|18.00|0.00|0.00|0.00|18.00|1"_s};
        // A bill without a book forms a group of its own with an empty key.
        QTest::newRow("daily by book") << u"N_ysrtjcbch"_s << march << book
            << QStringList{u"||8|16.00|0.00|4.00|1.50|21.50|1"_s, u"0101|东一册|35|73.45|1.70|17.50|6.00|98.65|2"_s,
                           u"0201|西一册|30|90.00|4.00|15.00|5.00|114.00|2"_s, u"9901||12|18.00|0.00|0.00|0.00|18.00|1"_s};
        // The month: bills 1-8 and the generated, unread 14, in every state.
        QTest::newRow("monthly by class") << u"N_ysyrate"_s << marchMonth << cls
            << QStringList{u"A|居民用水|50|103.45|1.70|25.00|8.50|138.65|4"_s,
                           u"B|商业用水|30|90.00|4.00|15.00|5.00|114.00|2"_s, u"C||12|18.00|0.00|0.00|0.00|18.00|1"_s};
        // The unread bill 14 adds no volume and no money but does add its customer: calibre 15
        // keeps the 45 units of the daily figures, while hs rises from 2 to 3.
        QTest::newRow("monthly by calibre") << u"N_ysytjsbkj"_s << marchMonth << kj
            << QStringList{u"15|45|123.45|4.50|22.50|9.00|159.45|3"_s, u"20|47|88.00|1.20|17.50|4.50|111.20|3"_s,
                           u"100|0|0.00|0.00|0.00|0.00|0.00|1"_s};
        QTest::newRow("monthly by area") << u"N_ysytjqh"_s << marchMonth << qh
            << QStringList{u"01|城东区|50|103.45|1.70|25.00|8.50|138.65|4"_s,
                           u"02|城西区|30|90.00|4.00|15.00|5.00|114.00|2"_s, u"99||12|18.00|0.00|0.00|0.00|18.00|1"_s};
        // Book 0101 collects bills 1, 2, 5, 8 and 14: 10 + 20 + 5 + 7 + 0 = 42 units from three
        // different customers.
        QTest::newRow("monthly by book") << u"N_ysytjcbch"_s << marchMonth << book
            << QStringList{u"||8|16.00|0.00|4.00|1.50|21.50|1"_s, u"0101|东一册|42|87.45|1.70|21.00|7.00|117.15|3"_s,
                           u"0201|西一册|30|90.00|4.00|15.00|5.00|114.00|2"_s, u"9901||12|18.00|0.00|0.00|0.00|18.00|1"_s};
        QTest::newRow("monthly by master meter") << u"N_ysyzb"_s << marchMonth << zb
            << QStringList{u"||8|16.00|0.00|4.00|1.50|21.50|1"_s, u"Z1|一号总表|42|87.45|1.70|21.00|7.00|117.15|3"_s,
                           u"Z2|二号总表|30|90.00|4.00|15.00|5.00|114.00|2"_s, u"Z9||12|18.00|0.00|0.00|0.00|18.00|1"_s};

        // Criteria: codes compare as text (100 to 200 takes 1000 and 150), a chosen code its group only,
        // the volume thresholds bound as numbers.
        QTest::newRow("customer numbers as text") << u"N_ysrhzrate"_s
            << with(with(march, 5, u"100"_s), 6, u"200"_s) << cls
            << QStringList{u"A|居民用水|8|16.00|0.00|4.00|1.50|21.50|1"_s, u"C||12|18.00|0.00|0.00|0.00|18.00|1"_s};
        // Place 8 is the book. Bill 6 is in area 01 but has no book, so its 8 units are missing
        // from the area's 50 and 42 remain.
        QTest::newRow("one book") << u"N_ysytjqh"_s << with(marchMonth, 8, u"0101"_s) << qh
            << QStringList{u"01|城东区|42|87.45|1.70|21.00|7.00|117.15|3"_s};
        // Payment method 1 removes bill 2 and reader 01 removes bill 6. Class A is left with bills
        // 1 and 5, 10 + 5 = 15 units, both of one customer.
        QTest::newRow("reader and payment method") << u"N_ysrhzrate"_s << with(with(march, 1, u"1"_s), 2, u"01"_s)
            << cls
            << QStringList{u"A|居民用水|15|33.45|0.50|7.50|4.00|45.45|1"_s,
                           u"B|商业用水|30|90.00|4.00|15.00|5.00|114.00|2"_s, u"C||12|18.00|0.00|0.00|0.00|18.00|1"_s};
        // The threshold applies to each bill before grouping, not to the group's sum, and it
        // includes its own value. Of the bills of Z1, those with 10 and 20 units stay and those
        // with 5, 7 and 0 go, which gives 30. The group with the empty key had only the 8 units of
        // bill 6, so it disappears.
        QTest::newRow("lower volume only") << u"N_ysyzb"_s << with(marchMonth, 12, 10) << zb
            << QStringList{u"Z1|一号总表|30|63.45|1.70|15.00|5.00|85.15|2"_s,
                           u"Z2|二号总表|30|90.00|4.00|15.00|5.00|114.00|1"_s, u"Z9||12|18.00|0.00|0.00|0.00|18.00|1"_s};
        // Both ends belong to the band: from 10 to 12 takes bill 1 with exactly 10 units and bill
        // 7 with exactly 12.
        QTest::newRow("volume band") << u"N_ysyzb"_s << with(with(marchMonth, 12, 10), 13, 12) << zb
            << QStringList{u"Z1|一号总表|10|23.45|0.50|5.00|3.00|31.95|1"_s, u"Z9||12|18.00|0.00|0.00|0.00|18.00|1"_s};
        // A quote in a code is part of the code: nothing has it.
        QTest::newRow("a quote in a code") << u"N_ysrtjqh"_s << with(march, 7, u"01' OR '1'='1"_s) << qh
            << QStringList{};
    }

    void figures()
    {
        QFETCH(QString, procedure);
        QFETCH(QVariantList, args);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, expected);
        TAPBILL_OPEN_TEST_DB(t, "receivable", installOffice);
        registerReceivableProcedures();
        ProcResult result;
        // The values are matched to parameters by place alone, so an argument list built for a
        // daily procedure does not fit a monthly one.
        QVERIFY2(ProcedureRegistry::instance().callPositional(*t.db(), procedure, args, &result),
                 qPrintable(t->error().text));
        QCOMPARE(rowsOf(result, keys + measures), expected);
    }

    // A generated row of the month not yet read owes nothing: its fixed sanitation fee is in no column,
    // so every group's fees and late fee add up to its total.
    void columnsAddUp_data()
    {
        QTest::addColumn<QString>("procedure");
        // Only the monthly groupings are listed, because the daily ones select by reading day and
        // a row that has not been read has none.
        for (const char *p : {"N_ysyrate", "N_ysytjsbkj", "N_ysytjqh", "N_ysytjcbch", "N_ysyzb"})
            QTest::newRow(p) << QString::fromLatin1(p);
    }

    void columnsAddUp()
    {
        QFETCH(QString, procedure);
        TAPBILL_OPEN_TEST_DB(t, "receivable", installOffice);
        // The generated row shares its class, calibre, area, book and master meter with real
        // bills. Its 10.00 would therefore be hidden inside a group that has other amounts and not
        // stand out as a row of its own.
        QVERIFY(addUnreadGeneratedRow(*t.db(), {u"00000006"_s, 2024, 3, u"10.00"_s, u"A"_s, u"15"_s, u"01"_s,
                                                u"0101"_s, u"Z1"_s}));
        registerReceivableProcedures();
        ProcResult result;
        QVERIFY2(ProcedureRegistry::instance().callPositional(*t.db(), procedure, marchMonth, &result),
                 qPrintable(t->error().text));
        auto money = [&](const QVariantList &row, const QString &c) { return row.at(result.columnIndex(c)).value<Money>(); };
        Money fees, total;
        for (const QVariantList &row : std::as_const(result.rows)) {
            // There is no separate term for qt1 because the wwf column holds it already. For bill
            // 1 alone this would be 23.45 + 5.00 + 3.00 + 0.50 = 31.95.
            const Money added = money(row, u"sfje"_s) + money(row, u"pwje"_s) + money(row, u"wwf"_s) + money(row, u"cnje"_s);
            QCOMPARE(added.toString(2), money(row, u"zje"_s).toString(2));
            fees += added;
            total += money(row, u"zje"_s);
        }
        // The month's bills 1-8 as without the generated row.
        QCOMPARE(total.toString(2), u"270.65"_s);
        // The comparison inside the loop would still hold if the generated fee were in both wwf
        // and zje. The fixed totals rule that out, since they would then be 280.65.
        QCOMPARE(fees.toString(2), u"270.65"_s);
    }

    // A bill whose book is '' and one without a book are one group with an empty key: their customers
    // counted once each, whichever of the two their bills have.
    void emptyAndMissingKeysAreOneGroup_data()
    {
        // The code column is the customer of a second bill without a usable book, added by the
        // test. With 1000, the customer of bill 6, the group counts one customer; with 1001 it
        // counts two. The sums are the same in both cases, for example 8 + 2 = 10 units and 21.50
        // + 5.50 = 27.00.
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the same customer, by day") << u"N_ysrtjcbch"_s << march << u"1000"_s
                                                   << u"||10|20.00|0.00|5.00|2.00|27.00|1"_s;
        QTest::newRow("the same customer, by month") << u"N_ysytjcbch"_s << marchMonth << u"1000"_s
                                                     << u"||10|20.00|0.00|5.00|2.00|27.00|1"_s;
        QTest::newRow("another customer") << u"N_ysrtjcbch"_s << march << u"1001"_s
                                          << u"||10|20.00|0.00|5.00|2.00|27.00|2"_s;
        // Over more than a month the sums and the counts of customers are read apart, then joined.
        const QVariantList quarter{QVariant(), QVariant(), QDate(2024, 1, 1), QDate(2024, 3, 31)};
        // The longer period also takes in the February bills, but all of those have a book, so the
        // group with the empty key keeps its figures.
        QTest::newRow("the same customer, a quarter by day") << u"N_ysrtjcbch"_s << quarter << u"1000"_s
                                                             << u"||10|20.00|0.00|5.00|2.00|27.00|1"_s;
        QTest::newRow("another customer, a quarter by day") << u"N_ysrtjcbch"_s << quarter << u"1001"_s
                                                            << u"||10|20.00|0.00|5.00|2.00|27.00|2"_s;
    }

    void emptyAndMissingKeysAreOneGroup()
    {
        QFETCH(QString, procedure);
        QFETCH(QVariantList, args);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        TAPBILL_OPEN_TEST_DB(t, "receivable", installOffice);
        // The book is an empty string here, while bill 6 has NULL. The reading day, 26 March, lies
        // in every period used by the data rows.
        QVERIFY2(t->exec(u"INSERT INTO cb (code, hm, yslb, qhbh, cbch, sbxh, cyear, cmonth, cbrq, yjbz, sysl, price, "
                         "sfje, pwje, wwf, qt1, cnje, zje) VALUES (:code, '用户', 'A', '01', '', '20', 2024, 3, :cbrq, "
                         "'1', 2, 2, 4, 1, 0.5, 0, 0, 5.5)"_s,
                         {{u"code"_s, code}, {u"cbrq"_s, QDateTime(QDate(2024, 3, 26), QTime(9, 0))}}),
                 qPrintable(t->error().text));
        registerReceivableProcedures();
        ProcResult result;
        QVERIFY2(ProcedureRegistry::instance().callPositional(*t.db(), procedure, args, &result),
                 qPrintable(t->error().text));
        const QStringList rows = rowsOf(result, QStringList{u"bh"_s, u"name"_s} + measures);
        // An empty key sorts before every code, so the merged group has to be the first row.
        QCOMPARE(rows.first(), expected);
        // A row whose key is empty begins with the separator. Two such rows would mean that NULL
        // and the empty string had been grouped apart.
        QCOMPARE(rows.filter(QRegularExpression(u"^\\|"_s)).size(), 1);
    }

    void dailyDetail()
    {
        TAPBILL_OPEN_TEST_DB(t, "receivable", installOffice);
        registerReceivableProcedures();
        ProcResult result;
        QVERIFY2(ProcedureRegistry::instance().callPositional(*t.db(), u"N_ysrbmxb"_s, march, &result),
                 qPrintable(t->error().text));
        // One row per bill of the days, by number and reading date; the sanitation fee whole.
        QCOMPARE(rowsOf(result, {u"code"_s, u"cbrq"_s, u"sysl"_s, u"price"_s, u"sfje"_s, u"cnje"_s, u"wwf"_s,
                                 u"zje"_s, u"yslb"_s, u"sbxh"_s}),
                 (QStringList{u"00000001|03-05 09:00|10|2.35|23.45|0.50|3.00|31.95|A|15"_s,
                              u"00000001|03-20 11:00|5|2.00|10.00|0.00|1.00|13.50|A|15"_s,
                              u"00000002|03-10 10:00|20|2.00|40.00|1.20|2.00|53.20|A|20"_s,
                              u"00000003|03-15 08:00|0|3.00|0.00|0.00|0.00|0.00|B|100"_s,
                              u"00000004|03-31 23:59|30|3.00|90.00|4.00|5.00|114.00|B|15"_s,
                              u"1000|03-25 12:00|8|2.00|16.00|0.00|1.50|21.50|A|20"_s,
                              u"150|03-12 14:00|12|1.50|18.00|0.00|0.00|18.00|C|20"_s}));
        const int price = result.columnIndex(u"price"_s);
        // The row texts show money with two decimals, hence 2.35 above. The value itself must keep
        // its third decimal.
        QCOMPARE(result.rows.first().at(price).value<Money>().toString(3), u"2.345"_s);
    }

    // Fixes the order of the parameters, on which every positional call depends. The monthly list
    // has the two volume thresholds in places 12 and 13, so zbbh, which is number 12 in the daily
    // list, is number 14 there. No database is needed, as the registry alone is asked.
    void parameterLists()
    {
        registerReceivableProcedures();
        const ProcedureRegistry &r = ProcedureRegistry::instance();
        QCOMPARE(r.parameters(u"N_ysrbmxb"_s),
                 (QStringList{u"jffs"_s, u"cby"_s, u"rq1"_s, u"rq2"_s, u"bh1"_s, u"bh2"_s, u"qhbh"_s, u"cbch"_s,
                              u"sky"_s, u"yslb"_s, u"sbxh"_s, u"zbbh"_s}));
        QCOMPARE(r.parameters(u"N_ysyzb"_s),
                 (QStringList{u"jffs"_s, u"cby"_s, u"cyear"_s, u"cmonth"_s, u"bh1"_s, u"bh2"_s, u"qhbh"_s,
                              u"cbch"_s, u"sky"_s, u"yslb"_s, u"sbxh"_s, u"sysl1"_s, u"sysl2"_s, u"zbbh"_s}));
    }

    void refusedPeriods_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantList>("args");
        QTest::newRow("month 13") << u"N_ysyrate"_s << QVariantList{QVariant(), QVariant(), 2024, 13};
        // The list ends after the year, so the month is absent altogether and not merely out of
        // range.
        QTest::newRow("no month") << u"N_ysyrate"_s << QVariantList{QVariant(), QVariant(), 2024};
        // A last day alone is not enough: an open start is refused and not read as "from the
        // beginning".
        QTest::newRow("no first day") << u"N_ysrsbkj"_s << QVariantList{QVariant(), QVariant(), QVariant(), QDate(2024, 3, 1)};
    }

    void refusedPeriods()
    {
        QFETCH(QString, procedure);
        QFETCH(QVariantList, args);
        TAPBILL_OPEN_TEST_DB(t, "receivable", installOffice);
        registerReceivableProcedures();
        ProcResult result;
        QVERIFY(!ProcedureRegistry::instance().callPositional(*t.db(), procedure, args, &result));
        // A refusal has to leave a text in the database's error as well as return false, so that
        // the caller has something to show.
        QVERIFY(!t->error().text.isEmpty());
    }
};

// These tests create no widgets, so an application object without a user interface is enough.
QTEST_GUILESS_MAIN(TestReceivableProcedures)
#include "test_receivable_procedures.moc"
