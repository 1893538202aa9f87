#pragma once

#include "core/forms/baseform_one.h"

#include <QPointer>

namespace tapbill {

class DataSet;

// A code-table window over a list of the data module. The window edits the shared list itself, so a
// saved row is at once what every other user of the list sees (lookup boxes and lookup fields of
// other windows, pickers). When the operator narrows the rows (Filter, or Find with its filter tick)
// the window moves to a view of its own (DataSet::clone()) so that the narrowing does not reach the
// other windows; what is saved or deleted on that view is read into the shared list again at once,
// and when the narrowing is cleared the window returns to the shared list on the same row. A row
// chosen with 选中 (or a double click) is the current row of the shared list as well.
class SharedListForm : public Tbaseform_one
{
    Q_OBJECT
public:
    explicit SharedListForm(QWidget *parent = nullptr);

    // The data-module list the window maintains (nullptr before setSharedList()).
    DataSet *sharedList() const { return m_shared; }
    // The window's own narrowed view of it, nullptr while the window shows the shared list itself.
    DataSet *ownView() const { return m_view; }

    void cmd_newClick() override;
    void cmd_findClick() override;
    void cmd_FilterClick() override;
    void cmd_refreshClick() override;
    void TBselClick() override;

protected:
    // Binds main_dbf to the shared list; called by FormCreate before the inherited FormCreate.
    void setSharedList(DataSet *list);
    // Values a row added in this window gets beyond the data module's own new-row defaults.
    virtual void setNewRowValues(DataSet &row) { Q_UNUSED(row); }

private:
    void moveToOwnView();
    void returnIfNotNarrowed();
    void refreshSharedList();

    QPointer<DataSet> m_shared;
    QPointer<DataSet> m_view;
    bool m_viewEditing = false;
};

} // namespace tapbill
