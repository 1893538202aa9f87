/*
 * Reads the anchor day strictly from text and rejects a parameter row whose day or amounts are out
 * of range.
 */
#include "core/rules/late_fee_parameters.h"

using namespace Qt::StringLiterals;

namespace tapbill {

QString lateFeeParameterErrorText()
{
    return u"滞纳金参数设置有误，请检查！"_s;
}

std::optional<int> lateFeeAnchorDay(QStringView a1)
{
    const QStringView text = a1.trimmed();
    // Two characters at most: "05" gives 5, but "025" is refused.
    if (text.isEmpty() || text.size() > 2)
        return std::nullopt;
    int day = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        day = day * 10 + (c.unicode() - u'0');
    }
    if (day < 1 || day > 31)
        return std::nullopt;
    return day;
}

QString LateFeeParameters::problem() const
{
    // Zero passes for a2, a3 and a5; only negative values fail.
    if (!lateFeeAnchorDay(a1) || a3 < 0 || a2.isNegative() || a5.isNegative())
        return lateFeeParameterErrorText();
    return {};
}

} // namespace tapbill
