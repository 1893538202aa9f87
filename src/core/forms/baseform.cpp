/*
 * Common behaviour of the data windows: one DataSource drives the status bar, and the shared
 * commands find, filter, refresh, delete and close act on its data set. Keys are caught by an
 * application-wide event filter, which offers them to FormKeyDown and then FormKeyPress before the
 * focused control gets them. Closing by either route, done() or a close event, asks FormClose once
 * what is to become of the window. Grids must exist before FormCreate collects them, and FormShow
 * then colours them each time the program shows the window.
 */
#include "core/forms/baseform.h"

#include "core/forms/formparts_p.h"
#include "core/forms/formwidgets.h"
#include "core/gridtools/filterdialog.h"
#include "core/gridtools/finddialog.h"
#include "core/helpers/formhelpers.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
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
    // Reached only by a value outside the enumeration; with no default case, compilers can warn
    // when a new state is left out.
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
    // Only the starting value: applyCloseAction() sets the attribute again from the close action,
    // and exec() clears it for a modal run.
    setAttribute(Qt::WA_DeleteOnClose, true);
    // Key preview: keys reach FormKeyDown / FormKeyPress before the focused control.
    qApp->installEventFilter(this);

    main_dbf = new DataSource(this);
    main_dbf->setObjectName(u"main_dbf"_s);
    connect(main_dbf, &DataSource::stateChanged, this, [this] { main_dbfStateChange(); });
    connect(main_dbf, &DataSource::dataChanged, this, [this] { main_dbfDataChange(); });
    connect(main_dbf, &DataSource::currentChanged, this, [this] { main_dbfDataChange(); });
    // A reset or an exchanged data set can change state, position and filter together, so all
    // three status panels are redrawn.
    const auto both = [this] {
        main_dbfStateChange();
        main_dbfDataChange();
        showFilterState();
    };
    connect(main_dbf, &DataSource::reset, this, both);
    connect(main_dbf, &DataSource::dataSetChanged, this, both);
}

Tbaseform::~Tbaseform()
{
    // The base class destructors still run after this, and no key may be sent through the filter
    // of a half-destroyed window.
    qApp->removeEventFilter(this);
}

void Tbaseform::FormCreate()
{
    // Only grids that are already children are found, so this must run after the window's controls
    // are built; a grid added later needs another HookGridPainters().
    HookGridPainters();
}

void Tbaseform::FormShow()
{
    SetRowColors();
}

void Tbaseform::FormKeyDown(QKeyEvent *event)
{
    if (!m_escapeCloses || event->key() != Qt::Key_Escape)
        return;
    // During an edit the key is left unaccepted and travels on; keyPressEvent() swallows it if no
    // control uses it.
    const DataSet *ds = main_dbf->dataSet();
    if (ds && ds->isEditing())
        return; // only Save or Cancel leave an edit
    // Accepted before closing, so the event filter consumes the key even when FormClose refuses
    // the close.
    event->accept();
    close();
}

void Tbaseform::FormKeyPress(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    // Asked of the top-level window, which for an MDI child is the main window, so the focus may
    // lie outside this window; such a key is not ours.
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
    // Enter acts as Tab here. The key is consumed even if no other control can take the focus.
    focusNextControl(true);
    event->accept();
}

void Tbaseform::FormClose(CloseAction &action)
{
    action = CloseAction::Free;
}

void Tbaseform::LoadRights()
{
    m_rights = LookupRights(RightCode);
    // Without a rights row every permission below becomes false, so an unknown RightCode grants
    // nothing. RightCode has to be set before this runs.
    const bool found = m_rights.found;
    CanNew = found && m_rights.insert;
    CanEdit = found && m_rights.edit;
    CanDelete = found && m_rights.del;
    CanPrint = found && m_rights.prn;
    CanAudit = found && m_rights.audit;
    CanUnaudit = found && m_rights.unaudit;
    CanExport = found && m_rights.out;
}

// Does nothing at this level; applyRights(), rowsNarrowed() and startRow() call it after changing
// something the buttons may depend on.
void Tbaseform::UpdateToolbar()
{
}

void Tbaseform::SwitchIme()
{
    // The workstation's input method (ImeName) is chosen by the desktop on Linux: nothing to switch.
}

void Tbaseform::applyRights()
{
    // Rights first, so that the toolbar update sees the new flags.
    LoadRights();
    UpdateToolbar();
}

void Tbaseform::cmd_findClick()
{
    if (DBGridEh1)
        FindInGrid(DBGridEh1, FindText, FindColumn);
    rowsNarrowed();
}

void Tbaseform::cmd_FilterClick()
{
    if (DBGridEh1)
        FilterGrid(DBGridEh1);
    rowsNarrowed();
}

