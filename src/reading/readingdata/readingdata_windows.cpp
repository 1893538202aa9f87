/*
 * Registers, under its class name, a factory that answers a new Tmycbglfrm at each call.
 */
#include "reading/readingdata/readingdata_windows.h"

#include "core/windows/windowregistry.h"
#include "reading/readingdata/readingdatamanager.h"

using namespace Qt::StringLiterals;

namespace tapbill {

void registerReadingDataWindows()
{
    WindowRegistry::instance().add(u"Tmycbglfrm"_s, [] { return new Tmycbglfrm; });
}

} // namespace tapbill
