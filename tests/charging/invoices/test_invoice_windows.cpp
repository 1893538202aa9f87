// The invoice ledger carrying one bill back to unpaid and deleting with its correction row, and the
// invoice-data export listing, printing and writing the invoices of a period.

#include "charging/invoices/invoice_procedures.h"
#include "charging/invoices/invoiceexport.h"
#include "charging/invoices/invoiceledger.h"
#include "charging/invoices/invoices_windows.h"
#include "charging/paid/paid_windows.h"
#include "charging/paid/paideditor.h"
#include "charging/paid/receiptreprint.h"
#include "core/gridtools/gridexport.h"
#include "invoiceoffice.h"
#include "platform/data/dataset.h"
#include "platform/report/report.h"
#include "platform/report/reportcanvas.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "support/testpaths.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// The day the clock is fixed to. It decides the date range the export window proposes and the zfrq
// written by a carry-back, so the expected dates below hang on it.
const QDate Today(2010, 7, 5);

// Ids in the order the list shows them; since they come from the seeding order, a bare list of
// numbers says which bills are there.
QList<int> listed(DataSet *ds)
{
    QList<int> ids;
    for (int row = 0; row < ds->recordCount(); ++row)
        ids << ds->valueAt(row, u"id"_s).toInt();
    return ids;
}

// Tells NULL from zero, giving "null" for the one and "0.00" for the other, so a column left unset
// cannot pass as an amount of nothing.
QString money(Database &db, const QString &sql)
{
    const QVariant v = db.scalar(sql);
    return v.isNull() ? u"null"_s : Money::fromVariant(v).toString(2);
}

// A program folder of its own: the shipped templates (unless left out) and a System.ini with the
// workstation's invoice code.
struct ProgramFolder
{
    // Create it before the window that reads from it, so that it is also destroyed after it: the
    // temporary folder is deleted together with this object. The `reports` folder is made first
    // because QFile::copy does not create folders.
    explicit ProgramFolder(bool withTemplate = true)
    {
        QDir(dir.path()).mkpath(u"reports"_s);
        if (withTemplate)
            QFile::copy(tapbill::test::sourceDataDir() + u"/reports/n1.apt"_s, dir.filePath(u"reports/n1.apt"_s));
        // Opened without text mode, so the line ends stay exactly as written. The value 3200 is
        // what the export window shows as its invoice code and what begins each invoice line of
        // the file.
        QFile ini(dir.filePath(u"System.ini"_s));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[port]\r\nfbdm=3200\r\n");
        ini.close();
        Database::setProgramFolder(dir.path());
    }
    QTemporaryDir dir;
};

} // namespace

