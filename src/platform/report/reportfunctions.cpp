/*
 * Holds the functions that report expressions can call, and fills in the built-in ones. The first
 * call of instance() builds the registry, and its constructor runs addBuiltIns(), so the built-ins
 * stand in m_functions ahead of whatever the program adds later. Adding and looking up both walk
 * that list and compare names without case. Entries with an empty call carry a name, texts and
 * argument counts for functions the engine evaluates itself; the others get evaluated arguments
 * and turn them into a QVariant through the value helpers of the report namespace.
 */
#include "platform/report/reportfunctions.h"

#include "platform/data/clock.h"
#include "platform/report/reportvalue.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace report {

// Compares in lower case, so the list must hold lower-case names. An aggregate needs its name here
// as well as its entry in addBuiltIns(), since that entry has no call to run.
bool isAggregate(const QString &name)
{
    static const QStringList names{u"sum"_s, u"count"_s, u"avg"_s, u"min"_s, u"max"_s};
    return names.contains(name.toLower());
}

bool isContextFunction(const QString &name)
{
    static const QStringList names{u"page"_s, u"pages"_s, u"line"_s};
    return names.contains(name.toLower());
}

} // namespace report

// The local static is built once, on first use, even if several threads arrive together. That
// protects the construction alone: add() takes no lock, so registering has to be over before other
// threads look functions up.
ReportFunctionRegistry &ReportFunctionRegistry::instance()
{
    static ReportFunctionRegistry registry;
    return registry;
}

ReportFunctionRegistry::ReportFunctionRegistry()
{
    addBuiltIns();
}

// A replaced function keeps its place in the list, and with it the order that functions() and
// functionsIn() report; a new one goes to the end.
void ReportFunctionRegistry::add(const ReportFunction &function)
{
    for (auto &f : m_functions) {
        if (f.name.compare(function.name, Qt::CaseInsensitive) == 0) {
            f = function;
            return;
        }
    }
    m_functions.append(function);
}

bool ReportFunctionRegistry::contains(const QString &name) const
{
    return find(name) != nullptr;
}

