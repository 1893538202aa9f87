// A fetched large-meter record: what the window shows, whether it is staged and with which volume; the
// task row as the terminal's record; the daily volume a recorded reading gets.

#include "platform/data/money.h"
#include "reading/largeexchange/rules/largeexchange_rules.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

// Checks the rules of the exchange as plain functions, with no database or window. A fetched
// record takes two separate paths: shownFetchedRecord makes the copy for display, with note and
// volume worked out, and stagedReading makes the reading to record, or none. The two may give
// different volumes for one record, so the tests compare both from the same input. In the other
// direction, largeMeterTaskRecord turns a task row into the terminal's fields, and
// stagedDailyVolume spreads a volume over the days since the register's date.
class TestLargeExchangeRules : public QObject
{
    Q_OBJECT
private slots:
    void fetchedRecord_data()
    {
        // The fields of the record are QVariant columns because a blank field is a case of its own
        // here, different from 0.
        QTest::addColumn<QVariant>("flag");
        QTest::addColumn<QVariant>("previous");
        QTest::addColumn<QVariant>("current");
        QTest::addColumn<QVariant>("rollOver");
        QTest::addColumn<QVariant>("minimum");
        QTest::addColumn<QString>("note");    // BJ shown
        QTest::addColumn<qint64>("shown");    // SYXD shown
        QTest::addColumn<QVariant>("staged"); // the staged volume; null: not staged
        const QVariant blank;
        // 1000 - 990 + 30 = 40, and without a minimum the display and the staged reading agree.
        QTest::newRow("meter changed, past the roll-over")
            << QVariant(u"2"_s) << QVariant(990) << QVariant(30) << QVariant(1000) << blank << u"换表"_s << qint64(40)
            << QVariant(qint64(40));
        // 110 - 100 = 10 lies below the minimum of 25. The minimum affects the display alone;
        // staging 25 would put a volume on record that the two readings do not give.
        QTest::newRow("read, below the minimum: shown raised, staged as read")
            << QVariant(u"1"_s) << QVariant(100) << QVariant(110) << QVariant(9999) << QVariant(25) << u"已抄"_s
            << qint64(25) << QVariant(qint64(10));
        // 40 is already above 25, so the minimum changes nothing.
        QTest::newRow("read, above the minimum") << QVariant(u"1"_s) << QVariant(100) << QVariant(140) << QVariant(9999)
                                                 << QVariant(25) << u"已抄"_s << qint64(40) << QVariant(qint64(40));
        // With no roll-over value the difference stays 20 - 50 = -30. The display shows 0 in its
        // place, while the reading is staged with the negative volume.
        QTest::newRow("lower reading without a roll-over reading")
            << QVariant(u"1"_s) << QVariant(50) << QVariant(20) << blank << blank << u"已抄"_s << qint64(0) << QVariant(qint64(-30));
        // Without a flag the 0 is not taken for a reading: no volume is worked out past the
        // roll-over, and nothing is staged.
        QTest::newRow("unread") << blank << QVariant(100) << QVariant(0) << QVariant(9999) << blank << u"未抄"_s
                                << qint64(0) << QVariant();
        // The readings would give 20, but the flag decides first: the volume shown is 0, the note
        // is left alone and the record is not staged.
        QTest::newRow("suspended keeps its note") << QVariant(u"3"_s) << QVariant(100) << QVariant(120) << QVariant(9999)
                                                  << blank << u"原备注"_s << qint64(0) << QVariant();
        QTest::newRow("reading stopped keeps its note") << QVariant(u"4"_s) << QVariant(100) << QVariant(120)
                                                        << QVariant(9999) << blank << u"原备注"_s << qint64(0)
                                                        << QVariant();
        // A reading below zero still gets a displayed volume, 9999 - 100 - 5 = 9894, but is not
        // staged even though it is flagged as read.
        QTest::newRow("read with a negative reading") << QVariant(u"1"_s) << QVariant(100) << QVariant(-5)
                                                      << QVariant(9999) << blank << u"已抄"_s << qint64(9894)
                                                      << QVariant();
        // For the display a blank reading counts as 0, hence 9999 - 100 + 0 = 9899. Staging tells
        // blank from 0 and turns the record away.
        QTest::newRow("read without a current reading") << QVariant(u"1"_s) << QVariant(100) << blank << QVariant(9999)
                                                        << blank << u"已抄"_s << qint64(9899) << QVariant();
    }

    void fetchedRecord()
    {
        QFETCH(QVariant, flag);
        QFETCH(QVariant, previous);
        QFETCH(QVariant, current);
        QFETCH(QVariant, rollOver);
        QFETCH(QVariant, minimum);
        QFETCH(QString, note);
        QFETCH(qint64, shown);
        QFETCH(QVariant, staged);
        // The original note is a fixed text, so a case that expects it back proves that the note
        // was not replaced. The date, too, is the same in all cases.
        const QVariantMap record{{u"BH"_s, u"00000001"_s}, {u"POST_FLAG"_s, flag},   {u"SYXZDS"_s, previous},
                                 {u"BYXZDS"_s, current},   {u"KDJXZ"_s, rollOver},   {u"JBYS"_s, minimum},
                                 {u"BJ"_s, u"原备注"_s},   {u"RQ"_s, QDate(2013, 2, 14)}, {u"ZBXH"_s, u"0101000001"_s},
                                 {u"SBXH"_s, u"15"_s}};
        // The display is made before the reading, from the same record, so a change made to the
        // record on the way would show in the staged values below.
        const QVariantMap display = shownFetchedRecord(record);
        QCOMPARE(display.value(u"BJ"_s).toString(), note);
        QCOMPARE(display.value(u"SYXD"_s).toLongLong(), shown);
        // What is shown is the display's: the record keeps its own values.
        QCOMPARE(display.value(u"BYXZDS"_s), current);
        const std::optional<StagedReading> r = stagedReading(record);
        // A null in the staged column means that no reading may come back at all, not that one
        // comes back with volume 0.
        QCOMPARE(r.has_value(), !staged.isNull());
        if (r) {
            QCOMPARE(r->sysl, staged.toLongLong());
            QCOMPARE(r->code, u"00000001"_s);
            QCOMPARE(r->cbrq, QDate(2013, 2, 14));
            QCOMPARE(r->syxzds, previous.toLongLong());
            QCOMPARE(r->byxzds, current.toLongLong());
            QCOMPARE(r->zbxh, u"0101000001"_s);
            QCOMPARE(r->sbxh, u"15"_s);
        }
    }

