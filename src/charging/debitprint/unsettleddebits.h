#pragma once

// 银行代扣未缴清现金用户清单: the bank-debit customers whose debit failed, with what they still owe for
// the bills read in a date range, listed by N_yhxqjmxb and printed on n1.apt. The printed heading is
// that of the run that filled the rows; only 制单人 is taken at print time.

#include "core/forms/toolwindow.h"
#include "platform/report/reportvalue.h"

#include <QPair>
#include <QList>

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace tapbill {

class CriteriaPanel;
class DbLookupComboBox;
class ImageToolButton;

class Tyhxjqmxfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tyhxjqmxfrm(QWidget *parent = nullptr);
    ~Tyhxjqmxfrm() override;

    void FormCreate() override;

    void cmd_runClick();      // 计算(&S)

    DataSet *temp() const { return m_temp; }
    // Sets the variables and the rows on the report; false (nothing to do) before the first run.
    bool prepareReport() override;

    DbLookupComboBox *qhbh; // 所属总表
    DbLookupComboBox *cbch; // 抄表册号
    QLineEdit *code1;
    QLineEdit *code2;
    QDateEdit *rq1;
    QDateEdit *rq2;
    DbLookupComboBox *yslb; // 用水性质
    DbLookupComboBox *sbxh; // 水表口径
    QPushButton *cmd_run;
    QPushButton *cmd_exit; // 返回(X)
    ImageToolButton *SpeedButton1; // 打印预览
    ImageToolButton *SpeedButton2; // 打印
    ImageToolButton *SpeedButton4; // 报表设计
    ImageToolButton *SpeedButton3; // 返回(&H)

private:
    CriteriaPanel *m_criteria;
    DataSet *m_temp;
    DataSet *m_masters;
    DataSet *m_books;
    DataSet *m_rates;
    DataSet *m_sizes;
    // The heading of the run that filled the rows.
    QList<QPair<QString, QVariant>> m_heading;
};

} // namespace tapbill
