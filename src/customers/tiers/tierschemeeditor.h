#pragma once

// The tier scheme editor: one scheme of the list with its steps, saved together.

#include "core/forms/editform.h"

class QAction;
class QMenu;

namespace tapbill {

class DataGrid;
class DataSource;
class DbEdit;
class DbNumberEdit;

// 阶梯计价资料维护 (right A030), on the scheme list's row (customerLists().jtlb) and that scheme's steps
// (customerLists().jtbhs, a batch held until the scheme is saved). The boxes: bh "编号" (the key box),
// name "名称" (the box edited first), rs "定额人数", sl "每增加一人增加 … 方水量", meno "备注"; below
// them the steps, editable while the scheme is being created or modified.
class Tjtjjeditfrm : public Tbaseform_one2
{
    Q_OBJECT
public:
    explicit Tjtjjeditfrm(QWidget *parent = nullptr);
    ~Tjtjjeditfrm() override;

    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    void UpdateToolbar() override;
    void cmd_newClick() override;
    void cmd_editClick() override;
    void cmd_saveClick() override;
    void cmd_undoClick() override;
    void cmd_priorClick() override;
    void cmd_nextClick() override;
    void N_newClick();    // the steps' 新增: a new step at the end
    void N_deleteClick(); // the steps' 删除: the current step goes when the scheme is saved

    // Reads the steps of the scheme the window stands on.
    void loadSteps();
    // True while the scheme is being created or modified.
    bool stepsEditable() const;

    DbNumberEdit *rs;
    DbNumberEdit *sl;
    DbEdit *meno;
    DataSource *jtbhs_s; // the steps
    QMenu *PopupMenu1;
    QAction *N_new;
    QAction *N_delete;

private:
    void commitTyping();
    void dropPendingSteps();
};

} // namespace tapbill
