// Continuous printing's selection, late fee and stamp, and the continuous ledger's search and moves,
// on both dialects: a stamp takes its serial in the database and is all or nothing, and every move
// leaves a bill alone once it is no longer as it was listed.

#include "charging/services/continuous_ledger_service.h"
#include "charging/services/continuous_print_service.h"
#include "continuousoffice.h"
#include "platform/data/dataset.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/statementrows.h"
#include "support/testdatabase.h"

#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// The late fee is computed up to this day, and the fixed clock stands on it where a move writes
// the current date.
const QDate Today(2024, 7, 5);

// A stamp for bill `id` by operator T0001. The payment date is the day after Today, so a jkrq
// taken from the wrong date would show.
ContinuousStamp stampOf(qint64 id, qint64 invoice, bool collected = false)
{
    ContinuousStamp s;
    s.id = id;
    s.operatorCode = u"T0001"_s;
    s.invoiceNumber = invoice;
    s.paymentDate = QDate(2024, 7, 6);
    s.collected = collected;
    s.collectionWay = u"002"_s;
    return s;
}

// The stored number is the next one to hand out, not the last one used: it starts at 1, the first
// stamp gets 1, and after two stamps it reads 3.
qint64 serialNow(Database &db)
{
    return db.scalar(u"SELECT lsh FROM yhlsh"_s).toLongLong();
}

// Takes a snapshot of the bill as a search would have listed it. Call it before changing the bill
// behind the service's back, because the moves compare this serial with the stored one. A NULL
// serial becomes an empty text, and trimming drops the padding of fixed-width columns.
ListedContinuousBill listedBill(Database &db, qint64 id)
{
    ListedContinuousBill b;
    b.id = id;
    b.code = db.scalar(u"SELECT code FROM cb WHERE id = :id"_s, {{u"id"_s, id}}).toString().trimmed();
    b.lsh = db.scalar(u"SELECT lsh FROM cb WHERE id = :id"_s, {{u"id"_s, id}}).toString().trimmed();
    return b;
}

// The listed row of bill `id` as the ledger holds it.
QVariantMap listedRowOf(Database &db, qint64 id)
{
    DataSet ds(u"select * from cb where id = :id"_s);
    ds.setDatabase(&db);
    ds.setParam(u"id"_s, id);
    // A failed query and a missing bill both give an empty map, so a wrong id shows up in the
    // outcome of the move that gets the row.
    if (!ds.open() || ds.isEmpty())
        return {};
    return listedRow(ds);
}

// Criteria as the windows' panels hand them over: "code1=...;cbch2=..."; both book look-ups are always
// there, empty while nothing is chosen.
SearchCriteria panelCriteria(const QString &typed)
{
    // Names other than code1 and code2 go into the keys, replacing the empty look-up set first.
    // "code1=00000202;cbch2=0102" gives code1 and cbch2 their values and leaves cbch1 present but
    // empty.
    SearchCriteria c;
    c.keys.insert(u"cbch1"_s, QString());
    c.keys.insert(u"cbch2"_s, QString());
    for (const QString &pair : typed.split(u';', Qt::SkipEmptyParts)) {
        const QString name = pair.section(u'=', 0, 0);
        const QString value = pair.section(u'=', 1);
        if (name == u"code1")
            c.code1 = value;
        else if (name == u"code2")
            c.code2 = value;
        else
            c.keys.insert(name, value);
    }
    return c;
}

// Makes every change of bill `id` fail, as a broken row would.
bool refuseBill(Database &db, int id)
{
    // The id is written into the statement as text because a trigger definition takes no bound
    // values; being an int, it needs no quoting.
    const QString when = QString::number(id);
    if (db.kind() == Database::Kind::SQLite)
        return db.exec(u"CREATE TRIGGER refuse_bill BEFORE UPDATE ON cb WHEN OLD.id = "_s + when
                       + u" BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    // PostgreSQL needs a function first and then the trigger that calls it. The && skips the
    // trigger when the function could not be created, and the result is false if either step
    // fails.
    return db.exec(u"CREATE OR REPLACE FUNCTION refuse_bill() RETURNS trigger AS $$ BEGIN IF OLD.id = "_s + when
                   + u" THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"_s)
        && db.exec(u"CREATE TRIGGER refuse_bill BEFORE UPDATE ON cb FOR EACH ROW EXECUTE FUNCTION refuse_bill()"_s);
}

} // namespace

