// Work of a window's own off the interface thread: on a worker connection of the database, or on a
// thread of its own for files.

#include "core/windows/busywork.h"
#include "core/windows/waitform.h"
#include "platform/data/database.h"

#include "platform/data/datasetfixture.h"
#include "support/messagerecorder.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

#define OPEN_FIXTURE(t) TAPBILL_OPEN_TEST_DB(t, u"dataset"_s, fixture::install)

const QString kEndless = u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
                         "SELECT count(*) FROM n a, n b"_s;

Twaitform *shownBusyWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *busy = qobject_cast<Twaitform *>(w);
        if (busy && busy->isVisible() && busy->isCancellable())
            return busy;
    }
    return nullptr;
}

// Watches the interface thread while work runs: counts the ticks of a 20 ms timer, and once the busy
// window has shown and the program has answered a few ticks, notes what the window showed and, when
// asked, presses 取消.
struct BusyWatch
{
    explicit BusyWatch(bool cancel)
    {
        QObject::connect(&ticker, &QTimer::timeout, [this] { ++ticks; });
        QObject::connect(&answer, &QTimer::timeout, [this, cancel] {
            Twaitform *busy = shownBusyWindow();
            if (!busy || ticks < 10)
                return;
            seen = true;
            modal = busy->isModal() || busy->windowModality() != Qt::NonModal;
            progress = busy->findChild<QLabel *>(u"progress"_s)->text();
            if (cancel) {
                answer.stop();
                busy->findChild<QPushButton *>(u"cancel"_s)->click();
            }
        });
        ticker.start(20);
        answer.start(20);
    }
    QTimer ticker;
    QTimer answer;
    int ticks = 0;
    bool seen = false;
    bool modal = false;
    QString progress;
};

} // namespace

