#pragma once

// The window benchmarks run as an operator who holds every right, so that no window stops at a rights
// check the benchmark does not measure.

#include "core/windows/windowregistry.h"

namespace tapbill::bench {

inline void grantEveryRight()
{
    setRightsLookup([](const QString &) {
        RightFlags f;
        f.found = f.run = f.insert = f.edit = f.del = f.prn = f.out = true;
        return f;
    });
}

} // namespace tapbill::bench
