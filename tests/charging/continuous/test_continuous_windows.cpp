// Continuous printing and its ledger as an operator drives them: the search and its late fees, runs
// that preview a last bill, stop on 暂停打印, end at the end ticket or mark the bills collected; and in
// the ledger the bulk moves, the return to unpaid, the drop and the reprint.

#include "charging/continuous/continuous_windows.h"
#include "charging/continuous/continuousledger.h"
#include "charging/continuous/continuousprint.h"
#include "charging/paid/paid_windows.h"
#include "charging/paid/receiptreprint.h"
#include "continuousoffice.h"
#include "platform/data/dataset.h"
#include "platform/report/printhook.h"
#include "platform/report/report.h"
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
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// The invoices the window prints, handed to `record` with whether a preview was asked for.
PrintHook invoiceHook(std::function<void(Report &, bool)> record)
{
    // Takes the place of the printer. It answers true for every job, so no run in these tests ends
    // because a print was refused.
    return [record = std::move(record)](const PrintJob &job) {
        record(job.report, job.preview);
        return true;
    };
}

const QString kPrint = u"Tldprnfrm"_s;
const QString kLedger = u"Tldglfrm"_s;
const QDate Today(2024, 7, 5);

// Reads by row number instead of stepping through the records, because several tests check
// afterwards which bill the list stands on.
QList<int> listed(DataSet *ds)
{
    QList<int> ids;
    for (int row = 0; row < ds->recordCount(); ++row)
        ids << ds->valueAt(row, u"id"_s).toInt();
    return ids;
}

// The June bills listed with 收款日期 2024-07-06.
void searchJune(Tldprnfrm *w, const QString &code = {})
{
    // The collection date comes first because the search refuses to run without it. Index 5 is
    // June, as the list counts from 0. A code fills the lower bound alone, which selects that one
    // customer.
    w->jkrq->setDate(QDate(2024, 7, 6));
    w->cyear->setValue(2024);
    w->cmonth->setCurrentIndex(5);
    w->code1->setText(code);
    w->cmd_outdata->click();
}

// What a test keeps of one print. The values are copied inside the hook, since the report is lent
// to it by reference for that call.
struct Printed
{
    bool preview = false;
    QString code;
    QVariant sewageFee1, sewageFee2, sewagePrice1;
};

} // namespace

