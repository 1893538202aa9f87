// The debit-bill printing on both databases: which bills the criteria select, the stamps that number a
// bill with the operator's counters in one step (and refuse a bill that is no longer a paid debit
// bill), and the unsettled-debit list.

#include "charging/debitprint/debit_print_service.h"
#include "charging/debitprint/unsettled_debit_procedures.h"
#include "debitoffice.h"
#include "platform/data/dataset.h"
#include "platform/data/procedure_registry.h"
#include "support/officefixture.h"
#include "support/statementrows.h"
#include "support/testdatabase.h"

#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// The tests compare whole lists, so an expected result such as 3, 1, 2, 8, 9 checks the sort order
// as well as the set of bills.
QList<int> selected(Database &db, const DebitBillCriteria &c)
{
    return listedIds(db, debitBillSelection(c, db.dialect()));
}

DebitBillCriteria postedOnTheDay()
{
    DebitBillCriteria c;
    c.from = c.to = debitPostingDay();
    return c;
}

QString column(Database &db, const QString &sql)
{
    return db.scalar(sql).toString().trimmed();
}

// The operator's serial, next invoice and next voucher numbers.
QString counters(Database &db)
{
    // Money keeps its raw value multiplied by Money::Scale, so the division brings back the whole
    // number. The parts come as serial, invoice, voucher, for example 500/98/300.
    QStringList parts;
    for (const QString &c : {u"lsh"_s, u"sf_no"_s, u"wf_no"_s})
        parts << QString::number(Money::fromVariant(db.scalar(u"SELECT "_s + c + u" FROM mmk WHERE dm = 'T0001'"_s))
                                     .raw() / Money::Scale);
    return parts.join(u'/');
}

// The zbxh values put customer 125 before 123 and 124, which fixes the row order unsettled()
// expects. Customer 124 differs from the others in master meter, book, class and size, so each of
// those filters has something to drop.
bool seedUnsettled(Database &db)
{
    const QStringList statements{
        u"INSERT INTO jmda (code, hm, dz, phone, xtl, zbxh, tsdm, jffs) "
        u"VALUES ('00000123', '陈一', '南路1号', '0571-2', '662', '0200000001', 'A', '3')"_s,
        u"INSERT INTO jmda (code, hm, dz, phone, xtl, zbxh, tsdm, jffs) "
        u"VALUES ('00000124', '陈二', '南路2号', '', '', '0200000002', 'X', '3')"_s,
        u"INSERT INTO jmda (code, hm, zbxh, tsdm, jffs) VALUES ('00000125', '陈三', '0100000001', 'A', '3')"_s,
        // 123: two failed debits and one without a total; a paid debit and an unpaid cash bill.
        u"INSERT INTO cb (code, cbrq, zje, yjbz, jffs, cbch, yslb, sbxh) "
        u"VALUES ('00000123', '2010-03-05 08:00:00', 10, '0', '3', '0101', '1', '20')"_s,
        u"INSERT INTO cb (code, cbrq, zje, yjbz, jffs, cbch, yslb, sbxh) "
        u"VALUES ('00000123', '2010-04-05 08:00:00', 5.5, '0', '3', '0101', '1', '20')"_s,
        u"INSERT INTO cb (code, cbrq, zje, yjbz, jffs, cbch, yslb, sbxh) "
        u"VALUES ('00000123', '2010-04-06 08:00:00', NULL, '0', '3', '0101', '1', '20')"_s,
        u"INSERT INTO cb (code, cbrq, zje, yjbz, jffs, cbch, yslb, sbxh) "
        u"VALUES ('00000123', '2010-05-05 08:00:00', 7, '1', '3', '0101', '1', '20')"_s,
        u"INSERT INTO cb (code, cbrq, zje, yjbz, jffs, cbch, yslb, sbxh) "
        u"VALUES ('00000123', '2010-05-05 08:00:00', 9, '0', '2', '0101', '1', '20')"_s,
        u"INSERT INTO cb (code, cbrq, zje, yjbz, jffs, cbch, yslb, sbxh) "
        u"VALUES ('00000124', '2010-04-05 08:00:00', 8, '0', '3', '0102', '2', '15')"_s,
        u"INSERT INTO cb (code, cbrq, zje, yjbz, jffs, cbch, yslb, sbxh) "
        u"VALUES ('00000125', '2010-04-05 08:00:00', 3, '0', '3', '0101', '1', '20')"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    return true;
}

} // namespace

