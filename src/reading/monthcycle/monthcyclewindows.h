#pragma once

// The two windows of the month cycle: 生成抄表数据 (a month's bill rows made for every customer to be
// read, crea_cb) and 删除抄表数据 (the month's rows removed again while none has been read, deledb).
// Their menu items stay hidden; the window registry opens them all the same.

#include "core/forms/toolwindow.h"

class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QSpinBox;

namespace tapbill {

// The period boxes both windows share: 所属年份 (1999 to 2050) and 月份 (1 to 12), starting at today's.
class MonthCycleWindow : public ToolWindow
{
    Q_OBJECT
public:
    explicit MonthCycleWindow(QWidget *parent = nullptr);
    void FormCreate() override;

    QSpinBox *cyear;
    QComboBox *cmonth;
    QPushButton *cmd_exit; // 退出

protected:
    int year() const;
    int month() const;
    // Runs a month procedure with the busy window; false when it failed (`failed` shown with the
    // database's text below it, or the procedure's own refusal alone), or silently when the operator
    // cancelled it.
    bool runProcedure(const QString &name, const QVariantMap &params, const QString &failed);
    // The form's rows of boxes and, below them, its buttons.
    QGridLayout *m_boxes;
    QHBoxLayout *m_buttons;
};

// 生成抄表数据 (right B010).
class Tcreadbfrm : public MonthCycleWindow
{
    Q_OBJECT
public:
    explicit Tcreadbfrm(QWidget *parent = nullptr);
    void FormCreate() override;

    void cmd_runClick();

    QDateEdit *cbrq;          // 生成日期
    QPushButton *cmd_run;     // 生成资料
    QPushButton *cmd_default; // 设为默认月份: nothing to do
};

// 删除抄表数据 (right B010).
class Tdeledbfrm : public MonthCycleWindow
{
    Q_OBJECT
public:
    explicit Tdeledbfrm(QWidget *parent = nullptr);

    void cmd_deleteClick() override;

    QPushButton *cmd_delete; // 删除资料
};

} // namespace tapbill
