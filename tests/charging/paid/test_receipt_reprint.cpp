// 票据重打 as an operator drives it from the paid ledger: the values its documents print, which documents
// print, and the reversal invoice of a void, each recorded instead of printed.

#include "charging/paid/paid_windows.h"
#include "charging/paid/paidledger.h"
#include "charging/paid/receiptreprint.h"
#include "charging/paid/receiptvoid.h"
#include "core/session/session.h"
#include "paidoffice.h"
#include "platform/data/dataset.h"
#include "platform/report/printhook.h"
#include "platform/report/report.h"
#include "platform/report/reportcanvas.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "support/testpaths.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <optional>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// Printed dates need not follow this clock: the first variables row expects 收费日期 2024-07-31, later
// than this day.
const QDate Today(2024, 7, 5);

// A value with its type, as the documents receive it: T text, M four-decimal number, D date, I whole.
QString typed(const QVariant &v)
{
    // The dash is also what the checks use for a name that was not found, so an expectation such
    // as 收款员=- passes for a variable that is missing or holds an invalid value.
    if (!v.isValid())
        return u"-"_s;
    // Types are matched exactly and four decimals are kept, so an amount of 20 reads M:20.0000
    // while the text 1.00 reads T:1.00. A change from number to text therefore fails a test even
    // when the figure is the same.
    if (v.metaType() == QMetaType::fromType<Money>())
        return u"M:"_s + v.value<Money>().toString(4);
    if (v.metaType() == QMetaType::fromType<QDate>())
        return u"D:"_s + v.toDate().toString(Qt::ISODate);
    // Only qlonglong counts as whole. A plain int would fall through to the last line and be
    // marked T.
    if (v.metaType() == QMetaType::fromType<qlonglong>())
        return u"I:"_s + QString::number(v.toLongLong());
    return u"T:"_s + v.toString();
}

// One printed document: its template, its variables as typed text and what was drawn.
struct Printed
{
    QString name;
    QHash<QString, QString> values;
    // The list stays empty when rendering fails, so a check for drawn text then fails too.
    QStringList drawn;
};

// record is a plain function with no object to write to, so the list lives here as one static
// shared by the tests. init empties it before each run.
QList<Printed> &printed()
{
    static QList<Printed> list;
    return list;
}

// The report is read and rendered during the call, and only copies are kept, so the tests can
// examine the document after the dialog and its report are gone.
bool record(const PrintJob &job)
{
    Report &r = job.report;
    Printed p;
    p.name = job.templateName;
    // Each variable is stored under its own name with its type mark, which lets a test ask for any
    // of them later without knowing the template.
    for (const QString &n : r.variables().names())
        p.values.insert(n, typed(r.variables().value(n)));
    RecordingCanvas canvas;
    if (r.render(canvas))
        p.drawn = canvas.textStrings();
    // Appending keeps the order of printing, which the documents test compares.
    printed().append(p);
    return true;
}

// The customer 00000125 of the office (bills 6 and 7, paid by bank debit) with a bank and a mailing row.
bool addDebitCustomer(Database &db)
{
    // The statements are chained, so the first failure stops the rest and returns false. Y01 links
    // the customer to the mailing row, and 01 links the bills to the bank. The bank's name is
    // stored with spaces around it, while the expected remark 工商银行代扣 has none, so the trimming is
    // tested as well.
    return db.exec(u"INSERT INTO jmda (code, hm, ytbh) VALUES ('00000125', '王五', 'Y01')"_s)
        && db.exec(u"INSERT INTO dkyh (yhbh, yhmc) VALUES ('01', ' 工商银行 ')"_s)
        && db.exec(u"INSERT INTO ytzl (zbxh, ytbz) VALUES ('Y01', '1')"_s)
        && db.exec(u"UPDATE cb SET yhbh = '01' WHERE code = '00000125'"_s);
}

} // namespace

// Each test opens the ledger, makes one bill current, triggers a menu action and answers the
// dialog from a lambda. The hook installed by init passes every print job to record, and the test
// then compares the stored list. The hook sits in an optional so that it lives exactly from init
// to cleanup.
class TestReceiptReprint : public QObject
{
    Q_OBJECT
    std::optional<ScopedPrintHook> m_printer;

private slots:
    // These are global data rows, so each row of the tests below is repeated for each dialect.
    void initTestCase_data() { addDialects(); }
    void initTestCase()
    {
        registerPaidWindows();
        Database::setProgramFolder(tapbill::test::sourceDataDir());
    }
    // Qt Test runs this before each data row, so documents from one row cannot be counted in the
    // next.
    void init()
    {
        printed().clear();
        m_printer.emplace(record);
    }
    // cleanup also runs after a failed row, so the hook is removed even when a check left the test
    // early.
    void cleanup() { m_printer.reset(); }

