#include "core/startup/application.h"

#include "core/windows/windowregistry.h"

#include <exception>

namespace tapbill {

TapbillApplication::TapbillApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool TapbillApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ReportError(QString::fromUtf8(e.what()));
    } catch (...) {
        ReportError(QStringLiteral("程序发生未知错误。"));
    }
    return false;
}

} // namespace tapbill
