// The rules of tier schemes without a database: the bounds a household is shown, the average and the
// check of the persons, the survey mark, and how steps are completed and checked before saving.

#include "customers/tiers/tier_rules.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

using Bounds = QList<TierBounds>;
// Lets the bounds, and a QList of them, travel through QTest's data columns. It has to stand
// outside any namespace and before the first use as a column type.
Q_DECLARE_METATYPE(TierBounds)

namespace {

constexpr qint64 Open = kOpenUpperBound;
// Each step starts where the one before ends, and the last has no upper limit. Most bounds cases
// start from these steps.
const Bounds kStored{{0, 10}, {10, 20}, {20, Open}};

} // namespace

// Calls the rule functions directly with plain values, so each expected result can be worked out
// by hand from its data row.
class TestTierRules : public QObject
{
    Q_OBJECT
private slots:
    void householdBounds_data()
    {
        QTest::addColumn<Bounds>("stored");
        QTest::addColumn<qint64>("rs");
        QTest::addColumn<qint64>("sl");
        QTest::addColumn<qint64>("persons");
        QTest::addColumn<Bounds>("shown");

        // Two persons more than the scheme's 3, at 5 each, add 10: the bounds 10 and 20 become 20
        // and 30. The lower bound 0 and the open end do not move.
        QTest::newRow("5 persons on a scheme for 3 adding 5 each")
            << kStored << qint64(3) << qint64(5) << qint64(5) << Bounds{{0, 20}, {20, 30}, {30, Open}};
        // With rs 0 the bounds are multiplied by the persons: 10 and 20 times 4 give 40 and 80,
        // and the 5 in sl plays no part.
        QTest::newRow("bounds per person (rs 0), 4 persons")
            << kStored << qint64(0) << qint64(5) << qint64(4) << Bounds{{0, 40}, {40, 80}, {80, Open}};
        QTest::newRow("a negative rs counts as per person")
            << kStored << qint64(-1) << qint64(5) << qint64(2) << Bounds{{0, 20}, {20, 40}, {40, Open}};
        QTest::newRow("exactly the scheme's persons: as stored") << kStored << qint64(3) << qint64(5) << qint64(3)
                                                                 << kStored;
        // Two persons too few would take 10 off each bound if the rule worked both ways; the
        // bounds are never lowered.
        QTest::newRow("fewer persons: as stored") << kStored << qint64(3) << qint64(5) << qint64(1) << kStored;
        // One extra person at 4 moves 10, 20 and 30 to 14, 24 and 34.
        QTest::newRow("a bounded last step grows too")
            << Bounds{{0, 10}, {10, 20}, {20, 30}} << qint64(2) << qint64(4) << qint64(3)
            << Bounds{{0, 14}, {14, 24}, {24, 34}};
        // Ten times the bound is 9000000000000000000, which still fits in a qint64 but is to be
        // shown as open, not as a number.
        QTest::newRow("a bound past what is stored shows as open")
            << Bounds{{0, 900000000000000000}} << qint64(0) << qint64(0) << qint64(10) << Bounds{{0, Open}};
    }

    void householdBounds()
    {
        QFETCH(Bounds, stored);
        QFETCH(qint64, rs);
        QFETCH(qint64, sl);
        QFETCH(qint64, persons);
        QFETCH(Bounds, shown);
        Bounds out;
        // The steps are converted one by one, so neighbouring bounds must still meet afterwards.
        // The tapbill prefix is needed because this slot has the same name and hides the function
        // inside the class.
        for (const TierBounds &b : stored)
            out.append(tapbill::householdBounds(b, rs, sl, persons));
        QCOMPARE(out, shown);
    }

    void average_data()
    {
        QTest::addColumn<Money>("total");
        QTest::addColumn<qint64>("bills");
        QTest::addColumn<QString>("average");
        // Whole-number division would give 12 and lose the half.
        QTest::newRow("25 over two bills is not 12") << Money::fromYuan(25) << qint64(2) << u"12.5000"_s;
        // Without bills the average is zero and nothing is divided.
        QTest::newRow("no bills") << Money() << qint64(0) << u"0.0000"_s;
        QTest::newRow("a third, to four places") << Money::fromYuan(10) << qint64(3) << u"3.3333"_s;
        // 20 over 3 is 6.66666..., so the fourth place is rounded up and not cut off.
        QTest::newRow("two thirds, rounded") << Money::fromYuan(20) << qint64(3) << u"6.6667"_s;
    }

    void average()
    {
        QFETCH(Money, total);
        QFETCH(qint64, bills);
        QFETCH(QString, average);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((ConsumptionAverage{total, bills}.value().toString(4)), average);
    }

