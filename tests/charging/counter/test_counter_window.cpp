// The counter window driven as a cashier drives it: numbers typed, handed over or swiped, the two small
// dialogs, receipts issued through the receipt dialog with their documents recorded, and the card
// reader and customer display through a fake.

#include "charging/counter/counter.h"
#include "charging/counter/counter_windows.h"
#include "charging/counter/counterdialogs.h"
#include "charging/counter/receiptdialog.h"
#include "charging/rules/late_fee.h"
#include "core/session/session.h"
#include "core/settings/systemini.h"
#include "counteroffice.h"
#include "fakedevices.h"
#include "platform/data/clock.h"
#include "platform/data/dialect.h"
#include "platform/report/printhook.h"
#include "platform/report/reportcanvas.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testpaths.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using namespace tapbill;
using namespace tapbill::countertest;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

const QDate kToday(2010, 6, 30);

// A document as it went to the printer: its template, the variables it was given and the texts its
// page shows.
struct PrintedDocument
{
    QString templateName;
    ReportVariables variables;
    QStringList texts;
};
QList<PrintedDocument> g_printed;

FakeCounterDevices *fake(Tqtsffrm *w)
{
    return static_cast<FakeCounterDevices *>(w->devices());
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Types a number into the box and leaves it with Enter, as the cashier does.
void enter(Tqtsffrm *w, const QString &number)
{
    w->code->setFocus();
    typeText(w->code, number);
    QTest::keyClick(w->code, Qt::Key_Return);
    settle();
}

QStringList listed(Tqtsffrm *w)
{
    QStringList codes;
    for (const CounterCustomer &c : w->model().customers())
        codes.append(c.code);
    return codes;
}

QStringList printedTemplates()
{
    QStringList names;
    for (const PrintedDocument &d : g_printed)
        names.append(d.templateName);
    return names;
}

QString billColumn(Database &db, const QString &code, int month, const QString &column)
{
    return db.scalar(u"SELECT "_s + column + u" FROM cb WHERE code = :c AND cmonth = :m"_s,
                     {{u"c"_s, code}, {u"m"_s, month}})
        .toString();
}

qint64 operatorCounter(Database &db, const QString &column)
{
    return db.scalar(u"SELECT "_s + column + u" FROM mmk WHERE dm = 'T0001'"_s).toLongLong();
}

} // namespace

#define OPEN_COUNTER_WINDOW(t, w, rights)                                                                      \
    TAPBILL_OPEN_OFFICE(t, seedCounterOffice);                                                                 \
    QVERIFY(t.logIn({{u"C010"_s, rights}}));                                                                  \
    auto w = t.open<Tqtsffrm>(u"Tqtsffrm"_s);                                                                  \
    QVERIFY(w.get());

class TestCounterWindow : public QObject
{
    Q_OBJECT

    QString m_folder;
    std::unique_ptr<FixedClock> m_clock;

private slots:
    void initTestCase_data() { addDialects(); }
    void initTestCase()
    {
        registerCounterWindows();
        setCounterDevicesFactory([] { return std::make_unique<FakeCounterDevices>(); });
        setPrintHook([](const PrintJob &job) {
            RecordingCanvas canvas;
            job.report.render(canvas);
            g_printed.append({job.templateName, job.report.variables(), canvas.textStrings()});
            return true;
        });
        m_folder = Database::programFolder();
        // The templates as shipped, in reports/ of the program folder.
        Database::setProgramFolder(tapbill::test::sourceDataDir());
        m_clock = std::make_unique<FixedClock>(kToday);
        // The workstation's switches as a System.ini without them reads them.
        MergedPrintFlag = u"0"_s;
        CardChargingFlag = u"0"_s;
    }
    void cleanupTestCase()
    {
        setCounterDevicesFactory({});
        setPrintHook({});
        Database::setProgramFolder(m_folder);
        m_clock.reset();
    }
    void init() { g_printed.clear(); }

    void opening()
    {
        OPEN_COUNTER_WINDOW(t, w, AllRights);
        QCOMPARE(w->windowTitle(), u"营业厅收费"_s);
        for (const char *name : {"code", "L_len", "SpeedButton1", "skfs", "skrq", "hs", "wwf", "pwjehj", "sfjehj",
                                 "cnjehj", "zjehj", "qjke", "bcyc", "bcje", "cmd_sk", "cmd_undo", "cmd_exit", "hprn",
                                 "chk_sksf", "Label16", "cmd_sf", "cmd_readk", "cmd_lcd", "cmd_yejs", "Timer1",
                                 "DBGridEh1", "DBGridEh2"})
            QVERIFY2(w->findChild<QObject *>(QString::fromLatin1(name)), name);
        QCOMPARE(w->cmd_sk->text(), u"收费打单(&P)"_s);
        QVERIFY(w->cmd_sk->isEnabled());
        QVERIFY(!w->cmd_sf->isVisible());
        QCOMPARE(w->skrq->date(), kToday);
        QCOMPARE(w->skfs->keyValue().toString(), u"001"_s);
        QVERIFY(!w->hprn->isChecked()); // prnhd missing reads "0"
        QCOMPARE(w->code->maxLength(), 8);
        QCOMPARE(w->Timer1->interval(), 1000);
        QCOMPARE(w->DBGridEh1->frozenColumns(), 3);
        QCOMPARE(w->DBGridEh2->frozenColumns(), 2);
        QCOMPARE(w->DBGridEh1->columnTitle(3), u"所属月份|年"_s);
        QCOMPARE(w->DBGridEh1->footerText(2), u"合   计"_s);
        QVERIFY(!w->DBGridEh1->isColumnVisible(w->DBGridEh1->columnIndex(u"j1sl"_s)));
        QVERIFY(w->code->hasFocus());
    }

