#pragma once

// The receivable water-fee reports: by day of reading and by billing month.

#include "reports/frame/groupedreportform.h"

class QSpinBox;

namespace tapbill {

// 应收水费日统计查询: the bills read in a range of days, grouped five ways.
class TR_ysrbfrm : public TGroupedReportForm
{
    Q_OBJECT
public:
    explicit TR_ysrbfrm(QWidget *parent = nullptr);
};

// 应收水费月统计查询: the bills of a billing month, grouped six ways, with volume thresholds; its detail
// kind is a query of the window's own.
class TR_ysybfrm : public TGroupedReportForm
{
    Q_OBJECT
public:
    explicit TR_ysybfrm(QWidget *parent = nullptr);

    QSpinBox *sysl1 = nullptr; // 用水量：从
    QSpinBox *sysl2 = nullptr; // 到

    void FormCreate() override;
    bool buildQuery(int xh, QString &sql, QVariantMap &params) override;

protected:
    void addCriteria(FormBuilder &builder) override;
    void extraArguments(QVariantList &args) override;
};

} // namespace tapbill
