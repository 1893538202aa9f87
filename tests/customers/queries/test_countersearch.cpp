// The counter's customer search: who is listed, what is owed, the operator's 收费 ticks and the
// customers handed to the counter (a stand-in here, as the counter window implements the interface).

#include "customers/archive/archiveoffice.h"
#include "customers/queries/countersearch.h"
#include "customers/queries/customer_search.h"
#include "customers/queries/queries_windows.h"
#include "platform/widgets/datagrid.h"
#include "support/messagerecorder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using namespace tapbill::test;

namespace {

// Each test opens the dialog by this name, after initTestCase has registered the query windows.
const QString kSearch = u"Tdncxfrm"_s;

// What the counter window does with the numbers it is handed, as far as the search can see.
class CounterStandIn : public QWidget, public CounterCustomerSink
{
public:
    // Keeps the codes in the order of the calls, so a test can check the order of handing over as
    // well as the customers.
    void takeCustomerFromSearch(const QString &code) override { taken << code; }
    QStringList taken;
};

// Bills of the archive office's customers; the mailing flag ytbz starts the 收费 tick.
//
//  code      ytbz  unpaid bills (sfje + pwje)      other bills
//  00000001  1     10 + 2, 5.5 + (none)             one paid
//  00000002  0     8 + 1
//  00000003  1     -                                two paid, one written off
//  00000004  1     3 + 0
//  00000005  0     4 + 0.5
//  00000006  1     1.25 + 0.25, 2 + 0, 0 + 0
bool seedBills(Database &db)
{
    // The amounts are QVariant so that one can be absent: the second bill of 00000001 has no pwje,
    // which is not the same as the 0.0 of 00000004.
    struct Bill
    {
        QString code;
        int month;
        QString state;
        QVariant sfje, pwje;
    };
    // Eight of these bills have state '0' (unpaid): two of 00000001, one each of 00000002,
    // 00000004 and 00000005, three of 00000006. handingOver counts them again at its end, so a
    // bill added here changes that number.
    const QList<Bill> bills{
        {u"00000001"_s, 1, u"0"_s, 10.0, 2.0},   {u"00000001"_s, 2, u"0"_s, 5.5, QVariant()},
        {u"00000001"_s, 3, u"1"_s, 7.0, 1.0},    {u"00000002"_s, 1, u"0"_s, 8.0, 1.0},
        {u"00000003"_s, 1, u"1"_s, 6.0, 1.0},    {u"00000003"_s, 2, u"1"_s, 6.0, 1.0},
        {u"00000003"_s, 3, u"9"_s, 6.0, 1.0},    {u"00000004"_s, 1, u"0"_s, 3.0, 0.0},
        {u"00000005"_s, 1, u"0"_s, 4.0, 0.5},    {u"00000006"_s, 1, u"0"_s, 1.25, 0.25},
        {u"00000006"_s, 2, u"0"_s, 2.0, 0.0},    {u"00000006"_s, 3, u"0"_s, 0.0, 0.0},
    };
    // The first insert that fails ends the seeding with false, before any ytbz is set.
    for (const Bill &b : bills) {
        if (!db.exec(u"INSERT INTO cb (code, cyear, cmonth, yjbz, sfje, pwje) VALUES (:c, 2024, :m, :s, :f, :p)"_s,
                     {{u"c"_s, b.code}, {u"m"_s, b.month}, {u"s"_s, b.state}, {u"f"_s, b.sfje}, {u"p"_s, b.pwje}}))
            return false;
    }
    // 00000003 is flagged although it owes nothing, so the archive holds four flags while a full
    // list shows three ticks.
    return db.exec(u"UPDATE jmda SET ytbz = 1 WHERE code IN ('00000001', '00000003', '00000004', '00000006')"_s);
}

// Returns the codes in row order, so comparing with a list also checks the sorting. A data set
// that is not active gives the same empty list as a search without a match.
QStringList listed(const Tdncxfrm *w)
{
    QStringList rows;
    const DataSet *ds = w->Tjmda;
    if (!ds->isActive())
        return {};
    for (int row = 0; row < ds->recordCount(); ++row)
        rows << ds->valueAt(row, u"code"_s).toString();
    return rows;
}

// Reads ytbz from the list and not from the archive, so it sees what the operator clicked. It has
// no check for an inactive data set; call it after a search.
QStringList ticks(const Tdncxfrm *w)
{
    QStringList rows;
    for (int row = 0; row < w->Tjmda->recordCount(); ++row)
        if (w->Tjmda->valueAt(row, u"ytbz"_s).toBool())
            rows << w->Tjmda->valueAt(row, u"code"_s).toString();
    return rows;
}

// Clicks the 收费 cell of a listed customer, where the operator sees it (a frozen column).
void clickTick(Tdncxfrm *w, int row)
{
    auto *frozen = w->DBGridEh1->findChild<QAbstractItemView *>(u"frozenColumns"_s);
    // A failed check in this helper leaves only the helper; the calling test goes on and fails at
    // its next comparison of the ticks.
    QVERIFY(frozen);
    const QModelIndex index = frozen->model()->index(row, w->DBGridEh1->dataModel()->columnOf(u"ytbz"_s));
    const QRect cell = frozen->visualRect(index);
    // A cell that is hidden or scrolled away has an empty rectangle, and a click at its centre
    // would not reach the tick.
    QVERIFY(!cell.isEmpty());
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

// Each test builds its own office database, logs in, opens the dialog, fills its boxes and clicks
// cmd_find, then reads the result from Tjmda or from the grid over it. Only handingOver goes on to
// change ticks and pass customers to the counter with cmd_run.
class TestCounterSearch : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global test data: QtTest runs each test function once for every one of
    // them, combined with the function's own rows.
    void initTestCase_data() { test::addDialects(); }
    void initTestCase()
    {
        archivetest::registerOnce();
        registerQueryWindows();
    }

    void searching_data()
    {
        // The keys are the object names of the dialog's input boxes, by which searching finds
        // them.
        QTest::addColumn<QVariantMap>("criteria");
        QTest::addColumn<QStringList>("codes");

        QTest::newRow("by name") << QVariantMap{{u"hm"_s, u"张"_s}} << QStringList{u"00000001"_s, u"00000004"_s};
        // 00000003 has three bills, but none of them in state '0'.
        QTest::newRow("a customer owing nothing is not listed") << QVariantMap{{u"hm"_s, u"王五"_s}} << QStringList();
        QTest::newRow("by address") << QVariantMap{{u"dz"_s, u"人民路"_s}} << QStringList{u"00000001"_s, u"00000002"_s};
        // The customer query finds A0000009 for the same digits; seedBills gives it no bill, so it
        // is not listed here.
        QTest::newRow("by telephone") << QVariantMap{{u"phone"_s, u"8888"_s}} << QStringList{u"00000006"_s};
        QTest::newRow("the number as typed") << QVariantMap{{u"code"_s, u"00000002"_s}} << QStringList{u"00000002"_s};
        // Neither filled to 00000002 nor matched as a part of it: the number has to be complete.
        QTest::newRow("the number is not filled") << QVariantMap{{u"code"_s, u"2"_s}} << QStringList();
        // 张 alone would also list 00000004, and 人民路 also 00000002; a customer has to meet all the
        // criteria.
        QTest::newRow("all criteria together")
            << QVariantMap{{u"code"_s, u"00000001"_s}, {u"hm"_s, u"张"_s}, {u"dz"_s, u"人民"_s}, {u"phone"_s, u"1111"_s}}
            << QStringList{u"00000001"_s};
        QTest::newRow("a quote finds what was typed") << QVariantMap{{u"hm"_s, u"O'N"_s}} << QStringList{u"00000004"_s};
        // Taken as a wildcard, the percent sign would also find 百分之五十 (00000006), who owes money
        // too.
        QTest::newRow("a percent sign finds what was typed")
            << QVariantMap{{u"hm"_s, u"百分之%"_s}} << QStringList{u"00000005"_s};
    }

    void searching()
    {
        QFETCH(QVariantMap, criteria);
        QFETCH(QStringList, codes);
        // The archive is seeded first, because seedBills sets ytbz on customers that must already
        // exist.
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedBills);
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        Opened<Tdncxfrm> w(kSearch);
        QVERIFY(w.get());
        QVERIFY(!w->cmd_run->isEnabled());
        for (auto it = criteria.cbegin(); it != criteria.cend(); ++it)
            w->findChild<QLineEdit *>(it.key())->setText(it.value().toString());
        MessageRecorder messages;
        w->cmd_find->click();
        // A search that finds nobody is no error: the list is empty and no message appears.
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(listed(w.get()), codes);
        // The button follows the rows and not the ticks: 00000002 alone is listed without a tick,
        // and the button is enabled.
        QCOMPARE(w->cmd_run->isEnabled(), !codes.isEmpty());
    }

