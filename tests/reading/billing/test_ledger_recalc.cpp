// The ledgers' recomputation of an edited bill, by ledger: what one assignment on the row leaves in
// it, with the ledger's own tier copies, the month's reading days and the class prices read from the
// database.

#include "core/rules/money_testing.h"
#include "platform/data/dataset.h"
#include "reading/billing/ledger_recalc.h"
#include "support/fullschema.h"
#include "support/testdatabase.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

// Needed for the kind column of recompute_data(), because QTest::addColumn accepts declared types
// only.
Q_DECLARE_METATYPE(tapbill::LedgerKind)

namespace {

// Tier schemes: A per person (steps 0-10 ×1, 10-20 ×1.5, from 20 ×2); C per person without its third
// step. Classes: water 1 at 2.00; sewage 1 (0.80, ratio 1) and Z (0.80, ratio 0); sanitation 1 at 0.30.
bool seedTariffs(Database &db)
{
    // The lists are small on purpose of the lookups: water class 2, sewage class X and scheme Q
    // have no row, and the cases use them as codes that are not found.
    const QStringList statements{
        u"INSERT INTO jtlb (bh, name, rs, sl) VALUES ('A', '按人', 0, 0)"_s,
        u"INSERT INTO jtlb (bh, name, rs, sl) VALUES ('C', '缺级', 0, 0)"_s,
        u"INSERT INTO jtbhs (bh, jb, st, ed, bl) VALUES ('A', 1, 0, 10, 1)"_s,
        u"INSERT INTO jtbhs (bh, jb, st, ed, bl) VALUES ('A', 2, 10, 20, 1.5)"_s,
        u"INSERT INTO jtbhs (bh, jb, st, ed, bl) VALUES ('A', 3, 20, 9999999, 2)"_s,
        u"INSERT INTO jtbhs (bh, jb, st, ed, bl) VALUES ('C', 1, 0, 10, 1)"_s,
        u"INSERT INTO jtbhs (bh, jb, st, ed, bl) VALUES ('C', 2, 10, 20, 1.5)"_s,
        u"INSERT INTO rate (yslb, yhlb, price) VALUES ('1', '居民', 2)"_s,
        u"INSERT INTO pwlb (a1, a2, a3, a5) VALUES ('1', '居民', 0.8, 1)"_s,
        u"INSERT INTO pwlb (a1, a2, a3, a5) VALUES ('Z', '免', 0.8, 0)"_s,
        u"INSERT INTO wwflb (bh, mc, dj) VALUES ('1', '按量', 0.3)"_s,
    };
    // Stops at the first statement that fails, so the database error shown by the caller belongs
    // to that statement.
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    return true;
}

// The bill every case starts from: 30 days of March 2024, readings 100 → 110, a household of 3 on
// scheme A (untiered unless told), price 2, sewage 0.80, sanitation 0.30, fixed sanitation 6, late fee
// 2, fine 1; fees 15, 8, 3 and total 35 that do not follow from it, so that what a step reaches shows.
QVariantMap startRow(const QString &overrides)
{
    // Ten units at 2 would cost 20, so an sfje of 15 shows a water fee that was not recomputed.
    // The total is the sum 15 + 8 + 3 + 6 + 2 + 1 = 35, which the expected totals below vary.
    QVariantMap v{
        {u"code"_s, u"00000001"_s}, {u"cyear"_s, 2024},    {u"cmonth"_s, 3},
        {u"scbrq"_s, QDate(2024, 3, 1).startOfDay()},       {u"cbrq"_s, QDate(2024, 3, 31).startOfDay()},
        {u"syxzds"_s, 100},         {u"byxzds"_s, 110},     {u"ysds"_s, 10},   {u"jmsy"_s, 0},  {u"jbxf"_s, 0},
        {u"sysl"_s, 10},            {u"bs"_s, 1},           {u"yslb"_s, u"1"_s}, {u"price"_s, 2},
        {u"sfje"_s, 15},            {u"pwlb"_s, u"1"_s},    {u"pwdj"_s, 0.8},  {u"pwje"_s, 8}, {u"wwflb"_s, u"1"_s},
        {u"wwfdj"_s, 0.3},          {u"wwf"_s, 3},          {u"qt1"_s, 6},     {u"cnje"_s, 2}, {u"wzhk"_s, 1},
        {u"zje"_s, 35},             {u"jtbj"_s, 0},         {u"jtbh"_s, u"A"_s}, {u"rs"_s, 3}, {u"yjbz"_s, u"0"_s},
    };
    for (const QString &pair : overrides.split(u';', Qt::SkipEmptyParts)) {
        const QString column = pair.section(u'=', 0, 0);
        const QString text = pair.section(u'=', 1);
        // The word null clears a column, the two date columns become the start of the given day,
        // and anything else stays text that is bound to the column as it is.
        if (text == u"null")
            v[column] = QVariant();
        else if (column == u"scbrq" || column == u"cbrq")
            v[column] = QDate::fromString(text, Qt::ISODate).startOfDay();
        else
            v[column] = text;
    }
    return v;
}

// Names and placeholders come from the same sorted keys, so they stay in step, and an invalid
// QVariant is stored as NULL.
bool insertBill(Database &db, const QVariantMap &row)
{
    QStringList holders;
    for (const QString &c : row.keys())
        holders << u':' + c;
    return db.exec(u"INSERT INTO cb ("_s + row.keys().join(u", ") + u") VALUES ("_s + holders.join(u", ") + u')', row);
}

} // namespace

