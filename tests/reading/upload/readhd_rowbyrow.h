#pragma once

// N_readhd's carrying row by row, registered under its own name for the tests that compare it with the
// program's.

#include <QString>

namespace tapbill::readingtest {

inline const QString kRowByRowCarrying = QStringLiteral("N_readhd_rowbyrow");
void registerRowByRowCarrying();

} // namespace tapbill::readingtest
