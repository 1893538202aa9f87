// 银行代扣发票打印 and 银行代扣未缴清现金用户清单 driven as an operator drives them: the selection, the
// printing runs through their dialogs (numbers, counters, pauses, end tickets, refusals and failures),
// the labels, and the unsettled list with its printed heading.

#include "charging/debitprint/debitprint.h"
#include "charging/debitprint/debitprint_windows.h"
#include "charging/debitprint/debitprintdialogs.h"
#include "charging/debitprint/unsettleddebits.h"
#include "charging/debitprint/unsettled_debit_procedures.h"
#include "core/forms/formwidgets.h"
#include "debitoffice.h"
#include "platform/data/dataset.h"
#include "platform/report/printhook.h"
#include "platform/report/report.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/numberlength.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "support/testpaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// One printed document: the template and the bill's customer, numbers and serial as printed.
struct Printed
{
    QString templateName;
    QString code;
    QString serial;
};

// Stands in for the printer: while a recorder lives, the print hook keeps each job and answers for
// it. The hook holds a pointer to this object, so the destructor has to remove it. The hook is
// global, so create the recorder before starting a run and keep one at a time.
class PrintRecorder
{
public:
    PrintRecorder()
    {
        // The job is added before onPrint is asked, so the first document gets 1 and a document
        // that fails to print is still in the list. Without onPrint every print succeeds.
        setPrintHook([this](const PrintJob &job) {
            printed.append({job.templateName, job.report.variables().value(u"用户编号"_s).toString(),
                            job.report.variables().value(u"流水号"_s).toString()});
            last = job.report.variables();
            if (onPrint)
                return onPrint(int(printed.size()));
            return true;
        });
    }
    ~PrintRecorder() { setPrintHook({}); }

    QStringList templates() const
    {
        QStringList t;
        for (const Printed &p : printed)
            t << p.templateName;
        return t;
    }
    QStringList codes() const
    {
        QStringList c;
        for (const Printed &p : printed)
            c << p.code.right(1);
        return c;
    }

    QList<Printed> printed;
    ReportVariables last;
    std::function<bool(int)> onPrint; // answers whether the n-th document printed
};

QString counters(Database &db)
{
    QStringList parts;
    for (const QString &c : {u"lsh"_s, u"sf_no"_s, u"wf_no"_s})
        parts << QString::number(
            Money::fromVariant(db.scalar(u"SELECT "_s + c + u" FROM mmk WHERE dm = 'T0001'"_s)).raw() / Money::Scale);
    return parts.join(u'/');
}

// The bills with a number of that column, as "id:number".
QStringList stamped(Database &db, const QString &column)
{
    // The column name becomes part of the statement, so callers pass fixed names. Numbers are cut
    // to their last three digits, 00000098 to 098. Rows come by bill id, not in printing order:
    // 1:099 before 3:098 means that bill 3 was stamped first.
    DataSet ds(u"SELECT id, "_s + column + u" FROM cb WHERE "_s + column + u" IS NOT NULL ORDER BY id"_s);
    ds.setDatabase(&db);
    QStringList s;
    if (!ds.open())
        return {ds.lastError()};
    for (int row = 0; row < ds.recordCount(); ++row)
        s << ds.valueAt(row, u"id"_s).toString() + u":"_s + ds.valueAt(row, 1).toString().trimmed().right(3);
    return s;
}

int currentBill(Tyhdkprnfrm *w)
{
    return w->tmp()->value(u"id"_s).toInt();
}

