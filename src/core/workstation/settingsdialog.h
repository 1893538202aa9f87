#pragma once

#include "core/forms/toolwindow.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tapbill {

// 系统参数设置: the workstation's device ports and counter switches in System.ini. 确认 writes every
// key at once and brings the card port, the display port and the card-charging switch into force for
// the counter windows opened afterwards; 返回 leaves everything as it was.
class Tsetcomfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tsetcomfrm(QWidget *parent = nullptr);

    QComboBox *ck_port;  // 磁卡器串口
    QComboBox *lcd_port; // 显示屏串口
    QLineEdit *fbdm;     // 发票代号
    QCheckBox *chk_cksf; // 磁卡收费
    QCheckBox *chk_auto; // 收费后自动发卡
    QCheckBox *PDXCHK;   // 抄表数据偏大、偏小不检查
    QCheckBox *prnhd;    // 合单打印
    QCheckBox *innet;    // 软件自动升级, not shown: written back as read
    QPushButton *cmd_run;
    QPushButton *cmd_exit;

    void FormCreate() override;
    virtual void cmd_runClick();
    void cmd_exitClick() override;
};

} // namespace tapbill
