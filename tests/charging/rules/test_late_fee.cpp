/*
 * Works late fees through tables of cases, without a database or a window. The inner step,
 * ComputeLateFee, turns a base, a number of days, the parameters, a rounding pair and a policy
 * into an amount; lateFeeForBill wraps it with the due date, the exempt days, fixed fees and the
 * new total. The helpers parameters() and policy() supply the common starting values, and each
 * test changes just what it is about. The last tests cover the limit for adjusting a fee and the
 * reading of a typed one.
 */
#include "charging/rules/late_fee.h"
#include "core/rules/money_testing.h"
// After the rules on purpose: both headers must build in either order (late_fee_after_session.cpp
// has the other).
#include "core/session/session.h"

#include <QTest>

#include <type_traits>

// LateFeeRounding must still name the session's type once the rules are read as well; the check is
// made at compile time, so a clash stops the build before a test runs.
static_assert(std::is_same_v<decltype(tapbill::LateFeeRounding), tapbill::RoundingPair>);
static_assert(tapbill::LateFeePolicy{}.rounding == tapbill::LateFeeRoundingRule::LoginPair);

using namespace tapbill;
using namespace Qt::StringLiterals;
using tapbill::test::money;

namespace {

enum Policy { Counter, BankTicked, BankUnticked, Continuous, SingleCustomer, ArrearsReport, Procedures };

// Turns the int of a data column back into a policy, since the rows are filled with int(Counter)
// and the like. Procedures stands for two decimals here; procedureRounding covers the other
// settings. A number outside the enumeration would give the default policy.
LateFeePolicy policy(int which)
{
    switch (Policy(which)) {
    case Counter:
        return LateFeePolicy::counter();
    case BankTicked:
        return LateFeePolicy::bankExport(true);
    case BankUnticked:
        return LateFeePolicy::bankExport(false);
    case Continuous:
        return LateFeePolicy::continuousPrinting();
    case SingleCustomer:
        return LateFeePolicy::singleCustomerQuery();
    case ArrearsReport:
        return LateFeePolicy::arrearsReport();
    case Procedures:
        return LateFeePolicy::arrearsProcedures(2);
    }
    return {};
}

// Day 25, 3 per mille a day, due a month later; a minimum of 5.00 when `bj` is set.
LateFeeParameters parameters(bool bj = false, const QString &a5 = u"5.00"_s)
{
    return LateFeeParameters{u"25"_s, money(u"0.003"_s), 1, money(a5), bj};
}

} // namespace

