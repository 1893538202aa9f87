/*
 * Checks the arithmetic that turns meter readings into a water bill, from volumes through tier
 * split and fees to the total. Tables feed exact decimal strings to the steps computeVolumes,
 * CalcTiersAndFees, computeSewageFee and computeTotal, and to computeBill, which runs the chain in
 * one call. Prices, readings and schemes go in through BillInputs, BillRules picks the variant for
 * a window, and the results land in a BillRow that a later step reads again. A step reports
 * trouble through a returned set of issues, where an empty set means success, so what the row
 * still holds after a failure is checked too.
 */
#include "core/rules/money_testing.h"
#include "reading/billing/bill_computation.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using tapbill::test::money;

// Makes a set of issues known to Qt's meta-type system, so that it can be a column of the data
// tables and come back through QFETCH.
Q_DECLARE_METATYPE(tapbill::BillIssues)

namespace {

// tieredBill counts its days from here: 30 puts the reading on 31 March 2012, 0 gives a period
// without length and -3 a reading before its start.
const QDate PeriodStart(2012, 3, 1);

// The three-step scheme of the worked examples: 0-20 at 1.00, 20-30 at 1.50, from 30 at 2.00; its
// bounds hold for 4 persons, 5 cubic metres more per further person.
TierLookup scheme(const QString &rs = u"4"_s, const QString &sl = u"5"_s, const QString &st2 = u"20"_s)
{
    // Returned by value, so a test may drop a step or change a bound in its own copy. Level n sits
    // at steps[n - 1]. Raising or lowering st2 leaves the first step's end at 20, which is how the
    // tables make a gap or an overlap between the first two steps.
    TierLookup t;
    t.scheme = TierScheme{u"01"_s, money(rs), money(sl)};
    t.steps[0] = TierStep{u"01"_s, 1, money(u"0"_s), money(u"20"_s), money(u"1.00"_s)};
    t.steps[1] = TierStep{u"01"_s, 2, money(st2), money(u"30"_s), money(u"1.50"_s)};
    t.steps[2] = TierStep{u"01"_s, 3, money(u"30"_s), money(u"9999999999999"_s), money(u"2.00"_s)};
    return t;
}

// A tiered bill of a period of `days` days at the price 2.00, rounded to two decimals.
BillInputs tieredBill(int days, const QString &persons, const TierLookup &tiers = scheme())
{
    // Tiered billing is on and the sewage price is set to 0 rather than left empty, because an
    // empty price counts as a fault in the sewage step. Readings, ratio and surcharges stay unset;
    // a test that needs them adds them afterwards.
    BillInputs in;
    in.price = money(u"2.00"_s);
    in.pwdj = money(u"0"_s);
    in.jtbj = true;
    in.tiers = tiers;
    in.rs = money(persons);
    in.scbrq = PeriodStart.startOfDay();
    in.cbrq = PeriodStart.addDays(days).startOfDay();
    in.rounding = RoundingPair::twoDecimals();
    return in;
}

// Starts a bill at the billed volume, so that the tier and fee steps can be tested without
// readings. The other columns keep their defaults.
BillRow withVolume(const QString &sysl)
{
    BillRow row;
    row.sysl = money(sysl);
    return row;
}

} // namespace

