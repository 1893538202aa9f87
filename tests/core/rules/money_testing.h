#pragma once

#include "platform/data/money.h"

#include <QString>
#include <QTest>

// Small helpers for the tests of the billing rules: amounts written as text in data tables, and
// readable amounts when a comparison fails.

namespace tapbill {

// QTest prints a failed comparison of amounts through this overload (found by argument lookup).
inline char *toString(const Money &m)
{
    return qstrdup(qPrintable(m.toString(4)));
}

namespace test {

// An amount written in a data table; a typo fails loudly instead of reading as 0.
inline Money money(const QString &text)
{
    const std::optional<Money> m = Money::parse(text);
    if (!m)
        qFatal("not an amount: %s", qPrintable(text));
    return *m;
}

} // namespace test
} // namespace tapbill
