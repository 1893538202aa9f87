#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace tapbill {

// A function that templates call inside [ ... ], such as [GetRMBdx(金额,1)].
struct ReportFunction
{
    QString name;
    QString category;      // the designer groups functions by it ("其它", "统计", ...)
    QString description;   // shown in the designer
    QString parameterHint; // shown in the designer, e.g. "金额, 相差位置"
    int minArgs = 0;
    int maxArgs = 0;       // -1: any number
    // The arguments arrive evaluated (texts, qlonglong, Money, dates). Empty for the built-ins that the
    // engine evaluates itself (sums and counts over rows, page numbers).
    std::function<QVariant(const QVariantList &)> call;
};

// The process-wide list of report functions. The engine's own functions are always there; the program
// registers its own at start-up (registerReportFunctions() of the core). Names are matched without regard
// to case; registering a name again replaces the earlier function.
class ReportFunctionRegistry
{
public:
    static ReportFunctionRegistry &instance();

    void add(const ReportFunction &function);
    bool contains(const QString &name) const;
    const ReportFunction *find(const QString &name) const;
    QList<ReportFunction> functions() const;
    QStringList categories() const;
    QList<ReportFunction> functionsIn(const QString &category) const;

private:
    ReportFunctionRegistry();
    void addBuiltIns();
    QList<ReportFunction> m_functions;
};

namespace report {
// Names the engine evaluates itself because they need the rows or the page.
bool isAggregate(const QString &name); // Sum, Count, Avg, Min, Max
bool isContextFunction(const QString &name); // Page, Pages, Line
} // namespace report

} // namespace tapbill
