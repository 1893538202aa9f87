#pragma once

// 每月超标水用户明细表 (the tiered bills of a month with volume above the first tier, and the switch
// to basic consumption) and 阶梯用水量统计 (the tier volumes of a range of months).

#include "core/forms/baseform.h"
#include "reports/analysis/analysisform.h"

class QDoubleSpinBox;
class QLineEdit;
class QPushButton;

namespace tapbill {

class Tjtcbmxfrm : public TCustomerAnalysisForm
{
    Q_OBJECT
public:
    explicit Tjtcbmxfrm(QWidget *parent = nullptr);

    QSpinBox *Cyear = nullptr;
    QComboBox *Cmonth = nullptr;
    QDoubleSpinBox *f_qs = nullptr; // 用水天数: the least days of use, 0 none
    QPushButton *Button1 = nullptr; // 启动最低消费

    void FormCreate() override;
    void Button1Click();
    // The statement and its values from the criteria as they stand.
    bool statement(QString &sql, QVariantMap &params) override;

protected:
    void addCriteria(FormBuilder &b) override;
    bool acceptCriteria() override;
    QList<QPair<QString, QVariant>> criteriaVariables() override;
};

class Tjtystjfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tjtystjfrm(QWidget *parent = nullptr);

    QSpinBox *cyear = nullptr;
    QComboBox *cmonth1 = nullptr;
    QComboBox *cmonth2 = nullptr;
    QLineEdit *j1sl = nullptr; // 一级水量
    QLineEdit *j2sl = nullptr; // 二级水量
    QLineEdit *j3sl = nullptr; // 三级水量
    QPushButton *cmd_save = nullptr;
    QPushButton *cmd_exit = nullptr;
    DataSet *TJ = nullptr;

    void FormCreate() override;
    void cmd_saveClick();
};

} // namespace tapbill
