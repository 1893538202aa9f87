/*
 * Registers a factory for the reference-data windows under their class names, and offers two of
 * these windows as pickers that return the chosen code as trimmed text.
 */
#include "customers/refdata/refdata_windows.h"

#include "core/windows/windowregistry.h"
#include "customers/refdata/codetables.h"
#include "customers/refdata/latefee.h"
#include "customers/refdata/mastermeters.h"
#include "customers/refdata/readingbooks.h"

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {
template<class T>
void add(const QString &className)
{
    // The factory creates the window without a parent, so nothing here owns it or deletes it.
    WindowRegistry::instance().add(className, [] { return new T; });
}
} // namespace

void registerReferenceWindows()
{
    add<Tsfdjfrm>(u"Tsfdjfrm"_s);
    add<Tpwdjfrm>(u"Tpwdjfrm"_s);
    add<Twwfdjfrm>(u"Twwfdjfrm"_s);
    add<Tsbkjfrm>(u"Tsbkjfrm"_s);
    add<Tsbxhfrm>(u"Tsbxhfrm"_s);
    add<Thbyyfrm>(u"Thbyyfrm"_s);
    add<Tcbyfrm>(u"Tcbyfrm"_s);
    add<Tqtxmfrm>(u"Tqtxmfrm"_s);
    add<Tdkyhfrm>(u"Tdkyhfrm"_s);
    add<Tskfsfrm>(u"Tskfsfrm"_s);
    add<Tjffsfrm>(u"Tjffsfrm"_s);
    add<Tkkyyfrm>(u"Tkkyyfrm"_s);
    add<Tqhfrm>(u"Tqhfrm"_s);
    add<Tqhbhfrm>(u"Tqhbhfrm"_s);
    add<Tzbbhfrm>(u"Tzbbhfrm"_s);
    add<Tsfrqsetfrm>(u"Tsfrqsetfrm"_s);
    add<Tcnjtsfrm>(u"Tcnjtsfrm"_s);
}

QString pickReadingBook()
{
    const QVariant code = PickFromCodeTable(u"Tqhfrm"_s, u"bh"_s);
    // An invalid variant means that nothing was chosen. It is tested before the conversion,
    // because toString() would turn it into ordinary empty text.
    return code.isValid() ? code.toString().trimmed() : QString();
}

QString pickMasterMeter()
{
    const QVariant code = PickFromCodeTable(u"Tzbbhfrm"_s, u"zbbh"_s);
    return code.isValid() ? code.toString().trimmed() : QString();
}

} // namespace tapbill
