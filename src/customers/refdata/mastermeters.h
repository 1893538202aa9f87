#pragma once

#include "core/forms/codetableform.h"

namespace tapbill {

class DataSet;
class DbEdit;
class DbLookupComboBox;
class DbNumberEdit;

// 总表资料维护: the master meters (the data module's zbzl) whose readings are set against the sum of
// their customers'. Also a picker for the archive editor and the master-meter readings, which read the
// chosen meter from zbzl.
class Tzbbhfrm : public Tbaseform_one
{
    Q_OBJECT
public:
    explicit Tzbbhfrm(QWidget *parent = nullptr);
    void FormCreate() override;

    DbEdit *dz;
    DbEdit *bz;
    DbLookupComboBox *sbxh;
    DbNumberEdit *byxzds;
};

} // namespace tapbill
