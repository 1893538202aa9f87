#pragma once

#include "core/windows/windowregistry.h"
#include "platform/data/dataset.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QKeyEvent;
class QVBoxLayout;

namespace tapbill {

class DataGrid;
class DataSource;
class PanelStatusBar;

// What happens to a window when it closes (the close action a FormClose handler chooses).
enum class CloseAction {
    None,  // the window stays open
    Hide,  // hidden, kept with its instance slot
    Free,  // destroyed; its instance slot empties itself
};

// The status-bar name of a data set state: "没", "浏览状态", "修改状态", "新增状态".
QString DataSetStateName(DataSet::State state);

// The base of every working window: one look and one keyboard behaviour.
//
// - Caption "基本窗口", font "AR PL UMing CN" 9 pt (the office's Song face), centred on the main
//   window when shown as a window of its own.
// - Key preview: the window sees every key pressed in its controls first, through FormKeyDown (key
//   down: Esc, below) and then FormKeyPress (here: Enter moves the focus to the next control in tab
//   order, unless a grid, a multi-line editor or a push button has the focus). A handler consumes a
//   key with event->accept(); an ignored key goes on to the control.
// - Esc and Enter never close this window by themselves (a QDialog would). A window that closes on
//   Esc says so with setEscapeCloses(true), as the code-table, list and editor bases do: Esc then
//   closes it unless its data set is being edited.
// - Closing frees the window (FormClose chooses CloseAction::Free); as an MDI child its sub-window
//   closes with it.
// - Every DataGrid the window holds when FormCreate runs is given the alternating row colours
//   EvenRowColor / OddRowColor when the window is shown: odd record numbers white, even ones the
//   info background #FFFFE1; a selected row keeps the grid's highlight.
//
// What the working windows share lives here too, so that each base (and a plain window) holds only
// what is its own:
// - main_dbf, the window's data source. Its state and position show in StatusBar1 when the window has
//   one ("当前位置：3/10", "浏览状态"), through main_dbfDataChange / main_dbfStateChange.
// - The operator's rights for RightCode, as one value (rights()) and as the Can* flags the tool bars
//   follow. LoadRights reads them, UpdateToolbar brings the controls into line; applyRights() does
//   both, for a window that must follow another operator after 重新登录. A descendant that overrules
//   a flag (CanNew = false: this window never adds rows) does it in its own LoadRights, after the
//   inherited one, so that the overrule holds whenever the rights are read again.
// - Find and Filter on DBGridEh1 (with the window's FindText / FindColumn), Refresh (read again, back
//   to the same row), Return (close), Delete (the question, the delete and its failure box).
//
// Creation is two-phase: the constructor builds the controls; the opener (WindowRegistry,
// CreateForm<T>) then calls FormCreate(); FormShow() runs each time the window is shown. A descendant
// that overrides a handler calls the inherited one, as described for each base.
//
// Which base to derive: Tbaseform_one for a code table (a small modal table with New/Edit toggling to
// Save/Cancel), Tbaseform_one1 for a list that opens a record editor, Tbaseform_one2 for that record
// editor, Tbaseform_one3 for a grid edited in place; Tbaseform itself for any other window (queries,
// prints, settings), which then makes and assigns the shared parts it uses.
class Tbaseform : public QDialog, public FormLifecycle
{
    Q_OBJECT
public:
    explicit Tbaseform(QWidget *parent = nullptr);
    ~Tbaseform() override;

    QColor EvenRowColor;
    QColor OddRowColor;

    // --- the parts the handlers below work on (member name = object name)
    DataSource *main_dbf;                 // the window's data source (always there; a plain window may leave it empty)
    DataGrid *DBGridEh1 = nullptr;        // the main grid, when the window has one: Find and Filter work on it
    PanelStatusBar *StatusBar1 = nullptr; // panel 0 the position, panel 1 the state name, when the window has it

    // --- what the descendant sets before the inherited FormCreate
    QString RightCode; // the right code whose flags govern the window's commands

    // --- the operator's flags for RightCode (LoadRights); each base uses those its commands need
    bool CanNew = false;
    bool CanEdit = false;
    bool CanDelete = false;
    bool CanPrint = false;
    bool CanAudit = false;   // 审核
    bool CanUnaudit = false; // 反审核
    bool CanExport = false;
    // The last search of this window (Find), kept between finds.
    QString FindText;
    int FindColumn = 0;