// A month of bank-debit bills, all posted on the posting day, each with a water fee and a sewage fee, where
// many customers have no mailing key (NULL) and one has none of his bank either. Operator T0001: serial
// 500, next invoice 98.
//
//  bill  customer  bank   mailing key  read
//  1     00000011  01     Y000000003   2010-08-05
//  2     00000012  01     (null)       2010-08-05
//  3     00000013  01     Y000000001   2010-08-05
//  4     00000014  01     (null)       2010-08-05
//  5     00000015  01     '' (empty)   2010-08-05
//  6     00000016  02     (null)       2010-08-05
//  7     00000017  02     Y000000002   2010-08-05
//  8     00000018  (null) Y000000001   2010-08-05
//  9     00000019  01     Y000000002   2010-08-05
//  10    00000019  01     Y000000002   (null)
bool seedMailingMonth(Database &db)
{
    QStringList statements{
        u"INSERT INTO dkyh (yhbh, yhmc, filetype, lock) VALUES ('01', '工商银行', '.txt', 0)"_s,
        u"INSERT INTO dkyh (yhbh, yhmc, filetype, lock) VALUES ('02', '农业银行', '.txt', 0)"_s,
        u"INSERT INTO mmk (dm, xm, pw, cnje, lsh, sf_no, wf_no) VALUES ('T0001', '测试员', '', 0, 500, 98, 300)"_s,
    };
    // The bank, mailingKey and read fields hold finished SQL literals, quotes included, because
    // NULL has to reach the statement without quotes while '' must stay an empty text.
    const struct
    {
        int bill;
        const char *code, *bank, *mailingKey, *read;
    } bills[] = {
        {1, "00000011", "'01'", "'Y000000003'", "'2010-08-05 08:30:00'"},
        {2, "00000012", "'01'", "NULL", "'2010-08-05 08:30:00'"},
        {3, "00000013", "'01'", "'Y000000001'", "'2010-08-05 08:30:00'"},
        {4, "00000014", "'01'", "NULL", "'2010-08-05 08:30:00'"},
        {5, "00000015", "'01'", "''", "'2010-08-05 08:30:00'"},
        {6, "00000016", "'02'", "NULL", "'2010-08-05 08:30:00'"},
        {7, "00000017", "'02'", "'Y000000002'", "'2010-08-05 08:30:00'"},
        {8, "00000018", "NULL", "'Y000000001'", "'2010-08-05 08:30:00'"},
        {9, "00000019", "'01'", "'Y000000002'", "'2010-08-05 08:30:00'"},
        {10, "00000019", "'01'", "'Y000000002'", "NULL"},
    };
    for (const auto &b : bills) {
        const QString code = QString::fromLatin1(b.code);
        // Bills 9 and 10 belong to the same customer, 00000019, whose record goes in with bill 9;
        // a second insert would duplicate him.
        if (b.bill != 10)
            statements << u"INSERT INTO jmda (code, hm, yhbh, yhzh, ytbh, jffs, zbxh) VALUES ('%1', '户%1', %2, 'A%1', "
                          u"%3, '3', '01%1')"_s.arg(code, QLatin1StringView(b.bank), QLatin1StringView(b.mailingKey));
        // Each bill is a paid bank debit with a water fee of 10 × 2 = 20 and a sewage fee of 4, 24
        // in total, so the water run passes over none of them and ten bills take ten serials.
        statements << u"INSERT INTO cb (id, code, hm, zbxh, cyear, cmonth, cbrq, sysl, price, sfje, pwje, zje, jffs, "
                      u"yjbz, jkrq, yhbh, yhzh, cbch, yslb, sbxh) VALUES (%1, '%2', '户%2', '01%2', 2010, 8, %3, 10, 2, "
                      u"20, 4, 24, '3', '1', '2010-08-10 10:00:00', %4, 'A%2', '0101', '1', '20')"_s
                          .arg(QString::number(b.bill), code, QLatin1StringView(b.read), QLatin1StringView(b.bank));
    }
    for (const QString &s : std::as_const(statements))
        if (!db.exec(s))
            return false;
    return true;
}

} // namespace

// The printing tests click through the real windows and dialogs, then compare what PrintRecorder
// saw, the numbers stored in cb and the operator's counters in mmk. With seedDebitOffice the list
// order is bills 3, 1, 2, 8, 9 and the counters start at 500/98/300; the numbers expected from the
// runs follow from these.
class TestDebitPrintWindows : public QObject
{
    Q_OBJECT

    using Window = Opened<Tyhdkprnfrm>;

    // Extra seeding for sewageRun(), where the site decides which voucher template a bill with
    // sanitation fees alone gets.
    static bool setSite(Database &db)
    {
        return db.exec(u"INSERT INTO syscs1 (bh, name, cs) VALUES ('QVC', 'QVC', 1)"_s);
    }

