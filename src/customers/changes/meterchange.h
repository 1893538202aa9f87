#pragma once

// Meter changes: the register window 换表登记 and the manage window 换表资料管理 (right B060). An
// approved meter change puts the new meter into the customer's archive row.

#include "customers/changes/changemanageform.h"
#include "customers/changes/changeregisterform.h"
#include "platform/widgets/dbeditors.h"

class QGroupBox;
class QLineEdit;

namespace tapbill {

class Thbglfrm : public TChangeManageForm
{
    Q_OBJECT
public:
    explicit Thbglfrm(QWidget *parent = nullptr);

    DbLookupComboBox *yybh; // 换表原因, a criterion

protected:
    QList<ExtraCondition> extraConditions() const override;
    void reopenLists() override;
};

class Thbeditfrm : public TChangeRegisterForm
{
    Q_OBJECT
public:
    explicit Thbeditfrm(QWidget *parent = nullptr);
    ~Thbeditfrm() override;

    void FormCreate() override;
    void cmd_newClick() override;
    void cmd_editClick() override;
    void cmd_undoClick() override;
    void cmd_saveClick() override;
    // The sequence-number box left: the customer looked up by his reading sequence number.
    void zbxhExit();

    QLineEdit *zbxh; // unbound: typed for the look-up by sequence number
    DbEdit *dz;
    DbEdit *lxr;
    DbEdit *phone;
    QGroupBox *GroupBox_jbzl; // 换表基本资料
    DbDateEdit *hbrq;
    DbLookupComboBox *hbyy;
    DbDateEdit *zbrq;
    DbLookupComboBox *cby;
    QGroupBox *GroupBox_jbzl_old; // 旧表资料
    DbEdit *osbno;
    DbEdit *osbxh;
    DbNumberEdit *byxzds;
    DbDateEdit *ozbrq;
    QGroupBox *GroupBox_xbzl; // 新表资料
    DbLookupComboBox *sbxh;
    DbLookupComboBox *lxbh;
    DbEdit *sbno;
    DbNumberEdit *dj;
    DbEdit *sbcd;
    DbNumberEdit *xyqx;
    DbNumberEdit *nbyxzds;
    DbMemo *wxjl;
    DbMemo *yffk;
    DbEdit *zbxhshow; // the record's sequence number, shown only

protected:
    void customerFound(const QVariantMap &customer) override;

private:
    BoxExit *m_zbxhExit;
};

} // namespace tapbill
