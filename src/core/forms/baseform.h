#pragma once

#include "core/windows/windowregistry.h"
#include "platform/data/dataset.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPointer>

class QKeyEvent;
class QVBoxLayout;

namespace tapbill {

class DataGrid;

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
//   down, nothing in this class) and then FormKeyPress (here: Enter moves the focus to the next
//   control in tab order, unless a grid, a multi-line editor or a push button has the focus). A
//   handler consumes a key with event->accept(); an ignored key goes on to the control.
// - Esc and Enter never close this window by themselves (a QDialog would): the code-table, list and
//   editor bases close on Esc in their FormKeyDown.
// - Closing frees the window (FormClose chooses CloseAction::Free); as an MDI child its sub-window
//   closes with it.
// - Every DataGrid the window holds when FormCreate runs is given the alternating row colours
//   EvenRowColor / OddRowColor when the window is shown: odd record numbers white, even ones the
//   info background #FFFFE1; a selected row keeps the grid's highlight.
//
// Creation is two-phase: the constructor builds the controls; the opener (WindowRegistry,
// CreateForm<T>) then calls FormCreate(); FormShow() runs each time the window is shown. A descendant
// that overrides a handler calls the inherited one, as described for each base.
class Tbaseform : public QDialog, public FormLifecycle
{
    Q_OBJECT
public:
    explicit Tbaseform(QWidget *parent = nullptr);
    ~Tbaseform() override;

    QColor EvenRowColor;
    QColor OddRowColor;

    // --- handlers (override and call the inherited one first)
    void FormCreate() override;              // HookGridPainters
    virtual void FormShow();                 // SetRowColors
    virtual void FormKeyDown(QKeyEvent *event);  // nothing here
    virtual void FormKeyPress(QKeyEvent *event); // Enter as Tab
    virtual void FormClose(CloseAction &action); // action := Free

    // The grids that take the alternating colours (those present when FormCreate ran).
    QList<DataGrid *> hookedGrids() const;

    void done(int result) override;
    int exec() override;

protected:
    void HookGridPainters();
    void SetRowColors();
    // Moves the focus to the next (or previous) control of this window in tab order; true when moved.
    bool focusNextControl(bool forward = true);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool applyCloseAction();
    void centreOnMainWindow();

    QList<QPointer<DataGrid>> m_grids;
    bool m_closeDecided = false;
    bool m_shownOnce = false;
};

} // namespace tapbill
