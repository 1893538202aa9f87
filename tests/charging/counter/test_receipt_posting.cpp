// Posting counter receipts without a window: the numbers a receipt takes, the operator's counters, the
// guard against bills settled elsewhere, a failure in the middle, and two workstations issuing receipts
// for one operator at once.

#include "charging/rules/receipt_group.h"
#include "charging/services/counter_model.h"
#include "charging/services/operator_counters.h"
#include "charging/services/receipt_posting_service.h"
#include "counteroffice.h"
#include "support/fullschema.h"
#include "support/testdatabase.h"

#include <QTest>

#include <thread>

using namespace tapbill;
using namespace tapbill::countertest;
using namespace Qt::StringLiterals;

namespace {

// The model is settled as of 30 June while payments carry 1 July, so finding kPaid in jkrq shows
// that the posting stores the payment date it was given and not asOf.
const QDate kToday(2010, 6, 30);
const QDate kPaid(2010, 7, 1);

// A codelen of 8 goes with the eight-character codes in cb: the tests type "1" or "100" and expect
// the model to list the bills of 00000001 or 00000100.
CounterSettings settings()
{
    CounterSettings s;
    s.codelen = 8;
    s.lauto = true;
    s.operatorCode = u"T0001"_s;
    s.lateFeeRounding = RoundingPair::twoDecimals();
    s.asOf = kToday;
    return s;
}

// Every period the model lists for the customer, on one receipt.
ReceiptGroup wholeReceipt(const CounterModel &m, const QString &code)
{
    // The first period has to construct the group and the later ones are added to it, so a
    // customer without listed periods yields an empty group. The lookup must come first, since the
    // periods are read from the model.
    ReceiptGroup g;
    for (int i : m.periodIndexes(code)) {
        if (g.isEmpty())
            g = ReceiptGroup(m.periods()[i], Money(), MonthLabelStyle{});
        else
            g.add(m.periods()[i]);
    }
    return g;
}

// Each value is the next number to hand out, not the last one used: with lsh at 17 a receipt gets
// 00000017 and the counter then reads 18. Tests fill it by position, so the field order matters.
struct Counters
{
    qint64 lsh, sf_no, wf_no;
};

// Reads the row of T0001 from the database on every call, so a test sees what the posting left
// there and not values held by the model.
Counters counters(Database &db)
{
    const Checked<OperatorCounters> c = readOperatorCounters(db, u"T0001"_s);
    return {c->lsh, c->sf_no, c->wf_no};
}

int unpaid(Database &db, const QString &code)
{
    return test::rowCount(db, u"cb"_s, u"code = :c AND yjbz = '0'"_s, {{u"c"_s, code}});
}

// Makes every update of bill `id` fail, as a database refusing a statement in the middle would.
bool refuseBill(Database &db, qint64 id)
{
    // The id is spliced into the text because a trigger definition takes no bound parameters;
    // being a plain integer it needs no quoting.
    const QString n = QString::number(id);
    // RAISE(ABORT) undoes only the refused statement and leaves the transaction open, so updates
    // made before it survive unless the posting itself rolls back. That is what the failure test
    // relies on.
    if (db.kind() == Database::Kind::SQLite)
        return db.exec(u"CREATE TRIGGER refuse_bill BEFORE UPDATE ON cb WHEN OLD.id = "_s + n
                       + u" BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    // PostgreSQL wants the trigger body as a function, which must exist before the trigger names
    // it. The word 'refused' is the same in both dialects because failureOnTheLastBill looks for
    // it in the error.
    return db.exec(u"CREATE OR REPLACE FUNCTION refuse_bill() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; "
                   u"END $$ LANGUAGE plpgsql"_s)
        && db.exec(u"CREATE TRIGGER refuse_bill BEFORE UPDATE ON cb FOR EACH ROW WHEN (OLD.id = "_s + n
                   + u") EXECUTE FUNCTION refuse_bill()"_s);
}

} // namespace

// Lets Counters travel through QVariant, which addColumn and QFETCH need. The macro has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Counters)

#define OPEN_POSTING(T, M)                                                                                \
    TAPBILL_OPEN_TEST_DB(T, "full", tapbill::test::installFullSchema);                                       \
    QVERIFY2(seedCounterOffice(*T.db()), qPrintable(T->error().text));                                      \
    CounterModel M(T.db());                                                                              \
    M.setSettings(settings());                                                                            \
    QCOMPARE(M.open(), QString());

class TestReceiptPosting : public QObject
{
    Q_OBJECT

private slots:
    // Rows added here form Qt Test's global data table, so every test function runs once per
    // dialect, and numbers() runs each of its own rows for each dialect.
    void initTestCase_data() { test::addDialects(); }

