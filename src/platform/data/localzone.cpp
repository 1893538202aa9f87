#include "platform/data/localzone.h"

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace tapbill {

void keepLocalZoneRead()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    // The leading colon names a zone file, the form the C library reads as it would its default.
    qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    tzset();
}

} // namespace tapbill
