#include "core/windows/apptitle.h"

#include <QCoreApplication>

namespace tapbill {

QString applicationTitle()
{
    return qApp ? qApp->property("tapbillTitle").toString() : QString();
}

void setApplicationTitle(const QString &title)
{
    if (qApp) {
        qApp->setProperty("tapbillTitle", title);
        // Also the name desktop environments show for the program.
        QCoreApplication::setApplicationName(title);
    }
}

} // namespace tapbill