    // The window opened on the posting day with its default selection made.
    Window openListed(OfficeFixture &t)
    {
        // A failed login or a failed open gives a Window without a form, so each caller has to
        // check get() before using it.
        if (!t.logIn({{u"C010"_s, AllRights}}))
            return Window(QString());
        Window w = t.open<Tyhdkprnfrm>(u"Tyhdkprnfrm"_s);
        if (!w.get())
            return w;
        w->rq1->setDate(debitPostingDay());
        w->rq2->setDate(debitPostingDay());
        w->cmd_outdata->click();
        return w;
    }

private slots:
    void initTestCase_data() { addDialects(); }
    void initTestCase()
    {
        registerDebitPrintWindows();
        registerUnsettledDebitProcedures();
        Database::setProgramFolder(tapbill::test::sourceDataDir());
    }
    void cleanup()
    {
        // Runs after each test, also after a failed check, so the empty program folder from
        // failures() or a hook left behind cannot reach the next test.
        Database::setProgramFolder(tapbill::test::sourceDataDir());
        setPrintHook({});
    }

    void selectionShowsTheBills()
    {
        // The date boxes open on the current day, so the clock is fixed to make 20 August the
        // expected default.
        FixedClock clock(QDate(2010, 8, 20));
        TAPBILL_OPEN_OFFICE(t, seedDebitOffice);
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        auto w = t.open<Tyhdkprnfrm>(u"Tyhdkprnfrm"_s);
        QVERIFY(w.get());
        QCOMPARE(w->windowTitle(), u"银行代扣发票打印"_s);
        QCOMPARE(w->objectName(), u"yhdkprnfrm"_s);
        QCOMPARE(w->rq1->date(), QDate(2010, 8, 20));
        QVERIFY(w->cxCheckBox1->isChecked());
        w->rq1->setDate(debitPostingDay());
        w->rq2->setDate(debitPostingDay());
        w->code1->setText(u"2"_s);
        w->zbxh1->setText(u"01"_s);
        w->zbxh2->setText(u"0100000009"_s);
        // The click writes the filled criteria back into the boxes: 2 becomes 00000002, filled on
        // the left, and 01 becomes 0100000000, filled on the right. The three bills of customer 2
        // remain.
        w->cmd_outdata->click();
        QCOMPARE(w->code1->text(), u"00000002"_s);
        QCOMPARE(w->zbxh1->text(), u"0100000000"_s);
        QCOMPARE(w->tmp()->recordCount(), 3);
        QCOMPARE(w->tmp()->recNo(), 1);
        QCOMPARE(w->tmp()->value(u"yhname"_s).toString(), u"工商银行"_s);
        QCOMPARE(w->DBGridEh1->footerText(w->DBGridEh1->columnIndex(u"code"_s)), u"合   计"_s);
        QCOMPARE(w->DBGridEh1->footerText(w->DBGridEh1->columnIndex(u"cbrq"_s)), u"3"_s);
        QCOMPARE(w->DBGridEh1->footerText(w->DBGridEh1->columnIndex(u"sfje"_s)), u"15.00"_s);

        // Bill 8 splits at the class prices: 10 × 0.8 = 8, 4.8 at 1.00 and 3.2 at 1.20.
        w->code1->clear();
        w->zbxh1->clear();
        w->zbxh2->clear();
        w->cmd_outdata->click();
        QVERIFY(w->tmp()->locate(u"id"_s, 8));
        QCOMPARE(Money::fromVariant(w->tmp()->value(u"pwsl1"_s)), *Money::parse(u"4.8"));
        QCOMPARE(Money::fromVariant(w->tmp()->value(u"pwje2"_s)), *Money::parse(u"3.84"));
        // A customer without a mailing record is listed with empty address fields.
        QVERIFY(w->tmp()->locate(u"id"_s, 3));
        QVERIFY(w->tmp()->value(u"ytdz"_s).toString().isEmpty());
        // Selecting alone must not number a bill; the numbers come with the printing.
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE sf_no IS NOT NULL"_s), 0);
    }