    // 查询 waits for the customer search; once it is offered, the search hands customers over through
    // the counter's side of their interface, numbers as listed (not upper-cased).
    void customerSearch()
    {
        OPEN_COUNTER_WINDOW(t, w, AllRights);
        // The registry outlives the first dialect's run: the search is offered from then on.
        if (!WindowRegistry::instance().isRegistered(u"Tdncxfrm"_s)) {
            QVERIFY(!w->SpeedButton1->isEnabled());
            MessageRecorder m;
            w->SpeedButton1Click();
            QCOMPARE(m.texts(), QStringList{u"用户资料查询不可用，请直接输入用户编号！"_s});
            QVERIFY(listed(w.get()).isEmpty());
            WindowRegistry::instance().add(u"Tdncxfrm"_s, [] { return new QDialog; });
        }
        QVERIFY(w->SpeedButton1->isEnabled());
        MessageRecorder m;
        ModalAnswer<QDialog> search([&](QDialog *d) {
            CounterCustomerSink *counter = dynamic_cast<CounterCustomerSink *>(
                WindowRegistry::instance().window(counterWindowClass()));
            QVERIFY(counter);
            counter->takeCustomerFromSearch(u"00000002"_s);
            counter->takeCustomerFromSearch(u"00000abc"_s);
            counter->takeCustomerFromSearch(u"00000001"_s);
            d->accept();
        });
        w->SpeedButton1->click();
        QVERIFY(search.came());
        QCOMPARE(listed(w.get()), (QStringList{u"00000002"_s, u"00000001"_s}));
        QCOMPARE(m.last(), u"此编号用户资料不存在！"_s);
        QCOMPARE(w->hs->text(), u"2"_s);
    }

    void withoutPrintRight()
    {
        OPEN_COUNTER_WINDOW(t, w, u"run"_s);
        QVERIFY(!w->cmd_sk->isEnabled());
        enter(w.get(), u"1"_s);
        QVERIFY(!w->cmd_sk->isEnabled());
    }

