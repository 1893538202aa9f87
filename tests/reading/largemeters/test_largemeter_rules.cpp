// What a reading yields, without a database.

#include "reading/largemeters/largemeter_rules.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

// Each data row is one call of dailyVolume, the volume divided by the days between two dates.
class TestLargeMeterRules : public QObject
{
    Q_OBJECT
private slots:
    void dailyVolumes_data()
    {
        QTest::addColumn<qint64>("volume");
        QTest::addColumn<QDate>("previous");
        QTest::addColumn<QDate>("current");
        QTest::addColumn<qint64>("expected"); // -1: none
        const QDate jan1(2013, 1, 1);
        // 62 over the 31 days of January is exactly 2.
        QTest::newRow("whole") << qint64(62) << jan1 << QDate(2013, 2, 1) << qint64(2);
        // 3 over 2 days is 1.5, which gives 2.
        QTest::newRow("a half rounds up") << qint64(3) << jan1 << QDate(2013, 1, 3) << qint64(2);
        QTest::newRow("below a half rounds down") << qint64(19) << jan1 << QDate(2013, 2, 1) << qint64(1);
        // -3 over 2 days is -1.5 and gives -2: halves round away from zero.
        QTest::newRow("a negative volume keeps its sign") << qint64(-3) << jan1 << QDate(2013, 1, 3) << qint64(-2);
        // Zero days leave nothing to divide by, so no value comes back.
        QTest::newRow("same day: none") << qint64(10) << jan1 << jan1 << qint64(-1);
        QTest::newRow("no previous date: none") << qint64(10) << QDate() << jan1 << qint64(-1);
    }
    void dailyVolumes()
    {
        QFETCH(qint64, volume);
        QFETCH(QDate, previous);
        QFETCH(QDate, current);
        QFETCH(qint64, expected);
        const std::optional<qint64> got = dailyVolume(volume, previous, current);
        // An empty result is compared as -1, so no row may expect a real average of -1.
        QCOMPARE(got.value_or(-1), expected);
    }
};

// Runs without an application object.
QTEST_APPLESS_MAIN(TestLargeMeterRules)
#include "test_largemeter_rules.moc"
