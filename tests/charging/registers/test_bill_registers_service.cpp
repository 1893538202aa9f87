// The searches of the bad-debt ledger, the voided-receipt register, the correction log and the
// single-customer query; returning a bad debt to unpaid; the late-fee estimate of the query.

#include "charging/services/bill_registers_service.h"
#include "charging/services/continuous_print_service.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "support/criteriatext.h"
#include "support/officefixture.h"
#include "support/statementrows.h"
#include "support/testdatabase.h"

#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

//  id code      hm          zbxh        cbrq              yjbz jkrq              yslb sbxh
//  1  00000001  张三        0101000001  2010-01-05        9    2010-03-31 23:59  1    15
//  2  00000002  O'Neil%李   0102000003  2010-02-05        9    2010-03-01        2    20
//  3  00000003  王五        0101000005  2010-02-10        9    2010-04-01        1    15
//  4  00000004  赵六        0101000000  2010-04-10 10:30  0                      1    15
//  5  00000001  张三        0101000001  2009-12-05        1    2010-03-10        1    15
//  6  00000006  钱七        01010000    2010-04-10        0                      1    15
// The register `cbzf` holds bills 1 to 3 again, as voided receipts with the same payment dates.
bool seedRegisters(Database &db)
{
    // Seeds customers 1 and 2 and the operator T0001. The correction log rows inserted later carry
    // only a code and an operator number, so the customer name and 测试员 that the log test expects
    // have to come from rows like these. The doubled quote in the second name is SQL escaping: the
    // stored name is O'Neil%李.
    const QStringList statements{
        u"INSERT INTO jmda (code, hm) VALUES ('00000001', '张三')"_s,
        u"INSERT INTO jmda (code, hm) VALUES ('00000002', 'O''Neil%李')"_s,
        u"INSERT INTO mmk (dm, xm, cnje, lsh) VALUES ('T0001', '测试员', 0, 41)"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    // Holds just the columns that differ from bill to bill; the other values are literals in the
    // INSERT below and equal for all six.
    struct Bill
    {
        QString code, hm, zbxh;
        QDateTime cbrq;
        QString yjbz;
        QDateTime jkrq;
        QString yslb, sbxh;
    };
    // The order is binding: the tests address bills by the ids 1 to 6 that follow from inserting
    // them in this sequence, so a new bill belongs at the end. Bills 4 and 6 differ in the length
    // of `zbxh`, ten digits against eight, which lets a search show whether it filled the number
    // it was given.
    const QList<Bill> bills{
        {u"00000001"_s, u"张三"_s, u"0101000001"_s, QDateTime(QDate(2010, 1, 5), QTime()), u"9"_s,
         QDateTime(QDate(2010, 3, 31), QTime(23, 59)), u"1"_s, u"15"_s},
        {u"00000002"_s, u"O'Neil%李"_s, u"0102000003"_s, QDateTime(QDate(2010, 2, 5), QTime()), u"9"_s,
         QDateTime(QDate(2010, 3, 1), QTime()), u"2"_s, u"20"_s},
        {u"00000003"_s, u"王五"_s, u"0101000005"_s, QDateTime(QDate(2010, 2, 10), QTime()), u"9"_s,
         QDateTime(QDate(2010, 4, 1), QTime()), u"1"_s, u"15"_s},
        {u"00000004"_s, u"赵六"_s, u"0101000000"_s, QDateTime(QDate(2010, 4, 10), QTime(10, 30)), u"0"_s, QDateTime(),
         u"1"_s, u"15"_s},
        {u"00000001"_s, u"张三"_s, u"0101000001"_s, QDateTime(QDate(2009, 12, 5), QTime()), u"1"_s,
         QDateTime(QDate(2010, 3, 10), QTime()), u"1"_s, u"15"_s},
        {u"00000006"_s, u"钱七"_s, u"01010000"_s, QDateTime(QDate(2010, 4, 10), QTime()), u"0"_s, QDateTime(), u"1"_s,
         u"15"_s},
    };
    for (const Bill &b : bills) {
        // Billing year and month are taken from the reading date, so bill 1 is billed for January
        // 2010 though its `jkrq` lies in March; a search on the wrong one of the two would be
        // noticed. An invalid `jkrq` is bound as a null that still has the date-time type, so the
        // column becomes NULL.
        const QVariantMap p{{u"code"_s, b.code},
                            {u"hm"_s, b.hm},
                            {u"zbxh"_s, b.zbxh},
                            {u"cyear"_s, b.cbrq.date().year()},
                            {u"cmonth"_s, b.cbrq.date().month()},
                            {u"cbrq"_s, b.cbrq},
                            {u"jkrq"_s, b.jkrq.isValid() ? QVariant(b.jkrq) : QVariant(QMetaType(QMetaType::QDateTime))},
                            {u"yjbz"_s, b.yjbz},
                            {u"yslb"_s, b.yslb},
                            {u"sbxh"_s, b.sbxh}};
        // The stored total is made up as 15 + 8 + 3 + 6 + 2 + 1 = 35, from `sfje`, `pwje`, `wwf`,
        // `qt1`, `cnje` and `wzhk`. The estimate tests rely on these amounts, so changing one
        // means recomputing their expected totals.
        if (!db.exec(u"INSERT INTO cb (code, hm, dz, cbch, zbxh, cyear, cmonth, scbrq, cbrq, syxzds, byxzds, ysds, "
                     "jmsy, jbxf, sysl, bs, yslb, price, sfje, pwlb, pwdj, pwje, wwflb, wwfdj, wwf, qt1, cnje, wzhk, "
                     "zje, jffs, yjbz, sbxh, jtbj, jtbh, rs, j2sl, cnj, bj, jkrq, sky) VALUES (:code, :hm, '街', "
                     "'0101', :zbxh, :cyear, :cmonth, :cbrq, :cbrq, 100, 110, 10, 0, 0, 10, 1, :yslb, 1.5, 15, '1', "
                     "0.8, 8, '', 0.3, 3, 6, 2, 1, 35, '2', :yjbz, :sbxh, 0, '', 1, 0, 0, '', :jkrq, 'T0001')"_s,
                     p))
            return false;
        // Bad debts are copied with the same customer, sequence, class, calibre and `jkrq`, which
        // is why one list of expected codes can serve both the ledger and the register.
        if (b.yjbz == u"9"
            && !db.exec(u"INSERT INTO cbzf (code, hm, dz, cbrq, jkrq, zbxh, yslb, sbxh, sfje, zje, lsh, zfrq) "
                        "VALUES (:code, :hm, '街', :cbrq, :jkrq, :zbxh, :yslb, :sbxh, 15, 35, '00000001', :jkrq)"_s,
                        {{u"code"_s, b.code},
                         {u"hm"_s, b.hm},
                         {u"cbrq"_s, b.cbrq},
                         {u"jkrq"_s, b.jkrq},
                         {u"zbxh"_s, b.zbxh},
                         {u"yslb"_s, b.yslb},
                         {u"sbxh"_s, b.sbxh}}))
            return false;
    }
    return true;
}

// The column's values as text; whole and money columns come back as amounts.
QStringList listed(Database &db, const UnpaidStatement &st, const QString &column = u"code"_s, bool amount = false)
{
    // A statement that cannot be opened yields the one entry "failed" instead of an empty list;
    // otherwise a broken statement would pass the cases that expect no rows.
    const auto ds = openStatement(db, st);
    if (!ds)
        return {u"failed"_s};
    // Rows are kept in the order the statement returns them, so comparing the result also checks
    // the sort order.
    QStringList out;
    for (int row = 0; row < ds->recordCount(); ++row)
        out << (amount ? Money::fromVariant(ds->valueAt(row, column)).toString(0) : ds->valueAt(row, column).toString());
    return out;
}

// name=value;... over the ledger's panel, as criteriaFromText reads them; March 2010 unless a row says
// otherwise.
WrittenOffSearch writtenOff(const QString &criteria)
{
    // The defaults stand before the case's own text, so with "month=4" the later entry has to win
    // over "month=3".
    return writtenOffSearchOf(criteriaFromText(u"year=2010;month=3;"_s + criteria));
}

// Gives the bill as a list would have read it at this moment. The result is a copy of the row's
// state, so it can be held while the stored bill changes, as returnedElsewhere() does. The status
// is not checked: the caller must pass the id of a bad debt.
ListedBill listedBadDebt(Database &db, int id)
{
    DataSet ds(u"select a.* from cb a where a.id = :id"_s);
    ds.setDatabase(&db);
    ds.setParam(u"id"_s, id);
    // A failed query and an unknown id both end in a default ListedBill, so neither is reported
    // here; it shows up in the caller's outcome check.
    if (!ds.open() || ds.isEmpty())
        return {};
    return ListedBill::fromRow(ds);
}

} // namespace

