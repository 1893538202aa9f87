#pragma once

// The editor of a new installation: one row of the new-installation list in every box, opened modally
// by the list's New, Edit and double click.

#include "core/forms/editform.h"
#include "platform/widgets/dbeditors.h"

class QGroupBox;

namespace tapbill {

// 用户档案资料维护 (right B020) on the new-installation list's rows.
class Tdnaddeditfrm : public Tbaseform_one2
{
    Q_OBJECT
public:
    explicit Tdnaddeditfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void cmd_newClick() override;
    void cmd_editClick() override;
    void cmd_saveClick() override;
    void main_dbfStateChange() override;

    // The fields a new installation takes over from the customer current when New is pressed here.
    static QStringList copiedFields();
    // The boxes open for typing only while a row is new or being modified.
    QList<QWidget *> entryBoxes() const;

    // --- top (new_ = code, edit = hm)
    DbEdit *bj;
    // --- 用户基本资料
    QGroupBox *GroupBox_jbzl;
    DbEdit *dz;
    DbDateEdit *czrq;
    DbEdit *hand;
    DbEdit *phone;
    DbEdit *mail;
    DbEdit *xtl;
    DbNumberEdit *kdjxz;     // 报装用水量, hidden
    DbLookupComboBox *zgbz;  // 用户类型, hidden
    // --- 水表资料
    QGroupBox *GroupBox_sbzl;
    DbDateEdit *xyrq;
    DbNumberEdit *xyqx;
    DbLookupComboBox *sbxh;
    DbLookupComboBox *lxbh;
    DbEdit *sbcd;
    DbLookupComboBox *jybz;  // 供水方式, hidden
    DbLookupComboBox *odl;   // 供水类型, hidden
    DbLookupComboBox *tsdm;  // 所属总表
    DbEdit *zjsh;
    DbDateEdit *gsrq;
    // --- 用户状态
    QGroupBox *GroupBox_yhzt;
    DbCheckBox *tbbz;
    DbCheckBox *cbbz;
    DbCheckBox *xhbz;
    DbCheckBox *fbbz;
    // --- 抄表信息
    QGroupBox *GroupBox_cbxx;
    DbNumberEdit *rysl;
    DbLookupComboBox *cbzq;
    DbNumberEdit *byxzds;
    DbEdit *zbxh;
    DbDateEdit *cbrq;
    // --- 其他信息
    QGroupBox *GroupBox_qtxx;
    DbLookupComboBox *yhbh;
    DbDateEdit *kfrq;
    DbEdit *yhzh;
    DbEdit *kfmc;
    DbEdit *kfyh;
    // --- 计费标准
    QGroupBox *GroupBox_jfbz;
    DbLookupComboBox *jffs;
    DbLookupComboBox *yslb;
    DbLookupComboBox *pwlb;
    DbLookupComboBox *wwflb;
    // --- 阶梯计费
    QGroupBox *GroupBox_jtjf;
    DbCheckBox *jtbz;
    DbLookupComboBox *jtbh;
    DbNumberEdit *jtysrl;

private:
    bool sequenceNumberTaken(const QString &zbxh, const QString &exceptCode, bool *taken);
};

} // namespace tapbill