// Slots named with _data fill the table for the slot of the same name, which then runs once per
// row with fresh inputs and a fresh bill row; nothing is carried from one row to the next. Amounts
// are written as strings to stay exact decimals. QVERIFY(!...) around a computing call expects an
// empty set of issues.
class TestBillComputation : public QObject
{
    Q_OBJECT
private slots:
    // Readings to metered, minimum and billed volume in manual entry.
    void entryVolumes_data()
    {
        QTest::addColumn<QString>("previous"); // empty: no reading
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("kdjxz");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<bool>("basicConsumption");
        QTest::addColumn<bool>("jtdtbj");
        QTest::addColumn<QString>("jmsy");
        QTest::addColumn<QString>("ysds");
        QTest::addColumn<QString>("jbxf");
        QTest::addColumn<QString>("sysl");
        QTest::addColumn<BillIssues>("issues");

        const BillIssues none;
        QTest::newRow("plain") << u"100"_s << u"117"_s << u"9999"_s << u"0"_s << false << false << u"0"_s
                               << u"17"_s << u"0"_s << u"17"_s << none;
        // Only a reading below the previous one rolls over. Were equality included, an unused
        // meter would be billed a full turn of 9999.
        QTest::newRow("equal readings are no roll-over")
            << u"100"_s << u"100"_s << u"9999"_s << u"0"_s << false << false << u"0"_s << u"0"_s << u"0"_s
            << u"0"_s << none;
        // The rest up to the limit plus the new reading: 9999 - 9990 + 5 = 14. No extra unit is
        // counted for the step from 9999 to 0.
        QTest::newRow("roll-over") << u"9990"_s << u"5"_s << u"9999"_s << u"0"_s << false << false << u"0"_s
                                   << u"14"_s << u"0"_s << u"14"_s << none;
        QTest::newRow("roll-over from the limit itself")
            << u"9999"_s << u"3"_s << u"9999"_s << u"0"_s << false << false << u"0"_s << u"3"_s << u"0"_s
            << u"3"_s << none;
        // A roll-over reading of 0 means that the meter has none, so the drop from 100 to 90 stays
        // a plain difference of -10 and is not refused.
        QTest::newRow("no roll-over reading gives a negative volume")
            << u"100"_s << u"90"_s << u"0"_s << u"0"_s << false << false << u"0"_s << u"-10"_s << u"0"_s
            << u"-10"_s << none;
        QTest::newRow("a minimum replaces a negative volume")
            << u"100"_s << u"90"_s << u"0"_s << u"5"_s << false << false << u"0"_s << u"5"_s << u"0"_s << u"5"_s
            << none;
        // Without basic consumption the minimum goes into the metered volume itself: 3 becomes 5,
        // jbxf stays 0, and the adjustment is added after the minimum, 5 + 1 = 6. Adding it before
        // would give 5.
        QTest::newRow("minimum raises the volume")
            << u"0"_s << u"3"_s << u"9999"_s << u"5"_s << false << false << u"1"_s << u"5"_s << u"0"_s << u"6"_s
            << none;
        // With basic consumption the metered 3 is kept and the minimum is recorded apart in jbxf.
        // The billed volume is the same as without it, 5 + 1 = 6, so just the place of the minimum
        // differs.
        QTest::newRow("basic consumption charges the minimum")
            << u"0"_s << u"3"_s << u"9999"_s << u"5"_s << true << true << u"1"_s << u"3"_s << u"5"_s << u"6"_s
            << none;
        // When the rule is on but the customer's flag is off, the minimum is dropped altogether
        // and not merely left out of jbxf: 3 + 1 = 4.
        QTest::newRow("basic consumption not for this customer")
            << u"0"_s << u"3"_s << u"9999"_s << u"5"_s << true << false << u"1"_s << u"3"_s << u"0"_s << u"4"_s
            << none;
        // The minimum has to be strictly above the metered volume to be recorded. At 5 against 5
        // jbxf stays 0.
        QTest::newRow("volume equal to the minimum")
            << u"0"_s << u"5"_s << u"9999"_s << u"5"_s << true << true << u"0"_s << u"5"_s << u"0"_s << u"5"_s
            << none;
        QTest::newRow("adjustment reduces") << u"0"_s << u"10"_s << u"9999"_s << u"0"_s << false << false
                                            << u"-2"_s << u"10"_s << u"0"_s << u"8"_s << none;
        QTest::newRow("empty readings count as 0")
            << QString() << QString() << u"9999"_s << u"0"_s << false << false << u"0"_s << u"0"_s << u"0"_s
            << u"0"_s << none;
        QTest::newRow("empty previous reading")
            << QString() << u"12"_s << u"9999"_s << u"0"_s << false << false << u"0"_s << u"12"_s << u"0"_s
            << u"12"_s << none;
        // Readings that cannot be are refused instead of turned into a volume.
        QTest::newRow("negative current reading")
            << u"100"_s << u"-5"_s << u"9999"_s << u"0"_s << false << false << u"0"_s << u"7"_s << u"7"_s
            << u"7"_s << BillIssues(BillIssue::NegativeReading);
        // Rolling over from 12000 with a limit of 9999 would give 9999 - 12000 + 5 = -1996, so the
        // reading is refused and the row is left untouched.
        QTest::newRow("previous reading above the roll-over reading")
            << u"12000"_s << u"5"_s << u"9999"_s << u"0"_s << false << false << u"0"_s << u"7"_s << u"7"_s
            << u"7"_s << BillIssues(BillIssue::RollOverBeyondLimit);
        // The limit matters only once the reading drops. 12000 to 12010 is an ordinary difference
        // of 10, although both lie above 9999.
        QTest::newRow("readings above the roll-over reading but not rolled over")
            << u"12000"_s << u"12010"_s << u"9999"_s << u"0"_s << false << false << u"0"_s << u"10"_s << u"0"_s
            << u"10"_s << none;
    }
    void entryVolumes()
    {
        QFETCH(QString, previous);
        QFETCH(QString, current);
        QFETCH(QString, kdjxz);
        QFETCH(QString, minimum);
        QFETCH(bool, basicConsumption);
        QFETCH(bool, jtdtbj);
        QFETCH(QString, jmsy);
        QFETCH(QString, ysds);
        QFETCH(QString, jbxf);
        QFETCH(QString, sysl);
        QFETCH(BillIssues, issues);

        BillInputs in;
        // An empty string leaves the optional reading unset, which is a different input from a
        // reading of 0 even though both count as 0.
        if (!previous.isEmpty())
            in.syxzds = money(previous);
        if (!current.isEmpty())
            in.byxzds = money(current);
        in.kdjxz = money(kdjxz);
        in.minimumVolume = money(minimum);
        in.jtdtbj = jtdtbj;
        in.jmsy = money(jmsy);
        // A refused reading leaves the row as it was (7 stands for "untouched").
        BillRow row;
        row.ysds = row.jbxf = row.sysl = money(u"7"_s);
        QCOMPARE(computeVolumes(in, BillRules::manualEntry(basicConsumption), row), issues);
        QCOMPARE(row.ysds, money(ysds));
        QCOMPARE(row.jbxf, money(jbxf));
        QCOMPARE(row.sysl, money(sysl));
    }

