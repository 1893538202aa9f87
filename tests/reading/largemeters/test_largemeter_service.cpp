// The large-meter readings search, the register moving forward and the manual entry's save, on the
// database without windows.

#include "largemeteroffice.h"

#include "reading/largemeters/largemeter_service.h"

#include <QSqlQuery>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using namespace tapbill::readingtest;
using namespace tapbill::largemetertest;

namespace {

// The readings a search finds, as number@date.
QStringList found(Database &db, const LargeMeterReadingSearch &search)
{
    // The statement is built for the dialect of the connected database, so the same criteria can
    // be checked on each one.
    const SqlStatement st = largeMeterReadingSearchStatement(search, db.dialect());
    QSqlQuery q;
    // A failed query becomes a one-element list, so the comparison in the test prints the
    // database's error instead of an empty result.
    if (!db.exec(st.sql, st.params, &q))
        return {u"failed: "_s + db.error().text};
    QStringList rows;
    // The time of day is dropped: the reading of 2013-01-31 at 15:00 reads 00000009@2013-01-31.
    while (q.next())
        rows << q.value(u"code"_s).toString() + u'@' + Database::readDateTime(q.value(u"cbrq"_s)).date().toString(Qt::ISODate);
    return rows;
}

// Builds a new reading, leaving id at its default; a test that changes a stored reading sets id
// itself. The previous date is 2013-01-01 whatever the day, and rysl and srysl are fixed at 1, so
// only sysl follows from the arguments.
ManualReading reading(const QString &code, const QDate &day, int previous, int current)
{
    ManualReading r;
    r.row = {{u"code"_s, code},       {u"cbrq"_s, day},        {u"scbrq"_s, QDate(2013, 1, 1)},
             {u"syxzds"_s, previous}, {u"byxzds"_s, current},  {u"sysl"_s, current - previous},
             {u"rysl"_s, 1},          {u"srysl"_s, 1},         {u"cby"_s, u"01"_s}};
    return r;
}

} // namespace

