/*
 * Builds the frame of a working window on demand and sends its report to the preview, the printer
 * or the designer. One vertical root layout holds the parts, and the builders work out their
 * insert positions from what is already there, so a window may ask for the parts in different
 * orders. Bound report buttons and menu entries lead to outputReport(), which runs the window's
 * own prepareReport() and then hands m_report to sendReport(). The body, a splitter holding the
 * main area and an optional side panel, is made by whichever method needs it first.
 */
#include "core/forms/toolwindow.h"

#include "core/forms/formwidgets.h"
#include "core/forms/printmenu.h"
#include "platform/data/datasource.h"
#include "platform/report/printhook.h"

#include <QAbstractButton>
#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

ToolWindow::ToolWindow(QWidget *parent)
    : Tbaseform(parent)
    , m_root(new QVBoxLayout(this))
{
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(2);
}

ToolWindow::~ToolWindow() = default;

// With false as the answer outputReport() stops before any output, so the report commands do
// nothing in a window that does not override this.
bool ToolWindow::prepareReport()
{
    return false;
}

bool ToolWindow::outputReport(ReportOutput output)
{
    // The short circuit keeps the order: sendReport() reads m_report, which prepareReport() has to
    // fill first.
    return prepareReport() && sendReport(output);
}

bool ToolWindow::sendReport(ReportOutput output)
{
    switch (output) {
    case ReportOutput::Preview:
        return printDocument(printJobOf(m_report, true), this);
    case ReportOutput::Print:
        return printDocument(printJobOf(m_report), this);
    // The designer opens on the report itself; only the other two outputs are turned into a print
    // job.
    case ReportOutput::Design:
        return m_report.design(this);
    }
    // Each enumerator returns above, so only a value outside the enumeration gets here.
    return false;
}

void ToolWindow::bindReportButtons(QAbstractButton *preview, QAbstractButton *print, QAbstractButton *design)
{
    const QList<std::pair<QAbstractButton *, ReportOutput>> bound{
        {preview, ReportOutput::Preview}, {print, ReportOutput::Print}, {design, ReportOutput::Design}};
    for (const auto &[button, output] : bound) {
        // The closure takes its own copy of output because the list is gone by the time of a
        // click. With the window as context, the connection ends when the window is destroyed.
        if (button)
            connect(button, &QAbstractButton::clicked, this, [this, output = output] { outputReport(output); });
    }
}

void ToolWindow::bindReportMenu(const PrintMenu &menu)
{
    const QList<std::pair<QAction *, ReportOutput>> bound{
        {menu.preview, ReportOutput::Preview}, {menu.print, ReportOutput::Print}, {menu.design, ReportOutput::Design}};
    for (const auto &[action, output] : bound) {
        if (action)
            connect(action, &QAction::triggered, this, [this, output = output] { outputReport(output); });
    }
}

void ToolWindow::bindClose(QAbstractButton *button)
{
    if (button)
        connect(button, &QAbstractButton::clicked, this, [this] { cmd_exitClick(); });
}

FlatToolBar *ToolWindow::toolBar()
{
    if (!m_toolBar) {
        m_toolBar = new FlatToolBar(this);
        m_toolBar->setObjectName(u"ToolBar1"_s);
        m_toolBar->setButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Position 0 puts the bar on top even when it is made late: a body already at 0 moves down
        // to 1.
        m_root->insertWidget(0, m_toolBar);
    }
    return m_toolBar;
}

ImageToolButton *ToolWindow::addToolButton(const QString &name, const QString &text, int image)
{
    FlatToolBar *bar = toolBar();
    auto *b = new ImageToolButton(text, image, bar);
    b->setObjectName(name);
    bar->addWidget(b);
    return b;
}

