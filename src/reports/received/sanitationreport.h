#pragma once

// 已收卫生费统计查询: the sanitation fee of the bills paid in a month, by class, by collection way and
// bill by bill, with town and village households told apart.

#include "reports/frame/groupedreportform.h"

class QButtonGroup;
class QLineEdit;

namespace tapbill {

class DbDateEdit;

class TR_rswwffrm : public TGroupedReportForm
{
    Q_OBJECT
public:
    explicit TR_rswwffrm(QWidget *parent = nullptr);

    DbDateEdit *rq1 = nullptr;        // 统计日期 从, for the heading only
    DbDateEdit *rq2 = nullptr;        // 到
    QLineEdit *pjbh1 = nullptr;       // 收据编号:从 (over wf_no)
    QLineEdit *pjbh2 = nullptr;       // 到
    DbLookupComboBox *lb = nullptr;   // 类别
    DbLookupComboBox *yhbh = nullptr; // 代扣银行
    QButtonGroup *wwf_dlb = nullptr;  // 全部 0, 镇户 1, 村户 2

    void FormCreate() override;
    bool buildQuery(int xh, QString &sql, QVariantMap &params) override;
    void cbchExit();

protected:
    void addCriteria(FormBuilder &builder) override;
    QList<QPair<QString, QVariant>> criteriaVariables() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

ReportFamily sanitationFamily();

} // namespace tapbill
