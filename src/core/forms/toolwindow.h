#pragma once

// The base of the working windows that are neither code tables, lists nor editors: a command bar on
// top, criteria or settings on a side panel, the result in a grid, the status line at the foot, and
// a report of the result to preview, print or lay out.

#include "core/forms/baseform.h"
#include "core/forms/formbuilder.h"
#include "platform/report/report.h"
#include "platform/widgets/datagrid.h"

#include <QList>
#include <QString>

#include <initializer_list>

class QAbstractButton;
class QAction;
class QHBoxLayout;
class QSplitter;
class QVBoxLayout;

namespace tapbill {

class FlatToolBar;
class ImageToolButton;
struct PrintMenu;

// What an output of the window's report does with it.
enum class ReportOutput {
    Preview, // the modal preview, from which the operator may print
    Print,   // the default printer, no dialog
    Design,  // the designer on the template, with the window's variables and rows
};

// The parts are made on demand and stack in a fixed order whatever order a window asks for them:
// the tool bar, then the body (the side panel on the left of the main area, split so the operator can
// widen either), then the status line. A window that wants none of them lays out its own root layout,
// which it finds empty.
//
//     auto tools = addReportTools();                   // 打印预览, 打印, 报表设计, 返回(&H)
//     FormBuilder side = sidePanel(u"Panel_left"_s);   // its criteria, one caption/editor pair a row
//     addMainGrid(columns);                            // DBGridEh1 on main_dbf, in the main area
//     addStatusBar();                                  // StatusBar1
//
// Every report command runs prepareReport() first and outputs only when it answers true, so a window
// says once what it prints and no command prints an empty or stale page.
class ToolWindow : public Tbaseform
{
    Q_OBJECT
public:
    explicit ToolWindow(QWidget *parent = nullptr);
    ~ToolWindow() override;

    // Loads the template and binds the variables and rows to report(). False when there is nothing to
    // print (after telling the operator why, where there is something to tell). Nothing here.
    virtual bool prepareReport();
    // prepareReport(), then the output; false when nothing went out.
    bool outputReport(ReportOutput output);
    Report &report() { return m_report; }
    const Report &report() const { return m_report; }

protected:
    // Where a prepared report goes. Every report command of every tool window ends here; the preview and
    // the printer are reached through the print hook, named by the loaded template's file name.
    virtual bool sendReport(ReportOutput output);

    // --- the report commands
    // Each button (a null one is left out) outputs the report on click.
    void bindReportButtons(QAbstractButton *preview, QAbstractButton *print, QAbstractButton *design);
    // The three entries of a print menu (attachPrintMenu) likewise.
    void bindReportMenu(const PrintMenu &menu);
    // The button closes the window (cmd_exitClick).
    void bindClose(QAbstractButton *button);

    // --- the tool bar
    // The window's tool bar (ToolBar1), made on the first call with captions beside the pictures.
    FlatToolBar *toolBar();
    // A button of the tool bar; the window connects it.
    ImageToolButton *addToolButton(const QString &name, const QString &text, int image);
    // The tool bar's last button, after a separator: it closes the window.
    ImageToolButton *addBackButton(const QString &name, const QString &text = QStringLiteral("返回(&H)"));
    struct ReportTools
    {
        ImageToolButton *preview = nullptr; // 打印预览
        ImageToolButton *print = nullptr;   // 打印
        ImageToolButton *design = nullptr;  // 报表设计
        ImageToolButton *back = nullptr;    // 返回(&H), after a separator
    };
    // The four buttons of a window whose tool bar only prints and returns, bound to the report and to
    // close. Names as most such windows give them.
    ReportTools addReportTools(const QString &previewName = QStringLiteral("SpeedButton1"),
                               const QString &printName = QStringLiteral("SpeedButton2"),
                               const QString &designName = QStringLiteral("SpeedButton4"),
                               const QString &backName = QStringLiteral("SpeedButton3"));

    // --- the body
    // The side panel (made on the first call, on the left of the main area) and a builder over it that
    // lays out `columns` caption/editor pairs a row. A second call continues below what is there.
    FormBuilder sidePanel(const QString &name = QStringLiteral("Panel_left"), int columns = 1);
    QWidget *sidePanelWidget() const { return m_side; }
    // The splitter between the side panel and the main area (made on the first call).
    QSplitter *bodySplitter();
    // The main area: the grid and whatever stands above or below it.
    QVBoxLayout *mainArea();
    // DBGridEh1 on main_dbf with `columns`, taking the main area's spare height.
    DataGrid *addMainGrid(const QList<GridColumn> &columns);

    // --- the foot
    // A row of command buttons, right-aligned, below the body (and above the status line).
    QHBoxLayout *addCommandRow(std::initializer_list<QAbstractButton *> buttons);
    // StatusBar1 with panels of these widths: the position, the state and the filter by default.
    PanelStatusBar *addStatusBar(const QList<int> &widths = {260, 100, 200});

    // The window's own layout: tool bar, body, status line.
    QVBoxLayout *rootLayout() const { return m_root; }

private:
    void ensureBody();

    Report m_report;
    QVBoxLayout *m_root;
    FlatToolBar *m_toolBar = nullptr;
    QSplitter *m_body = nullptr;
    QWidget *m_side = nullptr;
    QWidget *m_main = nullptr;
};

} // namespace tapbill
