// Every window of the menu on the office's screens: the working windows in the main window of a
// 1024 × 768 screen, as they open and maximised, and the dialogs on an 800 × 600 screen, those of the
// menu and those the working windows open from their buttons. Each shows every box, button and caption
// whole, none on another, without the work area's scroll bars; and the main window takes the size of
// whichever screen it is put on. The windows of their own (the dialogs) are checked offscreen and
// again on a real X server whose window manager frames them only after they show
// (with-window-manager.sh), there on the server's screens, one or two.

#include "charging/charging_windows.h"
#include "charging/counter/counteroffice.h"
#include "charging/counter/fakedevices.h"
#include "core/mainwindow/mainwindow.h"
#include "core/mainwindow/menutable.h"
#include "core/startup/startupsequence.h"
#include "core/session/session.h"
#include "core/windows/waitform.h"
#include "customers/customers_windows.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "reading/reading_windows.h"
#include "reports/reports_windows.h"
#include "support/layoutcheck.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/officefixture.h"
#include "support/testpaths.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// The screens: the smallest the working windows are used on, and the one the dialogs must fit.
const QSize kWindowScreen(1024, 768);
const QSize kDialogScreen(800, 600);

QString sizeText(const QSize &s)
{
    return u"%1×%2"_s.arg(s.width()).arg(s.height());
}

// How far a rectangle reaches out of an area on each side it does: "17 px below, 2 px to the right".
QString overhangText(const QRect &r, const QRect &area)
{
    QStringList sides;
    const auto side = [&](int px, const QString &where) {
        if (px > 0)
            sides << u"%1 px %2"_s.arg(px).arg(where);
    };
    side(area.left() - r.left(), u"to the left"_s);
    side(area.top() - r.top(), u"above"_s);
    side(r.right() - area.right(), u"to the right"_s);
    side(r.bottom() - area.bottom(), u"below"_s);
    return sides.join(u", "_s);
}

// Closes every modal window that comes up while it lives, after handing it to `look`: the window
// a menu item opens modally, and whatever such a window opens on its way up (but the busy window).
class ModalWatch
{
public:
    explicit ModalWatch(std::function<void(QWidget *)> look)
        : m_look(std::move(look))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { poll(); });
        m_timer.start();
    }

private:
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        // The busy window of a long read goes when the read is done; closing it would stop the read.
        if (!w || w == m_last || qobject_cast<Twaitform *>(w))
            return;
        m_last = w;
        QPointer<QWidget> guard(w);
        settle();
        if (!guard)
            return;
        m_look(guard);
        if (guard && guard->isVisible())
            dismissModal(guard);
    }

    std::function<void(QWidget *)> m_look;
    QPointer<QWidget> m_last;
    QTimer m_timer;
};

// A window that would like one size and whose layout needs another, which it knows only once it shows
// (as a real window's layout grows when the style and the program's font reach its controls).
template<class Base>
class ProbeWindow : public Base
{
public:
    ProbeWindow(const QSize &likes, const QSize &needs)
        : m_likes(likes)
        , m_needs(needs)
        , m_box(new QLabel(u"数据"_s, this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_box);
        this->setWindowTitle(u"试验窗口"_s);
    }
    QSize sizeHint() const override { return m_likes; }

protected:
    void showEvent(QShowEvent *event) override
    {
        m_box->setMinimumSize(m_needs);
        Base::showEvent(event);
    }

private:
    QSize m_likes;
    QSize m_needs;
    QLabel *m_box;
};

// The main window filling the free area of a screen, as the program maximises it there.
void putOn(Tmainform &main, const QScreen *screen)
{
    const QRect area = screen->availableGeometry();
    main.move(area.topLeft());
    main.resize(area.size());
}

// The screens by their size, the primary one first: "800×600", or "800×600 + 1024×768".
QString screensText()
{
    QStringList sizes;
    for (const QScreen *screen : QGuiApplication::screens())
        sizes << sizeText(screen->availableGeometry().size());
    return sizes.join(u" + "_s);
}

