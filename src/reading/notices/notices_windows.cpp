/*
 * Ties four window names to factories that each build a new, parentless window when called; the
 * strings are the registry keys, so callers must use them exactly.
 */
#include "reading/notices/notices_windows.h"

#include "core/windows/windowregistry.h"
#include "reading/notices/bookprints.h"
#include "reading/notices/noticewindows.h"

namespace tapbill {

using namespace Qt::StringLiterals;

void registerNoticeWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"Ttzdfrm"_s, [] { return new Ttzdfrm; });
    registry.add(u"Ttzdmxfrm"_s, [] { return new Ttzdmxfrm; });
    registry.add(u"Tcbcprnfrm"_s, [] { return new Tcbcprnfrm; });
    registry.add(u"Tcbcprn1frm"_s, [] { return new Tcbcprn1frm; });
}

} // namespace tapbill