ToolWindow::ReportTools ToolWindow::addReportTools(const QString &previewName, const QString &printName,
                                                   const QString &designName, const QString &backName)
{
    ReportTools t;
    t.preview = addToolButton(previewName, u"打印预览"_s, ImgFind);
    t.print = addToolButton(printName, u"打印"_s, ImgPrint);
    t.design = addToolButton(designName, u"报表设计"_s, ImgEdit);
    t.back = addBackButton(backName);
    bindReportButtons(t.preview, t.print, t.design);
    return t;
}

// The separator goes in at the moment of the call, so call this after the other buttons have been
// added; a later one would land behind the back button.
ImageToolButton *ToolWindow::addBackButton(const QString &name, const QString &text)
{
    toolBar()->addSeparator();
    ImageToolButton *back = addToolButton(name, text, ImgReturn);
    bindClose(back);
    return back;
}

void ToolWindow::ensureBody()
{
    if (m_body)
        return;
    m_body = new QSplitter(Qt::Horizontal, this);
    m_body->setObjectName(u"Splitter_body"_s);
    m_body->setChildrenCollapsible(false);
    m_main = new QWidget(m_body);
    m_main->setObjectName(u"Panel_main"_s);
    auto *main = new QVBoxLayout(m_main);
    main->setContentsMargins(2, 2, 4, 2);
    m_body->addWidget(m_main);
    // The main area is at index 0 only until sidePanel() inserts its panel in front, which is why
    // the factors are set again there.
    m_body->setStretchFactor(0, 1);
    // Below the tool bar, above the status line, whichever came first.
    m_root->insertWidget(m_toolBar ? m_root->indexOf(m_toolBar) + 1 : 0, m_body, 1);
}

// The name counts only on the first call, which creates the panel; columns applies to the builder
// returned by each call.
FormBuilder ToolWindow::sidePanel(const QString &name, int columns)
{
    ensureBody();
    if (!m_side) {
        m_side = new QWidget(m_body);
        m_side->setObjectName(name);
        // As a child of the splitter the new panel was appended on the right; inserting it at 0
        // moves it to the left of the main area. Factors 0 and 1 then give the extra width of a
        // growing window to the main area.
        m_body->insertWidget(0, m_side);
        m_body->setStretchFactor(0, 0);
        m_body->setStretchFactor(1, 1);
        FormBuilder b(m_side, nullptr, columns);
        b.layout()->setContentsMargins(4, 2, 2, 2);
        return b;
    }
    return FormBuilder(qobject_cast<QGridLayout *>(m_side->layout()), nullptr, columns);
}

QSplitter *ToolWindow::bodySplitter()
{
    ensureBody();
    return m_body;
}

QVBoxLayout *ToolWindow::mainArea()
{
    ensureBody();
    // The cast relies on ensureBody() giving m_main a QVBoxLayout; change the layout type there
    // and here together.
    return static_cast<QVBoxLayout *>(m_main->layout());
}

DataGrid *ToolWindow::addMainGrid(const QList<GridColumn> &columns)
{
    QVBoxLayout *area = mainArea();
    DBGridEh1 = new DataGrid(m_main);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setDataSource(main_dbf);
    DBGridEh1->setColumns(columns);
    area->addWidget(DBGridEh1, 1);
    return DBGridEh1;
}

QHBoxLayout *ToolWindow::addCommandRow(std::initializer_list<QAbstractButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (QAbstractButton *b : buttons)
        row->addWidget(b);
    // The row takes the status line's place and pushes it down: with the tool bar at 0, the body
    // at 1 and the status line at 2, the row goes in at 2 and the status line moves to 3. With no
    // status line the row goes to the end, and several rows stack in call order.
    const int status = StatusBar1 ? m_root->indexOf(StatusBar1) : -1;
    m_root->insertLayout(status >= 0 ? status : m_root->count(), row);
    return row;
}

PanelStatusBar *ToolWindow::addStatusBar(const QList<int> &widths)
{
    StatusBar1 = new PanelStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->setPanelWidths(widths);
    m_root->addWidget(StatusBar1);
    return StatusBar1;
}

} // namespace tapbill