    void personsCheck_data()
    {
        QTest::addColumn<Money>("total");
        QTest::addColumn<qint64>("bills");
        QTest::addColumn<QVariant>("firstUpper"); // null: the scheme has no step
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("check");

        // 75 % of 20 is 15, and 12 lies below it. Reaching 15 exactly, as in the next case, is
        // enough to pass.
        QTest::newRow("12 against 75 % of 20") << Money::fromYuan(12) << qint64(1) << QVariant(20) << 75 << true;
        QTest::newRow("15 is 75 % of 20") << Money::fromYuan(15) << qint64(1) << QVariant(20) << 75 << false;
        QTest::newRow("no consumption") << Money() << qint64(0) << QVariant(20) << 75 << false;
        // A total of zero asks for no check even when there are bills, although zero lies below
        // 15.
        QTest::newRow("bills of nothing") << Money() << qint64(3) << QVariant(20) << 75 << false;
        // 44 over 3 is about 14.67, just under 15. An average rounded to whole units would miss
        // this.
        QTest::newRow("44 over 3 bills lies below 15") << Money::fromYuan(44) << qint64(3) << QVariant(20) << 75 << true;
        QTest::newRow("45 over 3 bills is 15") << Money::fromYuan(45) << qint64(3) << QVariant(20) << 75 << false;
        QTest::newRow("no first step") << Money::fromYuan(12) << qint64(1) << QVariant() << 75 << false;
        // An open first step counts as a very large bound, so 12 lies below 100 % of it.
        QTest::newRow("an open first step") << Money::fromYuan(12) << qint64(1) << QVariant(Open) << 100 << true;
    }

    void personsCheck()
    {
        QFETCH(Money, total);
        QFETCH(qint64, bills);
        QFETCH(QVariant, firstUpper);
        QFETCH(int, percent);
        QFETCH(bool, check);
        // A null QVariant becomes nullopt, which keeps "no step" apart from a bound of 0.
        const std::optional<qint64> upper = firstUpper.isValid() ? std::optional<qint64>(firstUpper.toLongLong())
                                                                 : std::nullopt;
        QCOMPARE(personsNeedChecking(ConsumptionAverage{total, bills}, upper, percent), check);
    }

    // All four combinations of the two flags: either one being set is enough to prevent the mark.
    void surveyMark()
    {
        QVERIFY(surveyMarksCustomer(false, false));
        QVERIFY(!surveyMarksCustomer(true, false));
        QVERIFY(!surveyMarksCustomer(false, true));
        QVERIFY(!surveyMarksCustomer(true, true));
    }

    void completing()
    {
        const TierSchemeValues scheme{u"07"_s, u"居民"_s, QVariant(3), QVariant(5), {}};
        // The first step lacks bh and has a differing rs of 9, the second has the right bh but no
        // rs or sl. Completing must overwrite as well as fill in, so both end with 07, 3 and 5.
        QList<TierStepValues> steps(2);
        steps[0].jb = 1;
        steps[0].rs = 9;
        steps[1].bh = u"07"_s;
        steps[1].jb = 2;
        completeSteps(steps, scheme);
        for (const TierStepValues &s : steps) {
            QCOMPARE(s.bh, u"07"_s);
            QCOMPARE(s.rs.toInt(), 3);
            QCOMPARE(s.sl.toInt(), 5);
        }
    }

    void refusal_data()
    {
        QTest::addColumn<QVariantList>("levels");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("levels 1 to 3") << QVariantList{1, 2, 3} << QString();
        QTest::newRow("no steps") << QVariantList{} << QString();
        // The levels arrive as Money here, not as int, and must be judged by their value.
        QTest::newRow("levels as a step grid holds them")
            << QVariantList{QVariant::fromValue(Money::fromYuan(1)), QVariant::fromValue(Money::fromYuan(2))} << QString();
        QTest::newRow("a step without its level") << QVariantList{1, QVariant()} << u"级别不能为空！"_s;
        // A single space counts as no level, just like a null value.
        QTest::newRow("a level left as blank text") << QVariantList{u" "_s} << u"级别不能为空！"_s;
        QTest::newRow("two steps of one level") << QVariantList{1, 2, 2} << u"级别不能重复！"_s;
    }

    void refusal()
    {
        QFETCH(QVariantList, levels);
        QFETCH(QString, refusal);
        QList<TierStepValues> steps;
        // Only jb is set on the steps, so a refusal can come from the levels alone. An empty text
        // means that nothing is refused.
        for (const QVariant &level : levels) {
            TierStepValues s;
            s.jb = level;
            steps.append(s);
        }
        QCOMPARE(stepsRefusal(steps), refusal);
    }
};

// Only a QCoreApplication is created, as no widget is used, so the test runs without a display.
QTEST_GUILESS_MAIN(TestTierRules)
#include "test_tierrules.moc"
