#pragma once

// The consumption comparisons on the grouped report frame: one billing month by class or calibre, a
// year month by month, and a year against a comparison year.

#include "reports/frame/groupedreportform.h"

class QSpinBox;

namespace tapbill {

// What the comparison windows share: the print commands under their own names and the kind box
// filled by the frame; the run calls the chosen kind's procedure directly.
class TComparisonReportForm : public TGroupedReportForm
{
    Q_OBJECT
public:
    explicit TComparisonReportForm(const ReportFamily &family, QWidget *parent = nullptr);

    QToolButton *cmd_Preview = nullptr; // 打印预览
    QToolButton *cmd_print = nullptr;   // 打印
    QToolButton *cmd_Design = nullptr;  // 报表设计

    void FormCreate() override;

protected:
    // For the windows without 输出.
    void dropExport();
};

// 月用水分类对比分析: one billing month by water-use class (volume and fee views of one result) or by calibre.
class TR_yfxfrm : public TComparisonReportForm
{
    Q_OBJECT
public:
    explicit TR_yfxfrm(QWidget *parent = nullptr);
    void FormCreate() override;
};

// 年用水分类对比分析: the twelve months of a year, or the year by calibre.
class TR_nfxfrm : public TComparisonReportForm
{
    Q_OBJECT
public:
    explicit TR_nfxfrm(QWidget *parent = nullptr);
    void FormCreate() override;
    // The calibre kind covers the whole year: it gets no month.
    QVariantList procedureArguments() override;
};

// 年份同期水量对比表: a year against a comparison year, month by month.
class TR_tqnfxfrm : public TComparisonReportForm
{
    Q_OBJECT
public:
    explicit TR_tqnfxfrm(QWidget *parent = nullptr);

    QSpinBox *cyear1 = nullptr; // 对比年份

    void FormCreate() override;
    // The two years in the places of year and month.
    QVariantList procedureArguments() override;

protected:
    void addCriteria(FormBuilder &builder) override;
    QList<QPair<QString, QVariant>> criteriaVariables() override;
};

// The kinds of the three windows, as declared (for the windows and their tests).
ReportFamily monthlyComparisonFamily();
ReportFamily annualComparisonFamily();
ReportFamily sameMonthsComparisonFamily();

} // namespace tapbill
