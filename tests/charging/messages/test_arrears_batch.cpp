// Saving an arrears list as a numbered batch: the day's sequence, a number taken meanwhile at another
// workstation, and a failure that leaves neither notices nor batch.

#include "charging/messages/arrears_batch_service.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testdatabase.h"

#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// The numbers expected below follow from this day: 2010-07-05 gives the prefix 100705, and four
// digits counting the day's batches complete it.
const QDate Today(2010, 7, 5);

QList<ArrearsListRow> twoCustomers()
{
    ArrearsListRow a;
    a.code = u"00000123"_s;
    a.hm = u"张三"_s;
    // 28 characters here; the first 20 are what saving() expects to find in the phone column.
    a.mobile = u"13800000000 13900000000 0571"_s; // longer than a notice keeps
    a.qs = 2;
    a.sfje = Money::fromCents(2000);
    a.pwje = Money::fromCents(500);
    a.wwf = Money::fromCents(300);
    a.cnje = Money::fromCents(45);
    // The total is the sum of the four parts: 2000 + 500 + 300 + 45 = 2845 cents, read back as
    // 28.45.
    a.zje = Money::fromCents(2845);
    ArrearsListRow b = a;
    b.code = u"00000124"_s;
    b.hm = u"李四"_s;
    b.mobile = u"13700000000"_s;
    return {a, b};
}

// A batch saved earlier: its number and its day.
bool saved(Database &db, const QString &number, const QDate &day)
{
    // The arrears month is fixed at June 2010, the same as the batch under test, so earlier
    // batches differ from it in number and day alone.
    return db.exec(u"INSERT INTO dxjl (dh, rq, cyear, cmonth) VALUES (:dh, :rq, 2010, 6)"_s,
                   {{u"dh"_s, number}, {u"rq"_s, day.startOfDay()}});
}

} // namespace

class TestArrearsBatch : public QObject
{
    Q_OBJECT
private slots:
    void number_data()
    {
        QTest::addColumn<QString>("highest");
        QTest::addColumn<QString>("next");
        // A null string stands for a day without batches, so counting starts at 0001.
        QTest::newRow("the day's first") << QString() << u"1007050001"_s;
        // The carry must keep the width: 0009 becomes 0010, still four digits.
        QTest::newRow("after the ninth") << u"1007050009"_s << u"1007050010"_s;
        QTest::newRow("after 0100") << u"1007050100"_s << u"1007050101"_s;
    }
    void number()
    {
        QFETCH(QString, highest);
        QFETCH(QString, next);
        QCOMPARE(nextArrearsBatchNumber(Today, highest), next);
    }

    // Rows added here are QTest's global data: the test functions run once for each of them,
    // number() too, although it uses no database.
    void initTestCase_data() { addDialects(); }

    // Earlier batches of the day, of the day before, and one of the day before holding the number that
    // comes next today (as another workstation saving at the same moment would leave it).
    void saving_data()
    {
        QTest::addColumn<QStringList>("earlier"); // number@day offset
        QTest::addColumn<QString>("number");
        QTest::newRow("first of the day") << QStringList{} << u"1007050001"_s;
        QTest::newRow("yesterday's do not count") << QStringList{u"1007040007@-1"_s} << u"1007050001"_s;
        QTest::newRow("next of the day") << QStringList{u"1007050001@0"_s, u"1007050002@0"_s} << u"1007050003"_s;
        // By date the day's highest is 0001, so 0002 is tried first; it exists under yesterday's
        // date, and the save has to move on to 0003 instead of failing.
        QTest::newRow("next number taken meanwhile")
            << QStringList{u"1007050001@0"_s, u"1007050002@-1"_s} << u"1007050003"_s;
    }
    void saving()
    {
        QFETCH(QStringList, earlier);
        QFETCH(QString, number);
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t);
        Database &db = *t.db();
        for (const QString &e : earlier)
            QVERIFY(saved(db, e.section(u'@', 0, 0), Today.addDays(e.section(u'@', 1).toInt())));
        // No day is passed, only the arrears month; number and rq therefore depend on the fixed
        // clock set above.
        const ArrearsBatchOutcome o = saveArrearsBatch(db, twoCustomers(), 2010, 6);
        QVERIFY2(o.saved, qPrintable(o.error));
        QCOMPARE(o.number, number);
        QCOMPARE(rowCount(db, u"dxjl"_s, u"dh = :dh AND cyear = 2010 AND cmonth = 6"_s, {{u"dh"_s, number}}), 1);
        QCOMPARE(Database::readDateTime(db.scalar(u"SELECT rq FROM dxjl WHERE dh = :dh"_s, {{u"dh"_s, number}})),
                 Today.startOfDay());
        QCOMPARE(rowCount(db, u"dxtzmx"_s, u"dh = :dh"_s, {{u"dh"_s, number}}), 2);
        QCOMPARE(db.scalar(u"SELECT phone FROM dxtzmx WHERE code = '00000123'"_s).toString(),
                 u"13800000000 1390000"_s + u"0"_s);
        // The last four columns stay null until a notice is sent; a value here would make a fresh
        // notice look sent.
        QCOMPARE(rowCount(db, u"dxtzmx"_s,
                          u"code = '00000124' AND hm = '李四' AND qs = 2 AND zje = 28.45 AND cnje = 0.45 "
                          "AND dtbj IS NULL AND cs IS NULL AND dtrq IS NULL AND dm IS NULL"_s),
                 1);
    }

    void failureLeavesNothing()
    {
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t);
        Database &db = *t.db();
        // The batch row itself is still acceptable to the database, so its absence at the end
        // shows that both tables are written as one unit, whichever comes first.
        QVERIFY(refuse(db, u"dxtzmx"_s, u"INSERT"_s));
        const ArrearsBatchOutcome o = saveArrearsBatch(db, twoCustomers(), 2010, 6);
        QVERIFY(!o.saved);
        QVERIFY(o.error.contains(u"refused"_s));
        QCOMPARE(rowCount(db, u"dxjl"_s), 0);
        QCOMPARE(rowCount(db, u"dxtzmx"_s), 0);
    }
};

// The Q_OBJECT class is declared in this source file, so its .moc must be included after it.
QTEST_GUILESS_MAIN(TestArrearsBatch)
#include "test_arrears_batch.moc"
