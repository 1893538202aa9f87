// The counter on the screens cashiers have: opened from the menu, maximised in the main window's MDI
// area. Its header shows every box and button whole without scrolling on a 1024 × 768 screen and the
// grids take the height left; a narrower main window scrolls the header instead of cutting it off.

#include "charging/counter/counter.h"
#include "charging/counter/counter_windows.h"
#include "core/mainwindow/mainwindow.h"
#include "core/session/session.h"
#include "counteroffice.h"
#include "fakedevices.h"
#include "platform/widgets/datagrid.h"
#include "support/layoutcheck.h"
#include "support/messagerecorder.h"
#include "support/officefixture.h"
#include "support/testclock.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace tapbill;
using namespace tapbill::countertest;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// What the cashier reads and clicks above the grids.
const QStringList kHeader{
    u"code"_s, u"L_len"_s, u"SpeedButton1"_s, u"skfs"_s, u"skrq"_s, u"hs"_s,
    u"sfjehj"_s, u"pwjehj"_s, u"wwf"_s, u"cnjehj"_s, u"zjehj"_s, u"qjke"_s, u"bcyc"_s, u"bcje"_s,
    u"hprn"_s, u"chk_sksf"_s, u"Label16"_s, u"cmd_sk"_s, u"cmd_undo"_s, u"cmd_exit"_s};

} // namespace

class TestCounterLayout : public QObject
{
    Q_OBJECT

    std::unique_ptr<FixedClock> m_clock;
    QFont m_font;

private slots:
    void initTestCase_data() { addDialects(); }
    void initTestCase()
    {
        registerCounterWindows();
        setCounterDevicesFactory([] { return std::make_unique<FakeCounterDevices>(); });
        m_clock = std::make_unique<FixedClock>(QDate(2010, 6, 30));
        MergedPrintFlag = u"0"_s;
        CardChargingFlag = u"0"_s;
        // The program's font, as it sets it on starting: the widths depend on it.
        m_font = QApplication::font();
        QApplication::setFont(QFont(u"AR PL UMing CN"_s, 9));
    }
    void cleanupTestCase()
    {
        QApplication::setFont(m_font);
        setCounterDevicesFactory({});
        m_clock.reset();
    }

