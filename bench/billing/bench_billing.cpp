// Computes a million bills and a million late fees and compares each run with a loop that only sums
// the same inputs, measured in the same run, so the ratios hold on any machine.

#include "charging/rules/late_fee.h"
#include "reading/billing/bill_computation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <random>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// One customer-month of inputs, kept small so a million of them fit in memory.
struct Sample
{
    int64_t previous;   // reading
    int64_t current;    // reading
    int64_t priceRaw;   // water price, ten-thousandths
    int64_t sewageRaw;  // sewage price
    int persons;
    // Indexes the 64 entries of `periods` in main without a bounds check there, so it has to stay
    // within 0 to 63.
    int period;         // index of the reading period
    bool tiered;
    int64_t feesRaw[4]; // sfje, pwje, wwf, qt1 of an unpaid bill
    int month;          // billing month
    int daysLate;       // as-of date past the due date (may be negative)
};

std::vector<Sample> makeSamples(int n)
{
    // The fixed seed gives repeated runs with the same build the same samples, which makes their
    // checksums comparable. All fields draw from this one generator, so adding, removing or
    // reordering a draw changes the values that follow.
    std::mt19937_64 rng(20120314);
    std::uniform_int_distribution<int64_t> reading(0, 9999), volume(0, 80), price(10000, 60000), cents(0, 20000);
    std::uniform_int_distribution<int> persons(0, 8), period(0, 63), month(1, 12), late(-20, 400), coin(0, 1);
    std::vector<Sample> s(static_cast<size_t>(n));
    for (Sample &x : s) {
        x.previous = reading(rng);
        // A previous reading of 9990 with a volume of 25 gives 10015, stored as 15, so the current
        // reading can be below the previous one.
        x.current = (x.previous + volume(rng)) % 10000; // some meters roll over
        x.priceRaw = price(rng);
        x.sewageRaw = price(rng) / 2;
        x.persons = persons(rng);
        x.period = period(rng);
        x.tiered = coin(rng) != 0;
        // Whole cents scaled to ten-thousandths: a draw of 20000 cents becomes 2000000, or 200
        // yuan.
        for (int64_t &f : x.feesRaw)
            f = cents(rng) * 100;
        x.month = month(rng);
        x.daysLate = late(rng);
    }
    return s;
}

struct Timing
{
    double ms;
    int64_t checksum;
};

// Runs `f` once and keeps its sum. The sum is stored before the clock is read, so the elapsed time
// covers the complete call.
template <typename F>
Timing timed(F &&f)
{
    QElapsedTimer t;
    t.start();
    const int64_t sum = f();
    return {double(t.nsecsElapsed()) / 1e6, sum};
}

} // namespace

