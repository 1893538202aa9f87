#pragma once

// Areas and reading books share one table (cbjda) and one code space: areas (lb 0) group the books
// (lb 1) that customers are read by. The book window shows the whole tree; the area window lists the
// areas alone. Neither deletes what is still in use.

#include "core/forms/codetableform.h"

namespace tapbill {

class DataSet;
class DbEdit;
class DbLookupComboBox;
class DbNodeTree;

// 抄表册资料设置: the tree of areas and their reading books (the data module's cbjda). A double click on
// a node closes the window with OK (the chosen node is current in cbjda), in picker mode or not.
class Tqhfrm : public Tbaseform_one
{
    Q_OBJECT
public:
    explicit Tqhfrm(QWidget *parent = nullptr);
    void FormCreate() override;
    void UpdateToolbar() override;
    void cmd_deleteClick() override;

    DbNodeTree *DBTreeView1; // stands where the grid stands
    DbLookupComboBox *parentBox; // 所属区域, object name "parent"
    DbLookupComboBox *cby;
    DbEdit *code1;
    DbEdit *code2;

};

// 区域资料维护: the areas (the data module's qh).
class Tqhbhfrm : public Tbaseform_one
{
    Q_OBJECT
public:
    explicit Tqhbhfrm(QWidget *parent = nullptr);
    void FormCreate() override;
    void cmd_deleteClick() override;

protected:
    void setNewRowValues(DataSet &row) override;
};

} // namespace tapbill