// Rows added in initTestCase_data are global data in Qt Test, so the test functions repeat for
// each of them. Expected counts start from the seeded four readings, so a test must open its own
// office and not build on what another one wrote.
class TestLargeMeterService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { test::addDialects(); }
    void initTestCase() { registerOnce(); }

    void search_data()
    {
        QTest::addColumn<QStringList>("criteria"); // name=value: code1, code2, zbxh1, zbxh2, book, rq1, rq2, sbxh
        QTest::addColumn<QStringList>("expected");
        const QString jan1 = u"00000001@2013-01-01"_s;
        const QString dec1 = u"00000001@2012-12-01"_s;
        const QString nine = u"00000009@2013-01-31"_s;
        const QString ab12 = u"0000AB12@2013-01-15"_s;
        // The order is part of the expectation: number first, then date.
        QTest::newRow("everything, by number and date") << QStringList() << QStringList{dec1, jan1, nine, ab12};
        // The typed 1 finds 00000001 because the search fills it to codelen, 8 here.
        QTest::newRow("a lower number alone finds exactly that customer") << QStringList{u"code1=1"_s}
                                                                          << QStringList{dec1, jan1};
        // Both ends belong to the range. 00000002 lies inside it but has no readings.
        QTest::newRow("a number range") << QStringList{u"code1=1"_s, u"code2=9"_s} << QStringList{dec1, jan1, nine};
        QTest::newRow("a lower sequence number alone") << QStringList{u"zbxh1=0201000004"_s} << QStringList{ab12};
        // 0201 matches 0201000003 and 0201000004 but not 0101000001.
        QTest::newRow("the book begins the sequence number") << QStringList{u"book=0201"_s} << QStringList{nine, ab12};
        // The reading of 00000009 was taken at 15:00 on the last day; a limit at that day's
        // midnight would lose it.
        QTest::newRow("the whole last day counts")
            << QStringList{u"rq1=2013-01-15"_s, u"rq2=2013-01-31"_s} << QStringList{nine, ab12};
        QTest::newRow("a one-day range") << QStringList{u"rq1=2013-01-01"_s, u"rq2=2013-01-01"_s} << QStringList{jan1};
        QTest::newRow("the calibre") << QStringList{u"sbxh=00"_s} << QStringList{ab12};
        // The quotes must stay part of the value. If they ended the SQL string, the condition
        // would be true for all rows.
        QTest::newRow("a quote in a number") << QStringList{u"code1=1' or '1'='1"_s} << QStringList();
        QTest::newRow("a quote in the book") << QStringList{u"book=02'01"_s} << QStringList();
        // Taken as a LIKE wildcard, % would return all four readings.
        QTest::newRow("a wildcard in the book stands for itself") << QStringList{u"book=%"_s} << QStringList();
    }
    void search()
    {
        QFETCH(QStringList, criteria);
        QFETCH(QStringList, expected);
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters);
        LargeMeterReadingSearch s;
        s.codelen = 8;
        // A new criterion needs its own branch below, since an unknown name is skipped silently.
        // rq1 also switches byDate on, so date rows have to give it.
        for (const QString &c : criteria) {
            const QString name = c.section(u'=', 0, 0);
            // Takes everything after the first equals sign, so a value may contain further ones,
            // as the row with the quotes does.
            const QString value = c.section(u'=', 1);
            if (name == u"code1") s.code1 = value;
            else if (name == u"code2") s.code2 = value;
            else if (name == u"zbxh1") s.zbxh1 = value;
            else if (name == u"book") s.book = value;
            else if (name == u"sbxh") s.sbxh = value;
            else if (name == u"rq1") { s.byDate = true; s.rq1 = QDate::fromString(value, Qt::ISODate); }
            else if (name == u"rq2") s.rq2 = QDate::fromString(value, Qt::ISODate);
        }
        QCOMPARE(found(*t.db(), s), expected);
    }

    // The register takes a reading of its own day or later, never an older one.
    void registerMovesForward_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("moves");
        QTest::newRow("the register's own day") << u"00000001"_s << QDate(2013, 1, 1) << true;
        QTest::newRow("a later day") << u"00000001"_s << QDate(2013, 2, 1) << true;
        QTest::newRow("an older day") << u"00000001"_s << QDate(2012, 12, 31) << false;
        QTest::newRow("an empty register date takes any reading") << u"00000002"_s << QDate(2010, 6, 1) << true;
        // The register holds 10:30 and the reading comes as a plain day. Compared with the time,
        // midnight would be older than 10:30 and the reading refused; only the days may count.
        QTest::newRow("the register's day with a time of day") << u"00000009"_s << QDate(2013, 1, 1) << true;
    }
    void registerMovesForward()
    {
        QFETCH(QString, code);
        QFETCH(QDate, day);
        QFETCH(bool, moves);
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters);
        Database &db = *t.db();
        const QString dateBefore = registerValue(db, code, u"cbrq"_s);
        // Starts as the opposite of the expected answer, so the call has to set it in both cases.
        bool moved = !moves;
        QString error;
        // An older reading is not an error: the call succeeds and reports moved as false. 777, 33
        // and 4 occur nowhere in the seeded register, so finding them proves the write.
        QVERIFY2(moveRegisterForward(db, {code, day, 777, 33, 4, {}}, &moved, &error), qPrintable(error));
        QCOMPARE(moved, moves);
        QCOMPARE(registerValue(db, code, u"cbrq"_s), moves ? day.toString(Qt::ISODate) : dateBefore);
        // Comparing two truth values covers both cases: the new number must be there after a move
        // and must be absent otherwise.
        QCOMPARE(registerValue(db, code, u"byxzds"_s) == u"777"_s, moves);
        QCOMPARE(registerValue(db, code, u"sysl"_s) == u"33"_s, moves);
        QCOMPARE(registerValue(db, code, u"rysl"_s) == u"4"_s, moves);
    }

    // The saves build on each other in one office, so their order matters: the first moves the
    // register to 2013-02-01, and the later ones are judged against that.
    void manualSave()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters);
        Database &db = *t.db();
        QString error;
        QCOMPARE(saveManualReading(db, reading(u"00000001"_s, QDate(2013, 2, 1), 100, 131), &error),
                 ManualSaveOutcome::Saved);
        // Two seeded readings and the new one.
        QCOMPARE(rowCount(db, u"cb_db"_s, u"code = '00000001'"_s), 3);
        QCOMPARE(registerValue(db, u"00000001"_s, u"cbrq"_s), u"2013-02-01"_s);
        // The previous reading moves along too, from 80 to 100.
        QCOMPARE(registerValue(db, u"00000001"_s, u"syxzds"_s), u"100"_s);
        QCOMPARE(registerValue(db, u"00000001"_s, u"byxzds"_s), u"131"_s);
        // A second new reading of that day is refused, whatever the time stored with the first.
        QCOMPARE(saveManualReading(db, reading(u"00000001"_s, QDate(2013, 2, 1), 100, 140), &error),
                 ManualSaveOutcome::Duplicate);
        // The stored reading has the time 15:00 and the new one has none, yet they share the day
        // and so collide.
        QCOMPARE(saveManualReading(db, reading(u"00000009"_s, QDate(2013, 1, 31), 0, 5), &error),
                 ManualSaveOutcome::Duplicate);
        // Four seeded readings and one saved; the two refused ones added nothing.
        QCOMPARE(rowCount(db, u"cb_db"_s), 5);
        QCOMPARE(registerValue(db, u"00000001"_s, u"byxzds"_s), u"131"_s);
        // An older reading is recorded, the register keeps the later one.
        QCOMPARE(saveManualReading(db, reading(u"00000001"_s, QDate(2013, 1, 20), 90, 95), &error),
                 ManualSaveOutcome::Saved);
        // The reading of 2013-01-20 lies before the register's new date, so its 95 must not
        // replace 131.
        QCOMPARE(registerValue(db, u"00000001"_s, u"cbrq"_s), u"2013-02-01"_s);
        QCOMPARE(registerValue(db, u"00000001"_s, u"byxzds"_s), u"131"_s);
    }

    // Whichever statement fails, neither the reading nor the register changes.
    void failedSaveChangesNothing_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("existing");
        QTest::newRow("the reading refused") << u"cb_db"_s << u"INSERT"_s << false;
        // Here the reading itself is acceptable, so the save has to take it back once the register
        // refuses.
        QTest::newRow("the register refused") << u"jmda_db"_s << u"UPDATE"_s << false;
        QTest::newRow("a changed reading, the register refused") << u"jmda_db"_s << u"UPDATE"_s << true;
    }
    void failedSaveChangesNothing()
    {
        QFETCH(QString, table);
        QFETCH(QString, event);
        QFETCH(bool, existing);
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters);
        Database &db = *t.db();
        // Armed only after the office is open, because seeding itself inserts into cb_db.
        QVERIFY(refuse(db, table, event));
        ManualReading r = reading(u"00000001"_s, existing ? QDate(2013, 1, 1) : QDate(2013, 2, 1), 80, 150);
        // 00000001 has two readings; byxzds = 100 picks the one of 2013-01-01.
        if (existing)
            r.id = db.scalar(u"SELECT id FROM cb_db WHERE code = '00000001' AND byxzds = 100"_s).toLongLong();
        QString error;
        QCOMPARE(saveManualReading(db, r, &error), ManualSaveOutcome::Failed);
        // The word comes from the armed refusal and shows that the save failed for this reason and
        // no other.
        QVERIFY(error.contains(u"refused"_s));
        QCOMPARE(rowCount(db, u"cb_db"_s), 4);
        // Needed for the changed reading, where the count stays 4 even if the change had been
        // kept.
        QCOMPARE(rowCount(db, u"cb_db"_s, u"byxzds = 150"_s), 0);
        QCOMPARE(registerValue(db, u"00000001"_s, u"byxzds"_s), u"100"_s);
        QCOMPARE(registerValue(db, u"00000001"_s, u"cbrq"_s), u"2013-01-01"_s);
    }

    void nextRegisterNumber_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("next");
        QTest::newRow("from nothing: the first") << QString() << u"00000001"_s;
        QTest::newRow("a registered number") << u"00000002"_s << u"00000009"_s;
        // 00000005 is not registered. The search looks for the next greater number, not for the
        // row after a found one.
        QTest::newRow("a number between") << u"00000005"_s << u"00000009"_s;
        // 0000AB12 is last because letters sort after digits here.
        QTest::newRow("after the last: none") << u"0000AB12"_s << QString();
    }
    void nextRegisterNumber()
    {
        QFETCH(QString, from);
        QFETCH(QString, next);
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters);
        // A value that no row expects, so the call must also write the empty answer. Having no
        // next number is a success, not an error.
        QString got = u"unset"_s;
        QString error;
        QVERIFY2(nextRegisterCode(*t.db(), from, &got, &error), qPrintable(error));
        QCOMPARE(got, next);
    }
};

QTEST_MAIN(TestLargeMeterService)
#include "test_largemeter_service.moc"