    // The invoiced column lists the stamped bills by id, after holds the counters as
    // serial/invoice/voucher, and standsOn is the bill the list rests on when the run ends.
    void waterRun_data()
    {
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("endTicket");
        QTest::addColumn<bool>("pause");
        QTest::addColumn<QStringList>("invoiced");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("standsOn");
        // Bill 2 has neither water fee nor late fee: no invoice, no serial.
        QTest::newRow("from the first bill") << 1 << 0 << false
                                             << QStringList{u"1:099"_s, u"3:098"_s, u"8:100"_s, u"9:101"_s}
                                             << u"504/102/300"_s << 9;
        // Tickets 98, 99 and 100 go to bills 3, 1 and 8, so the run ends on bill 8 with three
        // numbers used: 500 + 3 = 503 and 98 + 3 = 101.
        QTest::newRow("end ticket 100 from 98") << 1 << 100 << false
                                                << QStringList{u"1:099"_s, u"3:098"_s, u"8:100"_s}
                                                << u"503/101/300"_s << 8;
        QTest::newRow("started on the last bill") << 5 << 0 << false << QStringList{u"9:098"_s}
                                                  << u"501/99/300"_s << 9;
        // The invoice under way is finished and stamped; the run then stops with the list on the
        // next bill, bill 1, which has no number yet.
        QTest::newRow("paused during the first invoice") << 1 << 0 << true << QStringList{u"3:098"_s}
                                                         << u"501/99/300"_s << 1;
    }

    void waterRun()
    {
        QFETCH(int, startRow);
        QFETCH(int, endTicket);
        QFETCH(bool, pause);
        QFETCH(QStringList, invoiced);
        QFETCH(QString, after);
        QFETCH(int, standsOn);
        TAPBILL_OPEN_OFFICE(t, seedDebitOffice);
        Window w = openListed(t);
        QVERIFY(w.get());
        QCOMPARE(w->tmp()->recordCount(), 5);
        w->tmp()->setRecNo(startRow);
        PrintRecorder rec;
        MessageRecorder m;
        bool disabledWhileRunning = false;
        // The handler has to be set up before the button is clicked: the dialog is modal, so
        // click() returns after it has closed.
        ModalAnswer<Tyhdprt1frm> dialog([&](Tyhdprt1frm *d) {
            QCOMPARE(d->windowTitle(), u"打印水费票据"_s);
            QCOMPARE(d->sf_no->text(), u"00000098"_s);
            QCOMPARE(d->lsh->text(), u"00000500"_s);
            QCOMPARE(d->skfs->keyValue().toString().trimmed(), u"006"_s);
            QVERIFY(d->lsh->isReadOnly());
            d->endTicket->setValue(endTicket);
            // This is called from inside the run while a document prints, which is when the print
            // button can be seen disabled.
            rec.onPrint = [&, d](int n) {
                disabledWhileRunning = !d->cmd_prn->isEnabled();
                // The stop click is queued instead of made directly, so it arrives when the run
                // next lets events through, as an operator's click would.
                if (pause && n == 1)
                    QTimer::singleShot(0, d->cmd_stop, &QPushButton::click);
                return true;
            };
            d->cmd_prn->click();
            // The call to section() cuts the invoice counter out of the expected text: 504/102/300
            // gives 102, shown as 00000102, the next number to use.
            QCOMPARE(d->sf_no->text(), after.section(u'/', 1, 1).rightJustified(8, u'0'));
        });
        w->SpeedButton1->click();
        QVERIFY(dialog.came());
        QVERIFY(disabledWhileRunning);
        QCOMPARE(m.texts().count(u"将发票放入打印机内，准备好吗？"_s), 1);
        QCOMPARE(stamped(*t.db(), u"sf_no"_s), invoiced);
        QCOMPARE(counters(*t.db()), after);
        QCOMPARE(currentBill(w.get()), standsOn);
        // Each invoice carries the serial it took, one after the other.
        for (int i = 0; i < rec.printed.size(); ++i)
            QCOMPARE(rec.printed[i].serial, QString::number(500 + i).rightJustified(8, u'0'));
        QCOMPARE(rec.templates(), QStringList(invoiced.size(), u"sfd.apt"_s));
        // A bill without an invoice shows the serial the operator stood at, in the list only.
        if (startRow == 1 && invoiced.size() > 2) {
            // Bills 3 and 1 took serials 500 and 501, so the operator stood at 502 when the run
            // passed bill 2. Bill 8 then takes 502 for real, and bill 2 stays without a serial in
            // the database.
            QVERIFY(w->tmp()->locate(u"id"_s, 2));
            QCOMPARE(w->tmp()->value(u"lsh"_s).toString(), u"00000502"_s);
            QVERIFY(w->tmp()->value(u"sf_no"_s).toString().isEmpty());
            QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE id = 2 AND lsh IS NULL"_s), 1);
        }
    }