    void aRecordWithoutDateIsStagedWithoutOne()
    {
        // The roll-over, the minimum and the two short codes are missing as well; none of them is
        // needed for a reading to be staged.
        const std::optional<StagedReading> r = stagedReading(
            {{u"BH"_s, u"00000001"_s}, {u"POST_FLAG"_s, u"1"_s}, {u"SYXZDS"_s, 10}, {u"BYXZDS"_s, 12}});
        QVERIFY(r);
        QVERIFY(!r->cbrq.isValid());
        // A missing date does not hold the record back at staging; it is refused later, with a
        // reason the user can see. The empty default makes the comparison fail if no refusal is
        // returned.
        QCOMPARE(stagedReadingRefusal({true, r->cbrq, false}).value_or(QString()), u"没有抄表日期"_s);
    }

    void taskRecord()
    {
        // The keys are the column names of the task's result, and the two prices are Money values,
        // as opposed to the upper-case fields and plain numbers of the record.
        const QVariantMap row{{u"code"_s, u"00000001"_s},
                              {u"hm"_s, u"张三"_s},
                              {u"byxzds"_s, qint64(100)},
                              {u"syxzds"_s, qint64(80)},
                              {u"sysl"_s, qint64(20)},
                              {u"kdjxz"_s, 9999.0},
                              {u"price"_s, QVariant::fromValue(Money::fromCents(235))},
                              {u"V_pwdj"_s, QVariant::fromValue(Money::fromCents(80))},
                              {u"post_Flag"_s, u" "_s},
                              {u"cbrq"_s, QDateTime(QDate(2013, 1, 1), QTime(0, 0))}};
        const QVariantMap record = largeMeterTaskRecord(row, u"01"_s);
        QCOMPARE(record.value(u"BH"_s).toString(), u"00000001"_s);
        // The latest reading is the terminal's previous one; the register's last volume comes along.
        QCOMPARE(record.value(u"SYXZDS"_s).toLongLong(), 100);
        // The current reading starts at 0 because the reader has still to enter it.
        QCOMPARE(record.value(u"BYXZDS"_s).toLongLong(), 0);
        QCOMPARE(record.value(u"SYXD"_s).toLongLong(), 20);
        // 235 cents become 2.35: the record carries prices in whole units.
        QCOMPARE(record.value(u"PRICE"_s).toDouble(), 2.35);
        QCOMPARE(record.value(u"PWDJ"_s).toDouble(), 0.8);
        // The second argument, the reader chosen for the task, goes into the record as it is.
        QCOMPARE(record.value(u"CBYDH"_s).toString(), u"01"_s);
        QVERIFY(!record.contains(u"CNYS"_s));
        // The row's cbrq is the date of the last reading. Passing it on as RQ would give an unread
        // record a reading date.
        QVERIFY(!record.contains(u"RQ"_s));
    }

    void dailyVolume_data()
    {
        QTest::addColumn<qint64>("volume");
        QTest::addColumn<QDate>("registerDate");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<qint64>("daily");
        // Days are counted as the difference of the dates, without adding the first day: 31 days,
        // so 62 / 31 = 2.
        QTest::newRow("31 days") << qint64(62) << QDate(2013, 1, 1) << QDate(2013, 2, 1) << qint64(2);
        // 15 / 10 = 1.5 becomes 2.
        QTest::newRow("halves away from zero") << qint64(15) << QDate(2013, 1, 1) << QDate(2013, 1, 11) << qint64(2);
        QTest::newRow("no register date") << qint64(62) << QDate() << QDate(2013, 2, 1) << qint64(0);
        // Zero days apart must give 0 and not a division by zero.
        QTest::newRow("the register's own day") << qint64(62) << QDate(2013, 2, 1) << QDate(2013, 2, 1) << qint64(0);
        // Here the span is negative, and the result is 0 instead of a negative daily volume.
        QTest::newRow("a reading older than the register") << qint64(62) << QDate(2013, 3, 1) << QDate(2013, 2, 1)
                                                           << qint64(0);
    }

    void dailyVolume()
    {
        QFETCH(qint64, volume);
        QFETCH(QDate, registerDate);
        QFETCH(QDate, day);
        QFETCH(qint64, daily);
        QCOMPARE(stagedDailyVolume(volume, registerDate, day), daily);
    }
};

// The tests need no dialect rows and no registration, so QtTest runs the three data-driven tests
// once per row and the other two once.
QTEST_MAIN(TestLargeExchangeRules)
#include "test_largeexchange_rules.moc"
