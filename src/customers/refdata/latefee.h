#pragma once

// The two tables the late-fee rule reads: the one parameter row (cnjrq) and the days waived per month
// (cnjts).

#include "core/forms/codetableform.h"

class QGroupBox;
class QRadioButton;
class QSpinBox;

namespace tapbill {

class DataSet;
class DbDateEdit;
class DbLookupComboBox;
class DbMemo;
class DbNumberEdit;
class DbSpinEdit;

// 滞纳金参数设定: the parameter row (the data module's cnjrq). It can be changed, never added or deleted here. The day of the
// month the late-fee period starts on is typed in `day`, which stands for a1 (stored as the number
// without a leading zero).
class Tsfrqsetfrm : public Tbaseform_one
{
    Q_OBJECT
public:
    explicit Tsfrqsetfrm(QWidget *parent = nullptr);
    void FormCreate() override;
    void LoadRights() override; // never New, whatever the operator's rights
    void cmd_newClick() override;
    void cmd_editClick() override;

    DbNumberEdit *a2;  // 滞纳金比例
    DbSpinEdit *a3;    // months after the billing month
    QSpinBox *day;     // the day of that month (a1)
    DbNumberEdit *a5;  // 最低金额
    QGroupBox *a6;     // the day-count method, shown only
    QRadioButton *a6Fixed;
    QRadioButton *a6AfterReading;
    DbSpinEdit *a7;    // days after the reading, shown only

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadDay();
    void showMethod();
    bool isEditingMode() const;
};

// 假期天数设定: the days waived from late fees (the data module's cnjts), one row per year and month.
class Tcnjtsfrm : public Tbaseform_one
{
    Q_OBJECT
public:
    explicit Tcnjtsfrm(QWidget *parent = nullptr);
    void FormCreate() override;
    void cmd_newClick() override;

    DbDateEdit *rq1;
    DbDateEdit *rq2;
    DbSpinEdit *cyear;
    DbLookupComboBox *cmonth;
    DbMemo *meno;

private:
    DataSet *m_months;
};

} // namespace tapbill