// The faults of a working window in the main window's work area, in the state it is in now.
QStringList childFaults(Tmainform &main, QWidget *w, const QString &state)
{
    QStringList faults;
    const QString caption = w->windowTitle().trimmed();
    const auto add = [&](const QString &fault) { faults << u"%1 (%2): %3"_s.arg(caption, state, fault); };
    if (main.size() != kWindowScreen)
        add(u"the main window is %1 on a %2 screen"_s.arg(sizeText(main.size()), sizeText(kWindowScreen)));
    QMdiArea *area = main.mdiArea();
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    if (area->horizontalScrollBar()->isVisible() || area->verticalScrollBar()->isVisible())
        add(u"the work area scrolls: the window lies at %1 in a work area of %2"_s.arg(
            rectText(sub ? sub->geometry() : w->geometry()), sizeText(area->viewport()->size())));
    const QSize least = w->minimumSizeHint();
    if (w->width() < least.width() || w->height() < least.height())
        add(u"%1, smaller than its layout needs (%2)"_s.arg(sizeText(w->size()), sizeText(least)));
    if (visibleControls(w).isEmpty())
        add(u"shows no control"_s);
    for (const QString &fault : layoutFaults(w))
        add(fault);
    return faults;
}

// A window with its title bar and borders, as the window system has them now (the widget keeps what it
// was told at its last move).
QRect withFrame(const QWidget *w)
{
    return w->windowHandle() ? w->windowHandle()->frameGeometry() : w->frameGeometry();
}

bool framed(const QWidget *w)
{
    return withFrame(w) != w->geometry();
}

QRect freeAreaOf(const QWidget *w)
{
    return (w->screen() ? w->screen() : QGuiApplication::primaryScreen())->availableGeometry();
}

// A window manager frames a window, and may move and size it, after it shows; the offscreen platform
// frames it at once. Waits (boundedly) till the window is framed and lies on its screen, or cannot, then
// lets what follows from there come, so that what is checked is the window as the operator sees it.
void waitForTheWindowManager(QWidget *w)
{
    QPointer<QWidget> guard(w);
    QTest::qWaitFor(
        [&] {
            if (!guard)
                return true;
            const QRect area = freeAreaOf(guard);
            const QSize frame = withFrame(guard).size() - guard->size();
            const QSize least = guard->minimumSizeHint() + frame;
            return framed(guard)
                && (area.contains(withFrame(guard)) || least.width() > area.width()
                    || least.height() > area.height());
        },
        5000);
    if (QGuiApplication::platformName() != u"offscreen")
        QTest::qWait(100);
}

// The faults of a window of its own (a dialog) on the screen it opened on.
QStringList windowFaults(QWidget *w, const QString &state)
{
    QStringList faults;
    const QString caption = w->windowTitle().trimmed();
    const auto add = [&](const QString &fault) { faults << u"%1 (%2): %3"_s.arg(caption, state, fault); };
    QPointer<QWidget> guard(w);
    waitForTheWindowManager(w);
    if (!guard)
        return {caption + u" closed by itself"_s};
    const QRect screen = freeAreaOf(w);
    // With its title bar and borders.
    const QRect at = withFrame(w);
    if (!screen.contains(at))
        add(u"lies at %1 with its frame, %2 off the %3 screen"_s.arg(rectText(at), overhangText(at, screen),
                                                                     sizeText(screen.size())));
    if (!framed(w))
        add(u"has no frame"_s);
    const QSize least = w->minimumSizeHint();
    if (w->width() < least.width() || w->height() < least.height())
        add(u"%1, smaller than its layout needs (%2)"_s.arg(sizeText(w->size()), sizeText(least)));
    if (visibleControls(w).isEmpty())
        add(u"shows no control"_s);
    for (const QString &fault : layoutFaults(w, screen))
        add(fault);
    return faults;
}

