#pragma once

// 水表口径统计 (customers per calibre and state, with totals) and 卫生费户数统计 (customers per
// sanitation-fee class).

#include "core/forms/listform.h"
#include "reports/analysis/analysisform.h"

namespace tapbill {

class Tsbtjfrm : public TCustomerAnalysisForm
{
    Q_OBJECT
public:
    explicit Tsbtjfrm(QWidget *parent = nullptr);

    QSpinBox *Cyear = nullptr;  // labels the printout only
    QComboBox *Cmonth = nullptr;
    QLineEdit *hs = nullptr;    // 在册户数, counted once at creation

    void FormCreate() override;
    bool statement(QString &sql, QVariantMap &params) override;

protected:
    void addCriteria(FormBuilder &b) override;
    bool acceptCriteria() override;
    QList<QPair<QString, QVariant>> criteriaVariables() override;
};

class Twwfhstjfrm : public Tbaseform_one1
{
    Q_OBJECT
public:
    explicit Twwfhstjfrm(QWidget *parent = nullptr);

    DataSet *fkzl = nullptr;

    void FormCreate() override;
    void cmd_refreshClick() override;
};

} // namespace tapbill
