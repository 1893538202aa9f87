#include "core/reportfuncs/amountwords.h"

#include "platform/report/reportfunctions.h"
#include "platform/report/reportvalue.h"
#include "platform/text/gbk.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

constexpr char16_t kNumerals[] = u"零壹贰叁肆伍陆柒捌玖";

// The fen count of the amount rounded to the fen, without its sign, in capitals, each numeral preceded by
// `spacing` blanks. Money is exact, so the digits are those of the fen count (no float artefacts such
// as 0.29 × 100 = 28.999…).
QString numerals(Money amount, int spacing, bool *negative)
{
    const Money fen = amount.rounded(2);
    *negative = fen.isNegative();
    int64_t count = fen.raw() / 100;
    if (count < 0)
        count = -count;
    const QString digits = QString::number(count);
    const QString gap(qMax(0, spacing), u' ');
    QString out;
    out.reserve(digits.size() * (gap.size() + 1));
    for (const QChar d : digits)
        out += gap + QChar(kNumerals[d.digitValue()]);
    return out;
}

constexpr int kPaddedBytes = 18;

// Report arguments: a number (or numeric text); anything else is no amount. A value beyond what Money
// holds is no amount either, rather than a wrapped one.
bool amountArgument(const QVariant &v, Money *amount)
{
    using report::ValueKind;
    const ValueKind k = report::kindOf(v);
    if (k == ValueKind::Null || k == ValueKind::Date || k == ValueKind::DateTime)
        return false;
    if (k == ValueKind::Real && !(std::fabs(v.toDouble()) < 9.0e14))
        return false;
    bool ok = false;
    *amount = report::toMoney(v, &ok);
    return ok;
}

} // namespace

QString GetRMBdx(Money amount, int spacing)
{
    bool negative = false;
    const QString body = numerals(amount, spacing, &negative);
    return (negative ? u"￥ 负"_s : u"￥"_s) + body;
}

QString GetRMBdx1(Money amount)
{
    bool negative = false;
    const QString body = numerals(amount, 0, &negative);
    const QString full = (negative ? u"￥负"_s : u"￥"_s) + body;
    const qsizetype bytes = gbkLength(full);
    if (bytes >= kPaddedBytes)
        return full;
    return QString(kPaddedBytes - bytes, u' ') + full;
}

void registerReportFunctions()
{
    auto &registry = ReportFunctionRegistry::instance();
    registry.add({u"GetRMBdx"_s, u"其它"_s, u"返回人民币大写(dj)"_s, u"金额, 相差位置"_s, 2, 2,
                  [](const QVariantList &a) -> QVariant {
                      Money amount;
                      if (!amountArgument(a[0], &amount))
                          return QString();
                      const int spacing = report::isNumber(a[1]) || report::kindOf(a[1]) == report::ValueKind::Text
                          ? int(report::toReal(a[1]))
                          : 0;
                      return GetRMBdx(amount, spacing);
                  }});
    registry.add({u"GetRMBdx1"_s, u"其它"_s, u"返回人民币大写1"_s, u"金额"_s, 1, 1,
                  [](const QVariantList &a) -> QVariant {
                      Money amount;
                      if (!amountArgument(a[0], &amount))
                          return QString();
                      return GetRMBdx1(amount);
                  }});
}

} // namespace tapbill