    // The reprint's own variables on its water invoice. `changes` run on the office first; `expected`
    // are name=typed value; `absent` are never set; `drawn` appear on the printed invoice.
    void variables_data()
    {
        QTest::addColumn<QStringList>("changes");
        // An invalid date means that bill 6 keeps the reading date of the seed.
        QTest::addColumn<QDate>("readOn"); // bill 6's reading date, when set
        QTest::addColumn<int>("bill");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("drawn");

        // From 2023-12-11 to 2024-01-10 is 20 days to the end of December plus 10, which makes 30.
        // The bank appears in the remark while 代扣银行 is set to an empty text, and that differs from
        // the names marked with a dash.
        QTest::newRow("one bill paid by bank debit, mailed")
            << QStringList{} << QDate() << 6
            << QStringList{u"用户编号=T:00000125"_s,          u"所属月份=T:2024.1"_s,
                           u"用水日期(起)=D:2023-12-11"_s,    u"用水日期(止)=D:2024-01-10"_s,
                           u"用水天数=M:30.0000"_s,           u"上月欠交水费=M:0.0000"_s,
                           u"本期水费=M:20.0000"_s,           u"收费日期=D:2024-07-31"_s,
                           u"水费期数=I:1"_s,                 u"流水号=T:00000041"_s,
                           u"收费员=T:测试员"_s,              u"备注=T:工商银行代扣 投递方式：邮寄"_s,
                           u"卫生费计费数量2=T:1"_s,          u"卫生费征收标准2=T:1.00"_s,
                           u"代扣银行=T:"_s,                  u"收款员=-"_s,
                           u"用水人数=-"_s,                   u"用水日期_起=-"_s,
                           u"所属性质=-"_s}
            << QStringList{u"2024.1"_s, u"工商银行代扣 投递方式：邮寄"_s, u"00000041"_s,
                           u"2023-12-11 至 2024-01-10（30天）"_s};

        // Bill 3 joins receipt 00000040 of bills 1 and 2: April to June.
        const QStringList threeMonths{
            u"UPDATE cb SET lsh = '00000040', jkrq = (SELECT jkrq FROM cb WHERE id = 1) WHERE id = 3"_s,
            u"UPDATE cb SET skfsbh = '002' WHERE code = '00000123'"_s};
        // The latest month's 20 is the current fee and the two earlier months make the 40 owed
        // before. Sanitation is 30 times 0.3, which gives 9. The span from 2024-03-02 to
        // 2024-06-01 is 91 days, but three bills of 30 days give 90. Key 002 prints as 支票, while
        // the remark still says 现金支付.
        QTest::newRow("three consecutive months at the counter")
            << threeMonths << QDate() << 1
            << QStringList{u"所属月份=T:2024.4-2024.6"_s,     u"水费期数=I:3"_s,
                           u"用水日期(起)=D:2024-03-02"_s,    u"用水日期(止)=D:2024-06-01"_s,
                           u"用水天数=M:90.0000"_s, // each bill's days, not the span's 91
                           u"本期水费=M:20.0000"_s,           u"上月欠交水费=M:40.0000"_s,
                           u"滞纳金=M:4.4000"_s,              u"卫生费计费数量1=T:30"_s,
                           u"卫生费征收标准1=M:0.3000"_s,     u"卫生费1=M:9.0000"_s,
                           u"卫生费=M:9.0000"_s,              u"卫生费计费数量2=T:3"_s,
                           u"卫生费征收标准2=T:3.00"_s,       u"卫生费2=M:3.0000"_s,
                           u"收款方式=T:支票"_s,              u"备注=T:现金支付"_s}
            << QStringList{u"2024.4-2024.6"_s, u"现金支付"_s, u"支票"_s};

        // The counter stamps only the collection way's key and manual entry keeps no address on the
        // bill: the reprint prints the way's name and the archive's address, as the counter did.
        QTest::newRow("paid at this counter")
            << QStringList{u"UPDATE cb SET skfs = NULL, skfsbh = '001', dz = NULL WHERE code = '00000125'"_s,
                           u"UPDATE cb SET jffs = '2' WHERE code = '00000125'"_s,
                           u"UPDATE jmda SET dz = '西街2号' WHERE code = '00000125'"_s}
            << QDate() << 6
            << QStringList{u"用户地址=T:西街2号"_s, u"备注=T:现金支付"_s, u"收款方式=T:现金"_s}
            << QStringList{u"西街2号"_s, u"现金支付"_s};
        // addDebitCustomer inserts the customer without dz, so the address has to come from the
        // bill.
        QTest::newRow("archive without an address: the bill's")
            << QStringList{} << QDate() << 6 << QStringList{u"用户地址=T:东街1号"_s} << QStringList{};

        // With both fees at zero the placeholders differ in type: the first quantity is the text
        // 0, the prices are whole zeros, the second quantity and unit are empty texts, and the fee
        // is a decimal zero.
        QTest::newRow("no sanitation fees")
            << QStringList{u"UPDATE cb SET wwf = 0, qt1 = 0 WHERE id = 6"_s} << QDate() << 6
            << QStringList{u"卫生费计费数量1=T:0"_s, u"卫生费征收标准1=I:0"_s, u"卫生费计费数量2=T:"_s,
                           u"卫生费征收标准2=I:0"_s, u"卫生费单位2=T:"_s, u"卫生费2=M:0.0000"_s}
            << QStringList{};

        // The row carries the prices 0.8 and 0.4 and the share 0.5. Both dated cases insert it, so
        // the reading date alone decides whether it is used.
        const QStringList classPrices{u"INSERT INTO pwlb (a1, a5, dj1, bl1, dj2) VALUES ('1', 1, 0.8, 0.5, 0.4)"_s};
        // This is the last day of the fixed prices, and the class row must be ignored. The first
        // part is 5 at 0.6, which gives 3, and with the second amount of 2 the total is 5.
        QTest::newRow("read on 2006-01-01: the fixed sewage prices")
            << classPrices << QDate(2006, 1, 1) << 6
            << QStringList{u"污处费单价1=M:0.6000"_s, u"污处费水量1=M:5.0000"_s, u"污处费金额1=M:3.0000"_s,
                           u"污处费单价2=M:0.5000"_s, u"污处费水量2=M:5.0000"_s, u"污处费金额2=M:2.0000"_s,
                           u"污处费总金额=M:5.0000"_s}
            << QStringList{};
        // One day later the class row applies: 5 at 0.8 gives 4 and 5 at 0.4 gives 2.
        QTest::newRow("read on 2006-01-02: the class prices")
            << classPrices << QDate(2006, 1, 2) << 6
            << QStringList{u"污处费单价1=M:0.8000"_s, u"污处费水量1=M:5.0000"_s, u"污处费金额1=M:4.0000"_s,
                           u"污处费单价2=M:0.4000"_s, u"污处费水量2=M:5.0000"_s, u"污处费金额2=M:2.0000"_s}
            << QStringList{};
    }
    void variables()
    {
        QFETCH(QStringList, changes);
        QFETCH(QDate, readOn);
        QFETCH(int, bill);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, drawn);
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedPaidOffice);
        // The customer must exist before the changes run, because several of them update that row
        // and would otherwise match nothing.
        QVERIFY(addDebitCustomer(*t.db()));
        for (const QString &sql : changes)
            QVERIFY2(t->exec(sql), qPrintable(sql));
        // The date is bound as midnight at the start of the day, so the boundary cases do not
        // depend on a time of day.
        if (readOn.isValid())
            QVERIFY(t->exec(u"UPDATE cb SET cbrq = :d WHERE id = 6"_s, {{u"d"_s, readOn.startOfDay()}}));
        QVERIFY(t.logIn({{u"C030"_s, AllRights}}));
        auto w = t.open<Tyjglfrm>(u"Tyjglfrm"_s);
        w->chk_cbch->setChecked(false);
        w->getda->click();
        QVERIFY(w->cbzl->locate(u"id"_s, bill));
        MessageRecorder m;
        ModalAnswer<Tfpzdprtfrm> dialog([](Tfpzdprtfrm *d) {
            // Clearing the sewage box leaves the water invoice as the only document, which the
            // count of one below relies on.
            d->CK_pwd->setChecked(false);
            d->cmd_save->click();
        });
        w->PopupMenu1->findChild<QAction *>(u"prt"_s)->trigger();
        QVERIFY(dialog.came());
        // The count is checked before first is called, since that call needs a list that is not
        // empty.
        QCOMPARE(printed().size(), 1);
        const Printed &invoice = printed().first();
        for (const QString &e : expected) {
            const QString name = e.section(u'=', 0, 0);
            // The name stands on both sides so that a failure shows which variable differs.
            QCOMPARE(name + u'=' + invoice.values.value(name, u"-"_s), e);
        }
        // filter matches parts of strings, so the expected text may sit inside a longer drawn
        // line.
        for (const QString &text : drawn)
            QVERIFY2(!invoice.drawn.filter(text).isEmpty(), qPrintable(text));
    }

    // Which documents a reprint prints of receipt 00000041 (bill 6: water, sewage and sanitation fees).
    void documents_data()
    {
        QTest::addColumn<bool>("townSite");   // a 'QVC' row
        QTest::addColumn<bool>("town");       // the customer's `jtdtbj`
        QTest::addColumn<int>("option008");   // '008' and ReceiptOption008
        QTest::addColumn<bool>("sanitation"); // 卫生费单据 ticked
        QTest::addColumn<bool>("yes");        // the printer question
        QTest::addColumn<QStringList>("prints");
        QTest::addColumn<QStringList>("sanitationFees"); // 卫生费1 of each pwd.apt printed
        QTest::addColumn<QString>("settlement");         // 所属性质 of the last document

        // With the switch on, the sewage voucher follows the invoice without its box being
        // touched, and a plain site leaves 所属性质 unset.
        QTest::newRow("plain site") << false << false << 0 << false << true
                                    << QStringList{u"sfd.apt"_s, u"pwd.apt"_s} << QStringList{u"M:3.0000"_s}
                                    << u"-"_s;
        // The printer question guards the invoice alone; the voucher still prints after No.
        QTest::newRow("no to the printer question skips the invoice only")
            << false << false << 0 << false << false << QStringList{u"pwd.apt"_s} << QStringList{u"M:3.0000"_s}
            << u"-"_s;
        // Option 2 adds a printer question for the sanitation voucher. Both vouchers use pwd.apt
        // and both carry the fee of 3.
        QTest::newRow("sanitation voucher ticked") << false << false << 2 << true << true
                                                   << QStringList{u"sfd.apt"_s, u"pwd.apt"_s, u"pwd.apt"_s}
                                                   << QStringList{u"M:3.0000"_s, u"M:3.0000"_s} << u"-"_s;
        // The fee moves from the first voucher, which shows 0, to the sanitation voucher, which
        // shows 3. With option 0 that voucher prints without a question of its own.
        QTest::newRow("village customer at a town-and-village site")
            << true << false << 0 << true << true << QStringList{u"sfd.apt"_s, u"pwd.apt"_s, u"pwd.apt"_s}
            << QStringList{u"M:0.0000"_s, u"M:3.0000"_s} << u"T:村"_s;
        // The box is ticked here as well, yet the fee stays on the single voucher and no second
        // one follows.
        QTest::newRow("town customer: no sanitation voucher")
            << true << true << 0 << true << true << QStringList{u"sfd.apt"_s, u"pwd.apt"_s}
            << QStringList{u"M:3.0000"_s} << u"T:镇"_s;
    }
    void documents()
    {
        QFETCH(bool, townSite);
        QFETCH(bool, town);
        QFETCH(int, option008);
        QFETCH(bool, sanitation);
        QFETCH(bool, yes);
        QFETCH(QStringList, prints);
        QFETCH(QStringList, sanitationFees);
        QFETCH(QString, settlement);
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedPaidOffice);
        QVERIFY(addDebitCustomer(*t.db()));
        // The flag is written for plain sites too, where it is false in each row.
        QVERIFY(t->exec(u"UPDATE jmda SET jtdtbj = :town WHERE code = '00000125'"_s, {{u"town"_s, town}}));
        // A QVC row in syscs1 is what makes the office a town-and-village site, so it has to be
        // there before the ledger is opened.
        if (townSite)
            QVERIFY(t->exec(u"INSERT INTO syscs1 (bh, name, cs) VALUES ('QVC', '', 0)"_s));
        QVERIFY(t.logIn({{u"C030"_s, AllRights}}));
        // Both options are process-wide globals. They are kept here and restored right after the
        // menu action, before the checks that could leave the function.
        const int keptSwitch = SewageReceiptSwitch;
        const int kept008 = ReceiptOption008;
        SewageReceiptSwitch = 1;
        ReceiptOption008 = option008;
        auto w = t.open<Tyjglfrm>(u"Tyjglfrm"_s);
        w->chk_cbch->setChecked(false);
        w->getda->click();
        QVERIFY(w->cbzl->locate(u"id"_s, 6));
        MessageRecorder m;
        m.answer(yes ? QMessageBox::Yes : QMessageBox::No);
        // Only the sanitation box is set. The sewage box keeps its starting state, and the switch
        // set to 1 above has it ticked.
        ModalAnswer<Tfpzdprtfrm> dialog([&](Tfpzdprtfrm *d) {
            d->CK_wwfd->setChecked(sanitation);
            d->cmd_save->click();
        });
        w->PopupMenu1->findChild<QAction *>(u"prt"_s)->trigger();
        SewageReceiptSwitch = keptSwitch;
        ReceiptOption008 = kept008;
        QVERIFY(dialog.came());
        QVERIFY(m.contains(u"将发票放入打印机内，准备好吗？"_s));
        // The second question needs both option 2 or higher and a ticked box. A ticked box with
        // option 0 must not ask it.
        QCOMPARE(m.contains(u"将卫生费收费单放入打印机内，准备好吗？"_s), option008 >= 2 && sanitation);
        QStringList names, fees;
        for (const Printed &p : printed()) {
            names << p.name;
            // The sewage and sanitation vouchers share this template, so their fees are told apart
            // only by the order of printing.
            if (p.name == u"pwd.apt")
                fees << p.values.value(u"卫生费1"_s, u"-"_s);
        }
        QCOMPARE(names, prints);
        QCOMPARE(fees, sanitationFees);
        // last needs at least one document. The comparison of names above has ensured that, as no
        // row expects an empty list.
        QCOMPARE(printed().last().values.value(u"所属性质"_s, u"-"_s), settlement);
    }

    // The reversal invoice of a void is the reprint's with the amounts negative and its own names.
    void reversalInvoice()
    {
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedPaidOffice);
        // The reprint prints key 002 as 支票, but the reversal is expected to say 现金, so this update
        // shows that the bill's key is not what it prints.
        QVERIFY(t->exec(u"UPDATE cb SET skfsbh = '002' WHERE code = '00000123'"_s));
        // The unit gives the sanitation fee something to show, and the reversal must set it as
        // 卫生费单位, without the numbered names of the reprint.
        QVERIFY(t->exec(u"UPDATE jmda SET qtsf1bz = '户数' WHERE code = '00000123'"_s));
        QVERIFY(t.logIn({{u"C030"_s, AllRights}}));
        auto w = t.open<Tyjglfrm>(u"Tyjglfrm"_s);
        w->chk_cbch->setChecked(false);
        w->getda->click();
        QVERIFY(w->cbzl->locate(u"id"_s, 2));
        MessageRecorder m;
        m.answer(QMessageBox::Yes);
        ModalAnswer<Tyjfpzf1frm> dialog([](Tyjfpzf1frm *d) { d->cmd_save->click(); });
        w->PopupMenu1->findChild<QAction *>(u"N_jzwj"_s)->trigger();
        QVERIFY(dialog.came());
        QCOMPARE(printed().size(), 1);
        const Printed &invoice = printed().first();
        QCOMPARE(invoice.name, u"sfd.apt"_s);
        // A dash means the variable must not be set. Receipt 00000040 holds bills 1 and 2, May and
        // June, so one month's 20 is the current fee and the other's is the amount owed before,
        // both negative.
        const QHash<QString, QString> expected{
            {u"本期水费"_s, u"M:-20.0000"_s},     {u"上月欠交水费"_s, u"M:-20.0000"_s},
            {u"滞纳金"_s, u"M:-3.2000"_s},        {u"卫生费单位1"_s, u"-"_s},
            {u"卫生费单位2"_s, u"-"_s},           {u"所属性质"_s, u"-"_s},
            {u"收款方式"_s, u"T:现金"_s},         {u"流水号"_s, u"T:00000040"_s},
            {u"用水日期(起)"_s, u"D:2024-04-01"_s}, {u"所属月份"_s, u"T:2024.5-2024.6"_s},
            {u"收款员"_s, u"-"_s},                {u"收费员"_s, u"T:测试员"_s}};
        // A QHash has no fixed order, so the key is put into both compared texts to show which
        // entry failed.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(it.key() + u'=' + invoice.values.value(it.key(), u"-"_s), it.key() + u'=' + it.value());
        // Only the presence of the name is checked, not its value.
        QVERIFY(invoice.values.contains(u"卫生费单位"_s));
        // The sign must survive the drawing, not just stand in the variable.
        QVERIFY(!invoice.drawn.filter(u"-20.00"_s).isEmpty());
    }
};

QTEST_MAIN(TestReceiptReprint)
#include "test_receipt_reprint.moc"
