#include "core/forms/baseform.h"

#include "platform/widgets/datagrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTextEdit>

namespace tapbill {

using namespace Qt::StringLiterals;

QString DataSetStateName(DataSet::State state)
{
    switch (state) {
    case DataSet::State::Inactive: return u"没"_s;
    case DataSet::State::Browse: return u"浏览状态"_s;
    case DataSet::State::Edit: return u"修改状态"_s;
    case DataSet::State::Insert: return u"新增状态"_s;
    }
    return {};
}

Tbaseform::Tbaseform(QWidget *parent)
    : QDialog(parent)
    , EvenRowColor(DataGrid::defaultEvenRowColor())
    , OddRowColor(DataGrid::defaultOddRowColor())
{
    setWindowTitle(u"基本窗口"_s);
    // The office's Song face (宋体) at 9 points.
    setFont(QFont(u"AR PL UMing CN"_s, 9));
    setAttribute(Qt::WA_DeleteOnClose, true);
    // Key preview: keys reach FormKeyDown / FormKeyPress before the focused control.
    qApp->installEventFilter(this);
}

Tbaseform::~Tbaseform()
{
    qApp->removeEventFilter(this);
}

void Tbaseform::FormCreate()
{
    HookGridPainters();
}

void Tbaseform::FormShow()
{
    SetRowColors();
}

void Tbaseform::FormKeyDown(QKeyEvent *)
{
}

void Tbaseform::FormKeyPress(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    QWidget *focus = window()->focusWidget();
    if (!focus || !isAncestorOf(focus))
        return;
    // Grids keep Enter for themselves (cell editing, moving to the next cell), a multi-line editor
    // makes a new line, and a focused push button is pressed.
    for (QWidget *w = focus; w && w != this; w = w->parentWidget())
        if (qobject_cast<QTableView *>(w))
            return;
    if (qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QTextEdit *>(focus)
        || qobject_cast<QPushButton *>(focus))
        return;
    focusNextControl(true);
    event->accept();
}

void Tbaseform::FormClose(CloseAction &action)
{
    action = CloseAction::Free;
}

QList<DataGrid *> Tbaseform::hookedGrids() const
{
    QList<DataGrid *> grids;
    for (const QPointer<DataGrid> &g : m_grids)
        if (g)
            grids.append(g);
    return grids;
}

void Tbaseform::HookGridPainters()
{
    m_grids.clear();
    const QList<DataGrid *> grids = findChildren<DataGrid *>();
    for (DataGrid *g : grids)
        m_grids.append(g);
}

void Tbaseform::SetRowColors()
{
    EvenRowColor = DataGrid::defaultEvenRowColor();
    OddRowColor = DataGrid::defaultOddRowColor();
    for (const QPointer<DataGrid> &g : m_grids) {
        if (!g)
            continue;
        g->setZebra(true);
        g->setRowColors(OddRowColor, EvenRowColor);
    }
}

bool Tbaseform::focusNextControl(bool forward)
{
    QWidget *focus = window()->focusWidget();
    QWidget *start = focus && (focus == this || isAncestorOf(focus)) ? focus : this;
    QWidget *w = start;
    // The focus chain runs through the whole top-level window (the main window for an MDI child):
    // only this window's controls count.
    for (int guard = 0; guard < 100000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start)
            return false;
        if (!isAncestorOf(w) || w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled()
            || !w->isVisibleTo(this))
            continue;
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

bool Tbaseform::applyCloseAction()
{
    CloseAction action = CloseAction::Free;
    FormClose(action);
    switch (action) {
    case CloseAction::None:
        return false;
    case CloseAction::Hide:
        setAttribute(Qt::WA_DeleteOnClose, false);
        return true;
    case CloseAction::Free:
        setAttribute(Qt::WA_DeleteOnClose, true);
        return true;
    }
    return true;
}

void Tbaseform::done(int result)
{
    if (m_closeDecided) {
        QDialog::done(result);
        return;
    }
    if (!applyCloseAction())
        return;
    m_closeDecided = true;
    QDialog::done(result);
    m_closeDecided = false;
}

int Tbaseform::exec()
{
    // Whether the window outlives its modal run is the close action's choice (FormClose), not the
    // attribute it had when the run began.
    setAttribute(Qt::WA_DeleteOnClose, false);
    return QDialog::exec();
}

void Tbaseform::closeEvent(QCloseEvent *event)
{
    if (m_closeDecided) {
        QDialog::closeEvent(event);
        return;
    }
    if (!applyCloseAction()) {
        event->ignore();
        return;
    }
    m_closeDecided = true;
    QDialog::closeEvent(event);
    m_closeDecided = false;
}

void Tbaseform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (!m_shownOnce) {
        m_shownOnce = true;
        if (isWindow())
            centreOnMainWindow();
    }
    FormShow();
}

void Tbaseform::centreOnMainWindow()
{
    const QList<QWidget *> tops = QApplication::topLevelWidgets();
    for (QWidget *top : tops) {
        auto *main = qobject_cast<QMainWindow *>(top);
        if (!main || !main->isVisible())
            continue;
        const QRect frame = main->frameGeometry();
        QRect mine = frameGeometry();
        mine.moveCenter(frame.center());
        move(mine.topLeft());
        return;
    }
}

void Tbaseform::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Never closes the window or presses a button by itself, and never reaches the main window.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool Tbaseform::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto *w = static_cast<QWidget *>(watched);
    if (w != this && !isAncestorOf(w))
        return false;
    // A key travels from the focused control up through its parents; the window sees it once, on
    // its way into the focused control.
    QWidget *focus = window()->focusWidget();
    bool first = focus ? w == focus : w == this;
    for (QWidget *proxy = w->focusProxy(); !first && proxy; proxy = proxy->focusProxy())
        first = proxy == focus;
    if (!first)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const bool wasAccepted = key->isAccepted();
    key->ignore();
    QPointer<Tbaseform> guard(this);
    FormKeyDown(key);
    if (guard && !key->isAccepted())
        FormKeyPress(key);
    if (key->isAccepted())
        return true;
    key->setAccepted(wasAccepted);
    return false;
}

} // namespace tapbill
