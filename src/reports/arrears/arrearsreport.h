#pragma once

// 欠交水费统计查询: the bills still owed, grouped, bill by bill with late fees computed to today, and per
// customer with the number of periods owed.

#include "core/rules/late_fee_parameters.h"
#include "reports/frame/groupedreportform.h"

#include <optional>

class QSpinBox;

namespace tapbill {

class TR_qjtjfrm : public TGroupedReportForm
{
    Q_OBJECT
public:
    explicit TR_qjtjfrm(QWidget *parent = nullptr);

    // The periods filter under the per-customer grid. In this window the two buttons carry the names
    // SpeedButton4 and SpeedButton5 and the template designer is SpeedButton6.
    QSpinBox *f_qs = nullptr;            // 期数
    QPushButton *SpeedButton4 = nullptr; // 确认(&R)
    QPushButton *SpeedButton5 = nullptr; // 取消(&R)
    QToolButton *SpeedButton6 = nullptr; // 报表设计

    void FormCreate() override;
    void f_qsExit();
    void SpeedButton4Click();
    void SpeedButton5Click();
    // The late fees of the detail rows to today; false (with a message) when the parameters are unusable,
    // leaving every row as the procedure returned it.
    bool recomputeLateFees(DataSet *rows);

protected:
    void afterOpen(int xh, DataSet *dataSet) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<LateFeeParameters> m_parameters; // a1, a2, a3, a5, bj as read at opening
};

ReportFamily arrearsFamily();

} // namespace tapbill