// The tests that touch the database each open an office seeded with the six bills, so ids and row
// counts start from the same state. The missing-criterion test and the two tests that call
// singleCustomerEstimate() directly work on plain values and need no office.
class TestBillRegistersService : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test takes the rows added here as global data: each test function runs once for every one
    // of them, combined with the rows of its own _data function. Statements therefore have to be
    // built with the dialect of the open office.
    void initTestCase_data() { addDialects(); }

    // Each case runs on the bad-debt ledger and on the register: both select by the month of `jkrq`.
    void writtenOffSearch_data()
    {
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QStringList>("codes");
        // Bill 1, at 23:59 on 31 March, is in, and bill 3, at 00:00 on 1 April, is out, so the
        // month's upper end is tested to the minute. Bill 5 has a `jkrq` of 10 March but status 1
        // and no register row, so neither search may list it.
        QTest::newRow("March 2010, whatever the billing month, 23:59 on the 31st included")
            << QString() << QStringList{u"00000001"_s, u"00000002"_s};
        QTest::newRow("April 2010") << u"month=4"_s << QStringList{u"00000003"_s};
        QTest::newRow("another year") << u"year=2011"_s << QStringList{};
        QTest::newRow("book: reading sequences beginning with it") << u"zbxh=0102"_s << QStringList{u"00000002"_s};
        QTest::newRow("book ticked, none chosen: no condition")
            << u"zbxh="_s << QStringList{u"00000001"_s, u"00000002"_s};
        // Both ends become 0102000000, and bill 2 with 0102000003 lies above that, so the range is
        // empty. A range is thus not a prefix search like the book condition.
        QTest::newRow("reading-sequence range, right-filled")
            << u"zbxh1=0102;zbxh2=0102"_s << QStringList{};
        // The upper end becomes 0103000000, which leaves room for 0102000003.
        QTest::newRow("reading-sequence range covering a book")
            << u"zbxh1=0102;zbxh2=0103"_s << QStringList{u"00000002"_s};
        QTest::newRow("empty upper number takes the lower") << u"code1=00000002"_s << QStringList{u"00000002"_s};
        QTest::newRow("name with a quote and a percent sign")
            << u"hm=O'Neil%"_s << QStringList{u"00000002"_s};
        // The percent sign must be matched literally. Taken as a wildcard it would match every
        // name and bring back customer 1 too.
        QTest::newRow("a percent sign alone finds only itself") << u"hm=%"_s << QStringList{u"00000002"_s};
        QTest::newRow("class and calibre") << u"rate=1;sbKJ=15"_s << QStringList{u"00000001"_s};
        QTest::newRow("look-ups whose ticks are off ask nothing")
            << u"rate=;sbKJ="_s << QStringList{u"00000001"_s, u"00000002"_s};
        // A missing lower number is not filled from the upper one: the range stays open downwards,
        // and only customer 2 drops out.
        QTest::newRow("upper number alone: everything up to it")
            << u"code2=00000001"_s << QStringList{u"00000001"_s};
        QTest::newRow("reading sequences as the panel fills them")
            << u"zbxh1=0102000000;zbxh2=0103000000"_s << QStringList{u"00000002"_s};
    }
    void writtenOffSearch()
    {
        QFETCH(QString, criteria);
        QFETCH(QStringList, codes);
        TAPBILL_OPEN_OFFICE(t, seedRegisters);
        // The same criteria object feeds both statements, so the two searches cannot drift apart
        // without a case failing here.
        const WrittenOffSearch s = writtenOff(criteria);
        QCOMPARE(listed(*t.db(), badDebtStatement(s, t->dialect())), codes);
        QCOMPARE(listed(*t.db(), voidedReceiptStatement(s, t->dialect())), codes);
    }

    // Follows one successful return through its three effects: the bill is reset, one log row is
    // written, and the ledger no longer lists the bill.
    void returnToUnpaid()
    {
        TAPBILL_OPEN_OFFICE(t, seedRegisters);
        const LedgerOutcome o = returnBadDebtToUnpaid(*t.db(), listedBadDebt(*t.db(), 1), u"T0001"_s);
        QVERIFY2(o.done(), qPrintable(o.error));
        // All the traces of settlement must go together: status back to 0, `jkrq` to NULL and the
        // cashier field `sky` to an empty string, not NULL.
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"id = 1 AND yjbz = '0' AND jkrq IS NULL AND sky = ''"_s), 1);
        QCOMPARE(rowCount(*t.db(), u"sfxg"_s), 1);
        // The log row keeps the status from before the change, 9, although the bill itself already
        // stands at 0.
        QCOMPARE(rowCount(*t.db(), u"sfxg"_s, u"code = '00000001' AND bj = '呆帐结转未交' AND yjbz = '9'"_s), 1);
        QCOMPARE(listed(*t.db(), badDebtStatement(writtenOff({}), t->dialect())), QStringList{u"00000002"_s});
    }

    // Returned at another workstation while listed: nothing is written, no second log row.
    void returnedElsewhere()
    {
        TAPBILL_OPEN_OFFICE(t, seedRegisters);
        // Read before the other connection acts, so this copy goes on saying status 9 after the
        // stored bill has become 0. That outdated copy is what the second call is given.
        const ListedBill bill = listedBadDebt(*t.db(), 1);
        {
            // A second connection with the same parameters plays the other workstation; it reaches
            // the same stored bill independently of the first.
            Database other;
            QVERIFY(other.open(t.database().params()));
            QCOMPARE(int(returnBadDebtToUnpaid(other, bill, u"T0002"_s).kind), int(LedgerOutcome::Kind::Done));
            other.close();
        }
        // The outcome must differ from a plain failure, since the user is told to search again
        // rather than shown a database error.
        const LedgerOutcome o = returnBadDebtToUnpaid(*t.db(), bill, u"T0001"_s);
        QCOMPARE(int(o.kind), int(LedgerOutcome::Kind::MovedElsewhere));
        QCOMPARE(o.error, u"此资料已被其他用户处理，请重新查找！"_s);
        QCOMPARE(rowCount(*t.db(), u"sfxg"_s), 1);
        QCOMPARE(rowCount(*t.db(), u"sfxg"_s, u"czy = 'T0002'"_s), 1);
    }

    // With inserts into the log table refused, the return cannot complete. Bill 1 must still have
    // status 9 afterwards: the status change and its log row stand or fall together.
    void refusedLogLeavesBadDebt()
    {
        TAPBILL_OPEN_OFFICE(t, seedRegisters);
        QVERIFY(refuse(*t.db(), u"sfxg"_s, u"INSERT"_s));
        const LedgerOutcome o = returnBadDebtToUnpaid(*t.db(), listedBadDebt(*t.db(), 1), u"T0001"_s);
        QCOMPARE(int(o.kind), int(LedgerOutcome::Kind::Failed));
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"id = 1 AND yjbz = '9'"_s), 1);
    }

    void correctionLog_data()
    {
        QTest::addColumn<QString>("code1");
        QTest::addColumn<QString>("hm");
        QTest::addColumn<QStringList>("rows"); // code|hm|xm|o_byxzds
        const QString today = u"00000001|张三|测试员|110"_s;
        const QString thirtyAgo = u"00000002|O'Neil%李|测试员|120"_s;
        // The older row comes first although its customer number is higher, so the expected order
        // is not that of the numbers.
        QTest::newRow("default dates: today and 30 days ago, not 31") << QString() << QString()
                                                                      << QStringList{thirtyAgo, today};
        QTest::newRow("number") << u"00000001"_s << QString() << QStringList{today};
        QTest::newRow("name with a quote") << QString() << u"O'Neil"_s << QStringList{thirtyAgo};
    }
    void correctionLog()
    {
        QFETCH(QString, code1);
        QFETCH(QString, hm);
        QFETCH(QStringList, rows);
        TAPBILL_OPEN_OFFICE(t, seedRegisters);
        const QDate today = QDate::currentDate();
        // The three times sit on the edges of the range: 15:00 today is in only if the last day
        // counts to its end, 00:00 thirty days ago is the first moment included, and 23:59 the day
        // before misses it by one minute. The dates are relative to the real current date, so the
        // seeded bills' fixed dates play no part.
        const QList<std::pair<QString, QDateTime>> logged{
            {u"00000001"_s, QDateTime(today, QTime(15, 0))},
            {u"00000002"_s, QDateTime(today.addDays(-30), QTime(0, 0))},
            {u"00000003"_s, QDateTime(today.addDays(-31), QTime(23, 59))},
        };
        // The readings 110, 120 and 130 tell the rows apart, so a value attached to the wrong
        // customer would be seen.
        int reading = 110;
        for (const auto &[code, rq] : logged) {
            QVERIFY(t->exec(u"INSERT INTO sfgz (code, cbrq, o_syxzds, o_byxzds, o_sysl, n_syxzds, n_byxzds, n_sysl, "
                            "o_zje, n_zje, czy, rq, bj, yjbz, yslb) VALUES (:code, :rq, 100, :o, 10, 100, 130, 30, "
                            "35, 80, 'T0001', :rq, 'E', '0', '1')"_s,
                            {{u"code"_s, code}, {u"rq"_s, rq}, {u"o"_s, reading}}));
            reading += 10;
        }
        CorrectionLogSearch s;
        s.rq1 = today.addDays(-30);
        s.rq2 = today;
        s.code1 = code1;
        s.hm = hm;
        // The statement is built once but run four times, once for each column. Joining the
        // columns by position is valid because the four runs return the same rows in the same
        // order.
        const UnpaidStatement st = correctionLogStatement(s, t->dialect());
        const QStringList codes = listed(*t.db(), st, u"code"_s);
        const QStringList names = listed(*t.db(), st, u"hm"_s);
        const QStringList operators = listed(*t.db(), st, u"xm"_s);
        const QStringList before = listed(*t.db(), st, u"o_byxzds"_s, true);
        QStringList got;
        // value(i) gives an empty text when a column list is shorter than the codes, for example
        // after a failed run, so the test ends in a readable mismatch instead of an out-of-range
        // access.
        for (int i = 0; i < codes.size(); ++i)
            got << QStringList{codes.value(i), names.value(i), operators.value(i), before.value(i)}.join(u'|');
        QCOMPARE(got, rows);
    }

    void singleCustomerSearch_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("hm");
        QTest::addColumn<QString>("zbxh");
        QTest::addColumn<QStringList>("ids");
        // The kind travels through the data table as an int and is turned back into BillQueryKind
        // in the test.
        const int readings = int(BillQueryKind::Readings), unpaid = int(BillQueryKind::Unpaid),
                  paid = int(BillQueryKind::Paid);
        QTest::newRow("unpaid of a customer") << unpaid << u"00000004"_s << QString() << QString()
                                              << QStringList{u"4"_s};
        // 0101 becomes 0101000000 and is compared as a whole, so bill 4 matches while 0101000001
        // and 0101000005 do not.
        QTest::newRow("a sequence shorter than 8 is right-filled to 10")
            << unpaid << QString() << QString() << u"0101"_s << QStringList{u"4"_s};
        // Bill 6 is stored with exactly these eight digits and is unpaid too, yet it must not be
        // found: the search number is filled to 0101000000, the stored one is left alone.
        QTest::newRow("a sequence of 8 is right-filled to 10 as well")
            << unpaid << QString() << QString() << u"01010000"_s << QStringList{u"4"_s};
        // Bill 5 of December 2009 comes before bill 1 of January 2010, against the order of their
        // ids. One is paid and the other a bad debt, so this kind of query does not select by
        // status.
        QTest::newRow("only a name: every matching customer, by number and month")
            << readings << QString() << u"张"_s << QString() << QStringList{u"5"_s, u"1"_s};
        // Of the two bills of 张三 only bill 5 has status 1; bill 1, a bad debt, does not count as
        // paid.
        QTest::newRow("paid with the reading year in range")
            << paid << QString() << u"张三"_s << QString() << QStringList{u"5"_s};
        QTest::newRow("a name with a quote and a percent sign")
            << readings << QString() << u"O'Neil%"_s << QString() << QStringList{u"2"_s};
        // The last date is 10 April 2010 and bill 4 was read at 10:30 that day. A limit at
        // midnight would lose it.
        QTest::newRow("reading dates are whole days")
            << readings << QString() << QString() << u"0101"_s << QStringList{u"4"_s};
    }
    void singleCustomerSearch()
    {
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(QString, hm);
        QFETCH(QString, zbxh);
        QFETCH(QStringList, ids);
        TAPBILL_OPEN_OFFICE(t, seedRegisters);
        SingleCustomerSearch s;
        s.kind = BillQueryKind(kind);
        s.code = code;
        s.hm = hm;
        s.zbxh = zbxh;
        s.rq1 = QDate(1900, 1, 1);
        s.rq2 = QDate(2010, 4, 10);
        // Both years are 2009 for every case, while the unpaid and readings cases expect bills of
        // 2010. The year range may therefore narrow the paid query only.
        s.cyear1 = 2009;
        s.cyear2 = 2009;
        QVERIFY(singleCustomerProblem(s).isEmpty());
        QCOMPARE(listed(*t.db(), singleCustomerStatement(s, t->dialect()), u"id"_s), ids);
    }

    // A date range alone is no criterion: with number, sequence and name all empty the search is
    // turned down with this message.
    void singleCustomerNeedsACriterion()
    {
        SingleCustomerSearch s;
        s.rq1 = QDate(1900, 1, 1);
        s.rq2 = QDate(2010, 4, 10);
        QCOMPARE(singleCustomerProblem(s), u"请输入用户编号或抄表序号或户名！"_s);
    }

    void estimate_data()
    {
        QTest::addColumn<QDate>("cbrq");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("sfje");
        QTest::addColumn<int>("exempt");
        QTest::addColumn<bool>("unpaid");
        QTest::addColumn<bool>("cnj");
        // An empty text here means that no estimate is made at all, which is different from an
        // estimate of "0": that one still replaces the stored total.
        QTest::addColumn<QString>("cnje"); // empty: nothing estimated
        QTest::addColumn<QString>("zje");
        // pwje 8, wwf 3, qt1 6 on every bill; stored cnje 2 and zje 35.
        QTest::newRow("10 days from the 25th of the reading month")
            << QDate(2010, 4, 10) << QDate(2010, 5, 5) << u"100.00"_s << 0 << true << false << u"3"_s << u"120"_s;
        // 33.33 × 0.003 × 7 = 0.69993, rounded to one decimal place. The total is then 33.33 + 8 +
        // 3 + 6 + 0.7 = 51.03.
        QTest::newRow("7 days on 33.33: 0.69993 rounds to 0.7")
            << QDate(2010, 4, 10) << QDate(2010, 5, 2) << u"33.33"_s << 0 << true << false << u"0.7"_s
            << u"51.03"_s;
        // Twenty exempt days against ten overdue ones must stop at zero and not turn into a
        // negative fee. The total is 100 + 8 + 3 + 6 = 117, without the stored fee of 2.
        QTest::newRow("exempt days beyond the overdue days")
            << QDate(2010, 4, 10) << QDate(2010, 5, 5) << u"100.00"_s << 20 << true << false << u"0"_s << u"117"_s;
        // On 20 April the 25th has not been reached, so the fee is 0; the stored fee of 2 is still
        // replaced and the total becomes 117.
        QTest::newRow("not yet due") << QDate(2010, 4, 10) << QDate(2010, 4, 20) << u"100.00"_s << 0 << true << false
                                     << u"0"_s << u"117"_s;
        QTest::newRow("fixed late fee keeps its stored values")
            << QDate(2010, 4, 10) << QDate(2010, 5, 5) << u"100.00"_s << 0 << true << true << QString() << QString();
        QTest::newRow("a paid bill keeps its stored values")
            << QDate(2010, 4, 10) << QDate(2010, 5, 5) << u"100.00"_s << 0 << false << false << QString()
            << QString();
    }
    void estimate()
    {
        QFETCH(QDate, cbrq);
        QFETCH(QDate, today);
        QFETCH(QString, sfje);
        QFETCH(int, exempt);
        QFETCH(bool, unpaid);
        QFETCH(bool, cnj);
        QFETCH(QString, cnje);
        QFETCH(QString, zje);
        // The expected fees 3 and 0.7 are both below the 5 set in `a5` and have to stay that way
        // even with `bj` set.
        LateFeeParameters p;
        p.a1 = u"25"_s;
        p.a2 = Money::fromVariant(u"0.003"_s);
        p.a5 = Money::fromVariant(5);
        p.bj = true; // the query applies no minimum all the same
        LateFeeBill b;
        b.cyear = 2010;
        b.cmonth = 1; // the billing month plays no part
        b.cbrq = cbrq;
        b.sfje = Money::fromVariant(sfje);
        b.pwje = Money::fromVariant(8);
        b.wwf = Money::fromVariant(3);
        b.qt1 = Money::fromVariant(6);
        b.cnj = cnj;
        b.cnje = Money::fromVariant(2);
        b.zje = Money::fromVariant(35);
        // The result has two levels: an error when the parameters cannot be used, and inside a
        // success an optional that is empty when the bill keeps its stored values. Both must be
        // checked before the amounts are read.
        const auto r = singleCustomerEstimate(b, unpaid, p, today, exempt);
        QVERIFY2(r, qPrintable(r.error()));
        if (cnje.isEmpty()) {
            QVERIFY(!r->has_value());
            return;
        }
        QVERIFY(r->has_value());
        QCOMPARE((*r)->cnje, Money::fromVariant(cnje));
        QCOMPARE((*r)->zje, Money::fromVariant(zje));
    }

    // The query's list: unpaid rows without a fixed fee show the estimate to today; the stored bills
    // stay as they are, and reading the list again shows the stored values.
    void estimatesInTheList_data()
    {
        QTest::addColumn<QString>("parameters"); // a1 of the row; empty: no row
        QTest::addColumn<int>("exempt");          // days of April 2010
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("shown");   // id:cnje:zje in list order
        // Bill 4 is the only one that changes: 15 × 0.003 × 10 = 0.45, where the half rounds up to
        // 0.5, and 15 + 8 + 3 + 6 + 0.5 = 32.50. The stored 35 also contains `wzhk` of 1, which
        // the estimated total does not.
        QTest::newRow("10 days on 15.00: 0.45 rounds to 0.5")
            << u"25"_s << 0 << QString()
            << QStringList{u"1:2.00:35.00"_s, u"4:0.50:32.50"_s, u"5:2.00:35.00"_s, u"6:2.00:35.00"_s};
        // 15 × 0.003 × 6 = 0.27, rounded to 0.3, giving a total of 32.30.
        QTest::newRow("4 exempt days leave 6: 0.27 rounds to 0.3")
            << u"25"_s << 4 << QString()
            << QStringList{u"1:2.00:35.00"_s, u"4:0.30:32.30"_s, u"5:2.00:35.00"_s, u"6:2.00:35.00"_s};
        QTest::newRow("no parameter row: nothing changes")
            << QString() << 0 << lateFeeParameterErrorText()
            << QStringList{u"1:2.00:35.00"_s, u"4:2.00:35.00"_s, u"5:2.00:35.00"_s, u"6:2.00:35.00"_s};
        QTest::newRow("an anchor day that is no day: nothing changes")
            << u"32"_s << 0 << lateFeeParameterErrorText()
            << QStringList{u"1:2.00:35.00"_s, u"4:2.00:35.00"_s, u"5:2.00:35.00"_s, u"6:2.00:35.00"_s};
    }
    void estimatesInTheList()
    {
        QFETCH(QString, parameters);
        QFETCH(int, exempt);
        QFETCH(QString, error);
        QFETCH(QStringList, shown);
        TAPBILL_OPEN_OFFICE(t, seedRegisters);
        // Clears whatever parameter row the office already has, so that the case without a row
        // really has none and the others have exactly the one inserted next.
        QVERIFY(t->exec(u"DELETE FROM cnjrq"_s));
        if (!parameters.isEmpty())
            QVERIFY(t->exec(u"INSERT INTO cnjrq (a1, a2, a3, a5, bj) VALUES (:a1, 0.003, 1, 5, 1)"_s,
                            {{u"a1"_s, parameters}}));
        if (exempt > 0)
            QVERIFY(t->exec(u"INSERT INTO cnjts (cyear, cmonth, cny, ts) VALUES (2010, 4, '201004', :ts)"_s, {{u"ts"_s, exempt}}));
        // Bill 6 is seeded as an ordinary unpaid bill and would get an estimate like bill 4; the
        // fixed-fee mark is what keeps its 2.00 and 35.00.
        QVERIFY(t->exec(u"UPDATE cb SET cnj = 1 WHERE id = 6"_s));

        // A bad debt, an unpaid bill, a paid bill and an unpaid bill with a fixed fee.
        DataSet bills(u"select a.* from cb a where a.id in (1, 4, 5, 6) order by a.id"_s);
        bills.setDatabase(t.db());
        // Has to be set before opening. The estimates go into the rows held by this dataset and
        // must not reach the stored bills, which the count on `cb` below confirms.
        bills.setBatchMode(true);
        QVERIFY2(bills.open(), qPrintable(bills.lastError()));

        std::optional<LateFeeParameters> row;
        // Reading succeeds even when there is no row; the optional then stays empty, and
        // applySingleCustomerEstimates() is what reports the missing parameters.
        QVERIFY(readLateFeeParameterRow(*t.db(), &row));
        // Returns an empty text on success. The anchor day 32 gets through the reading step above
        // and is turned down only here, before any row has been altered.
        QCOMPARE(applySingleCustomerEstimates(*t.db(), bills, row, QDate(2010, 5, 5)), error);
        // Captures the dataset by reference, so the same lambda reads the estimated rows now and
        // the stored ones after the dataset is opened again.
        const auto shownRows = [&bills] {
            QStringList out;
            for (int r = 0; r < bills.recordCount(); ++r)
                out << u"%1:%2:%3"_s.arg(bills.valueAt(r, u"id"_s).toString(),
                                         Money::fromVariant(bills.valueAt(r, u"cnje"_s)).toString(),
                                         Money::fromVariant(bills.valueAt(r, u"zje"_s)).toString());
            return out;
        };
        QCOMPARE(shownRows(), shown);
        // All six bills still hold the seeded fee and total, including bill 4, whose row in the
        // list may show something else.
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"cnje = 2 AND zje = 35"_s), 6);
        // Opening again fetches the rows anew and drops the estimates; this is the behaviour a
        // refresh of the list depends on.
        bills.close();
        QVERIFY(bills.open());
        QCOMPARE(shownRows(), (QStringList{u"1:2.00:35.00"_s, u"4:2.00:35.00"_s, u"5:2.00:35.00"_s, u"6:2.00:35.00"_s}));
    }

    // An anchor day that is no number must come back as an error and not as an empty optional, or
    // it would look like a bill that rightly keeps its stored values.
    void estimateWithUnusableParameters()
    {
        LateFeeParameters p;
        p.a1 = u"x"_s;
        p.a2 = Money::fromVariant(u"0.003"_s);
        LateFeeBill b;
        b.cbrq = QDate(2010, 4, 10);
        b.sfje = Money::fromVariant(100);
        const auto r = singleCustomerEstimate(b, true, p, QDate(2010, 5, 5), 0);
        QVERIFY(!r);
        QCOMPARE(r.error(), lateFeeParameterErrorText());
    }
};

// Runs on a core application without widgets, so nothing in this class may create a window. The
// moc include after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestBillRegistersService)
#include "test_bill_registers_service.moc"
