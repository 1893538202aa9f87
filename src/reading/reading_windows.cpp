#include "reading/reading_windows.h"

#include "core/windows/windowregistry.h"
#include "reading/entry/readingentry.h"
#include "reading/handheld/handheld_windows.h"
#include "reading/largeexchange/largeexchange_windows.h"
#include "reading/largemeters/largemeters_windows.h"
#include "reading/mastermeter/mastermeter_windows.h"
#include "reading/monthcycle/monthcyclewindows.h"
#include "reading/monthcycle/readingdays.h"
#include "reading/notices/notices_windows.h"
#include "reading/order/readingorder.h"
#include "reading/readingdata/readingdata_windows.h"
#include "reading/upload/upload_windows.h"

using namespace Qt::StringLiterals;

namespace tapbill {

void registerReadingWindows()
{
    // Each window of this subsystem is added here with WindowRegistry::instance().add(class name,
    // factory) as it is built; a menu item becomes live as soon as its window is registered.
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"Tcreadbfrm"_s, [] { return new Tcreadbfrm; });
    registry.add(u"Tdeledbfrm"_s, [] { return new Tdeledbfrm; });
    registry.add(u"Tcbtsfrm"_s, [] { return new Tcbtsfrm; });
    registry.add(u"Thandfrm"_s, [] { return new Thandfrm; });
    registry.add(u"Tcbxhglfrm"_s, [] { return new Tcbxhglfrm; });
    registerHandheldWindows();
    registerNoticeWindows();
    registerLargeMeterWindows();
    registerLargeExchangeWindows();
    registerMasterMeterWindows();
    registerReadingDataWindows();
    registerUploadWindows();
}

} // namespace tapbill
