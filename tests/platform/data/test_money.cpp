/*
 * Pins down how amounts are read, written, converted and calculated, with the limits of their
 * range. An amount is a whole number of ten-thousandths in a qint64, which the tests set with
 * fromRaw() and read back with raw(). Table rows give the input and the expected raw value or
 * text, and further checks cover conversions that must throw. Neither an application object nor a
 * database is needed.
 */
#include "platform/data/money.h"

#include <QTest>

#include <cmath>
#include <limits>

using tapbill::Money;
using namespace Qt::StringLiterals;

class TestMoney : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("raw");
        // Raw values count ten-thousandths, so 12 is stored as 12 × 10000 = 120000.
        QTest::newRow("whole") << u"12"_s << true << qint64(120000);
        QTest::newRow("negative") << u"-12.5"_s << true << qint64(-125000);
        QTest::newRow("four decimals") << u"12.3456"_s << true << qint64(123456);
        // 0.00005 is half of the smallest unit and goes away from zero to 1, while the trailing 4
        // of 1.23454 is dropped.
        QTest::newRow("fifth decimal rounds up") << u"0.00005"_s << true << qint64(1);
        QTest::newRow("fifth decimal rounds away from zero") << u"-0.00005"_s << true << qint64(-1);
        QTest::newRow("fifth decimal below half") << u"1.23454"_s << true << qint64(12345);
        // Commas between digits and blanks around the number are skipped.
        QTest::newRow("grouping and blanks") << u" 1,234.50 "_s << true << qint64(12345000);
        QTest::newRow("leading point") << u".5"_s << true << qint64(5000);
        QTest::newRow("plus") << u"+3"_s << true << qint64(30000);
        QTest::newRow("exponent") << u"1e2"_s << true << qint64(1000000);
        // In rows that expect failure the raw column is a filler; parse() is then checked only for
        // returning nothing.
        QTest::newRow("empty") << QString() << false << qint64(0);
        QTest::newRow("letters") << u"12a"_s << false << qint64(0);
        QTest::newRow("two points") << u"1.2.3"_s << false << qint64(0);
        QTest::newRow("sign only") << u"-"_s << false << qint64(0);
        // The range: as much as an amount holds reads exactly, a ten-thousandth more is no number.
        QTest::newRow("largest amount") << u"922337203685477.5807"_s << true << kMax;
        // The largest raw value ends in 5807 ten-thousandths. At .58 it ends in 5800, hence the 7
        // less.
        QTest::newRow("largest at two decimals") << u"922337203685477.58"_s << true << kMax - 7;
        QTest::newRow("most negative amount") << u"-922337203685477.5807"_s << true << -kMax;
        QTest::newRow("a fraction beyond the largest") << u"922337203685477.5808"_s << false << qint64(0);
        // The first four decimals, 5807, still fit, but the fifth rounds them up to 5808, so the
        // range must be checked after rounding.
        QTest::newRow("a rounding beyond the largest") << u"922337203685477.58075"_s << false << qint64(0);
        QTest::newRow("a whole part beyond the largest") << u"922337203685478"_s << false << qint64(0);
        QTest::newRow("twenty digits") << u"99999999999999999999"_s << false << qint64(0);
        // 1e15 would need a raw value of 10^19, above the limit of about 9.22 × 10^18.
        QTest::newRow("an exponent beyond the largest") << u"1e15"_s << false << qint64(0);
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, raw);
        const auto m = Money::parse(text);
        QCOMPARE(m.has_value(), ok);
        // An empty result has no raw value to read, so the comparison is made only when one is
        // expected.
        if (ok)
            QCOMPARE(m->raw(), raw);
    }

    void format_data()
    {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("two") << qint64(123456) << 2 << u"12.35"_s;
        // -125 is -0.0125. The 25 beyond the second decimal is less than half of 100, so -0.01
        // remains.
        QTest::newRow("half away") << qint64(-125) << 2 << u"-0.01"_s;
        QTest::newRow("zero decimals") << qint64(125000) << 0 << u"13"_s;
        QTest::newRow("four") << qint64(1) << 4 << u"0.0001"_s;
        // -0.0049 rounds to zero and loses its minus sign.
        QTest::newRow("negative small") << qint64(-49) << 2 << u"0.00"_s;
        // The rounded figure is too large to be an amount again, so toString() has to round
        // without going through one. rounded(0) on the same value throws, as checked further down.
        QTest::newRow("largest, rounded up past it for the text") << kMax << 0 << u"922337203685478"_s;
        QTest::newRow("largest at two decimals") << kMax << 2 << u"922337203685477.58"_s;
        QTest::newRow("most negative") << -kMax << 4 << u"-922337203685477.5807"_s;
    }
    void format()
    {
        QFETCH(qint64, raw);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(Money::fromRaw(raw).toString(decimals), text);
    }

    void fromVariant_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("raw");
        QTest::newRow("sqlite real 12.3") << QVariant(12.3) << qint64(123000);
        QTest::newRow("sum of 0.1 and 0.2") << QVariant(0.1 + 0.2) << qint64(3000);
        QTest::newRow("integer") << QVariant(qlonglong(7)) << qint64(70000);
        QTest::newRow("exact text") << QVariant(u"0.30"_s) << qint64(3000);
        // A typed null counts as zero and not as an error.
        QTest::newRow("null") << QVariant(QMetaType::fromType<double>()) << qint64(0);
        // Doubles that are not a ten-thousandth: rounded on their fifteen-digit text, half away from zero.
        QTest::newRow("fifth decimal rounds up") << QVariant(0.12345) << qint64(1235);
        // -2.00005 is -20000.5 ten-thousandths, a half that moves away from zero to -20001.
        QTest::newRow("negative fifth decimal") << QVariant(-2.00005) << qint64(-20001);
        QTest::newRow("binary noise below a fen") << QVariant(1.0 / 3.0) << qint64(3333);
        // Such a small double may be spelled with an exponent, which has to be read as a number
        // too. It is half a unit and rounds up to 1.
        QTest::newRow("tiny, in exponent form") << QVariant(5e-05) << qint64(1);
        QTest::newRow("negative amount") << QVariant(-1234.56) << qint64(-12345600);
        // Thirteen digits fit within the fifteen used, so the two decimals come through exactly.
        QTest::newRow("large amount") << QVariant(98765432109.99) << qint64(987654321099900);
        QTest::newRow("negative zero") << QVariant(-0.0) << qint64(0);
    }
    void fromVariant()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, raw);
        QCOMPARE(Money::fromVariant(value).raw(), raw);
    }

    // Sums, differences and multiples never wrap round: the operators throw, the checked forms answer
    // with nothing, and whatever fits comes out exact.
    void arithmetic_data()
    {
        QTest::addColumn<qint64>("a");
        QTest::addColumn<char>("op");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<qint64>("result");
        // The true sum, 18000000000000000000, lies above the qint64 limit; wrapped round it would
        // read as -446744073709551616.
        QTest::newRow("a bank line's two amounts that wrapped round")
            << qint64(9000000000000000000) << '+' << qint64(9000000000000000000) << false << qint64(0);
        QTest::newRow("sum up to the largest") << kMax - 1 << '+' << qint64(1) << true << kMax;
        QTest::newRow("sum one past the largest") << kMax << '+' << qint64(1) << false << qint64(0);
        QTest::newRow("sum down to the most negative") << -kMax + 1 << '+' << qint64(-1) << true << -kMax;
        // The result would be the lowest qint64, which the type can hold. It is still refused,
        // because amounts run evenly from -kMax to kMax.
        QTest::newRow("sum below the most negative") << -kMax << '+' << qint64(-1) << false << qint64(0);
        QTest::newRow("difference") << qint64(15) << '-' << qint64(20) << true << qint64(-5);
        QTest::newRow("difference below the most negative") << -kMax << '-' << qint64(1) << false << qint64(0);
        QTest::newRow("difference past the largest") << kMax << '-' << qint64(-1) << false << qint64(0);
        QTest::newRow("multiple") << qint64(-12345) << '*' << qint64(1000) << true << qint64(-12345000);
        // kMax / 10 + 1 is 922337203685477581, and ten times that is 3 above the limit.
        QTest::newRow("multiple past the largest") << kMax / 10 + 1 << '*' << qint64(10) << false << qint64(0);
        QTest::newRow("multiple that wrapped round") << kMax / 2 + 1 << '*' << qint64(2) << false << qint64(0);
        // This fits because the range is symmetric; the lowest qint64 has no positive counterpart.
        QTest::newRow("multiple of the most negative by -1") << -kMax << '*' << qint64(-1) << true << kMax;
    }
    void arithmetic()
    {
        QFETCH(qint64, a);
        QFETCH(char, op);
        QFETCH(qint64, b);
        QFETCH(bool, fits);
        QFETCH(qint64, result);
        const Money x = Money::fromRaw(a), y = Money::fromRaw(b);
        // Any sign other than + and - means multiplication, where b is a plain factor and not an
        // amount.
        const std::optional<Money> checked = op == '+' ? Money::checkedAdd(x, y)
            : op == '-'                                ? Money::checkedSubtract(x, y)
                                                       : Money::checkedMultiply(x, b);
        QCOMPARE(checked.has_value(), fits);
        // The calculation waits in a lambda so that the exception is thrown inside the checking
        // macro. It works on a copy, which leaves x as it was.
        auto operate = [&] {
            Money m = x;
            if (op == '+')
                m += y;
            else if (op == '-')
                m -= y;
            else
                m = m * b;
            return m;
        };
        // The checked forms and the operators must agree: the same value when it fits, and nothing
        // against an exception when it does not.
        if (fits) {
            QCOMPARE(checked->raw(), result);
            QCOMPARE(operate().raw(), result);
        } else {
            QVERIFY_THROWS_EXCEPTION(tapbill::MoneyOverflow, operate());
        }
    }

    // Conversions that cannot give an amount say so instead of handing over a wrong one.
    void conversionsOutOfRange()
    {
        QVERIFY_THROWS_EXCEPTION(tapbill::MoneyOverflow, Money::fromDouble(1e16));
        QVERIFY_THROWS_EXCEPTION(tapbill::MoneyOverflow, Money::fromDouble(-1e16));
        QVERIFY_THROWS_EXCEPTION(tapbill::MoneyOverflow, Money::fromDouble(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY_THROWS_EXCEPTION(tapbill::MoneyOverflow, Money::fromDouble(std::numeric_limits<double>::infinity()));
        QVERIFY_THROWS_EXCEPTION(tapbill::MoneyOverflow, Money::fromLongDouble(1e30L));
        // A hundredth of the qint64 limit is still too many yuan, since each one takes 10000
        // units.
        QVERIFY_THROWS_EXCEPTION(tapbill::MoneyOverflow, Money::fromYuan(std::numeric_limits<qint64>::max() / 100));
        // Well-formed text beyond the range throws, unlike text that is no number, which gives
        // zero at the end of this test.
        QVERIFY_THROWS_EXCEPTION(tapbill::MoneyOverflow, Money::fromVariant(QVariant(u"922337203685478.00"_s)));
        QVERIFY_THROWS_EXCEPTION(tapbill::MoneyOverflow, Money::fromRaw(kMax).rounded(0));
        QVERIFY_THROWS_EXCEPTION(tapbill::MoneyOverflow, -Money::fromRaw(std::numeric_limits<qint64>::min()));
        // Rounding to two decimals moves the last four digits from 5807 to 5800, towards zero on
        // both sides.
        QCOMPARE(Money::fromRaw(kMax).rounded(2).raw(), kMax - 7);
        QCOMPARE(Money::fromRaw(-kMax).rounded(2).raw(), -kMax + 7);
        QCOMPARE(Money::fromDouble(98765432109.99).raw(), qint64(987654321099900));
        // SQLite's REAL for the largest amount is the double nearest to it, a little beyond it.
        QCOMPARE(Money::fromDouble(Money::max().toDouble()), Money::max());
        QCOMPARE(Money::fromDouble(Money::min().toDouble()), Money::min());
        // Doubles of this size are 0.125 apart. The one nearest the largest amount ends in .625
        // and is taken as that amount; the next, ending in .75, must be refused.
        QVERIFY_THROWS_EXCEPTION(tapbill::MoneyOverflow, Money::fromDouble(std::nextafter(Money::max().toDouble(), 1e30)));
        // Text that is no number still reads as nothing, as before.
        QCOMPARE(Money::fromVariant(QVariant(u"abc"_s)).raw(), qint64(0));
    }

private:
    // The largest raw value, 9223372036854775807; the lower limit is its negative.
    static constexpr qint64 kMax = std::numeric_limits<qint64>::max();
};

QTEST_APPLESS_MAIN(TestMoney)
#include "test_money.moc"
