#pragma once

// The tier schemes: the list of schemes, from which the supervisor adds, corrects and deletes them.

#include "core/forms/listform.h"

namespace tapbill {

// 阶梯计价参数设置 (right A030), over the shared scheme list customerLists().jtlb. New and Edit open the
// scheme editor on the list's row; deleting a scheme deletes its steps with it.
class Tjtjjfrm : public Tbaseform_one1
{
    Q_OBJECT
public:
    explicit Tjtjjfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void cmd_newClick() override;
    void cmd_editClick() override;
    void cmd_deleteClick() override;
    void DBGridEh1DblClick() override;
};

} // namespace tapbill