    // The main window at the size of a screen (maximised, the counter fills its MDI area): where the
    // header fits, every control shows whole, none on another, and the grids share the height below;
    // where it does not, the header scrolls sideways to each control, none hidden, and back to the
    // number box when that takes the focus.
    void maximisedInTheMainWindow_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<int>("customerRows"); // rows the customers grid shows at least
        QTest::addColumn<int>("periodRows");   // rows the periods grid shows at least
        QTest::newRow("1024 × 768") << QSize(1024, 768) << true << 6 << 15;
        QTest::newRow("1280 × 1024") << QSize(1280, 1024) << true << 10 << 24;
        QTest::newRow("800 × 600") << QSize(800, 600) << true << 3 << 9;
        QTest::newRow("640 × 480") << QSize(640, 480) << false << 1 << 4;
    }
    void maximisedInTheMainWindow()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, fits);
        QFETCH(int, customerRows);
        QFETCH(int, periodRows);
        TAPBILL_OPEN_OFFICE(t, seedCounterOffice);
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        MessageRecorder messages;
        Tmainform main;
        main.setAskBeforeExit(false);
        setMainform(&main);
        const auto forget = qScopeGuard([] { setMainform(nullptr); });
        main.resize(screen);
        QVERIFY(activate(&main));
        main.menuActionByText(u"营业厅收费作业"_s)->trigger();
        Tqtsffrm *w = WindowRegistry::instance().windowAs<Tqtsffrm>(u"Tqtsffrm"_s);
        QVERIFY(w);
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QVERIFY(main.mdiArea()->subWindowList().first()->isMaximized());
        w->addCustomerNumber(u"00000001"_s);
        w->addCustomerNumber(u"00000002"_s);
        QCOMPARE(w->model().customers().size(), 2);
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
        settle();
        QCOMPARE(main.size(), screen);
        QVERIFY(main.grab().save(
            QDir::temp().filePath(u"tapbill-counter-%1x%2-%3.png"_s.arg(screen.width()).arg(screen.height()).arg(int(currentDialect())))));

        // The counter itself lies within the MDI area: nothing of it needs the area's scroll bars.
        QVERIFY2(shown(w) == whole(w), qPrintable(where(u"the counter"_s, w)));
        QList<QWidget *> controls;
        for (const QString &name : kHeader) {
            auto *c = w->findChild<QWidget *>(name);
            QVERIFY2(c, qPrintable(name));
            QVERIFY2(c->isVisible(), qPrintable(name));
            QVERIFY2(!whole(c).isEmpty(), qPrintable(where(name, c)));
            controls.append(c);
        }
        for (qsizetype i = 0; i < controls.size(); ++i)
            for (qsizetype j = i + 1; j < controls.size(); ++j)
                QVERIFY2(!whole(controls[i]).intersects(whole(controls[j])),
                         qPrintable(where(kHeader[i], controls[i]) + u" | "_s + where(kHeader[j], controls[j])));

        QScrollArea *scroll = scrollAreaOf(w->findChild<QWidget *>(u"Panel1"_s));
        if (fits) {
            for (qsizetype i = 0; i < controls.size(); ++i)
                QVERIFY2(shown(controls[i]) == whole(controls[i]), qPrintable(where(kHeader[i], controls[i])));
            QVERIFY(!scroll || !scroll->horizontalScrollBar()->isVisible());
        } else {
            QVERIFY2(scroll, "the header scrolls");
            QVERIFY(scroll->horizontalScrollBar()->isVisible());
            for (qsizetype i = 0; i < controls.size(); ++i)
                QVERIFY2(reachable(scroll, controls[i]), qPrintable(where(kHeader[i], controls[i])));
            scroll->horizontalScrollBar()->setValue(0);
        }

        // The grids show whole, right below the header, down to the counter's foot.
        for (QWidget *grid : {static_cast<QWidget *>(w->DBGridEh2), static_cast<QWidget *>(w->DBGridEh1)})
            QVERIFY2(shown(grid) == whole(grid), qPrintable(where(grid->objectName(), grid)));
        const QWidget *header = scroll ? static_cast<QWidget *>(scroll) : w->findChild<QWidget *>(u"Panel1"_s);
        QVERIFY2(whole(w->DBGridEh2).top() - whole(header).bottom() <= 12,
                 qPrintable(where(u"header"_s, header) + u" | "_s + where(u"DBGridEh2"_s, w->DBGridEh2)));
        QVERIFY2(whole(w).bottom() - whole(w->DBGridEh1).bottom() <= 12,
                 qPrintable(where(u"counter"_s, w) + u" | "_s + where(u"DBGridEh1"_s, w->DBGridEh1)));
        const int rowHeight = w->DBGridEh1->verticalHeader()->defaultSectionSize();
        QVERIFY2(w->DBGridEh2->viewport()->height() >= customerRows * rowHeight,
                 qPrintable(QString::number(w->DBGridEh2->viewport()->height())));
        QVERIFY2(w->DBGridEh1->viewport()->height() >= periodRows * rowHeight,
                 qPrintable(QString::number(w->DBGridEh1->viewport()->height())));

        if (!fits) {
            // Scrolled to 取消 at the far end, the cashier clicks it: the number box, which takes the
            // focus for the next customer, comes back into sight.
            w->DBGridEh1->setFocus();
            QScrollBar *bar = scroll->horizontalScrollBar();
            bar->setValue(bar->maximum());
            QVERIFY(shown(w->code) != whole(w->code));
            w->cmd_undo->click();
            QVERIFY(w->code->hasFocus());
            QVERIFY2(shown(w->code) == whole(w->code), qPrintable(where(u"code"_s, w->code)));
        }
    }
};

QTEST_MAIN(TestCounterLayout)
#include "test_counter_layout.moc"