    void owed()
    {
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedBills);
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        Opened<Tdncxfrm> w(kSearch);
        QVERIFY(w.get());
        w->dz->setText(u"路"_s);
        w->cmd_find->click();
        QCOMPARE(listed(w.get()),
                 (QStringList{u"00000001"_s, u"00000002"_s, u"00000004"_s, u"00000005"_s, u"00000006"_s}));
        const DataGrid *grid = w->DBGridEh1;
        // 收费 and 用户编号 stay in place when the grid scrolls; clickTick relies on the tick being
        // among them.
        QCOMPARE(grid->frozenColumns(), 2);
        QStringList titles;
        for (int c = 0; c < grid->columnCount(); ++c)
            titles << grid->columnTitle(c);
        QCOMPARE(titles, (QStringList{u"收费"_s, u"用户编号"_s, u"户名"_s, u"期数"_s, u"欠交金额"_s, u"地址"_s}));
        // Unpaid bills only; a sewage fee left empty takes nothing from the water fee.
        const int qs = grid->columnIndex(u"qs"_s);
        const int qfje = grid->columnIndex(u"qfje"_s);
        QCOMPARE(grid->cellText(0, qs), u"2"_s);
        // 10 + 2 for the first bill and 5.5 for the second make 17.5; the paid bill of 7 + 1 is
        // left out.
        QCOMPARE(grid->cellText(0, qfje), u"17.500"_s);
        QCOMPARE(grid->cellText(1, qfje), u"9.000"_s);
        // The bill of 0 + 0 counts as a period but adds nothing: 1.5 + 2 + 0 = 3.5.
        QCOMPARE(grid->cellText(4, qs), u"3"_s);
        QCOMPARE(grid->cellText(4, qfje), u"3.500"_s);
        QCOMPARE(ticks(w.get()), (QStringList{u"00000001"_s, u"00000004"_s, u"00000006"_s}));
    }

    void noCriteria()
    {
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedBills);
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        Opened<Tdncxfrm> w(kSearch);
        QVERIFY(w.get());
        // Blanks alone do not count as a criterion.
        w->hm->setText(u"   "_s);
        // Puts the focus elsewhere first, so that finding it in the number box proves the dialog
        // moved it there.
        w->cmd_exit->setFocus();
        MessageRecorder messages;
        w->cmd_find->click();
        QCOMPARE(messages.texts(), QStringList{u"请输入查询条件！"_s});
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->code));
        QVERIFY(!w->cmd_run->isEnabled());
    }

    void handingOver()
    {
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedBills);
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        Opened<Tdncxfrm> w(kSearch);
        QVERIFY(w.get());
        w->dz->setText(u"路"_s);
        w->cmd_find->click();
        QCOMPARE(ticks(w.get()), (QStringList{u"00000001"_s, u"00000004"_s, u"00000006"_s}));

        // Without a counter to hand them to, nothing leaves the list.
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList{u"营业厅收费窗口没有打开！"_s});
        QCOMPARE(listed(w.get()).size(), 5);

        CounterStandIn counter;
        // The dialog was opened before this window was registered, and its next 确认 still has to
        // find it.
        WindowRegistry::instance().setWindow(counterWindowClass(), &counter);
        // The operator clears 00000004 with a click and ticks 00000005 with Space.
        clickTick(w.get(), 2);
        QCOMPARE(ticks(w.get()), (QStringList{u"00000001"_s, u"00000006"_s}));
        w->DBGridEh1->setFocus();
        // Record numbers start at one and the rows of clickTick at zero: record 4 is row 3,
        // customer 00000005.
        QVERIFY(w->Tjmda->setRecNo(4));
        QTest::keyClick(w->DBGridEh1, Qt::Key_Space);
        QCOMPARE(ticks(w.get()), (QStringList{u"00000001"_s, u"00000005"_s, u"00000006"_s}));
        clickTick(w.get(), 2); // and ticks 00000004 again, then clears it again
        clickTick(w.get(), 2);
        QCOMPARE(ticks(w.get()), (QStringList{u"00000001"_s, u"00000005"_s, u"00000006"_s}));

        // Drops the message about the missing counter, so that the check below sees only what the
        // second click brings.
        messages.clear();
        w->cmd_run->click();
        // Handed over in list order: 00000005 was ticked last but comes before 00000006.
        QCOMPARE(counter.taken, (QStringList{u"00000001"_s, u"00000005"_s, u"00000006"_s}));
        QCOMPARE(messages.texts(), QStringList());
        // The unticked stay; the dialog stays open for more.
        QCOMPARE(listed(w.get()), (QStringList{u"00000002"_s, u"00000004"_s}));
        QVERIFY(w->isVisible());
        QVERIFY(w->cmd_run->isEnabled());
        // The ticks were the operator's: the archive is as it was, and no bill moved.
        QCOMPARE(rowCount(*t.db(), u"jmda"_s, u"ytbz = 1"_s), 4);
        // 00000005 was ticked and handed over, yet its flag in the archive is still 0.
        QCOMPARE(rowCount(*t.db(), u"jmda"_s, u"code = '00000005' AND ytbz = 0"_s), 1);
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"yjbz = '0'"_s), 8);
        // A second 确认 with nothing ticked hands nobody over.
        counter.taken.clear();
        w->cmd_run->click();
        QCOMPARE(counter.taken, QStringList());
        QCOMPARE(listed(w.get()).size(), 2);
    }
};

QTEST_MAIN(TestCounterSearch)
#include "test_countersearch.moc"