    // Which numbers a receipt takes, by what it carries. June bills are not yet due: no late fee.
    void numbers_data()
    {
        QTest::addColumn<QStringList>("amounts"); // sfje, pwje, wwf, qt1, fixed late fee
        QTest::addColumn<QString>("sf_no");
        QTest::addColumn<QString>("wf_no");
        QTest::addColumn<Counters>("after");
        // The serial lsh goes from 17 to 18 in every row, whatever the receipt carries; only sf_no
        // and wf_no depend on the amounts.
        QTest::newRow("water and sewage") << QStringList{u"18"_s, u"8"_s, u"0"_s, u"0"_s, u"0"_s} << u"00001000"_s
                                          << u"00000500"_s << Counters{18, 1001, 501};
        QTest::newRow("sewage only") << QStringList{u"0"_s, u"8"_s, u"0"_s, u"0"_s, u"0"_s} << QString()
                                     << u"00000500"_s << Counters{18, 1000, 501};
        // A late fee draws on sf_no even when no water is charged: 1000 is used and the counter
        // moves to 1001, while wf_no stays at 500.
        QTest::newRow("late fee only") << QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"3"_s} << u"00001000"_s
                                       << QString() << Counters{18, 1001, 500};
        // Volume sanitation shares the number of sewage, so wf_no 500 is used although pwje is
        // zero.
        QTest::newRow("volume sanitation only") << QStringList{u"0"_s, u"0"_s, u"2.4"_s, u"0"_s, u"0"_s} << QString()
                                                << u"00000500"_s << Counters{18, 1000, 501};
        QTest::newRow("fixed sanitation only takes no number")
            << QStringList{u"0"_s, u"0"_s, u"0"_s, u"24"_s, u"0"_s} << QString() << QString() << Counters{18, 1000, 500};
    }
    void numbers()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QString, sf_no);
        QFETCH(QString, wf_no);
        QFETCH(Counters, after);
        // Declares t and m in this function. It is a macro because a failing QVERIFY returns from
        // the function it stands in, which has to be the test itself.
        OPEN_POSTING(t, m);
        // A customer of its own, so the receipt holds exactly the one bill described by the data
        // row.
        QVERIFY(t->exec(u"INSERT INTO jmda (code, hm, jtdtbj) VALUES ('00000100', '新户', 1)"_s));
        // The fixed late fee is switched on only when the row names one: "0" leaves cnj false, "3"
        // sets it together with cnje.
        insertBill(*t.db(), Bill{.code = u"00000100"_s, .cmonth = 6, .sfje = amounts[0], .pwje = amounts[1],
                                 .wwf = amounts[2], .qt1 = amounts[3], .cnj = amounts[4] != u"0", .cnje = amounts[4]});
        QCOMPARE(int(m.lookup(u"100"_s).outcome), int(CounterModel::LookupOutcome::Added));
        const ReceiptGroup g = wholeReceipt(m, u"00000100"_s);
        // 1000 and 500 equal the stored counters here; mergedReceipt covers an invoice number that
        // differs. With the first flag false tsdm must stay empty, whereas mergedReceipt passes
        // true and expects 'B'.
        const PostingOutcome o = postReceipt(
            *t.db(), counterReceiptPosting(g, 1000, 500, u"T0001"_s, kPaid, u"001"_s, false, false));
        QVERIFY2(o.posted(), qPrintable(o.error));
        // The serial is not among the arguments: the posting takes it from the operator's counter
        // and reports it back, padded to eight digits.
        QCOMPARE(o.numbers.lsh, u"00000017"_s);
        QCOMPARE(o.numbers.sf_no, sf_no);
        QCOMPARE(o.numbers.wf_no, wf_no);
        QSqlQuery q;
        QVERIFY(t->exec(u"SELECT lsh, sf_no, wf_no, yjbz, sky, skfsbh, jkrq, byqj, tsdm FROM cb WHERE code = '00000100'"_s,
                        {}, &q));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), u"00000017"_s);
        QCOMPARE(q.value(1).toString(), sf_no);
        QCOMPARE(q.value(2).toString(), wf_no);
        // A number the receipt did not use is stored as empty text, not as NULL.
        QVERIFY(!q.value(1).isNull());
        QVERIFY(!q.value(2).isNull());
        QCOMPARE(test::rowCount(*t.db(), u"cb"_s, u"code = '00000100' AND (sf_no IS NULL OR wf_no IS NULL)"_s), 0);
        QCOMPARE(q.value(3).toString(), u"1"_s);
        QCOMPARE(q.value(4).toString(), u"T0001"_s);
        QCOMPARE(q.value(5).toString(), u"001"_s);
        QCOMPARE(Database::readDate(q.value(6)), kPaid);
        QCOMPARE(Money::fromVariant(q.value(7)), Money());
        QVERIFY(q.value(8).toString().isEmpty());
        const Counters c = counters(*t.db());
        QCOMPARE(c.lsh, after.lsh);
        QCOMPARE(c.sf_no, after.sf_no);
        QCOMPARE(c.wf_no, after.wf_no);
    }

    // Three merged periods carry the same three numbers and the counter's values; the shown invoice
    // number 2000 is stamped and the counter goes on from 2001; 'QVC' sites mark the village.
    void mergedReceipt()
    {
        OPEN_POSTING(t, m);
        m.lookup(u"1"_s);
        const ReceiptGroup g = wholeReceipt(m, u"00000001"_s);
        QCOMPARE(g.qs, 3);
        const PostingOutcome o =
            postReceipt(*t.db(), counterReceiptPosting(g, 2000, 500, u"T0001"_s, kPaid, u"002"_s, true, false));
        QVERIFY2(o.posted(), qPrintable(o.error));
        QSqlQuery q;
        // Rows are matched to g.periods() by position, so the month order here has to agree with
        // the order of the periods in the group.
        QVERIFY(t->exec(u"SELECT lsh, sf_no, wf_no, cnje, zje, cnjts, sjje, tsdm FROM cb WHERE code = '00000001' "
                        u"ORDER BY cmonth"_s,
                        {}, &q));
        int i = 0;
        while (q.next()) {
            const BillPeriod &p = g.periods()[i++];
            QCOMPARE(q.value(0).toString(), u"00000017"_s);
            QCOMPARE(q.value(1).toString(), u"00002000"_s);
            QCOMPARE(q.value(2).toString(), u"00000500"_s);
            // The group's amounts are rounded to two decimals before comparing, since that is the
            // form in which the posting stores them.
            QCOMPARE(Money::fromVariant(q.value(3)), p.cnje.rounded(2));
            QCOMPARE(Money::fromVariant(q.value(4)), p.zje.rounded(2));
            QCOMPARE(q.value(5).toInt(), p.cnjts);
            QCOMPARE(Money::fromVariant(q.value(6)), p.sjje.rounded(2));
            QCOMPARE(q.value(7).toString(), u"B"_s);
        }
        // Without this count the loop would pass on an empty result.
        QCOMPARE(i, 3);
        const Counters c = counters(*t.db());
        // One receipt takes one serial however many bills it covers: 17 becomes 18, not 20. The
        // invoice counter follows the stamped 2000 and not the stored 1000.
        QCOMPARE(c.lsh, 18);
        QCOMPARE(c.sf_no, 2001);
        QCOMPARE(c.wf_no, 501);
    }

    // A bill of the receipt paid through another connection after the lookup: nothing is written.
    void settledElsewhere()
    {
        OPEN_POSTING(t, m);
        m.lookup(u"1"_s);
        // The update must come after the lookup: the model then still lists February as unpaid,
        // and the receipt goes to the posting with a bill that is already settled.
        Database other;
        QVERIFY(other.open(t.params()));
        QVERIFY(other.exec(u"UPDATE cb SET yjbz = '1' WHERE code = '00000001' AND cmonth = 2"_s));
        other.close();
        const PostingOutcome o = postReceipt(*t.db(), counterReceiptPosting(wholeReceipt(m, u"00000001"_s), 1000, 500,
                                                                             u"T0001"_s, kPaid, u"001"_s, false, false));
        QCOMPARE(int(o.kind), int(PostingOutcome::Kind::SettledElsewhere));
        QCOMPARE(o.error, u"编号00000001的水费已在其他地方收取，本张收据未收款，请重新输入此编号！"_s);
        // Of three bills only the one paid by the other connection has changed. The check for
        // serials below would also catch a bill stamped before the settled one was noticed.
        QCOMPARE(unpaid(*t.db(), u"00000001"_s), 2);
        QCOMPARE(test::rowCount(*t.db(), u"cb"_s, u"lsh IS NOT NULL AND lsh <> ''"_s), 0);
        const Counters c = counters(*t.db());
        QCOMPARE(c.lsh, 17);
        QCOMPARE(c.sf_no, 1000);
    }

    // The database refuses the last bill: the whole receipt is rolled back.
    void failureOnTheLastBill()
    {
        OPEN_POSTING(t, m);
        m.lookup(u"1"_s);
        const ReceiptGroup g = wholeReceipt(m, u"00000001"_s);
        // Installed only now because it needs the id of the group's last bill. Refusing the last
        // one lets the earlier updates go through first, so there is something to roll back.
        QVERIFY2(refuseBill(*t.db(), g.last().id), qPrintable(t->error().text));
        const PostingOutcome o =
            postReceipt(*t.db(), counterReceiptPosting(g, 1000, 500, u"T0001"_s, kPaid, u"001"_s, false, false));
        QCOMPARE(int(o.kind), int(PostingOutcome::Kind::Failed));
        QVERIFY(o.error.contains(u"refused"_s));
        // All three bills are unpaid again and the counters stand where they were, so bills and
        // counters share one transaction.
        QCOMPARE(unpaid(*t.db(), u"00000001"_s), 3);
        const Counters c = counters(*t.db());
        QCOMPARE(c.lsh, 17);
        QCOMPARE(c.sf_no, 1000);
        QCOMPARE(c.wf_no, 500);
    }

    // Two workstations as the same operator issue receipts at the same moment: every receipt has a
    // serial of its own and the counter moved once per receipt.
    void twoWorkstationsOneOperator()
    {
        TAPBILL_OPEN_TEST_DB(t, "full", tapbill::test::installFullSchema);
        QVERIFY(seedCounterOffice(*t.db()));
        constexpr int kEach = 12;
        QList<qint64> bills[2];
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < kEach; ++i) {
                // Side 1 and i = 3 give "91000003": eight characters, different for each side, and
                // starting with 9 so that the final count can pick out these bills.
                const QString code = u"9%1%2"_s.arg(side).arg(i, 6, 10, QChar(u'0'));
                bills[side].append(insertBill(*t.db(), Bill{.code = code, .cmonth = 6}));
            }
        const ConnectionParams params = t.params();
        // One slot per thread, each written only by its own side, so no lock is needed. Failures
        // are collected here because QVERIFY inside the lambda would merely return from the
        // lambda.
        QString failures[2];
        const auto work = [&params, &bills, &failures](int side) {
            // Each thread opens its own connection, as Qt SQL connections may be used only in the
            // thread that created them.
            Database db;
            if (!db.open(params)) {
                failures[side] = db.error().text;
                return;
            }
            for (int i = 0; i < kEach; ++i) {
                ReceiptPosting r;
                r.customerCode = u"x"_s;
                r.bills = {PostedBill{bills[side][i], 0, Money(), yuan(u"26"_s), Money(), yuan(u"26"_s)}};
                r.operatorCode = u"T0001"_s;
                r.paymentDate = kPaid;
                r.collectionWay = u"001"_s;
                // All postings pass the same invoice number; only the serial is expected to be
                // unique.
                r.waterInvoice = 1000;
                const PostingOutcome o = postReceipt(db, r);
                if (!o.posted())
                    failures[side] += o.error + u'\n';
            }
            db.close();
        };
        std::thread a(work, 0);
        std::thread b(work, 1);
        // Both threads must be joined before any check: failures is read below, and a QVERIFY
        // returning past a joinable std::thread would terminate the program.
        a.join();
        b.join();
        QVERIFY2(failures[0].isEmpty(), qPrintable(failures[0]));
        QVERIFY2(failures[1].isEmpty(), qPrintable(failures[1]));
        // 24 receipts need 24 different serials; one shared by two receipts would give 23.
        QCOMPARE(test::count(*t.db(), u"SELECT COUNT(DISTINCT lsh) FROM cb WHERE yjbz = '1' AND code LIKE '9%'"_s),
                 2 * kEach);
        // 17 + 24 = 41. An increment lost between the two connections would leave the counter
        // lower.
        QCOMPARE(counters(*t.db()).lsh, 17 + 2 * kEach);
    }

    void documentNumbers_data()
    {
        // A number of -1 in this table stands for input that yields no value, see value_or below.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("number");
        QTest::newRow("plain") << u"2000"_s << qint64(2000);
        QTest::newRow("leading zeros and blanks") << u" 00001000 "_s << qint64(1000);
        // Rejected as a whole, not read as 12.
        QTest::newRow("letters") << u"12a"_s << qint64(-1);
        // One digit more than the eight that a document number is written with.
        QTest::newRow("nine digits") << u"123456789"_s << qint64(-1);
        QTest::newRow("negative") << u"-5"_s << qint64(-1);
        QTest::newRow("empty") << QString() << qint64(-1);
    }
    void documentNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, number);
        QCOMPARE(parseDocumentNumber(typed).value_or(-1), number);
        QCOMPARE(documentNumberText(17), u"00000017"_s);
    }
};

// No window is needed, so the tests run on a QCoreApplication. The moc include has to follow the
// class because Q_OBJECT is used in a source file.
QTEST_GUILESS_MAIN(TestReceiptPosting)
#include "test_receipt_posting.moc"
