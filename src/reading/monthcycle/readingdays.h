#pragma once

// 抄表天数设定: the days of each billing month and its reading days (cbts), by which the bill grids and
// the handheld upload scale the tier bounds of a month. One row per year and month.

#include "core/forms/codetableform.h"

namespace tapbill {

class DataSet;
class DbLookupComboBox;
class DbNumberEdit;
class DbSpinEdit;

class Tcbtsfrm : public Tbaseform_one
{
    Q_OBJECT
public:
    explicit Tcbtsfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void UpdateToolbar() override;
    // Saving requires year and month and refuses a second row of the same month.
    void cmd_newClick() override;

    DbSpinEdit *cyear;        // 所属年份, 1900 to 2050
    DbLookupComboBox *cmonth; // 所属月份, 1 to 12
    DbNumberEdit *yts;        // 本月天数
    DbNumberEdit *cbts;       // 抄表天数

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DataSet *m_months;
};

} // namespace tapbill