// Most tests open an office of their own with the same seeded bills, change it directly where
// another counter is to be imitated, call one service and then read the tables back. The bill ids
// in the tables of expected results refer to that seed, so a change to the seed moves many of
// them.
class TestContinuousServices : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test treats these rows as global data: each test below runs once per dialect, multiplied
    // by the rows of its own table.
    void initTestCase_data() { addDialects(); }

    void printSelection_data()
    {
        QTest::addColumn<bool>("june");
        QTest::addColumn<QString>("criteria"); // name=value;...
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("June: every unpaid bill, stamped ones of other months left out") << true << QString()
                                                                                         << QList<int>{1, 2, 3, 4};
        // The order counts as well, since the lists are compared element by element. Bills 7, 8
        // and 10 already carry a stamp but are unpaid, so without a month they are listed too.
        QTest::newRow("no month: by customer, month, reading date")
            << false << QString() << QList<int>{7, 5, 1, 8, 2, 3, 10, 4};
        // The two bounds are not symmetrical. A lower bound alone means that one customer, so
        // 00000202 gives bill 2 and not 3 and 4 as well; an upper bound alone is a range from the
        // start.
        QTest::newRow("only 从: that customer") << true << u"code1=00000202"_s << QList<int>{2};
        QTest::newRow("only 到: from the empty text") << true << u"code2=00000202"_s << QList<int>{1, 2};
        // The quote has to reach the database as part of the value. Put bare into the statement it
        // would end the text early and break the query; here it simply matches no customer.
        QTest::newRow("a quote is a character") << true << u"code1=0000'"_s << QList<int>{};
        QTest::newRow("start book alone: that book") << true << u"book1=0101"_s << QList<int>{1, 2};
        QTest::newRow("end book alone: from the empty text") << true << u"book2=0102"_s << QList<int>{1, 2, 3};
        QTest::newRow("book range") << true << u"book1=0102;book2=0103"_s << QList<int>{3, 4};
    }
    void printSelection()
    {
        QFETCH(bool, june);
        QFETCH(QString, criteria);
        QFETCH(QList<int>, ids);
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        ContinuousPrintSearch s;
        // Without a month both fields keep their defaults, which the statement must take as no
        // restriction on the period.
        if (june) {
            s.year = 2024;
            s.month = 6;
        }
        for (const QString &pair : criteria.split(u';', Qt::SkipEmptyParts)) {
            const QString name = pair.section(u'=', 0, 0);
            const QString value = pair.section(u'=', 1);
            if (name == u"code1") s.code1 = value;
            else if (name == u"code2") s.code2 = value;
            else if (name == u"book1") s.book1 = value;
            else if (name == u"book2") s.book2 = value;
        }
        QCOMPARE(listedIds(*t.db(), continuousPrintStatement(s, t->dialect())), ids);
    }

    // The window's criteria reach the statement: the period only while 所属月份 is ticked, the books by
    // their look-ups.
    void printSelectionFromCriteria_data()
    {
        // Goes through the criteria of the window's panel instead of filling the search by hand,
        // so the rows check the mapping and the statement together.
        QTest::addColumn<bool>("byMonth");
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("ticked: June") << true << QString() << QList<int>{1, 2, 3, 4};
        QTest::newRow("unticked: the period shown asks nothing") << false << QString()
                                                                 << QList<int>{7, 5, 1, 8, 2, 3, 10, 4};
        QTest::newRow("start book alone") << true << u"cbch1=0101"_s << QList<int>{1, 2};
        QTest::newRow("end book alone") << true << u"cbch2=0102"_s << QList<int>{1, 2, 3};
        QTest::newRow("customer range") << true << u"code1=00000202;code2=00000203"_s << QList<int>{2, 3};
    }
    void printSelectionFromCriteria()
    {
        QFETCH(bool, byMonth);
        QFETCH(QString, criteria);
        QFETCH(QList<int>, ids);
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        SearchCriteria c = panelCriteria(criteria);
        // The period is set in both cases, as the window shows it whether ticked or not. Only
        // byMonth differs, so the longer list of the unticked row proves that the flag alone drops
        // the period.
        c.year = 2024;
        c.month = 6;
        QCOMPARE(listedIds(*t.db(), continuousPrintStatement(continuousPrintSearchOf(c, byMonth), t->dialect())), ids);
    }

    void lateFee_data()
    {
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("total");
        // 20 + 5 + 3 = 28, times 0.01, times 5 days is 1.40, and 28 + 1.40 = 29.40. The 5 yuan of
        // a5 would be more, but the fee is not raised to it.
        QTest::newRow("computed to today, below the minimum and kept so") << false << 5 << u"1.40"_s << u"29.40"_s;
        QTest::newRow("fixed: as stored") << true << 3 << u"1.50"_s << u"29.50"_s;
    }
    void lateFee()
    {
        // Needs no database: the bill, the parameters, the rounding and the day are all passed in.
        QFETCH(bool, fixed);
        QFETCH(int, days);
        QFETCH(QString, fee);
        QFETCH(QString, total);
        LateFeeParameters p;
        p.a1 = u"1"_s;
        p.a2 = *Money::parse(u"0.01");
        p.a3 = 1;
        p.a5 = Money::fromYuan(5);
        p.bj = true;
        LateFeeBill b;
        b.cyear = 2024;
        b.cmonth = 6;
        b.cbrq = QDate(2024, 6, 10);
        b.sfje = Money::fromYuan(20);
        b.pwje = Money::fromYuan(5);
        b.wwf = Money::fromYuan(3);
        b.cnj = fixed;
        // The stored values differ from the computed ones in days, fee and total, so a result that
        // mixes the two ways fails in either row.
        b.cnjts = 3;
        b.cnje = Money::fromCents(150);
        b.zje = Money::fromCents(2950);
        const Checked<LateFeeResult> r = continuousLateFee(b, p, RoundingPair::twoDecimals(), Today);
        // The result may hold an error instead of values, so it has to be tested before anything
        // is read through it.
        QVERIFY2(r, qPrintable(r.error()));
        QCOMPARE(r->cnjts, days);
        QCOMPARE(r->cnje.toString(), fee);
        QCOMPARE(r->zje.toString(), total);
    }

    void stamp_data()
    {
        QTest::addColumn<bool>("collected");
        QTest::newRow("printed, not collected") << false;
        QTest::newRow("printed and collected") << true;
    }
    void stamp()
    {
        // Stamps two bills in a row, since the second shows that the serial and the operator's
        // numbers moved on after the first.
        QFETCH(bool, collected);
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        Database &db = *t.db();
        const StampOutcome first = stampContinuousBill(db, stampOf(1, 203, collected));
        QVERIFY2(first.done(), qPrintable(first.error));
        QCOMPARE(first.serial, qint64(1));
        const StampOutcome second = stampContinuousBill(db, stampOf(3, 204, collected));
        QVERIFY2(second.done(), qPrintable(second.error));
        QCOMPARE(second.serial, qint64(2));
        // Of the columns checked, yjbz alone depends on whether the bill is collected. Printing
        // without collecting still writes the serial, the invoice number, the operator and the
        // mark C.
        const QString yjbz = collected ? u"1"_s : u"0"_s;
        QCOMPARE(rowCount(db, u"cb"_s,
                          u"id = 1 AND pr_sf = 1 AND lsh = '00000001' AND sf_no = '00000203' AND sky = 'T0001' "
                          "AND skbj = 'C' AND skfsbh = '002' AND yjbz = '"_s + yjbz + u"'"_s),
                 1);
        QCOMPARE(rowCount(db, u"cb"_s, u"id = 3 AND lsh = '00000002' AND sf_no = '00000204'"_s), 1);
        QCOMPARE(Database::readDate(db.scalar(u"SELECT jkrq FROM cb WHERE id = 1"_s)), QDate(2024, 7, 6));
        QCOMPARE(serialNow(db), qint64(3));
        // The operator's own counters started at 41 and 203. Two stamps take lsh to 43, and sf_no
        // ends one past the last invoice used, 204 + 1 = 205. wf_no stays at 300.
        QCOMPARE(rowCount(db, u"mmk"_s, u"dm = 'T0001' AND lsh = 43 AND sf_no = 205 AND wf_no = 300"_s), 1);
    }

    void stampLeavesABillSettledElsewhere()
    {
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        Database &db = *t.db();
        // Imitates another counter taking the money between the search and the stamp.
        QVERIFY(db.exec(u"UPDATE cb SET yjbz = '1', lsh = '00000099' WHERE id = 2"_s));
        const StampOutcome o = stampContinuousBill(db, stampOf(2, 203));
        QCOMPARE(o.kind, StampOutcome::Kind::MovedElsewhere);
        // The refused stamp uses up no serial: the next number is still 1, and the operator's
        // counters below keep their starting values. A gap here would mean a number was taken
        // before the bill was checked.
        QCOMPARE(serialNow(db), qint64(1));
        QCOMPARE(rowCount(db, u"cb"_s, u"id = 2 AND lsh = '00000099' AND COALESCE(skbj, '') = ''"_s), 1);
        QCOMPARE(rowCount(db, u"mmk"_s, u"dm = 'T0001' AND lsh = 41 AND sf_no = 203"_s), 1);
    }

    void stampFailingWritesNothing()
    {
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        Database &db = *t.db();
        QVERIFY(stampContinuousBill(db, stampOf(1, 203)).done());
        // The refusal is set up after the first stamp, so that one succeeds and the second fails
        // when it comes to the operator's counters.
        QVERIFY(refuse(db, u"mmk"_s, u"UPDATE"_s));
        const StampOutcome o = stampContinuousBill(db, stampOf(3, 204));
        QCOMPARE(o.kind, StampOutcome::Kind::Failed);
        QVERIFY(!o.error.isEmpty());
        // The bill stamped before keeps its stamp; the failed one and the serial are as they were.
        QCOMPARE(rowCount(db, u"cb"_s, u"id = 1 AND lsh = '00000001'"_s), 1);
        QCOMPARE(rowCount(db, u"cb"_s, u"id = 3 AND lsh IS NULL AND COALESCE(pr_sf, 0) = 0"_s), 1);
        // One past the first stamp's serial. The failed stamp would have taken 2, and that number
        // has to be free again for the next bill.
        QCOMPARE(serialNow(db), qint64(2));
    }

    // The stamps follow one another, alternating between two connections to the same database. A
    // connection that remembered the last serial itself would hand out a number the other had
    // already used; reading it from the database at each stamp gives 1 to 4.
    void twoConnectionsNeverShareASerial()
    {
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        Database other;
        QVERIFY(other.open(t.database().params()));
        QVERIFY(stampContinuousBill(*t.db(), stampOf(1, 203)).done());
        QVERIFY(stampContinuousBill(other, stampOf(2, 50)).done());
        QVERIFY(stampContinuousBill(*t.db(), stampOf(3, 204)).done());
        QVERIFY(stampContinuousBill(other, stampOf(4, 51)).done());
        other.close();
        // COUNT(DISTINCT) skips NULLs, so 4 means both that every one of these bills got a serial
        // and that no two are equal.
        QCOMPARE(count(*t.db(), u"SELECT COUNT(DISTINCT lsh) FROM cb WHERE id IN (1, 2, 3, 4)"_s), 4);
        QCOMPARE(serialNow(*t.db()), qint64(5));
    }

    void ledgerSearch_data()
    {
        QTest::addColumn<QDate>("rq1");
        QTest::addColumn<QDate>("rq2");
        QTest::addColumn<bool>("collected");
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QList<int>>("ids");
        const QDate first(2024, 7, 1);
        const QDate second(2024, 7, 2);
        // Both dates belong to the range, so the same day twice searches that one day. Bill 10
        // appears once the second day is included.
        QTest::newRow("one day, not collected: printed ones only") << first << first << false << QString()
                                                                   << QList<int>{7, 8};
        QTest::newRow("one day, collected: not the counter's") << first << first << true << QString()
                                                               << QList<int>{9};
        QTest::newRow("two days") << first << second << false << QString() << QList<int>{7, 8, 10};
        // The books follow the rule of the print selection: a start alone means that one book, an
        // end alone means everything up to it.
        QTest::newRow("start book alone") << first << second << false << u"book1=0102"_s << QList<int>{8};
        QTest::newRow("end book alone: every book up to it") << first << second << false << u"book2=0102"_s
                                                             << QList<int>{7, 8};
        QTest::newRow("customer range") << first << second << false << u"code1=00000202;code2=00000204"_s
                                        << QList<int>{8, 10};
    }
    void ledgerSearch()
    {
        QFETCH(QDate, rq1);
        QFETCH(QDate, rq2);
        QFETCH(bool, collected);
        QFETCH(QString, criteria);
        QFETCH(QList<int>, ids);
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        ContinuousLedgerSearch s;
        s.rq1 = rq1;
        s.rq2 = rq2;
        s.collected = collected;
        for (const QString &pair : criteria.split(u';', Qt::SkipEmptyParts)) {
            const QString name = pair.section(u'=', 0, 0);
            const QString value = pair.section(u'=', 1);
            if (name == u"code1") s.code1 = value;
            else if (name == u"code2") s.code2 = value;
            else if (name == u"book1") s.book1 = value;
            else if (name == u"book2") s.book2 = value;
        }
        // Compared with the order included, as in the print selection.
        QCOMPARE(listedIds(*t.db(), continuousLedgerStatement(s, t->dialect())), ids);
    }

    void ledgerSearchFromCriteria_data()
    {
        QTest::addColumn<bool>("collected");
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("no book chosen: any book") << false << QString() << QList<int>{7, 8, 10};
        QTest::newRow("collected") << true << QString() << QList<int>{9};
        QTest::newRow("start book alone") << false << u"cbch1=0102"_s << QList<int>{8};
        QTest::newRow("end book alone: every book up to it") << false << u"cbch2=0102"_s << QList<int>{7, 8};
        QTest::newRow("customer range") << false << u"code1=00000202;code2=00000204"_s << QList<int>{8, 10};
    }
    void ledgerSearchFromCriteria()
    {
        QFETCH(bool, collected);
        QFETCH(QString, criteria);
        QFETCH(QList<int>, ids);
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        SearchCriteria c = panelCriteria(criteria);
        // Both days on which the seeded bills were printed, so the criteria alone decide what is
        // missing from a row's list.
        c.date1 = QDate(2024, 7, 1);
        c.date2 = QDate(2024, 7, 2);
        QCOMPARE(listedIds(*t.db(), continuousLedgerStatement(continuousLedgerSearchOf(c, collected), t->dialect())),
                 ids);
    }

    void bulkMoves()
    {
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        Database &db = *t.db();
        // Both bills are read before bill 8 changes; taken afterwards, the snapshot would match
        // the stored bill and nothing would be skipped.
        const QList<ListedContinuousBill> listedBills{listedBill(db, 7), listedBill(db, 8)};
        // Bill 8 is paid at the counter after the search.
        QVERIFY(db.exec(u"UPDATE cb SET yjbz = '1', lsh = '00000077', sky = 'T0002' WHERE id = 8"_s));
        const BulkMoveOutcome in = moveContinuousBills(db, listedBills, true);
        QVERIFY(!in.failed());
        // A bill that changed since it was listed is reported as skipped, not as a failure, and
        // does not keep the others from moving.
        QCOMPARE(in.moved, QList<qint64>{7});
        QCOMPARE(in.skipped, QList<qint64>{8});
        // Moving to collected changes the state but keeps the serial and the operator of the
        // printing.
        QCOMPARE(rowCount(db, u"cb"_s, u"id = 7 AND yjbz = '1' AND lsh = '00000010' AND sky = 'T0002'"_s), 1);
        QCOMPARE(rowCount(db, u"cb"_s, u"id = 8 AND yjbz = '1' AND lsh = '00000077'"_s), 1);

        // Bill 7 is listed anew because the move above changed it. Going back clears the payment
        // date, the numbers and the print marks; skbj stays C and the total stays 29.5, so the
        // late fee is not taken off here, unlike in a single return.
        const BulkMoveOutcome out = moveContinuousBills(db, {listedBill(db, 7), listedBill(db, 9)}, false);
        QCOMPARE(out.moved, (QList<qint64>{7, 9}));
        QCOMPARE(rowCount(db, u"cb"_s,
                          u"id IN (7, 9) AND yjbz = '0' AND jkrq IS NULL AND sky = '' AND lsh IS NULL AND sf_no IS "
                          "NULL AND wf_no IS NULL AND pr_sf = 0 AND pr_pw = 0 AND skbj = 'C' AND zje = 29.5"_s),
                 2);
        // Neither direction of a bulk move writes to sfxg; the return of a single bill does.
        QCOMPARE(rowCount(db, u"sfxg"_s), 0);
    }

    void bulkMoveFailureKeepsWhatMoved()
    {
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        Database &db = *t.db();
        QVERIFY(refuseBill(db, 8));
        // The failing bill stands in the middle on purpose: 7 shows what happens to work already
        // done, 10 what happens to bills after the failure.
        const BulkMoveOutcome o =
            moveContinuousBills(db, {listedBill(db, 7), listedBill(db, 8), listedBill(db, 10)}, true);
        QVERIFY(o.failed());
        QCOMPARE(o.moved, QList<qint64>{7});
        QCOMPARE(rowCount(db, u"cb"_s, u"id = 7 AND yjbz = '1'"_s), 1);
        // Bill 8 was refused and bill 10 was not moved either: the run stops at the first failure,
        // while the move of bill 7 stays stored.
        QCOMPARE(rowCount(db, u"cb"_s, u"id IN (8, 10) AND yjbz = '0'"_s), 2);
    }

    void returnToUnpaid_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("after"); // cnje, zje
        // 29.5 less the late fee of 1.5 is 28. A fixed late fee belongs to the bill and survives
        // the return, so bill 10 keeps both figures.
        QTest::newRow("computed late fee leaves the total") << 7 << u"cnje = 0 AND zje = 28"_s;
        QTest::newRow("fixed late fee stays") << 10 << u"cnje = 1.5 AND zje = 29.5"_s;
    }
    void returnToUnpaid()
    {
        QFETCH(int, id);
        QFETCH(QString, after);
        // The return writes the current date to the register, which is compared with Today at the
        // end.
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        Database &db = *t.db();
        const QVariantMap row = listedRowOf(db, id);
        const LedgerOutcome o = returnContinuousBill(db, row, u"T0001"_s);
        QVERIFY2(o.done(), qPrintable(o.error));
        QCOMPARE(rowCount(db, u"cb"_s,
                          QString(u"id = %1 AND yjbz = '0' AND jkrq IS NULL AND lsh IS NULL AND sf_no IS NULL AND "
                                  "pr_sf = 0 AND "_s)
                                  .arg(id)
                              + after),
                 1);
        // This entry holds the total before the return, 29.5, for both bills, even where the bill
        // itself goes down to 28.
        QCOMPARE(rowCount(db, u"sfxg"_s,
                          u"bj = '结转未交' AND yjbz = '1' AND czy = 'T0001' AND zje = 29.5 AND sfje = 20"_s),
                 1);
        // The register keeps the bill as collected: its late fee, its total, the sanitation fee alone.
        QCOMPARE(rowCount(db, u"cbzf"_s, u"cnje = 1.5 AND zje = 29.5 AND wwf = 3"_s), 1);
        // Two operators are kept apart: sky is the one already on the bill, jbr the one who
        // returned it.
        QCOMPARE(rowCount(db, u"cbzf"_s, u"lsh IS NOT NULL AND sky = 'T0002' AND jbr = 'T0001'"_s), 1);
        QCOMPARE(rowCount(db, u"cbzf"_s, u"COALESCE(cnj, 0) = 0 AND ccbzq IS NULL"_s), 1);
        QCOMPARE(Database::readDate(db.scalar(u"SELECT zfrq FROM cbzf"_s)), Today);
    }

    void returnLeavesABillMovedElsewhere()
    {
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        Database &db = *t.db();
        // The row is read before the bill is changed, so the service holds the old state and must
        // find out by itself that the bill moved on.
        const QVariantMap row = listedRowOf(db, 7);
        QVERIFY(db.exec(u"UPDATE cb SET yjbz = '1', lsh = '00000088' WHERE id = 7"_s));
        const LedgerOutcome o = returnContinuousBill(db, row, u"T0001"_s);
        QCOMPARE(o.kind, LedgerOutcome::Kind::MovedElsewhere);
        // The late fee is still 1.5: the check comes before any write, or the writes are undone
        // with it.
        QCOMPARE(rowCount(db, u"cb"_s, u"id = 7 AND yjbz = '1' AND lsh = '00000088' AND cnje = 1.5"_s), 1);
        QCOMPARE(rowCount(db, u"sfxg"_s), 0);
        QCOMPARE(rowCount(db, u"cbzf"_s), 0);
    }

    void returnFailingWritesNothing()
    {
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        Database &db = *t.db();
        // Refusing the insert into cbzf fails the return part of the way; the bill and sfxg must
        // then look as if nothing had been tried.
        QVERIFY(refuse(db, u"cbzf"_s, u"INSERT"_s));
        const LedgerOutcome o = returnContinuousBill(db, listedRowOf(db, 7), u"T0001"_s);
        QCOMPARE(o.kind, LedgerOutcome::Kind::Failed);
        QCOMPARE(rowCount(db, u"cb"_s, u"id = 7 AND yjbz = '0' AND lsh = '00000010' AND cnje = 1.5"_s), 1);
        QCOMPARE(rowCount(db, u"sfxg"_s), 0);
    }
};

// No widgets are involved, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestContinuousServices)
#include "test_continuous_services.moc"
