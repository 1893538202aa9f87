/*
 * Checks the main window's menu, tool panel, status bar, icons and exit question without a
 * database. Windows come from factories that the tests add to WindowRegistry, and rights from a
 * lookup that init() installs over m_rights, so a test changes the answer simply by changing that
 * table. The registry is shared by the whole run and init() does not empty it, so a window
 * registered by one test is still registered in those that follow.
 */
#include "core/mainwindow/mainwindow.h"
#include "core/windows/apptitle.h"
#include "core/windows/windowregistry.h"
#include "support/messagerecorder.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// Counts constructions, which tells a newly made window from one brought up again; init() sets it
// back to 0.
int g_created = 0;

// Stands in for a real working window. It deletes itself on closing, which is what lets the test
// of the emptied registry slot work.
class ProbeWindow : public QDialog
{
public:
    ProbeWindow() { ++g_created; setAttribute(Qt::WA_DeleteOnClose); }
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        g_created = 0;
        m_rights.clear();
        // The lookup reads m_rights at the moment of each call, so a right changed between two
        // triggers takes effect on the second.
        setRightsLookup([this](const QString &code) {
            RightFlags f;
            // A code that is not in the table counts as NotSet: found and run are both false.
            // Denied gives found without run, and Allowed gives both.
            const RightCheck c = m_rights.value(code, RightCheck::NotSet);
            f.found = c != RightCheck::NotSet;
            f.run = c == RightCheck::Allowed;
            return f;
        });
    }

    void wholeMenuWithHiddenItems()
    {
        Tmainform w;
        const QStringList titles = {u"操作员管理"_s, u"基本资料管理"_s, u"用户资料管理"_s, u"水费与收费管理"_s,
                                    u"抄表管理"_s, u"水表统计报表"_s, u"财务报表"_s, u"综合分析"_s,
                                    u"短信管理"_s, u"窗口(&W)"_s, u"关于(&A)"_s};
        QStringList shown;
        for (QAction *a : w.menuBar()->actions())
            shown << a->text();
        // Compares the order as well as the texts of the menu titles.
        QCOMPARE(shown, titles);
        for (const QString &hidden : {u"新报装用户资料管理"_s, u"打印调查登记表"_s, u"发票资料管理"_s,
                                      u"生成抄表数据"_s, u"删除抄表数据"_s}) {
            QAction *a = w.menuActionByText(hidden);
            // Hidden items must still exist as actions; the message names the one that is missing.
            QVERIFY2(a, qPrintable(hidden));
            QVERIFY(!a->isVisible());
        }
        QVERIFY(w.menuActionByText(u"营业厅收费作业"_s)->isVisible());
        QVERIFY(w.findChild<QToolButton *>(u"cmd_hbgl"_s));
        QVERIFY(w.findChild<QToolButton *>(u"cmd_jtdj"_s));
        QCOMPARE(w.Timer1->interval(), 1000);
        // Constructing the window sets the interval but must not start this timer.
        QVERIFY(!w.Timer1->isActive());
        QCOMPARE(w.Timerupfrm->interval(), 300);
    }

    // Relies on Twjglfrm not being registered yet, so it has to stay ahead of the tests that
    // register it; Qt Test runs the functions in the order they are declared.
    void unregisteredWindowsAreDisabledUntilRegistered()
    {
        Tmainform w;
        QAction *a = w.menuAction(u"水费与收费管理"_s, u"未交水费管理"_s);
        QVERIFY(!a->isEnabled());
        // The window already exists at this point, so its action has to react to the registration
        // and not just read the registry while being built.
        WindowRegistry::instance().add(u"Twjglfrm"_s, [] { return new ProbeWindow; });
        QVERIFY(a->isEnabled());
    }

    // The tool panel's buttons follow the menu items they run: disabled until the window is registered.
    void toolPanelFollowsTheMenu_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("className");
        QTest::newRow("前台收费") << u"cmd_qtsf"_s << u"营业厅收费作业"_s << u"Tqtsffrm"_s;
        QTest::newRow("未交管理") << u"cmd_wjgl"_s << u"未交水费管理"_s << u"Twjglfrm"_s;
        QTest::newRow("已交管理") << u"cmd_yjgl"_s << u"已交水费管理"_s << u"Tyjglfrm"_s;
        QTest::newRow("水费查询") << u"cmd_sfcx"_s << u"单个用户水费资料查询"_s << u"Tsearchfrm"_s;
        QTest::newRow("用户档案") << u"cmd_yhda"_s << u"用户档案资料管理"_s << u"Tdnglfrm"_s;
        QTest::newRow("手工抄表") << u"cmd_sgcb"_s << u"手工输入抄表数据"_s << u"Thandfrm"_s;
        QTest::newRow("换表管理") << u"cmd_hbgl"_s << u"换表记录管理"_s << u"Thbglfrm"_s;
        QTest::newRow("阶梯登记") << u"cmd_jtdj"_s << u"阶梯计费用户资料登记"_s << u"Tjttcbfrm"_s;
    }
    void toolPanelFollowsTheMenu()
    {
        QFETCH(QString, button);
        QFETCH(QString, item);
        QFETCH(QString, className);
        test::MessageRecorder messages;
        Tmainform w;
        QToolButton *b = w.findChild<QToolButton *>(button);
        QVERIFY(b);
        QAction *a = w.menuActionByText(item);
        QVERIFY(a);
        // The action's object name is the class name under which its window is registered; this
        // links the menu item to the registry.
        QCOMPARE(a->objectName(), className);
        // (An earlier test may have registered the window already.)
        const bool registered = WindowRegistry::instance().isRegistered(className);
        QCOMPARE(a->isEnabled(), registered);
        QCOMPARE(b->isEnabled(), registered);
        if (!registered) {
            // Clicking a disabled button does nothing, so not even a refusal may be recorded.
            b->click();
            QVERIFY(messages.requests().isEmpty());
        }

        WindowRegistry::instance().add(className, [] { return new ProbeWindow; });
        QVERIFY(a->isEnabled());
        QVERIFY(b->isEnabled());
        // 退出 is always there.
        QVERIFY(w.findChild<QToolButton *>(u"cmd_exit"_s)->isEnabled());
    }

    // Every window shows the program's icon: the main window, its children (also in the menu bar when
    // maximised there) and the dialogs, which take the application's.
    void everyWindowHasTheProgramsIcon()
    {
        // Codes without an entry are answered NotSet, and an item that tests its right would then
        // refuse to open the child needed below.
        m_rights[u"B060"_s] = RightCheck::Allowed;
        // QIcon has no comparison of its own, so the icons are compared as images rendered at the
        // same size.
        const QImage icon = programIcon().pixmap(16, 16).toImage();
        Tmainform w;
        w.setAskBeforeExit(false);
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowIcon().pixmap(16, 16).toImage(), icon);
        QCOMPARE(QApplication::windowIcon().pixmap(16, 16).toImage(), icon);
        WindowRegistry::instance().add(u"Thbglfrm"_s, [] {
            auto *child = new ProbeWindow;
            child->setWindowTitle(u"换表记录管理"_s);
            // Set inside the factory, so the property is already there when the main window
            // receives the child and decides how to show it.
            child->setProperty("tapbillMaximized", true);
            return child;
        });
        w.menuActionByText(u"换表记录管理"_s)->trigger();
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        QMdiSubWindow *sub = w.mdiArea()->subWindowList().first();
        QVERIFY(sub->isMaximized());
        QCOMPARE(sub->windowIcon().pixmap(16, 16).toImage(), icon);
        // Maximised, the child's system-menu button sits in the menu bar and draws that icon.
        QWidget *corner = w.menuBar()->cornerWidget(Qt::TopLeftCorner);
        QVERIFY(corner && corner->isVisible());
        const QImage shot = w.grab().toImage();
        // The picture is written to the system's temporary directory, and the test fails if it
        // cannot be saved.
        QVERIFY(shot.save(QDir::temp().filePath(u"tapbill-mainwindow-maximised-child.png"_s)));
        const QImage drawn = corner->grab().toImage();
        QVERIFY(!drawn.isNull());
        // The icon's blue is in it; the toolkit's own logo has none.
        bool blue = false;
        // Both loops also test the flag, so the search ends at the first matching pixel.
        for (int y = 0; y < drawn.height() && !blue; ++y)
            for (int x = 0; x < drawn.width() && !blue; ++x) {
                const QColor c = drawn.pixelColor(x, y);
                // A colour such as red 30, green 100, blue 200 passes; white fails on red and
                // green, and black on blue and green.
                blue = c.blue() > 120 && c.red() < 80 && c.green() > 70 && c.green() < 140;
            }
        QVERIFY(blue);
        // This dialog is given no icon, so it has to take the application's.
        QDialog dialog;
        QCOMPARE(dialog.windowIcon().pixmap(16, 16).toImage(), icon);
        sub->close();
    }

    void childWindowOpensOnceAndRightsAreTestedEveryTime()
    {
        test::MessageRecorder messages;
        Tmainform w;
        w.setAskBeforeExit(false);
        WindowRegistry::instance().add(u"Tqtsffrm"_s, [] { return new ProbeWindow; });
        QAction *counter = w.menuAction(u"水费与收费管理"_s, u"营业厅收费作业"_s);
        QToolButton *button = w.findChild<QToolButton *>(u"cmd_qtsf"_s);

        counter->trigger();
        QCOMPARE(messages.last(), u"您无权执行该功能（没设置）。"_s);
        // The tool button runs into the same rights test as the menu item, so it adds a second
        // refusal and still no window is created.
        button->click();
        QCOMPARE(messages.requests().size(), 2);
        QCOMPARE(g_created, 0);

        m_rights[u"C010"_s] = RightCheck::Denied;
        counter->trigger();
        QCOMPARE(messages.last(), u"您无权执行该功能。"_s);

        m_rights[u"C010"_s] = RightCheck::Allowed;
        counter->trigger();
        // The second request, made through the button, must find the window opened by the menu:
        // one construction and one subwindow.
        button->click();
        QCOMPARE(g_created, 1);
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        QVERIFY(WindowRegistry::instance().window(u"Tqtsffrm"_s));

        // Closing the window empties its slot; the next request creates a new one.
        WindowRegistry::instance().window(u"Tqtsffrm"_s)->close();
        // Deletion on close is deferred to the event loop, so the slot empties only after events
        // have been processed; hence the waiting check.
        QTRY_VERIFY(!WindowRegistry::instance().window(u"Tqtsffrm"_s));
        // With the right withdrawn, the request is refused although the window had been open
        // before, and the count stays at 1.
        m_rights[u"C010"_s] = RightCheck::NotSet;
        counter->trigger();
        QCOMPARE(g_created, 1);
    }

    // m_rights is empty here, so any rights test would record a refusal; the report opens without
    // one.
    void reportItemsOpenWithoutRightsTest()
    {
        test::MessageRecorder messages;
        Tmainform w;
        WindowRegistry::instance().add(u"TR_ysrbfrm"_s, [] { return new ProbeWindow; });
        w.menuAction(u"财务报表"_s, u"应收水费日报表"_s)->trigger();
        QVERIFY(messages.requests().isEmpty());
        QVERIFY(WindowRegistry::instance().window(u"TR_ysrbfrm"_s));
        // Deleting destroys the window at once, with no deferred deletion to wait for.
        delete WindowRegistry::instance().window(u"TR_ysrbfrm"_s);
    }

    void exitAsksAndNoKeepsTheWindow()
    {
        test::MessageRecorder messages;
        Tmainform w;
        w.show();
        // The answer has to be set before close(), which asks while it runs. No makes close()
        // return false and keeps the window up; Yes lets it go.
        messages.answer(QMessageBox::No);
        QVERIFY(!w.close());
        QCOMPARE(messages.last(), u"是否退出系统，确认吗？"_s);
        QVERIFY(w.isVisible());
        messages.answer(QMessageBox::Yes);
        QVERIFY(w.close());
    }

    void statusPanels()
    {
        Tmainform w;
        w.resize(1000, 700);
        w.show();
        w.setOperatorName(u"张三"_s);
        w.setLoginDate(u"2012-03-23"_s);
        QCOMPARE(w.statusPanel(3)->text(), u"操作员：张三"_s);
        QCOMPARE(w.statusPanel(2)->text(), u"2012-03-23"_s);
        // The first panel takes the window's width less 400, here 1000 - 400 = 600.
        QCOMPARE(w.statusPanel(0)->width(), w.width() - 400);
        w.setAskBeforeExit(false);
    }

private:
    // Rights by code, as the current test wants them answered; emptied by init(), so a test starts
    // with nothing set.
    QHash<QString, RightCheck> m_rights;
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
