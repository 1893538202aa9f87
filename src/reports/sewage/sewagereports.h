#pragma once

// The sewage-fee monthly reports: the sewage fee billed in a month and the sewage fee paid in a month.
// Kinds 2 to 4 (and the receivable master-meter kind) are those of the water-fee reports; the others
// count only the bills that carry a sewage fee.

#include "reports/received/receivedreports.h"

class QSpinBox;

namespace tapbill {

// 应收污处费月统计查询: the bills of a billing month, with volume thresholds.
class TR_yspwybfrm : public TGroupedReportForm
{
    Q_OBJECT
public:
    explicit TR_yspwybfrm(QWidget *parent = nullptr);

    QSpinBox *sysl1 = nullptr; // 用水量：从
    QSpinBox *sysl2 = nullptr; // 到

    void FormCreate() override;

protected:
    void addCriteria(FormBuilder &builder) override;
    void extraArguments(QVariantList &args) override;
};

// 已收污处费月统计查询: the bills paid in a month, with the debit bank and the sewage voucher range.
class TR_rspwybfrm : public TReceivedReportForm
{
    Q_OBJECT
public:
    explicit TR_rspwybfrm(QWidget *parent = nullptr);

    // The water-fee procedures of kinds 2 to 4 know no sewage voucher: they get the first thirteen.
    QVariantList procedureArguments() override;
};

// The kinds of the two windows, as declared (for the windows and their tests).
ReportFamily sewageReceivableFamily();
ReportFamily sewageReceivedFamily();

} // namespace tapbill
