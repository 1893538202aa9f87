#pragma once

// 增值税户已交明细表: the paid bills of the value-added-tax customers over a range of payment days.

#include "reports/comparison/comparisonwindows.h"

namespace tapbill {

// Its own criteria: the master-meter class (所属总表) in the place of the area, every area and book in
// 抄表册号, no master-meter box, and date boxes that may be emptied to leave that side open.
class TR_zjsmxfrm : public TComparisonReportForm
{
    Q_OBJECT
public:
    explicit TR_zjsmxfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    // The eleven criteria of the paid-details procedure.
    QVariantList procedureArguments() override;
    // A date box's date, or Null when it was emptied.
    static QVariant dateCriterion(const QDateEdit *box);

protected:
    QList<QPair<QString, QVariant>> criteriaVariables() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

ReportFamily taxDetailFamily();

} // namespace tapbill