bool Tbaseform::isNarrowed() const
{
    const DataSet *ds = main_dbf->dataSet();
    // A filter text of blanks, or one that is set but not switched on, hides nothing and does not
    // count.
    return ds && ds->isActive() && ds->isFiltered() && !ds->filter().trimmed().isEmpty();
}

void Tbaseform::rowsNarrowed()
{
    // A filter may have emptied the grid (nothing left to edit or delete) or shown every row again.
    showFilterState();
    UpdateToolbar();
}

void Tbaseform::showFilterState()
{
    // The filter text goes into panel 2, so the bar needs at least three panels.
    if (!StatusBar1 || StatusBar1->panelCount() < 3)
        return;
    const bool narrowed = isNarrowed();
    StatusBar1->setPanelText(2, narrowed ? u"已过滤"_s : QString());
    // In red, so that rows missing from the grid are never taken for rows missing from the database.
    QPalette palette = StatusBar1->panel(2)->palette();
    // The other branch takes the bar's own text colour, which removes the red once the filter is
    // cleared.
    palette.setColor(QPalette::WindowText, narrowed ? QColor(0xC0, 0x00, 0x00) : StatusBar1->palette().color(QPalette::WindowText));
    StatusBar1->panel(2)->setPalette(palette);
    StatusBar1->panel(2)->setToolTip(narrowed ? u"只显示符合过滤条件的记录：%1\n在“过滤”中按“清除”显示全部记录。"_s.arg(
                                                   main_dbf->dataSet()->filter().trimmed())
                                             : QString());
}

void Tbaseform::cmd_refreshClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds)
        return;
    // Read before close(), since the position is lost with the rows. It is a row number, not a
    // key: if someone removed a row above row 5, the refresh comes back to what used to be row 6.
    const int recNo = ds->recNo();
    if (ds->isActive())
        ds->close();
    if (!ds->open()) {
        ReportFailed(u"数据刷新失败，请检查原因！"_s, ds->lastError(), this);
        return;
    }
    ds->setRecNo(recNo);
}

void Tbaseform::cmd_deleteClick()
{
    deleteCurrentRecord();
}

void Tbaseform::cmd_exitClick()
{
    close();
}

void Tbaseform::lastClick()
{
    if (DataSet *ds = main_dbf->dataSet())
        ds->last();
}

void Tbaseform::main_dbfDataChange()
{
    if (const DataSet *ds = main_dbf->dataSet(); ds && StatusBar1)
        StatusBar1->setPanelText(0, formparts::positionText(ds));
}

void Tbaseform::main_dbfStateChange()
{
    if (const DataSet *ds = main_dbf->dataSet(); ds && StatusBar1)
        StatusBar1->setPanelText(1, DataSetStateName(ds->state()));
}

void Tbaseform::bindSharedCommands(QAbstractButton *find, QAbstractButton *filter, QAbstractButton *refresh,
                                   QAbstractButton *exit)
{
    // Buttons a window lacks may be passed as nullptr. Binding the same button twice would run its
    // handler twice per click, because lambda connections are not recognised as duplicates.
    const auto bind = [this](QAbstractButton *button, void (Tbaseform::*handler)()) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    bind(find, &Tbaseform::cmd_findClick);
    bind(filter, &Tbaseform::cmd_FilterClick);
    bind(refresh, &Tbaseform::cmd_refreshClick);
    bind(exit, &Tbaseform::cmd_exitClick);
}

bool Tbaseform::deleteCurrentRecord()
{
    // Asked before anything is touched; answering no returns false with the data set unchanged.
    if (!askYesNo(this, u"是否删除当前记录资料；确认吗?"_s))
        return false;
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->deleteRecord())
        ReportDatabaseFailure(this, u"删除失败，请检查原因！"_s, ds ? ds->lastError() : QString(), QMessageBox::Information);
    return true;
}

void Tbaseform::reportSaveFailure(const QString &reason)
{
    // A post that fails without a reason was stopped by a box that refused its text and said so.
    if (reason.isEmpty())
        return;
    ReportDatabaseFailure(this, u"存盘失败，请检查原因！"_s, reason, QMessageBox::Information);
}

QList<DataGrid *> Tbaseform::hookedGrids() const
{
    QList<DataGrid *> grids;
    // The pointers are guarded, so a grid destroyed since it was hooked reads as null and is left
    // out.
    for (const QPointer<DataGrid> &g : m_grids)
        if (g)
            grids.append(g);
    return grids;
}

void Tbaseform::HookGridPainters()
{
    // Cleared first so that hooking again does not list a grid twice; the search below is
    // recursive and finds grids nested in panels and pages.
    m_grids.clear();
    const QList<DataGrid *> grids = findChildren<DataGrid *>();
    for (DataGrid *g : grids)
        m_grids.append(g);
}

