/*
 * Fills a typed customer number on the left; text of codelen characters or more is never cut.
 */
#include "core/rules/customer_code.h"

namespace tapbill {

QString CodeZeroPad(const QString &typed, int codelen, bool lauto)
{
    const QString code = typed.trimmed();
    if (!lauto || code.isEmpty() || code.size() >= codelen)
        return code;
    return QString(codelen - code.size(), u'0') + code;
}

} // namespace tapbill