class TestLateFee : public QObject
{
    Q_OBJECT
private slots:
    // ComputeLateFee with the login pair: the worked amounts, and the thresholds where the rounding
    // changes direction (from .40 of a unit up, with the step the pair adds).
    void roundsWithTheLoginPair_data()
    {
        // The amount before rounding is base × days × rate: 80.00 × 10 × 0.003 = 2.40. Amounts
        // travel as text so that money() gets the decimals as written.
        QTest::addColumn<QString>("rate");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("cs"); // syscs1 '011'; -1: no row
        QTest::addColumn<QString>("fee");

        QTest::newRow("whole yuan, 2.40 goes up") << u"0.003"_s << 10 << u"80.00"_s << -1 << u"3"_s;
        QTest::newRow("whole yuan, 2.3901 goes down") << u"0.003"_s << 10 << u"79.67"_s << -1 << u"2"_s;
        QTest::newRow("whole yuan, exact 3.00") << u"0.003"_s << 10 << u"100.00"_s << -1 << u"3"_s;
        // With a rate of 0.001 and one day the unrounded fee is the base divided by 1000, so 2390
        // puts exactly 2.39 before the rounding. `cs` 0 rounds to whole yuan just as a missing row
        // does.
        QTest::newRow("whole yuan, 2.39") << u"0.001"_s << 1 << u"2390"_s << 0 << u"2"_s;
        QTest::newRow("whole yuan, 2.41") << u"0.001"_s << 1 << u"2410"_s << 0 << u"3"_s;
        QTest::newRow("whole yuan, 3.39 stays") << u"0.001"_s << 1 << u"3390"_s << 0 << u"3"_s;
        QTest::newRow("whole yuan, 3.40 goes up") << u"0.001"_s << 1 << u"3400"_s << 0 << u"4"_s;
        // 25.50 × 7 × 0.003 = 0.5355. In tenths that is 5.355, under the .40 threshold, so it goes
        // down to 0.5; in hundredths, further on, it is 53.55 and goes up to 0.54.
        QTest::newRow("one decimal, 0.5355") << u"0.003"_s << 7 << u"25.50"_s << 1 << u"0.5"_s;
        QTest::newRow("one decimal, 2.33") << u"0.001"_s << 1 << u"2330"_s << 1 << u"2.3"_s;
        QTest::newRow("one decimal, 2.35") << u"0.001"_s << 1 << u"2350"_s << 1 << u"2.4"_s;
        QTest::newRow("one decimal, tie 0.24 goes up") << u"0.001"_s << 1 << u"240"_s << 1 << u"0.3"_s;
        QTest::newRow("two decimals, 0.5355") << u"0.003"_s << 7 << u"25.50"_s << 2 << u"0.54"_s;
        QTest::newRow("two decimals, any other value") << u"0.003"_s << 7 << u"25.50"_s << 5 << u"0.54"_s;
        QTest::newRow("two decimals, tie 0.024 goes up") << u"0.001"_s << 1 << u"24"_s << 2 << u"0.03"_s;
        QTest::newRow("no days") << u"0.003"_s << 0 << u"80.00"_s << -1 << u"0"_s;
        QTest::newRow("no amount") << u"0.003"_s << 10 << u"0"_s << -1 << u"0"_s;
    }
    void roundsWithTheLoginPair()
    {
        QFETCH(QString, rate);
        QFETCH(int, days);
        QFETCH(QString, base);
        QFETCH(int, cs);
        QFETCH(QString, fee);
        LateFeeParameters p = parameters();
        p.a2 = money(rate);
        // -1 in the row becomes an absent value, the case of a missing syscs1 entry. The switch
        // `bj` stays off, so no minimum hides the rounded amount.
        const RoundingPair pair = RoundingPair::fromParameter(cs < 0 ? std::nullopt : std::optional<int>(cs));
        QCOMPARE(ComputeLateFee(money(base), days, p, pair), money(fee));
    }

    // The minimum `a5` under each policy's test.
    void minimum_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("bj");
        QTest::addColumn<QString>("a5");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("fee");