// A dialog a working window opens from its buttons: the menu item that opens the window, what the
// operator does there first (may be empty) and the click that brings the dialog up. Each answers
// whether it found what it clicks.
using OperatorStep = std::function<bool(QWidget *)>;
struct WindowDialog
{
    QString item;
    const char *dialog; // its class
    OperatorStep before;
    OperatorStep open;
};

OperatorStep click(const QString &button)
{
    return [button](QWidget *w) {
        auto *b = w->findChild<QAbstractButton *>(button);
        if (!b || !b->isEnabled())
            return false;
        b->click();
        return true;
    };
}

OperatorStep trigger(const QString &action)
{
    return [action](QWidget *w) {
        auto *a = w->findChild<QAction *>(action);
        if (!a || !a->isEnabled())
            return false;
        a->trigger();
        return true;
    };
}

// A grouped report filled by its first kind.
bool runFirstKind(QWidget *w)
{
    auto *kind = w->findChild<DbLookupComboBox *>(u"repname"_s);
    if (!kind)
        return false;
    kind->setKeyValue(1);
    return click(u"cmd_run"_s)(w);
}

// The counter holding the first customer's periods, the number typed and Enter pressed.
bool takeFirstCustomer(QWidget *w)
{
    auto *box = w->findChild<QLineEdit *>(u"code"_s);
    auto *periods = w->findChild<DataGrid *>(u"DBGridEh1"_s);
    if (!box || !periods)
        return false;
    box->setFocus();
    typeText(box, u"1"_s);
    QTest::keyClick(box, Qt::Key_Return);
    settle();
    return periods->model() && periods->model()->rowCount() > 0;
}

OperatorStep doubleClickFirstRow(const QString &grid)
{
    return [grid](QWidget *w) {
        auto *g = w->findChild<DataGrid *>(grid);
        if (!g || !g->model())
            return false;
        for (int column = 0; column < g->model()->columnCount(); ++column) {
            const QRect cell = g->visualRect(g->model()->index(0, column));
            if (!cell.isEmpty() && g->viewport()->rect().contains(cell.center())) {
                QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
                return true;
            }
        }
        return false;
    };
}

const QList<std::pair<const char *, WindowDialog>> &windowDialogs()
{
    static const QList<std::pair<const char *, WindowDialog>> dialogs{
        {"report preview", {u"已收水费日报表"_s, "tapbill::ReportPreviewDialog", runFirstKind, click(u"SpeedButton1"_s)}},
        {"report designer", {u"已收水费日报表"_s, "tapbill::ReportDesigner", runFirstKind, click(u"SpeedButton4"_s)}},
        {"record editor", {u"用户档案资料管理"_s, "tapbill::Tdneditfrm", {}, click(u"cmd_new"_s)}},
        {"change register", {u"换表记录管理"_s, "tapbill::Thbeditfrm", {}, click(u"cmd_new"_s)}},
        {"find", {u"用户档案资料管理"_s, "tapbill::TFindPublicForm", {}, click(u"cmd_find"_s)}},
        {"filter", {u"用户档案资料管理"_s, "tapbill::TFilterPublicForm", {}, click(u"cmd_Filter"_s)}},
        {"counter receipt", {u"营业厅收费作业"_s, "tapbill::Tqtsfprtfrm", takeFirstCustomer, click(u"cmd_sk"_s)}},
        {"counter periods", {u"营业厅收费作业"_s, "tapbill::Tqtqsetfrm", takeFirstCustomer, trigger(u"N3"_s)}},
        {"counter late fee",
         {u"营业厅收费作业"_s, "tapbill::Tqtsetcnjfrm", takeFirstCustomer, doubleClickFirstRow(u"DBGridEh1"_s)}},
        {"counter customer search", {u"营业厅收费作业"_s, "tapbill::Tdncxfrm", {}, click(u"SpeedButton1"_s)}},
    };
    return dialogs;
}

} // namespace

