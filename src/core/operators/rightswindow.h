#pragma once

#include "core/forms/gridform.h"

class QSplitter;

namespace tapbill {

class DataSource;
class DbEdit;

// 权限管理: which functions each operator may use and what he may do in them. Left the operators,
// right the rights of the one chosen, a row per function with a tick per kind of action.
//
// 修改 first gives every operator a row for every function (p_useright), then makes the ticks
// editable; the operator cannot change until 保存 writes every changed row at once or 取消 throws
// them all away. Changes reach an operator at his next login.
class Trightfrm : public Tbaseform_one3
{
    Q_OBJECT
public:
    explicit Trightfrm(QWidget *parent = nullptr);

    // DBGridEh1 (inherited) shows the operators (dataform().login1); DBGridEh2 the rights (main_dbf on
    // dataform().useright1).
    DataSource *DataSource1; // on dataform().login1
    DbEdit *dh;      // the chosen operator's code, shown only
    DbEdit *DBEdit1; // his name, shown only
    DataGrid *DBGridEh2;
    QSplitter *Splitter1;

    // Whether one operator's rights are being edited (between 修改 and 保存/取消).
    bool isEditingRights() const { return m_editing; }

    void FormCreate() override;
    void FormKeyDown(QKeyEvent *event) override;
    void FormClose(CloseAction &action) override;
    void UpdateToolbar() override;
    void cmd_newClick() override;
    void cmd_editClick() override;
    // Another operator became current: his rights are shown.
    virtual void operatorChanged();

private:
    void openRights();
    void setOperatorGridEnabled(bool enabled);
    bool discardChanges();
    QString m_shownOperator;
    bool m_editing = false;
};

} // namespace tapbill
