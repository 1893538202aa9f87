// The large meters' task (N_getdbcbzl) and the recording of staged readings (N_dbreadhd), on both
// databases.

#include "largeexchangeoffice.h"

#include "platform/data/procedure_registry.h"
#include "reading/handheld/handheld_procedures.h"
#include "reading/handheld/rules/exchange_rules.h"
#include "reading/largeexchange/largeexchange_service.h"
#include "support/testdatabase.h"

#include <QSqlQuery>
#include <QTest>

// Runs the two procedures against a seeded office and compares what they leave in the tables. The
// recording tests build readings with staged, rolledOver and meterChanged, put them into cb_dbtmp
// with stageLargeMeterReadings and then call N_dbreadhd, which takes its input from that table and
// not from parameters. Accepted readings land in cb_db and may move the customer's register row;
// refused ones come back as result rows. Both outcomes are compared as short text made by
// readingsOf, registerRow and refusedOf, so one string shows every compared column. The office is
// opened again for each data row, so no case sees another's readings.
Q_DECLARE_METATYPE(tapbill::StagedReading)

using namespace tapbill;
using namespace Qt::StringLiterals;
using namespace tapbill::readingtest;
using namespace tapbill::largemetertest;
using namespace tapbill::largeexchangetest;

namespace {

// Makes an ordinary reading: the volume is the plain difference, so 100 to 162 gives 62. The
// meter-change mark stays unset; meterChanged adds it.
StagedReading staged(const QString &code, const QDate &day, qint64 previous, qint64 current)
{
    StagedReading r;
    r.code = code;
    r.cbrq = day;
    r.syxzds = previous;
    r.byxzds = current;
    r.sysl = current - previous;
    r.zbxh = u"0101000001"_s;
    r.sbxh = u"15"_s;
    return r;
}

// A reading past the meter's roll-over at `rollOver`, as the upload stages it.
StagedReading rolledOver(const QString &code, const QDate &day, qint64 previous, qint64 current, qint64 rollOver)
{
    StagedReading r = staged(code, day, previous, current);
    // The volume runs up to the roll-over and on from zero: 9990 to 19 with a roll-over at 9999
    // gives 9999 - 9990 + 19 = 28.
    r.sysl = rollOver - previous + current;
    return r;
}

// A reading the reader marked as a meter change.
StagedReading meterChanged(StagedReading r)
{
    r.meterChanged = true;
    return r;
}

// The readings of a customer as date:syxzds-byxzds/sysl/rysl scbrq srysl, by date.
QStringList readingsOf(Database &db, const QString &code)
{
    QSqlQuery q;
    // A failed query yields its error text as the single row, so the comparison in the test fails
    // and shows the database's message.
    if (!db.exec(u"SELECT cbrq, syxzds, byxzds, sysl, rysl, scbrq, srysl FROM cb_db WHERE code = :c ORDER BY cbrq"_s,
                 {{u"c"_s, code}}, &q))
        return {db.error().text};
    // Null becomes "-", which keeps a volume that was not set apart from a recorded 0. Numbers go
    // through text and are rounded to whole ones, so a different numeric form from the two
    // databases does not change the string.
    const auto text = [](const QVariant &v) {
        return v.isNull() ? u"-"_s : QString::number(qRound64(v.toString().toDouble()));
    };
    // The time of day is dropped: the expected strings name days alone.
    const auto day = [](const QVariant &v) {
        return v.isNull() ? u"-"_s : Database::readDateTime(v).date().toString(Qt::ISODate);
    };
    QStringList rows;
    while (q.next())
        rows << u"%1:%2-%3/%4/%5 %6 %7"_s.arg(day(q.value(0)), text(q.value(1)), text(q.value(2)), text(q.value(3)),
                                              text(q.value(4)), day(q.value(5)), text(q.value(6)));
    return rows;
}

// Joins five register columns in the order the expected strings use: cbrq syxzds byxzds sysl rysl.
// An empty value is written as "-", so a register without a date starts with "- ".
QString registerRow(Database &db, const QString &code)
{
    QStringList parts;
    for (const QString &c : {u"cbrq"_s, u"syxzds"_s, u"byxzds"_s, u"sysl"_s, u"rysl"_s}) {
        const QString v = registerValue(db, code, c);
        parts << (v.isEmpty() ? u"-"_s : v);
    }
    return parts.join(u' ');
}

// Writes a refused row as number:reason from its first two columns. The order of the result is
// kept, so the tests also pin the order in which refusals are reported.
QStringList refusedOf(const ProcResult &r)
{
    QStringList rows;
    for (const QVariantList &row : r.rows)
        rows << row.value(0).toString() + u':' + row.value(1).toString();
    return rows;
}

} // namespace

