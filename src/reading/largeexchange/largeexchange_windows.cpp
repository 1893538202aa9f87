/*
 * Registers a factory for the download and the upload window under their class names; each call of
 * a factory makes a new window without a parent.
 */
#include "reading/largeexchange/largeexchange_windows.h"

#include "core/windows/windowregistry.h"
#include "reading/largeexchange/largemeterdownload.h"
#include "reading/largeexchange/largemeterupload.h"

using namespace Qt::StringLiterals;

namespace tapbill {

void registerLargeExchangeWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"Tdbcboutfrm"_s, [] { return new Tdbcboutfrm; });
    registry.add(u"Tdbcbinfrm"_s, [] { return new Tdbcbinfrm; });
}

} // namespace tapbill
