#pragma once

// 用户用水对比分析 (each customer's volume of a month against a comparison month) and 换表户数统计 (meter
// changes per calibre of the removed meter), each a front to its procedure.

#include "reports/analysis/analysisform.h"

class QDateEdit;
class QDoubleSpinBox;

namespace tapbill {

class TFX_sldbfrm : public TCustomerAnalysisForm
{
    Q_OBJECT
public:
    explicit TFX_sldbfrm(QWidget *parent = nullptr);

    QSpinBox *Byear = nullptr;
    QComboBox *Bmonth = nullptr;
    QSpinBox *Syear = nullptr;
    QComboBox *Smonth = nullptr;
    QDoubleSpinBox *f_qs = nullptr; // 相差度数, beyond a 32-bit box

    void FormCreate() override;
    // The procedure's arguments by position, from the criteria as they stand.
    QVariantList arguments() const;

protected:
    void addCriteria(FormBuilder &b) override;
    bool acceptCriteria() override;
    bool procedureCall(QString &name, QVariantList &args) override;
    QList<QPair<QString, QVariant>> criteriaVariables() override;
};

class Thbhstjfrm : public TAnalysisForm
{
    Q_OBJECT
public:
    explicit Thbhstjfrm(QWidget *parent = nullptr);

    QDateEdit *rq1 = nullptr;
    QDateEdit *rq2 = nullptr;
    QLineEdit *code1 = nullptr;
    QLineEdit *code2 = nullptr;
    DbLookupComboBox *yybh = nullptr;
    DbLookupComboBox *yslb = nullptr;
    DbLookupComboBox *cbch = nullptr; // areas and books together, by code

    void FormCreate() override;
    QVariantList arguments() const;

protected:
    void addCriteria(FormBuilder &b) override;
    bool acceptCriteria() override;
    bool procedureCall(QString &name, QVariantList &args) override;
    QList<QPair<QString, QVariant>> criteriaVariables() override;
};

} // namespace tapbill
