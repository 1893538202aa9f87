/*
 * Keeps tier schemes and steps in two lists and finds them by linear search on a code compared
 * without trailing blanks; lookup() gathers one scheme and its three levels into copies that
 * outlast a later clear().
 */
#include "reading/billing/tier_catalog.h"

namespace tapbill {

namespace {

QStringView code(QStringView text)
{
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

} // namespace

void TierCatalog::addScheme(const TierScheme &scheme)
{
    m_schemes.append(scheme);
}

void TierCatalog::addStep(const TierStep &step)
{
    m_steps.append(step);
}

void TierCatalog::clear()
{
    m_schemes.clear();
    m_steps.clear();
}

// The pointer refers into the list and holds only until the next addScheme() or clear(); of
// duplicate codes, the first one added wins.
const TierScheme *TierCatalog::scheme(QStringView bh) const
{
    const QStringView wanted = code(bh);
    for (const TierScheme &s : m_schemes) {
        if (code(s.bh) == wanted)
            return &s;
    }
    return nullptr;
}

const TierStep *TierCatalog::step(QStringView bh, int jb) const
{
    const QStringView wanted = code(bh);
    for (const TierStep &s : m_steps) {
        if (s.jb == jb && code(s.bh) == wanted)
            return &s;
    }
    return nullptr;
}

TierLookup TierCatalog::lookup(QStringView jtbh) const
{
    TierLookup found;
    if (const TierScheme *s = scheme(jtbh))
        found.scheme = *s;
    for (int level = 1; level <= 3; ++level) {
        if (const TierStep *s = step(jtbh, level))
            found.steps[size_t(level - 1)] = *s;
    }
    return found;
}

} // namespace tapbill