    // The invoices take the operator's serials in the list's order, and a bill without a bank, a mailing
    // key or a reading date comes before the others of its group on either database: every customer
    // gets the same serial on both.
    void serialsPutEmptyValuesFirst()
    {
        // Databases differ in where they sort nulls by default, so the expected serials pin the
        // order down. Bill 8 without a bank takes 500. In bank 01, bills 2, 4 and 5 without a
        // mailing key take 501 to 503, bill 3 takes 504, bill 10 without a reading date takes 505
        // ahead of bill 9 with 506, and bill 1 takes 507. In bank 02, bill 6 takes 508 and bill 7
        // takes 509.
        TAPBILL_OPEN_OFFICE(t, seedMailingMonth);
        Window w = openListed(t);
        QVERIFY(w.get());
        QCOMPARE(w->tmp()->recordCount(), 10);
        PrintRecorder rec;
        MessageRecorder m;
        ModalAnswer<Tyhdprt1frm> dialog([](Tyhdprt1frm *d) { d->cmd_prn->click(); });
        w->SpeedButton1->click();
        QVERIFY(dialog.came());
        QCOMPARE(rec.printed.size(), 10);
        // Customer and serial of bills 1 to 10.
        DataSet serials(u"SELECT code, lsh FROM cb ORDER BY id"_s);
        serials.setDatabase(t.db());
        QVERIFY2(serials.open(), qPrintable(serials.lastError()));
        QStringList customerSerials;
        for (int row = 0; row < serials.recordCount(); ++row)
            customerSerials << serials.valueAt(row, u"code"_s).toString().trimmed() + u":"_s
                    + serials.valueAt(row, u"lsh"_s).toString().trimmed();
        QCOMPARE(customerSerials,
                 (QStringList{u"00000011:00000507"_s, u"00000012:00000501"_s, u"00000013:00000504"_s,
                              u"00000014:00000502"_s, u"00000015:00000503"_s, u"00000016:00000508"_s,
                              u"00000017:00000509"_s, u"00000018:00000500"_s, u"00000019:00000506"_s,
                              u"00000019:00000505"_s}));
    }

