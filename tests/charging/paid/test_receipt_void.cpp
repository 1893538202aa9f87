// Undoing a receipt: the void with its reversal row and counters, the carry-back without them, the
// bills each returns and what each leaves alone, and the receipt that moved at another workstation.

#include "charging/services/operator_counters.h"
#include "charging/services/receipt_void_service.h"
#include "paidoffice.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testdatabase.h"

#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

const QDate Today(2024, 7, 5);

// The receipt of bill `id` as a listed row carries it: the payment date as read from the database.
ReceiptKey keyOf(OfficeFixture &t, int id)
{
    ReceiptKey k;
    k.code = t->scalar(u"SELECT code FROM cb WHERE id = :id"_s, {{u"id"_s, id}}).toString();
    k.lsh = t->scalar(u"SELECT lsh FROM cb WHERE id = :id"_s, {{u"id"_s, id}}).toString();
    k.sky = t->scalar(u"SELECT sky FROM cb WHERE id = :id"_s, {{u"id"_s, id}}).toString();
    k.jkrq = t->scalar(u"SELECT jkrq FROM cb WHERE id = :id"_s, {{u"id"_s, id}});
    return k;
}

QList<int> idsOf(const QList<QVariantMap> &bills)
{
    QList<int> ids;
    for (const QVariantMap &b : bills)
        ids << b.value(u"id"_s).toInt();
    return ids;
}

// The window's state at opening for the receipt of bill `id`.
ReceiptUndo opened(OfficeFixture &t, int id)
{
    ReceiptUndo u;
    u.key = keyOf(t, id);
    if (!readReceiptBills(*t.db(), u.key, u.bills))
        qWarning("%s", qPrintable(t->error().text));
    u.operatorCode = u"T0001"_s;
    const Checked<OperatorCounters> c = readOperatorCounters(*t.db(), u.operatorCode);
    if (c) {
        u.nextSerial = c->lsh;
        u.reversalInvoice = c->sf_no;
    }
    u.voidDate = QDate(2024, 7, 4);
    return u;
}

QString money(OfficeFixture &t, const QString &sql)
{
    return Money::fromVariant(t->scalar(sql)).toString();
}

// Everything the undo may write, to show that nothing was.
QString footprint(OfficeFixture &t)
{
    return money(t, u"SELECT SUM(zje) FROM cb"_s) + u'|' + money(t, u"SELECT COUNT(*) FROM cb WHERE yjbz = '1'"_s)
        + u'|' + money(t, u"SELECT COUNT(*) FROM cbzf"_s) + u'|' + money(t, u"SELECT COUNT(*) FROM sfxg"_s) + u'|'
        + money(t, u"SELECT lsh FROM mmk WHERE dm = 'T0001'"_s) + u'|'
        + money(t, u"SELECT sf_no FROM mmk WHERE dm = 'T0001'"_s);
}

} // namespace

