#pragma once

#include "core/forms/toolwindow.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace tapbill {

class Tqtsffrm;

// 设置收款期数: how many of the current customer's periods the counter keeps (the oldest ones). Works on
// the counter's lists; accepted when the periods were narrowed.
class Tqtqsetfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tqtqsetfrm(Tqtsffrm *counter, QWidget *parent = nullptr);

    QLineEdit *code; // 用户编号
    QLineEdit *hm;   // 用户名称
    QLineEdit *qfqs; // 欠费期数 (read only)
    QLineEdit *sfqs; // 收费期数
    QPushButton *cmd_save; // 确认(&P)
    QPushButton *cmd_exit; // 取消(&X)

    void FormCreate() override;
    void cmd_saveClick();

private:
    Tqtsffrm *m_counter;
    QString m_code;
};

// 设置滞纳金金额: the late fee of the counter's current period and, by the two arrows, of the customer's
// other periods. A fixed late fee (`cnj`) cannot be typed over; 全部取消 clears every period's late fee
// of the customer, fixed ones included. The box takes amounts of 0 or more with at most two decimals.
class Tqtsetcnjfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tqtsetcnjfrm(Tqtsffrm *counter, QWidget *parent = nullptr);

    QLineEdit *code; // 用户编号
    QLineEdit *hm;   // 用户名称
    QLineEdit *cnje; // 滞纳金
    QToolButton *cmd_prior; // the previous period of the customer
    QToolButton *cmd_next;  // the next period of the customer
    QPushButton *cmd_all;   // 全部取消
    QPushButton *cmd_exit;  // 返回(&X)

    // The counter's period the dialog stands on (index in the counter's period list).
    int periodIndex() const { return m_period; }

    void FormCreate() override;
    void cmd_allClick();
    void step(int direction);

private:
    void showPeriod();
    void typed(const QString &text);

    Tqtsffrm *m_counter;
    int m_period = -1;
};

} // namespace tapbill
