#pragma once

// The received water-fee reports: the payments taken by day and by month.

#include "reports/frame/groupedreportform.h"

class QLineEdit;

namespace tapbill {

// What both received windows add to the frame: the debit bank and the receipt-number range.
class TReceivedReportForm : public TGroupedReportForm
{
    Q_OBJECT
public:
    explicit TReceivedReportForm(const ReportFamily &family, QWidget *parent = nullptr);

    DbLookupComboBox *yhbh = nullptr; // 代扣银行
    QLineEdit *pjbh1 = nullptr;       // 收据编号:从
    QLineEdit *pjbh2 = nullptr;       // 到

    void FormCreate() override;
    // The frame's thirteen, then the receipt range: 到 counts only when 从 holds text, and is then
    // passed even when empty.
    QVariantList procedureArguments() override;

protected:
    void addCriteria(FormBuilder &builder) override;
    void extraArguments(QVariantList &args) override;
};

// 已收水费日统计查询: the bills paid in a range of days, grouped six ways.
class TR_rsrbfrm : public TReceivedReportForm
{
    Q_OBJECT
public:
    explicit TR_rsrbfrm(QWidget *parent = nullptr);
    void FormCreate() override;
};

// 已收水费月统计查询: the bills paid in a month, with the metered and deducted volumes.
class TR_rsybfrm : public TReceivedReportForm
{
    Q_OBJECT
public:
    explicit TR_rsybfrm(QWidget *parent = nullptr);
};

// The kinds of the two windows, as declared (for the windows and their tests).
ReportFamily receivedDailyFamily();
ReportFamily receivedMonthlyFamily();

} // namespace tapbill