// A case opens a fresh data set on one stored bill, attaches a LedgerRecalc, assigns one field and
// compares the columns named in the expected text. Columns that are not named there are not
// checked.
class TestLedgerRecalc : public QObject
{
    Q_OBJECT
private slots:
    // Global data in QtTest, so the rows of recompute_data() are run again for each row added
    // here.
    void initTestCase_data() { test::addDialects(); }

    void recompute_data()
    {
        QTest::addColumn<LedgerKind>("kind");
        QTest::addColumn<int>("pair");       // 0: whole yuan, 1: one decimal
        QTest::addColumn<QString>("start");  // columns of the start row that differ
        QTest::addColumn<QString>("days");   // the reading month's "yts/cbts", or none
        QTest::addColumn<QString>("field");  // assigned
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected"); // columns then
        QTest::addColumn<int>("issues");

        const auto unpaid = LedgerKind::Unpaid;
        const int none = 0;
        const int period = int(BillIssue::PeriodNotPositive);
        const int tierFault = int(BillIssue::TierSetupFault);
        // Scheme A counts per person, so step 1 reaches 10 × 3 = 30 and takes the whole 25. The
        // fee is 25 × 1 × 2 = 50.
        QTest::newRow("unpaid: 30 days, no month row, household of 3")
            << unpaid << 0 << u"jtbj=1"_s << QString() << u"sysl"_s << u"25"_s
            << u"j1sl=25;j1bl=1;j2sl=0;j3sl=0;sfje=50"_s << none;
        // From 1 March to 1 April there are 31 days, so the first bound becomes 10 × 31 / 30 =
        // 10.33 and the second 20.67. The third step gets 25 - 20.67 = 4.33. The quantities are
        // rounded one by one and add up to 24.99.
        QTest::newRow("unpaid: 31 days scale the bounds")
            << unpaid << 0 << u"jtbj=1;rs=1;scbrq=2024-03-01;cbrq=2024-04-01"_s << QString() << u"sysl"_s << u"25"_s
            << u"j1sl=10.33;j2sl=10.33;j3sl=4.33"_s << none;
        // Both factors apply: 10 × 28 / 31 × 31 / 30 = 9.33.
        QTest::newRow("unpaid: 28 of 31 reading days first, then 31 days")
            << unpaid << 0 << u"jtbj=1;rs=1;scbrq=2024-03-01;cbrq=2024-04-01"_s << u"31/28"_s << u"sysl"_s << u"25"_s
            << u"j1sl=9.33"_s << none;
        // Starting on 2 March makes the period exactly 30 days, which leaves the month's factor
        // alone: 10 × 28 / 31 = 9.03.
        QTest::newRow("unpaid: 28 of 31 reading days, exactly 30 days")
            << unpaid << 0 << u"jtbj=1;rs=1;scbrq=2024-03-02;cbrq=2024-04-01"_s << u"31/28"_s << u"sysl"_s << u"25"_s
            << u"j1sl=9.03"_s << none;
        // A yts of 0 cannot serve as a divisor, so the month's factor is left out and the 31 days
        // alone give 10.33.
        QTest::newRow("unpaid: a month of 0 days scales nothing")
            << unpaid << 0 << u"jtbj=1;rs=1;scbrq=2024-03-01;cbrq=2024-04-01"_s << u"0/28"_s << u"sysl"_s << u"25"_s
            << u"j1sl=10.33"_s << none;
        // Without a previous date there is no period to scale by. The whole 25 goes to step 1,
        // although one person's bound would be 10.
        QTest::newRow("unpaid: empty previous reading date, all in tier 1")
            << unpaid << 0 << u"jtbj=1;rs=1;scbrq=null"_s << QString() << u"sysl"_s << u"25"_s
            << u"j1sl=25;j2sl=0;j3sl=0"_s << none;
        // A multiplier of 0 is replaced by 1 in the row, and the fee is 10 × 2 = 20 instead of 0.
        QTest::newRow("unpaid: multiplier 0 on a plain bill") << unpaid << 0 << u"bs=0"_s << QString() << u"sysl"_s
                                                              << u"10"_s << u"bs=1;sfje=20"_s << none;
        QTest::newRow("unpaid: multiplier 0 on a tiered bill") << unpaid << 0 << u"bs=0;jtbj=1"_s << QString()
                                                               << u"sysl"_s << u"10"_s << u"bs=1;sfje=20"_s << none;
        // The fee is 10 × 2 = 20 and not 60, while the 3 itself stays in the row.
        QTest::newRow("unpaid: multiplier left out of a tiered fee")
            << unpaid << 0 << u"bs=3;jtbj=1"_s << QString() << u"sysl"_s << u"10"_s << u"bs=3;sfje=20"_s << none;
        // The metered volume is 103 - 100 = 3, and the minimum of 5 is billed in its place without
        // the adjustment of 2.
        QTest::newRow("unpaid: minimum 5 above a volume of 3") << unpaid << 0 << u"jbxf=5;jmsy=2"_s << QString()
                                                               << u"byxzds"_s << u"103"_s << u"ysds=3;sysl=5"_s << none;
        // 108 - 100 = 8 exceeds the minimum, so 8 is billed and not 8 + 2.
        QTest::newRow("unpaid: minimum 5 below a volume of 8, adjustment left out")
            << unpaid << 0 << u"jbxf=5;jmsy=2"_s << QString() << u"byxzds"_s << u"108"_s << u"ysds=8;sysl=8"_s << none;
        // The negative difference is carried into both volumes and no issue is reported.
        QTest::newRow("unpaid: a reading below the previous one") << unpaid << 0 << QString() << QString()
                                                                  << u"byxzds"_s << u"95"_s << u"ysds=-5;sysl=-5"_s
                                                                  << none;
        // Water 20 × 2 = 40, sanitation 20 × 0.3 = 6 and sewage 20 × 0.8 = 16. With the fixed 6,
        // the late fee 2 and the fine 1 the total is 71.
        QTest::newRow("unpaid: sanitation fee and total")
            << unpaid << 0 << QString() << QString() << u"sysl"_s << u"20"_s
            << u"sfje=40;wwf=6;pwje=16;zje=71"_s << none;
        QTest::newRow("unpaid: sewage ratio 0 with the class found")
            << unpaid << 0 << u"pwlb=Z"_s << QString() << u"sysl"_s << u"10"_s << u"pwje=0"_s << none;
        // Differs from the case above, where the class is found and its ratio of 0 brings the fee
        // to 0. An unknown class must not be treated as a ratio of 0.
        QTest::newRow("unpaid: sewage class not found") << unpaid << 0 << u"pwlb=X"_s << QString() << u"sysl"_s
                                                        << u"10"_s << u"pwje=8"_s << none;
        // The amount is rounded twice, first to 0.1 and then to 1: 5 × 2.47 = 12.35 becomes 12.4
        // and then 12.
        QTest::newRow("unpaid: (0.1, 1) 12.35 gives 12") << unpaid << 0 << u"sysl=5"_s << QString() << u"price"_s
                                                         << u"2.47"_s << u"sfje=12"_s << none;
        // Here the first rounding decides the result: 12.45 becomes 12.5 and then 13, where
        // rounding straight to whole yuan would give 12.
        QTest::newRow("unpaid: (0.1, 1) 12.45 gives 13") << unpaid << 0 << u"sysl=5"_s << QString() << u"price"_s
                                                         << u"2.49"_s << u"sfje=13"_s << none;
        QTest::newRow("unpaid: (0.01, 10) 12.335 gives 12.3") << unpaid << 1 << u"sysl=5"_s << QString()
                                                              << u"price"_s << u"2.467"_s << u"sfje=12.3"_s << none;
        // The same effect one digit further down: 12.345 becomes 12.35 and then 12.4, where a
        // single rounding would give 12.3.
        QTest::newRow("unpaid: (0.01, 10) 12.345 gives 12.4") << unpaid << 1 << u"sysl=5"_s << QString()
                                                              << u"price"_s << u"2.469"_s << u"sfje=12.4"_s << none;
        // The price of 5 is replaced by the class's 2 before the fee is computed, so the result is
        // 10 × 2 = 20.
        QTest::newRow("unpaid: a class takes its price") << unpaid << 0 << u"price=5;yslb=2"_s << QString()
                                                         << u"yslb"_s << u"1"_s << u"price=2;sfje=20"_s << none;
        // For 3 persons the 25 units would fit into step 1, which reaches 30, yet the scheme
        // without its third step is still reported and the old fees stay.
        QTest::newRow("unpaid: a missing step leaves the fees")
            << unpaid << 0 << u"jtbj=1;jtbh=C"_s << QString() << u"sysl"_s << u"25"_s << u"sfje=15;wwf=3"_s
            << tierFault;
        QTest::newRow("unpaid: a missing scheme leaves the fees")
            << unpaid << 0 << u"jtbj=1;jtbh=Q"_s << QString() << u"sysl"_s << u"25"_s << u"sfje=15"_s << tierFault;
        // Both dates are 31 March, so the period has no days and the old fee of 15 stays.
        QTest::newRow("unpaid: reading date not after the previous one")
            << unpaid << 0 << u"jtbj=1;scbrq=2024-03-31"_s << QString() << u"sysl"_s << u"25"_s
            << u"j1sl=0;sfje=15"_s << period;

        const auto paid = LedgerKind::Paid;
        // 103 - 100 = 3 is billed at 3 × 2 = 6, although jbxf holds a minimum of 5.
        QTest::newRow("paid: a reading bills the difference, no minimum")
            << paid << 0 << u"jbxf=5"_s << QString() << u"byxzds"_s << u"103"_s << u"ysds=3;sysl=3;sfje=6"_s << none;
        QTest::newRow("paid: 31 days scale the bounds")
            << paid << 0 << u"jtbj=1;rs=1;scbrq=2024-03-01;cbrq=2024-04-01"_s << QString() << u"sysl"_s << u"25"_s
            << u"j1sl=10.33"_s << none;
        // wwf keeps the old 3 but still counts in the total: 40 + 16 + 3 + 6 + 2 + 1 = 68.
        QTest::newRow("paid: no sanitation fee") << paid << 0 << QString() << QString() << u"sysl"_s << u"20"_s
                                                 << u"sfje=40;wwf=3;zje=68"_s << none;
        QTest::newRow("paid: the price recomputes nothing") << paid << 0 << QString() << QString() << u"price"_s
                                                            << u"3"_s << u"sfje=15"_s << none;
        QTest::newRow("invoice: as the paid ledger") << LedgerKind::Invoice << 0 << u"jbxf=5"_s << QString()
                                                     << u"byxzds"_s << u"103"_s << u"sysl=3"_s << none;

        const auto continuous = LedgerKind::Continuous;
        QTest::newRow("continuous: household of 3, bounds by the month only")
            << continuous << 0 << u"jtbj=1"_s << QString() << u"sysl"_s << u"25"_s << u"j1sl=25;sfje=50"_s << none;
        // The period is 31 days long, but this ledger scales by the month alone and gets 9.03,
        // where the unpaid ledger gets 9.33 from the same figures.
        QTest::newRow("continuous: 28 of 31 reading days, half a cent added")
            << continuous << 0 << u"jtbj=1;rs=1;cbrq=2024-04-01"_s << u"31/28"_s << u"sysl"_s << u"25"_s
            << u"j1sl=9.03"_s << none;
        // The billed volume becomes 125 - 100 = 25, while ysds keeps its old 10.
        QTest::newRow("continuous: a reading bills the difference, metered volume kept")
            << continuous << 0 << QString() << QString() << u"byxzds"_s << u"125"_s << u"ysds=10;sysl=25"_s << none;
        // 50 + 8 + 3 + 2 + 1 = 64; adding the fixed 6 would give 70.
        QTest::newRow("continuous: total without the fixed sanitation amount")
            << continuous << 0 << QString() << QString() << u"sfje"_s << u"50"_s << u"zje=64"_s << none;
    }
    void recompute()
    {
        QFETCH(LedgerKind, kind);
        QFETCH(int, pair);
        QFETCH(QString, start);
        QFETCH(QString, days);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QFETCH(int, issues);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        QVERIFY2(seedTariffs(*t.db()), qPrintable(t->error().text));
        const QVariantMap row = startRow(start);
        QVERIFY2(insertBill(*t.db(), row), qPrintable(t->error().text));
        if (!days.isEmpty()) {
            // The month row is filed under the month of the reading date and not under cmonth. A
            // bill read on 1 April needs a row for month 4 although its cmonth is 3.
            const QDate month = row.value(u"cbrq"_s).toDateTime().date();
            QVERIFY(t->exec(u"INSERT INTO cbts (cyear, cmonth, yts, cbts) VALUES (:y, :m, :yts, :cbts)"_s,
                            {{u"y"_s, month.year()}, {u"m"_s, month.month()}, {u"yts"_s, days.section(u'/', 0, 0)},
                             {u"cbts"_s, days.section(u'/', 1)}}));
        }
        DataSet rate(u"select yslb as lb, yhlb, price from rate"_s);
        DataSet pwlb(u"select * from pwlb"_s);
        DataSet wwflb(u"select * from wwflb"_s);
        // The lists are opened before the recalculation receives their addresses. They are
        // declared ahead of it, so they also outlive it.
        for (DataSet *list : {&rate, &pwlb, &wwflb}) {
            list->setDatabase(t.db());
            QVERIFY2(list->open(), qPrintable(list->lastError()));
        }
        // The query gives cb an alias, so the table to update and its key are named explicitly.
        DataSet bills(u"select a.* from cb a"_s);
        bills.setDatabase(t.db());
        bills.setUpdateTable(u"cb"_s);
        bills.setKeyFields({u"id"_s});
        QVERIFY2(bills.open(), qPrintable(bills.lastError()));
        LedgerRecalc recalc(kind, {&rate, &pwlb, &wwflb}, t.db());
        // Rounding and the report callback are set before the assignment that makes use of them.
        recalc.setRounding(pair == 0 ? RoundingPair::wholeYuan() : RoundingPair::oneDecimal());
        BillIssues reported;
        // Reports are combined into one set of flags, so this test checks which issues occur and
        // not how often.
        recalc.setReport([&reported](BillIssues i) { reported |= i; });
        recalc.attach(bills);
        QVERIFY(bills.edit());
        QVERIFY(bills.setValue(field, value));
        // The two missing-price issues are masked out, so a case can pass whether or not they are
        // reported. The remaining flags must match exactly.
        QCOMPARE(int(reported & ~BillIssues(BillIssue::WaterPriceMissing | BillIssue::SewagePriceMissing)), issues);
        for (const QString &p : expected.split(u';')) {
            const QString column = p.section(u'=', 0, 0);
            // Both sides are written with four decimals, so 50 and 50.00 compare equal while a
            // difference in the third decimal still shows.
            QCOMPARE(Money::fromVariant(bills.value(column)).toString(4), test::money(p.section(u'=', 1)).toString(4));
        }
        // Nothing is written until the editor saves.
        QCOMPARE(t->scalar(u"SELECT sfje FROM cb"_s).toDouble(), row.value(u"sfje"_s).toDouble());
    }
};

QTEST_GUILESS_MAIN(TestLedgerRecalc)
#include "test_ledger_recalc.moc"