// Each test fixes the clock, opens a seeded office, logs in with the right its window needs (C010
// for printing, C030 for the ledger) and then works the window's own controls. Results are read
// both from the window's list and from the tables, because a list can be right while the stored
// bill is not.
class TestContinuousWindows : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test repeats each test below for every row added here, so the windows are driven on each
    // dialect.
    void initTestCase_data() { addDialects(); }
    void initTestCase()
    {
        // Windows are opened by name, so they have to be registered before the first test. The
        // paid windows are needed too, because the ledger's reprint opens one of them.
        registerContinuousWindows();
        registerPaidWindows();
        Database::setProgramFolder(tapbill::test::sourceDataDir());
    }
    // Runs after each test and each data row. The hooks capture local variables by reference, so
    // one left in place would write to variables that no longer exist.
    void cleanup() { setPrintHook({}); }

    void searchNeedsCollectionDate()
    {
        // Set before the window opens, because the window takes its opening month from the clock:
        // Today is in July, hence the 7 below.
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        auto w = t.open<Tldprnfrm>(kPrint);
        QCOMPARE(w->windowTitle(), u"连续打印收费单"_s);
        QVERIFY(w->CHK_shyf->isChecked());
        QCOMPARE(w->cmonth->currentText(), u"7"_s);
        QVERIFY(!w->chk_cnj->isChecked());
        // Collects the messages so that the test can compare them and no box waits for an
        // operator.
        MessageRecorder m;
        w->cmd_outdata->click();
        QCOMPARE(m.texts(), QStringList{u"请输入交款日期！"_s});
        // Still inactive: the search stopped before it opened the list.
        QVERIFY(!w->tmphj->isActive());
    }

    // Leaving a customer-number box fills the number at once, as the search takes it.
    void customerNumberFilledOnLeaving_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Two windows with three rows each. Each window comes with the right that opens it, so the
        // login matches the window under test.
        const QList<std::pair<QString, QString>> windows{{kPrint, u"C010"_s}, {kLedger, u"C030"_s}};
        for (const auto &[window, right] : windows) {
            const QByteArray tag = window.toLatin1() + ": ";
            QTest::newRow(QByteArray(tag + "lower bound").constData()) << window << right << u"code1"_s << u"204"_s << u"00000204"_s;
            // Blanks are dropped before the number is filled up with zeros to eight digits: " 45 "
            // becomes 00000045.
            QTest::newRow(QByteArray(tag + "upper bound").constData()) << window << right << u"code2"_s << u" 45 "_s << u"00000045"_s;
            QTest::newRow(QByteArray(tag + "empty stays empty").constData()) << window << right << u"code1"_s << QString() << QString();
        }
    }
    void customerNumberFilledOnLeaving()
    {
        QFETCH(QString, window);
        QFETCH(QString, right);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        QVERIFY(t.logIn({{right, AllRights}}));
        auto w = t.open(window);
        auto *line = w->findChild<QLineEdit *>(box);
        QVERIFY(line);
        line->setText(typed);
        // Setting the text from code does not count as finished editing; the focus has to leave
        // the box for the number to be filled up.
        tabAway(line);
        QCOMPARE(line->text(), shown);
    }

    void readingDatesChangeNothing()
    {
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        auto w = t.open<Tldprnfrm>(kPrint);
        // Far outside the seeded bills: if the reading dates took part in the search, the list
        // would be empty.
        w->rq1->setDate(QDate(2030, 1, 1));
        w->rq2->setDate(QDate(2030, 1, 2));
        searchJune(w.get());
        QCOMPARE(listed(w->tmphj), (QList<int>{1, 2, 3, 4}));
    }

    void lateFees_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("computed"); // bill 1: cnjts cnje zje
        // Five days at 0.01 on 28.00 make 1.40, and the total becomes 29.40.
        QTest::newRow("ticked: to today without minimum") << true << u"5 1.40 29.40"_s;
        QTest::newRow("unticked: as stored") << false << u"0 0.00 28.00"_s;
    }
    void lateFees()
    {
        QFETCH(bool, ticked);
        QFETCH(QString, computed);
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        auto w = t.open<Tldprnfrm>(kPrint);
        w->chk_cnj->setChecked(ticked);
        searchJune(w.get());
        QVERIFY(w->tmphj->locate(u"id"_s, 1));
        const QString shown = QString::number(w->tmphj->value(u"cnjts"_s).toInt()) + u' '
            + Money::fromVariant(w->tmphj->value(u"cnje"_s)).toString() + u' '
            + Money::fromVariant(w->tmphj->value(u"zje"_s)).toString();
        QCOMPARE(shown, computed);
        // Bill 2 shows 1.50 with the box ticked and unticked, so its late fee is not computed
        // again.
        QVERIFY(w->tmphj->locate(u"id"_s, 2));
        QCOMPARE(Money::fromVariant(w->tmphj->value(u"cnje"_s)).toString(), u"1.50"_s);
        // Nothing of it was stored.
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"id = 1 AND cnje = 0 AND zje = 28 AND cnjts = 0"_s), 1);
    }

    void unusableLateFeeParametersStopTheSearch()
    {
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        // Changed before the window opens, so it makes no difference whether the window reads the
        // parameters on opening or on searching.
        QVERIFY(t.db()->exec(u"UPDATE cnjrq SET a1 = '40'"_s));
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        auto w = t.open<Tldprnfrm>(kPrint);
        w->chk_cnj->setChecked(true);
        MessageRecorder m;
        searchJune(w.get());
        QCOMPARE(m.texts(), QStringList{u"滞纳金参数设置有误，请检查！"_s});
        // The search gives up as a whole; it does not show bills with a late fee missing.
        QVERIFY(!w->tmphj->isActive());
    }

    // A list of one bill: previewed, stamped, and read again. Either dialog prints water-fee invoices on
    // the water counter.
    void singleBillIsPreviewed_data()
    {
        QTest::addColumn<bool>("sewageDialog");
        QTest::newRow("打印水费票据") << false;
        QTest::newRow("打印污水处理费票据") << true;
    }
    void singleBillIsPreviewed()
    {
        QFETCH(bool, sewageDialog);
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        auto w = t.open<Tldprnfrm>(kPrint);
        // A lower bound alone selects one customer, which leaves bill 4 as the only one, and so
        // also the last, in the list.
        searchJune(w.get(), u"00000204"_s);
        QCOMPARE(listed(w->tmphj), QList<int>{4});
        QList<Printed> prints;
        setPrintHook(invoiceHook([&](Report &r, bool preview) {
            prints.append({preview, r.variables().value(u"用户编号"_s).toString(),
                           r.variables().value(u"污处费金额1"_s), r.variables().value(u"污处费金额2"_s),
                           r.variables().value(u"污处费单价1"_s)});
        }));
        QString shownStart;
        // Shared by both dialogs through their common base. A QVERIFY in here leaves the lambda
        // but not the test, so the checks after the dialog still run.
        const auto answer = [&](Tldprndialog *d) {
            QVERIFY(d->skfs->keyValue().isNull());
            QVERIFY(!d->CHK_YJ->isChecked());
            shownStart = d->start->text();
            d->skfs->setKeyValue(u"002"_s);
            d->cmd_print->click();
        };
        // The answer has to be in place before the click, because the click does not return until
        // the dialog is closed.
        if (sewageDialog) {
            ModalAnswer<Tldprn2frm> d(answer);
            w->SpeedButton2->click();
            // Without this check a dialog that never opened would pass unnoticed, as the checks
            // inside the answer would not have run.
            QVERIFY(d.came());
        } else {
            ModalAnswer<Tldprn1frm> d(answer);
            w->cmd_psf->click();
            QVERIFY(d.came());
        }
        // The sewage dialog shows the operator's wf_no, the water dialog sf_no.
        QCOMPARE(shownStart, sewageDialog ? u"00000300"_s : u"00000203"_s);
        QCOMPARE(prints.size(), 1);
        // The last bill of a list is previewed, and with a single bill that is the first one as
        // well.
        QVERIFY(prints[0].preview);
        QCOMPARE(prints[0].code, u"00000204"_s);
        // The sewage fee 5 of class 1 split: 6 m³ at 0.30 and 4 m³ at 0.60.
        QCOMPARE(Money::fromVariant(prints[0].sewagePrice1).toString(), u"0.30"_s);
        QCOMPARE(Money::fromVariant(prints[0].sewageFee1).toString(), u"1.80"_s);
        QCOMPARE(Money::fromVariant(prints[0].sewageFee2).toString(), u"2.40"_s);
        // Both rows expect the same stamp: even from the sewage dialog, which showed 300, the bill
        // gets invoice 203 and wf_no stays at 300. Only sf_no and lsh of the operator move on by
        // one.
        QCOMPARE(rowCount(*t.db(), u"cb"_s,
                          u"id = 4 AND lsh = '00000001' AND sf_no = '00000203' AND skbj = 'C' AND skfsbh = '002' "
                          "AND yjbz = '0' AND pr_sf = 1"_s),
                 1);
        QCOMPARE(rowCount(*t.db(), u"mmk"_s, u"dm = 'T0001' AND sf_no = 204 AND wf_no = 300 AND lsh = 42"_s), 1);
        // Read again: the bill is still unpaid and now shows its stamp.
        QCOMPARE(listed(w->tmphj), QList<int>{4});
        QCOMPARE(w->tmphj->value(u"lsh"_s).toString().trimmed(), u"00000001"_s);
    }

    void stopAndResume()
    {
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        auto w = t.open<Tldprnfrm>(kPrint);
        searchJune(w.get());
        QList<Printed> prints;
        Tldprndialog *dialog = nullptr;
        setPrintHook(invoiceHook([&](Report &r, bool preview) {
            prints.append({preview, r.variables().value(u"用户编号"_s).toString(), {}, {}, {}});
            // Presses stop while the third of four bills is printing, so the run has to finish
            // that bill before it ends.
            if (prints.size() == 3)
                dialog->cmd_stop->click();
        }));
        qint64 serialAfterStop = 0;
        int rowAfterStop = 0;
        ModalAnswer<Tldprn1frm> d([&](Tldprn1frm *dlg) {
            // Kept before the first click on print, because the hook uses it while that click is
            // still running.
            dialog = dlg;
            dlg->cmd_print->click();
            serialAfterStop = t.db()->scalar(u"SELECT lsh FROM yhlsh"_s).toLongLong();
            rowAfterStop = w->tmphj->recNo();
            QCOMPARE(dlg->start->text(), u"00000206"_s);
            dlg->cmd_print->click(); // the rest: the list's last bill alone
        });
        w->cmd_psf->click();
        QVERIFY(d.came());
        // Three bills were stamped, so the next serial is 1 + 3 = 4: the bill in print when stop
        // was pressed is included.
        QCOMPARE(serialAfterStop, qint64(4));
        // The list already stands on the first bill not yet printed, which is where the second run
        // begins.
        QCOMPARE(rowAfterStop, 4);
        QCOMPARE(prints.size(), 4);
        QVERIFY(!prints[2].preview);
        // The rest of the list is one bill, and it is previewed like any last bill; the third
        // print, where the run was stopped, was not.
        QVERIFY(prints[3].preview);
        // Invoice numbers and serials carry on without a gap across the stop.
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"id = 4 AND lsh = '00000004' AND sf_no = '00000206'"_s), 1);
        QCOMPARE(t.db()->scalar(u"SELECT lsh FROM yhlsh"_s).toLongLong(), qint64(5));
    }

    void endTicket_data()
    {
        QTest::addColumn<bool>("collect");
        QTest::newRow("not collected") << false;
        QTest::newRow("collected") << true;
    }
    void endTicket()
    {
        QFETCH(bool, collect);
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        auto w = t.open<Tldprnfrm>(kPrint);
        searchJune(w.get());
        int prints = 0;
        setPrintHook(invoiceHook([&](Report &, bool) { ++prints; }));
        ModalAnswer<Tldprn1frm> d([&](Tldprn1frm *dlg) {
            // The run starts at 203, and the end ticket itself is used as well: 203, 204 and 205
            // make three prints for four bills.
            dlg->sf_end->setValue(205);
            dlg->CHK_YJ->setChecked(collect);
            dlg->cmd_print->click();
        });
        w->cmd_psf->click();
        QVERIFY(d.came());
        QCOMPARE(prints, 3);
        QCOMPARE(count(*t.db(),
                       u"SELECT COUNT(*) FROM cb WHERE (id = 1 AND sf_no = '00000203') OR (id = 2 AND sf_no = "
                       "'00000204') OR (id = 3 AND sf_no = '00000205')"_s),
                 3);
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"id = 4 AND sf_no IS NULL"_s), 1);
        // Both counters moved by three: sf_no from 203 to 206, lsh from 41 to 44.
        QCOMPARE(rowCount(*t.db(), u"mmk"_s, u"dm = 'T0001' AND sf_no = 206 AND lsh = 44"_s), 1);
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"id IN (1, 2, 3) AND yjbz = '1'"_s), collect ? 3 : 0);
        if (collect) {
            // Collected bills left the list as they printed; the list stands on the one left.
            QCOMPARE(listed(w->tmphj), (QList<int>{3, 4}));
            // In both cases the list stands on bill 3, the last one printed. Here that is the
            // first row, because bills 1 and 2 are gone; without collecting it is row 3 of the
            // full list.
            QCOMPARE(w->tmphj->value(u"id"_s).toInt(), 3);
        } else {
            QCOMPARE(listed(w->tmphj), (QList<int>{1, 2, 3, 4}));
            QCOMPARE(w->tmphj->recNo(), 3);
        }
    }

    void collectedRunEmptiesTheList()
    {
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        auto w = t.open<Tldprnfrm>(kPrint);
        searchJune(w.get());
        int prints = 0;
        setPrintHook(invoiceHook([&](Report &, bool preview) {
            // A collecting run shows no preview, not even for its last bill. A failed check here
            // also skips the count, so the number of prints would be short.
            QVERIFY(!preview);
            ++prints;
        }));
        // Bill 2 is paid at the counter after the search: it is passed over.
        QVERIFY(t.db()->exec(u"UPDATE cb SET yjbz = '1', lsh = '00000099' WHERE id = 2"_s));
        ModalAnswer<Tldprn1frm> d([&](Tldprn1frm *dlg) {
            dlg->CHK_YJ->setChecked(true);
            dlg->cmd_print->click();
        });
        w->cmd_psf->click();
        QVERIFY(d.came());
        // Four bills were listed and one is passed over, which leaves prints for 1, 3 and 4.
        QCOMPARE(prints, 3);
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"id IN (1, 3, 4) AND yjbz = '1' AND skbj = 'C'"_s), 3);
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"id = 2 AND lsh = '00000099' AND COALESCE(skbj, '') = ''"_s), 1);
        // Bill 2 has left the list too, although this run did not stamp it.
        QVERIFY(w->tmphj->isEmpty());
        // Three serials were used; the bill passed over took none.
        QCOMPARE(t.db()->scalar(u"SELECT lsh FROM yhlsh"_s).toLongLong(), qint64(4));
    }

    // --- the ledger

    void bulkMoves_data()
    {
        QTest::addColumn<bool>("collected");
        QTest::newRow("全部结转已收款") << false;
        QTest::newRow("全部结转未收款") << true;
    }
    void bulkMoves()
    {
        QFETCH(bool, collected);
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        QVERIFY(t.logIn({{u"C030"_s, AllRights}}));
        auto w = t.open<Tldglfrm>(kLedger);
        QCOMPARE(w->windowTitle(), u"连续开票数据管理"_s);
        QVERIFY(w->rb_uncollected->isChecked());
        // There is nothing to move before a search, so both buttons start disabled. Afterwards the
        // one that fits the listed state is enabled and the other stays off.
        QVERIFY(!w->cmd_tocollected->isEnabled());
        QVERIFY(!w->cmd_touncollected->isEnabled());
        // One day for both bounds keeps out bill 10, which belongs to July 2.
        w->rq1->setDate(QDate(2024, 7, 1));
        w->rq2->setDate(QDate(2024, 7, 1));
        (collected ? w->rb_collected : w->rb_uncollected)->setChecked(true);
        w->cmd_search->click();
        QCOMPARE(listed(w->cbzl), collected ? QList<int>{9} : (QList<int>{7, 8}));
        QCOMPARE(w->cmd_tocollected->isEnabled(), !collected);
        QCOMPARE(w->cmd_touncollected->isEnabled(), collected);
        if (!collected) // paid at the counter after the search
            QVERIFY(t.db()->exec(u"UPDATE cb SET yjbz = '1', lsh = '00000077', sky = 'T0001' WHERE id = 8"_s));
        MessageRecorder m;
        m.answer(QMessageBox::Yes);
        (collected ? w->cmd_touncollected : w->cmd_tocollected)->click();
        // The question comes first, then the closing message, which appears even though bill 8 was
        // skipped in the uncollected case.
        QCOMPARE(m.texts(),
                 (QStringList{collected ? u"是否全部结转未收款，确认吗？"_s : u"是否全部结转已收款，确认吗？"_s,
                              u"结转完毕！"_s}));
        // Empty in both cases: a skipped bill leaves the list along with the moved ones.
        QVERIFY(w->cbzl->isEmpty());
        if (collected) {
            QCOMPARE(rowCount(*t.db(), u"cb"_s, u"id = 9 AND yjbz = '0' AND lsh IS NULL AND skbj = 'C'"_s), 1);
        } else {
            QCOMPARE(rowCount(*t.db(), u"cb"_s, u"id = 7 AND yjbz = '1' AND lsh = '00000010'"_s), 1);
            // Still as the counter left it, with its own serial and operator.
            QCOMPARE(rowCount(*t.db(), u"cb"_s, u"id = 8 AND yjbz = '1' AND lsh = '00000077' AND sky = 'T0001'"_s),
                     1);
        }
        QCOMPARE(rowCount(*t.db(), u"sfxg"_s), 0);
    }

    void returnToUnpaid_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    void returnToUnpaid()
    {
        QFETCH(bool, confirmed);
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        QVERIFY(t.logIn({{u"C030"_s, AllRights}}));
        auto w = t.open<Tldglfrm>(kLedger);
        // The end date stays as the window opened with it, so the bill of July 2 is found as well.
        w->rq1->setDate(QDate(2024, 7, 1));
        w->cmd_search->click();
        QCOMPARE(listed(w->cbzl), (QList<int>{7, 8, 10}));
        QVERIFY(w->N_jzwj->isEnabled());
        MessageRecorder m;
        m.answer(confirmed ? QMessageBox::Yes : QMessageBox::No);
        w->N_jzwj->trigger();
        // Only the first message is compared, since a confirmed return may be followed by others.
        // The question names the bill on which the list opens, the first row.
        QCOMPARE(m.texts().value(0), u"是否将编号：00000201 抄表日期：2024-04-10结转未交，确认吗？"_s);
        if (confirmed) {
            QCOMPARE(rowCount(*t.db(), u"cb"_s, u"id = 7 AND yjbz = '0' AND cnje = 0 AND zje = 28 AND lsh IS NULL"_s),
                     1);
            QCOMPARE(rowCount(*t.db(), u"cbzf"_s, u"code = '00000201' AND cnje = 1.5 AND zje = 29.5"_s), 1);
            QCOMPARE(rowCount(*t.db(), u"sfxg"_s, u"bj = '结转未交' AND yjbz = '1'"_s), 1);
            // The returned bill has lost its serial and print mark, so it no longer belongs to the
            // printed bills listed here.
            QCOMPARE(listed(w->cbzl), (QList<int>{8, 10}));
        } else {
            QCOMPARE(rowCount(*t.db(), u"cb"_s, u"id = 7 AND lsh = '00000010' AND cnje = 1.5"_s), 1);
            // Neither count can be negative, so a sum of 0 means both registers are empty.
            QCOMPARE(rowCount(*t.db(), u"cbzf"_s) + rowCount(*t.db(), u"sfxg"_s), 0);
        }
    }

    void dropFromList_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    void dropFromList()
    {
        QFETCH(bool, confirmed);
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        QVERIFY(t.logIn({{u"C030"_s, AllRights}}));
        auto w = t.open<Tldglfrm>(kLedger);
        QVERIFY(!w->cmd_new->isVisible() && !w->cmd_edit->isVisible() && !w->cmd_delete->isVisible());
        w->rq1->setDate(QDate(2024, 7, 1));
        // A start book alone limits the list to that book, which leaves bill 8 as the current one.
        w->cbch1->setKeyValue(u"0102"_s);
        w->cmd_search->click();
        QCOMPARE(listed(w->cbzl), QList<int>{8});
        MessageRecorder m;
        m.answer(confirmed ? QMessageBox::Yes : QMessageBox::No);
        w->N_delete->trigger();
        QCOMPARE(m.texts().value(0), u"是否删除当前记录资料；确认吗?"_s);
        // The drop is put on record with the old total of 29.5 and no new one; a declined drop
        // writes nothing.
        QCOMPARE(rowCount(*t.db(), u"sfgz"_s,
                          u"bj = 'D' AND yjbz = '1' AND code = '00000202' AND o_zje = 29.5 AND n_zje IS NULL"_s),
                 confirmed ? 1 : 0);
        QCOMPARE(listed(w->cbzl), confirmed ? QList<int>{} : QList<int>{8});
        // The bill itself stays in cb. It leaves the displayed list only, which is why the new
        // search below finds it again.
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"id = 8"_s), 1);
        w->cmd_search->click();
        QCOMPARE(listed(w->cbzl), QList<int>{8});
    }

    void reprintOpensOnTheCurrentBill()
    {
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedContinuousOffice);
        QVERIFY(t.logIn({{u"C030"_s, AllRights}}));
        auto w = t.open<Tldglfrm>(kLedger);
        w->rq1->setDate(QDate(2024, 7, 1));
        w->rb_collected->setChecked(true);
        w->cmd_search->click();
        QCOMPARE(listed(w->cbzl), QList<int>{9});
        QString shownCode;
        // The text is read while the reprint window is open and kept in a local, as the window may
        // be gone once the trigger returns.
        ModalAnswer<Tfpzdprtfrm> d([&](Tfpzdprtfrm *r) { shownCode = r->code->text(); });
        w->prt->trigger();
        QVERIFY(d.came());
        // The customer of bill 9, the listed bill, reached the reprint window without being typed.
        QCOMPARE(shownCode, u"00000203"_s);
    }
};

// The tests create real windows, so unlike the service tests they need a full widget application.
QTEST_MAIN(TestContinuousWindows)
#include "test_continuous_windows.moc"
