#pragma once

// 欠交水费统计查询: the bills still owed, grouped, bill by bill with late fees computed to today, and per
// customer with the number of periods owed.

#include "core/rules/late_fee_parameters.h"
#include "core/rules/rounding_pair.h"
#include "reports/frame/groupedreportform.h"

#include <memory>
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

protected:
    // The detail's late fees are recomputed to today on the way in, off the interface thread.
    RowsFinish rowsFinish(int xh) override;
    void afterOpen(int xh, DataSet *dataSet) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<LateFeeParameters> m_parameters; // a1, a2, a3, a5, bj as read at opening
    std::shared_ptr<QString> m_recomputeError;     // why the last run's recomputation left the rows
};

// The late fees of the detail rows to today (the arrears report's policy: days from the due date, no
// exempt days). Every row is computed before any is changed: a refused row leaves them all as they came
// and its reason is answered (empty otherwise, and when `done` answered false). On any thread.
QString recomputeLateFeeRows(RowsOnTheWay &rows, const LateFeeParameters &parameters, RoundingPair rounding,
                             const QDate &today, const std::function<bool(qint64)> &done);

ReportFamily arrearsFamily();

} // namespace tapbill
