/*
 * Enters six analysis windows in the shared registry, each under a string key with a factory that
 * makes a new window per call. Nothing is built while registering, and a window is found by its
 * string, not by its class.
 */
#include "reports/analysis/analysis_windows.h"

#include "core/windows/windowregistry.h"
#include "reports/analysis/comparisonreports.h"
#include "reports/analysis/statisticsreports.h"
#include "reports/analysis/tierreports.h"

using namespace Qt::StringLiterals;

namespace tapbill {

void registerAnalysisWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"TFX_sldbfrm"_s, [] { return new TFX_sldbfrm; });
    registry.add(u"Thbhstjfrm"_s, [] { return new Thbhstjfrm; });
    registry.add(u"Tjtcbmxfrm"_s, [] { return new Tjtcbmxfrm; });
    registry.add(u"Tjtystjfrm"_s, [] { return new Tjtystjfrm; });
    registry.add(u"Tsbtjfrm"_s, [] { return new Tsbtjfrm; });
    registry.add(u"Twwfhstjfrm"_s, [] { return new Twwfhstjfrm; });
}

} // namespace tapbill
