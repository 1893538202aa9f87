// The paid ledger as an operator drives it: the month's payments listed as it opens, deletion asked
// first, and a receipt voided or carried back from it through the void window.

#include "charging/paid/paid_windows.h"
#include "charging/paid/paideditor.h"
#include "charging/paid/paidledger.h"
#include "charging/paid/receiptreprint.h"
#include "charging/paid/receiptvoid.h"
#include "core/session/session.h"
#include "paidoffice.h"
#include "platform/data/dataset.h"
#include "platform/report/printhook.h"
#include "platform/report/report.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "customers/refdata/nodetree.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "support/testpaths.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

const QString kLedger = u"Tyjglfrm"_s;
// FixedClock gets this date before a window opens. The opening test expects year 2024 and month 07
// from it, and the void window is expected to offer the same day, so moving the date means
// changing those expectations too.
const QDate Today(2024, 7, 5);

// The ids come back in row order, so comparing the result with a list checks the sorting as well
// as the selection. An empty data set gives an empty list. Rows are read by index, not by stepping
// a current record.
QList<int> listed(DataSet *ds)
{
    QList<int> ids;
    for (int row = 0; row < ds->recordCount(); ++row)
        ids << ds->valueAt(row, u"id"_s).toInt();
    return ids;
}

} // namespace

