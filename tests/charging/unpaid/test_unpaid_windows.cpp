// The unpaid-bill ledger as an operator drives it: searching, rights on its commands, writing off and
// deleting with their questions, the bill editor (bank lock, recomputation, plausibility, logging,
// late-fee switch) and payment without receipt.

#include "charging/unpaid/paywithoutreceipt.h"
#include "charging/unpaid/unpaid_windows.h"
#include "charging/unpaid/unpaideditor.h"
#include "charging/unpaid/unpaidledger.h"
#include "core/forms/foldinggroup.h"
#include "customers/refdata/nodetree.h"
#include "platform/data/dataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "unpaidoffice.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// Every test passes this name to t.open(), and registerUnpaidWindows() in initTestCase() has to
// run before the first of them.
const QString kLedger = u"Twjglfrm"_s;

// Lies after the latest seeded reading, 2024-06-30. Tests that install it in a FixedClock do so
// before the office is opened, so the windows already see this date when they fill rq1 and jzrq.
QDate today()
{
    return QDate(2024, 7, 3);
}

// Runs the UPDATE only if the office was seeded. The codelen of 8 is what the tests rely on for
// code1's maximum length and for filling 123 up to 00000123.
bool seed(Database &db)
{
    return seedUnpaidOffice(db) && db.exec(u"UPDATE syscs SET codelen = 8, Lauto = 1"_s);
}

// Keeps the row order of the dataset, so a comparison with a list of ids checks the sorting as
// well as the content. A dataset that is not active gives an empty list, the same as a search
// without hits.
QList<int> listed(const DataSet *ds)
{
    QList<int> ids;
    for (int row = 0; ds->isActive() && row < ds->recordCount(); ++row)
        ids << ds->valueAt(row, u"id"_s).toInt();
    return ids;
}

// Every unpaid bill, the tree's book left out.
void searchAll(Twjglfrm *w)
{
    // Has to be cleared before the click, because the search reads the box when it runs. Bill 4
    // still never shows, as it is already paid.
    w->chk_cbch->setChecked(false);
    w->getda->click();
}

// Asks the database and not the window's dataset, so it shows what was really saved. The column
// name is joined into the SQL text, since a name cannot be bound as a parameter; pass only fixed
// names.
QVariant stored(OfficeFixture &t, int id, const QString &column)
{
    return t->scalar(u"SELECT "_s + column + u" FROM cb WHERE id = :id"_s, {{u"id"_s, id}});
}

} // namespace