// The pointer leads into m_functions. A later add() can move or overwrite the entry, so use the
// pointer before registering anything else and don't store it. An unknown name gives nullptr.
const ReportFunction *ReportFunctionRegistry::find(const QString &name) const
{
    for (const auto &f : m_functions) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

QList<ReportFunction> ReportFunctionRegistry::functions() const
{
    return m_functions;
}

// Categories come in the order of their first function, so the order of the add() calls decides
// it: the built-in groups first, then new ones from the program.
QStringList ReportFunctionRegistry::categories() const
{
    QStringList c;
    for (const auto &f : m_functions) {
        if (!c.contains(f.category))
            c.append(f.category);
    }
    return c;
}

QList<ReportFunction> ReportFunctionRegistry::functionsIn(const QString &category) const
{
    QList<ReportFunction> list;
    for (const auto &f : m_functions) {
        if (f.category == category)
            list.append(f);
    }
    return list;
}

namespace {

// Rounds halves away from zero on the floating-point path: 2.5 gives floor(3.0) = 3, and -2.5 is
// negated first and gives -3. Null stays null instead of becoming 0.
QVariant roundValue(const QVariant &v, int decimals)
{
    if (report::kindOf(v) == report::ValueKind::Null)
        return {};
    // With 0 to 4 decimals, anything but a Real is rounded as Money, which keeps amounts out of
    // binary floating point. Other counts take the path below, where a negative one rounds left of
    // the point: 1260 with -2 becomes 12.6, then 13, then 1300.
    if (decimals >= 0 && decimals <= 4 && report::kindOf(v) != report::ValueKind::Real)
        return QVariant::fromValue(report::toMoney(v).rounded(decimals));
    const long double scale = std::pow(10.0L, decimals);
    const long double r = report::toReal(v) * scale;
    return double((r < 0 ? -std::floor(-r + 0.5L) : std::floor(r + 0.5L)) / scale);
}

// Integers and Money keep their type, so a later sum or format still sees an amount; other kinds
// become a double.
QVariant absValue(const QVariant &v)
{
    switch (report::kindOf(v)) {
    case report::ValueKind::Integer:
        return QVariant::fromValue<qlonglong>(std::llabs(v.toLongLong()));
    case report::ValueKind::Money: {
        const Money m = v.value<Money>();
        return QVariant::fromValue(m.isNegative() ? -m : m);
    }
    case report::ValueKind::Null:
        return {};
    default:
        return double(std::fabs(report::toReal(v)));
    }
}

// Year, Month and Day test the result with isValid() and give null for an invalid date.
QDate dateOf(const QVariant &v)
{
    return report::toDateTime(v).date();
}

} // namespace

void ReportFunctionRegistry::addBuiltIns()
{
    const QString stats = u"统计"_s;
    // The empty call in these entries is deliberate: the value depends on the rows being walked,
    // which a plain argument list can't carry. Count accepts no argument or one.
    add({u"Sum"_s, stats, u"求和：明细行（分组内或全部）上表达式的合计"_s, u"表达式"_s, 1, 1, {}});
    add({u"Count"_s, stats, u"计数：明细行（分组内或全部）的行数"_s, u""_s, 0, 1, {}});
    add({u"Avg"_s, stats, u"平均值：明细行上表达式的平均值"_s, u"表达式"_s, 1, 1, {}});
    add({u"Min"_s, stats, u"最小值：明细行上表达式的最小值"_s, u"表达式"_s, 1, 1, {}});
    add({u"Max"_s, stats, u"最大值：明细行上表达式的最大值"_s, u"表达式"_s, 1, 1, {}});

    const QString sys = u"系统"_s;
    add({u"Page"_s, sys, u"当前页码"_s, u""_s, 0, 0, {}});
    add({u"Pages"_s, sys, u"总页数"_s, u""_s, 0, 0, {}});
    add({u"Line"_s, sys, u"当前明细行的行号（从1开始）"_s, u""_s, 0, 0, {}});

    const QString dates = u"日期时间"_s;
    add({u"Date"_s, dates, u"返回当天日期"_s, u""_s, 0, 0, [](const QVariantList &) { return QVariant(Clock::today()); }});
    add({u"Now"_s, dates, u"返回当前日期和时间"_s, u""_s, 0, 0, [](const QVariantList &) { return QVariant(Clock::now()); }});
    add({u"FormatDate"_s, dates, u"按格式返回日期文本，如 yyyy年mm月dd日"_s, u"格式, 日期"_s, 2, 2,
         [](const QVariantList &a) {
             // A value that is no date gives empty text here, whereas Year, Month and Day give
             // null.
             bool ok = false;
             const QDateTime dt = report::toDateTime(a[1], &ok);
             return QVariant(ok ? report::formatDateTime(dt, a[0].toString()) : QString());
         }});
    add({u"Year"_s, dates, u"日期的年份"_s, u"日期"_s, 1, 1,
         [](const QVariantList &a) { const QDate d = dateOf(a[0]); return d.isValid() ? QVariant(qlonglong(d.year())) : QVariant(); }});
    add({u"Month"_s, dates, u"日期的月份"_s, u"日期"_s, 1, 1,
         [](const QVariantList &a) { const QDate d = dateOf(a[0]); return d.isValid() ? QVariant(qlonglong(d.month())) : QVariant(); }});
    add({u"Day"_s, dates, u"日期的日"_s, u"日期"_s, 1, 1,
         [](const QVariantList &a) { const QDate d = dateOf(a[0]); return d.isValid() ? QVariant(qlonglong(d.day())) : QVariant(); }});

    const QString text = u"字符串"_s;
    // The text functions run their argument through formatValue() first, so numbers and dates are
    // cut and measured in their printed form.
    add({u"Trim"_s, text, u"去掉首尾空格"_s, u"文本"_s, 1, 1,
         [](const QVariantList &a) { return QVariant(report::formatValue(a[0]).trimmed()); }});
    // qMax keeps a negative length at 0; QString::left() and right() would return the whole text
    // for one.
    add({u"Left"_s, text, u"左边若干个字"_s, u"文本, 长度"_s, 2, 2,
         [](const QVariantList &a) { return QVariant(report::formatValue(a[0]).left(qMax(0, int(report::toReal(a[1]))))); }});
    add({u"Right"_s, text, u"右边若干个字"_s, u"文本, 长度"_s, 2, 2,
         [](const QVariantList &a) { return QVariant(report::formatValue(a[0]).right(qMax(0, int(report::toReal(a[1]))))); }});
    add({u"Mid"_s, text, u"从第几个字起取若干个字（从1开始）"_s, u"文本, 起始, 长度"_s, 2, 3,
         [](const QVariantList &a) {
             const QString s = report::formatValue(a[0]);
             const int start = qMax(1, int(report::toReal(a[1])));
             // Without a third argument the length is -1, which QString::mid() reads as "to the
             // end". Mid('abcdef', 2, 3) starts at index 1 and gives 'bcd'; a start below 1 counts
             // as 1.
             const int len = a.size() > 2 ? qMax(0, int(report::toReal(a[2]))) : -1;
             return QVariant(s.mid(start - 1, len));
         }});
    add({u"Len"_s, text, u"文本的字数"_s, u"文本"_s, 1, 1,
         [](const QVariantList &a) { return QVariant(qlonglong(report::formatValue(a[0]).size())); }});

    const QString math = u"数学"_s;
    add({u"Round"_s, math, u"四舍五入到指定小数位"_s, u"数值, 小数位"_s, 1, 2,
         [](const QVariantList &a) { return roundValue(a[0], a.size() > 1 ? int(report::toReal(a[1])) : 0); }});
    add({u"Abs"_s, math, u"绝对值"_s, u"数值"_s, 1, 1, [](const QVariantList &a) { return absValue(a[0]); }});
    add({u"FormatFloat"_s, math, u"按格式返回数值文本，如 #,##0.00"_s, u"格式, 数值"_s, 2, 2,
         [](const QVariantList &a) {
             // Null prints as empty text, so a missing amount stays distinct from a zero.
             if (report::kindOf(a[1]) == report::ValueKind::Null)
                 return QVariant(QString());
             return QVariant(report::formatNumber(a[1], a[0].toString()));
         }});

    const QString logic = u"逻辑"_s;
    // Both values are computed before the call, whichever is chosen. The chosen one is handed on
    // unchanged, with its type.
    add({u"IIF"_s, logic, u"条件成立时返回值1，否则返回值2"_s, u"条件, 值1, 值2"_s, 3, 3,
         [](const QVariantList &a) { return report::toBool(a[0]) ? a[1] : a[2]; }});
}

} // namespace tapbill
