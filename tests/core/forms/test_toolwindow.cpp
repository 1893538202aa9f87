// The tool-window base: its parts stack in one order whatever order a window makes them, and every
// report command prepares the report first and outputs it once, or not at all.

#include "core/forms/formwidgets.h"
#include "core/forms/printmenu.h"
#include "core/forms/toolwindow.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/report/printhook.h"
#include "platform/report/reportpreview.h"
#include "platform/report/reporttemplate.h"
#include "support/modalanswer.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// A window that records what its report commands asked for instead of opening dialogs.
class RecordingWindow : public ToolWindow
{
public:
    explicit RecordingWindow(const QStringList &parts = {u"tools"_s, u"side"_s, u"grid"_s, u"status"_s})
    {
        for (const QString &part : parts) {
            if (part == u"tools") {
                tools = addReportTools();
                menuButton = addToolButton(u"cmd_print"_s, u"打印"_s, ImgPrint);
                menu = attachPrintMenu(menuButton, this);
                bindReportMenu(menu);
            } else if (part == u"side") {
                FormBuilder side = sidePanel();
                code1 = side.add<QLineEdit>(u"code1"_s, u"用户编号"_s);
                FormBuilder more = sidePanel();
                code2 = more.add<QLineEdit>(u"code2"_s, u"到"_s);
            } else if (part == u"grid") {
                addMainGrid({GridColumn(u"code"_s, u"用户编号"_s, 80), GridColumn(u"hm"_s, u"户名"_s, 120)});
            } else if (part == u"status") {
                addStatusBar();
            } else if (part == u"commands") {
                auto *save = new QPushButton(u"存盘"_s, this);
                save->setObjectName(u"cmd_save"_s);
                addCommandRow({save});
            }
        }
    }

    bool prepareReport() override
    {
        ++prepared;
        return ready;
    }

    ReportTools tools;
    QToolButton *menuButton = nullptr;
    PrintMenu menu;
    QLineEdit *code1 = nullptr;
    QLineEdit *code2 = nullptr;
    bool ready = true;
    int prepared = 0;
    int exits = 0;
    QList<int> sent; // ReportOutput values, in order

    using ToolWindow::rootLayout;
    using ToolWindow::sidePanelWidget;

    void cmd_exitClick() override
    {
        ++exits;
        ToolWindow::cmd_exitClick();
    }

protected:
    bool sendReport(ReportOutput output) override
    {
        sent.append(int(output));
        return true;
    }
};

// What stands in the root layout, top to bottom, by object name.
QStringList stacked(RecordingWindow &w)
{
    QStringList names;
    for (int i = 0; i < w.rootLayout()->count(); ++i) {
        QLayoutItem *item = w.rootLayout()->itemAt(i);
        if (QWidget *part = item->widget())
            names.append(part->objectName());
        else if (item->layout())
            names.append(u"commands"_s);
    }
    return names;
}

} // namespace