// The global data of initTestCase_data() multiplies the tests: each function runs once per dialect
// and, where it has a _data function, once per row of it. A result that differs between the
// databases therefore fails under one dialect and passes under the other.
class TestDebitPrintService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { addDialects(); }
    void initTestCase() { registerUnsettledDebitProcedures(); }

    // The three int criteria share one coding: 0 sets no limit, 1 and 2 pick two opposite groups.
    // With sewage true the list holds bills that have a sewage or sanitation fee; bill 4 has
    // neither and shows up in the false row alone.
    void selection_data()
    {
        QTest::addColumn<int>("mailed");
        QTest::addColumn<int>("vat");
        QTest::addColumn<int>("period");
        QTest::addColumn<bool>("sewage");
        QTest::addColumn<QString>("code1");
        QTest::addColumn<QString>("code2");
        QTest::addColumn<QString>("ytbh1");
        QTest::addColumn<QList<int>>("expected");
        const QString none;
        QTest::newRow("all, by bank, mailing key, customer, reading date")
            << 0 << 0 << 0 << true << none << none << none << QList<int>{3, 1, 2, 8, 9};
        // A customer without a mailing record is neither mailed nor not mailed.
        QTest::newRow("mailed") << 1 << 0 << 0 << true << none << none << none << QList<int>{1};
        QTest::newRow("not mailed") << 2 << 0 << 0 << true << none << none << none << QList<int>{2, 8, 9};
        QTest::newRow("vat customers") << 0 << 1 << 0 << true << none << none << none << QList<int>{1};
        QTest::newRow("other customers") << 0 << 2 << 0 << true << none << none << none << QList<int>{3, 2, 8, 9};
        // Both periods include bills read on 5 August 2010.
        QTest::newRow("before August") << 0 << 0 << 1 << true << none << none << none << QList<int>{1, 2};
        QTest::newRow("after August") << 0 << 0 << 2 << true << none << none << none << QList<int>{3, 1, 8, 9};
        // Null fees count as 0.
        QTest::newRow("sewage and sanitation 0") << 0 << 0 << 0 << false << none << none << none << QList<int>{4};
        // The typed 2 is filled to 00000002 and the empty to-box takes the same value, so the
        // range covers one customer, who owns bills 2, 8 and 9.
        QTest::newRow("one customer: the to-box takes the from-box")
            << 0 << 0 << 0 << true << u"2"_s << none << none << QList<int>{2, 8, 9};
        QTest::newRow("customer range") << 0 << 0 << 0 << true << u"1"_s << u"2"_s << none << QList<int>{1, 2, 8, 9};
        // With an empty from-box the lower end is the empty text, which sorts before any customer
        // number; the range runs up to 00000001 and finds bill 1.
        QTest::newRow("only a to-box: from the empty text")
            << 0 << 0 << 0 << true << none << u"1"_s << none << QList<int>{1};
        QTest::newRow("a quote finds nothing and breaks nothing")
            << 0 << 0 << 0 << true << u"0'1"_s << none << none << QList<int>{};
        QTest::newRow("mailing key filled to ten") << 0 << 0 << 0 << true << none << none << u"Y000000002"_s
                                                   << QList<int>{2, 8, 9};
    }

    void selection()
    {
        QFETCH(int, mailed);
        QFETCH(int, vat);
        QFETCH(int, period);
        QFETCH(bool, sewage);
        QFETCH(QString, code1);
        QFETCH(QString, code2);
        QFETCH(QString, ytbh1);
        QFETCH(QList<int>, expected);
        TAPBILL_OPEN_OFFICE(t, seedDebitOffice);
        DebitBillCriteria c = postedOnTheDay();
        c.mailed = mailed;
        c.vat = vat;
        c.period = period;
        c.sewageNonZero = sewage;
        c.code1 = code1;
        c.code2 = code2;
        c.ytbh1 = ytbh1;
        // The criteria are filled as typed boxes would be: 8 is the length of a customer number
        // and true switches its filling on. Without this step a code of 2 would be compared as
        // typed and miss 00000002.
        c = normaliseDebitCriteria(c, 8, true);
        QCOMPARE(selected(*t.db(), c), expected);
    }

    // Bill 7 comes in when the range is widened to 1 September. It takes its place by the sort
    // order, between bills 1 and 2, and not at the end. A day without postings gives an empty
    // list, not an error.
    void selectionByPostingDays()
    {
        TAPBILL_OPEN_OFFICE(t, seedDebitOffice);
        DebitBillCriteria c = postedOnTheDay();
        c.to = QDate(2010, 9, 1); // the last day counts whole
        QCOMPARE(selected(*t.db(), c), (QList<int>{3, 1, 7, 2, 8, 9}));
        c.from = QDate(2010, 1, 1); // a long range takes the other plan and the same rows
        QCOMPARE(selected(*t.db(), c), (QList<int>{3, 1, 7, 2, 8, 9}));
        c.from = c.to = QDate(2010, 8, 11);
        QCOMPARE(selected(*t.db(), c), QList<int>{});
    }

    // Customer numbers are filled with zeros on the left, 12 to 00000012. The zbxh and ytbh boxes
    // are filled on the right to ten characters, 0101 to 0101000000. The last call turns the
    // switch off and the customer number stays as typed.
    void normalisedBoxes()
    {
        DebitBillCriteria c;
        c.code1 = u"12"_s;
        c.zbxh1 = u"0101"_s;
        c.ytbh2 = u"Y1"_s;
        const DebitBillCriteria n = normaliseDebitCriteria(c, 8, true);
        QCOMPARE(n.code1, u"00000012"_s);
        QCOMPARE(n.zbxh1, u"0101000000"_s);
        QCOMPARE(n.ytbh2, u"Y100000000"_s);
        QCOMPARE(normaliseDebitCriteria(c, 8, false).code1, u"12"_s);
    }

    // The counters start at 500/98/300. The water stamp takes serial 500 with invoice 98, the
    // sewage stamp takes voucher 300 and no serial, and the combined stamp takes one serial, 501,
    // for both 99 and 301. The steps build on each other, so their order matters.
    void stamps()
    {
        TAPBILL_OPEN_OFFICE(t, seedDebitOffice);
        Database &db = *t.db();
        DebitPrintService service(db);
        const Checked<qint64> water = service.stampWaterInvoice(3, 98, u"T0001"_s, u"006"_s);
        QVERIFY2(water, qPrintable(water.error()));
        QCOMPARE(*water, 500);
        QCOMPARE(column(db, u"SELECT sf_no || '/' || lsh || '/' || sky || '/' || skfsbh FROM cb WHERE id = 3"_s),
                 u"00000098/00000500/T0001/006"_s);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM cb WHERE id = 3 AND pr_sf = 1"_s), 1);
        QVERIFY(service.stampSewageVoucher(3, 300, u"T0001"_s));
        QCOMPARE(column(db, u"SELECT wf_no FROM cb WHERE id = 3 AND pr_pw = 1"_s), u"00000300"_s);
        const Checked<qint64> both = service.stampBoth(1, 99, 301, u"T0001"_s, u"001"_s);
        QVERIFY2(both, qPrintable(both.error()));
        QCOMPARE(*both, 501);
        QCOMPARE(column(db, u"SELECT sf_no || '/' || wf_no || '/' || lsh || '/' || skfsbh FROM cb WHERE id = 1"_s),
                 u"00000099/00000301/00000501/001"_s);
        QVERIFY(service.stampLabel(1));
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM cb WHERE pr_yt = 1"_s), 1);
        // The sewage stamp leaves the serial alone; each counter stands after the last number used.
        QCOMPARE(counters(db), u"502/100/302"_s);
    }

    // Bills 6 and 5 are refused for their own state. Bill 1 can be stamped, as stamps() shows, so
    // its row isolates a refusal that comes from the database.
    void stampRefusedLeavesEverything_data()
    {
        QTest::addColumn<int>("bill");
        QTest::addColumn<bool>("failUpdate");
        QTest::newRow("bill no longer paid") << 6 << false;
        QTest::newRow("bill paid at the counter") << 5 << false;
        QTest::newRow("the database refuses the stamp") << 1 << true;
    }

    void stampRefusedLeavesEverything()
    {
        QFETCH(int, bill);
        QFETCH(bool, failUpdate);
        TAPBILL_OPEN_OFFICE(t, seedDebitOffice);
        Database &db = *t.db();
        // The refusal has to be in place before the first stamp. It hits the bill's UPDATE, so a
        // counter raised in the same step must not stay raised.
        if (failUpdate)
            QVERIFY(refuse(db, u"cb"_s, u"UPDATE"_s));
        DebitPrintService service(db);
        QVERIFY(!service.stampWaterInvoice(bill, 98, u"T0001"_s, u"006"_s));
        QVERIFY(!service.stampSewageVoucher(bill, 300, u"T0001"_s));
        QVERIFY(!service.stampBoth(bill, 98, 300, u"T0001"_s, u"006"_s));
        // A counter that moved without a stamped bill would leave a gap in the printed numbers, so
        // after three refused stamps all three still stand at their seeded values.
        QCOMPARE(counters(db), u"500/98/300"_s);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM cb WHERE pr_sf = 1 OR pr_pw = 1 OR sf_no IS NOT NULL"_s), 0);
    }

    // Arguments are positional: from day, to day, from customer, to customer, master meter, book,
    // class, size. Those left off the end and those that are null set no limit. Each expected row
    // is a customer and the sum of his open debit bills.
    void unsettled_data()
    {
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QStringList>("expected");
        const QVariant null;
        const QDate from(1900, 1, 1), to(2010, 12, 31);
        // Customer 123 owes 10 + 5.5 = 15.50: the bill without a total adds nothing, and the paid
        // bill of 7 and the cash bill of 9 do not count.
        QTest::newRow("every failed debit, by reading sequence")
            << QVariantList{from, to} << QStringList{u"00000125:3.00"_s, u"00000123:15.50"_s, u"00000124:8.00"_s};
        QTest::newRow("one customer") << QVariantList{from, to, u"00000123"_s, u"00000123"_s}
                                      << QStringList{u"00000123:15.50"_s};
        // The bills were read at 08:00, so an end taken as midnight of 5 April would lose them.
        // For customer 123 the bill of 5 March falls outside and 5.50 remains.
        QTest::newRow("reading days, both whole")
            << QVariantList{QDate(2010, 4, 5), QDate(2010, 4, 5)}
            << QStringList{u"00000125:3.00"_s, u"00000123:5.50"_s, u"00000124:8.00"_s};
        QTest::newRow("master meter of the archive")
            << QVariantList{from, to, null, null, u"X"_s} << QStringList{u"00000124:8.00"_s};
        QTest::newRow("book, class and size of the bill")
            << QVariantList{from, to, null, null, null, u"0101"_s, u"1"_s, u"20"_s}
            << QStringList{u"00000125:3.00"_s, u"00000123:15.50"_s};
        QTest::newRow("a quote is a value") << QVariantList{from, to, null, null, u"'"_s} << QStringList{};
    }

    void unsettled()
    {
        QFETCH(QVariantList, args);
        QFETCH(QStringList, expected);
        TAPBILL_OPEN_OFFICE(t, seedUnsettled);
        ProcResult r;
        QVERIFY(ProcedureRegistry::instance().callPositional(*t.db(), u"N_yhxqjmxb"_s, args, &r));
        QCOMPARE(r.columns, unsettledDebitColumns());
        QStringList rows;
        for (const QVariantList &row : std::as_const(r.rows))
            rows << row.at(0).toString().trimmed() + u":"_s + row.at(6).value<Money>().toString();
        QCOMPARE(rows, expected);
        // QCOMPARE has already returned if the rows differ, so a result with rows means that
        // expected has a first element to read. Column 5 then holds the xtl value of customer
        // 123's record.
        if (!r.rows.isEmpty() && expected.first().startsWith(u"00000123"_s))
            QCOMPARE(r.rows.first().at(5).toString(), u"662"_s);
    }
};

QTEST_MAIN(TestDebitPrintService)
#include "test_debit_print_service.moc"