// Drives both windows through their own buttons, menus and fields, then checks the tables, the
// list and the file. Each test opens its own office, logs in and only then opens the window, whose
// enabled actions depend on the rights given.
class TestInvoiceWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { addDialects(); }
    // The paid windows are registered too, because the ledger's edit and reprint actions open
    // dialogs that belong to charging/paid.
    void initTestCase()
    {
        registerPaidWindows();
        registerInvoiceWindows();
        registerInvoiceProcedures();
        // The tests of the ledger run on the source data folder; those of the export replace it
        // with a ProgramFolder of their own.
        Database::setProgramFolder(tapbill::test::sourceDataDir());
    }

    // --- the invoice ledger

    void ledgerOpening_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("carryBack");
        QTest::newRow("every right") << AllRights << true;
        // The same window with one right fewer: only the carry-back action is expected to go grey.
        QTest::newRow("without withdrawal") << u"run,edit,del,prn"_s << false;
    }
    void ledgerOpening()
    {
        QFETCH(QString, rights);
        QFETCH(bool, carryBack);
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedInvoiceOffice);
        QVERIFY(t.logIn({{u"C030"_s, rights}}));
        auto w = t.open<Tyjglgsfrm>(u"Tyjglgsfrm"_s);
        QVERIFY(w.get());
        QCOMPARE(w->windowTitle(), u"发票资料管理"_s);
        // The two frozen columns are the first two of the list below, `code` and `hm`.
        QCOMPARE(w->DBGridEh1->frozenColumns(), 2);
        QStringList first;
        for (int i = 0; i < 14; ++i)
            first << w->DBGridEh1->column(i).fieldName;
        QCOMPARE(first, (QStringList{u"code"_s, u"hm"_s, u"cyear"_s, u"cmonth"_s, u"jkrq"_s, u"sysl"_s, u"price"_s,
                                     u"sfje"_s, u"wwf"_s, u"pwje"_s, u"cnje"_s, u"zje"_s, u"sf_no"_s, u"wf_no"_s}));
        QCOMPARE(w->DBGridEh1->columnTitle(w->DBGridEh1->columnIndex(u"cnje"_s)), u"违约金"_s);
        w->chk_cbch->setChecked(false);
        w->getda->click();
        // Bill 5 is still unpaid and bill 6 was paid on 2010-06-20; neither is listed. Bill 3 is,
        // although its sf_no is empty, so the ledger shows sewage-only receipts that the invoice
        // list leaves out.
        QCOMPARE(listed(w->cbzl), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(w->N_jzwj->isEnabled(), carryBack);
    }

    void carryBack_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("cnje"); // the bill's late fee and total afterwards
        QTest::addColumn<QString>("zje");
        // Bill 1 has cnj 0: its late fee of 0.30 is dropped when it becomes unpaid, and the total
        // falls from 13.80 to 13.50.
        QTest::newRow("computed late fee leaves the total")
            << 1 << true << u"是否将编号：00000123 抄表日期：2010-05-01结转未交，确认吗？"_s << u"0.00"_s << u"13.50"_s;
        // Bill 2 has cnj 1, which keeps the late fee of 0.20 and with it the total of 24.70.
        QTest::newRow("fixed late fee stays")
            << 2 << true << u"是否将编号：00000123 抄表日期：2010-06-01结转未交，确认吗？"_s << u"0.20"_s << u"24.70"_s;
        QTest::newRow("No changes nothing")
            << 1 << false << u"是否将编号：00000123 抄表日期：2010-05-01结转未交，确认吗？"_s << u"0.30"_s << u"13.80"_s;
    }
    void carryBack()
    {
        QFETCH(int, id);
        QFETCH(bool, yes);
        QFETCH(QString, question);
        QFETCH(QString, cnje);
        QFETCH(QString, zje);
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedInvoiceOffice);
        QVERIFY(t.logIn({{u"C030"_s, AllRights}}));
        auto w = t.open<Tyjglgsfrm>(u"Tyjglgsfrm"_s);
        w->chk_cbch->setChecked(false);
        w->getda->click();
        // The action works on the current record, so the cursor has to stand on the bill first.
        // The row number is kept to see where the cursor lands after the list is searched again.
        QVERIFY(w->cbzl->locate(u"id"_s, id));
        const int row = w->cbzl->recNo();
        const int registered = rowCount(*t.db(), u"cbzf"_s);
        MessageRecorder m;
        // The answer is given in advance, because the question holds up trigger() until it is
        // answered.
        m.answer(yes ? QMessageBox::Yes : QMessageBox::No);
        w->N_jzwj->trigger();
        // The question is the only message; a carry-back that succeeds says nothing more.
        QCOMPARE(m.texts(), QStringList{question});
        Database &db = *t.db();
        const QString bill = u" FROM cb WHERE id = %1"_s.arg(id);
        QCOMPARE(money(db, u"SELECT cnje"_s + bill), cnje);
        QCOMPARE(money(db, u"SELECT zje"_s + bill), zje);
        // Bills 1 and 2 lie on the same receipt, so each is the other's witness that only one bill
        // was touched.
        const int sibling = id == 1 ? 2 : 1;
        // The other bill of the receipt stays paid on it; the operator's counters stay.
        QCOMPARE(rowCount(db, u"cb"_s, u"id = :id AND yjbz = '1' AND lsh = '00000040' AND sf_no = '00001000'"_s,
                          {{u"id"_s, sibling}}),
                 1);
        // The seeded counter: a number once used for a receipt is not handed back.
        QCOMPARE(db.scalar(u"SELECT lsh FROM mmk WHERE dm = 'T0001'"_s).toInt(), 45);
        if (!yes) {
            QCOMPARE(rowCount(db, u"cb"_s, u"id = 1 AND yjbz = '1'"_s), 1);
            QCOMPARE(rowCount(db, u"sfxg"_s), 0);
            QCOMPARE(rowCount(db, u"cbzf"_s), registered);
            return;
        }
        // Everything the payment had set is undone. Note the difference in kind: sky becomes an
        // empty text, while the payment time and the numbers become NULL, and both print marks
        // return to 0.
        QCOMPARE(rowCount(db, u"cb"_s,
                          u"id = :id AND yjbz = '0' AND jkrq IS NULL AND sky = '' AND lsh IS NULL AND sf_no IS NULL "
                          "AND wf_no IS NULL AND pr_sf = 0 AND pr_pw = 0"_s,
                          {{u"id"_s, id}}),
                 1);
        // The log and the register keep the values as listed.
        const QString former = id == 1 ? u"13.80"_s : u"24.70"_s;
        QCOMPARE(rowCount(db, u"sfxg"_s, u"code = '00000123' AND bj = '结转未交' AND yjbz = '1' AND czy = 'T0001'"_s), 1);
        QCOMPARE(money(db, u"SELECT zje FROM sfxg"_s), former);
        QCOMPARE(rowCount(db, u"cbzf"_s), registered + 1);
        // The seeded register rows belong to 00000127 and 00000128, so this condition meets the
        // new row alone and a scalar query is enough.
        const QString mine = u" FROM cbzf WHERE jbr = 'T0001' AND code = '00000123'"_s;
        QCOMPARE(money(db, u"SELECT zje"_s + mine), former);
        QCOMPARE(money(db, u"SELECT cnje"_s + mine), id == 1 ? u"0.30"_s : u"0.20"_s);
        QCOMPARE(money(db, u"SELECT wwf"_s + mine), u"1.00"_s); // the sanitation fee alone
        // No ccbzq and a cnj of 0 or NULL set a carry-back apart from a voided receipt. That holds
        // for bill 2 as well, whose own cnj is 1: the column does not carry the bill's mark over
        // into the register.
        QCOMPARE(rowCount(db, u"cbzf"_s,
                          u"code = '00000123' AND lsh = '00000040' AND sf_no = '00001000' AND wf_no = '00002000' "
                          "AND sky = 'T0001' AND COALESCE(cnj, 0) = 0 AND ccbzq IS NULL AND jkrq IS NOT NULL"_s),
                 1);
        QCOMPARE(Database::readDate(db.scalar(u"SELECT zfrq"_s + mine)), Today);
        // Searched again, standing on the row number it stood on.
        QCOMPARE(listed(w->cbzl), (QList<int>{sibling, 3, 4}));
        // The bill is gone from the list, so the same row number now means the next one: after
        // bill 1 the cursor stands on bill 2, after bill 2 on bill 3.
        QCOMPARE(w->cbzl->recNo(), row);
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
        TAPBILL_OPEN_OFFICE(t, seedInvoiceOffice);
        QVERIFY(t.logIn({{u"C030"_s, AllRights}}));
        auto w = t.open<Tyjglgsfrm>(u"Tyjglgsfrm"_s);
        w->chk_cbch->setChecked(false);
        w->getda->click();
        QVERIFY(w->cbzl->locate(u"id"_s, 1));
        MessageRecorder m;
        m.answer(yes ? QMessageBox::Yes : QMessageBox::No);
        w->cmd_delete->click();
        // As with the carry-back, the answer was queued before the click, and answering No has to
        // leave the bill and both logs as they were.
        QVERIFY(m.contains(u"是否删除当前记录资料；确认吗?"_s));
        Database &db = *t.db();
        QCOMPARE(rowCount(db, u"cb"_s, u"id = 1"_s), yes ? 0 : 1);
        // A deletion is recorded in sfgz and a carry-back in sfxg; neither writes to the other's
        // table.
        QCOMPARE(rowCount(db, u"sfxg"_s), 0);
        QCOMPARE(rowCount(db, u"sfgz"_s), yes ? 1 : 0);
        if (yes) {
            // The correction row keeps the former values in its o_ columns, here the seeded
            // readings 100 and 110 with usage 10. The n_ columns stay NULL, as a deleted bill has
            // no new values.
            QCOMPARE(rowCount(db, u"sfgz"_s,
                              u"code = '00000123' AND bj = 'D' AND yjbz = '1' AND czy = 'T0001' AND o_syxzds = 100 "
                              "AND o_byxzds = 110 AND o_sysl = 10 AND n_zje IS NULL AND n_sysl IS NULL"_s),
                     1);
            QCOMPARE(money(db, u"SELECT o_zje FROM sfgz"_s), u"13.80"_s);
            QCOMPARE(listed(w->cbzl), (QList<int>{2, 3, 4}));
        }
    }

    // 修改 and 票据重打 work on this window's list and its current bill.
    void editorAndReprint_data()
    {
        QTest::addColumn<bool>("reprint");
        QTest::newRow("editor") << false;
        QTest::newRow("reprint") << true;
    }
    void editorAndReprint()
    {
        QFETCH(bool, reprint);
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedInvoiceOffice);
        QVERIFY(t.logIn({{u"C030"_s, AllRights}}));
        auto w = t.open<Tyjglgsfrm>(u"Tyjglgsfrm"_s);
        w->chk_cbch->setChecked(false);
        w->getda->click();
        // Deliberately not the first row: a dialog that ignored the current record would show
        // 00000123.
        QVERIFY(w->cbzl->locate(u"id"_s, 4));
        QString shown;
        if (reprint) {
            // The dialog blocks its caller, so the handler is set up before the trigger and reads
            // the fields while the dialog is open. came() then makes sure it opened at all, since
            // otherwise the handler would simply not have run.
            ModalAnswer<Tfpzdprtfrm> dialog([&](Tfpzdprtfrm *d) { shown = d->code->text() + u' ' + d->sfje->text(); });
            w->prt->trigger();
            QVERIFY(dialog.came());
            QCOMPARE(shown, u"00000125 2.50"_s);
        } else {
            bool editing = false;
            ModalAnswer<Tyjeditfrm> ed([&](Tyjeditfrm *) {
                // Asked inside the handler, because what matters is that the list is in edit mode
                // while the editor is open.
                editing = w->cbzl->isEditing();
                shown = w->cbzl->value(u"code"_s).toString();
            });
            w->cmd_edit->click();
            QVERIFY(ed.came());
            QVERIFY(editing);
            QCOMPARE(shown, u"00000125"_s);
        }
    }

    // --- the invoice-data export

    void exportOpening()
    {
        FixedClock clock(Today);
        ProgramFolder folder;
        TAPBILL_OPEN_OFFICE(t, seedInvoiceOffice);
        QVERIFY(t.logIn({}));
        // Set up before the window opens, so that a message shown during opening is caught as
        // well.
        MessageRecorder m;
        auto w = t.open<Tfpoutfrm>(u"Tfpoutfrm"_s);
        QVERIFY(w.get());
        QCOMPARE(m.texts(), QStringList{});
        QCOMPARE(w->windowTitle(), u"开票数据输出"_s);
        // The range proposed is the week up to today: 2010-07-05 less seven days.
        QCOMPARE(w->rq1->date(), QDate(2010, 6, 28));
        QCOMPARE(w->rq2->date(), Today);
        QCOMPARE(w->fbdm->text(), u"3200"_s);
        QCOMPARE(w->folder(), exportFolder());
        QVERIFY(QDir(exportFolder()).exists());
        // Eight characters, the full length of an invoice number with its leading zeros.
        QCOMPARE(w->no1->maxLength(), 8);
        QVERIFY(!w->cmd_outdata->isEnabled());
        QCOMPARE(w->DBGridEh1->frozenColumns(), 2);
        // Nothing to print before a run.
        QVERIFY(!w->prepareReport());
        // Printing without a list is passed over silently, with neither a message nor a report.
        w->SpeedButton1->click();
        QCOMPARE(m.texts(), QStringList{});
    }

    // Without its template the window tells so and opens all the same, the invoice code filled.
    void exportWithoutTemplate()
    {
        FixedClock clock(Today);
        // Only the template is left out. System.ini is written all the same, which is why the
        // invoice code can still be expected below.
        ProgramFolder folder(false);
        TAPBILL_OPEN_OFFICE(t, seedInvoiceOffice);
        QVERIFY(t.logIn({}));
        MessageRecorder m;
        auto w = t.open<Tfpoutfrm>(u"Tfpoutfrm"_s);
        QVERIFY(w.get());
        QCOMPARE(m.texts().size(), 1);
        QVERIFY(m.texts().constFirst().contains(u"n1.apt"_s));
        QCOMPARE(w->fbdm->text(), u"3200"_s);
    }

    void runAndPrint()
    {
        FixedClock clock(Today);
        ProgramFolder folder;
        TAPBILL_OPEN_OFFICE(t, seedInvoiceOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<Tfpoutfrm>(u"Tfpoutfrm"_s);
        w->no1->setText(u"1000"_s);
        w->cmd_run->click();
        // With only the first number given, the window copies it into the second and so asks for a
        // single invoice. The procedure itself would read a lone lower bound as open upwards.
        QCOMPARE(w->no2->text(), u"1000"_s);
        QCOMPARE(w->temp->recordCount(), 1);
        QCOMPARE(w->temp->value(u"sf_no"_s).toString(), u"00001000"_s);
        QVERIFY(w->cmd_outdata->isEnabled());
        QCOMPARE(w->DBGridEh1->footerText(w->DBGridEh1->columnIndex(u"sfje"_s)), u"30.00"_s);

        // Both boxes have to be emptied, since the run before filled the second one.
        w->no1->clear();
        w->no2->clear();
        w->cmd_run->click();
        // Four includes the voided 00000999: the window asks for voided invoices without being
        // told to.
        QCOMPARE(w->temp->recordCount(), 4);
        // The criteria of the run that filled the list, whatever the boxes say now.
        w->rq1->setDate(QDate(2010, 1, 1));
        QVERIFY(w->prepareReport());
        // Takes the place of a printer and keeps each text drawn, so the report can be checked by
        // its words and not by its layout.
        RecordingCanvas canvas;
        QVERIFY(w->report().render(canvas));
        QStringList texts;
        for (const RecordingCanvas::Element &e : canvas.texts())
            texts << e.text;
        QVERIFY2(texts.contains(u"开票日期：2010-06-28 至 2010-07-05"_s), qPrintable(texts.join(u'|')));
        for (const QString &number : {u"00000999"_s, u"00001000"_s, u"00001001"_s, u"00001002"_s})
            QVERIFY(texts.contains(number));
        QVERIFY(texts.contains(u"00001003"_s)); // the reversal's number beside the voided invoice
    }

    // The checks in their order, then the file: the chosen folder, the name and ".txt".
    void exportFile_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Each row lacks one thing fewer than the row before, which fixes the order of the checks:
        // the first lacks code, rows and name but may complain only of the code. An empty focus
        // means that the focus is not looked at.
        QTest::newRow("no invoice code before anything") << QString() << false << QString()
                                                         << u"请输入发票代码！"_s << u"fbdm"_s;
        QTest::newRow("no rows before the name") << u"3200"_s << false << QString() << u"无要输出的资料！"_s
                                                 << QString();
        QTest::newRow("no name") << u"3200"_s << true << QString() << u"请输入文件名！"_s << u"filename"_s;
        QTest::newRow("written") << u"3200"_s << true << u"fp0705"_s << u"资料输出完毕！"_s << QString();
    }
    void exportFile()
    {
        QFETCH(QString, code);
        QFETCH(bool, rows);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        FixedClock clock(Today);
        ProgramFolder folder;
        TAPBILL_OPEN_OFFICE(t, seedInvoiceOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<Tfpoutfrm>(u"Tfpoutfrm"_s);
        // The end of the range stays on 2010-07-05, so a start one day later leaves nothing to
        // find.
        if (!rows)
            w->rq1->setDate(QDate(2010, 7, 6)); // a range without invoices
        w->cmd_run->click();
        QCOMPARE(w->temp->recordCount(), rows ? 4 : 0);
        w->fbdm->setText(code);
        w->filename->setText(name);
        // Puts the cursor at the far end, so that the check for record 1 at the end of this test
        // proves the output moved it back.
        w->temp->last();
        test::activate(w.get()); // the busy window of the run took the activation away
        MessageRecorder m;
        w->cmd_outdata->click();
        QCOMPARE(m.texts(), QStringList{message});
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
        const QString path = QDir(exportFolder()).filePath(name + u".txt"_s);
        // The three refused cases must not leave a file, not even one named just ".txt".
        if (name.isEmpty()) {
            QVERIFY(QDir(exportFolder()).entryList(QDir::Files).isEmpty());
            return;
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The amount is sfje alone: 10 + 30 + 0 + 2.5 = 42.5, without sewage, sanitation or late
        // fees. The voided invoice is counted and written like the others, and each line carries
        // the day of payment, not today.
        QCOMPARE(file.readAll(), QByteArray("4\t\t42.5\r\n"
                                            "3200\t00000999\t10\t2010-07-02\r\n"
                                            "3200\t00001000\t30\t2010-07-05\r\n"
                                            "3200\t00001001\t0\t2010-07-04\r\n"
                                            "3200\t00001002\t2.5\t2010-07-03\r\n"));
        QCOMPARE(w->temp->recNo(), 1);
    }

    // A second output of the same name replaces the file; a folder that cannot be written is told and
    // leaves no file.
    void exportAgainAndUnwritable()
    {
        FixedClock clock(Today);
        ProgramFolder folder;
        TAPBILL_OPEN_OFFICE(t, seedInvoiceOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<Tfpoutfrm>(u"Tfpoutfrm"_s);
        w->filename->setText(u"fp"_s);
        w->cmd_run->click();
        MessageRecorder m;
        w->cmd_outdata->click();
        // The second run finds one invoice instead of four, so the second file is shorter and any
        // remains of the first would show.
        w->no1->setText(u"1002"_s);
        w->cmd_run->click();
        w->cmd_outdata->click();
        // Exactly two messages, both of success: the existing file is replaced without a question.
        QCOMPARE(m.texts(), (QStringList{u"资料输出完毕！"_s, u"资料输出完毕！"_s}));
        QFile file(QDir(exportFolder()).filePath(u"fp.txt"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("1\t\t2.5\r\n3200\t00001002\t2.5\t2010-07-03\r\n"));

        m.clear();
        // A path inside the test's own temporary folder that is never created; the output has to
        // fail there and must not make the folder.
        const QString missing = folder.dir.filePath(u"gone"_s);
        w->L_path->setText(QDir::toNativeSeparators(missing));
        w->cmd_outdata->click();
        QCOMPARE(m.texts().size(), 1);
        QVERIFY(m.texts().constFirst().contains(u"数据输出失败"_s));
        QVERIFY(!QDir(missing).exists());
    }
};

// Needs a full QApplication, as these tests open real widgets and ask for the focus.
QTEST_MAIN(TestInvoiceWindows)
#include "test_invoice_windows.moc"