class TestToolWindow : public QObject
{
    Q_OBJECT

private slots:
    void reportCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QList<int>>("sent");
        const QList<std::pair<QString, ReportOutput>> commands{
            {u"SpeedButton1"_s, ReportOutput::Preview}, {u"SpeedButton2"_s, ReportOutput::Print},
            {u"SpeedButton4"_s, ReportOutput::Design},  {u"Mu_prev"_s, ReportOutput::Preview},
            {u"N_print"_s, ReportOutput::Print},        {u"N_design"_s, ReportOutput::Design}};
        for (const auto &[command, output] : commands) {
            QTest::newRow(qPrintable(command + u" prepared"_s)) << command << true << QList<int>{int(output)};
            QTest::newRow(qPrintable(command + u" nothing to print"_s)) << command << false << QList<int>{};
        }
    }
    // Each command prepares once and outputs only what was prepared.
    void reportCommands()
    {
        QFETCH(QString, command);
        QFETCH(bool, ready);
        QFETCH(QList<int>, sent);
        RecordingWindow w;
        w.ready = ready;
        if (auto *button = w.findChild<QAbstractButton *>(command))
            button->click();
        else if (auto *action = w.findChild<QAction *>(command))
            action->trigger();
        else
            QFAIL("no such command");
        QCOMPARE(w.prepared, 1);
        QCOMPARE(w.sent, sent);
    }

    // The report tools carry the office's captions; 返回 closes the window.
    void backCloses()
    {
        RecordingWindow w;
        QCOMPARE(w.tools.preview->text(), u"打印预览"_s);
        QCOMPARE(w.tools.print->text(), u"打印"_s);
        QCOMPARE(w.tools.design->text(), u"报表设计"_s);
        QCOMPARE(w.tools.back->text(), u"返回(&H)"_s);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.tools.back->click();
        QVERIFY(!w.isVisible());
        // Through the window's own exit handler, which a window may extend (ask before leaving).
        QCOMPARE(w.exits, 1);
        QCOMPARE(w.prepared, 0);
    }

    void partsStackInOrder_data()
    {
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<QStringList>("stacked");
        const QStringList all{u"ToolBar1"_s, u"Splitter_body"_s, u"StatusBar1"_s};
        QTest::newRow("in order") << QStringList{u"tools"_s, u"side"_s, u"grid"_s, u"status"_s} << all;
        QTest::newRow("status first") << QStringList{u"status"_s, u"grid"_s, u"tools"_s} << all;
        QTest::newRow("tools last") << QStringList{u"side"_s, u"status"_s, u"tools"_s} << all;
        QTest::newRow("no tool bar") << QStringList{u"status"_s, u"grid"_s}
                                     << QStringList{u"Splitter_body"_s, u"StatusBar1"_s};
        QTest::newRow("tool bar alone") << QStringList{u"tools"_s} << QStringList{u"ToolBar1"_s};
        QTest::newRow("commands before the status line")
            << QStringList{u"status"_s, u"commands"_s, u"grid"_s}
            << QStringList{u"Splitter_body"_s, u"commands"_s, u"StatusBar1"_s};
        QTest::newRow("commands without a body") << QStringList{u"commands"_s, u"tools"_s}
                                                 << QStringList{u"ToolBar1"_s, u"commands"_s};
    }
    void partsStackInOrder()
    {
        QFETCH(QStringList, made);
        QFETCH(QStringList, stacked);
        RecordingWindow w(made);
        QCOMPARE(::stacked(w), stacked);
    }

    // The side panel sits left of the main area, and a second builder continues below the first; the
    // grid is the window's DBGridEh1 on main_dbf, so find, filter and the status line work on it.
    void sidePanelAndGrid()
    {
        RecordingWindow w;
        auto *body = w.findChild<QSplitter *>(u"Splitter_body"_s);
        QVERIFY(body);
        QCOMPARE(body->count(), 2);
        QCOMPARE(body->widget(0), w.sidePanelWidget());
        QCOMPARE(w.sidePanelWidget()->objectName(), u"Panel_left"_s);
        QVERIFY(w.sidePanelWidget()->isAncestorOf(w.code1));
        QVERIFY(w.sidePanelWidget()->isAncestorOf(w.code2));
        auto *grid = qobject_cast<QGridLayout *>(w.sidePanelWidget()->layout());
        QVERIFY(grid);
        int row1 = -1, row2 = -1, c = 0, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(w.code1), &row1, &c, &rs, &cs);
        grid->getItemPosition(grid->indexOf(w.code2), &row2, &c, &rs, &cs);
        QVERIFY2(row2 > row1, qPrintable(u"%1 %2"_s.arg(row1).arg(row2)));

        QVERIFY(w.DBGridEh1);
        QCOMPARE(w.DBGridEh1->objectName(), u"DBGridEh1"_s);
        QCOMPARE(w.DBGridEh1->dataSource(), w.main_dbf);
        QVERIFY(body->widget(1)->isAncestorOf(w.DBGridEh1));
        QVERIFY(w.StatusBar1);
        QCOMPARE(w.StatusBar1->panelCount(), 3);
    }

    // Without an override the commands output nothing: a window that forgot to say what it prints
    // shows no empty page.
    void nothingPreparedByDefault()
    {
        ToolWindow w;
        QVERIFY(!w.outputReport(ReportOutput::Preview));
        QVERIFY(!w.outputReport(ReportOutput::Print));
        QVERIFY(!w.outputReport(ReportOutput::Design));
    }

    // The one way out reaches the real preview with the window's prepared report.
    void previewReachesTheDialog()
    {
        class PreviewWindow : public ToolWindow
        {
        public:
            bool prepareReport() override
            {
                report().setTemplate(ReportTemplate());
                return true;
            }
        } w;
        Report *previewed = nullptr;
        test::ModalAnswer<ReportPreviewDialog> preview([&](ReportPreviewDialog *) { previewed = &w.report(); });
        QVERIFY(w.outputReport(ReportOutput::Preview));
        QVERIFY(preview.came());
        QCOMPARE(previewed, &w.report());
    }

    // The preview and the printer are reached through the print hook, which is told which template
    // and whether the operator asked to see the page first, and whose answer is the command's.
    void printsGoThroughTheHook_data()
    {
        QTest::addColumn<int>("output");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("preview");
        QTest::newRow("preview") << int(ReportOutput::Preview) << true << true;
        QTest::newRow("print") << int(ReportOutput::Print) << true << false;
        QTest::newRow("print refused") << int(ReportOutput::Print) << false << false;
    }
    void printsGoThroughTheHook()
    {
        QFETCH(int, output);
        QFETCH(bool, answer);
        QFETCH(bool, preview);
        class PrintingWindow : public ToolWindow
        {
        public:
            bool prepareReport() override
            {
                report().setTemplate(ReportTemplate(), u"/somewhere/reports/cbmx.apt"_s);
                return true;
            }
        } w;
        QList<std::tuple<Report *, QString, bool>> jobs;
        ScopedPrintHook hook([&](const PrintJob &job) {
            jobs.append({&job.report, job.templateName, job.preview});
            return answer;
        });
        QCOMPARE(w.outputReport(ReportOutput(output)), answer);
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(std::get<0>(jobs.at(0)), &w.report());
        QCOMPARE(std::get<1>(jobs.at(0)), u"cbmx.apt"_s);
        QCOMPARE(std::get<2>(jobs.at(0)), preview);
    }
};

QTEST_MAIN(TestToolWindow)
#include "test_toolwindow.moc"