        // 100 × 4 × 0.003 = 1.20 lies below the minimum of 5.00 and is raised to it; with the base
        // at 1000 the fee of 12.00 stays.
        QTest::newRow("small fee raised") << int(Counter) << true << u"5.00"_s << 4 << u"100"_s << u"5.00"_s;
        QTest::newRow("switch off") << int(Counter) << false << u"5.00"_s << 4 << u"100"_s << u"1.20"_s;
        QTest::newRow("fee above the minimum") << int(Counter) << true << u"5.00"_s << 4 << u"1000"_s << u"12.00"_s;
        // What sets off the minimum is being overdue, not owing something: a base of 0 still costs
        // 5.00 after four days, and so does a credit, whose computed fee of -1.20 is below the
        // minimum. With 0 days nothing is charged.
        QTest::newRow("no amount but overdue") << int(Counter) << true << u"5.00"_s << 4 << u"0"_s << u"5.00"_s;
        QTest::newRow("not overdue") << int(Counter) << true << u"5.00"_s << 0 << u"100"_s << u"0"_s;
        QTest::newRow("credit overdue") << int(Counter) << true << u"5.00"_s << 4 << u"-100"_s << u"5.00"_s;
        QTest::newRow("bank export") << int(BankTicked) << true << u"1.00"_s << 5 << u"20"_s << u"1.00"_s;
        QTest::newRow("bank export, not overdue") << int(BankTicked) << true << u"1.00"_s << 0 << u"20"_s << u"0"_s;
        // Continuous printing passes the switch over: `bj` is on and the computed 1.20 still comes
        // back.
        QTest::newRow("continuous printing has none") << int(Continuous) << true << u"5.00"_s << 4 << u"100"_s
                                                      << u"1.20"_s;
        QTest::newRow("arrears report") << int(ArrearsReport) << true << u"1.00"_s << 5 << u"20"_s << u"1.00"_s;
        QTest::newRow("procedures: small fee") << int(Procedures) << true << u"5.00"_s << 4 << u"100"_s << u"5.00"_s;
        QTest::newRow("procedures: nothing owed but overdue") << int(Procedures) << true << u"5.00"_s << 4
                                                              << u"0"_s << u"5.00"_s;
        QTest::newRow("procedures: credit raised too") << int(Procedures) << true << u"5.00"_s << 4
                                                       << u"-100"_s << u"5.00"_s;
        QTest::newRow("procedures: switch off") << int(Procedures) << false << u"5.00"_s << 4 << u"100"_s
                                                << u"1.20"_s;
        QTest::newRow("procedures: not overdue") << int(Procedures) << true << u"5.00"_s << 0 << u"100"_s << u"0"_s;
    }
    void minimum()
    {
        QFETCH(int, which);
        QFETCH(bool, bj);
        QFETCH(QString, a5);
        QFETCH(int, days);
        QFETCH(QString, base);
        QFETCH(QString, fee);
        // Two-decimal rounding leaves amounts such as 1.20 as they are, so a difference from the
        // computed fee can only come from the minimum.
        QCOMPARE(ComputeLateFee(money(base), days, parameters(bj, a5), RoundingPair::twoDecimals(), policy(which)),
                 money(fee));
    }

    // The rule for one bill of April 2010 (due 24 May 2010) with fees adding up to 80.00.
    void billAroundTheDueDate_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QDate>("asOf");
        QTest::addColumn<int>("exempt");
        QTest::addColumn<bool>("bj");
        QTest::addColumn<bool>("cnj");
        QTest::addColumn<int>("cnjts");
        QTest::addColumn<QString>("cnje");
        QTest::addColumn<QString>("zje");

        // Billing month 4 plus one month is May, and the count starts on day 25, so the 24th is
        // the last day without a fee.
        const QDate due(2010, 5, 24);
        QTest::newRow("due today") << int(Counter) << due << 0 << true << false << 0 << u"0"_s << u"80.00"_s;
        QTest::newRow("not yet due") << int(Counter) << due.addDays(-4) << 0 << true << false << 0 << u"0"_s
                                     << u"80.00"_s;
        // 80.00 × 1 × 0.003 = 0.24; with `bj` on, the next row lifts this to 5.00 and the total to
        // 85.00.
        QTest::newRow("one day") << int(Counter) << due.addDays(1) << 0 << false << false << 1 << u"0.24"_s
                                 << u"80.24"_s;
        QTest::newRow("one day, minimum") << int(Counter) << due.addDays(1) << 0 << true << false << 1 << u"5.00"_s
                                          << u"85.00"_s;
        QTest::newRow("ten days") << int(Counter) << due.addDays(10) << 0 << false << false << 10 << u"2.40"_s
                                  << u"82.40"_s;
        QTest::newRow("exempt days subtracted") << int(Counter) << due.addDays(10) << 3 << false << false << 7
                                                << u"1.68"_s << u"81.68"_s;
        // With no day left after the exemption the bill counts as not overdue, so even the minimum
        // is not charged. More exempt days than overdue ones stop at 0 instead of giving a
        // negative count.
        QTest::newRow("exempt days equal to the overdue days") << int(Counter) << due.addDays(10) << 10 << true
                                                               << false << 0 << u"0"_s << u"80.00"_s;
        QTest::newRow("more exempt days than overdue days") << int(Counter) << due.addDays(10) << 12 << true
                                                            << false << 0 << u"0"_s << u"80.00"_s;
        QTest::newRow("exempt days before the due date") << int(Counter) << due.addDays(-5) << 3 << true << false
                                                         << 0 << u"0"_s << u"80.00"_s;
        // cnj marks a fee that is fixed: 9.99 and the stored total of 89.99 are kept, and the 2.40
        // that ten days would cost is not used. The days shown are the 10 counted, not the stored
        // 33.
        QTest::newRow("fixed late fee kept, days counted") << int(Counter) << due.addDays(10) << 0 << true << true
                                                           << 10 << u"9.99"_s << u"89.99"_s;
        QTest::newRow("bank export ignores exempt days") << int(BankTicked) << due.addDays(10) << 3 << false
                                                         << false << 10 << u"2.40"_s << u"82.40"_s;
        // The bill is ten days overdue and the minimum is on, yet the unticked export gives no fee
        // and counts no days.
        QTest::newRow("bank export unticked charges none") << int(BankUnticked) << due.addDays(10) << 0 << true
                                                           << false << 0 << u"0"_s << u"80.00"_s;
        // A fixed fee keeps its stored days everywhere but at the counter, which shows the days counted.
        QTest::newRow("bank export unticked keeps a fixed fee") << int(BankUnticked) << due.addDays(10) << 0
                                                                << true << true << 33 << u"9.99"_s << u"89.99"_s;
        QTest::newRow("bank export keeps a fixed fee and its days") << int(BankTicked) << due.addDays(10) << 0
                                                                    << true << true << 33 << u"9.99"_s
                                                                    << u"89.99"_s;
        QTest::newRow("continuous printing keeps a fixed fee and its days")
            << int(Continuous) << due.addDays(10) << 0 << true << true << 33 << u"9.99"_s << u"89.99"_s;
        QTest::newRow("arrears report keeps a fixed fee and its days")
            << int(ArrearsReport) << due.addDays(10) << 0 << true << true << 33 << u"9.99"_s << u"89.99"_s;
        QTest::newRow("procedures keep a fixed fee and its days")
            << int(Procedures) << due.addDays(10) << 0 << true << true << 33 << u"9.99"_s << u"89.99"_s;
        // Three exempt days would wipe out the single overdue day. It still counts, which shows
        // that this policy leaves them aside; the arrears report below does so too but does apply
        // the minimum.
        QTest::newRow("continuous printing: no exempt days, no minimum")
            << int(Continuous) << due.addDays(1) << 3 << true << false << 1 << u"0.24"_s << u"80.24"_s;
        QTest::newRow("arrears report: no exempt days") << int(ArrearsReport) << due.addDays(1) << 3 << true
                                                        << false << 1 << u"5.00"_s << u"85.00"_s;
    }
    void billAroundTheDueDate()
    {
        QFETCH(int, which);
        QFETCH(QDate, asOf);
        QFETCH(int, exempt);
        QFETCH(bool, bj);
        QFETCH(bool, cnj);
        QFETCH(int, cnjts);
        QFETCH(QString, cnje);
        QFETCH(QString, zje);
        LateFeeBill bill;
        bill.cyear = 2010;
        bill.cmonth = 4;
        bill.cbrq = QDate(2010, 4, 10);
        bill.sfje = money(u"60.00"_s);
        bill.pwje = money(u"10.00"_s);
        bill.wwf = money(u"4.00"_s);
        bill.qt1 = money(u"6.00"_s);
        bill.cnj = cnj;
        // These are values no row would compute: 33 days, 9.99 and 89.99 turn up in a result only
        // if they were taken over from the bill.
        bill.cnjts = 33;
        bill.cnje = money(u"9.99"_s);
        bill.zje = money(u"89.99"_s);
        const Checked<LateFeeResult> r =
            lateFeeForBill(bill, parameters(bj), RoundingPair::twoDecimals(), policy(which), asOf, exempt);
        QVERIFY2(r.isOk(), qPrintable(r.error()));
        QCOMPARE(r->cnjts, cnjts);
        QCOMPARE(r->cnje, money(cnje));
        QCOMPARE(r->zje, money(zje));
    }

    // The single-customer query's estimate: from day `a1` of the reading month, water fee only,
    // one decimal halves up, exempt days subtracted, no minimum.
    void singleCustomerEstimate_data()
    {
        QTest::addColumn<QString>("sfje");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QDate>("asOf");
        QTest::addColumn<int>("exempt");
        QTest::addColumn<int>("cnjts");
        QTest::addColumn<QString>("cnje");

        // Day 25 of April is day 0, so 26 April is the first day counted and 5 May the tenth:
        // 100.00 × 10 × 0.003 = 3.00.
        QTest::newRow("10 days") << u"100.00"_s << u"0.003"_s << QDate(2010, 5, 5) << 0 << 10 << u"3.0"_s;
        QTest::newRow("7 days, 0.69993") << u"33.33"_s << u"0.003"_s << QDate(2010, 5, 2) << 0 << 7 << u"0.7"_s;
        QTest::newRow("exempt days") << u"100.00"_s << u"0.003"_s << QDate(2010, 5, 5) << 4 << 6 << u"1.8"_s;
        QTest::newRow("exempt days beyond the overdue days") << u"100.00"_s << u"0.003"_s << QDate(2010, 5, 5)
                                                             << 11 << 0 << u"0"_s;
        // 50.00 × 0.001 = 0.05 is half a tenth and goes up to 0.1; 49.99 gives 0.04999 and drops
        // to 0.
        QTest::newRow("exact half goes up") << u"50.00"_s << u"0.001"_s << QDate(2010, 4, 26) << 0 << 1 << u"0.1"_s;
        QTest::newRow("just below half") << u"49.99"_s << u"0.001"_s << QDate(2010, 4, 26) << 0 << 1 << u"0"_s;
        // 11.60 × 25 × 0.005 = 1.45 exactly in decimal; as a binary real 11.60 lies just below, so the
        // estimate, formed in binary as it always was, cuts it to 1.4.
        QTest::newRow("binary half just below") << u"11.60"_s << u"0.005"_s << QDate(2010, 5, 20) << 0 << 25
                                                << u"1.4"_s;
        QTest::newRow("binary half above") << u"12.40"_s << u"0.005"_s << QDate(2010, 5, 20) << 0 << 25
                                           << u"1.6"_s;
    }
    void singleCustomerEstimate()
    {
        QFETCH(QString, sfje);
        QFETCH(QString, rate);
        QFETCH(QDate, asOf);
        QFETCH(int, exempt);
        QFETCH(int, cnjts);
        QFETCH(QString, cnje);
        LateFeeBill bill;
        bill.cyear = 2010;
        bill.cmonth = 3; // the billing month plays no part here
        bill.cbrq = QDate(2010, 4, 10);
        bill.sfje = money(sfje);
        // These three parts, 20.00 together, must stay out of the fee but enter the total: with
        // 100.00 of water fee and 10 days, the fee is 3.00 and the total 123.00.
        bill.pwje = money(u"10"_s);
        bill.wwf = money(u"5"_s);
        bill.qt1 = money(u"5"_s);
        bill.cnjts = 77;
        // The minimum is switched on at 50, far above any estimate here, so a policy that applied
        // it to an overdue bill would show at once.
        LateFeeParameters p = parameters(true, u"50"_s);
        p.a2 = money(rate);
        const Checked<LateFeeResult> r =
            lateFeeForBill(bill, p, RoundingPair::twoDecimals(), LateFeePolicy::singleCustomerQuery(), asOf, exempt);
        QVERIFY2(r.isOk(), qPrintable(r.error()));
        QCOMPARE(r->cnje, money(cnje));
        QCOMPARE(r->zje, bill.sfje + bill.pwje + bill.wwf + bill.qt1 + money(cnje));
        // The estimate replaces the fee and the total only; the days it counted are these.
        QCOMPARE(r->cnjts, 77);
        // The same estimate is run again with one setting changed, to bring out the day count that
        // the query itself leaves at the stored 77.
        LateFeePolicy counting = LateFeePolicy::singleCustomerQuery();
        counting.daysShown = LateFeeDaysShown::Counted;
        QCOMPARE(lateFeeForBill(bill, p, RoundingPair::twoDecimals(), counting, asOf, exempt)->cnjts, cnjts);
    }

    // The arrears lists computed in the database round half away from zero on the exact product, to
    // the decimals of `syscs1` '011', 0 or no row meaning one decimal.
    void procedureRounding_data()
    {
        QTest::addColumn<int>("cs"); // -1: no row
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("fee");
        // Rate 0.001 and one day turn a base of 250 into 0.25. A missing row means one decimal for
        // these lists, whereas the login pair reads it as whole yuan.
        QTest::newRow("no row: one decimal") << -1 << u"250"_s << u"0.3"_s;
        QTest::newRow("0: one decimal") << 0 << u"250"_s << u"0.3"_s;
        // 0.24 goes down to 0.2 here, while the login pair makes 0.3 of the same amount: the two
        // rules must not be swapped.
        QTest::newRow("1: one decimal") << 1 << u"240"_s << u"0.2"_s;
        QTest::newRow("2: two decimals") << 2 << u"245"_s << u"0.25"_s;
        // -0.25 moves away from zero to -0.3; rounding halves towards the larger number would give
        // -0.2.
        QTest::newRow("half away from zero, negative") << 1 << u"-250"_s << u"-0.3"_s;
    }
    void procedureRounding()
    {
        QFETCH(int, cs);
        QFETCH(QString, base);
        QFETCH(QString, fee);
        LateFeeParameters p = parameters();
        p.a2 = money(u"0.001"_s);
        // This local hides the policy() helper, whose Procedures entry is fixed at two decimals
        // and could not follow `cs`.
        const LateFeePolicy policy = LateFeePolicy::arrearsProcedures(cs < 0 ? std::nullopt : std::optional<int>(cs));
        // The login pair must not matter.
        QCOMPARE(ComputeLateFee(money(base), 1, p, RoundingPair::wholeYuan(), policy), money(fee));
    }

    void unusableParametersGiveAMessage_data()
    {
        QTest::addColumn<QString>("a1");
        QTest::addColumn<int>("a3");
        QTest::addColumn<int>("which");
        // The day is held as text, so it can be out of range, empty or not a number; each of these
        // is refused, as is a negative number of months.
        QTest::newRow("day 0") << u"0"_s << 1 << int(Counter);
        QTest::newRow("day 32") << u"32"_s << 1 << int(Counter);
        QTest::newRow("no day") << QString() << 1 << int(BankTicked);
        QTest::newRow("negative months") << u"25"_s << -1 << int(ArrearsReport);
        QTest::newRow("query anchored on the reading month") << u"x"_s << 1 << int(SingleCustomer);
    }
    void unusableParametersGiveAMessage()
    {
        QFETCH(QString, a1);
        QFETCH(int, a3);
        QFETCH(int, which);
        LateFeeParameters p = parameters();
        p.a1 = a1;
        p.a3 = a3;
        LateFeeBill bill;
        bill.cyear = 2010;
        bill.cmonth = 4;
        bill.cbrq = QDate(2010, 4, 10);
        bill.sfje = money(u"80"_s);
        const Checked<LateFeeResult> r =
            lateFeeForBill(bill, p, RoundingPair::twoDecimals(), policy(which), QDate(2010, 6, 1));
        QVERIFY(!r.isOk());
        QCOMPARE(r.error(), u"滞纳金参数设置有误，请检查！"_s);
        // Without a fee to charge, the parameters are not needed.
        QVERIFY(lateFeeForBill(bill, p, RoundingPair::twoDecimals(), LateFeePolicy::bankExport(false),
                               QDate(2010, 6, 1))
                    .isOk());
    }

    void editingLimit_data()
    {
        QTest::addColumn<QString>("sum");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("allowed");
        // The limit itself is still allowed: 20 passes at a limit of 20 and 20.01 does not. A
        // credit lies below 0 and passes.
        QTest::newRow("nothing owed, limit 0") << u"0"_s << 0 << true;
        QTest::newRow("a cent over limit 0") << u"0.01"_s << 0 << false;
        QTest::newRow("credit, limit 0") << u"-3"_s << 0 << true;
        QTest::newRow("equal to the limit") << u"20"_s << 20 << true;
        QTest::newRow("above the limit") << u"20.01"_s << 20 << false;
    }
    void editingLimit()
    {
        QFETCH(QString, sum);
        QFETCH(int, limit);
        QFETCH(bool, allowed);
        QCOMPARE(mayAdjustLateFee(money(sum), limit), allowed);
    }

    void typedLateFee_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("amount"); // empty: refused
        QTest::newRow("whole") << u"12"_s << u"12"_s;
        QTest::newRow("one decimal") << u"3.5"_s << u"3.5"_s;
        QTest::newRow("two decimals") << u"0.25"_s << u"0.25"_s;
        QTest::newRow("blanks around") << u" 7.10 "_s << u"7.10"_s;
        QTest::newRow("leading point") << u".5"_s << u"0.5"_s;
        QTest::newRow("zero") << u"0"_s << u"0"_s;
        // A third decimal is refused rather than rounded away, so no typed amount is altered
        // silently.
        QTest::newRow("three decimals") << u"0.125"_s << QString();
        QTest::newRow("negative") << u"-1"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("point alone") << u"."_s << QString();
        QTest::newRow("letters") << u"1a"_s << QString();
        // A general number parser would read 1e3 as 1000; here the exponent makes the text
        // unusable, like any other letter.
        QTest::newRow("exponent") << u"1e3"_s << QString();
    }
    void typedLateFee()
    {
        QFETCH(QString, text);
        QFETCH(QString, amount);
        const std::optional<Money> got = parseTypedLateFee(text);
        // Presence is compared first, and the amount is read only when there is one: a refused
        // text holds no value to dereference.
        QCOMPARE(got.has_value(), !amount.isEmpty());
        if (got)
            QCOMPARE(*got, money(amount));
    }
};

QTEST_GUILESS_MAIN(TestLateFee)
#include "test_late_fee.moc"