    // An end ticket of 0 means no end, as in waterRun_data(), so the second row fails on the start
    // number alone. In the first row 50 lies below the start of 98.
    void runDialogRefusals_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("endTicket");
        QTest::addColumn<QString>("message");
        QTest::newRow("end ticket below the start") << u"98"_s << 50 << u"终止票号不能小于起始票号！"_s;
        QTest::newRow("letters in the start number") << u"9A"_s << 0 << u"起始票号输入有误！"_s;
    }

    void runDialogRefusals()
    {
        QFETCH(QString, start);
        QFETCH(int, endTicket);
        QFETCH(QString, message);
        TAPBILL_OPEN_OFFICE(t, seedDebitOffice);
        Window w = openListed(t);
        QVERIFY(w.get());
        PrintRecorder rec;
        MessageRecorder m;
        ModalAnswer<Tyhdprt1frm> dialog([&](Tyhdprt1frm *d) {
            d->sf_no->setText(start);
            d->endTicket->setValue(endTicket);
            d->cmd_prn->click();
        });
        w->SpeedButton1->click();
        QVERIFY(dialog.came());
        // The refusal is the one message: the question about the paper never came, so the input is
        // checked before the run asks anything or takes a number.
        QCOMPARE(m.texts(), QStringList{message});
        QVERIFY(rec.printed.isEmpty());
        QCOMPARE(counters(*t.db()), u"500/98/300"_s);
    }

    void sewageRun()
    {
        TAPBILL_OPEN_OFFICE(t, seedDebitOffice, setSite);
        Window w = openListed(t);
        QVERIFY(w.get());
        PrintRecorder rec;
        MessageRecorder m;
        ModalAnswer<Tyhdprt2frm> dialog([&](Tyhdprt2frm *d) {
            QCOMPARE(d->windowTitle(), u"打印污水处理费票据"_s);
            QCOMPARE(d->sf_no->text(), u"00000300"_s);
            QCOMPARE(d->endTicket->objectName(), u"pw_end"_s);
            d->cmd_prn->click();
        });
        w->SpeedButton2->click();
        QVERIFY(dialog.came());
        QCOMPARE(m.texts(), QStringList{u"将污处费收费单放入打印机内，准备好吗？"_s});
        // Bill 2 carries sanitation fees only: the other voucher at a 'QVC' site.
        QCOMPARE(rec.templates(),
                 (QStringList{u"pwd.apt"_s, u"pwd.apt"_s, u"pwd1.apt"_s, u"pwd.apt"_s, u"pwd.apt"_s}));
        // Vouchers run from 300 in list order: bills 3, 1, 2, 8, 9. Bill 2 is passed over by the
        // water run but takes a number here, because it has sanitation fees to print.
        QCOMPARE(stamped(*t.db(), u"wf_no"_s),
                 (QStringList{u"1:301"_s, u"2:302"_s, u"3:300"_s, u"8:303"_s, u"9:304"_s}));
        QCOMPARE(counters(*t.db()), u"500/98/305"_s);
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE lsh IS NOT NULL OR sf_no IS NOT NULL"_s), 0);
    }

    // Each click on the print button handles one bill and moves the dialog to the next. The first
    // question is answered No, so bill 3 is passed over without a number. Bill 1 takes 98, 300 and
    // serial 500, and bill 2 takes 99, 301 and 501. After each stamp the dialog shows the next
    // free numbers.
    void combinedPrint()
    {
        TAPBILL_OPEN_OFFICE(t, seedDebitOffice);
        Window w = openListed(t);
        QVERIFY(w.get());
        PrintRecorder rec;
        MessageRecorder m;
        m.answer(QMessageBox::No); // the first bill's water question
        QStringList shown;
        ModalAnswer<Tyhdprt3frm> dialog([&](Tyhdprt3frm *d) {
            QCOMPARE(d->code->text(), u"00000003"_s);
            QCOMPARE(d->cbrq->text(), u"2010-09-05"_s);
            d->cmd_prn->click(); // No: nothing stamped, on to the next bill
            shown << d->code->text();
            d->cmd_prn->click();
            shown << d->sf_no->text() + u"/"_s + d->wf_no->text() + u"/"_s + d->lsh->text();
            d->cmd_prn->click();
            shown << d->sf_no->text() + u"/"_s + d->wf_no->text() + u"/"_s + d->lsh->text();
        });
        w->SpeedButton6->click();
        QVERIFY(dialog.came());
        QCOMPARE(shown, (QStringList{u"00000001"_s, u"00000099/00000301/00000501"_s, u"00000100/00000302/00000502"_s}));
        // Bill 2 has no water fee, yet the combined print gives it invoice number 99 as well,
        // where the water run leaves it out.
        QCOMPARE(stamped(*t.db(), u"sf_no"_s), (QStringList{u"1:098"_s, u"2:099"_s}));
        QCOMPARE(stamped(*t.db(), u"wf_no"_s), (QStringList{u"1:300"_s, u"2:301"_s}));
        QCOMPARE(stamped(*t.db(), u"lsh"_s), (QStringList{u"1:500"_s, u"2:501"_s}));
        QCOMPARE(counters(*t.db()), u"502/100/302"_s);
    }

    void combinedOldVillageBill()
    {
        TAPBILL_OPEN_OFFICE(t, seedDebitOffice);
        Window w = openListed(t);
        QVERIFY(w.get());
        QVERIFY(w->tmp()->locate(u"id"_s, 2));
        PrintRecorder rec;
        MessageRecorder m;
        ModalAnswer<Tyhdprt3frm> dialog([&](Tyhdprt3frm *d) { d->cmd_prn->click(); });
        w->SpeedButton6->click();
        QVERIFY(dialog.came());
        // No water fee: no question, but both numbers all the same.
        QCOMPARE(m.texts(), (QStringList{u"将污处费收费单放入打印机内，准备好吗？"_s, u"将卫生费收费单放入打印机内，准备好吗？"_s}));
        // Sewage and sanitation print as two documents, each after its own paper question, but
        // they count as one bill: each counter moves by one.
        QCOMPARE(rec.templates(), (QStringList{u"pwd.apt"_s, u"wwf.apt"_s}));
        QCOMPARE(rec.last.value(u"卫生费1"_s).value<Money>(), Money::fromYuan(3));
        QCOMPARE(rec.last.value(u"所属性质"_s).toString(), u"村"_s);
        // The bill carries no bank of its own: its customer's bank and account.
        QCOMPARE(rec.last.value(u"备注"_s).toString(), u"工商银行银行代扣"_s);
        QCOMPARE(rec.last.value(u"银行帐号"_s).toString(), u"A2"_s);
        QCOMPARE(counters(*t.db()), u"501/99/301"_s);
    }

    void failures_data()
    {
        QTest::addColumn<bool>("templateMissing");
        QTest::addColumn<QStringList>("invoiced");
        // A failing printer after the stamp: the bill keeps its number and the run ends.
        QTest::newRow("printing fails") << false << QStringList{u"3:098"_s};
        QTest::newRow("template missing") << true << QStringList{};
    }

    void failures()
    {
        QFETCH(bool, templateMissing);
        QFETCH(QStringList, invoiced);
        TAPBILL_OPEN_OFFICE(t, seedDebitOffice);
        Window w = openListed(t);
        QVERIFY(w.get());
        // The folder has a reports directory with no template in it, so what fails is the lookup
        // of the template and not a missing directory.
        QTemporaryDir empty;
        QVERIFY(QDir(empty.path()).mkpath(u"reports"_s));
        if (templateMissing)
            Database::setProgramFolder(empty.path());
        PrintRecorder rec;
        rec.onPrint = [](int) { return false; };
        MessageRecorder m;
        // The run is started without its dialog, so the start number the operator would confirm
        // there is set by hand.
        w->run.nextWater = 98;
        w->runWaterInvoices();
        // Without a template the run stops before the stamp and no number is spent; with a failing
        // printer bill 3 has already taken 98.
        QCOMPARE(stamped(*t.db(), u"sf_no"_s), invoiced);
        // One message, with the list still on the failed bill, shows that the run stopped there
        // instead of failing again on each bill that follows.
        QCOMPARE(m.requests().size(), 1);
        QCOMPARE(currentBill(w.get()), 3);
        QVERIFY(!w->isRunning());
    }

    void mailingLabels()
    {
        TAPBILL_OPEN_OFFICE(t, seedDebitOffice);
        Window w = openListed(t);
        QVERIFY(w.get());
        // Labels start at the current row. Row 2 is bill 1, so bills 1, 2, 8 and 9 get a label and
        // its mark, while bill 3 in the row above gets neither.
        w->tmp()->setRecNo(2);
        PrintRecorder rec;
        MessageRecorder m;
        w->SpeedButton4->click();
        QVERIFY(m.texts().isEmpty());
        QCOMPARE(rec.templates(), QStringList(4, u"yh_yt.apt"_s));
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE pr_yt = 1"_s), 4);
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE id = 3 AND pr_yt = 1"_s), 0);
        QCOMPARE(rec.last.value(u"邮政编号"_s).toString(), u"310001"_s);
        QCOMPARE(rec.last.value(u"邮寄地址"_s).toString(), u"杭州市西村2号"_s);
        QCOMPARE(rec.last.value(u"邮递抄表序号"_s).toString(), u"Y000000002"_s);
    }

    void unsettledList()
    {
        FixedClock clock(QDate(2010, 12, 31));
        TAPBILL_OPEN_OFFICE(t, seedDebitOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<Tyhxjqmxfrm>(u"Tyhxjqmxfrm"_s);
        QVERIFY(w.get());
        QCOMPARE(w->windowTitle(), u"银行代扣未缴清现金用户清单"_s);
        QCOMPARE(w->rq1->date(), QDate(1900, 1, 1));
        QCOMPARE(w->rq2->date(), QDate(2010, 12, 31));
        MessageRecorder m;
        // There are no rows before a run and so nothing to print: prepareReport() answers false,
        // and the button stays quiet instead of raising a message.
        QVERIFY(!w->prepareReport());
        w->SpeedButton2->click(); // nothing before a run
        QVERIFY(m.texts().isEmpty());

        w->code1->setText(u"2"_s);
        // The run fills the typed 2 to 00000002 and copies it to the empty second box, which
        // limits the list to one customer.
        w->cmd_run->click();
        QCOMPARE(w->code1->text(), u"00000002"_s);
        QCOMPARE(w->code2->text(), u"00000002"_s);
        QCOMPARE(w->temp()->recordCount(), 1);
        QCOMPARE(w->temp()->value(u"je"_s).value<Money>(), Money::fromYuan(11));
        QCOMPARE(w->DBGridEh1->frozenColumns(), 2);

        // Criteria changed after the run do not reach the printout of its rows.
        w->code1->setText(u"3"_s);
        QVERIFY(w->prepareReport());
        QCOMPARE(w->report().variables().value(u"起始编号"_s).toString(), u"00000002"_s);
        QCOMPARE(w->report().variables().value(u"终止编号"_s).toString(), u"00000002"_s);
        QCOMPARE(w->report().variables().value(u"起始日期"_s).toDate(), QDate(1900, 1, 1));
        QCOMPARE(w->report().variables().value(u"制单人"_s).toString(), u"测试员"_s);
        QCOMPARE(w->report().table()->rowCount(), 1);
    }

    // The list fills a typed number to the office's number length, whatever the fill switch says: the
    // customer stored under a shorter or a longer number than eight is found.
    void unsettledNumbersOfTheOfficesLength_data()
    {
        // The codelen column is the office's number length, typed is what goes into the box, and
        // stored is the customer's number in the database. A typed 2 has to become 000002 or
        // 0000000002, and a number already at full length must stay as it is.
        QTest::addColumn<int>("codelen");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("codelen 6") << 6 << u"2"_s << u"000002"_s;
        QTest::newRow("codelen 10") << 10 << u"2"_s << u"0000000002"_s;
        QTest::newRow("codelen 10, typed in full") << 10 << u"0000000002"_s << u"0000000002"_s;
    }
    void unsettledNumbersOfTheOfficesLength()
    {
        QFETCH(int, codelen);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        FixedClock clock(QDate(2010, 12, 31));
        TAPBILL_OPEN_OFFICE(t, seedDebitOffice, [&](Database &db) {
            // The false turns the fill switch off, and the list fills the number all the same. The
            // customer is renumbered in jmda and cb together, so that his bill and his record
            // still carry the same number.
            return setNumberLength(db, codelen, false) && renumberIn(db, u"00000002"_s, stored, {u"jmda"_s, u"cb"_s});
        });
        QVERIFY(t.logIn({}));
        auto w = t.open<Tyhxjqmxfrm>(u"Tyhxjqmxfrm"_s);
        w->code1->setFocus();
        // Typing key by key goes through the box's own input handling, so a limit of eight
        // characters would cut the ten-digit number and the next check would show it.
        QTest::keyClicks(w->code1, typed);
        QCOMPARE(w->code1->text(), typed);
        w->cmd_run->click();
        QCOMPARE(w->code1->text(), stored);
        QCOMPARE(w->code2->text(), stored);
        QCOMPARE(w->temp()->recordCount(), 1);
        QCOMPARE(w->temp()->value(u"code"_s).toString().trimmed(), stored);
        QCOMPARE(w->temp()->value(u"je"_s).value<Money>(), Money::fromYuan(11));
    }
};

QTEST_MAIN(TestDebitPrintWindows)
#include "test_debit_print_windows.moc"