class TestMenuWindowLayout : public QObject
{
    Q_OBJECT

    std::unique_ptr<OfficeFixture> m_office;
    QFont m_font;
    QString m_folder;

public:
    // The offscreen platform's screen is 800 × 800 unless told otherwise: it is given the dialogs'
    // screen, on which they open and maximise. (Before the application is made.)
    static void initMain()
    {
        static QTemporaryDir folder;
        if (qgetenv("QT_QPA_PLATFORM") != "offscreen" || !folder.isValid())
            return;
        QFile config(folder.filePath(u"screen.json"_s));
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write(u"{\"screens\": [{\"name\": \"office\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                     u"\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}"_s
                         .arg(kDialogScreen.width())
                         .arg(kDialogScreen.height())
                         .toUtf8());
        config.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    }

private slots:
    void initTestCase()
    {
        // The dialogs open, and maximise, on the small screen (initMain()), or the X server's.
        if (QGuiApplication::platformName() == u"offscreen")
            QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), kDialogScreen);
        registerCoreWindows();
        registerCustomerWindows();
        registerReadingWindows();
        registerChargingWindows();
        registerReportWindows();
        setCounterDevicesFactory([] { return std::make_unique<countertest::FakeCounterDevices>(); });
        // The program's font, as it sets it on starting: the widths depend on it.
        m_font = QApplication::font();
        QApplication::setFont(QFont(u"AR PL UMing CN"_s, 9));
        // The print templates and exchange files the windows load on opening.
        m_folder = Database::programFolder();
        Database::setProgramFolder(sourceDataDir());

        // One office, its supervisor holding every right there is.
        m_office = std::make_unique<OfficeFixture>(Database::Kind::SQLite);
        QVERIFY2(m_office->isValid(), qPrintable(m_office->failure()));
        QHash<QString, QString> rights;
        QSqlQuery names;
        QVERIFY(m_office->db()->exec(u"SELECT pename FROM pn"_s, {}, &names));
        while (names.next())
            rights.insert(names.value(0).toString().trimmed(), AllRights);
        QVERIFY(!rights.isEmpty());
        // Customers with unpaid bills, for the counter and the lists.
        QVERIFY2(countertest::seedCounterOffice(*m_office->db()), qPrintable(m_office->db()->error().text));
        QVERIFY2(m_office->logIn(rights, u"00001"_s), qPrintable(m_office->failure()));
    }
    void cleanupTestCase()
    {
        m_office.reset();
        Database::setProgramFolder(m_folder);
        QApplication::setFont(m_font);
        setCounterDevicesFactory({});
    }

    // Put on another screen, the main window takes its size, whatever size it had before, and its
    // own panels show whole.
    void mainWindowOnEachScreen_data()
    {
        QTest::addColumn<QSize>("before");
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1024 × 768 to 800 × 600") << kWindowScreen << kDialogScreen;
        QTest::newRow("1280 × 1024 to 800 × 600") << QSize(1280, 1024) << kDialogScreen;
        QTest::newRow("1280 × 1024 to 1024 × 768") << QSize(1280, 1024) << kWindowScreen;
        QTest::newRow("800 × 600 to 1024 × 768") << kDialogScreen << kWindowScreen;
    }
    void mainWindowOnEachScreen()
    {
        QFETCH(QSize, before);
        QFETCH(QSize, screen);
        Tmainform main;
        main.setAskBeforeExit(false);
        main.setLoginDate(u"2024-03-05"_s);
        main.setOperatorName(u"系统管理员"_s);
        main.resize(before);
        QVERIFY(activate(&main));
        settle();
        main.resize(screen);
        settle();
        QCOMPARE(main.size(), screen);
        // The first status panel follows the window's width, both ways; the operator's still shows.
        QCOMPARE(main.statusPanel(0)->width(), screen.width() - 400);
        QVERIFY(!shown(main.statusPanel(3)).isEmpty());
        // The tool panel and the status panels but the last, which is cut at the window's edge rather
        // than widen it.
        QList<QWidget *> controls = visibleControls(main.Panel1);
        for (int i = 0; i < 3; ++i)
            controls << main.statusPanel(i);
        const QStringList faults = layoutFaults(controls);
        QVERIFY2(faults.isEmpty(), qPrintable(u"\n"_s + faults.join(u'\n')));
    }

    // However large a working window would like to be, it opens no smaller than its layout needs and,
    // where that leaves room, within the work area.
    void childWindowOpensWithinTheWorkArea_data()
    {
        QTest::addColumn<QSize>("likes");
        QTest::addColumn<QSize>("needs");
        QTest::newRow("likes less than it needs") << QSize(300, 200) << QSize(700, 450);
        QTest::newRow("likes more than the work area") << QSize(1500, 1000) << QSize(300, 200);
        QTest::newRow("fits as it likes") << QSize(400, 300) << QSize(200, 100);
        QTest::newRow("needs more than the work area") << QSize(300, 200) << QSize(1200, 300);
    }
    void childWindowOpensWithinTheWorkArea()
    {
        QFETCH(QSize, likes);
        QFETCH(QSize, needs);
        Tmainform main;
        main.setAskBeforeExit(false);
        main.resize(kWindowScreen);
        QVERIFY(activate(&main));
        WindowRegistry::instance().add(u"Tprobefrm"_s, [=] { return new ProbeWindow<QWidget>(likes, needs); });
        QVERIFY(ShowChildForm(u"Tprobefrm"_s));
        QPointer<QWidget> w = WindowRegistry::instance().window(u"Tprobefrm"_s);
        QVERIFY(w);
        const auto gone = qScopeGuard([&] { delete w.data(); });
        settle();
        const QSize area = main.mdiArea()->viewport()->size();
        QVERIFY2(w->width() >= w->minimumSizeHint().width() && w->height() >= w->minimumSizeHint().height(),
                 qPrintable(sizeText(w->size())));
        auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        QVERIFY(sub);
        if (sub->minimumSizeHint().width() <= area.width())
            QVERIFY2(QRect(QPoint(), area).contains(sub->geometry()), qPrintable(rectText(sub->geometry())));
        if (likes.width() < area.width() && needs.width() < likes.width())
            QCOMPARE(w->size(), likes);
    }

    // A window of its own opened modally (a dialog, or a working window shown as one) opens on the
    // screen, whatever size it was given, and no smaller than its layout needs.
    void modalWindowOpensOnTheScreen_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QSize>("given");
        QTest::addColumn<QSize>("needs");
        QTest::newRow("dialog larger than the screen") << true << QSize(1200, 760) << QSize(300, 200);
        QTest::newRow("window larger than the screen") << false << QSize(1200, 760) << QSize(300, 200);
        QTest::newRow("dialog that fits") << true << QSize(500, 400) << QSize(300, 200);
        QTest::newRow("dialog needing more than the screen") << true << QSize(500, 400) << QSize(900, 300);
    }
    void modalWindowOpensOnTheScreen()
    {
        QFETCH(bool, dialog);
        QFETCH(QSize, given);
        QFETCH(QSize, needs);
        WindowRegistry::instance().add(u"Tprobedlg"_s, [=]() -> QWidget * {
            QWidget *w = dialog ? static_cast<QWidget *>(new ProbeWindow<QDialog>(given, needs))
                                : new ProbeWindow<QWidget>(given, needs);
            w->resize(given);
            return w;
        });
        QRect screen;
        QSize opened;
        QRect framed;
        QSize least;
        {
            ModalWatch watch([&](QWidget *w) {
                waitForTheWindowManager(w);
                screen = freeAreaOf(w);
                opened = w->size();
                framed = withFrame(w);
                least = w->minimumSizeHint();
            });
            ShowModalForm(u"Tprobedlg"_s);
        }
        delete WindowRegistry::instance().window(u"Tprobedlg"_s);
        QVERIFY(opened.isValid());
        QVERIFY2(opened.width() >= least.width() && opened.height() >= least.height(), qPrintable(sizeText(opened)));
        if (least.width() <= screen.width())
            QVERIFY2(screen.contains(framed),
                     qPrintable(u"%1, %2 off the screen"_s.arg(rectText(framed), overhangText(framed, screen))));
        if (given.width() <= screen.width() && given.width() >= least.width())
            QCOMPARE(opened, given);
    }

    // A window of its own opened by anything else than the registry (a dialog's own exec(), show()) opens
    // on the screen as well: no larger than its free area, no smaller than its layout needs, and moved
    // in where it was put partly off it; one that fits where it was put stays there at its size.
    void ownWindowOpensOnTheScreen_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QSize>("given");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QSize>("needs");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("dialog larger than the screen")
            << true << QSize(1100, 760) << QPoint(0, 0) << QSize(300, 200) << false;
        QTest::newRow("window larger than the screen")
            << false << QSize(900, 700) << QPoint(50, 40) << QSize(300, 200) << false;
        QTest::newRow("dialog the screen's size") << true << QSize(800, 600) << QPoint(0, 0) << QSize(300, 200) << false;
        QTest::newRow("dialog partly off to the right and below")
            << true << QSize(400, 300) << QPoint(600, 450) << QSize(300, 200) << false;
        QTest::newRow("window partly off to the left and above")
            << false << QSize(400, 300) << QPoint(-150, -100) << QSize(300, 200) << false;
        QTest::newRow("dialog needing more than it was given, near the edge")
            << true << QSize(300, 200) << QPoint(500, 300) << QSize(600, 400) << false;
        QTest::newRow("dialog that fits where it was put")
            << true << QSize(400, 300) << QPoint(100, 80) << QSize(300, 200) << false;
        // Maximised as it is made, as 操作员权限管理 is.
        QTest::newRow("window maximising itself, wider than the screen")
            << false << QSize(860, 560) << QPoint(100, 60) << QSize(300, 200) << true;
        QTest::newRow("dialog maximising itself") << true << QSize(500, 400) << QPoint(100, 80) << QSize(300, 200)
                                                  << true;
    }
    void ownWindowOpensOnTheScreen()
    {
        QFETCH(bool, dialog);
        QFETCH(QSize, given);
        QFETCH(QPoint, at);
        QFETCH(QSize, needs);
        QFETCH(bool, maximised);
        std::unique_ptr<QWidget> w;
        if (dialog)
            w = std::make_unique<ProbeWindow<QDialog>>(given, needs);
        else
            w = std::make_unique<ProbeWindow<QWidget>>(given, needs);
        w->resize(given);
        w->move(at);
        if (maximised)
            w->setWindowState(Qt::WindowMaximized);
        w->show();
        settle();
        waitForTheWindowManager(w.get());
        // Where it was put with its frame, which is known only once it shows.
        const QRect placed(at, given + (withFrame(w.get()).size() - w->size()));
        // (Where there are several screens, the window manager may put it on another one.)
        const QRect screen = freeAreaOf(w.get());
        const QRect opened = withFrame(w.get());
        QVERIFY2(screen.contains(opened),
                 qPrintable(u"%1, %2 off the screen"_s.arg(rectText(opened), overhangText(opened, screen))));
        QCOMPARE(w->isMaximized(), maximised);
        const QSize least = w->minimumSizeHint();
        QVERIFY2(w->width() >= least.width() && w->height() >= least.height(), qPrintable(sizeText(w->size())));
        if (!maximised && screen.contains(placed) && given.expandedTo(least) == given) {
            QCOMPARE(opened.topLeft(), at);
            QCOMPARE(w->size(), given);
        }
    }

    // A dialog opens over its parent, on the parent's screen, as large as it asks where that screen
    // leaves room and fitted to it where not, whichever screen the dialog lay on before it showed.
    void dialogOnItsParentsScreen_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QSize>("given");
        const QList<QScreen *> screens = QGuiApplication::screens();
        for (qsizetype i = 0; i < screens.size(); ++i) {
            const QString size = sizeText(screens[i]->availableGeometry().size());
            QTest::addRow("%s of %s, a dialog larger than 800×600", qPrintable(size), qPrintable(screensText()))
                << int(i) << QSize(900, 700);
            QTest::addRow("%s of %s, a dialog that fits", qPrintable(size), qPrintable(screensText()))
                << int(i) << QSize(500, 400);
        }
    }
    void dialogOnItsParentsScreen()
    {
        QFETCH(int, screen);
        QFETCH(QSize, given);
        const QScreen *on = QGuiApplication::screens().value(screen);
        QVERIFY(on);
        const QRect area = on->availableGeometry();
        QWidget main;
        main.setWindowTitle(u"主窗口"_s);
        main.move(area.topLeft());
        main.resize(area.size());
        QVERIFY(activate(&main));
        waitForTheWindowManager(&main);
        QCOMPARE(main.screen(), on);

        ProbeWindow<QDialog> dialog(given, QSize(300, 200));
        dialog.setParent(&main, dialog.windowFlags());
        dialog.resize(given);
        dialog.show();
        settle();
        waitForTheWindowManager(&dialog);
        const QRect framed = withFrame(&dialog);
        QVERIFY2(dialog.screen() == on, qPrintable(dialog.screen()->name()));
        QVERIFY2(area.contains(framed),
                 qPrintable(u"%1, %2 off the screen"_s.arg(rectText(framed), overhangText(framed, area))));
        QCOMPARE(dialog.size(), given.boundedTo(area.size() - (framed.size() - dialog.size())));
    }

    // Every item of the menu that opens a window, the hidden ones too (shown for the test): opened
    // through its action in a main window the size of the screen it is used on, with every question
    // answered No. The menu's table says which items open a dialog.
    void menuWindow_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("dialog");
        QHash<QString, bool> dialogs; // "menu/item" → opens modally
        for (const MenuDef &menu : mainMenuDefinition())
            for (const MenuItemDef &item : menu.items)
                dialogs.insert(menu.title + u'/' + item.text,
                               item.opener == MenuOpener::Modal || item.opener == MenuOpener::ModalChecked);
        Tmainform main;
        for (QAction *title : main.menuBar()->actions()) {
            if (!title->menu())
                continue;
            for (QAction *a : title->menu()->actions()) {
                if (a->isSeparator() || !WindowRegistry::instance().isRegistered(a->objectName()))
                    continue;
                QTest::addRow("%s %s", qPrintable(a->text()), qPrintable(a->objectName()))
                    << title->text() << a->text() << dialogs.value(title->text() + u'/' + a->text());
            }
        }
    }
    void menuWindow()
    {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(bool, dialog);
        Tmainform main;
        main.setAskBeforeExit(false);
        setMainform(&main);
        const auto forget = qScopeGuard([] { setMainform(nullptr); });
        main.resize(dialog ? kDialogScreen : kWindowScreen);
        QVERIFY(activate(&main));
        QAction *action = main.menuAction(menu, item);
        QVERIFY(action);
        // (A hidden item is disabled with it.)
        action->setVisible(true);
        QVERIFY(action->isEnabled());
        const QString className = action->objectName();

        MessageRecorder messages;
        messages.setDefaultAnswer(QMessageBox::No);
        QStringList faults;
        bool modal = false;
        {
            ModalWatch watch([&](QWidget *w) {
                if (w != WindowRegistry::instance().window(className))
                    return;
                modal = true;
                faults << windowFaults(w, u"dialog"_s);
            });
            action->trigger();
            settle();
        }
        QCOMPARE(modal, dialog);
        if (!dialog) {
            QPointer<QWidget> w = WindowRegistry::instance().window(className);
            QVERIFY2(w, qPrintable(u"%1 did not open; messages: %2"_s.arg(item, messages.texts().join(u" | "_s))));
            if (w->isWindow()) {
                // A small window of its own beside the main window.
                faults << windowFaults(w, u"as opened"_s);
            } else {
                auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
                QVERIFY(sub);
                faults << childFaults(main, w, sub->isMaximized() ? u"maximised"_s : u"as opened"_s);
                if (!sub->isMaximized()) {
                    sub->showMaximized();
                    settle();
                    faults << childFaults(main, w, u"maximised"_s);
                }
            }
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            delete w.data();
        }
        QVERIFY2(faults.isEmpty(), qPrintable(u"\n"_s + faults.join(u'\n')));
    }
    // Every kind of dialog a working window opens from its buttons (the report preview and designer,
    // a record editor and a register of 新增, the grid's find and filter, the counter's dialogs), opened
    // as the operator opens it in a main window filling an 800 × 600 screen: on the screen, whatever
    // size the dialog asks for, and no smaller than its layout needs.
    void dialogOfAWindow_data()
    {
        QTest::addColumn<int>("index");
        const auto &dialogs = windowDialogs();
        for (qsizetype i = 0; i < dialogs.size(); ++i)
            QTest::newRow(dialogs[i].first) << int(i);
    }
    void dialogOfAWindow()
    {
        QFETCH(int, index);
        const WindowDialog &c = windowDialogs().at(index).second;
        Tmainform main;
        main.setAskBeforeExit(false);
        setMainform(&main);
        const auto forget = qScopeGuard([] { setMainform(nullptr); });
        // Where there are several screens, on one that is not the primary.
        putOn(main, QGuiApplication::screens().constLast());
        QVERIFY(activate(&main));
        QAction *action = main.menuActionByText(c.item);
        QVERIFY(action && action->isEnabled());
        MessageRecorder messages;
        messages.setDefaultAnswer(QMessageBox::No);
        // The counter's late fee may be changed by this operator.
        const int range = OperatorLateFeeRange;
        OperatorLateFeeRange = 1000000;
        const auto restore = qScopeGuard([range] { OperatorLateFeeRange = range; });
        action->trigger();
        settle();
        QPointer<QWidget> w = WindowRegistry::instance().window(action->objectName());
        QVERIFY2(w, qPrintable(u"%1 did not open; messages: %2"_s.arg(c.item, messages.texts().join(u" | "_s))));
        const auto gone = qScopeGuard([&] {
            if (w)
                w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            delete w.data();
        });
        if (c.before)
            QVERIFY2(c.before(w), qPrintable(u"messages: "_s + messages.texts().join(u" | "_s)));

        QStringList faults;
        bool came = false;
        {
            ModalWatch watch([&](QWidget *d) {
                if (!d->inherits(c.dialog))
                    return;
                came = true;
                faults << windowFaults(d, u"opened from %1"_s.arg(c.item));
                if (d->screen() != main.screen())
                    faults << u"%1 opened on the %2 screen, its main window lies on the %3 one"_s.arg(
                        d->windowTitle(), d->screen()->name(), main.screen()->name());
            });
            QVERIFY(c.open(w));
            settle();
        }
        QVERIFY2(came, qPrintable(u"%1 did not open; messages: %2"_s.arg(QString::fromLatin1(c.dialog),
                                                                          messages.texts().join(u" | "_s))));
        QVERIFY2(faults.isEmpty(), qPrintable(u"\n"_s + faults.join(u'\n')));
    }
};

QTEST_MAIN(TestMenuWindowLayout)
#include "test_menu_window_layout.moc"
