/*
 * Adds the two card windows to the shared window registry under their class names, each with a
 * factory that makes a new window.
 */
#include "charging/cards/card_windows.h"

#include "charging/cards/cardissue.h"
#include "charging/cards/cardregister.h"
#include "core/windows/windowregistry.h"

using namespace Qt::StringLiterals;

namespace tapbill {

void registerCardWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"Tfkdjfrm"_s, [] { return new Tfkdjfrm; });
    registry.add(u"Tfkcxfrm"_s, [] { return new Tfkcxfrm; });
}

} // namespace tapbill