class TestLargeExchangeProcedures : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global test data: QtTest runs each test function once per dialect, and
    // once more per dialect for each row of its own data.
    void initTestCase_data() { test::addDialects(); }
    void initTestCase() { registerOnce(); }

    void theTaskLeavesClosedAndUnknownCustomersOut()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters, seedExchange);
        ProcResult r;
        QVERIFY2(ProcedureRegistry::instance().call(*t.db(), u"N_getdbcbzl"_s, {}, &r), qPrintable(t.db()->error().text));
        QStringList codes;
        for (const QVariantList &row : r.rows)
            codes << row.value(r.columnIndex(u"code"_s)).toString();
        // The seed put 00000004, 00000005 and 99999999 into jmda_db too, so their absence here
        // comes from the task's own selection. The comparison is ordered, and the row numbers used
        // below rely on that order.
        QCOMPARE(codes, (QStringList{u"00000001"_s, u"00000002"_s, u"00000003"_s, u"00000009"_s, u"0000AB12"_s,
                                     u"1234567890"_s}));
        // Looks a column up by name, so the checks do not depend on the order of the result's
        // columns.
        const auto value = [&](int row, const QString &column) { return r.rows.at(row).value(r.columnIndex(column)); };
        // The register's readings and volume, the archive's name, the calibre's roll-over and the tariffs.
        QCOMPARE(value(0, u"byxzds"_s).toLongLong(), 100);
        QCOMPARE(value(0, u"syxzds"_s).toLongLong(), 80);
        QCOMPARE(value(0, u"sysl"_s).toLongLong(), 20);
        QCOMPARE(value(0, u"cbrq"_s).toDateTime().date(), QDate(2013, 1, 1));
        QCOMPARE(value(0, u"hm"_s).toString(), u"张三"_s);
        QCOMPARE(value(0, u"kdjxz"_s).toDouble(), 9999.0);
        QCOMPARE(value(0, u"yhlb"_s).toString(), u"居民生活用水"_s);
        // A customer without a flag gets a single space, not an empty string or null.
        QCOMPARE(value(0, u"post_Flag"_s).toString(), u" "_s);
        // Row 1 is 00000002, whose register has no date yet; the task keeps the customer and
        // leaves the date null.
        QVERIFY(value(1, u"cbrq"_s).isNull());
        // Row 2 is 00000003, which the seed set to archive state 03.
        QCOMPARE(value(2, u"post_Flag"_s).toString(), u"4"_s);
    }

    void recording_data()
    {
        // The metatype declared at the top is what lets a list of StagedReading be stored in a
        // test data column and fetched again.
        QTest::addColumn<QList<StagedReading>>("rows");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("readings"); // of `code` afterwards
        QTest::addColumn<QString>("registerAfter");    // of `code` afterwards: cbrq syxzds byxzds sysl rysl
        // The two readings 00000001 has before anything is recorded. They stay in the expected
        // list of each case for this customer, so a case also shows that older readings are left
        // as they were.
        const QString jan1 = u"2013-01-01:80-100/20/- 2012-12-01 -"_s;
        const QString dec1 = u"2012-12-01:50-80/30/- 2012-11-01 -"_s;
        // From 2013-01-01 to 2013-02-01 is 31 days, so 62 / 31 = 2 a day. The reading also keeps
        // the register's former date and daily volume (2013-01-01 and 1) before the register moves
        // on.
        QTest::newRow("the volume over the days since the register's date")
            << QList<StagedReading>{staged(u"00000001"_s, QDate(2013, 2, 1), 100, 162)} << QStringList() << u"00000001"_s
            << QStringList{dec1, jan1, u"2013-02-01:100-162/62/2 2013-01-01 1"_s} << u"2013-02-01 100 162 62 2"_s;
        // With no earlier date there are no days to divide by: the daily volume is 0, and the
        // former date and daily volume stay null.
        QTest::newRow("a register without a date")
            << QList<StagedReading>{staged(u"00000002"_s, QDate(2013, 2, 1), 500, 530)} << QStringList() << u"00000002"_s
            << QStringList{u"2013-02-01:500-530/30/0 - -"_s} << u"2013-02-01 500 530 30 0"_s;
        // The reading is dated before the register's 2013-01-01, so it is stored with a daily
        // volume of 0 while the register keeps its later reading.
        QTest::newRow("a reading older than the register leaves it")
            << QList<StagedReading>{staged(u"00000001"_s, QDate(2012, 12, 15), 80, 90)} << QStringList() << u"00000001"_s
            << QStringList{dec1, u"2012-12-15:80-90/10/0 2013-01-01 1"_s, jan1} << u"2013-01-01 80 100 20 1"_s;
        // The existing reading carries a time other than midnight. The check for a day already
        // read must therefore compare days, not exact times, or a second reading for 2013-01-31
        // would get in.
        QTest::newRow("a day read before at another time of day")
            << QList<StagedReading>{staged(u"00000009"_s, QDate(2013, 1, 31), 0, 10)}
            << QStringList{u"00000009:当日已有抄表记录"_s} << u"00000009"_s
            << QStringList{u"2013-01-31:0-0/0/- 2013-01-01 -"_s} << u"2013-01-01 0 0 - -"_s;
        // Three reasons in one run, reported in staging order. A refusal does not stop the rows
        // after it from being examined.
        QTest::newRow("no date, an unknown number, a day already read")
            << QList<StagedReading>{staged(u"00000001"_s, QDate(), 100, 150), staged(u"12345678"_s, QDate(2013, 2, 1), 0, 5),
                                    staged(u"00000001"_s, QDate(2013, 1, 1), 80, 100)}
            << QStringList{u"00000001:没有抄表日期"_s, u"12345678:编号不在大表档案中"_s, u"00000001:当日已有抄表记录"_s}
            << u"00000001"_s << QStringList{dec1, jan1} << u"2013-01-01 80 100 20 1"_s;
        // The second row meets the first one already recorded, so it is refused like a day read in
        // an earlier run.
        QTest::newRow("the same reading twice in one file")
            << QList<StagedReading>{staged(u"00000001"_s, QDate(2013, 2, 1), 100, 162),
                                    staged(u"00000001"_s, QDate(2013, 2, 1), 100, 162)}
            << QStringList{u"00000001:当日已有抄表记录"_s} << u"00000001"_s
            << QStringList{dec1, jan1, u"2013-02-01:100-162/62/2 2013-01-01 1"_s} << u"2013-02-01 100 162 62 2"_s;
        // A roll-over or a meter change is recorded only below 1.5 times the register's last volume
        // (00000001: 20, so below 30; 00000002 has none).
        const QString change = u"换表，请核实后手工录入"_s;
        // 9999 - 9990 + 19 = 28 is below 30, so it is recorded; 28 over 31 days is 0.9, rounded to
        // 1.
        QTest::newRow("a plausible roll-over")
            << QList<StagedReading>{rolledOver(u"00000001"_s, QDate(2013, 2, 1), 9990, 19, 9999)} << QStringList()
            << u"00000001"_s << QStringList{dec1, jan1, u"2013-02-01:9990-19/28/1 2013-01-01 1"_s}
            << u"2013-02-01 9990 19 28 1"_s;
        // 9999 - 9990 + 21 = 30 equals the bound and is refused: the volume has to be strictly
        // below it.
        QTest::newRow("a roll-over at the bound")
            << QList<StagedReading>{rolledOver(u"00000001"_s, QDate(2013, 2, 1), 9990, 21, 9999)}
            << QStringList{u"00000001:水表回零，水量 30 不低于上期水量 20 的1.5倍，请核实后手工录入"_s} << u"00000001"_s << QStringList{dec1, jan1}
            << u"2013-01-01 80 100 20 1"_s;
        // The volume comes to 1000000 - 3867 + 9 = 996142. The row is both marked and rolled over,
        // and the reason given is the meter change.
        QTest::newRow("a new meter's reading taken for a roll-over")
            << QList<StagedReading>{meterChanged(rolledOver(u"00000001"_s, QDate(2013, 2, 1), 3867, 9, 1000000))}
            << QStringList{u"00000001:"_s + change} << u"00000001"_s << QStringList{dec1, jan1}
            << u"2013-01-01 80 100 20 1"_s;
        // 130 - 100 = 30 shows that a meter change without a roll-over is held to the same strict
        // bound.
        QTest::newRow("a meter change at the bound")
            << QList<StagedReading>{meterChanged(staged(u"00000001"_s, QDate(2013, 2, 1), 100, 130))}
            << QStringList{u"00000001:"_s + change} << u"00000001"_s << QStringList{dec1, jan1}
            << u"2013-01-01 80 100 20 1"_s;
        // One unit less, 29, passes; over 31 days that gives 0.94, rounded to 1.
        QTest::newRow("a plausible meter change")
            << QList<StagedReading>{meterChanged(staged(u"00000001"_s, QDate(2013, 2, 1), 100, 129))} << QStringList()
            << u"00000001"_s << QStringList{dec1, jan1, u"2013-02-01:100-129/29/1 2013-01-01 1"_s}
            << u"2013-02-01 100 129 29 1"_s;
        // Without a last volume there is nothing to measure against, so even a volume of 1 is
        // refused and the register keeps its null date.
        QTest::newRow("no last volume: a meter change waits")
            << QList<StagedReading>{meterChanged(staged(u"00000002"_s, QDate(2013, 2, 1), 500, 501))}
            << QStringList{u"00000002:"_s + change} << u"00000002"_s << QStringList() << u"- 0 500 - -"_s;
        // The bound does not apply to a reading that neither rolled over nor was marked: 800 goes
        // in, with 800 / 31 = 25.8 rounded to 26.
        QTest::newRow("an ordinary reading far above the last volume")
            << QList<StagedReading>{staged(u"00000001"_s, QDate(2013, 2, 1), 100, 900)} << QStringList()
            << u"00000001"_s << QStringList{dec1, jan1, u"2013-02-01:100-900/800/26 2013-01-01 1"_s}
            << u"2013-02-01 100 900 800 26"_s;
        // The first row raises the last volume to 62, so the bound for the second is 93 and its 92
        // passes; against the original 20 it would be refused. Over 10 days, 92 gives 9.
        QTest::newRow("the bound follows the register through the file")
            << QList<StagedReading>{staged(u"00000001"_s, QDate(2013, 2, 1), 100, 162),
                                    meterChanged(staged(u"00000001"_s, QDate(2013, 2, 11), 162, 254))}
            << QStringList() << u"00000001"_s
            << QStringList{dec1, jan1, u"2013-02-01:100-162/62/2 2013-01-01 1"_s,
                           u"2013-02-11:162-254/92/9 2013-02-01 2"_s}
            << u"2013-02-11 162 254 92 9"_s;
        // The second reading starts from what the first left in the register: former date
        // 2013-02-01, former daily volume 2, and 20 / 10 = 2 as its own.
        QTest::newRow("two days of one customer, the later one last")
            << QList<StagedReading>{staged(u"00000001"_s, QDate(2013, 2, 1), 100, 162),
                                    staged(u"00000001"_s, QDate(2013, 2, 11), 162, 182)}
            << QStringList() << u"00000001"_s
            << QStringList{dec1, jan1, u"2013-02-01:100-162/62/2 2013-01-01 1"_s,
                           u"2013-02-11:162-182/20/2 2013-02-01 2"_s}
            << u"2013-02-11 162 182 20 2"_s;
    }

    void recording()
    {
        QFETCH(QList<StagedReading>, rows);
        QFETCH(QStringList, refused);
        QFETCH(QString, code);
        QFETCH(QStringList, readings);
        QFETCH(QString, registerAfter);
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters, seedExchange);
        Database &db = *t.db();
        QString error;
        QVERIFY2(stageLargeMeterReadings(db, rows, &error), qPrintable(error));
        ProcResult r;
        QVERIFY2(ProcedureRegistry::instance().call(db, u"N_dbreadhd"_s, {}, &r), qPrintable(db.error().text));
        // A refusal is a result row and not a failure: the call itself has to succeed even when no
        // reading is accepted.
        QCOMPARE(refusedOf(r), refused);
        QCOMPARE(readingsOf(db, code), readings);
        QCOMPARE(registerRow(db, code), registerAfter);
        // Refused rows leave the staging table together with the recorded ones.
        QCOMPARE(test::rowCount(db, u"cb_dbtmp"_s), 0);
        // Run again: nothing staged, nothing recorded.
        ProcResult again;
        QVERIFY(ProcedureRegistry::instance().call(db, u"N_dbreadhd"_s, {}, &again));
        QVERIFY(again.rows.isEmpty());
        QCOMPARE(readingsOf(db, code), readings);
    }

    void stagingReplacesOnlyThisWorkstationsRows()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters, seedExchange);
        Database &db = *t.db();
        const QString mine = workstationKey(db);
        // Both rows are put in directly, past stageLargeMeterReadings, with a volume of 899 for
        // this workstation that would show in the register if it were recorded.
        QVERIFY(db.exec(u"INSERT INTO cb_dbtmp (wsid, code, cbrq, syxzds, byxzds, sysl) VALUES "
                        u"(:other, '00000002', :day, 500, 540, 40), (:mine, '00000001', :day, 100, 999, 899)"_s,
                        {{u"other"_s, QString(mine + u"-other"_s)}, {u"mine"_s, mine},
                         {u"day"_s, QDateTime(QDate(2013, 2, 1), QTime(0, 0))}}));
        QString error;
        // Staging first clears the rows under this workstation's key, then adds the new reading
        // for the same customer and day.
        QVERIFY2(stageLargeMeterReadings(db, {staged(u"00000001"_s, QDate(2013, 2, 1), 100, 162)}, &error),
                 qPrintable(error));
        QVERIFY(ProcedureRegistry::instance().call(db, u"N_dbreadhd"_s, {}));
        // This workstation's leftover row is gone, not recorded; the other workstation's waits for it.
        QCOMPARE(registerRow(db, u"00000001"_s), u"2013-02-01 100 162 62 2"_s);
        QCOMPARE(registerRow(db, u"00000002"_s), u"- 0 500 - -"_s);
        // The row of the other key has to survive both the staging and the recording done here.
        QCOMPARE(test::count(db, u"SELECT COUNT(*) FROM cb_dbtmp WHERE code = '00000002'"_s), 1);
    }

    // More rows than one statement takes: a reading a day for eight weeks.
    void aLongFileIsRecordedWhole()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters, seedExchange);
        Database &db = *t.db();
        QList<StagedReading> rows;
        // Each reading continues the one before it by one unit, so an order mixed up between
        // statements would show in the former dates and daily volumes.
        for (int i = 0; i < 55; ++i)
            rows << staged(u"00000001"_s, QDate(2013, 2, 1).addDays(i), 100 + i, 101 + i);
        QString error;
        QVERIFY2(stageLargeMeterReadings(db, rows, &error), qPrintable(error));
        ProcResult r;
        QVERIFY2(ProcedureRegistry::instance().call(db, u"N_dbreadhd"_s, {}, &r), qPrintable(db.error().text));
        QVERIFY(r.rows.isEmpty());
        const QStringList readings = readingsOf(db, u"00000001"_s);
        // The 55 new readings and the two that were there before.
        QCOMPARE(readings.size(), 57);
        // The first new reading spreads 1 unit over 31 days, which rounds to 0; the former daily
        // volume 1 still comes from the seed.
        QCOMPARE(readings.at(2), u"2013-02-01:100-101/1/0 2013-01-01 1"_s);
        // From the second reading on, one unit falls on one day, so the daily volume is 1. Index
        // 12 is i = 10, 2013-02-11.
        QCOMPARE(readings.at(12), u"2013-02-11:110-111/1/1 2013-02-10 1"_s);
        QCOMPARE(readings.last(), u"2013-03-27:154-155/1/1 2013-03-26 1"_s);
        QCOMPARE(registerRow(db, u"00000001"_s), u"2013-03-27 154 155 1 1"_s);
    }

    void aFailureRecordsNothing()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters, seedExchange);
        Database &db = *t.db();
        QString error;
        QVERIFY(stageLargeMeterReadings(db,
                                        {staged(u"00000001"_s, QDate(2013, 2, 1), 100, 162),
                                         staged(u"00000002"_s, QDate(2013, 2, 1), 500, 530)},
                                        &error));
        // The last step fails: the readings and the register's moves before it go back.
        QVERIFY(test::refuse(db, u"cb_dbtmp"_s, u"DELETE"_s));
        QVERIFY(!ProcedureRegistry::instance().call(db, u"N_dbreadhd"_s, {}));
        // The latest reading in the seed that these tests show is of 2013-01-31, so a count from
        // 2013-02-01 on finds just what this call would have left.
        QCOMPARE(test::count(db, u"SELECT COUNT(*) FROM cb_db WHERE cbrq >= :day"_s,
                             {{u"day"_s, QDateTime(QDate(2013, 2, 1), QTime(0, 0))}}),
                 0);
        // The staged rows are kept as well, so the recording can be called again without staging
        // anew.
        QCOMPARE(test::rowCount(db, u"cb_dbtmp"_s), 2);
        QCOMPARE(registerRow(db, u"00000001"_s), u"2013-01-01 80 100 20 1"_s);
    }
};

// Supplies main(). The moc file is included below because the class with Q_OBJECT is defined in
// this .cpp and not in a header.
QTEST_MAIN(TestLargeExchangeProcedures)
#include "test_largeexchange_procedures.moc"