// Each test opens its own seeded office, logs in, opens the ledger and then checks the database,
// the listed rows or the state of controls. Questions and modal dialogs appear while the
// triggering click is still running, so their answers (MessageRecorder, ModalAnswer) must be in
// place before that click.
class TestUnpaidWindows : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global data: Qt Test repeats each test function, with all its own data
    // rows, for each of them.
    void initTestCase_data() { addDialects(); }
    void initTestCase() { registerUnpaidWindows(); }

    void opening()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seed);
        QVERIFY(t.logIn({{u"C020"_s, AllRights}}));
        auto w = t.open<Twjglfrm>(kLedger);
        QVERIFY(w.get());
        QCOMPARE(w->windowTitle(), u"未交水费资料管理"_s);
        QVERIFY(w->chk_cbch->isChecked());
        QVERIFY(w->chk_auto->isChecked());
        QVERIFY(w->findChild<FoldingGroup *>(u"GroupBox2"_s)->isOpen());
        QVERIFY(!w->findChild<FoldingGroup *>(u"GroupBox3"_s)->isOpen());
        QCOMPARE(w->rq1->date(), today());
        QVERIFY(!w->rq1->isEnabled());
        // Disabled although the operator holds all rights.
        QVERIFY(!w->cmd_new->isEnabled());
        QCOMPARE(w->code1->maxLength(), 8);
        // Standing on the area: bills carry books, so nothing is listed.
        QCOMPARE(listed(w->cbzl), QList<int>{});
        // Moving to a book searches it.
        w->DBTreeView1->setCurrentItem(w->DBTreeView1->nodeOf(u"0102"_s));
        // Book 0102 holds bills 3, 4 and 6; bill 4 has yjbz 1 and is left out.
        QCOMPARE(listed(w->cbzl), (QList<int>{3, 6}));
        QCOMPARE(w->DBGridEh1->footerText(w->DBGridEh1->columnIndex(u"code"_s)), u"合计"_s);
        // The footer under hm shows the number of listed bills, here 3 and 6.
        QCOMPARE(w->DBGridEh1->footerText(w->DBGridEh1->columnIndex(u"hm"_s)), u"2"_s);
        searchAll(w.get());
        // The order agrees with zbxh, from 0100000009 up to 7000000000. Bills 7, 1 and 2 share one
        // zbxh and follow their reading dates: April, May, June.
        QCOMPARE(listed(w->cbzl), (QList<int>{5, 7, 1, 2, 3, 6}));
    }

    void typedCustomerNumberIsFilled()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seed);
        QVERIFY(t.logIn({{u"C020"_s, AllRights}}));
        auto w = t.open<Twjglfrm>(kLedger);
        // Without this the tree's book would narrow the search as well as the number.
        w->chk_cbch->setChecked(false);
        w->code1->setText(u"123"_s);
        w->getda->click();
        QCOMPARE(w->code1->text(), u"00000123"_s);
        // With code2 left alone, code1 selects just that customer: 00000124 and 00000126 are
        // higher numbers, yet bills 3 and 6 are not listed.
        QCOMPARE(listed(w->cbzl), (QList<int>{7, 1, 2}));
    }

    // Leaving a customer-number box fills the number at once, as the search will take it.
    void customerNumberFilledOnLeaving_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("lower bound") << u"code1"_s << u"123"_s << u"00000123"_s;
        // The blanks go before the zeros are added: " 45 " becomes 45, then 00000045. No seeded
        // bill has this number, so the filling does not depend on a match.
        QTest::newRow("upper bound") << u"code2"_s << u" 45 "_s << u"00000045"_s;
        // An empty box means no limit and must not turn into 00000000.
        QTest::newRow("empty stays empty") << u"code1"_s << QString() << QString();
    }
    void customerNumberFilledOnLeaving()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seed);
        QVERIFY(t.logIn({{u"C020"_s, AllRights}}));
        auto w = t.open<Twjglfrm>(kLedger);
        auto *line = w->findChild<QLineEdit *>(box);
        QVERIFY(line);
        line->setText(typed);
        // The search button is not clicked here, so only leaving the box can have filled the
        // number.
        tabAway(line);
        QCOMPARE(line->text(), shown);
    }

    // Each of the last two rows drops a single right: "true" governs writing off (N_dz), "untrue"
    // governs payment without receipt (N_jz).
    void rightsOfThePopup_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("writeOff");
        QTest::addColumn<bool>("pay");
        QTest::newRow("all") << AllRights << true << true;
        QTest::newRow("without true") << u"run,edit,del,untrue"_s << false << true;
        QTest::newRow("without untrue") << u"run,edit,del,true"_s << true << false;
    }
    void rightsOfThePopup()
    {
        QFETCH(QString, rights);
        QFETCH(bool, writeOff);
        QFETCH(bool, pay);
        TAPBILL_OPEN_OFFICE(t, seed);
        QVERIFY(t.logIn({{u"C020"_s, rights}}));
        auto w = t.open<Twjglfrm>(kLedger);
        // Bills are listed first, so a disabled command cannot be put down to an empty list.
        searchAll(w.get());
        QCOMPARE(w->N_dz->isEnabled(), writeOff);
        QCOMPARE(w->N_jz->isEnabled(), pay);
    }

    void writeOff_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    void writeOff()
    {
        QFETCH(bool, confirm);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seed);
        QVERIFY(t.logIn({{u"C020"_s, AllRights}}));
        auto w = t.open<Twjglfrm>(kLedger);
        searchAll(w.get());
        QVERIFY(w->cbzl->locate(u"id"_s, 2));
        MessageRecorder m;
        m.answer(confirm ? QMessageBox::Yes : QMessageBox::No);
        w->N_dz->trigger();
        // Bill 2 was read at 10:30, but the question shows the date alone.
        QCOMPARE(m.texts().value(0), u"是否将编号：00000123 抄表日期：2024-06-01呆帐处理，确认吗？"_s);
        // In yjbz, 0 is unpaid, 1 paid and 9 written off; declining leaves the 0.
        QCOMPARE(stored(t, 2, u"yjbz"_s).toString(), confirm ? u"9"_s : u"0"_s);
        QCOMPARE(rowCount(*t.db(), u"sfxg"_s, u"bj = '未交结转呆帐'"_s), confirm ? 1 : 0);
        // Checked without a new search: the ledger itself has to drop the bill once it is written
        // off.
        QCOMPARE(listed(w->cbzl).contains(2), !confirm);
    }

    // The question comes first: a declined deletion leaves no log row, a confirmed one leaves one.
    void deletion_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    void deletion()
    {
        QFETCH(bool, confirm);
        TAPBILL_OPEN_OFFICE(t, seed);
        QVERIFY(t.logIn({{u"C020"_s, AllRights}}));
        auto w = t.open<Twjglfrm>(kLedger);
        searchAll(w.get());
        // Bill 5 is its customer's only bill, and its address contains a percent sign.
        QVERIFY(w->cbzl->locate(u"id"_s, 5));
        MessageRecorder m;
        m.answer(confirm ? QMessageBox::Yes : QMessageBox::No);
        w->cmd_delete->click();
        QCOMPARE(m.texts().value(0), u"是否删除当前记录资料；确认吗?"_s);
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"id = 5"_s), confirm ? 0 : 1);
        QCOMPARE(rowCount(*t.db(), u"sfxg"_s, u"bj = '删除未交资料'"_s), confirm ? 1 : 0);
        QCOMPARE(listed(w->cbzl).contains(5), !confirm);
    }

    // A bill of a bank whose data is locked cannot be edited; one paid another way can.
    void bankLock_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("editable");
        // Bill 3 has jffs 3 and a customer of bank 01, seeded with lock 1. Bill 1 ends up with
        // jffs 2 and its customer's bank 02 is not locked.
        QTest::newRow("locked bank") << 3 << false;
        QTest::newRow("another payment method") << 1 << true;
    }
    void bankLock()
    {
        QFETCH(int, id);
        QFETCH(bool, editable);
        TAPBILL_OPEN_OFFICE(t, seed);
        QVERIFY(t.logIn({{u"C020"_s, AllRights}}));
        auto w = t.open<Twjglfrm>(kLedger);
        searchAll(w.get());
        QVERIFY(w->cbzl->locate(u"id"_s, id));
        MessageRecorder m;
        bool editing = false;
        ModalAnswer<Twjeditfrm> ed([&](Twjeditfrm *e) { editing = e->ledger()->ledgerBills()->isEditing(); });
        w->cmd_edit->click();
        // Needed because editing starts as false, which is what the locked row expects: without
        // this check that row would pass even if the editor never opened.
        QVERIFY(ed.came());
        QCOMPARE(editing, editable);
        QCOMPARE(m.contains(u"数据已送银行！"_s), !editable);
        // Whatever happened in the editor, the ledger's own dataset must not be left in edit mode.
        QVERIFY(!w->cbzl->isEditing());
    }

    // The editor recomputes the row as it changes, and saves it with its correction row; a remark
    // alone is saved without one.
    void editAndSave_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("corrections");
        QTest::addColumn<QString>("expected"); // column=value;...
        // Reading 120 less 100 gives volume 20, so water is 20 × 1.5 = 30, sewage 20 × 0.8 = 16
        // and sanitation 20 × 0.3 = 6. With the unchanged 6, 2 and 1 the total is 61.
        QTest::newRow("current reading") << u"byxzds"_s << QVariant(120) << 1
                                         << u"ysds=20;sysl=20;sfje=30;pwje=16;wwf=6;zje=61"_s;
        QTest::newRow("remark only") << u"bj"_s << QVariant(u"已核对"_s) << 0 << u"sysl=10;zje=35"_s;
        // The typed fee stands and is not worked out again as 10 × 0.8 = 8; the total rises by
        // 1.5, from 35 to 36.5.
        QTest::newRow("sewage fee only") << u"pwje"_s << QVariant(9.5) << 1 << u"zje=36.5"_s;
    }
    void editAndSave()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(int, corrections);
        QFETCH(QString, expected);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seed);
        QVERIFY(t.logIn({{u"C020"_s, AllRights}}));
        auto w = t.open<Twjglfrm>(kLedger);
        searchAll(w.get());
        QVERIFY(w->cbzl->locate(u"id"_s, 1));
        MessageRecorder m;
        // A failing QVERIFY in here leaves only the lambda, so the test function goes on after it;
        // the failure is still recorded.
        ModalAnswer<Twjeditfrm> ed([&](Twjeditfrm *e) {
            DataSet *ds = e->ledger()->ledgerBills();
            QVERIFY(ds->isEditing());
            QVERIFY(ds->setValue(field, value));
            e->cmd_save->click();
        });
        w->cmd_edit->click();
        QVERIFY(ed.came());
        // Any message means that saving was questioned or refused; its text is printed on failure.
        QVERIFY2(m.texts().isEmpty(), qPrintable(m.texts().join(u'|')));
        for (const QString &pair : expected.split(u';')) {
            const QString column = pair.section(u'=', 0, 0);
            // Compared as numbers, so 61 also matches a stored value that comes back with
            // decimals.
            QCOMPARE(Money::fromVariant(stored(t, 1, column)).toDouble(), pair.section(u'=', 1).toDouble());
        }
        QCOMPARE(rowCount(*t.db(), u"sfgz"_s), corrections);
    }

    // Volume 10, price 1.5 and a water fee of 0 is not saved.
    void implausibleFee()
    {
        TAPBILL_OPEN_OFFICE(t, seed);
        QVERIFY(t.logIn({{u"C020"_s, AllRights}}));
        auto w = t.open<Twjglfrm>(kLedger);
        searchAll(w.get());
        QVERIFY(w->cbzl->locate(u"id"_s, 1));
        MessageRecorder m;
        bool stillEditing = false;
        ModalAnswer<Twjeditfrm> ed([&](Twjeditfrm *e) {
            DataSet *ds = e->ledger()->ledgerBills();
            // The row accepts the 0; it is saving that refuses it.
            QVERIFY(ds->setValue(u"sfje"_s, 0));
            e->cmd_save->click();
            // Read inside the lambda, while the editor is still open.
            stillEditing = ds->isEditing();
        });
        w->cmd_edit->click();
        QVERIFY(ed.came());
        QVERIFY(stillEditing);
        QCOMPARE(m.last(), u"水费金额计算有误，请检查！"_s);
        QCOMPARE(stored(t, 1, u"sfje"_s).toDouble(), 15.0);
        QCOMPARE(rowCount(*t.db(), u"sfgz"_s), 0);
    }

    // 不收违约金 sets every unpaid bill of the customer, keeping the fixed sanitation amount.
    void waiveLateFee()
    {
        TAPBILL_OPEN_OFFICE(t, seed);
        QVERIFY(t.logIn({{u"C020"_s, AllRights}}));
        auto w = t.open<Twjglfrm>(kLedger);
        searchAll(w.get());
        QVERIFY(w->cbzl->locate(u"id"_s, 1));
        ModalAnswer<Twjeditfrm> ed([&](Twjeditfrm *e) {
            QVERIFY(e->cmd_bscnj->isEnabled());
            // cmd_save is not clicked: the button alone has to write the change.
            e->cmd_bscnj->click();
        });
        w->DBGridEh1DblClick();
        QVERIFY(ed.came());
        // Bills 1, 2 and 7 drop the late fee of 2, from 35 to 33. Losing the fixed sanitation of 6
        // as well would give 27.
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"code = '00000123' AND cnj = 1 AND cnje = 0 AND zje = 33"_s), 3);
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"code <> '00000123' AND cnj = 1"_s), 0);
        // Read without a new search, so the ledger's current row must already show the new total.
        QCOMPARE(Money::fromVariant(w->cbzl->value(u"zje"_s)), Money::fromYuan(33));
    }

    void waiveNeedsTheTrueRight()
    {
        TAPBILL_OPEN_OFFICE(t, seed);
        QVERIFY(t.logIn({{u"C020"_s, u"run,edit,del"_s}}));
        auto w = t.open<Twjglfrm>(kLedger);
        searchAll(w.get());
        // Starts as true so that the test fails if the editor never opens.
        bool enabled = true;
        ModalAnswer<Twjeditfrm> ed([&](Twjeditfrm *e) { enabled = e->cmd_bscnj->isEnabled() || e->cmd_scnj->isEnabled(); });
        w->DBGridEh1DblClick();
        QVERIFY(ed.came());
        QVERIFY(!enabled);
    }

    void payWithoutReceipt_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("paid");
        QTest::newRow("confirmed") << u"01"_s << true << u"是否结转已，确认吗？"_s << true;
        QTest::newRow("declined") << u"01"_s << false << u"是否结转已，确认吗？"_s << false;
        // The answer would be yes, but the missing method is reported before any question is
        // asked.
        QTest::newRow("no collection method") << QString() << true << u"请选择收款方式！"_s << false;
    }
    void payWithoutReceipt()
    {
        QFETCH(QString, way);
        QFETCH(bool, confirm);
        QFETCH(QString, message);
        QFETCH(bool, paid);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seed);
        QVERIFY(t.logIn({{u"C020"_s, AllRights}}));
        auto w = t.open<Twjglfrm>(kLedger);
        searchAll(w.get());
        QVERIFY(w->cbzl->locate(u"id"_s, 1));
        MessageRecorder m;
        m.answer(confirm ? QMessageBox::Yes : QMessageBox::No);
        ModalAnswer<Twjjzfrm> dialog([&](Twjjzfrm *d) {
            QCOMPARE(d->jzrq->date(), today());
            // Nothing is preselected, so the operator has to choose a method.
            QVERIFY(d->skfs->keyValue().isNull());
            QVERIFY(!d->cmd_edit->isEnabled());
            if (!way.isEmpty())
                d->skfs->setKeyValue(way);
            d->cmd_ok->click();
        });
        w->N_jz->trigger();
        QVERIFY(dialog.came());
        QCOMPARE(m.texts().value(0), message);
        QCOMPARE(stored(t, 1, u"yjbz"_s).toString(), paid ? u"1"_s : u"0"_s);
        // The receipt number is the operator's lsh, 41, filled to eight digits.
        QCOMPARE(stored(t, 1, u"lsh"_s).toString(), paid ? u"00000041"_s : QString());
        // The counter moves on only with a payment; a declined or refused one uses up no number.
        QCOMPARE(t->scalar(u"SELECT lsh FROM mmk WHERE dm = 'T0001'"_s).toInt(), paid ? 42 : 41);
        // The log row keeps yjbz as it was before the payment, while the bill itself now has 1.
        QCOMPARE(rowCount(*t.db(), u"sfxg"_s, u"bj = '结转已交' AND yjbz = '0'"_s), paid ? 1 : 0);
        QCOMPARE(listed(w->cbzl).contains(1), !paid);
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestUnpaidWindows)
#include "test_unpaid_windows.moc"
