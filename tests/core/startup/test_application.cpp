// The program's default error handler and its busy window: an error escaping a window's handler is
// shown with its text and the program goes on; the busy window is either shown or hidden, never
// counted.

#include "core/startup/application.h"
#include "core/windows/waitform.h"
#include "support/messagerecorder.h"

#include <QAbstractButton>
#include <QDir>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <stdexcept>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// A window part whose handler fails the way a database call inside it can.
class FailingHandler : public QObject
{
public:
    explicit FailingHandler(const char *what = "表 cb 不存在")
        : m_what(what)
    {
    }
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error(m_what);
        return QObject::event(e);
    }

private:
    const char *m_what;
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

    // An error in the database's own words reaches the operator under a sentence in the office's, the
    // database's text (and the cause it shows) below it.
    void escapedDatabaseErrorGetsASentence_data()
    {
        QTest::addColumn<QByteArray>("what");
        QTest::addColumn<QString>("cause"); // in the detail, before the database's text
        QTest::newRow("lost connection")
            << QByteArray("FATAL:  terminating connection due to administrator command\nQPSQL: Unable to create query")
            << u"与数据库的连接已断开，这次操作没有完成，可以重新操作。"_s;
        QTest::newRow("damaged file") << QByteArray("database disk image is malformed Unable to fetch row")
                                      << u"已损坏"_s;
        QTest::newRow("nothing more to say") << QByteArray("near \"selec\": syntax error") << QString();
    }
    void escapedDatabaseErrorGetsASentence()
    {
        QFETCH(QByteArray, what);
        QFETCH(QString, cause);
        test::MessageRecorder messages;
        FailingHandler handler(what.constData());
        QEvent e(QEvent::User);
        QCoreApplication::sendEvent(&handler, &e);
        QCOMPARE(messages.texts(), QStringList{u"这次操作没有完成，请检查原因！"_s});
        const QString detail = messages.requests().first().detail;
        QVERIFY2(detail.endsWith(QString::fromUtf8(what)), qPrintable(detail));
        if (cause.isEmpty())
            QCOMPARE(detail, QString::fromUtf8(what));
        else
            QVERIFY2(detail.section(u'\n', 0, 0).contains(cause), qPrintable(detail));
        QCOMPARE(messages.requests().first().icon, QMessageBox::Critical);
    }

    // The toolkit's own buttons speak Chinese: the application loads the toolkit's translation at start.
    void standardButtonsAreChinese_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("Yes") << int(QMessageBox::Yes) << u"是(&Y)"_s;
        QTest::newRow("No") << int(QMessageBox::No) << u"否(&N)"_s;
        QTest::newRow("OK") << int(QMessageBox::Ok) << u"确定"_s;
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << u"取消"_s;
    }
    void standardButtonsAreChinese()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        QMessageBox box(QMessageBox::Question, u"提示信息"_s, u"是否退出系统，确认吗？"_s,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
        QAbstractButton *b = box.button(QMessageBox::StandardButton(button));
        QVERIFY(b);
        QCOMPARE(b->text(), text);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(box.grab().save(QDir::temp().filePath(u"tapbill-standard-buttons.png"_s)));
    }

    // Without the translation file the program goes on (with the toolkit's English texts); a file
    // found later replaces what was there.
    void translationFileMayBeMissing()
    {
        QTemporaryDir empty;
        QVERIFY(!installQtTranslations({empty.path()}));
        QMessageBox before(QMessageBox::Question, u"提示信息"_s, u"？"_s, QMessageBox::Yes);
        QCOMPARE(before.button(QMessageBox::Yes)->text(), u"是(&Y)"_s);
        QVERIFY(installQtTranslations({empty.path(), QLibraryInfo::path(QLibraryInfo::TranslationsPath)}));
        QMessageBox after(QMessageBox::Question, u"提示信息"_s, u"？"_s, QMessageBox::Yes);
        QCOMPARE(after.button(QMessageBox::Yes)->text(), u"是(&Y)"_s);
        QCOMPARE(qApp->findChildren<QTranslator *>().size(), 1);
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
