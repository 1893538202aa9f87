#pragma once

// The card register: every card issued, by customer number and date.

#include "core/forms/listform.h"

namespace tapbill {

class DataSet;

// 发卡资料查询 (right B140), the whole register in a read-only list.
class Tfkcxfrm : public Tbaseform_one1
{
    Q_OBJECT
public:
    explicit Tfkcxfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void LoadRights() override;
    void UpdateToolbar() override;

    DataSet *fkzl; // the register rows
};

} // namespace tapbill
