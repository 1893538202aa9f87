/*
 * Checks the date rules behind the late fee, from a single month step up to the due date formed
 * from a whole parameter row. Each _data slot fills a table and Qt Test runs the slot of the same
 * name once per row. The due date takes the day text a1 in the billing month, adds a3 months and
 * steps back one day. In the two tables that return a Checked date, an invalid expected date
 * stands for a refusal, which must carry an error text. The last test sends complete parameter
 * rows through the same due date calculation.
 */
#include "core/rules/late_fee_calendar.h"
#include "core/rules/money_testing.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

class TestLateFeeCalendar : public QObject
{
    Q_OBJECT
private slots:
    void sameDayPreviousMonth_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("expected");
        // April has no 31st, so the result is its last day rather than a spill into 1 May.
        QTest::newRow("31 May") << QDate(2012, 5, 31) << QDate(2012, 4, 30);
        QTest::newRow("January to December") << QDate(2012, 1, 15) << QDate(2011, 12, 15);
        QTest::newRow("leap February keeps 29") << QDate(2012, 3, 29) << QDate(2012, 2, 29);
        QTest::newRow("common February") << QDate(2011, 3, 29) << QDate(2011, 2, 28);
        QTest::newRow("31 March to 29 February") << QDate(2012, 3, 31) << QDate(2012, 2, 29);
        QTest::newRow("31 December") << QDate(2011, 12, 31) << QDate(2011, 11, 30);
        QTest::newRow("first of month") << QDate(2012, 3, 1) << QDate(2012, 2, 1);
        // This function has no way to report an error; a null date simply comes back as a null
        // date.
        QTest::newRow("invalid stays invalid") << QDate() << QDate();
    }
    void sameDayPreviousMonth()
    {
        QFETCH(QDate, date);
        QFETCH(QDate, expected);
        QCOMPARE(SameDayPreviousMonth(date), expected);
    }

    void lateFeeStartInMonth_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("a1");
        QTest::addColumn<QDate>("expected"); // invalid: refused
        // Only the year and month of the date count: its day 10 is replaced by the 25 from a1.
        QTest::newRow("day 25") << QDate(2010, 4, 10) << u"25"_s << QDate(2010, 4, 25);
        QTest::newRow("one digit") << QDate(2010, 4, 10) << u"5"_s << QDate(2010, 4, 5);
        QTest::newRow("padded text") << QDate(2010, 4, 10) << u" 5 "_s << QDate(2010, 4, 5);
        QTest::newRow("leading zero") << QDate(2010, 4, 10) << u"05"_s << QDate(2010, 4, 5);
        // Two different limits apply. A day from 1 to 31 is accepted and then lowered to the
        // length of the month, so 31 becomes 30 April; 32 is refused outright although it is also
        // past the month's end.
        QTest::newRow("31 in April steps down") << QDate(2010, 4, 10) << u"31"_s << QDate(2010, 4, 30);
        QTest::newRow("30 in leap February") << QDate(2012, 2, 1) << u"30"_s << QDate(2012, 2, 29);
        QTest::newRow("day 0") << QDate(2010, 4, 10) << u"0"_s << QDate();
        QTest::newRow("day 32") << QDate(2010, 4, 10) << u"32"_s << QDate();
        QTest::newRow("not a number") << QDate(2010, 4, 10) << u"ab"_s << QDate();
        QTest::newRow("empty") << QDate(2010, 4, 10) << QString() << QDate();
        QTest::newRow("negative") << QDate(2010, 4, 10) << u"-1"_s << QDate();
        // The day must be a whole number; 1.5 is refused, not cut to 1.
        QTest::newRow("fraction") << QDate(2010, 4, 10) << u"1.5"_s << QDate();
        QTest::newRow("no date") << QDate() << u"25"_s << QDate();
    }
    void lateFeeStartInMonth()
    {
        QFETCH(QDate, date);
        QFETCH(QString, a1);
        QFETCH(QDate, expected);
        const Checked<QDate> start = LateFeeStartInMonth(date, a1);
        // QCOMPARE leaves the function on a mismatch, so the dereference below is reached only
        // when the result really holds a date.
        QCOMPARE(start.isOk(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(*start, expected);
        else
            QVERIFY(!start.error().isEmpty());
    }

    void lateFeeDueDate_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("a1");
        QTest::addColumn<int>("a3");
        QTest::addColumn<QDate>("expected"); // invalid: refused
        // 15 March plus one month is 15 April; the day before it, 14 April, is the last day
        // without a late fee.
        QTest::newRow("March 2012, 15, 1") << 2012 << 3 << u"15"_s << 1 << QDate(2012, 4, 14);
        QTest::newRow("April 2010, 25, 1") << 2010 << 4 << u"25"_s << 1 << QDate(2010, 5, 24);
        QTest::newRow("across the year") << 2012 << 12 << u"15"_s << 1 << QDate(2013, 1, 14);
        // With no months added the due date can fall before the billing month: the day before 1
        // March 2012 is 29 February.
        QTest::newRow("no months") << 2012 << 3 << u"1"_s << 0 << QDate(2012, 2, 29);
        QTest::newRow("two months") << 2012 << 3 << u"10"_s << 2 << QDate(2012, 5, 9);
        // A day the billing month lacks is clamped before the months are added.
        QTest::newRow("31 in April") << 2012 << 4 << u"31"_s << 1 << QDate(2012, 5, 29);
        // Adding months takes the target month's last day when it lacks the day.
        QTest::newRow("31 January plus a month") << 2012 << 1 << u"31"_s << 1 << QDate(2012, 2, 28);
        QTest::newRow("30 January 2011 plus a month") << 2011 << 1 << u"30"_s << 1 << QDate(2011, 2, 27);
        QTest::newRow("day 0") << 2012 << 3 << u"0"_s << 1 << QDate();
        QTest::newRow("day 32") << 2012 << 3 << u"32"_s << 1 << QDate();
        QTest::newRow("day not a number") << 2012 << 3 << u"x"_s << 1 << QDate();
        QTest::newRow("negative months") << 2012 << 3 << u"15"_s << -1 << QDate();
        // Months outside 1 to 12 are refused; month 13 does not roll over into January of the next
        // year.
        QTest::newRow("month 13") << 2012 << 13 << u"15"_s << 1 << QDate();
        QTest::newRow("month 0") << 2012 << 0 << u"15"_s << 1 << QDate();
    }
    void lateFeeDueDate()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, a1);
        QFETCH(int, a3);
        QFETCH(QDate, expected);
        const Checked<QDate> due = LateFeeDueDate(year, month, a1, a3);
        QCOMPARE(due.isOk(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(*due, expected);
        else
            QVERIFY(!due.error().isEmpty());
    }

    // The parameter row is checked whole: a row that cannot be used says so before any date or fee
    // is formed from it.
    void parameterRow_data()
    {
        QTest::addColumn<QString>("a1");
        QTest::addColumn<QString>("a2");
        QTest::addColumn<int>("a3");
        QTest::addColumn<QString>("a5");
        QTest::addColumn<bool>("usable");
        QTest::newRow("usable") << u"25"_s << u"0.003"_s << 1 << u"1.00"_s << true;
        QTest::newRow("no day") << QString() << u"0.003"_s << 1 << u"1.00"_s << false;
        QTest::newRow("negative months") << u"25"_s << u"0.003"_s << -1 << u"1.00"_s << false;
        QTest::newRow("negative rate") << u"25"_s << u"-0.003"_s << 1 << u"1.00"_s << false;
        QTest::newRow("negative minimum") << u"25"_s << u"0.003"_s << 1 << u"-1"_s << false;
        // The lower limits are inclusive: zero months, a zero rate and a zero minimum all pass,
        // and only values below zero are refused.
        QTest::newRow("zero rate is allowed") << u"25"_s << u"0"_s << 0 << u"0"_s << true;
    }
    void parameterRow()
    {
        QFETCH(QString, a1);
        QFETCH(QString, a2);
        QFETCH(int, a3);
        QFETCH(QString, a5);
        QFETCH(bool, usable);
        // Both amounts go through test::money, so a mistyped table entry stops the run instead of
        // being tested as 0.
        const LateFeeParameters p{a1, test::money(a2), a3, test::money(a5), true};
        QCOMPARE(p.isUsable(), usable);
        QCOMPARE(p.problem(), usable ? QString() : u"滞纳金参数设置有误，请检查！"_s);
        // The whole row is handed over, so a negative rate or minimum blocks the due date too,
        // although neither takes part in forming a date.
        const Checked<QDate> due = LateFeeDueDate(2012, 3, p);
        QCOMPARE(due.isOk(), usable);
        if (!usable)
            QCOMPARE(due.error(), u"滞纳金参数设置有误，请检查！"_s);
    }
};

QTEST_GUILESS_MAIN(TestLateFeeCalendar)
#include "test_late_fee_calendar.moc"
