#pragma once

// The editor of one mailing record, opened modally by the record list on the list's own records.

#include "core/forms/editform.h"
#include "platform/widgets/dbeditors.h"

class QGroupBox;
class QPushButton;

namespace tapbill {

// 银行代扣邮寄资料维护 (right B130): the key (new_, 抄表序号) and the holder (edit, 帐户名称) with every
// other column of the record; from here the operator enrols a customer on the record or renumbers it.
class Tyteditfrm : public Tbaseform_one2
{
    Q_OBJECT
public:
    explicit Tyteditfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void UpdateToolbar() override;
    void cmd_saveClick() override;

    // Leaving the key box: the key filled to ten characters is stored; a key no customer has is told.
    void newExit();
    void cmd_yhinputClick(); // 银行代扣登记
    void cmd_ytbhchClick();  // 修改抄表序号

    // Caption and editor names of the required boxes, in the order they are tested; with `posted` the
    // delivery boxes too.
    static QStringList requiredLabels(bool posted);
    static QStringList requiredEditors(bool posted);

    DbDateEdit *rq;
    DbLookupComboBox *yhbh;
    DbEdit *yhzh;
    DbEdit *yhhth;
    DbComboBox *zjlx;
    DbEdit *zjbh;
    DbEdit *lxr;
    DbEdit *lxphone;
    QGroupBox *GroupBox_yt; // 投递
    DbCheckBox *ytbz;
    DbEdit *ytbh;
    DbEdit *ytdz;
    DbEdit *ytr;
    DbEdit *ytphone;
    DbMemo *bz;
    QPushButton *cmd_yhinput;
    QPushButton *cmd_ytbhch;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The key as typed, filled and stored in the record; false when the record refused it.
    bool storeFilledKey();
    bool m_leavingKey = false;
};

} // namespace tapbill
