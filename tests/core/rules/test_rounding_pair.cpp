#include "core/rules/money_testing.h"
#include "core/rules/rounding_pair.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using tapbill::test::money;

class TestRoundingPair : public QObject
{
    Q_OBJECT
private slots:
    void pairFromParameter_data()
    {
        QTest::addColumn<bool>("rowExists");
        QTest::addColumn<int>("cs");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("decimals");
        QTest::newRow("no row") << false << 0 << 0.1 << 1 << 0;
        QTest::newRow("0") << true << 0 << 0.1 << 1 << 0;
        QTest::newRow("1") << true << 1 << 0.01 << 10 << 1;
        QTest::newRow("2") << true << 2 << 0.001 << 100 << 2;
        QTest::newRow("7 is any other value") << true << 7 << 0.001 << 100 << 2;
        QTest::newRow("negative is any other value") << true << -1 << 0.001 << 100 << 2;
    }
    void pairFromParameter()
    {
        QFETCH(bool, rowExists);
        QFETCH(int, cs);
        QFETCH(double, step);
        QFETCH(int, scale);
        QFETCH(int, decimals);
        const RoundingPair pair = RoundingPair::fromParameter(rowExists ? std::optional<int>(cs) : std::nullopt);
        // The step must be the double nearest to the decimal value, bit for bit (not a fuzzy
        // comparison): its excess over the decimal value decides which way exact ties go.
        QVERIFY(pair.step() == step);
        QCOMPARE(pair.scale(), scale);
        QCOMPARE(pair.decimals(), decimals);
    }

    // R(x) for an amount x formed as a product carrying 10^12 (the water fee and the late fee) or
    // 10^8 (the sanitation fee). The rows at .40, .04 and .004 past a unit lie exactly on the
    // rounding point; they go up while the amount is small enough for the step's binary excess to
    // survive the extended sum, and to the even neighbour above that.
    void roundsProducts_data()
    {
        QTest::addColumn<QString>("x");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("power");
        QTest::addColumn<QString>("expected");

        QTest::newRow("whole yuan below the point") << u"12.39"_s << 1 << 12 << u"12"_s;
        QTest::newRow("whole yuan on the point") << u"12.40"_s << 1 << 12 << u"13"_s;
        QTest::newRow("whole yuan tie to even") << u"144.40"_s << 1 << 12 << u"144"_s;
        QTest::newRow("whole yuan tie to odd goes up") << u"145.40"_s << 1 << 12 << u"146"_s;
        QTest::newRow("whole yuan tie below 140.74") << u"138.40"_s << 1 << 12 << u"139"_s;
        QTest::newRow("whole yuan tie above 140.74") << u"142.40"_s << 1 << 12 << u"142"_s;
        QTest::newRow("one decimal small tie") << u"1.24"_s << 10 << 12 << u"1.3"_s;
        QTest::newRow("one decimal tie to even") << u"12.44"_s << 10 << 12 << u"12.4"_s;
        QTest::newRow("one decimal past the point") << u"12.45"_s << 10 << 12 << u"12.5"_s;
        QTest::newRow("one decimal tie below 4.40") << u"4.24"_s << 10 << 12 << u"4.3"_s;
        QTest::newRow("one decimal tie above 4.40") << u"4.44"_s << 10 << 12 << u"4.4"_s;
        QTest::newRow("two decimals tie to even") << u"12.344"_s << 100 << 12 << u"12.34"_s;
        QTest::newRow("two decimals past the point") << u"12.3449"_s << 100 << 12 << u"12.35"_s;
        QTest::newRow("two decimals tie to odd goes up") << u"12.354"_s << 100 << 12 << u"12.36"_s;
        QTest::newRow("two decimals small tie") << u"0.024"_s << 100 << 12 << u"0.03"_s;
        QTest::newRow("two decimals tie below 0.55") << u"0.544"_s << 100 << 12 << u"0.55"_s;
        QTest::newRow("two decimals tie above 0.55") << u"0.564"_s << 100 << 12 << u"0.56"_s;
        QTest::newRow("sanitation whole tie below 171.80") << u"170.40"_s << 1 << 8 << u"171"_s;
        QTest::newRow("sanitation whole tie above 171.80") << u"172.40"_s << 1 << 8 << u"172"_s;
        QTest::newRow("sanitation one decimal tie below 5.37") << u"5.24"_s << 10 << 8 << u"5.3"_s;
        QTest::newRow("sanitation one decimal tie above 5.37") << u"5.44"_s << 10 << 8 << u"5.4"_s;
        QTest::newRow("sanitation two decimals tie below 0.67") << u"0.644"_s << 100 << 8 << u"0.65"_s;
        QTest::newRow("sanitation two decimals tie above 0.67") << u"0.684"_s << 100 << 8 << u"0.68"_s;
        QTest::newRow("zero still gets nothing") << u"0"_s << 1 << 12 << u"0"_s;
        QTest::newRow("negative amount") << u"-12.40"_s << 1 << 12 << u"-12"_s;
    }
    void roundsProducts()
    {
        QFETCH(QString, x);
        QFETCH(int, scale);
        QFETCH(int, power);
        const RoundingPair pair = RoundingPair::fromParameter(scale == 1 ? 0 : scale == 10 ? 1 : 2);
        // The amount as the product of ten-thousandth counts carrying 10^power.
        const Extended product = Extended(money(x).raw()) * (power == 12 ? 1e8L : 1e4L);
        const Money fee = pair.round(product, power == 12 ? ProductScale::ThreeFactors : ProductScale::TwoFactors);
        QFETCH(QString, expected);
        QCOMPARE(fee, money(expected));
    }

    // The helpers form the products in the order the fees always did, so a fee computed from its
    // factors equals R of the product.
    void roundsFactorProducts()
    {
        const RoundingPair tenths = RoundingPair::oneDecimal();
        QCOMPARE(tenths.roundProduct(money(u"17"_s), money(u"2.35"_s), money(u"1"_s)), money(u"40.0"_s));
        QCOMPARE(RoundingPair::twoDecimals().roundProduct(money(u"23"_s), money(u"1.85"_s), money(u"2"_s)),
                 money(u"85.10"_s));
        QCOMPARE(RoundingPair::wholeYuan().roundProduct(money(u"17"_s), money(u"0.30"_s)), money(u"5"_s));
        QCOMPARE(tenths.roundProduct(money(u"17"_s), money(u"0.30"_s)), money(u"5.1"_s));
    }

    void operatorLateFeeRange_data()
    {
        QTest::addColumn<QString>("cnje");
        QTest::addColumn<int>("range");
        QTest::newRow("2.5 to even") << u"2.5"_s << 2;
        QTest::newRow("3.5 to even") << u"3.5"_s << 4;
        QTest::newRow("below half") << u"2.49"_s << 2;
        QTest::newRow("above half") << u"2.51"_s << 3;
        QTest::newRow("zero") << u"0"_s << 0;
        QTest::newRow("negative half") << u"-0.5"_s << 0;
    }
    void operatorLateFeeRange()
    {
        QFETCH(QString, cnje);
        QFETCH(int, range);
        QCOMPARE(tapbill::operatorLateFeeRange(money(cnje)), range);
    }
};

QTEST_GUILESS_MAIN(TestRoundingPair)
#include "test_rounding_pair.moc"
