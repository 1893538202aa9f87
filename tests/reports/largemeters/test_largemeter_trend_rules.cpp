// What the trend windows keep of the threshold, how they count days between readings, and which
// history rows stand out above the rated flow.

#include "reports/largemeters/largemeter_trend_rules.h"

#include <QDateTime>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

class TestLargeMeterTrendRules : public QObject
{
    Q_OBJECT
private slots:
    void threshold_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("empty") << u""_s << u"0"_s;
        QTest::newRow("blank") << u"  "_s << u"0"_s;
        QTest::newRow("negative") << u"-5"_s << u"0"_s;
        // There is no digit to read, so it falls back to 0 as the blank text does.
        QTest::newRow("a lone minus") << u"-"_s << u"0"_s;
        QTest::newRow("zero") << u"0"_s << u"0"_s;
        QTest::newRow("whole") << u"25"_s << u"25"_s;
    }
    void threshold()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(thresholdOnLeaving(typed), kept);
    }

    void days_data()
    {
        QTest::addColumn<QVariant>("previous");
        QTest::addColumn<QVariant>("current");
        QTest::addColumn<QVariant>("days");
        const QDateTime late(QDate(2024, 3, 4), QTime(23, 50));
        const QDateTime early(QDate(2024, 3, 5), QTime(0, 10));
        // The readings are twenty minutes apart but lie on either side of midnight, which counts
        // as one day.
        QTest::newRow("calendar days, not hours") << QVariant(late) << QVariant(early) << QVariant(1LL);
        // Nine days to 29 February and five more make 14. The later reading is taken an hour
        // earlier in the day, so counting full 24-hour spans would give 13.
        QTest::newRow("across February of a leap year") << QVariant(QDateTime(QDate(2024, 2, 20), QTime(9, 0)))
                                                        << QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 0)))
                                                        << QVariant(14LL);
        QTest::newRow("no previous reading") << QVariant() << QVariant(early) << QVariant();
    }
    void days()
    {
        QFETCH(QVariant, previous);
        QFETCH(QVariant, current);
        QFETCH(QVariant, days);
        const QVariant got = readingDays(previous, current);
        // Compared first, because toLongLong() of a null variant is 0 and a missing count would
        // look like a count of zero days.
        QCOMPARE(got.isNull(), days.isNull());
        if (!days.isNull())
            QCOMPARE(got.toLongLong(), days.toLongLong());
    }

    void aboveRated_data()
    {
        QTest::addColumn<QVariant>("rysl");
        QTest::addColumn<QVariant>("trysl");
        QTest::addColumn<bool>("red");
        QTest::newRow("equal to the rated flow") << QVariant(100) << QVariant(100) << false;
        QTest::newRow("above it") << QVariant(101) << QVariant(100) << true;
        // A missing rated flow counts as 0: 5 is above it, the 0 in the next row is not.
        QTest::newRow("no rated flow, positive") << QVariant(5) << QVariant() << true;
        QTest::newRow("no rated flow, nothing used") << QVariant(0) << QVariant() << false;
        // Figures given as texts have to be compared as numbers. Compared as text, "1" sorts
        // before "9" and the answer would be false; rounded to whole numbers, both would be 100
        // and equal.
        QTest::newRow("rated flow as exact text") << QVariant(u"100.0000"_s) << QVariant(u"99.9999"_s) << true;
    }
    void aboveRated()
    {
        QFETCH(QVariant, rysl);
        QFETCH(QVariant, trysl);
        QFETCH(bool, red);
        QCOMPARE(aboveRatedFlow(rysl, trysl), red);
    }
};

// The rules need neither a database nor widgets, so no GUI application is started.
QTEST_GUILESS_MAIN(TestLargeMeterTrendRules)
#include "test_largemeter_trend_rules.moc"