    // The volume rules of the bill grids and ledgers: no roll-over, and each its own minimum.
    void otherVolumeRules_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("billJbxf");
        QTest::addColumn<QString>("ysds");
        QTest::addColumn<QString>("sysl");
        const int ledger = int(VolumeRule::LedgerMinimum);
        const int both = int(VolumeRule::DifferenceToBoth);
        const int billed = int(VolumeRule::DifferenceToBilled);
        // The ledger takes its minimum from jbxf already in the row, not from the inputs. It lifts
        // the billed volume to 5 and leaves the metered 3 alone.
        QTest::newRow("ledger: minimum above the volume") << ledger << u"0"_s << u"3"_s << u"5"_s << u"3"_s << u"5"_s;
        QTest::newRow("ledger: volume above the minimum") << ledger << u"0"_s << u"8"_s << u"5"_s << u"8"_s << u"8"_s;
        // A minimum of 0 means none. Taking the larger of -6 and 0 would wrongly turn the negative
        // volume into 0.
        QTest::newRow("ledger: no minimum") << ledger << u"10"_s << u"4"_s << u"0"_s << u"-6"_s << u"-6"_s;
        // The minimum of 5 in the row is ignored here: metered and billed volume both become 4 -
        // 10 = -6.
        QTest::newRow("paid ledger sets both") << both << u"10"_s << u"4"_s << u"5"_s << u"-6"_s << u"-6"_s;
        // The 99 put into the row beforehand must survive, since this rule writes the billed
        // volume alone.
        QTest::newRow("grid leaves the metered volume") << billed << u"0"_s << u"3"_s << u"5"_s << u"99"_s << u"3"_s;
    }
    void otherVolumeRules()
    {
        QFETCH(int, rule);
        QFETCH(QString, previous);
        QFETCH(QString, current);
        QFETCH(QString, billJbxf);
        QFETCH(QString, ysds);
        QFETCH(QString, sysl);
        BillRules rules = BillRules::unpaidLedger();
        // The preset supplies a complete set of rules and just its volume rule is exchanged. The
        // rule travels through the table as an int and is turned back into the enum here.
        rules.volume = VolumeRule(rule);
        BillInputs in;
        in.syxzds = money(previous);
        in.byxzds = money(current);
        in.kdjxz = money(u"9999"_s); // never used here: the ledgers know no roll-over
        in.jmsy = money(u"2"_s);     // nor the adjustment, after a reading change
        BillRow row;
        row.ysds = money(u"99"_s);
        row.jbxf = money(billJbxf);
        QVERIFY(!computeVolumes(in, rules, row));
        QCOMPARE(row.ysds, money(ysds));
        QCOMPARE(row.sysl, money(sysl));
    }

    void adjustmentChanges()
    {
        QCOMPARE(entryBilledVolume(money(u"10"_s), money(u"0"_s), money(u"-2"_s)), money(u"8"_s));
        // The larger of metered volume and minimum is taken first and the adjustment added to it:
        // 5 + 1 = 6.
        QCOMPARE(entryBilledVolume(money(u"3"_s), money(u"5"_s), money(u"1"_s)), money(u"6"_s));
        QCOMPARE(ledgerBilledVolume(money(u"10"_s), money(u"2"_s)), std::optional<Money>(money(u"12"_s)));
        QCOMPARE(ledgerBilledVolume(money(u"0"_s), money(u"-2"_s)), std::optional<Money>(money(u"-2"_s)));
        // Volume and adjustment both 0 give no result at all, not a volume of 0, so a caller has
        // to handle the empty optional. A volume of 0 with an adjustment, as in the line above,
        // still yields a value.
        QCOMPARE(ledgerBilledVolume(money(u"0"_s), money(u"0"_s)), std::nullopt);
    }

    // The tier split of manual entry, prorated by the days of the period and the persons.
    void prorateTiers_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("schemeRs");
        QTest::addColumn<QString>("schemeSl");
        QTest::addColumn<QString>("persons");
        QTest::addColumn<QString>("st2");
        QTest::addColumn<QString>("sysl");
        QTest::addColumn<QString>("j1sl");
        QTest::addColumn<QString>("j2sl");
        QTest::addColumn<QString>("j3sl");

        // One person more than the scheme's 4 moves the bounds up by 5, from 20 and 30 to 25 and
        // 35. The 38 then split into 25, 35 - 25 = 10 and 38 - 35 = 3. The second step gets no
        // wider, it just moves.
        QTest::newRow("30 days, extra person") << 30 << u"4"_s << u"5"_s << u"5"_s << u"20"_s << u"38"_s
                                               << u"25"_s << u"10"_s << u"3"_s;
        // The bounds are scaled by 31/30 and kept to four decimals: 20 becomes 20.6667 and 30
        // becomes 31, which leaves 10.3333 for the second step and 40 - 31 = 9 for the third.
        QTest::newRow("31 days") << 31 << u"4"_s << u"5"_s << u"4"_s << u"20"_s << u"40"_s << u"20.6667"_s
                                 << u"10.3333"_s << u"9"_s;
        QTest::newRow("29 days") << 29 << u"4"_s << u"5"_s << u"4"_s << u"20"_s << u"40"_s << u"19.3333"_s
                                 << u"9.6667"_s << u"11"_s;
        // A scheme for 0 persons changes the meaning of its bounds: they hold per person and are
        // multiplied, 20 × 3 = 60 and 30 × 3 = 90. The 5 for further persons plays no part, or the
        // first step would end higher than 60.
        QTest::newRow("per person") << 30 << u"0"_s << u"5"_s << u"3"_s << u"20"_s << u"70"_s << u"60"_s
                                    << u"10"_s << u"0"_s;
        // Multiplying by 0 persons brings the bounds down to 0, so the whole volume falls into the
        // dearest step. There is no fallback to one person.
        QTest::newRow("per person, no persons") << 30 << u"0"_s << u"5"_s << u"0"_s << u"20"_s << u"70"_s
                                                << u"0"_s << u"0"_s << u"70"_s;
        // The extra volume is always divided by 30 and multiplied by the days.
        QTest::newRow("15 days, extra persons") << 15 << u"4"_s << u"3"_s << u"6"_s << u"20"_s << u"20"_s
                                                << u"13"_s << u"5"_s << u"2"_s;
        QTest::newRow("volume equal to the first limit") << 30 << u"4"_s << u"5"_s << u"4"_s << u"20"_s
                                                         << u"20"_s << u"20"_s << u"0"_s << u"0"_s;
        QTest::newRow("volume equal to the third start") << 30 << u"4"_s << u"5"_s << u"4"_s << u"20"_s
                                                         << u"30"_s << u"20"_s << u"10"_s << u"0"_s;
        // The first step ends at 20 and the second starts at 25, so 22 - 25 would be -3 and is
        // held at 0. The 2 in the gap belong to no step, and the split adds up to 20 instead of
        // 22.
        QTest::newRow("second start above the volume is no negative")
            << 30 << u"4"_s << u"5"_s << u"4"_s << u"25"_s << u"22"_s << u"20"_s << u"0"_s << u"0"_s;
        // Steps are read independently: an overlap shows in the split, which then exceeds the volume.
        QTest::newRow("overlapping steps") << 30 << u"4"_s << u"5"_s << u"4"_s << u"15"_s << u"40"_s << u"20"_s
                                           << u"15"_s << u"10"_s;
        // A negative volume is credited in full at the first step instead of being cut to 0.
        QTest::newRow("negative volume") << 30 << u"4"_s << u"5"_s << u"4"_s << u"20"_s << u"-10"_s << u"-10"_s
                                         << u"0"_s << u"0"_s;
    }
    void prorateTiers()
    {
        QFETCH(int, days);
        QFETCH(QString, schemeRs);
        QFETCH(QString, schemeSl);
        QFETCH(QString, persons);
        QFETCH(QString, st2);
        QFETCH(QString, sysl);
        QFETCH(QString, j1sl);
        QFETCH(QString, j2sl);
        QFETCH(QString, j3sl);
        const BillInputs in = tieredBill(days, persons, scheme(schemeRs, schemeSl, st2));
        BillRow row = withVolume(sysl);
        QVERIFY(!CalcTiersAndFees(in, BillRules::manualEntry(false), row));
        QCOMPARE(row.j1sl, money(j1sl));
        QCOMPARE(row.j2sl, money(j2sl));
        QCOMPARE(row.j3sl, money(j3sl));
        // The multipliers are copied from the steps even where a step gets no volume, so the bill
        // shows the scheme it was computed with.
        QCOMPARE(row.j1bl, money(u"1.00"_s));
        QCOMPARE(row.j2bl, money(u"1.50"_s));
        QCOMPARE(row.j3bl, money(u"2.00"_s));
    }

    // Water fees of manual entry and the ledgers, with the bills' rounding pair.
    void waterFee_data()
    {
        QTest::addColumn<bool>("tiered");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("sysl");
        QTest::addColumn<QString>("bs");
        QTest::addColumn<int>("cs"); // syscs1 '004'
        QTest::addColumn<QString>("sfje");
        QTest::addColumn<QString>("bsAfter");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("persons");

        // 2.35 × 17 = 39.95, which becomes 40.0 at one decimal.
        QTest::newRow("plain") << false << u"2.35"_s << u"17"_s << u"1"_s << 1 << u"40.0"_s << u"1"_s << 30
                               << u"5"_s;
        QTest::newRow("plain with multiplier") << false << u"1.85"_s << u"23"_s << u"2"_s << 2 << u"85.10"_s
                                               << u"2"_s << 30 << u"5"_s;
        // A multiplier of 0 or below would erase or reverse the fee. It is replaced by 1, and the
        // 1 is written back to the row, which bsAfter checks.
        QTest::newRow("multiplier 0 becomes 1") << false << u"1.85"_s << u"23"_s << u"0"_s << 2 << u"42.55"_s
                                                << u"1"_s << 30 << u"5"_s;
        QTest::newRow("negative multiplier becomes 1") << false << u"1.85"_s << u"23"_s << u"-2"_s << 2
                                                       << u"42.55"_s << u"1"_s << 30 << u"5"_s;
        // 12.40 and 144.40 both reach a half once the pair's 0.1 is added, yet one goes to 13 and
        // the other to 144. Rounding the decimal values half up would give 145 for the second, and
        // half to even 12 for the first, so a replacement of the rounding has to satisfy both
        // rows.
        QTest::newRow("whole yuan on the point") << false << u"12.40"_s << u"1"_s << u"1"_s << 0 << u"13"_s
                                                 << u"1"_s << 30 << u"5"_s;
        QTest::newRow("whole yuan tie to even") << false << u"144.40"_s << u"1"_s << u"1"_s << 0 << u"144"_s
                                                << u"1"_s << 30 << u"5"_s;
        QTest::newRow("whole yuan below the point") << false << u"12.39"_s << u"1"_s << u"1"_s << 0 << u"12"_s
                                                    << u"1"_s << 30 << u"5"_s;
        QTest::newRow("tiered, extra person") << true << u"2.00"_s << u"38"_s << u"1"_s << 2 << u"92.00"_s
                                              << u"1"_s << 30 << u"5"_s;
        // The split of 38 is 25, 10 and 3 at 2.00 × 1.00, 2.00 × 1.50 and 2.00 × 2.00, so 50 + 30
        // + 12 = 92. With the multiplier of 2 it would be 184. A tiered bill neither uses bs nor
        // resets it.
        QTest::newRow("tiered ignores the multiplier") << true << u"2.00"_s << u"38"_s << u"2"_s << 2
                                                       << u"92.00"_s << u"2"_s << 30 << u"5"_s;
        // 20.6667 × 2 + 10.3333 × 3 + 9 × 4 = 108.3333 on the four-decimal tier volumes.
        QTest::newRow("tiered, 31 days") << true << u"2.00"_s << u"40"_s << u"1"_s << 2 << u"108.33"_s << u"1"_s
                                         << 31 << u"4"_s;
    }
    void waterFee()
    {
        QFETCH(bool, tiered);
        QFETCH(QString, price);
        QFETCH(QString, sysl);
        QFETCH(QString, bs);
        QFETCH(int, cs);
        QFETCH(QString, sfje);
        QFETCH(QString, bsAfter);
        QFETCH(int, days);
        QFETCH(QString, persons);
        BillInputs in = tieredBill(days, persons);
        in.jtbj = tiered;
        in.price = money(price);
        in.rounding = RoundingPair::fromParameter(cs);
        BillRow row = withVolume(sysl);
        row.bs = money(bs);
        QVERIFY(!CalcTiersAndFees(in, BillRules::manualEntry(false), row));
        QCOMPARE(row.sfje, money(sfje));
        QCOMPARE(row.bs, money(bsAfter));
    }

    void tieredFeeOnFourDecimalVolumes()
    {
        // 31 days: 20.6667 × 2 + 10.3333 × 3 + 9 × 4 = 108.3333, not the 108.34 that two-decimal
        // volumes would give.
        const BillInputs in = tieredBill(31, u"4"_s);
        BillRow row = withVolume(u"40"_s);
        QVERIFY(!CalcTiersAndFees(in, BillRules::manualEntry(false), row));
        QCOMPARE(row.sfje, money(u"108.33"_s));
    }

    void sanitationFee_data()
    {
        QTest::addColumn<int>("cs");
        QTest::addColumn<bool>("tiered");
        QTest::addColumn<QString>("wwf");
        // 0.30 × 17 = 5.10 is the amount behind these rows; they differ in the rounding parameter
        // and in whether the bill is tiered.
        QTest::newRow("whole yuan") << 0 << false << u"5"_s;
        QTest::newRow("one decimal") << 1 << false << u"5.1"_s;
        QTest::newRow("two decimals") << 2 << false << u"5.10"_s;
        QTest::newRow("also on tiered bills") << 2 << true << u"5.10"_s;
    }
    void sanitationFee()
    {
        QFETCH(int, cs);
        QFETCH(bool, tiered);
        QFETCH(QString, wwf);
        BillInputs in = tieredBill(30, u"4"_s);
        in.jtbj = tiered;
        in.wwfdj = money(u"0.30"_s);
        in.rounding = RoundingPair::fromParameter(cs);
        BillRow row = withVolume(u"17"_s);
        row.bs = money(u"3"_s); // never enters the sanitation fee
        QVERIFY(!CalcTiersAndFees(in, BillRules::manualEntry(false), row));
        QCOMPARE(row.wwf, money(wwf));
    }

    void sewageFee_data()
    {
        QTest::addColumn<int>("branch");
        QTest::addColumn<QString>("pwdj");
        QTest::addColumn<QString>("sysl");
        QTest::addColumn<QString>("ratio"); // empty: class not in the list
        QTest::addColumn<QString>("pwje");
        const int nonZero = int(SewageBranch::RatioNonZero);
        const int found = int(SewageBranch::ClassFound);
        // 0.80 × 17 × 0.9 = 12.24, and the 0.01 added to a fee with a ratio makes it 12.25. That
        // tie goes to the even 12.2, where half up would give 12.3.
        QTest::newRow("ratio, tie to even") << nonZero << u"0.80"_s << u"17"_s << u"0.9"_s << u"12.2"_s;
        // 0.50 × 20 × 1.234 = 12.34 would round to 12.3. The added 0.01 makes it 12.35 and the
        // result 12.4.
        QTest::newRow("ratio, 0.01 added") << nonZero << u"0.50"_s << u"20"_s << u"1.234"_s << u"12.4"_s;
        QTest::newRow("no ratio") << nonZero << u"0.80"_s << u"17"_s << QString() << u"13.6"_s;
        QTest::newRow("no ratio, half up") << nonZero << u"0.75"_s << u"17"_s << QString() << u"12.8"_s;
        // This branch asks whether the ratio differs from 0, so a listed ratio of 0 is treated
        // like a missing one: 0.75 × 17 = 12.75, rounded to 12.8.
        QTest::newRow("entry: ratio 0 charges the full volume") << nonZero << u"0.75"_s << u"17"_s << u"0"_s
                                                                << u"12.8"_s;
        // The other branch asks whether the class is in the list. A ratio of 0 is then a real
        // factor and wipes out the fee; the added 0.01 is lost in rounding to one decimal.
        QTest::newRow("ledger: class with ratio 0 charges nothing") << found << u"0.75"_s << u"17"_s << u"0"_s
                                                                    << u"0"_s;
        // With a ratio of 1 the added 0.01 is all that separates this row from the next one:
        // 12.35375 gives 12.4, while the unknown class rounds the bare 12.34375 to 12.3.
        QTest::newRow("ledger: class found, 0.01 added") << found << u"12.34375"_s << u"1"_s << u"1"_s
                                                         << u"12.4"_s;
        QTest::newRow("ledger: unknown class") << found << u"12.34375"_s << u"1"_s << QString() << u"12.3"_s;
        // -12.75 becomes -12.7 and not -12.8, as when 0.05 is added and the rest cut off. A
        // rounding that works on the absolute value would change credits.
        QTest::newRow("negative volume cut towards zero") << found << u"0.75"_s << u"-17"_s << QString()
                                                          << u"-12.7"_s;
    }
    void sewageFee()
    {
        QFETCH(int, branch);
        QFETCH(QString, pwdj);
        QFETCH(QString, sysl);
        QFETCH(QString, ratio);
        QFETCH(QString, pwje);
        BillRules rules = BillRules::manualEntry(false);
        rules.sewage = SewageBranch(branch);
        BillInputs in;
        in.pwdj = money(pwdj);
        if (!ratio.isEmpty())
            in.pwbl = money(ratio);
        in.rounding = RoundingPair::wholeYuan(); // the sewage fee never uses the pair
        BillRow row = withVolume(sysl);
        QVERIFY(!computeSewageFee(in, rules, row));
        QCOMPARE(row.pwje, money(pwje));
    }

    void totals_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<QString>("zje");
        // sfje 92.00, pwje 12.2, wwf 5.10, qt1 6.00, cnje 1.50, wzhk 10
        QTest::newRow("manual entry") << 0 << u"115.30"_s;
        // qt1 is left out, while cnje and wzhk come in: 92.00 + 12.2 + 5.10 + 1.50 + 10 = 120.80.
        // Manual entry does the reverse and adds just the 6.00 of qt1 to the three fees, 115.30.
        QTest::newRow("bill grid: late fee and fine, no fixed sanitation") << 1 << u"120.80"_s;
        QTest::newRow("unpaid ledger: all") << 2 << u"126.80"_s;
        QTest::newRow("continuous ledger: no fixed sanitation") << 3 << u"120.80"_s;
    }
    void totals()
    {
        QFETCH(int, preset);
        QFETCH(QString, zje);
        // The preset column is an index into this array, so its order has to match the rows of
        // totals_data.
        const BillRules rules[] = {BillRules::manualEntry(false), BillRules::readingGrid(),
                                   BillRules::unpaidLedger(), BillRules::continuousLedger()};
        BillInputs in;
        in.qt1 = money(u"6.00"_s);
        in.cnje = money(u"1.50"_s);
        in.wzhk = money(u"10"_s);
        BillRow row;
        row.sfje = money(u"92.00"_s);
        row.pwje = money(u"12.2"_s);
        row.wwf = money(u"5.10"_s);
        computeTotal(in, rules[preset], row);
        QCOMPARE(row.zje, money(zje));
    }

    // The whole chain after a reading of manual entry, ending in the worked total.
    void wholeBill()
    {
        BillInputs in = tieredBill(30, u"5"_s);
        in.syxzds = money(u"100"_s);
        in.byxzds = money(u"138"_s);
        in.kdjxz = money(u"9999"_s);
        in.pwdj = money(u"0.80"_s);
        in.pwbl = money(u"0.9"_s);
        in.wwfdj = money(u"0.30"_s);
        in.qt1 = money(u"6.00"_s);
        BillRow row;
        QVERIFY(!computeBill(in, BillRules::manualEntry(false), row));
        QCOMPARE(row.ysds, money(u"38"_s));
        QCOMPARE(row.sysl, money(u"38"_s));
        QCOMPARE(row.sfje, money(u"92.00"_s));
        QCOMPARE(row.wwf, money(u"11.40"_s));
        QCOMPARE(row.pwje, money(u"27.4"_s)); // 0.80 × 38 × 0.9 = 27.36, + 0.01 → 27.37 → 27.4
        // The total adds the fees as already rounded: 92.00 + 27.4 + 11.40 + 6.00 = 136.80.
        QCOMPARE(row.zje, money(u"136.80"_s));
    }

    // What stops the chain, what stays and which message the operator sees.
    void failures_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("dropScheme");
        QTest::addColumn<int>("dropLevel"); // 0: none
        QTest::addColumn<bool>("noPrice");
        QTest::addColumn<bool>("noSewagePrice");
        QTest::addColumn<BillIssues>("issues");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("j1sl");
        QTest::addColumn<QString>("j3sl");
        QTest::addColumn<bool>("waterFeeKept");
        QTest::addColumn<bool>("sewageFeeKept");

        // A period of 0 days stops the tier step before the volume is split or the water fee
        // written. The sewage fee is still computed, because it needs no dates.
        QTest::newRow("reading date equal to the previous one")
            << 0 << false << 0 << false << false << BillIssues(BillIssue::PeriodNotPositive) << u"请检查抄表日期！"_s
            << u"0"_s << u"0"_s << true << false;
        QTest::newRow("reading date before the previous one")
            << -3 << false << 0 << false << false << BillIssues(BillIssue::PeriodNotPositive)
            << u"请检查抄表日期！"_s << u"0"_s << u"0"_s << true << false;
        // Without the scheme there is no allowance for the fifth person, so the bounds stay at 20
        // and 30 and the third step gets 38 - 30 = 8. The split is kept although the fee is not
        // computed.
        QTest::newRow("scheme missing") << 30 << true << 0 << false << false
                                        << BillIssues(BillIssue::TierSetupFault) << u"阶梯水价设置有问题，请检查！"_s
                                        << u"20"_s << u"8"_s << true << false;
        // The steps that exist are still split with the extra person's 5: 25 in the first and 38 -
        // 35 = 3 in the third. One missing step is enough to hold back the water fee.
        QTest::newRow("second step missing") << 30 << false << 2 << false << false
                                             << BillIssues(BillIssue::TierSetupFault)
                                             << u"阶梯水价设置有问题，请检查！"_s << u"25"_s << u"3"_s << true << false;
        // The price is not needed for the split, so the tier volumes are complete and just the
        // water fee keeps its old amount.
        QTest::newRow("no water price") << 30 << false << 0 << true << false
                                        << BillIssues(BillIssue::WaterPriceMissing) << u"水费单价没设置，请检查！"_s
                                        << u"25"_s << u"3"_s << true << false;
        // The reverse of the other rows: the water fee is computed and the old sewage fee stays.
        QTest::newRow("no sewage price") << 30 << false << 0 << false << true
                                         << BillIssues(BillIssue::SewagePriceMissing) << u"污处费单价没设置，请检查！"_s
                                         << u"25"_s << u"3"_s << false << true;
    }
    void failures()
    {
        QFETCH(int, days);
        QFETCH(bool, dropScheme);
        QFETCH(int, dropLevel);
        QFETCH(bool, noPrice);
        QFETCH(bool, noSewagePrice);
        QFETCH(BillIssues, issues);
        QFETCH(QString, message);
        QFETCH(QString, j1sl);
        QFETCH(QString, j3sl);
        QFETCH(bool, waterFeeKept);
        QFETCH(bool, sewageFeeKept);

        BillInputs in = tieredBill(days, u"5"_s);
        in.syxzds = money(u"100"_s);
        in.byxzds = money(u"138"_s);
        in.kdjxz = money(u"9999"_s);
        in.wwfdj = money(u"0.30"_s);
        in.pwdj = money(u"0.80"_s);
        in.qt1 = money(u"6.00"_s);
        if (dropScheme)
            in.tiers.scheme.reset();
        // The table counts levels from 1 and the steps from 0; level 0 stands for no step dropped.
        if (dropLevel)
            in.tiers.steps[size_t(dropLevel - 1)].reset();
        if (noPrice)
            in.price.reset();
        if (noSewagePrice)
            in.pwdj.reset();
        BillRow row;
        // Marker amounts that differ from the fees these inputs lead to. Finding one afterwards
        // shows that its step did not write the column.
        row.sfje = money(u"1.11"_s);
        row.wwf = money(u"2.22"_s);
        row.pwje = money(u"3.3"_s);
        row.j2sl = money(u"99"_s);

        const BillIssues got = computeBill(in, BillRules::manualEntry(false), row);
        QCOMPARE(got, issues);
        QCOMPARE(billIssueText(got), message);
        QCOMPARE(row.sysl, money(u"38"_s));
        QCOMPARE(row.j1sl, money(j1sl));
        QCOMPARE(row.j3sl, money(j3sl));
        // The multiplier of the missing step is written as 0, so no multiplier of an earlier
        // computation stays in the row.
        if (dropLevel == 2)
            QCOMPARE(row.j2bl, money(u"0"_s));
        QCOMPARE(row.sfje == money(u"1.11"_s), waterFeeKept);
        QCOMPARE(row.pwje == money(u"3.3"_s), sewageFeeKept);
        // After a bad period or tier setup the sanitation fee keeps its old amount too, since the
        // tier step ends before reaching it. For a missing price this test makes no statement
        // about wwf.
        if (issues & (BillIssue::PeriodNotPositive | BillIssue::TierSetupFault))
            QCOMPARE(row.wwf, money(u"2.22"_s));
        // The sewage fee and the total still follow the volume.
        QCOMPARE(row.zje, row.sfje + row.pwje + row.wwf + in.qt1);
    }

    // An empty previous reading date is 30 December 1899: tens of thousands of days, so every
    // scaled bound exceeds the volume.
    void emptyPreviousDateFillsTierOne()
    {
        BillInputs in = tieredBill(30, u"4"_s);
        in.scbrq = QDateTime();
        BillRow row = withVolume(u"70"_s);
        QVERIFY(!CalcTiersAndFees(in, BillRules::unpaidLedger(), row));
        QCOMPARE(row.j1sl, money(u"70"_s));
        QCOMPARE(row.j2sl, money(u"0"_s));
        QCOMPARE(row.j3sl, money(u"0"_s));
        // From 30 December 1899 to 31 March 2012 are 40999 days, so the first bound grows to about
        // 20 × 40999 / 30 = 27333, far above the 70 billed. An empty date is thus accepted as a
        // very long period and not reported as an issue.
        QVERIFY(periodDays(QDateTime(), QDate(2012, 3, 31).startOfDay()) > 40000.0f);
        // Noon on the 1st to midnight on the 31st is 29.5 days. The time of day counts, so whole
        // calendar days would scale the bounds differently.
        QCOMPARE(periodDays(QDateTime(QDate(2012, 3, 1), QTime(12, 0)), QDate(2012, 3, 31).startOfDay()), 29.5f);
    }

    // The unpaid ledger: bounds scaled to the reading month's reading days, then by the interval.
    void ledgerTiers_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("yts");
        QTest::addColumn<int>("cbts"); // yts 0 with cbts 0: no row
        QTest::addColumn<QString>("schemeRs");
        QTest::addColumn<QString>("persons");
        QTest::addColumn<QString>("sysl");
        QTest::addColumn<QString>("j1sl");
        QTest::addColumn<QString>("j2sl");

        QTest::newRow("30 days, no month row, per person") << 30 << 0 << 0 << u"0"_s << u"3"_s << u"25"_s
                                                           << u"25"_s << u"0"_s;
        QTest::newRow("31 days scales by the interval") << 31 << 0 << 0 << u"4"_s << u"4"_s << u"40"_s
                                                        << u"20.6667"_s << u"10.3333"_s;
        // Bounds are scaled by 28/31, the month's reading days over its days: 20 becomes 18.0645
        // and 30 becomes 27.0968, leaving 9.0323 for the second step. The interval of 30 days adds
        // no further change.
        QTest::newRow("month row of 28 reading days, 30 days") << 30 << 31 << 28 << u"4"_s << u"4"_s << u"40"_s
                                                               << u"18.0645"_s << u"9.0323"_s;
        // First 28/31, then 31/30. The second step's 9.0323, already held to four decimals, gives
        // 9.33338 and so 9.3334. Multiplying the exact factors in one go would give 9.3333, so the
        // order and the rounding in between show in the result.
        QTest::newRow("month row and interval both scale") << 31 << 31 << 28 << u"4"_s << u"4"_s << u"40"_s
                                                           << u"18.6667"_s << u"9.3334"_s;
        // yts is the divisor, so with 0 there the scaling is skipped and the bounds stay at 20 and
        // 30.
        QTest::newRow("a month of zero days scales nothing") << 30 << 0 << 28 << u"4"_s << u"4"_s << u"40"_s
                                                             << u"20"_s << u"10"_s;
    }
    void ledgerTiers()
    {
        QFETCH(int, days);
        QFETCH(int, yts);
        QFETCH(int, cbts);
        QFETCH(QString, schemeRs);
        QFETCH(QString, persons);
        QFETCH(QString, sysl);
        QFETCH(QString, j1sl);
        QFETCH(QString, j2sl);
        TierLookup tiers = scheme(schemeRs);
        // Applies to the per-person row: 10 × 3 persons = 30 lies above the 25 billed, and the
        // second start, 20 × 3 = 60, is not reached, so the volume stays in the first step.
        if (schemeRs == u"0"_s)
            tiers.steps[0]->ed = money(u"10"_s);
        BillInputs in = tieredBill(days, persons, tiers);
        // Either number is enough to create the month row, so 0 with 28 tests a row that exists
        // but has no days, as distinct from no row.
        if (yts || cbts)
            in.month = ReadingMonthDays{yts, cbts};
        BillRow row = withVolume(sysl);
        QVERIFY(!CalcTiersAndFees(in, BillRules::unpaidLedger(), row));
        QCOMPARE(row.j1sl, money(j1sl));
        QCOMPARE(row.j2sl, money(j2sl));
        // Manual entry never scales by the month row.
        BillRow entry = withVolume(sysl);
        QVERIFY(!CalcTiersAndFees(in, BillRules::manualEntry(false), entry));
        // Where the month row scales the ledger's bounds, manual entry has to arrive at another
        // first step: 20 against 18.0645 for 30 days.
        if (yts)
            QVERIFY(entry.j1sl != row.j1sl);
    }

    void ledgerRecomputesSanitationOnlyWhenUnpaid()
    {
        BillInputs in;
        in.price = money(u"12.35"_s);
        in.wwfdj = money(u"0.30"_s);
        in.scbrq = PeriodStart.startOfDay();
        in.cbrq = PeriodStart.addDays(30).startOfDay();
        in.rounding = RoundingPair::wholeYuan();
        BillRow unpaid = withVolume(u"1"_s);
        unpaid.wwf = money(u"9"_s);
        // Copied after wwf is set to 9, so both bills start out the same and differ just by the
        // rules applied to them.
        BillRow paid = unpaid;
        QVERIFY(!CalcTiersAndFees(in, BillRules::unpaidLedger(), unpaid));
        QVERIFY(!CalcTiersAndFees(in, BillRules::paidLedger(), paid));
        QCOMPARE(unpaid.sfje, money(u"12"_s)); // 12.35 → 12 with the pair (0.1, 1)
        QCOMPARE(paid.sfje, money(u"12"_s));
        // 0.30 × 1 plus the pair's 0.1 is 0.40 and rounds to 0, replacing the old 9. The paid
        // ledger computes the water fee anew as well but leaves the 9 in place.
        QCOMPARE(unpaid.wwf, money(u"0"_s));
        QCOMPARE(paid.wwf, money(u"9"_s));
        in.price = money(u"12.45"_s);
        QVERIFY(!CalcTiersAndFees(in, BillRules::unpaidLedger(), unpaid));
        // 12.45 + 0.1 = 12.55 rounds up to 13. The added 0.1 moves the turning point for whole
        // yuan down from .50 to about .40.
        QCOMPARE(unpaid.sfje, money(u"13"_s));
    }

    // The reading-data grid: bounds scaled to the reading month only, half a cent added, volumes cut
    // to cents when kept, the tiered fee rounded half up to one decimal.
    void gridTiers_data()
    {
        QTest::addColumn<QString>("schemeRs");
        QTest::addColumn<QString>("persons");
        QTest::addColumn<int>("yts");
        QTest::addColumn<int>("cbts");
        QTest::addColumn<QString>("st2");
        QTest::addColumn<QString>("sysl");
        QTest::addColumn<int>("storage");
        QTest::addColumn<QString>("j1sl");
        QTest::addColumn<QString>("j2sl");
        QTest::addColumn<QString>("j3sl");
        QTest::addColumn<QString>("sfje");
        const int four = int(TierStorage::FourDecimals);
        const int cut = int(TierStorage::CutToCents);

        // With 0 persons the bounds are 0, yet the added half cent shows as 0.005 in the first
        // step and 70.005 in the third. 0.005 × 2 + 70.005 × 4 = 280.03 still rounds to 280.0.
        QTest::newRow("per person, no persons") << u"0"_s << u"0"_s << 0 << 0 << u"20"_s << u"70"_s << four
                                                << u"0.005"_s << u"0"_s << u"70.005"_s << u"280.0"_s;
        QTest::newRow("per person, no persons, kept in cents") << u"0"_s << u"0"_s << 0 << 0 << u"20"_s
                                                               << u"70"_s << cut << u"0"_s << u"0"_s
                                                               << u"70"_s << u"280.0"_s;
        // At exactly 20 the second step already counts as reached and holds the bare half cent,
        // unlike manual entry, which gives 0 there. The split therefore adds up to 20.01.
        QTest::newRow("volume equal to the first bound") << u"4"_s << u"4"_s << 0 << 0 << u"20"_s << u"20"_s
                                                         << four << u"20.005"_s << u"0.005"_s << u"0"_s
                                                         << u"40.0"_s;
        // The second step starts at 20.003, above the volume, but the half cent outweighs the gap:
        // 20 - 20.003 + 0.005 = 0.002.
        QTest::newRow("volume just below the second start") << u"4"_s << u"4"_s << 0 << 0 << u"20.003"_s
                                                            << u"20"_s << four << u"20.005"_s << u"0.002"_s
                                                            << u"0"_s << u"40.0"_s;
        QTest::newRow("no month row: unscaled, extra person") << u"4"_s << u"5"_s << 0 << 0 << u"20"_s
                                                              << u"38"_s << cut << u"25"_s << u"10"_s
                                                              << u"3"_s << u"92.0"_s;
        // The fee is taken from the volumes after they are cut to cents: 18.06 × 2 + 9.03 × 3 +
        // 12.90 × 4 = 114.81, so 114.8. The uncut volumes would lead to 114.9.
        QTest::newRow("month of 28 reading days") << u"4"_s << u"4"_s << 31 << 28 << u"20"_s << u"40"_s << cut
                                                  << u"18.06"_s << u"9.03"_s << u"12.90"_s << u"114.8"_s;
        // Two further persons add 10 before the month's 15/30 is applied: (20 + 10) / 2 = 15 and
        // (30 + 10) / 2 = 20. Adding them after the scaling would give 20 and 25.
        QTest::newRow("extra persons scaled by the month") << u"4"_s << u"6"_s << 30 << 15 << u"20"_s
                                                           << u"20"_s << cut << u"15"_s << u"5"_s
                                                           << u"0"_s << u"45.0"_s;
        QTest::newRow("a month of zero days scales nothing") << u"4"_s << u"4"_s << 0 << 28 << u"20"_s
                                                             << u"40"_s << cut << u"20"_s << u"10"_s
                                                             << u"10"_s << u"110.0"_s;
        // -10 × 2 = -20, and half up to one decimal adds 0.05 and cuts -19.95 to -19.9. A negative
        // fee thus ends up 0.1 above its exact value.
        QTest::newRow("negative volume") << u"4"_s << u"4"_s << 0 << 0 << u"20"_s << u"-10"_s << cut << u"-10"_s
                                         << u"0"_s << u"0"_s << u"-19.9"_s;
    }
    void gridTiers()
    {
        QFETCH(QString, schemeRs);
        QFETCH(QString, persons);
        QFETCH(int, yts);
        QFETCH(int, cbts);
        QFETCH(QString, st2);
        QFETCH(QString, sysl);
        QFETCH(int, storage);
        QFETCH(QString, j1sl);
        QFETCH(QString, j2sl);
        QFETCH(QString, j3sl);
        QFETCH(QString, sfje);
        BillRules rules = BillRules::readingGrid();
        rules.tierStorage = TierStorage(storage);
        // The grid has no period check: the dates play no part.
        BillInputs in = tieredBill(0, persons, scheme(schemeRs, u"5"_s, st2));
        // Left unset when both numbers are 0, which is how the table asks for a bill without a
        // month row.
        if (yts || cbts)
            in.month = ReadingMonthDays{yts, cbts};
        BillRow row = withVolume(sysl);
        row.bs = money(u"3"_s);
        QVERIFY(!CalcTiersAndFees(in, rules, row));
        QCOMPARE(row.j1sl, money(j1sl));
        QCOMPARE(row.j2sl, money(j2sl));
        QCOMPARE(row.j3sl, money(j3sl));
        QCOMPARE(row.sfje, money(sfje));
        // Neither applied to the tiered fee nor changed in the row.
        QCOMPARE(row.bs, money(u"3"_s));
    }

    void gridPlainFeeIsUnrounded()
    {
        BillInputs in;
        in.price = money(u"2.345"_s);
        BillRow row = withVolume(u"17"_s);
        row.bs = money(u"2"_s);
        QVERIFY(!CalcTiersAndFees(in, BillRules::readingGrid(), row));
        // 2.345 × 17 = 39.865 keeps its third decimal. The multiplier of 2 is ignored here, while
        // manual entry would have applied it.
        QCOMPARE(row.sfje, money(u"39.865"_s));
    }

    // Multipliers with three decimals are kept as two-decimal columns keep them.
    void gridKeepsMultipliersInCents()
    {
        TierLookup tiers = scheme();
        tiers.steps[1]->bl = money(u"1.505"_s);
        BillInputs in = tieredBill(0, u"4"_s, tiers);
        BillRow row = withVolume(u"25"_s);
        QVERIFY(!CalcTiersAndFees(in, BillRules::readingGrid(), row));
        QCOMPARE(row.j2bl, money(u"1.50"_s));
        QCOMPARE(row.j2sl, money(u"5.00"_s));
        // With the full 1.505 the second step would cost 5 × 3.01 = 15.05 and the fee would round
        // to 55.1, so the result shows that the shortened multiplier is the one used.
        QCOMPARE(row.sfje, money(u"55.0"_s)); // 20 × 2 + 5 × 3
    }

    // Windows hold their schemes and steps in a catalog and look a bill's scheme up there.
    void catalogLookup()
    {
        TierCatalog catalog;
        const TierLookup full = scheme();
        catalog.addScheme(*full.scheme);
        // Each optional step is dereferenced, which is fine as long as scheme() fills all three
        // levels.
        for (const auto &step : full.steps)
            catalog.addStep(*step);
        catalog.addScheme(TierScheme{u"02"_s, money(u"0"_s), money(u"0"_s)});
        catalog.addStep(TierStep{u"02"_s, 1, money(u"0"_s), money(u"10"_s), money(u"1"_s)});
        // Level 2 is left out on purpose. The lookup has to put this step at index 2 and leave
        // index 1 empty instead of moving it up.
        catalog.addStep(TierStep{u"02"_s, 3, money(u"10"_s), money(u"99"_s), money(u"3"_s)});

        const TierLookup padded = catalog.lookup(u"01  "_s); // fixed-width codes come back padded
        QVERIFY(padded.scheme);
        QCOMPARE(padded.steps[1]->bl, money(u"1.50"_s));
        const TierLookup gap = catalog.lookup(u"02"_s);
        QVERIFY(gap.scheme && gap.steps[0] && !gap.steps[1] && gap.steps[2]);
        QVERIFY(!catalog.lookup(u"03"_s).scheme);
        // Trailing blanks are ignored in a code, but a shorter code must not find a longer one:
        // "0" is not taken for "01" or "02".
        QVERIFY(!catalog.lookup(u"0"_s).scheme); // no prefix matches

        // A scheme with a missing level is refused as a setup fault.
        BillInputs in = tieredBill(30, u"4"_s, gap);
        BillRow row = withVolume(u"20"_s);
        QCOMPARE(CalcTiersAndFees(in, BillRules::manualEntry(false), row), BillIssues(BillIssue::TierSetupFault));
    }

    void continuousLedgerRoundsWithThePair()
    {
        BillRules rules = BillRules::continuousLedger();
        // A period of 0 days is accepted under these rules, where manual entry would report it;
        // the bounds depend on the month row set next.
        BillInputs in = tieredBill(0, u"4"_s);
        in.month = ReadingMonthDays{31, 28};
        BillRow row = withVolume(u"40"_s);
        QVERIFY(!CalcTiersAndFees(in, rules, row));
        // 18.06 × 2 + 9.03 × 3 + 12.90 × 4 = 114.81 with the pair (0.001, 100)
        QCOMPARE(row.sfje, money(u"114.81"_s));
        in.jtbj = false;
        // On a plain bill the multiplier of 0 is raised to 1 and written back, as in manual entry.
        // The fee is 2.00 × 40 = 80.00, whereas the reading grid leaves the multiplier out.
        row.bs = money(u"0"_s);
        QVERIFY(!CalcTiersAndFees(in, rules, row));
        QCOMPARE(row.bs, money(u"1"_s));
        QCOMPARE(row.sfje, money(u"80.00"_s));
    }
};

// Runs the tests under a QCoreApplication, so they need no display. The include below brings in
// the meta-object code for the class, which Q_OBJECT requires when a class is declared in a source
// file.
QTEST_GUILESS_MAIN(TestBillComputation)
#include "test_bill_computation.moc"
