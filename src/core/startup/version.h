#pragma once

#include <QString>

namespace tapbill {

// The program's version as the office knows it; recorded in upver and compared by the online update.
inline QString AppVersion() { return QStringLiteral("1.55"); }
inline QString BuildDate() { return QStringLiteral("2012-03-23"); }
// "软件版本：6.1.55（Bulid 2012-03-23）" — the label of the splash and the about box, spelling kept.
inline QString VersionLabelText()
{
    return QStringLiteral("软件版本：6.") + AppVersion() + QStringLiteral("（Bulid ") + BuildDate() + QStringLiteral("）");
}

} // namespace tapbill