// The tests here share no data: each one fixes the clock, opens its own office seeded by
// seedPaidOffice, logs in as C030 and opens the ledger. Those steps keep that order, because the
// window already shows the clock's month when it appears. Modal dialogs are handled by lambdas set
// up before the click or trigger that opens them, and the database is checked after that call
// returns.
class TestPaidWindows : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are Qt Test's global data, so the test functions run once for each dialect
    // row, and those with rows of their own run for each combination of the two.
    void initTestCase_data() { addDialects(); }
    void initTestCase()
    {
        // Qt Test calls initTestCase before the test functions, so the windows are registered and
        // the program folder is set by the time the first office opens.
        registerPaidWindows();
        Database::setProgramFolder(tapbill::test::sourceDataDir());
    }
    void opening()
    {
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedPaidOffice);
        QVERIFY(t.logIn({{u"C030"_s, AllRights}}));
        auto w = t.open<Tyjglfrm>(kLedger);
        QVERIFY(w.get());
        QCOMPARE(w->windowTitle(), u"已交资料管理"_s);
        QCOMPARE(w->cyear->value(), 2024);
        QCOMPARE(w->cmonth->currentText(), u"07"_s);
        // Even a login holding AllRights finds the new button disabled here.
        QVERIFY(!w->cmd_new->isEnabled());
        // Searched as the window opened, standing on the area: bills carry books, so nothing is listed.
        QVERIFY(w->cbzl->isActive());
        QCOMPARE(listed(w->cbzl), QList<int>{});
        // Moving to a book searches it.
        w->DBTreeView1->setCurrentItem(w->DBTreeView1->nodeOf(u"0101"_s));
        QCOMPARE(listed(w->cbzl), (QList<int>{4, 1, 2}));
        // The bill's money columns show their cents in the rows and in the sums.
        for (const QString &money : {u"sfje"_s, u"pwje"_s, u"cnje"_s, u"zje"_s}) {
            const int column = w->DBGridEh1->columnIndex(money);
            QVERIFY2(w->DBGridEh1->cellText(0, column).contains(u'.'), qPrintable(money));
            // section from index 1 takes what follows the first point, so 20.00 gives 00 and a
            // size of 2. A figure cut to 20.0 would give 1.
            QCOMPARE(w->DBGridEh1->cellText(0, column).section(u'.', 1).size(), 2);
            QCOMPARE(w->DBGridEh1->footerText(column).section(u'.', 1).size(), 2);
        }
        // With the box cleared and the search run again, bill 6 joins 4, 1 and 2. Later tests
        // repeat these two steps to reach their bill without choosing a book.
        w->chk_cbch->setChecked(false);
        w->getda->click();
        QCOMPARE(listed(w->cbzl), (QList<int>{4, 1, 2, 6}));
        // The index counts from zero, so this picks the sixth entry of the month box. The year
        // stays 2024, and bill 3 is then the only one listed.
        w->cmonth->setCurrentIndex(5);
        w->getda->click();
        QCOMPARE(listed(w->cbzl), QList<int>{3});
    }

    // A ticked criterion's box stays locked until its tick is on, and is locked again with it.
    void ticksUnlockTheirBoxes_data()
    {
        // Both columns hold object names that findChild looks up in the window, so renaming a
        // widget in the form breaks the row that names it.
        QTest::addColumn<QString>("tick");
        QTest::addColumn<QString>("box");
        QTest::newRow("water-use class") << u"cxCheckBox1"_s << u"rate"_s;
        QTest::newRow("calibre") << u"cxCheckBox2"_s << u"sbKJ"_s;
        QTest::newRow("payment method") << u"cxCheckBox3"_s << u"jffs"_s;
    }
    void ticksUnlockTheirBoxes()
    {
        QFETCH(QString, tick);
        QFETCH(QString, box);
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedPaidOffice);
        QVERIFY(t.logIn({{u"C030"_s, AllRights}}));
        auto w = t.open<Tyjglfrm>(kLedger);
        auto *check = w->findChild<QCheckBox *>(tick);
        auto *lookup = w->findChild<DbLookupComboBox *>(box);
        // findChild returns null for an unknown name or a wrong type, so both pointers are checked
        // before they are used.
        QVERIFY(check && lookup);
        QVERIFY(!check->isChecked());
        QVERIFY(!lookup->isEnabled());
        // click toggles the box: the first one ticks it and the second clears it, which covers
        // both directions of the lock.
        check->click();
        QVERIFY(lookup->isEnabled());
        check->click();
        QVERIFY(!lookup->isEnabled());
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteAsksFirst()
    {
        QFETCH(bool, yes);
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedPaidOffice);
        QVERIFY(t.logIn({{u"C030"_s, AllRights}}));
        auto w = t.open<Tyjglfrm>(kLedger);
        w->chk_cbch->setChecked(false);
        w->getda->click();
        // Deletion acts on the ledger's current record, so bill 1 has to be made current first.
        QVERIFY(w->cbzl->locate(u"id"_s, 1));
        MessageRecorder m;
        // The answer is queued ahead because the question comes up inside the click, before
        // control returns to the test.
        m.answer(yes ? QMessageBox::Yes : QMessageBox::No);
        w->cmd_delete->click();
        QVERIFY(m.contains(u"是否删除当前记录资料；确认吗?"_s));
        // After Yes, bill 1 is gone from cb and sfxg holds one row. After No, the bill stays and
        // sfxg is still empty, so a refused deletion leaves no trace there.
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"id = 1"_s), yes ? 0 : 1);
        QCOMPARE(rowCount(*t.db(), u"sfxg"_s), yes ? 1 : 0);
    }

    // The editor saves the changed paid bill; readings and amounts write one correction row, the
    // remark, the meter reader and the no-late-fee flag none. The late fee changes the total by the
    // ledger's total rule.
    void editAndSave_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("corrections");
        // Pairs are split at the semicolon and then at the equals sign, so cnje=2.5;zje=32.5
        // checks two columns of bill 1.
        QTest::addColumn<QString>("expected"); // column=value;...
        // An empty field name means that the editor is saved untouched, which must neither change
        // the total nor write a correction.
        QTest::newRow("unchanged") << QString() << QVariant() << 0 << u"zje=30.2"_s;
        QTest::newRow("remark") << u"bj"_s << QVariant(u"已核对"_s) << 0 << u"zje=30.2"_s;
        QTest::newRow("meter reader") << u"cby"_s << QVariant(u"C2"_s) << 0 << u"zje=30.2"_s;
        QTest::newRow("no late fee flag") << u"cnj"_s << QVariant(1) << 0 << u"zje=30.2"_s;
        // The total goes from 30.2 to 32.5, a rise of 2.3 and not 2.5, so the new fee is not
        // simply added on top of the stored total.
        QTest::newRow("late fee") << u"cnje"_s << QVariant(2.5) << 1 << u"cnje=2.5;zje=32.5"_s;
    }
    void editAndSave()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(int, corrections);
        QFETCH(QString, expected);
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedPaidOffice);
        QVERIFY(t.logIn({{u"C030"_s, AllRights}}));
        auto w = t.open<Tyjglfrm>(kLedger);
        w->chk_cbch->setChecked(false);
        w->getda->click();
        QVERIFY(w->cbzl->locate(u"id"_s, 1));
        MessageRecorder m;
        // The lambda runs while the editor is open, inside the click on cmd_edit further down. Its
        // object must therefore exist before that click.
        ModalAnswer<Tyjeditfrm> ed([&](Tyjeditfrm *e) {
            // The editor works on the ledger's own data set, already in edit state, which is why
            // setting a field on cbzl stands in for typing into the editor.
            QVERIFY(w->cbzl->isEditing());
            QVERIFY(!e->new_->isEnabled());
            QVERIFY(!e->cbrq->isEnabled());
            if (!field.isEmpty())
                QVERIFY(w->cbzl->setValue(field, value));
            e->cmd_save->click();
        });
        w->cmd_edit->click();
        // Without this check a dialog that never opened would skip the checks in the lambda
        // unnoticed.
        QVERIFY(ed.came());
        // Saving must raise no message at all; if one appears, its text becomes the failure
        // output.
        QVERIFY2(m.texts().isEmpty(), qPrintable(m.texts().join(u'|')));
        for (const QString &pair : expected.split(u';')) {
            // A column name cannot be bound as a parameter, so it is joined into the statement. It
            // comes from the expected column of the data rows above.
            const QVariant v = t->scalar(u"SELECT "_s + pair.section(u'=', 0, 0) + u" FROM cb WHERE id = 1"_s);
            // Both sides are compared as numbers, so 32.5 in the table matches a stored 32.50.
            QCOMPARE(Money::fromVariant(v).toDouble(), pair.section(u'=', 1).toDouble());
        }
        QCOMPARE(rowCount(*t.db(), u"sfgz"_s), corrections);
        // A correction row must also carry bj 'E' and yjbz '1'; the count alone would accept a row
        // of another kind.
        if (corrections)
            QCOMPARE(rowCount(*t.db(), u"sfgz"_s, u"bj = 'E' AND yjbz = '1'"_s), 1);
    }

    // The sanitation fee of a paid bill is open to those who hold the approval right only.
    void sanitationFeeIsARight_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("open");
        QTest::newRow("with approval") << AllRights << true;
        // The list is spelled out so that the approval right is the one held back while editing
        // stays allowed; otherwise the editor could not be reached.
        QTest::newRow("without") << u"run,edit,del,prn,untrue,out"_s << false;
    }
    void sanitationFeeIsARight()
    {
        QFETCH(QString, rights);
        QFETCH(bool, open);
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedPaidOffice);
        QVERIFY(t.logIn({{u"C030"_s, rights}}));
        auto w = t.open<Tyjglfrm>(kLedger);
        w->chk_cbch->setChecked(false);
        w->getda->click();
        QVERIFY(w->cbzl->locate(u"id"_s, 1));
        // Starting from the opposite of the expected value means the final comparison can pass
        // only if the lambda really read the field.
        bool enabled = !open;
        ModalAnswer<Tyjeditfrm> ed([&](Tyjeditfrm *e) { enabled = e->wwf->isEnabled(); });
        w->cmd_edit->click();
        QVERIFY(ed.came());
        QCOMPARE(enabled, open);
    }

    // 打票作废 and 结转未交 from the ledger's current bill; the printer question answered No still voids.
    void undoFromLedger_data()
    {
        QTest::addColumn<bool>("voiding");
        QTest::addColumn<bool>("printed"); // the printer question answered Yes
        QTest::newRow("void, printed") << true << true;
        QTest::newRow("void, not printed") << true << false;
        QTest::newRow("carry back") << false << false;
    }
    void undoFromLedger()
    {
        QFETCH(bool, voiding);
        QFETCH(bool, printed);
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedPaidOffice);
        QVERIFY(t.logIn({{u"C030"_s, AllRights}}));
        QStringList prints;
        QVariant waterFee, serial;
        // The hook receives the job in place of a printer. Template names are collected in order,
        // while the fee and the serial keep the values of the last document.
        ScopedPrintHook printer([&](const PrintJob &job) {
            prints << job.templateName;
            waterFee = job.report.variables().value(u"本期水费"_s);
            serial = job.report.variables().value(u"流水号"_s);
            return true;
        });
        auto w = t.open<Tyjglfrm>(kLedger);
        w->chk_cbch->setChecked(false);
        w->getda->click();
        // Only bill 2 is chosen, yet the dialog must show two rows and 61.20, because the whole
        // receipt, bills 1 and 2, is undone together.
        QVERIFY(w->cbzl->locate(u"id"_s, 2));
        MessageRecorder m;
        // Answers are queued in the order of the questions: first the confirmation, then the
        // printer question.
        m.answer(QMessageBox::Yes);
        m.answer(printed ? QMessageBox::Yes : QMessageBox::No);
        // Minus one cannot be mistaken for the invoice number 100 that the dialog is expected to
        // offer.
        int shownInvoice = -1;
        ModalAnswer<Tyjfpzf1frm> dialog([&](Tyjfpzf1frm *d) {
            shownInvoice = d->cpno->value();
            QCOMPARE(d->zfrq->date(), Today);
            QCOMPARE(d->code->text(), u"00000123"_s);
            QCOMPARE(d->zje->text(), u"61.20"_s);
            QCOMPARE(d->DBGridEh1->model()->rowCount(), 2);
            // The operator's number differs from the offered 100 so that the later check can tell
            // which one was used.
            d->cpno->setValue(120);
            (voiding ? d->cmd_save : d->BitBtn1)->click();
        });
        w->PopupMenu1->findChild<QAction *>(u"N_jzwj"_s)->trigger();
        QVERIFY(dialog.came());
        QCOMPARE(shownInvoice, 100);
        QVERIFY(m.contains(voiding ? u"是否进行发票作废处理？"_s : u"是否进行结转未交处理？"_s));
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE id IN (1, 2) AND yjbz = '0'"_s), 2);
        // Voiding leaves three rows in cbzf and carrying back leaves two, for the same two bills.
        QCOMPARE(rowCount(*t.db(), u"cbzf"_s), voiding ? 3 : 2);
        // Serial and invoice number must match on one mmk row. A void moves lsh from 41 to 42 and
        // stores 121, one past the 120 entered; a carry back leaves 41 and 100 although 120 was
        // entered there too.
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM mmk WHERE dm = 'T0001' AND lsh = :lsh AND sf_no = :sf"_s,
                       {{u"lsh"_s, voiding ? 42 : 41}, {u"sf"_s, voiding ? 121 : 100}}),
                 1);
        // The list was searched again: the returned bills left it.
        QCOMPARE(listed(w->cbzl), (QList<int>{4, 6}));
        QCOMPARE(prints, printed ? QStringList{u"sfd.apt"_s} : QStringList{});
        if (printed) {
            // The reversal prints the water fee of 20 yuan as a negative amount, under the serial
            // of the receipt being voided.
            QCOMPARE(Money::fromVariant(waterFee), -Money::fromYuan(20));
            QCOMPARE(serial.toString(), u"00000040"_s);
        }
    }

    // 票据重打 of the receipt of bill 6 (one bill): the water receipt on the customer's form, the sewage
    // voucher only while the switch allows it and its box is ticked. Nothing is written.
    void reprint_data()
    {
        QTest::addColumn<int>("lb");
        QTest::addColumn<int>("sewageSwitch");
        QTest::addColumn<bool>("tickSewage");
        QTest::addColumn<QStringList>("prints");
        QTest::newRow("counter customer, sewage voucher off") << 0 << 0 << false << QStringList{u"sfd.apt"_s};
        QTest::newRow("switch off: ticking prints no voucher") << 0 << 0 << true << QStringList{u"sfd.apt"_s};
        QTest::newRow("switch on") << 0 << 1 << true << QStringList{u"sfd.apt"_s, u"pwd.apt"_s};
        QTest::newRow("bank-debit customer") << 1 << 0 << false << QStringList{u"dfd.apt"_s};
    }
    void reprint()
    {
        QFETCH(int, lb);
        QFETCH(int, sewageSwitch);
        QFETCH(bool, tickSewage);
        QFETCH(QStringList, prints);
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedPaidOffice);
        QVERIFY(t.logIn({{u"C030"_s, AllRights}}));
        // The customer is inserted only if absent and lb is set by a separate update, so the row
        // ends up the same whether or not it was there before.
        QVERIFY(t->exec(u"INSERT INTO jmda (code, hm) SELECT '00000125', '王五' WHERE NOT EXISTS "
                        "(SELECT 1 FROM jmda WHERE code = '00000125')"_s));
        QVERIFY(t->exec(u"UPDATE jmda SET lb = :lb WHERE code = '00000125'"_s, {{u"lb"_s, lb}}));
        // The switch is a global that outlives this test, so its value is kept and put back for
        // the tests that follow.
        const int keptSwitch = SewageReceiptSwitch;
        SewageReceiptSwitch = sewageSwitch;
        QStringList printed;
        QVariant serial;
        ScopedPrintHook printer([&](const PrintJob &job) {
            printed << job.templateName;
            serial = job.report.variables().value(u"流水号"_s);
            return true;
        });
        auto w = t.open<Tyjglfrm>(kLedger);
        w->chk_cbch->setChecked(false);
        w->getda->click();
        QVERIFY(w->cbzl->locate(u"id"_s, 6));
        MessageRecorder m;
        bool ticked = true;
        ModalAnswer<Tfpzdprtfrm> dialog([&](Tfpzdprtfrm *d) {
            // The box is read before the test changes it, because its starting state must follow
            // the switch: clear at 0, ticked at 1.
            ticked = d->CK_pwd->isChecked();
            QVERIFY(d->CK_SF->isChecked());
            QVERIFY(!d->CK_wwfd->isChecked());
            QCOMPARE(d->zje->text(), u"30.20"_s);
            d->CK_pwd->setChecked(tickSewage);
            d->cmd_save->click();
        });
        w->PopupMenu1->findChild<QAction *>(u"prt"_s)->trigger();
        // The old value returns as soon as the dialog is done, ahead of the checks below, since a
        // failing one leaves the function at once.
        SewageReceiptSwitch = keptSwitch;
        QVERIFY(dialog.came());
        QCOMPARE(ticked, sewageSwitch != 0);
        QCOMPARE(printed, prints);
        QCOMPARE(serial.toString(), u"00000041"_s);
        // All six paid bills are still paid, which shows that a reprint does not touch their
        // state.
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE yjbz = '1'"_s), 6);
    }

    void reprintOfNoReceipt()
    {
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedPaidOffice);
        QVERIFY(t.logIn({{u"C030"_s, AllRights}}));
        QStringList printed;
        ScopedPrintHook printer([&](const PrintJob &job) {
            printed << job.templateName;
            return true;
        });
        auto w = t.open<Tyjglfrm>(kLedger); // standing on the area: an empty list
        QVERIFY(w->cbzl->isEmpty());
        MessageRecorder m;
        // The reprint dialog opens even without a current bill; the refusal comes only when its
        // save button is clicked.
        ModalAnswer<Tfpzdprtfrm> dialog([&](Tfpzdprtfrm *d) { d->cmd_save->click(); });
        w->PopupMenu1->findChild<QAction *>(u"prt"_s)->trigger();
        QVERIFY(dialog.came());
        QVERIFY(m.contains(u"没有找到此收据的资料！"_s));
        QVERIFY(printed.isEmpty());
    }

    void emptyDateStops()
    {
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedPaidOffice);
        QVERIFY(t.logIn({{u"C030"_s, AllRights}}));
        auto w = t.open<Tyjglfrm>(kLedger);
        w->chk_cbch->setChecked(false);
        w->getda->click();
        QVERIFY(w->cbzl->locate(u"id"_s, 2));
        MessageRecorder m;
        ModalAnswer<Tyjfpzf1frm> dialog([&](Tyjfpzf1frm *d) {
            // Qt shows the special text in place of the date when the date equals the minimum, so
            // the two calls together make the field look blank. A space is used because an empty
            // text would switch this off.
            d->zfrq->setSpecialValueText(u" "_s);
            d->zfrq->setDate(d->zfrq->minimumDate());
            d->cmd_save->click();
        });
        w->PopupMenu1->findChild<QAction *>(u"N_jzwj"_s)->trigger();
        QVERIFY(dialog.came());
        QVERIFY(m.contains(u"请输入作费日期！"_s));
        // The date is checked before the confirmation, so the question must not have appeared, and
        // nothing has reached cbzf or changed a bill.
        QVERIFY(!m.contains(u"是否进行发票作废处理？"_s));
        QCOMPARE(rowCount(*t.db(), u"cbzf"_s), 0);
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE yjbz = '1'"_s), 6);
    }
};

QTEST_MAIN(TestPaidWindows)
#include "test_paid_windows.moc"
