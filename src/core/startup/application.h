#pragma once

#include <QApplication>

namespace tapbill {

// The application object. Its one addition is the default error handler: an error that escapes a
// window's handler is shown with its text (ReportError) and the program goes on, as every other error
// of a window does.
class TapbillApplication : public QApplication
{
    Q_OBJECT
public:
    TapbillApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace tapbill
