/*
 * Runs statements and procedures through the busy-window calls and checks their outcomes: opened,
 * failed or cancelled. The calls block the test but keep handling events, so a timer started
 * beforehand can find the busy window and cancel from inside. The state of the DataSet afterwards
 * is the main point: a cancel leaves the old list and position, a failure leaves it closed with an
 * error. The tests run once for each dialect row.
 */
#include "core/windows/busyopen.h"
#include "core/windows/waitform.h"
#include "platform/data/dataset.h"
#include "platform/data/procedure_registry.h"

#include "platform/data/datasetfixture.h"
#include "support/messagerecorder.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

#define OPEN_FIXTURE(t) TAPBILL_OPEN_TEST_DB(t, u"dataset"_s, fixture::install)

// Joins a million rows with themselves, so the count has to go through 10^12 pairs. It cannot
// finish within a test and ends only by being cancelled.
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

} // namespace

class TestBusyOpen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { fixture::declare(); }
    // Qt Test treats the rows added here as global data and repeats each test function for each of
    // them.
    void initTestCase_data() { test::addDialects(); }

    // While the statement runs the busy window shows, modal, with its progress and 取消; the program
    // keeps answering; 取消 (or Esc) stops the statement and the list stays as it was, without a message.
    void cancelFromTheBusyWindow_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("取消") << false;
        QTest::newRow("Esc") << true;
    }

    void cancelFromTheBusyWindow()
    {
        QFETCH(bool, escape);
        OPEN_FIXTURE(t);
        test::MessageRecorder messages;
        QWidget window;
        window.resize(400, 300);
        window.show();
        DataSet ds(u"select * from rate order by yslb"_s);
        QVERIFY(ds.open());
        // Moves off the first record, so that a list reopened or reset by the cancel would be
        // noticed below.
        QVERIFY(ds.setRecNo(2));

        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(20);
        bool seen = false;
        bool modal = false;
        QString progress;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            Twaitform *busy = shownBusyWindow();
            if (!busy || ticks < 10) // let the statement get under way, and the program answer meanwhile
                return;
            // Stopped before the cancel, so the handler does not act on the window twice.
            answer.stop();
            seen = true;
            modal = busy->isModal() || busy->windowModality() != Qt::NonModal;
            progress = busy->findChild<QLabel *>(u"progress"_s)->text();
            if (escape)
                QTest::keyClick(busy, Qt::Key_Escape);
            else
                busy->findChild<QPushButton *>(u"cancel"_s)->click();
        });
        answer.start(20);

        // Returns only after the timer above has cancelled; if the busy window never showed, the
        // call would go on with the endless statement.
        QCOMPARE(OpenWithBusyWindow(&ds, kEndless, {}, &window), BusyOutcome::Cancelled);
        QVERIFY(seen);
        QVERIFY(modal);
        QVERIFY(!progress.isEmpty());
        QVERIFY(ticks >= 10);
        QVERIFY(!shownBusyWindow());
        QVERIFY(messages.requests().isEmpty());
        QVERIFY(ds.isActive());
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.recNo(), 2);
        // The cancelled statement must not replace the one the list was opened with.
        QCOMPARE(ds.sql(), u"select * from rate order by yslb"_s);
    }

    void opensAndFails()
    {
        OPEN_FIXTURE(t);
        test::MessageRecorder messages;
        QWidget window;
        window.show();
        DataSet ds;
        QCOMPARE(OpenWithBusyWindow(&ds, u"select * from bill where cyear = :y order by id"_s, {{u"y"_s, 2012}}, &window),
                 BusyOutcome::Opened);
        QCOMPARE(ds.recordCount(), 4);
        QCOMPARE(ds.recNo(), 1);
        QVERIFY(!shownBusyWindow());
        // Reopening as set up.
        QVERIFY(ds.last());
        QCOMPARE(OpenWithBusyWindow(&ds, &window), BusyOutcome::Opened);
        QCOMPARE(ds.recNo(), 1);

        // A failure is left for the caller to show, as after a synchronous open.
        QCOMPARE(OpenWithBusyWindow(&ds, u"select nosuch from bill"_s, {}, &window), BusyOutcome::Failed);
        QVERIFY(!ds.lastError().isEmpty());
        // Unlike after a cancel, the earlier rows are gone.
        QVERIFY(!ds.isActive());
        QVERIFY(messages.requests().isEmpty());
        QVERIFY(!shownBusyWindow());
    }

    // Procedures run from windows go the same way; a refusal's reason comes back for the window to show.
    void runsProcedures()
    {
        OPEN_FIXTURE(t);
        ProcedureRegistry &registry = ProcedureRegistry::instance();
        // The registry is a single instance that outlives a test run, and this function runs again
        // for each dialect, so the procedure is added only the first time.
        if (!registry.contains(u"busy_operators"_s)) {
            registry.add(u"busy_operators"_s, {u"dm"_s}, [](Database &db, const ProcParams &p, ProcResult &r, QString &error) {
                // The refusal sets its own text, which must reach the caller unchanged in the last
                // check of this test.
                if (p.isNullOrEmpty(u"dm"_s)) {
                    error = u"请输入操作员代码！"_s;
                    return false;
                }
                QSqlQuery q;
                if (!db.exec(u"SELECT dm, xm FROM mmk WHERE dm >= :dm ORDER BY dm"_s, {{u"dm"_s, p.value(u"dm"_s)}}, &q))
                    return false;
                r.columns = {u"dm"_s, u"xm"_s};
                while (q.next())
                    r.addRow({q.value(0), q.value(1)});
                return true;
            });
        }
        QWidget window;
        window.show();
        DataSet ds;
        // The procedure selects codes from 002 upwards in order, so two operators come back and
        // the first is current.
        QCOMPARE(RunProcedureWithBusyWindow(&ds, u"busy_operators"_s, ProcParams({{u"dm"_s, u"002"_s}}), &window),
                 BusyOutcome::Opened);
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.value(u"xm"_s).toString(), u"李四"_s);
        ProcResult rows;
        QString error;
        // Without a DataSet the results go to the pointers given. The empty parameters lack dm, so
        // the procedure refuses before it touches the database.
        QCOMPARE(RunProcedureWithBusyWindow(nullptr, u"busy_operators"_s, {}, &window, &rows, &error), BusyOutcome::Failed);
        QCOMPARE(error, u"请输入操作员代码！"_s);
        QVERIFY(!shownBusyWindow());
    }
};

QTEST_MAIN(TestBusyOpen)
#include "test_busyopen.moc"
