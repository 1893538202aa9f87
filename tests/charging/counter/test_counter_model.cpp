// The counter's lists without a window: the lookup of a customer with his unpaid bills, late fees and
// sewage split, and the operations of the counter and its two dialogs on the lists.

#include "charging/rules/late_fee.h"
#include "charging/rules/sewage_split.h"
#include "charging/services/counter_devices.h"
#include "charging/services/counter_model.h"
#include "core/rules/money_testing.h"
#include "counteroffice.h"
#include "platform/text/gbk.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "support/fullschema.h"

#include <QTest>

using namespace tapbill;
using namespace tapbill::countertest;
using namespace Qt::StringLiterals;

namespace {

const QDate kToday(2010, 6, 30);

CounterSettings settings(int codelen = 8, bool lauto = true)
{
    CounterSettings s;
    s.codelen = codelen;
    s.lauto = lauto;
    s.operatorCode = u"T0001"_s;
    s.lateFeeRounding = RoundingPair::twoDecimals();
    s.asOf = kToday;
    return s;
}

QStringList codes(const CounterModel &m)
{
    QStringList list;
    for (const CounterCustomer &c : m.customers())
        list.append(c.code);
    return list;
}

} // namespace

#define OPEN_COUNTER(T, M)                                                                                \
    TAPBILL_OPEN_TEST_DB(T, "full", tapbill::test::installFullSchema);                                       \
    QVERIFY2(seedCounterOffice(*T.db()), qPrintable(T->error().text));                                      \
    CounterModel M(T.db());                                                                              \
    M.setSettings(settings());                                                                            \
    QCOMPARE(M.open(), QString());

class TestCounterModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { test::addDialects(); }

    void lookup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("codelen");
        QTest::addColumn<bool>("lauto");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("periods");
        using O = CounterModel::LookupOutcome;
        QTest::newRow("zero-filled to eight") << u"1"_s << 8 << true << int(O::Added) << QString() << 3;
        QTest::newRow("blanks around") << u" 2 "_s << 8 << true << int(O::Added) << QString() << 5;
        QTest::newRow("without the fill the number is as typed")
            << u"1"_s << 8 << false << int(O::NotFound) << u"此编号用户资料不存在！"_s << 0;
        QTest::newRow("letters as given") << u"ABC"_s << 8 << true << int(O::Added) << QString() << 1;
        QTest::newRow("lower case is another number") << u"abc"_s << 8 << true << int(O::NotFound)
                                                      << u"此编号用户资料不存在！"_s << 0;
        QTest::newRow("unknown") << u"99"_s << 8 << true << int(O::NotFound) << u"此编号用户资料不存在！"_s << 0;
        QTest::newRow("nothing owed") << u"4"_s << 8 << true << int(O::NoArrears) << u"此编号无欠交水费！"_s << 0;
        QTest::newRow("empty") << u"  "_s << 8 << true << int(O::Ignored) << QString() << 0;
    }
    void lookup()
    {
        QFETCH(QString, typed);
        QFETCH(int, codelen);
        QFETCH(bool, lauto);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        QFETCH(int, periods);
        OPEN_COUNTER(t, m);
        m.setSettings(settings(codelen, lauto));
        const CounterModel::LookupResult r = m.lookup(typed);
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(r.message, message);
        QCOMPARE(m.periods().size(), periods);
        QCOMPARE(m.customers().size(), periods ? 1 : 0);
    }

    // Periods oldest first with their running number, each with the late fee and split the rules give
    // for that bill, and the customer's sums.
    void periodsOfACustomer()
    {
        OPEN_COUNTER(t, m);
        // Exempt days: the row of April counts for both bills (read in February and April), the row of
        // December 2009 for neither.
        QVERIFY(t->exec(u"INSERT INTO cnjts (cyear, cmonth, ts, cny) VALUES (2010, 4, 3, '201004')"_s));
        QVERIFY(t->exec(u"INSERT INTO cnjts (cyear, cmonth, ts, cny) VALUES (2009, 12, 9, '200912')"_s));
        // Entered out of order: they come out oldest first.
        insertBill(*t.db(), Bill{.code = u"00000ABC"_s, .cmonth = 2, .sfje = u"30.5"_s, .pwlb = u"9"_s});
        QCOMPARE(int(m.lookup(u"ABC"_s).outcome), int(CounterModel::LookupOutcome::Added));
        QCOMPARE(m.periods().size(), 2);
        QCOMPARE(m.periods()[0].cmonth, 2);
        QCOMPARE(m.periods()[1].cmonth, 4);
        LateFeeParameters p;
        p.a1 = u"25"_s;
        p.a2 = yuan(u"0.003"_s);
        p.a3 = 1;
        Money sum;
        for (int i = 0; i < 2; ++i) {
            const BillPeriod &b = m.periods()[i];
            QCOMPARE(b.qs, i + 1);
            const LateFeeBill bill{b.cyear, b.cmonth, b.cbrq, b.sfje, b.pwje, b.wwf, b.qt1, false, 0, Money(), Money()};
            const Checked<LateFeeResult> fee =
                lateFeeForBill(bill, p, RoundingPair::twoDecimals(), LateFeePolicy::counter(), kToday, 3);
            QVERIFY(fee);
            QCOMPARE(b.cnjts, fee->cnjts);
            QCOMPARE(b.cnje, fee->cnje);
            QCOMPARE(b.zje, fee->zje);
            QVERIFY(!b.cnje.isZero());
            sum += b.zje;
        }
        // The bill of class 9 (missing) keeps its whole sewage fee in the first tier; class 1 splits.
        QCOMPARE(m.periods()[0].split.pwje1, yuan(u"8"_s));
        QCOMPARE(m.periods()[0].split.pwje2, Money());
        const SewageSplit split = SplitSewageFee({Money::fromYuan(10), yuan(u"0.8"_s), yuan(u"8"_s), QDate(2010, 4, 20)},
                                                 SewageClassSplit{yuan(u"0.8"_s), yuan(u"1"_s), yuan(u"0.6"_s), yuan(u"1.2"_s)});
        QCOMPARE(m.periods()[1].split.pwsl1, split.pwsl1);
        QCOMPARE(m.periods()[1].split.pwje2, split.pwje2);
        const CounterCustomer &c = m.customers().first();
        QCOMPARE(c.qfqs, 2);
        QCOMPARE(c.sfje, yuan(u"48.5"_s));
        QCOMPARE(c.zje, sum);
        QCOMPARE(m.totals().zje, sum);
        QCOMPARE(m.totals().bcje, sum);
        QCOMPARE(m.periods()[1].sjje, m.periods()[1].zje);
        QCOMPARE(m.periods()[1].dz, u"吴十家"_s);
        QCOMPARE(m.periods()[1].qt1bz, u"元/户"_s);
        QCOMPARE(m.periods()[1].cjffs, u"营业厅交费"_s);
    }

    // A fixed late fee stays as stored; its days are still counted.
    void fixedLateFee()
    {
        OPEN_COUNTER(t, m);
        m.lookup(u"7"_s);
        QCOMPARE(m.periods()[0].cnje, yuan(u"5"_s));
        QCOMPARE(m.periods()[0].zje, yuan(u"31"_s));
        QVERIFY(m.periods()[0].cnjts > 0);
    }

    void listedTwice()
    {
        OPEN_COUNTER(t, m);
        m.lookup(u"1"_s);
        const CounterModel::LookupResult r = m.lookup(u"00000001"_s);
        QCOMPARE(int(r.outcome), int(CounterModel::LookupOutcome::AlreadyListed));
        QCOMPARE(r.message, u"此编号已输入！"_s);
        QCOMPARE(m.periods().size(), 3);
    }

    // The tier flag follows the latest period; a bill paid elsewhere than the counter blocks printing.
    void flags()
    {
        OPEN_COUNTER(t, m);
        m.lookup(u"5"_s);
        m.lookup(u"1"_s);
        QVERIFY(m.customers()[0].jtys);
        QVERIFY(!m.customers()[1].jtys);
        QVERIFY(!m.printingBlocked());
        m.lookup(u"3"_s);
        QVERIFY(m.printingBlocked());
        m.removeCustomer(u"00000003"_s);
        QVERIFY(m.printingBlocked());
        m.clear();
        QVERIFY(!m.printingBlocked());
        QVERIFY(m.customers().isEmpty());
    }

    // A customer with a bill not paid at the counter is listed, and the lookup says why printing stops:
    // the way's name, its code when the way has no row, or that the bill has none.
    void notChargeableHere_data()
    {
        QTest::addColumn<QString>("jffs"); // of the customer's later bill
        QTest::addColumn<QString>("notice");
        QTest::newRow("paid at the counter") << u"2"_s << QString();
        QTest::newRow("bank debit") << u"3"_s
                                    << u"编号00000ABC的水费交费方式为“银行代扣”，不能在营业厅收款，收费打单已停用；"
                                       u"请按“取消”后重新输入！"_s;
        QTest::newRow("a way without a name") << u"9"_s
                                              << u"编号00000ABC的水费交费方式为“9”，不能在营业厅收款，收费打单已停用；"
                                                 u"请按“取消”后重新输入！"_s;
        QTest::newRow("no way") << QString(u""_s)
                                << u"编号00000ABC没有设定交费方式，不能在营业厅收款，收费打单已停用；"
                                   u"请按“取消”后重新输入！"_s;
    }
    void notChargeableHere()
    {
        QFETCH(QString, jffs);
        QFETCH(QString, notice);
        OPEN_COUNTER(t, m);
        QVERIFY(insertBill(*t.db(), Bill{.code = u"00000ABC"_s, .cmonth = 5, .jffs = jffs}));
        const CounterModel::LookupResult r = m.lookup(u"ABC"_s);
        QCOMPARE(int(r.outcome), int(CounterModel::LookupOutcome::Added));
        QCOMPARE(m.periods().size(), 2);
        QCOMPARE(r.notice, notice);
        QCOMPARE(m.printingBlocked(), !notice.isEmpty());
    }

    void unusableParameters_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("no parameter row") << u"DELETE FROM cnjrq"_s;
        QTest::newRow("a day that is no day") << u"UPDATE cnjrq SET a1 = 'x'"_s;
        QTest::newRow("day 32") << u"UPDATE cnjrq SET a1 = '32'"_s;
    }
    void unusableParameters()
    {
        QFETCH(QString, statement);
        OPEN_COUNTER(t, m);
        QVERIFY(t->exec(statement));
        const CounterModel::LookupResult r = m.lookup(u"1"_s);
        QCOMPARE(int(r.outcome), int(CounterModel::LookupOutcome::BadParameters));
        QCOMPARE(r.message, u"滞纳金参数设置有误，请检查！"_s);
        QVERIFY(m.customers().isEmpty());
        QVERIFY(m.periods().isEmpty());
    }

    // The rate, minimum and switch stay as read at opening; the day and months follow the table.
    void parametersAsReadAtOpening()
    {
        OPEN_COUNTER(t, m);
        QVERIFY(t->exec(u"UPDATE cnjrq SET a2 = 0"_s));
        m.lookup(u"1"_s);
        QVERIFY(!m.periods()[0].cnje.isZero());
        const int days = m.periods()[0].cnjts;
        m.clear();
        QVERIFY(t->exec(u"UPDATE cnjrq SET a1 = '5'"_s));
        m.lookup(u"1"_s);
        QCOMPARE(m.periods()[0].cnjts, days + 20);
    }

    void periodsToCharge_data()
    {
        QTest::addColumn<int>("sfqs");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("left");
        QTest::newRow("two of five") << 2 << true << 2;
        QTest::newRow("all five") << 5 << true << 5;
        QTest::newRow("none") << 0 << false << 5;
        QTest::newRow("six") << 6 << false << 5;
    }
    void periodsToCharge()
    {
        QFETCH(int, sfqs);
        QFETCH(bool, accepted);
        QFETCH(int, left);
        OPEN_COUNTER(t, m);
        m.lookup(u"1"_s);
        m.lookup(u"2"_s);
        const Money before = m.totals().zje;
        Money kept;
        for (const BillPeriod &p : m.periods())
            if (p.code == u"00000002" && p.qs <= sfqs)
                kept += p.zje;
        QCOMPARE(m.setPeriodsToCharge(u"00000002"_s, sfqs), accepted);
        const QList<int> periods = m.periodIndexes(u"00000002"_s);
        QCOMPARE(periods.size(), left);
        QCOMPARE(m.customers()[1].qfqs, left);
        if (accepted) {
            QCOMPARE(m.periods()[periods.last()].cmonth, sfqs);
            QCOMPARE(m.customers()[1].zje, kept);
            QCOMPARE(m.customers()[1].sfje, Money::fromYuan(10 * sfqs + sfqs * (sfqs + 1) / 2));
            QCOMPARE(m.totals().zje, m.customers()[0].zje + kept);
        } else {
            QCOMPARE(m.totals().zje, before);
        }
        QCOMPARE(m.periodIndexes(u"00000001"_s).size(), 3);
    }

    // The late-fee dialog's changes, 全部取消 and 取消此编号全部迟纳金, fixed fees included.
    void lateFees()
    {
        OPEN_COUNTER(t, m);
        m.lookup(u"7"_s);
        m.lookup(u"1"_s);
        const QList<int> seven = m.periodIndexes(u"00000007"_s);
        m.setPeriodLateFee(seven[1], yuan(u"2.5"_s));
        QCOMPARE(m.periods()[seven[1]].zje, yuan(u"28.5"_s));
        m.settleLateFees(u"00000007"_s);
        QCOMPARE(m.customers()[0].cnje, yuan(u"7.5"_s));
        QCOMPARE(m.customers()[0].zje, yuan(u"59.5"_s));
        QCOMPARE(m.totals().cnje, yuan(u"7.5"_s) + m.customers()[1].cnje);

        m.zeroPeriodLateFees(u"00000007"_s);
        m.settleLateFees(u"00000007"_s);
        QCOMPARE(m.periods()[seven[0]].cnje, Money());
        QCOMPARE(m.customers()[0].zje, yuan(u"52"_s));

        const Money other = m.customers()[0].zje;
        m.cancelLateFees(u"00000001"_s);
        QCOMPARE(m.customers()[1].cnje, Money());
        QCOMPARE(m.customers()[1].zje, yuan(u"78"_s));
        QCOMPARE(m.totals().zje, other + yuan(u"78"_s));
        QCOMPARE(m.totals().cnje, Money());
    }

    void removing()
    {
        OPEN_COUNTER(t, m);
        m.lookup(u"1"_s);
        m.lookup(u"2"_s);
        m.removeCustomer(u"00000001"_s);
        QCOMPARE(codes(m), QStringList{u"00000002"_s});
        QCOMPARE(m.periods().size(), 5);
        QCOMPARE(m.totals().zje, m.customers()[0].zje);
    }

    // The display names the current customer and shows the grand total of all.
    void displayText()
    {
        OPEN_COUNTER(t, m);
        m.lookup(u"7"_s);
        m.setPeriodLateFee(1, yuan(u"0.5"_s));
        m.settleLateFees(u"00000007"_s);
        m.lookup(u"1"_s);
        m.cancelLateFees(u"00000001"_s);
        QCOMPARE(m.displayText(1), u"共:2户           户名:张三 金额:135.5元~"_s);
        QCOMPARE(m.displayText(0), u"共:2户           户名:周九 金额:135.5元~"_s);
    }

    // A long name leaves the text at 252 bytes, never half a character.
    void displayBytesOfALongName()
    {
        // 22 bytes before the name: the cut falls between two characters.
        const QString even = u"共:1户           户名:"_s + QString(200, u'张') + u" 金额:12元~"_s;
        QCOMPARE(displayBytes(even).size(), 252);
        QCOMPARE(fromGbk(displayBytes(even)), u"共:1户           户名:"_s + QString(115, u'张'));
        // 23 bytes before it: the character that would be cut in half is left out.
        const QString odd = u"共:1户           户名:x"_s + QString(200, u'张');
        QCOMPARE(displayBytes(odd).size(), 251);
        QCOMPARE(fromGbk(displayBytes(odd)), u"共:1户           户名:x"_s + QString(114, u'张'));
        QCOMPARE(displayBytes(u"共:1户"_s), toGbk(u"共:1户"_s));
    }

    // Receipts took the first periods: with periods left the sums come from what is left and customers
    // without any go; with none left the header keeps what was just taken.
    void afterPayment()
    {
        OPEN_COUNTER(t, m);
        m.lookup(u"1"_s);
        m.lookup(u"2"_s);
        const Money before = m.totals().zje;
        m.takePaidPeriods(4);
        QCOMPARE(m.totals().zje, before);
        m.recomputeAfterPayment();
        QCOMPARE(codes(m), QStringList{u"00000002"_s});
        QCOMPARE(m.customers()[0].qfqs, 4);
        QCOMPARE(m.customers()[0].sfje, yuan(u"54"_s));
        QCOMPARE(m.totals().sfje, yuan(u"54"_s));

        const Money all = m.totals().zje;
        m.takePaidPeriods(4);
        m.recomputeAfterPayment();
        QVERIFY(m.customers().isEmpty());
        QCOMPARE(m.totals().zje, all);
    }

    // A lookup re-reads the operator's counters.
    void operatorCounters()
    {
        OPEN_COUNTER(t, m);
        QCOMPARE(m.operatorCounters().lsh, 17);
        QVERIFY(t->exec(u"UPDATE mmk SET lsh = 40, sf_no = 2000 WHERE dm = 'T0001'"_s));
        m.lookup(u"1"_s);
        QCOMPARE(m.operatorCounters().lsh, 40);
        QCOMPARE(m.operatorCounters().sf_no, 2000);
    }
};

QTEST_GUILESS_MAIN(TestCounterModel)
#include "test_counter_model.moc"