    // Typed numbers are upper-cased and zero-filled; a number handed over by the search is not
    // upper-cased; the messages leave the box empty.
    void numbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("handedOver");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("typed 1") << u"1"_s << false << QString() << QStringList{u"00000001"_s};
        QTest::newRow("typed in lower case") << u"abc"_s << false << QString() << QStringList{u"00000ABC"_s};
        QTest::newRow("handed over in lower case")
            << u"abc"_s << true << u"此编号用户资料不存在！"_s << QStringList{};
        QTest::newRow("handed over") << u"2"_s << true << QString() << QStringList{u"00000002"_s};
        QTest::newRow("unknown") << u"12345"_s << false << u"此编号用户资料不存在！"_s << QStringList{};
        QTest::newRow("nothing owed") << u"4"_s << false << u"此编号无欠交水费！"_s << QStringList{};
    }
    void numbers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, handedOver);
        QFETCH(QString, message);
        QFETCH(QStringList, listed);
        OPEN_COUNTER_WINDOW(t, w, AllRights);
        MessageRecorder m;
        if (handedOver)
            dynamic_cast<CounterCustomerSink *>(w.get())->takeCustomerFromSearch(typed);
        else
            enter(w.get(), typed);
        QCOMPARE(m.last(), message);
        QCOMPARE(::listed(w.get()), listed);
        QVERIFY(w->code->text().isEmpty());
        QVERIFY(w->code->hasFocus());
        QCOMPARE(w->hs->text(), QString::number(listed.size()));
        QCOMPARE(w->Tjmda->recordCount(), listed.size());
    }

    void enteredTwice()
    {
        OPEN_COUNTER_WINDOW(t, w, AllRights);
        MessageRecorder m;
        enter(w.get(), u"1"_s);
        enter(w.get(), u"00000001"_s);
        QCOMPARE(m.last(), u"此编号已输入！"_s);
        QCOMPARE(w->tmpcb->recordCount(), 3);
        QCOMPARE(w->tickCount(), 1);
        QVERIFY(w->Timer1->isActive());
    }

    // A bill paid by bank debit keeps 收费打单 off until 取消; the cashier is told why, and the customer
    // is shown no amount to pay meanwhile.
    void bankBillBlocksPrinting()
    {
        OPEN_COUNTER_WINDOW(t, w, AllRights);
        FakeCounterDevices *devices = fake(w.get());
        enter(w.get(), u"1"_s);
        QCOMPARE(devices->shown.size(), 1);
        MessageRecorder m;
        enter(w.get(), u"3"_s);
        QCOMPARE(listed(w.get()), (QStringList{u"00000001"_s, u"00000003"_s}));
        QVERIFY(!w->cmd_sk->isEnabled());
        QCOMPARE(m.texts(), QStringList{u"编号00000003的水费交费方式为“银行代扣”，不能在营业厅收款，收费打单已停用；"
                                        u"请按“取消”后重新输入！"_s});
        QCOMPARE(devices->shown.size(), 1);
        QCOMPARE(devices->clears, 1);
        // Customers added afterwards are not shown either.
        enter(w.get(), u"2"_s);
        QCOMPARE(m.texts().size(), 1);
        QCOMPARE(devices->shown.size(), 1);
        QCOMPARE(devices->clears, 2);
        w->DBGridEh2->setFocus();
        for (int i = 0; i < 3; ++i)
            w->N1->trigger();
        QVERIFY(listed(w.get()).isEmpty());
        QVERIFY(!w->cmd_sk->isEnabled());
        QCOMPARE(devices->shown.size(), 1);
        const int clears = devices->clears;
        w->cmd_undo->click();
        QVERIFY(w->cmd_sk->isEnabled());
        QCOMPARE(devices->clears, clears + 1);
        enter(w.get(), u"1"_s);
        QCOMPARE(devices->shown.size(), 2);
        QCOMPARE(devices->shown.last(), w->model().displayText(0));
    }

    // The counter opened while its settings could not be read (the late-fee parameters, the cashier's
    // numbers, the collection ways): it says what happened, and the next number typed once the database
    // answers again reads them and is looked up as in a counter opened normally.
    void openedWhileTheSettingsCannotBeRead_data()
    {
        QTest::addColumn<bool>("serverOutOfReach"); // else the parameter table cannot be read
        QTest::addColumn<QString>("opening");       // how a message of the opening begins
        QTest::newRow("parameter table unreadable") << false << u"读取滞纳金参数或收款员票号失败！"_s;
        QTest::newRow("server out of reach") << true << u"与数据库的连接已断开"_s;
    }
    void openedWhileTheSettingsCannotBeRead()
    {
        QFETCH(bool, serverOutOfReach);
        QFETCH(QString, opening);
        if (serverOutOfReach && currentDialect() != Database::Kind::PostgreSQL)
            QSKIP("a server only");
        TAPBILL_OPEN_OFFICE(t, seedCounterOffice);
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        Database &db = *t.db();
        // The amounts a counter opened normally shows.
        CounterModel normal(&db);
        CounterSettings settings;
        settings.operatorCode = u"T0001"_s;
        settings.lateFeeRounding = LateFeeRounding;
        settings.lauto = true;
        normal.setSettings(settings);
        QCOMPARE(normal.open(), QString());
        QCOMPARE(int(normal.lookup(u"00000001"_s).outcome), int(CounterModel::LookupOutcome::Added));
        QVERIFY(normal.totals().cnje > Money());

        // The server's own database: a database cannot refuse connections while one works on it.
        ConnectionParams server = t.database().params();
        if (serverOutOfReach)
            server.database = u"postgres"_s;
        Database admin;
        QVERIFY2(admin.open(server), qPrintable(admin.error().text));
        const QString allow = u"ALTER DATABASE "_s + Dialect::quoteIdentifier(t.database().params().database)
            + u" ALLOW_CONNECTIONS "_s;
        if (serverOutOfReach) {
            // The server ends the session and takes no new one, as while it restarts.
            const QVariant pid = db.scalar(u"SELECT pg_backend_pid()"_s);
            QVERIFY2(admin.exec(allow + u"false"_s), qPrintable(admin.error().text));
            QVERIFY(admin.exec(u"SELECT pg_terminate_backend(:p)"_s, {{u"p"_s, pid}}));
            QTRY_COMPARE(admin.scalar(u"SELECT COUNT(*) FROM pg_stat_activity WHERE pid = :p"_s, {{u"p"_s, pid}}).toInt(),
                         0);
        } else {
            QVERIFY(db.exec(u"ALTER TABLE cnjrq RENAME TO cnjrq_away"_s));
        }
        MessageRecorder m;
        auto w = t.open<Tqtsffrm>(u"Tqtsffrm"_s);
        QVERIFY(w.get());
        const QStringList said = m.texts();
        QVERIFY2(std::any_of(said.cbegin(), said.cend(), [&](const QString &text) { return text.startsWith(opening); }),
                 qPrintable(said.join(u'|')));
        if (serverOutOfReach) {
            // Nothing is blamed on the settings: the connection is what failed.
            QVERIFY(!m.contains(u"读取滞纳金参数或收款员票号失败！"_s));
            QVERIFY(admin.exec(allow + u"true"_s));
        } else {
            QVERIFY(admin.exec(u"ALTER TABLE cnjrq_away RENAME TO cnjrq"_s));
        }
        admin.close();

        m.clear();
        enter(w.get(), u"1"_s);
        QVERIFY2(!m.contains(lateFeeParameterErrorText()), qPrintable(m.texts().join(u'|')));
        QCOMPARE(listed(w.get()), QStringList{u"00000001"_s});
        QCOMPARE(w->model().totals().cnje, normal.totals().cnje);
        QCOMPARE(w->model().totals().zje, normal.totals().zje);
        QCOMPARE(w->model().operatorCounters().lsh, normal.operatorCounters().lsh);
        QCOMPARE(w->skfs->keyValue().toString(), u"001"_s);
        QVERIFY(w->cmd_sk->isEnabled());
    }

    // The grids, the header and the display after two customers.
    void twoCustomers()
    {
        OPEN_COUNTER_WINDOW(t, w, AllRights);
        enter(w.get(), u"7"_s);
        enter(w.get(), u"1"_s);
        const CounterModel &model = w->model();
        QCOMPARE(w->tmpcb->recordCount(), 5);
        QCOMPARE(w->tmpcb->recNo(), 1);
        QCOMPARE(w->Tjmda->recNo(), 2);
        QCOMPARE(w->zjehj->text(), model.totals().zje.toString(2));
        QCOMPARE(w->sfjehj->text(), u"90.00"_s);
        QCOMPARE(w->pwjehj->text(), u"40.00"_s);
        QCOMPARE(w->bcje->text(), model.totals().zje.toString(2));
        QCOMPARE(w->qjke->text(), u"0.00"_s);
        QCOMPARE(w->DBGridEh1->footerText(w->DBGridEh1->columnIndex(u"cbrq"_s)), u"5"_s);
        QCOMPARE(w->DBGridEh1->footerText(w->DBGridEh1->columnIndex(u"sfje"_s)), u"90.00"_s);
        QCOMPARE(w->DBGridEh2->footerText(1), u"2"_s);
        QCOMPARE(fake(w.get())->shown.last(), model.displayText(1));
        QVERIFY(fake(w.get())->shown.last().startsWith(u"共:2户           户名:张三 金额:"_s));
    }

    void periodsToCharge_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("two of five") << u"2"_s << true;
        QTest::newRow("none") << u"0"_s << false;
        QTest::newRow("six") << u"6"_s << false;
    }
    void periodsToCharge()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        OPEN_COUNTER_WINDOW(t, w, AllRights);
        enter(w.get(), u"2"_s);
        const QString total = w->zjehj->text();
        MessageRecorder m;
        ModalAnswer<Tqtqsetfrm> dialog([&](Tqtqsetfrm *d) {
            QCOMPARE(d->code->text(), u"00000002"_s);
            QCOMPARE(d->qfqs->text(), u"5"_s);
            QVERIFY(d->qfqs->isReadOnly());
            QCOMPARE(d->sfqs->text(), u"5"_s);
            retype(d->sfqs, typed);
            d->cmd_save->click();
        });
        w->N3->trigger();
        QVERIFY(dialog.came());
        if (accepted) {
            QVERIFY(m.texts().isEmpty());
            QCOMPARE(w->tmpcb->recordCount(), 2);
            QCOMPARE(w->tmpcb->recNo(), 2);
            QCOMPARE(w->hs->text(), u"1"_s);
            QCOMPARE(w->sfjehj->text(), u"23.00"_s);
            QCOMPARE(fake(w.get())->shown.last(), w->model().displayText(0));
        } else {
            QCOMPARE(m.last(), u"收费期数输入错误！"_s);
            QCOMPARE(w->tmpcb->recordCount(), 5);
            QCOMPARE(w->zjehj->text(), total);
        }
    }

    // The late-fee dialog opens only within the operator's limit; a fixed fee cannot be typed over but
    // 全部取消 clears it; the box takes no negative amount and no third decimal.
    void lateFeeDialog()
    {
        OPEN_COUNTER_WINDOW(t, w, AllRights);
        enter(w.get(), u"7"_s);
        w->tmpcb->setRecNo(1);
        OperatorLateFeeRange = 0;
        {
            ModalAnswer<Tqtsetcnjfrm> refused([](Tqtsetcnjfrm *) {}, AfterAnswer::Close, 300);
            w->DBGridEh1DblClick();
            QTest::qWait(350);
            QVERIFY(!refused.came());
        }
        OperatorLateFeeRange = 100;
        ModalAnswer<Tqtsetcnjfrm> dialog([&](Tqtsetcnjfrm *d) {
            QCOMPARE(d->cnje->text(), u"5.00"_s);
            QVERIFY(d->cnje->isReadOnly());
            d->cmd_prior->click(); // the first period of the customer: stays
            QCOMPARE(d->periodIndex(), 0);
            d->cmd_next->click();
            QCOMPARE(d->periodIndex(), 1);
            QVERIFY(!d->cnje->isReadOnly());
            d->cmd_next->click(); // would leave the customer: taken back
            QCOMPARE(d->periodIndex(), 1);
            retype(d->cnje, u"-1"_s);
            QCOMPARE(d->cnje->text(), u"1"_s);
            retype(d->cnje, u"2.505"_s);
            QCOMPARE(d->cnje->text(), u"2.50"_s);
            QCOMPARE(w->model().periods()[1].cnje, yuan(u"2.5"_s));
            d->cmd_exit->click();
        });
        w->DBGridEh1DblClick();
        QVERIFY(dialog.came());
        QCOMPARE(w->cnjehj->text(), u"7.50"_s);
        QCOMPARE(w->zjehj->text(), u"59.50"_s);
        QCOMPARE(fake(w.get())->shown.last(), w->model().displayText(0));

        ModalAnswer<Tqtsetcnjfrm> clearing([](Tqtsetcnjfrm *d) { d->cmd_all->click(); });
        w->DBGridEh1DblClick();
        QVERIFY(clearing.came());
        QCOMPARE(w->cnjehj->text(), u"0.00"_s);
        QCOMPARE(w->zjehj->text(), u"52.00"_s);
    }

    // 取消此编号全部迟纳金 clears fixed fees too, whatever the operator's limit.
    void cancellingLateFees()
    {
        OPEN_COUNTER_WINDOW(t, w, AllRights);
        enter(w.get(), u"7"_s);
        OperatorLateFeeRange = 0;
        MessageRecorder m;
        m.answer(QMessageBox::No);
        w->N5->trigger();
        QCOMPARE(m.last(), u"是否此编号全部取消迟纳金，确认吗？"_s);
        QVERIFY(w->cnjehj->text() != u"0.00"_s);
        w->N5->trigger();
        QCOMPARE(w->cnjehj->text(), u"0.00"_s);
        QCOMPARE(w->zjehj->text(), u"52.00"_s);
        QCOMPARE(w->model().periods()[0].cnje, Money());
    }

    // 合单打印: three months at equal prices on one receipt, printed with the serial it took; the counter
    // is empty afterwards but its header keeps what was taken.
    void mergedReceipt()
    {
        OPEN_COUNTER_WINDOW(t, w, AllRights);
        QVERIFY(t->exec(u"UPDATE syscs1 SET cs = 1 WHERE bh = '012'"_s));
        w->hprn->setChecked(true);
        enter(w.get(), u"1"_s);
        const QString total = w->zjehj->text();
        ModalAnswer<Tqtsfprtfrm> dialog([&](Tqtsfprtfrm *d) {
            QCOMPARE(d->cxDBTextEdit1->text(), u"3"_s);
            QCOMPARE(d->lsh->text(), u"00000017"_s);
            QCOMPARE(d->sf_no->text(), u"00001000"_s);
            QCOMPARE(d->zje->text(), total);
            QCOMPARE(d->Label1->text(), u"将票据准备好后，按《收款打单》键收款"_s);
            d->cmd_save->click();
        });
        w->cmd_sk->click();
        QVERIFY(dialog.came());
        for (int month = 1; month <= 3; ++month) {
            QCOMPARE(billColumn(*t.db(), u"00000001"_s, month, u"lsh"_s), u"00000017"_s);
            QCOMPARE(billColumn(*t.db(), u"00000001"_s, month, u"sf_no"_s), u"00001000"_s);
            QCOMPARE(billColumn(*t.db(), u"00000001"_s, month, u"wf_no"_s), u"00000500"_s);
            QCOMPARE(billColumn(*t.db(), u"00000001"_s, month, u"yjbz"_s), u"1"_s);
        }
        QCOMPARE(operatorCounter(*t.db(), u"lsh"_s), 18);
        QCOMPARE(printedTemplates(), (QStringList{u"sfd.apt"_s, u"pwd.apt"_s}));
        const PrintedDocument &water = g_printed.first();
        QCOMPARE(water.variables.value(u"流水号"_s).toString(), u"00000017"_s);
        QCOMPARE(water.variables.value(u"所属月份"_s).toString(), u"2010年1月-2010年3月"_s);
        QCOMPARE(water.variables.value(u"水费期数"_s).toLongLong(), 3);
        QVERIFY(water.texts.contains(u"流水号：00000017"_s));
        QVERIFY(water.texts.contains(u"00000001"_s));
        QVERIFY(listed(w.get()).isEmpty());
        QCOMPARE(w->hs->text(), u"0"_s);
        QCOMPARE(w->zjehj->text(), total);
        // The desktop gives the counter back its activation when the dialog goes.
        QVERIFY(activate(w.get()));
        QVERIFY(w->code->hasFocus());
    }

    // A price change from March: two receipts, each with a serial of its own.
    void priceChange()
    {
        OPEN_COUNTER_WINDOW(t, w, AllRights);
        w->hprn->setChecked(true);
        enter(w.get(), u"6"_s);
        ModalAnswer<Tqtsfprtfrm> dialog([&](Tqtsfprtfrm *d) {
            QCOMPARE(d->group().qs, 2);
            d->cmd_save->click();
            QVERIFY(d->isVisible());
            QCOMPARE(d->group().qs, 1);
            QCOMPARE(d->lsh->text(), u"00000018"_s);
            QCOMPARE(d->sf_no->text(), u"00001001"_s);
            d->cmd_save->click();
        });
        w->cmd_sk->click();
        QVERIFY(dialog.came());
        QCOMPARE(billColumn(*t.db(), u"00000006"_s, 2, u"lsh"_s), u"00000017"_s);
        QCOMPARE(billColumn(*t.db(), u"00000006"_s, 3, u"lsh"_s), u"00000018"_s);
        QCOMPARE(billColumn(*t.db(), u"00000006"_s, 3, u"sf_no"_s), u"00001001"_s);
        QCOMPARE(g_printed.size(), 4);
    }

    // A customer whose latest period used tier 2 gets one receipt per period, merged or not; two
    // customers never share a receipt.
    void tiersAndCustomers()
    {
        OPEN_COUNTER_WINDOW(t, w, AllRights);
        w->hprn->setChecked(true);
        enter(w.get(), u"5"_s);
        enter(w.get(), u"1"_s);
        QList<int> sizes;
        ModalAnswer<Tqtsfprtfrm> dialog([&](Tqtsfprtfrm *d) {
            while (d->isVisible() && !d->group().isEmpty()) {
                sizes.append(d->group().qs);
                d->cmd_hand->click();
            }
        });
        w->cmd_sk->click();
        QVERIFY(dialog.came());
        QCOMPARE(sizes, (QList<int>{1, 1, 3}));
        QVERIFY(g_printed.isEmpty());
        QCOMPARE(operatorCounter(*t.db(), u"lsh"_s), 20);
    }

    // 水费票号 changed to match the paper, then 手工开票: no question, no document, the typed number
    // stamped and the counter after it.
    void handWrittenWithTypedNumber()
    {
        OPEN_COUNTER_WINDOW(t, w, AllRights);
        QVERIFY(t->exec(u"UPDATE syscs1 SET cs = 1 WHERE bh = '009'"_s));
        enter(w.get(), u"ABC"_s);
        MessageRecorder m;
        ModalAnswer<Tqtsfprtfrm> dialog([&](Tqtsfprtfrm *d) {
            retype(d->sf_no, u"2000"_s);
            d->cmd_hand->click();
        });
        w->cmd_sk->click();
        QVERIFY(dialog.came());
        QVERIFY(m.texts().isEmpty());
        QVERIFY(g_printed.isEmpty());
        QCOMPARE(billColumn(*t.db(), u"00000ABC"_s, 4, u"sf_no"_s), u"00002000"_s);
        QCOMPARE(operatorCounter(*t.db(), u"sf_no"_s), 2001);
    }

    // No to the invoice question: nothing printed, nothing posted, the dialog stays on the receipt.
    void noToTheQuestion()
    {
        OPEN_COUNTER_WINDOW(t, w, AllRights);
        QVERIFY(t->exec(u"UPDATE syscs1 SET cs = 1 WHERE bh = '009'"_s));
        enter(w.get(), u"ABC"_s);
        MessageRecorder m;
        m.answer(QMessageBox::No);
        ModalAnswer<Tqtsfprtfrm> dialog([&](Tqtsfprtfrm *d) {
            d->cmd_save->click();
            QCOMPARE(m.last(), u"将发票放入打印机内，准备好吗？"_s);
            QVERIFY(d->isVisible());
            QCOMPARE(d->code->text(), u"00000ABC"_s);
            d->cmd_exit->click();
        });
        w->cmd_sk->click();
        QVERIFY(dialog.came());
        QVERIFY(g_printed.isEmpty());
        QCOMPARE(billColumn(*t.db(), u"00000ABC"_s, 4, u"yjbz"_s), u"0"_s);
        QCOMPARE(operatorCounter(*t.db(), u"lsh"_s), 17);
        QCOMPARE(listed(w.get()), QStringList{u"00000ABC"_s});
    }

    // 'DSG': one click issues every receipt and closes; labels from the reading date.
    void oneClickAtDsgSites()
    {
        OPEN_COUNTER_WINDOW(t, w, AllRights);
        QVERIFY(t->exec(u"INSERT INTO syscs1 (bh, name, cs) VALUES ('DSG', '', 0)"_s));
        w->hprn->setChecked(true);
        enter(w.get(), u"1"_s);
        enter(w.get(), u"ABC"_s);
        int clicks = 0;
        ModalAnswer<Tqtsfprtfrm> dialog([&](Tqtsfprtfrm *d) {
            ++clicks;
            d->cmd_save->click();
            QVERIFY(!d->isVisible());
        });
        w->cmd_sk->click();
        QVERIFY(dialog.came());
        QCOMPARE(clicks, 1);
        QCOMPARE(printedTemplates(), (QStringList{u"sfd.apt"_s, u"pwd.apt"_s, u"sfd.apt"_s, u"pwd.apt"_s}));
        QCOMPARE(g_printed[0].variables.value(u"所属月份"_s).toString(), u"2009年12月-2010年02月"_s);
        QCOMPARE(g_printed[2].variables.value(u"流水号"_s).toString(), u"00000018"_s);
        QCOMPARE(billColumn(*t.db(), u"00000ABC"_s, 4, u"yjbz"_s), u"1"_s);
    }

    // A bill paid at another workstation after the lookup: the receipt is not posted, nothing prints,
    // the customer leaves the counter and the next receipt is offered.
    void settledElsewhere()
    {
        OPEN_COUNTER_WINDOW(t, w, AllRights);
        w->hprn->setChecked(true);
        enter(w.get(), u"1"_s);
        enter(w.get(), u"ABC"_s);
        Database other;
        QVERIFY(other.open(t.database().params()));
        QVERIFY(other.exec(u"UPDATE cb SET yjbz = '1' WHERE code = '00000001' AND cmonth = 3"_s));
        other.close();
        MessageRecorder m;
        ModalAnswer<Tqtsfprtfrm> dialog([&](Tqtsfprtfrm *d) {
            d->cmd_save->click();
            QCOMPARE(m.last(), u"编号00000001的水费已在其他地方收取，本张收据未收款，请重新输入此编号！"_s);
            QVERIFY(g_printed.isEmpty());
            QCOMPARE(d->code->text(), u"00000ABC"_s);
            QCOMPARE(d->lsh->text(), u"00000017"_s);
        });
        w->cmd_sk->click();
        QVERIFY(dialog.came());
        QCOMPARE(listed(w.get()), QStringList{u"00000ABC"_s});
        QCOMPARE(w->hs->text(), u"1"_s);
        QCOMPARE(billColumn(*t.db(), u"00000001"_s, 1, u"yjbz"_s), u"0"_s);
        QCOMPARE(operatorCounter(*t.db(), u"lsh"_s), 17);
        QCOMPARE(fake(w.get())->shown.last(), w->model().displayText(0));
    }

    // The dialog opens on 收款打单, and Enter there collects as a click does.
    void enterCollects()
    {
        OPEN_COUNTER_WINDOW(t, w, AllRights);
        enter(w.get(), u"ABC"_s);
        bool onSave = false;
        ModalAnswer<Tqtsfprtfrm> dialog([&](Tqtsfprtfrm *d) {
            onSave = d->focusWidget() == d->cmd_save;
            QTest::keyClick(d->cmd_save, Qt::Key_Return);
        });
        w->cmd_sk->click();
        QVERIFY(dialog.came());
        QVERIFY(onSave);
        QCOMPARE(billColumn(*t.db(), u"00000ABC"_s, 4, u"yjbz"_s), u"1"_s);
        QCOMPARE(printedTemplates(), (QStringList{u"sfd.apt"_s, u"pwd.apt"_s}));
    }

    // A template that cannot be opened: nothing of the receipt is posted.
    void missingTemplate()
    {
        OPEN_COUNTER_WINDOW(t, w, AllRights);
        enter(w.get(), u"ABC"_s);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(u"reports"_s));
        QVERIFY(QFile::copy(tapbill::test::sourcePath(QStringLiteral("data/reports/sfd.apt")), dir.filePath(u"reports/sfd.apt"_s)));
        Database::setProgramFolder(dir.path());
        MessageRecorder m;
        ModalAnswer<Tqtsfprtfrm> dialog([&](Tqtsfprtfrm *d) { d->cmd_save->click(); });
        w->cmd_sk->click();
        Database::setProgramFolder(tapbill::test::sourceDataDir());
        QVERIFY(dialog.came());
        QVERIFY(m.last().contains(u"pwd.apt"_s));
        QVERIFY(g_printed.isEmpty());
        QCOMPARE(billColumn(*t.db(), u"00000ABC"_s, 4, u"yjbz"_s), u"0"_s);
        QCOMPARE(operatorCounter(*t.db(), u"lsh"_s), 17);
    }

    // The dialog closed after one of two customers was paid: the counter holds the other one with his
    // own sums.
    void partialPayment()
    {
        OPEN_COUNTER_WINDOW(t, w, AllRights);
        w->hprn->setChecked(true);
        enter(w.get(), u"1"_s);
        enter(w.get(), u"ABC"_s);
        ModalAnswer<Tqtsfprtfrm> dialog([&](Tqtsfprtfrm *d) {
            d->cmd_hand->click();
            d->cmd_exit->click();
        });
        w->cmd_sk->click();
        QVERIFY(dialog.came());
        QCOMPARE(listed(w.get()), QStringList{u"00000ABC"_s});
        QCOMPARE(w->hs->text(), u"1"_s);
        QCOMPARE(w->zjehj->text(), w->model().customers()[0].zje.toString(2));
        QCOMPARE(w->tmpcb->recordCount(), 1);
        QCOMPARE(fake(w.get())->shown.last(), w->model().displayText(0));
        QVERIFY(w->Timer1->isActive());
    }

    // The card reader's answers.
    void cardResults_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("read") << 1 << QString() << u"请刷卡"_s << true << QStringList{u"00000001"_s};
        QTest::newRow("Esc on the reader") << -5 << QString() << QString() << true << QStringList{};
        QTest::newRow("failed read") << -4 << u"读卡错误！"_s << u"读卡错误"_s << true << QStringList{};
        QTest::newRow("port cannot be opened") << -1 << u"磁卡读写器连接的串口打不开！"_s << u"串口打不开"_s << false
                                               << QStringList{};
        QTest::newRow("garbage") << -2 << QString() << u"请刷卡"_s << true << QStringList{};
    }
    void cardResults()
    {
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(QString, status);
        QFETCH(bool, ticked);
        QFETCH(QStringList, listed);
        OPEN_COUNTER_WINDOW(t, w, AllRights);
        CardReaderPort = u"COM4"_s;
        w->chk_sksf->setChecked(true);
        // Active as on a desktop, so that ticking the box puts the focus into the number box.
        QVERIFY(activate(w.get()));
        QVERIFY(w->code->hasFocus());
        QCOMPARE(w->Label16->text(), u"请刷卡"_s);
        QVERIFY(w->Timer1->isActive());
        w->Timer1Timer();
        QCOMPARE(fake(w.get())->reads, QStringList{u"COM4"_s});
        QVERIFY(!w->Timer1->isActive());
        MessageRecorder m;
        fake(w.get())->answer(result, result == 1 ? u" 00000001 "_s : QString());
        settle();
        QCOMPARE(m.last(), message);
        QCOMPARE(w->chk_sksf->isChecked(), ticked);
        QCOMPARE(::listed(w.get()), listed);
        if (result == 1)
            QVERIFY(w->code->hasFocus()); // back for the next customer
        else
            QCOMPARE(w->Label16->text(), status);
        if (result == -5) {
            QCOMPARE(w->tickCount(), 1);
            QVERIFY(!w->Timer1->isActive());
        }
    }

    // Esc, a typed key, 取消 and the receipt dialog: a waiting read is cancelled and none starts meanwhile.
    void cancellingARead()
    {
        OPEN_COUNTER_WINDOW(t, w, AllRights);
        FakeCounterDevices *devices = fake(w.get());
        w->chk_sksf->setChecked(true);
        settle();
        w->Timer1Timer();
        QVERIFY(devices->isReading());
        QTest::keyClick(w->code, Qt::Key_Escape);
        QCOMPARE(devices->cancels, 1);
        QVERIFY(w->isVisible());
        QVERIFY(w->Label16->text().isEmpty());
        QVERIFY(!w->Timer1->isActive());
        QCOMPARE(w->tickCount(), 1);

        w->cmd_readk->click();
        QVERIFY(devices->isReading());
        QTest::keyClick(w->code, Qt::Key_1);
        QCOMPARE(devices->cancels, 2);
        QCOMPARE(w->code->text(), u"1"_s);

        w->code->clear();
        w->cmd_readk->click();
        w->chk_sksf->setChecked(false);
        QCOMPARE(devices->cancels, 3);

        w->chk_sksf->setChecked(true);
        enter(w.get(), u"ABC"_s);
        w->cmd_readk->click();
        QVERIFY(devices->isReading());
        ModalAnswer<Tqtsfprtfrm> dialog([&](Tqtsfprtfrm *) {
            const int reads = int(devices->reads.size());
            w->Timer1Timer();
            w->cmd_readk->click();
            QCOMPARE(devices->reads.size(), reads);
        });
        w->cmd_sk->click();
        QVERIFY(dialog.came());
        QCOMPARE(devices->cancels, 4);
    }

    // Closing clears the display.
    void closing()
    {
        OPEN_COUNTER_WINDOW(t, w, AllRights);
        enter(w.get(), u"1"_s);
        FakeCounterDevices *devices = fake(w.get());
        const int clears = devices->clears;
        w->cmd_exit->click();
        QCOMPARE(devices->clears, clears + 1); // the window goes once events are processed
        QTRY_VERIFY(!w.get());
    }
};

QTEST_MAIN(TestCounterWindow)
#include "test_counter_window.moc"
