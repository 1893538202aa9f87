// How typed numbers are filled and what a reading yields, without a database.

#include "reading/largemeters/largemeter_rules.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

class TestLargeMeterRules : public QObject
{
    Q_OBJECT
private slots:
    void filling_data()
    {
        QTest::addColumn<bool>("sequence");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filled");
        QTest::newRow("seven characters get one zero") << false << u"1234567"_s << u"01234567"_s;
        QTest::newRow("one character") << false << u"9"_s << u"00000009"_s;
        QTest::newRow("blanks around are dropped") << false << u" 12 "_s << u"00000012"_s;
        QTest::newRow("eight stay as typed") << false << u"0000AB12"_s << u"0000AB12"_s;
        QTest::newRow("longer stay as typed") << false << u"1234567890"_s << u"1234567890"_s;
        QTest::newRow("empty stays empty") << false << u"  "_s << QString();
        QTest::newRow("sequence of seven gets three zeros") << true << u"0201000"_s << u"0201000000"_s;
        QTest::newRow("sequence of one gets eight zeros") << true << u"1"_s << u"100000000"_s;
        QTest::newRow("sequence of ten stays") << true << u"0201000004"_s << u"0201000004"_s;
        QTest::newRow("empty sequence stays empty") << true << QString() << QString();
    }
    void filling()
    {
        QFETCH(bool, sequence);
        QFETCH(QString, typed);
        QFETCH(QString, filled);
        QCOMPARE(sequence ? fillLargeMeterSequence(typed) : fillLargeMeterCode(typed), filled);
    }

    void dailyVolumes_data()
    {
        QTest::addColumn<qint64>("volume");
        QTest::addColumn<QDate>("previous");
        QTest::addColumn<QDate>("current");
        QTest::addColumn<qint64>("expected"); // -1: none
        const QDate jan1(2013, 1, 1);
        QTest::newRow("whole") << qint64(62) << jan1 << QDate(2013, 2, 1) << qint64(2);
        QTest::newRow("a half rounds up") << qint64(3) << jan1 << QDate(2013, 1, 3) << qint64(2);
        QTest::newRow("below a half rounds down") << qint64(19) << jan1 << QDate(2013, 2, 1) << qint64(1);
        QTest::newRow("a negative volume keeps its sign") << qint64(-3) << jan1 << QDate(2013, 1, 3) << qint64(-2);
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
        QCOMPARE(got.value_or(-1), expected);
    }
};

QTEST_APPLESS_MAIN(TestLargeMeterRules)
#include "test_largemeter_rules.moc"