class TestBusyWork : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { fixture::declare(); }
    void initTestCase_data() { test::addDialects(); }

    // What the work wrote is there for the window when it succeeds; a refusal brings its own reason back
    // (or the database's, when the work gives none) and what it wrote in its transaction goes back; the
    // operator's 取消 stops the running statement and undoes the work's transaction, without a message.
    void databaseWork_data()
    {
        QTest::addColumn<QString>("ending"); // done, refused, failed statement, cancelled
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("error");  // "*": any reason
        QTest::addColumn<int>("operators");  // operators afterwards (the fixture has 3)
        QTest::newRow("done") << u"done"_s << int(BusyOutcome::Opened) << QString() << 4;
        QTest::newRow("refused with a reason") << u"refused"_s << int(BusyOutcome::Failed) << u"不能这样做"_s << 3;
        QTest::newRow("a statement failed") << u"statement"_s << int(BusyOutcome::Failed) << u"*"_s << 3;
        QTest::newRow("cancelled") << u"cancelled"_s << int(BusyOutcome::Cancelled) << QString() << 3;
    }
    void databaseWork()
    {
        QFETCH(QString, ending);
        QFETCH(int, outcome);
        QFETCH(QString, error);
        QFETCH(int, operators);
        OPEN_FIXTURE(t);
        test::MessageRecorder messages;
        QWidget window;
        window.show();
        const int before = test::rowCount(*t.db(), u"mmk"_s);
        std::atomic<bool> elsewhere{false};
        const QThread *interfaceThread = QThread::currentThread();
        BusyWatch watch(ending == u"cancelled"_s);
        QString reason;
        const BusyOutcome got = RunWorkWithBusyWindow(
            [&](Database &db, QString *why) {
                elsewhere = QThread::currentThread() != interfaceThread;
                if (!db.begin())
                    return false;
                bool ok = db.exec(u"INSERT INTO mmk (dm, xm, lsh) VALUES ('900', '新来的', 1)"_s);
                if (ok && ending == u"refused"_s) {
                    *why = u"不能这样做"_s;
                    ok = false;
                }
                if (ok && ending == u"statement"_s)
                    ok = db.exec(u"UPDATE mmk SET nosuch = 1"_s);
                if (ok && ending == u"cancelled"_s)
                    ok = db.exec(kEndless);
                if (ok)
                    return db.commit();
                db.rollback();
                return false;
            },
            &window, &reason, u"正在处理数据"_s);
        QCOMPARE(int(got), outcome);
        QVERIFY(elsewhere);
        if (error == u"*"_s)
            QVERIFY(!reason.isEmpty());
        else if (!error.isEmpty())
            QCOMPARE(reason, error);
        QCOMPARE(test::rowCount(*t.db(), u"mmk"_s) - before, operators - 3);
        QVERIFY(messages.requests().isEmpty());
        QVERIFY(!shownBusyWindow());
        if (ending == u"cancelled"_s) {
            QVERIFY(watch.seen);
            QVERIFY(watch.modal);
            QCOMPARE(watch.progress, u"正在处理数据"_s);
        }
    }

    // Inside a transaction of the window's own connection the work runs there, at once, and sees what
    // the transaction has written.
    void databaseWorkInsideATransaction()
    {
        OPEN_FIXTURE(t);
        Database &db = *t.db();
        QVERIFY(db.begin());
        QVERIFY(db.exec(u"INSERT INTO mmk (dm, xm, lsh) VALUES ('901', '还没提交', 1)"_s));
        int seen = -1;
        QCOMPARE(RunWorkWithBusyWindow(
                     [&](Database &on, QString *) {
                         seen = test::rowCount(on, u"mmk"_s, u"dm = '901'"_s);
                         return true;
                     },
                     nullptr),
                 BusyOutcome::Opened);
        QCOMPARE(seen, 1);
        db.rollback();
    }

    // File work runs on a thread of its own while the program keeps answering: its answer is the
    // outcome, 取消 makes it stop between its steps, and what it has done shows in the busy window.
    void fileWork_data()
    {
        QTest::addColumn<int>("steps");    // steps of 10 ms
        QTest::addColumn<bool>("answer");  // what the work answers when it ends
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("outcome");
        QTest::newRow("quick") << 0 << true << false << int(BusyOutcome::Opened);
        QTest::newRow("quick, refused") << 0 << false << false << int(BusyOutcome::Failed);
        QTest::newRow("long") << 60 << true << false << int(BusyOutcome::Opened);
        QTest::newRow("long, refused") << 60 << false << false << int(BusyOutcome::Failed);
        QTest::newRow("取消") << 500 << true << true << int(BusyOutcome::Cancelled);
    }
    void fileWork()
    {
        QFETCH(int, steps);
        QFETCH(bool, answer);
        QFETCH(bool, cancel);
        QFETCH(int, outcome);
        test::MessageRecorder messages;
        QWidget window;
        window.show();
        BusyWatch watch(cancel);
        int done = 0;
        const QThread *interfaceThread = QThread::currentThread();
        bool elsewhere = false;
        const BusyOutcome got = RunFileWorkWithBusyWindow(
            [&](FileWorkControl &control) {
                elsewhere = QThread::currentThread() != interfaceThread;
                for (; done < steps && !control.stopRequested(); ++done) {
                    control.setDone(done + 1);
                    QThread::msleep(10);
                }
                return answer;
            },
            &window, u"正在写入"_s, u"已写入 %1 条"_s);
        QCOMPARE(int(got), outcome);
        QVERIFY(elsewhere);
        QVERIFY(!shownBusyWindow());
        QVERIFY(messages.requests().isEmpty());
        if (steps >= 60) {
            // The interface thread answered meanwhile, behind the modal busy window that counted.
            QVERIFY(watch.seen);
            QVERIFY(watch.modal);
            QVERIFY2(watch.progress.startsWith(u"已写入 "_s), qPrintable(watch.progress));
        }
        if (cancel)
            QVERIFY(done < steps);
        else
            QCOMPARE(done, steps);
    }
};

QTEST_MAIN(TestBusyWork)
#include "test_busywork.moc"