class TestReceiptVoid : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { addDialects(); }

    void group_data()
    {
        QTest::addColumn<int>("listed");
        QTest::addColumn<bool>("dateAsText"); // the payment date bound as the list shows it, or as stored
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("two months of one serial and cashier, by month") << 2 << false << QList<int>{1, 2};
        QTest::newRow("the payment date as a date-time") << 1 << true << QList<int>{1, 2};
        QTest::newRow("the same serial of another cashier is another receipt") << 4 << false << QList<int>{4};
        QTest::newRow("an unpaid bill carries no receipt") << 5 << false << QList<int>{};
    }
    void group()
    {
        QFETCH(int, listed);
        QFETCH(bool, dateAsText);
        QFETCH(QList<int>, ids);
        TAPBILL_OPEN_OFFICE(t, seedPaidOffice);
        ReceiptKey k = keyOf(t, listed);
        if (dateAsText && !k.jkrq.isNull())
            k.jkrq = Database::readDateTime(k.jkrq);
        QList<QVariantMap> bills;
        QVERIFY(readReceiptBills(*t.db(), k, bills));
        QCOMPARE(idsOf(bills), ids);
    }

    // Both ways return the same bills the same way; only the void registers them as voided, adds the
    // reversal row and uses up the operator's numbers.
    void undo_data()
    {
        QTest::addColumn<bool>("voiding");
        QTest::addColumn<qint64>("reversalInvoice");
        QTest::addColumn<int>("registerCnj");
        QTest::addColumn<QString>("ccbzq");
        QTest::addColumn<int>("reversalRows");
        QTest::addColumn<QString>("counters"); // mmk lsh/sf_no after
        QTest::newRow("void with the shown invoice number") << true << qint64(100) << 1 << u"00000041"_s << 1
                                                            << u"42/101"_s;
        QTest::newRow("void with 120 typed") << true << qint64(120) << 1 << u"00000041"_s << 1 << u"42/121"_s;
        QTest::newRow("carry back") << false << qint64(120) << 0 << u"00000041"_s << 0 << u"41/100"_s;
    }
    void undo()
    {
        QFETCH(bool, voiding);
        QFETCH(qint64, reversalInvoice);
        QFETCH(int, registerCnj);
        QFETCH(QString, ccbzq);
        QFETCH(int, reversalRows);
        QFETCH(QString, counters);
        TAPBILL_OPEN_OFFICE(t, seedPaidOffice);
        FixedClock clock(Today);
        ReceiptUndo u = opened(t, 1);
        u.reversalInvoice = reversalInvoice;
        const UndoOutcome o = voiding ? voidReceipt(*t.db(), u) : carryReceiptBack(*t.db(), u);
        QVERIFY2(o.done(), qPrintable(o.error));

        // Bill 1's late fee was computed: it goes with the payment. Bill 2's was fixed: it stays.
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE id IN (1, 2) AND yjbz = '0' AND jkrq IS NULL AND "
                           "lsh IS NULL AND sf_no IS NULL AND wf_no IS NULL AND sky = '' AND pr_sf = 0 AND pr_pw = 0"_s),
                 2);
        QCOMPARE(money(t, u"SELECT cnje FROM cb WHERE id = 1"_s), u"0.00"_s);
        QCOMPARE(money(t, u"SELECT zje FROM cb WHERE id = 1"_s), u"29.00"_s);
        QCOMPARE(money(t, u"SELECT cnje FROM cb WHERE id = 2"_s), u"2.00"_s);
        QCOMPARE(money(t, u"SELECT zje FROM cb WHERE id = 2"_s), u"31.00"_s);
        // The other payment columns stay.
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE id IN (1, 2) AND skfs = '现金' AND skfsbh = '01' "
                           "AND cnjts = 4"_s),
                 2);
        // Other receipts of the customer and of the serial stay paid.
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE id IN (3, 4) AND yjbz = '1'"_s), 2);

        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM sfxg WHERE bj = '结转未交' AND yjbz = '1' AND czy = 'T0001'"_s), 2);
        QCOMPARE(money(t, u"SELECT zje FROM sfxg WHERE cbrq = (SELECT cbrq FROM cb WHERE id = 1)"_s), u"30.20"_s);

        // One register row per bill, with its values as paid and the fixed sanitation fee in `wwf`.
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cbzf WHERE cbrq IS NOT NULL AND cnj = :cnj AND ccbzq = :ccbzq "
                           "AND lsh = '00000040' AND sf_no = '00000090' AND sky = 'T0001' AND jbr = 'T0001' "
                           "AND wwf = 4 AND dz = '东街1号' AND skfs = '现金' AND jkrq IS NOT NULL"_s,
                           {{u"cnj"_s, registerCnj}, {u"ccbzq"_s, ccbzq}}),
                 2);
        QCOMPARE(money(t, u"SELECT SUM(cnje) FROM cbzf WHERE cbrq IS NOT NULL"_s), u"3.20"_s);
        QCOMPARE(money(t, u"SELECT SUM(zje) FROM cbzf WHERE cbrq IS NOT NULL"_s), u"61.20"_s);
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cbzf WHERE zfrq = :today"_s, {{u"today"_s, Today.startOfDay()}}),
                 2 + reversalRows);

        // The reversal row: negative sums, the serial taken, the typed number, the void date.
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cbzf WHERE cbrq IS NULL"_s), reversalRows);
        if (reversalRows) {
            QCOMPARE(o.serial, ccbzq);
            QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cbzf WHERE cbrq IS NULL AND lsh = :lsh AND sf_no = :sf_no "
                               "AND sky = 'T0001' AND jbr = 'T0001' AND cnj = 1 AND jkrq = :jkrq "
                               "AND code = '00000123' AND wf_no = ''"_s,
                               {{u"lsh"_s, ccbzq},
                                {u"sf_no"_s, documentNumberText(reversalInvoice)},
                                {u"jkrq"_s, u.voidDate.startOfDay()}}),
                     1);
            QCOMPARE(money(t, u"SELECT sfje FROM cbzf WHERE cbrq IS NULL"_s), u"-40.00"_s);
            QCOMPARE(money(t, u"SELECT pwje FROM cbzf WHERE cbrq IS NULL"_s), u"-10.00"_s);
            QCOMPARE(money(t, u"SELECT cnje FROM cbzf WHERE cbrq IS NULL"_s), u"-3.20"_s);
            QCOMPARE(money(t, u"SELECT zje FROM cbzf WHERE cbrq IS NULL"_s), u"-61.20"_s);
            QCOMPARE(money(t, u"SELECT wwf FROM cbzf WHERE cbrq IS NULL"_s), u"-6.00"_s);
        }
        QCOMPARE(money(t, u"SELECT lsh FROM mmk WHERE dm = 'T0001'"_s).section(u'.', 0, 0) + u'/'
                     + money(t, u"SELECT sf_no FROM mmk WHERE dm = 'T0001'"_s).section(u'.', 0, 0),
                 counters);
    }

    // Nothing of the undo is written when its receipt cannot be undone whole.
    void refused_data()
    {
        QTest::addColumn<bool>("voiding");
        QTest::addColumn<QString>("meanwhile"); // done through another connection after opening
        QTest::addColumn<bool>("empty");        // the listed bill carries no receipt
        QTest::addColumn<bool>("failReversal");
        QTest::addColumn<int>("kind");
        QTest::newRow("void: a bill carried back elsewhere")
            << true << u"UPDATE cb SET yjbz = '0', lsh = NULL WHERE id = 2"_s << false << false
            << int(UndoOutcome::Kind::MovedElsewhere);
        QTest::newRow("carry back: the receipt voided elsewhere")
            << false << u"UPDATE cb SET yjbz = '0', lsh = NULL WHERE id IN (1, 2)"_s << false << false
            << int(UndoOutcome::Kind::MovedElsewhere);
        QTest::newRow("void: paid again on another serial")
            << true << u"UPDATE cb SET lsh = '00000077' WHERE id = 1"_s << false << false
            << int(UndoOutcome::Kind::MovedElsewhere);
        QTest::newRow("void: no receipt") << true << QString() << true << false << int(UndoOutcome::Kind::Empty);
        QTest::newRow("carry back: no receipt") << false << QString() << true << false
                                                << int(UndoOutcome::Kind::Empty);
        QTest::newRow("void: the reversal row refused") << true << QString() << false << true
                                                        << int(UndoOutcome::Kind::Failed);
    }
    void refused()
    {
        QFETCH(bool, voiding);
        QFETCH(QString, meanwhile);
        QFETCH(bool, empty);
        QFETCH(bool, failReversal);
        QFETCH(int, kind);
        TAPBILL_OPEN_OFFICE(t, seedPaidOffice);
        FixedClock clock(Today);
        ReceiptUndo u = opened(t, empty ? 5 : 1);
        if (!meanwhile.isEmpty()) {
            Database other;
            QVERIFY(other.open(t->params()));
            QVERIFY(other.exec(meanwhile));
            other.close();
        }
        if (failReversal) {
            // Only the reversal row has no reading date; the bills' rows go in first.
            const bool sqlite = t->kind() == Database::Kind::SQLite;
            QVERIFY(sqlite ? t->exec(u"CREATE TRIGGER refuse_reversal BEFORE INSERT ON cbzf WHEN NEW.cbrq IS NULL "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s)
                           : t->exec(u"CREATE FUNCTION refuse_reversal() RETURNS trigger AS $$ BEGIN RAISE "
                                     "EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"_s)
                                 && t->exec(u"CREATE TRIGGER refuse_reversal BEFORE INSERT ON cbzf FOR EACH ROW "
                                            "WHEN (NEW.cbrq IS NULL) EXECUTE FUNCTION refuse_reversal()"_s));
        }
        const QString before = footprint(t);
        const UndoOutcome o = voiding ? voidReceipt(*t.db(), u) : carryReceiptBack(*t.db(), u);
        QCOMPARE(int(o.kind), kind);
        QVERIFY(!o.error.isEmpty());
        if (empty)
            QCOMPARE(o.error, u"没有找到此收据的资料！"_s);
        if (failReversal)
            QVERIFY2(o.error.contains(u"refused"_s), qPrintable(o.error));
        QCOMPARE(footprint(t), before);
    }
};

QTEST_GUILESS_MAIN(TestReceiptVoid)
#include "test_receipt_void.moc"
