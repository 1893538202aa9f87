#pragma once

// 水费年报表: a year's receivable, received and outstanding volume and fees, by month and by water-use
// class.

#include "reports/frame/groupedreportform.h"

namespace tapbill {

class TR_nbfrm : public TGroupedReportForm
{
    Q_OBJECT
public:
    explicit TR_nbfrm(QWidget *parent = nullptr);
    void FormCreate() override;
};

ReportFamily annualFamily();

} // namespace tapbill