    // Every flag of the logged-in operator for RightCode, as read by the last LoadRights (found false:
    // no rights row, every flag off).
    const RightFlags &rights() const { return m_rights; }

    // --- operations
    // Reads the logged-in operator's rights for RightCode into rights() and the Can* flags.
    virtual void LoadRights();
    // Brings the commands into line with the flags and the data set's state. Nothing here.
    virtual void UpdateToolbar();
    // Activates the workstation's input method (ImeName). Nothing to do on Linux, where the desktop chooses it.
    virtual void SwitchIme();
    // Takes the logged-in operator's rights afresh and shows them: LoadRights, then UpdateToolbar. One
    // call per open window after the operator changed.
    void applyRights();

    // --- handlers (override and call the inherited one first)
    void FormCreate() override;              // HookGridPainters
    virtual void FormShow();                 // SetRowColors
    virtual void FormKeyDown(QKeyEvent *event);  // Esc, when the window closes on it
    virtual void FormKeyPress(QKeyEvent *event); // Enter as Tab
    virtual void FormClose(CloseAction &action); // action := Free
    virtual void cmd_findClick();      // FindInGrid on DBGridEh1 with FindText and FindColumn, then rowsNarrowed
    virtual void cmd_FilterClick();    // FilterGrid on DBGridEh1, then rowsNarrowed
    virtual void cmd_refreshClick();   // close and open the data set, back at the record number it had
    virtual void cmd_deleteClick();    // deleteCurrentRecord()
    virtual void cmd_exitClick();      // close
    virtual void lastClick();          // the data set's last row
    virtual void main_dbfDataChange(); // status panel 0 := "当前位置：" + record number + "/" + count
    virtual void main_dbfStateChange(); // status panel 1 := the state name

    // The grids that take the alternating colours (those present when FormCreate ran).
    QList<DataGrid *> hookedGrids() const;

    // Whether a filter narrows the rows of main_dbf's data set now (Filter, or Find with its filter
    // tick). While it does, status panel 2 says "已过滤" (with the condition in its tip), also after the
    // data set is read again with other criteria, so that no filter is ever in force unseen.
    bool isNarrowed() const;

    void done(int result) override;
    int exec() override;
    bool closedForGood() const override { return m_closedForGood; }

protected:
    void HookGridPainters();
    void SetRowColors();
    // Moves the focus to the next (or previous) control of this window in tab order; true when moved.
    bool focusNextControl(bool forward = true);
    // Esc closes the window while its data set is not in edit or insert state.
    void setEscapeCloses(bool on) { m_escapeCloses = on; }
    // Starts a new or changed row of main_dbf: remembers the row the window stood on and the mode
    // ("N" or "M"), lets the editors edit, runs `start` (the append or the edit). A refused start puts
    // the mode back, shows why and answers false; otherwise the tool bar follows and the input method is
    // switched. `editMode` and `savedRecordNo` are the window's own EditMode and SavedRecordNo.
    bool startRow(QString &editMode, int &savedRecordNo, const QString &mode, const std::function<bool()> &start,
                  const std::function<void()> &afterStart = {});
    // Binds the buttons of the shared commands to their handlers (a null button is left out).
    void bindSharedCommands(QAbstractButton *find, QAbstractButton *filter, QAbstractButton *refresh,
                            QAbstractButton *exit);
    // The Yes/No question "是否删除当前记录资料；确认吗?", then the delete of the current row; a failed
    // delete is told with "删除失败，请检查原因！" and what the database answered. False when the
    // operator said No.
    bool deleteCurrentRecord();
    // "存盘失败，请检查原因！" with what the database (or `reason`) answered below it; nothing without a
    // reason (a post stopped by a box that refused its text, which has said why).
    void reportSaveFailure(const QString &reason);
    // After Find or Filter: the status line tells whether a filter is on, and the commands follow the
    // rows now shown (UpdateToolbar: nothing to edit or delete in an emptied grid).
    void rowsNarrowed();
    void showFilterState();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool applyCloseAction();
    void centreOnMainWindow();

    RightFlags m_rights;
    QList<QPointer<DataGrid>> m_grids;
    bool m_closeDecided = false;
    bool m_closedForGood = false;
    bool m_shownOnce = false;
    bool m_escapeCloses = false;
};

} // namespace tapbill
