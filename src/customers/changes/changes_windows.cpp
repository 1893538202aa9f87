/*
 * Enters the manage and register windows of the account changes into the application's single
 * WindowRegistry, each as a factory under its class name. No window is created here: a factory
 * builds a new one, without a parent, when it is called. The registration must therefore have run
 * before a window is asked for by name.
 */
#include "customers/changes/changes_windows.h"

#include "core/windows/windowregistry.h"
#include "customers/changes/accountrecords.h"
#include "customers/changes/meterchange.h"
#include "customers/changes/meterevents.h"

namespace tapbill {

using namespace Qt::StringLiterals;

void registerChangeWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    // The key is a plain string that the compiler does not compare with the class, so renaming a
    // window means changing its key and the places that use the name too.
    registry.add(u"Thbglfrm"_s, [] { return new Thbglfrm; });
    registry.add(u"Thbeditfrm"_s, [] { return new Thbeditfrm; });
    registry.add(u"Tcbglfrm"_s, [] { return new Tcbglfrm; });
    registry.add(u"Tcbeditfrm"_s, [] { return new Tcbeditfrm; });
    registry.add(u"Tzbglfrm"_s, [] { return new Tzbglfrm; });
    registry.add(u"Tzbeditfrm"_s, [] { return new Tzbeditfrm; });
    registry.add(u"Tdsglfrm"_s, [] { return new Tdsglfrm; });
    registry.add(u"Thdseditfrm"_s, [] { return new Thdseditfrm; });
    registry.add(u"Ttbglfrm"_s, [] { return new Ttbglfrm; });
    registry.add(u"Ttbeditfrm"_s, [] { return new Ttbeditfrm; });
    registry.add(u"Tfbglfrm"_s, [] { return new Tfbglfrm; });
    registry.add(u"Tfbeditfrm"_s, [] { return new Tfbeditfrm; });
    registry.add(u"Thmglfrm"_s, [] { return new Thmglfrm; });
    registry.add(u"Thmeditfrm"_s, [] { return new Thmeditfrm; });
    registry.add(u"Trateglfrm"_s, [] { return new Trateglfrm; });
    registry.add(u"Trateeditfrm"_s, [] { return new Trateeditfrm; });
    registry.add(u"Txhglfrm"_s, [] { return new Txhglfrm; });
    registry.add(u"Txheditfrm"_s, [] { return new Txheditfrm; });
    registry.add(u"Thyhzhglfrm"_s, [] { return new Thyhzhglfrm; });
    registry.add(u"Thyhzheditfrm"_s, [] { return new Thyhzheditfrm; });
}

} // namespace tapbill
