#pragma once

// 已交数据维护: corrects the readings and amounts of the current paid bill of the window that opened
// it, recomputed by that window's rules, and logs the correction.

#include "charging/services/bill_change_log.h"
#include "core/forms/editform.h"

namespace tapbill {

class BillLedger;
class DbCheckBox;
class DbDateEdit;
class DbLookupComboBox;
class DataSet;

class Tyjeditfrm : public Tbaseform_one2
{
    Q_OBJECT
public:
    explicit Tyjeditfrm(QWidget *parent = nullptr);
    ~Tyjeditfrm() override;

    void FormCreate() override;
    void LoadRights() override;
    void UpdateToolbar() override;
    void cmd_editClick() override;
    void cmd_saveClick() override;
    void cmd_undoClick() override;

    DbDateEdit *cbrq;
    DbLookupComboBox *jffs;
    DbEdit *bj;
    DbEdit *syxzds;
    DbEdit *byxzds;
    DbEdit *sysl;
    DbEdit *price;
    DbEdit *sfje;
    DbEdit *cnje;
    DbEdit *pwdj;
    DbEdit *pwje;
    DbEdit *zje;
    DbEdit *wzhk;
    DbEdit *wwf;
    DbLookupComboBox *cby;
    DbCheckBox *cxDBCheckBox1; // 不收违约金
    DbEdit *j1sl;
    DbEdit *j2sl;
    DbEdit *j3sl;

private:
    bool beginEdit(); // reads the bill as stored
    DataSet *bills() const;

    BillLedger *m_ledger = nullptr;
    LoggedBill m_old;
};

} // namespace tapbill
