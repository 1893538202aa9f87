/*
 * Turns numbers and date-times into text through display patterns and compares the result with the
 * exact text expected. The number tests hand formatFloat() a Money, a double or a whole number,
 * and the date test hands formatDateTime() one fixed moment. Most cases are table rows of pattern,
 * value and expected text, so a new rule is covered by adding a row. No database is opened.
 */
#include "platform/data/displayformat.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

class TestDisplayFormat : public QObject
{
    Q_OBJECT
private slots:
    void money_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // The patterns the office lists use.
        QTest::newRow("amount") << u"0.00"_s << u"12.5"_s << u"12.50"_s;
        QTest::newRow("amount rounds half away") << u"0.00"_s << u"2.675"_s << u"2.68"_s;
        QTest::newRow("negative half away") << u"0.00"_s << u"-2.675"_s << u"-2.68"_s;
        // -0.004 rounds to zero at two decimals, and the minus sign must go with the digits that
        // were lost.
        QTest::newRow("tiny negative shows no sign") << u"0.00"_s << u"-0.004"_s << u"0.00"_s;
        QTest::newRow("price three") << u"0.000"_s << u"1.2345"_s << u"1.235"_s;
        QTest::newRow("four decimals") << u"0.0000"_s << u"0.05"_s << u"0.0500"_s;
        // A second point is ignored: three decimals and no forced leading zero.
        QTest::newRow("dot pattern") << u".0.00"_s << u"12.5"_s << u"12.500"_s;
        QTest::newRow("dot pattern below one") << u".0.00"_s << u"0.5"_s << u".500"_s;
        QTest::newRow("one decimal") << u"0.0"_s << u"3.25"_s << u"3.3"_s;
        // A # place is shown when there is a digit to fill it: 12 loses the decimal point too, and
        // 12.5 keeps one decimal.
        QTest::newRow("optional decimals") << u"0.##"_s << u"12"_s << u"12"_s;
        QTest::newRow("optional decimals used") << u"0.##"_s << u"12.5"_s << u"12.5"_s;
        QTest::newRow("thousands") << u"#,##0.00"_s << u"1234567.891"_s << u"1,234,567.89"_s;
        QTest::newRow("thousands small") << u"#,##0.00"_s << u"12"_s << u"12.00"_s;
        // Rounding 9.999 carries through both decimals into the whole part, which grows from one
        // digit to two.
        QTest::newRow("carry") << u"0.00"_s << u"9.999"_s << u"10.00"_s;
        QTest::newRow("literal suffix") << u"0.00元"_s << u"5"_s << u"5.00元"_s;
        QTest::newRow("quoted literal") << u"'￥'0.00"_s << u"5"_s << u"￥5.00"_s;
        // Semicolons split the pattern by sign. The second section formats the amount without its
        // minus, so -3 becomes (3.00), and a third section takes over for zero.
        QTest::newRow("negative section") << u"0.00;(0.00)"_s << u"-3"_s << u"(3.00)"_s;
        QTest::newRow("zero section") << u"0.00;-0.00;'无'"_s << u"0"_s << u"无"_s;
        QTest::newRow("empty pattern trims zeros") << QString() << u"12.3000"_s << u"12.3"_s;
        QTest::newRow("whole number") << u"0"_s << u"12.5"_s << u"13"_s;
    }

    void money()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // The amount is read from text so that a value such as 2.675 arrives exact, without
        // passing through a double. value() needs a text that parse() accepts.
        QCOMPARE(formatFloat(pattern, Money::parse(value).value()), expected);
    }

    void doublesUseFifteenDigits_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        // 2.675 is 2.67499999... in binary; on fifteen digits it is 2.675 and rounds up.
        QTest::newRow("binary half") << 2.675 << u"0.00"_s << u"2.68"_s;
        // The sum is 0.30000000000000004 as a double; the noise lies past the fifteenth digit.
        QTest::newRow("sum noise") << (0.1 + 0.2) << u"0.00"_s << u"0.30"_s;
        // This value is exact in binary and has twelve digits, so it is a true half and rounds
        // away from zero to .13.
        QTest::newRow("large") << 123456789.125 << u"0.00"_s << u"123456789.13"_s;
        QTest::newRow("small") << 0.000123 << u"0.0000"_s << u"0.0001"_s;
    }

    void doublesUseFifteenDigits()
    {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(formatFloat(pattern, value), expected);
    }

    void integers()
    {
        QCOMPARE(formatFloat(u"0.00"_s, qlonglong(7)), u"7.00"_s);
        // The minus sign stands before the grouped digits and is not counted when the commas are
        // placed.
        QCOMPARE(formatFloat(u"#,##0"_s, qlonglong(-1234567)), u"-1,234,567"_s);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short date") << u"yyyy-mm-dd"_s << u"2012-03-05"_s;
        // mm is read by its place: after yyyy it is the month, 03, and after hh it is the minutes,
        // 07.
        QTest::newRow("minutes after hours") << u"yyyy-mm-dd hh:mm:ss"_s << u"2012-03-05 14:07:09"_s;
        QTest::newRow("n is minutes") << u"hh:nn"_s << u"14:07"_s;
        QTest::newRow("chinese") << u"yyyy年m月d日"_s << u"2012年3月5日"_s;
        QTest::newRow("slash is the date separator") << u"yyyy/mm/dd"_s << u"2012-03-05"_s;
        QTest::newRow("quoted text") << u"yyyy'年'"_s << u"2012年"_s;
    }

    void dates()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        // The single-digit month and day tell padded from unpadded places, mm giving 03 and m
        // giving 3, and hour 14 shows the 24-hour form.
        QCOMPARE(formatDateTime(pattern, QDateTime(QDate(2012, 3, 5), QTime(14, 7, 9))), expected);
    }
};

QTEST_GUILESS_MAIN(TestDisplayFormat)
#include "test_displayformat.moc"