void Tbaseform::SetRowColors()
{
    // Read again at each show, which overwrites colours set on the window earlier.
    EvenRowColor = DataGrid::defaultEvenRowColor();
    OddRowColor = DataGrid::defaultOddRowColor();
    for (const QPointer<DataGrid> &g : m_grids) {
        if (!g)
            continue;
        g->setZebra(true);
        // The odd colour is the first argument, the even one the second.
        g->setRowColors(OddRowColor, EvenRowColor);
    }
}

bool Tbaseform::focusNextControl(bool forward)
{
    QWidget *focus = window()->focusWidget();
    // With the focus outside this window, or nowhere, the search starts from the window itself.
    QWidget *start = focus && (focus == this || isAncestorOf(focus)) ? focus : this;
    QWidget *w = start;
    // The focus chain runs through the whole top-level window (the main window for an MDI child):
    // only this window's controls count.
    for (int guard = 0; guard < 100000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        // Back at the start means a full circle without a candidate. The loop limit covers a chain
        // that never returns there.
        if (!w || w == start)
            return false;
        // Widgets with a focus proxy are passed over because they would hand the focus to another
        // widget. Visibility is tested relative to this window, so controls on a hidden page are
        // skipped.
        if (!isAncestorOf(w) || w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled()
            || !w->isVisibleTo(this))
            continue;
        // The Tab reason makes a line edit select its text, as a real Tab key would.
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

bool Tbaseform::applyCloseAction()
{
    // Free is preset for a FormClose that leaves the action alone. The attribute has to be settled
    // before the base class closes the window, because Qt reads it then.
    CloseAction action = CloseAction::Free;
    FormClose(action);
    switch (action) {
    case CloseAction::None:
        return false;
    case CloseAction::Hide:
        setAttribute(Qt::WA_DeleteOnClose, false);
        m_closedForGood = false;
        return true;
    case CloseAction::Free:
        setAttribute(Qt::WA_DeleteOnClose, true);
        m_closedForGood = true;
        return true;
    }
    return true;
}

void Tbaseform::done(int result)
{
    // QDialog::closeEvent() calls reject(), which arrives here, and QDialog::done() can in turn
    // cause a close event. The flag lets the nested call straight through, so FormClose is asked
    // once per close.
    if (m_closeDecided) {
        QDialog::done(result);
        return;
    }
    if (!applyCloseAction())
        return;
    m_closeDecided = true;
    QDialog::done(result);
    // Lowered again so that a window that was only hidden asks FormClose at its next close.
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
        // An ignored close event keeps the window open.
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
    // Spontaneous shows come from the window system, such as restoring a minimised window, and
    // must not run FormShow again.
    if (event->spontaneous())
        return;
    if (!m_shownOnce) {
        m_shownOnce = true;
        // Only on the first show, so a window the user moved keeps its place when shown again; an
        // embedded window is left to its container.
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
        // Frame rectangles include the title bar, and move() on a top-level window also places the
        // frame, so the two match. With no visible main window the position stays as it was.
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
    // With no focused control the window itself counts as the target. The loop below also accepts
    // a widget whose chain of focus proxies leads to the focused one.
    bool first = focus ? w == focus : w == this;
    for (QWidget *proxy = w->focusProxy(); !first && proxy; proxy = proxy->focusProxy())
        first = proxy == focus;
    if (!first)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const bool wasAccepted = key->isAccepted();
    // Key events arrive accepted, so the mark is cleared to tell whether a handler took the key.
    key->ignore();
    // A handler may close and destroy this window; after that only the event is touched, no
    // member.
    QPointer<Tbaseform> guard(this);
    FormKeyDown(key);
    if (guard && !key->isAccepted())
        FormKeyPress(key);
    if (key->isAccepted())
        return true;
    // Nobody took the key, so its original mark is restored and the focused control receives it
    // normally.
    key->setAccepted(wasAccepted);
    return false;
}

bool Tbaseform::startRow(QString &editMode, int &savedRecordNo, const QString &mode,
                         const std::function<bool()> &start, const std::function<void()> &afterStart)
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds)
        return false;
    const QString previousMode = editMode;
    // Noted before start(), which may move to another row.
    savedRecordNo = ds->recNo();
    // Set ahead of start(), so code that reacts to the data set's state change already sees the
    // new mode.
    editMode = mode;
    main_dbf->setAutoEdit(true);
    if (!start()) {
        // A refused start (a rule of the data set, a read-only list) leaves the window browsing.
        editMode = previousMode;
        UpdateToolbar();
        // A refusal that left no error text is not reported; mode N selects the message for a new
        // record, any other mode the one for a change.
        if (!ds->lastError().isEmpty())
            ReportFailed(mode == u"N" ? u"新增记录失败，请检查原因！"_s : u"修改记录失败，请检查原因！"_s,
                         ds->lastError(), this);
        return false;
    }
    // The callback is optional: an empty function tests false.
    if (afterStart)
        afterStart();
    UpdateToolbar();
    SwitchIme();
    return true;
}

} // namespace tapbill