// The samples, periods and rule parameters are all built before the first clock starts. Four
// passes then walk the same samples, and nothing is printed until the last has ended, so neither
// setup nor output enters a timing.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1'000'000;
    const std::vector<Sample> samples = makeSamples(n);

    // Reading periods of 20 to 45 days, some with a time of day.
    std::vector<std::pair<QDateTime, QDateTime>> periods;
    // For i = 27 the period starts on 22 March 2012 at 9:00 and ends 21 calendar days later, on 12
    // April at the start of the day.
    for (int i = 0; i < 64; ++i) {
        const QDate start = QDate(2012, 1, 1).addDays(i * 3);
        periods.emplace_back(QDateTime(start, QTime(i % 2 ? 9 : 0, 0)), start.addDays(20 + i % 26).startOfDay());
    }

    // The steps join without a gap: each begins at the amount where the one before ends (0, 20,
    // 30).
    TierLookup tiers;
    tiers.scheme = TierScheme{u"01"_s, Money::fromYuan(4), Money::fromYuan(5)};
    tiers.steps[0] = TierStep{u"01"_s, 1, Money(), Money::fromYuan(20), Money::fromYuan(1)};
    tiers.steps[1] = TierStep{u"01"_s, 2, Money::fromYuan(20), Money::fromYuan(30), Money::fromCents(150)};
    tiers.steps[2] = TierStep{u"01"_s, 3, Money::fromYuan(30), Money::fromYuan(9999999), Money::fromYuan(2)};
    const BillRules rules = BillRules::manualEntry(false);
    const LateFeeParameters parameters{u"25"_s, Money::fromRaw(30), 1, Money::fromYuan(1), true};
    const RoundingPair pair = RoundingPair::twoDecimals();
    const LateFeePolicy policy = LateFeePolicy::counter();

    // Baseline: read and add up exactly the inputs the rules read.
    const Timing baseline = timed([&] {
        int64_t sum = 0;
        for (const Sample &s : samples) {
            // Each field of the sample is read once, so the baseline carries the cost of walking
            // the whole array.
            sum += s.previous + s.current + s.priceRaw + s.sewageRaw + s.persons + s.period + int64_t(s.tiered);
            sum += s.feesRaw[0] + s.feesRaw[1] + s.feesRaw[2] + s.feesRaw[3] + s.month + s.daysLate;
        }
        return sum;
    });

    const Timing bills = timed([&] {
        int64_t sum = 0;
        // Inputs that are the same for all bills are set once here; the loop overwrites only those
        // taken from the sample.
        BillInputs in;
        in.kdjxz = Money::fromYuan(9999);
        in.minimumVolume = Money::fromYuan(3);
        in.wwfdj = Money::fromCents(30);
        in.pwbl = Money::fromCents(90);
        in.qt1 = Money::fromYuan(6);
        in.tiers = tiers;
        in.rounding = pair;
        for (const Sample &s : samples) {
            in.syxzds = Money::fromYuan(s.previous);
            in.byxzds = Money::fromYuan(s.current);
            in.price = Money::fromRaw(s.priceRaw);
            in.pwdj = Money::fromRaw(s.sewageRaw);
            in.rs = Money::fromYuan(s.persons);
            in.jtbj = s.tiered;
            in.scbrq = periods[size_t(s.period)].first;
            in.cbrq = periods[size_t(s.period)].second;
            // A new row for each sample, so no result of the previous bill carries over into the
            // next.
            BillRow row;
            row.bs = Money::fromYuan(1);
            computeBill(in, rules, row);
            sum += row.zje.raw();
        }
        return sum;
    });

    const Timing lateFees = timed([&] {
        int64_t sum = 0;
        LateFeeBill bill;
        bill.cyear = 2011;
        bill.cbrq = QDate(2011, 6, 10);
        for (const Sample &s : samples) {
            bill.cmonth = s.month;
            bill.sfje = Money::fromRaw(s.feesRaw[0]);
            bill.pwje = Money::fromRaw(s.feesRaw[1]);
            bill.wwf = Money::fromRaw(s.feesRaw[2]);
            bill.qt1 = Money::fromRaw(s.feesRaw[3]);
            // Counts from the 25th of the billing month: for March, -20 days gives 5 March 2011
            // and 400 days gives 28 April 2012.
            const QDate asOf = QDate(2011, s.month, 25).addDays(s.daysLate);
            // The remainder keeps the sign of `daysLate`, so the last argument runs from -6 to 6:
            // -20 gives -6 and 400 gives 1.
            const Checked<LateFeeResult> r = lateFeeForBill(bill, parameters, pair, policy, asOf, s.daysLate % 7);
            // A bill without a result adds 0 and the loop goes on, so it shows only in the
            // checksum.
            sum += r ? r->zje.raw() : 0;
        }
        return sum;
    });

    const Timing feesOnly = timed([&] {
        int64_t sum = 0;
        for (const Sample &s : samples) {
            const Money base = Money::fromRaw(s.feesRaw[0] + s.feesRaw[1] + s.feesRaw[2] + s.feesRaw[3]);
            // Days before the due date count as 0 here, since this pass calls the fee formula
            // directly, without the bill rule and its dates.
            sum += ComputeLateFee(base, std::max(s.daysLate, 0), parameters, pair, policy).raw();
        }
        return sum;
    });

    QTextStream out(stdout);
    out << "items: " << n << "\n";
    out << "baseline (sum of inputs): " << QString::number(baseline.ms, 'f', 2) << " ms\n";
    // Milliseconds times 1e6 are nanoseconds, so 50 ms over 1000000 items prints 50.0 ns each. The
    // lower bound on the baseline keeps the ratio from dividing by zero.
    const auto line = [&](const char *what, const Timing &t) {
        out << what << ": " << QString::number(t.ms, 'f', 2) << " ms, "
            << QString::number(t.ms * 1e6 / n, 'f', 1) << " ns each, ratio to baseline "
            << QString::number(t.ms / std::max(baseline.ms, 1e-6), 'f', 1) << "\n";
    };
    line("bills (whole chain)", bills);
    line("late fees (bill rule with due date)", lateFees);
    line("late fees (ComputeLateFee only)", feesOnly);
    // Printed so that no loop can be optimised away.
    out << "checksums: " << baseline.checksum << ' ' << bills.checksum << ' ' << lateFees.checksum << ' '
        << feesOnly.checksum << "\n";
    return 0;
}
