/*
 * Puts a factory for the upload window into the registry under its name, building no window yet.
 */
#include "reading/upload/upload_windows.h"

#include "core/windows/windowregistry.h"
#include "reading/upload/resultupload.h"

using namespace Qt::StringLiterals;

namespace tapbill {

void registerUploadWindows()
{
    WindowRegistry::instance().add(u"Tcbinfrm"_s, [] { return new Tcbinfrm; });
}

} // namespace tapbill
