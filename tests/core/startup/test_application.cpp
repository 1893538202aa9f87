// The program's default error handler and its busy window: an error escaping a window's handler is
// shown with its text and the program goes on; the busy window is either shown or hidden, never
// counted.

#include "core/startup/application.h"
#include "core/windows/waitform.h"
#include "support/messagerecorder.h"

#include <QTest>

#include <stdexcept>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// A window part whose handler fails the way a database call inside it can.
class FailingHandler : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("表 cb 不存在");
        return QObject::event(e);
    }
};

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT
private slots:
    void escapedErrorIsShownAndTheProgramGoesOn_data()
    {
        QTest::addColumn<bool>("posted");
        QTest::newRow("sent") << false;
        QTest::newRow("from the event loop") << true;
    }
    void escapedErrorIsShownAndTheProgramGoesOn()
    {
        QFETCH(bool, posted);
        test::MessageRecorder messages;
        FailingHandler handler;
        if (posted) {
            QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
            QCoreApplication::processEvents();
        } else {
            QEvent e(QEvent::User);
            QCoreApplication::sendEvent(&handler, &e);
        }
        QCOMPARE(messages.texts(), QStringList{u"表 cb 不存在"_s});
        // Events after the failure are delivered as before.
        bool later = false;
        QTimer::singleShot(0, &handler, [&later] { later = true; });
        QTRY_VERIFY(later);
    }

    void busyWindowShowAndHideDoNotNest()
    {
        Twaitform busy;
        busy.Show();
        busy.Show();
        QVERIFY(busy.isVisible());
        busy.Hide();
        QVERIFY(!busy.isVisible());
        busy.Hide();
        QVERIFY(!busy.isVisible());
        busy.Show();
        QVERIFY(busy.isVisible());
        busy.Hide();
    }
};

int main(int argc, char *argv[])
{
    TapbillApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_application.moc"
