#include "platform/data/backgroundopen.h"
#include "platform/data/dataset.h"
#include "platform/data/procedure_registry.h"

#include "datasetfixture.h"
#include "support/testdatabase.h"

#include <QFile>

#include <memory>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace tapbill;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(tapbill::BackgroundOpen::Outcome)

namespace {

#define OPEN_FIXTURE(t) TAPBILL_OPEN_TEST_DB(t, u"dataset"_s, fixture::install)

// Runs for hours unless stopped: a count over the cross product of a million numbers with themselves.
const QString kEndless = u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
                         "SELECT count(*) FROM n a, n b"_s;
// Sends rows for hours unless stopped: the reading is under way when the cancel comes.
const QString kEndlessRows = u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000000000) "
                             "SELECT i, 'row ' || i AS t FROM n"_s;

// Long enough for any run on a loaded machine, far too short for the endless statement.
constexpr int kPatience = 60000;

void registerProcedures()
{
    ProcedureRegistry &r = ProcedureRegistry::instance();
    if (r.contains(u"bg_bills"_s))
        return;
    r.add(u"bg_bills"_s, {u"year"_s}, [](Database &db, const ProcParams &p, ProcResult &result, QString &) {
        QSqlQuery q;
        if (!db.exec(u"SELECT code, sfje, rq, cmonth FROM bill WHERE cyear = :y ORDER BY id"_s,
                     {{u"y"_s, p.value(u"year"_s)}}, &q))
            return false;
        result.columns = {u"code"_s, u"sfje"_s, u"rq"_s, u"cmonth"_s};
        while (q.next()) {
            result.addRow({q.value(0).toString(), QVariant::fromValue(Money::fromVariant(q.value(1))),
                           Database::readDate(q.value(2)), q.value(3).toInt()});
        }
        return true;
    });
    // Writes a row, then runs until stopped: a cancel must take the row back with it.
    r.add(u"bg_endless"_s, {}, [](Database &db, const ProcParams &, ProcResult &, QString &) {
        return db.exec(u"INSERT INTO mmk (dm, xm, pw, cnje, lsh) VALUES ('999', 'bg', '', 0, 1)"_s) && db.exec(kEndless);
    });
    r.add(u"bg_refuses"_s, {}, [](Database &, const ProcParams &, ProcResult &, QString &error) {
        error = u"条件不全，不能计算"_s;
        return false;
    });
    // Which connection the work ran on.
    r.add(u"bg_session"_s, {}, [](Database &db, const ProcParams &, ProcResult &result, QString &) {
        result.columns = {u"session"_s};
        result.addRow({db.connectionName()});
        return true;
    });
}

BackgroundOpen::Outcome runToEnd(BackgroundOpen &job)
{
    QSignalSpy finished(&job, &BackgroundOpen::finished);
    if (!finished.wait(kPatience))
        return BackgroundOpen::Outcome::Cancelled;
    return finished.first().first().value<BackgroundOpen::Outcome>();
}

// The connection a background job runs on (empty when it fails).
QString sessionOfNextJob()
{
    BackgroundOpen job;
    if (!job.startProcedure(nullptr, u"bg_session"_s, {}) || runToEnd(job) != BackgroundOpen::Outcome::Opened)
        return {};
    return job.result().rows.value(0).value(0).toString();
}

// Sessions on the server's database other than `db`'s own, once those that are ending have gone.
int otherSessionsOnServer(Database &db)
{
    const QString sql = u"SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                        "AND pid <> pg_backend_pid()"_s;
    int n = 0;
    for (int i = 0; i < 100 && (n = db.scalar(sql).toInt()) > 0; ++i)
        QTest::qWait(50);
    return n;
}

// Everything a window can see of a data set, compared field by field and row by row.
void compareHeld(const DataSet &got, const DataSet &want)
{
    QCOMPARE(got.state(), want.state());
    QCOMPARE(got.fieldNames(), want.fieldNames());
    for (int i = 0; i < want.fieldCount(); ++i) {
        const Field *g = got.field(i);
        const Field *w = want.field(i);
        QCOMPARE(g->type(), w->type());
        QCOMPARE(g->size(), w->size());
        QCOMPARE(g->scale(), w->scale());
        QCOMPARE(g->isPosted(), w->isPosted());
        QCOMPARE(g->isKey(), w->isKey());
        QCOMPARE(g->isIdentity(), w->isIdentity());
    }
    QCOMPARE(got.updateTable(), want.updateTable());
    QCOMPARE(got.recordCount(), want.recordCount());
    for (int r = 0; r < want.recordCount(); ++r) {
        for (int i = 0; i < want.fieldCount(); ++i) {
            QCOMPARE(got.valueAt(r, i).metaType(), want.valueAt(r, i).metaType());
            QCOMPARE(got.displayTextAt(r, i), want.displayTextAt(r, i));
        }
    }
    QCOMPARE(got.recNo(), want.recNo());
    QCOMPARE(got.bof(), want.bof());
    QCOMPARE(got.eof(), want.eof());
}

// Waits until the server runs the endless statement on a session other than `db`'s.
bool endlessRunsOnServer(Database &db)
{
    for (int i = 0; i < 200; ++i) {
        if (db.scalar(u"SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND pid <> pg_backend_pid() "
                      "AND query LIKE 'WITH RECURSIVE n(i)%'"_s)
                .toInt()
            > 0)
            return true;
        QTest::qWait(50);
    }
    return false;
}

bool endlessGoneFromServer(Database &db)
{
    for (int i = 0; i < 200; ++i) {
        if (db.scalar(u"SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND pid <> pg_backend_pid() "
                      "AND query LIKE 'WITH RECURSIVE n(i)%'"_s)
                .toInt()
            == 0)
            return true;
        QTest::qWait(50);
    }
    return false;
}

} // namespace

class TestBackgroundOpen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        fixture::declare();
        registerProcedures();
    }
    void initTestCase_data() { test::addDialects(); }

    // The rows, fields, cursor and update target are those of a synchronous open, and the data set
    // tells its views and hooks what a reopen tells them.
    void rowsArriveAsFromASynchronousOpen_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("procedure");
        QTest::newRow("a whole table") << u"select * from bill order by id"_s << QVariantMap() << QString();
        QTest::newRow("join with a parameter and aliases")
            << u"select b.id, b.code as dh, b.sfje, r.price, b.rq from bill b join rate r on r.yslb = b.yslb "
               "where b.cyear = :y order by b.id"_s
            << QVariantMap{{u"y"_s, 2012}} << QString();
        QTest::newRow("expressions") << u"select code, count(*) as n, sum(sfje) as total from bill group by code order by code"_s
                                     << QVariantMap() << QString();
        QTest::newRow("no rows") << u"select * from bill where id < 0"_s << QVariantMap() << QString();
        QTest::newRow("procedure") << QString() << QVariantMap{{u"year"_s, 2012}} << u"bg_bills"_s;
    }

    void rowsArriveAsFromASynchronousOpen()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantMap, params);
        QFETCH(QString, procedure);
        OPEN_FIXTURE(t);

        DataSet want;
        DataSet got(u"select * from rate"_s); // open with other rows first: they are replaced
        for (DataSet *ds : {&want, &got}) {
            // A type the window sets before opening holds for rows read in the background too.
            ds->declareField(u"total"_s)->setDataType(FieldType::Float);
        }
        QVERIFY(got.open());
        QVERIFY(got.last());
        if (procedure.isEmpty()) {
            want.setSql(sql);
            for (auto it = params.cbegin(); it != params.cend(); ++it)
                want.setParam(it.key(), it.value());
            QVERIFY2(want.open(), qPrintable(want.lastError()));
        } else {
            QVERIFY2(want.openProcedure(procedure, params), qPrintable(want.lastError()));
        }

        int opened = 0;
        int scrolled = 0;
        got.setAfterOpen([&](DataSet &) { ++opened; });
        got.setAfterScroll([&](DataSet &) { ++scrolled; });
        QSignalSpy states(&got, &DataSet::stateChanged);
        QSignalSpy resets(&got, &DataSet::reset);
        BackgroundOpen job;
        QSignalSpy progress(&job, &BackgroundOpen::progress);
        QVERIFY(procedure.isEmpty() ? job.start(&got, sql, params) : job.startProcedure(&got, procedure, params));
        QCOMPARE(runToEnd(job), BackgroundOpen::Outcome::Opened);

        compareHeld(got, want);
        if (procedure.isEmpty()) {
            QCOMPARE(got.sql(), want.sql());
            QCOMPARE(got.params(), want.params());
        }
        QCOMPARE(states.count(), 2); // closed, then browsing
        QCOMPARE(states.last().first().value<DataSet::State>(), DataSet::State::Browse);
        QCOMPARE(resets.count(), 2);
        QCOMPARE(opened, 1);
        QCOMPARE(scrolled, 1);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().first().toLongLong(), qlonglong(want.recordCount()));

        // The rows are the data set's own now: a reopen reads them again the same way.
        QVERIFY(got.reopen());
        compareHeld(got, want);
    }

    // Rows read in the background are posted like any others.
    void rowsReadInTheBackgroundCanBePosted()
    {
        OPEN_FIXTURE(t);
        DataSet ds;
        BackgroundOpen job;
        QVERIFY(job.start(&ds, u"select id, code, hm as name, sfje from bill where code = :c"_s, {{u"c"_s, u"00000001"_s}}));
        QCOMPARE(runToEnd(job), BackgroundOpen::Outcome::Opened);
        QCOMPARE(ds.keyFields(), QStringList{u"id"_s});
        QVERIFY(ds.edit());
        QVERIFY(ds.setValue(u"name"_s, u"改过的户名"_s));
        QVERIFY2(ds.post(), qPrintable(ds.lastError()));
        QCOMPARE(t->scalar(u"SELECT hm FROM bill WHERE id = :id"_s, {{u"id"_s, ds.value(u"id"_s)}}).toString(),
                 u"改过的户名"_s);
    }

    // 取消 stops the statement in the database itself; the data set keeps what it showed, with no error.
    void cancelStopsTheRunningStatement_data()
    {
        QTest::addColumn<bool>("procedure");
        QTest::addColumn<QString>("statement");
        QTest::newRow("statement") << false << kEndless;
        QTest::newRow("statement sending rows") << false << kEndlessRows;
        QTest::newRow("procedure") << true << QString();
    }

    void cancelStopsTheRunningStatement()
    {
        QFETCH(bool, procedure);
        QFETCH(QString, statement);
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from rate order by yslb"_s);
        QVERIFY(ds.open());
        QVERIFY(ds.setRecNo(2));
        const int rows = ds.recordCount();
        QSignalSpy resets(&ds, &DataSet::reset);
        QSignalSpy states(&ds, &DataSet::stateChanged);

        BackgroundOpen job;
        QSignalSpy finished(&job, &BackgroundOpen::finished);
        QVERIFY(procedure ? job.startProcedure(&ds, u"bg_endless"_s, {}) : job.start(&ds, statement, {}));
        QVERIFY(job.isRunning());
        if (test::currentDialect() == Database::Kind::PostgreSQL)
            QVERIFY(endlessRunsOnServer(*t.db()));
        else
            QTest::qWait(300); // the statement is under way (it would run for hours)
        // The data set is untouched while the work runs.
        QCOMPARE(ds.recordCount(), rows);
        job.cancel();
        QVERIFY(finished.wait(kPatience));
        QCOMPARE(finished.first().first().value<BackgroundOpen::Outcome>(), BackgroundOpen::Outcome::Cancelled);
        QVERIFY(!job.isRunning());

        QVERIFY(ds.isActive());
        QCOMPARE(ds.sql(), u"select * from rate order by yslb"_s);
        QCOMPARE(ds.recordCount(), rows);
        QCOMPARE(ds.recNo(), 2);
        QVERIFY(ds.lastError().isEmpty());
        QVERIFY(job.errorText().isEmpty());
        QCOMPARE(resets.count(), 0);
        QCOMPARE(states.count(), 0);
        if (test::currentDialect() == Database::Kind::PostgreSQL)
            QVERIFY(endlessGoneFromServer(*t.db()));
        // What the procedure wrote before it was stopped is undone.
        QCOMPARE(t->scalar(u"SELECT count(*) FROM mmk WHERE dm = '999'"_s).toInt(), 0);
        // The connection and the data set go on working.
        QVERIFY(job.start(&ds, u"select * from rate order by yslb"_s, {}));
        QCOMPARE(runToEnd(job), BackgroundOpen::Outcome::Opened);
        QCOMPARE(ds.recordCount(), rows);
    }

    // A finishing step sees the rows once read and changes them before the data set takes them, on the
    // worker's thread; its progress is heard meanwhile.
    void finishingStepChangesTheRowsOnTheWay_data()
    {
        QTest::addColumn<bool>("procedure");
        QTest::newRow("statement") << false;
        QTest::newRow("procedure") << true;
    }

    void finishingStepChangesTheRowsOnTheWay()
    {
        QFETCH(bool, procedure);
        OPEN_FIXTURE(t);
        DataSet ds;
        BackgroundOpen job;
        QSignalSpy finishing(&job, &BackgroundOpen::finishing);
        std::atomic<bool> offTheInterfaceThread{false};
        QThread *interfaceThread = QThread::currentThread();
        job.setFinish([&, interfaceThread](RowsOnTheWay &rows, const std::function<bool(qint64)> &done) {
            offTheInterfaceThread = QThread::currentThread() != interfaceThread;
            const int sfje = rows.column(u"SFJE"_s);
            for (int r = 0; r < rows.rowCount(); ++r)
                rows.setValue(r, sfje, QVariant::fromValue(Money::fromVariant(rows.value(r, sfje)) + Money::fromCents(100)));
            QThread::msleep(250); // long enough to be heard
            done(rows.rowCount());
        });
        if (procedure)
            QVERIFY(job.startProcedure(&ds, u"bg_bills"_s, ProcParams(QVariantMap{{u"year"_s, 2012}})));
        else
            QVERIFY(job.start(&ds, u"select code, sfje from bill where cyear = 2012 order by id"_s, {}));
        QCOMPARE(runToEnd(job), BackgroundOpen::Outcome::Opened);
        QVERIFY(offTheInterfaceThread);
        QVERIFY(!finishing.isEmpty());
        DataSet plain(u"select code, sfje from bill where cyear = 2012 order by id"_s);
        QVERIFY(plain.open());
        QCOMPARE(ds.recordCount(), plain.recordCount());
        for (int r = 0; r < plain.recordCount(); ++r)
            QCOMPARE(Money::fromVariant(ds.valueAt(r, u"sfje"_s)),
                     Money::fromVariant(plain.valueAt(r, u"sfje"_s)) + Money::fromCents(100));
        // The next job has no step of its own.
        QVERIFY(job.start(&ds, u"select code, sfje from bill where cyear = 2012 order by id"_s, {}));
        QCOMPARE(runToEnd(job), BackgroundOpen::Outcome::Opened);
        QCOMPARE(Money::fromVariant(ds.valueAt(0, u"sfje"_s)), Money::fromVariant(plain.valueAt(0, u"sfje"_s)));
    }

    // 取消 during the finishing step stops it: the data set keeps what it showed.
    void cancelStopsTheFinishingStep()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from rate order by yslb"_s);
        QVERIFY(ds.open());
        const int rows = ds.recordCount();
        BackgroundOpen job;
        std::atomic<bool> started{false};
        job.setFinish([&started](RowsOnTheWay &, const std::function<bool(qint64)> &done) {
            started = true;
            for (qint64 n = 0; done(n); ++n)
                QThread::msleep(5);
        });
        QSignalSpy finished(&job, &BackgroundOpen::finished);
        QVERIFY(job.start(&ds, u"select code, sfje from bill order by id"_s, {}));
        for (int i = 0; i < 400 && !started; ++i)
            QTest::qWait(10);
        QVERIFY(started);
        job.cancel();
        QVERIFY(finished.wait(kPatience));
        QCOMPARE(finished.first().first().value<BackgroundOpen::Outcome>(), BackgroundOpen::Outcome::Cancelled);
        QCOMPARE(ds.sql(), u"select * from rate order by yslb"_s);
        QCOMPARE(ds.recordCount(), rows);
    }

    // A job dropped while it runs stops its statement before it goes.
    void droppedJobStopsItsStatement()
    {
        OPEN_FIXTURE(t);
        DataSet ds;
        {
            BackgroundOpen job;
            QVERIFY(job.start(&ds, kEndless, {}));
            if (test::currentDialect() == Database::Kind::PostgreSQL)
                QVERIFY(endlessRunsOnServer(*t.db()));
        }
        QVERIFY(!ds.isActive());
        QVERIFY(ds.lastError().isEmpty());
        if (test::currentDialect() == Database::Kind::PostgreSQL)
            QVERIFY(endlessGoneFromServer(*t.db()));
    }

    // A failure on the worker reads as the same failure of a synchronous open.
    void errorsAreReportedAsFromASynchronousOpen_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("procedure");
        QTest::newRow("unknown column") << u"select nosuch from bill"_s << QString();
        QTest::newRow("unknown table") << u"select * from nosuch"_s << QString();
        QTest::newRow("procedure refuses") << QString() << u"bg_refuses"_s;
        QTest::newRow("unknown procedure") << QString() << u"bg_nosuch"_s;
    }

    void errorsAreReportedAsFromASynchronousOpen()
    {
        QFETCH(QString, sql);
        QFETCH(QString, procedure);
        OPEN_FIXTURE(t);
        DataSet want(sql);
        QVERIFY(procedure.isEmpty() ? !want.open() : !want.openProcedure(procedure));
        QVERIFY(!want.lastError().isEmpty());

        DataSet got(u"select * from rate"_s);
        QVERIFY(got.open());
        BackgroundOpen job;
        QVERIFY(procedure.isEmpty() ? job.start(&got, sql, {}) : job.startProcedure(&got, procedure, {}));
        QCOMPARE(runToEnd(job), BackgroundOpen::Outcome::Failed);
        QCOMPARE(got.lastError(), want.lastError());
        QCOMPARE(got.lastErrorCode(), want.lastErrorCode());
        QCOMPARE(job.errorText(), want.lastError());
        QVERIFY(!got.isActive()); // as after a failed reopen
        if (procedure.isEmpty())
            QCOMPARE(got.sql(), sql);
    }

    // Inside a transaction the rows are the ones this connection sees, uncommitted ones included.
    void insideATransactionTheOpenSeesItsOwnRows()
    {
        OPEN_FIXTURE(t);
        const int before = t->scalar(u"SELECT count(*) FROM mmk"_s).toInt();
        Transaction tx(t.db());
        QVERIFY(t->exec(u"INSERT INTO mmk (dm, xm, pw, cnje, lsh) VALUES ('777', 'tx', '', 0, 1)"_s));
        DataSet ds;
        BackgroundOpen job;
        QVERIFY(job.start(&ds, u"select * from mmk"_s, {}));
        QCOMPARE(runToEnd(job), BackgroundOpen::Outcome::Opened);
        QCOMPARE(ds.recordCount(), before + 1);
        tx.rollback();
    }

    // A job after another on the same database reuses the worker's connection; a job started while
    // another runs never shares it.
    void workerConnectionsAreKeptButNeverShared()
    {
        OPEN_FIXTURE(t);
        const QString first = sessionOfNextJob();
        QVERIFY(!first.isEmpty());
        QVERIFY(first != t->connectionName());
        QCOMPARE(sessionOfNextJob(), first);

        DataSet ds;
        BackgroundOpen endless;
        QSignalSpy finished(&endless, &BackgroundOpen::finished);
        QVERIFY(endless.start(&ds, kEndless, {}));
        if (test::currentDialect() == Database::Kind::PostgreSQL)
            QVERIFY(endlessRunsOnServer(*t.db()));
        const QString beside = sessionOfNextJob();
        QVERIFY(!beside.isEmpty());
        QVERIFY(beside != first);
        endless.cancel();
        QVERIFY(finished.wait(kPatience));
        QCOMPARE(finished.first().first().value<BackgroundOpen::Outcome>(), BackgroundOpen::Outcome::Cancelled);
        QVERIFY(!sessionOfNextJob().isEmpty());
    }

    // Closing the database ends its idle workers with it: no session stays on the server, the
    // embedded file is left by its last connection (which takes its write-ahead log away), and the
    // database opened again gets workers of its own.
    void closingTheDatabaseEndsItsWorkers()
    {
        OPEN_FIXTURE(t);
        QVERIFY(!sessionOfNextJob().isEmpty());
        DataSet ds;
        {
            BackgroundOpen job;
            QVERIFY(job.start(&ds, u"select * from bill order by id"_s, {}));
            QCOMPARE(runToEnd(job), BackgroundOpen::Outcome::Opened);
        }
        const ConnectionParams params = t.params();
        t->close();
        if (test::currentDialect() == Database::Kind::PostgreSQL) {
            Database other;
            QVERIFY(other.open(params));
            QCOMPARE(otherSessionsOnServer(other), 0);
        } else {
            QVERIFY(!QFile::exists(Database::embeddedFile(params) + u"-wal"_s));
        }

        QVERIFY(t->open(params));
        const QString again = sessionOfNextJob();
        QVERIFY(!again.isEmpty());
        QCOMPARE(sessionOfNextJob(), again);
    }

    // A kept worker whose session the server ended while it waited connects again for its next job.
    void aWorkerWhoseSessionEndedConnectsAgain()
    {
        if (test::currentDialect() != Database::Kind::PostgreSQL)
            QSKIP("an embedded connection is not ended from outside");
        OPEN_FIXTURE(t);
        DataSet ds;
        BackgroundOpen job;
        QVERIFY(job.start(&ds, u"select pg_backend_pid() as pid"_s, {}));
        QCOMPARE(runToEnd(job), BackgroundOpen::Outcome::Opened);
        const int pid = ds.value(u"pid"_s).toInt();
        QVERIFY(pid > 0);
        QVERIFY(t->scalar(u"SELECT pg_terminate_backend(:p)"_s, {{u"p"_s, pid}}).toBool());
        QCOMPARE(otherSessionsOnServer(*t.db()), 0);

        QVERIFY(job.start(&ds));
        QCOMPARE(runToEnd(job), BackgroundOpen::Outcome::Opened);
        QVERIFY(ds.lastError().isEmpty());
        QVERIFY(ds.value(u"pid"_s).toInt() != pid);
    }

    // A procedure whose rows nobody holds gives them to the caller.
    void procedureWithoutADataSet()
    {
        OPEN_FIXTURE(t);
        BackgroundOpen job;
        QVERIFY(job.startProcedure(nullptr, u"bg_bills"_s, ProcParams({{u"year"_s, 2012}})));
        QCOMPARE(runToEnd(job), BackgroundOpen::Outcome::Opened);
        ProcResult direct;
        QVERIFY(ProcedureRegistry::instance().call(*t.db(), u"bg_bills"_s, ProcParams({{u"year"_s, 2012}}), &direct));
        QCOMPARE(job.result().columns, direct.columns);
        QCOMPARE(job.result().rows.size(), direct.rows.size());
        QVERIFY(!direct.rows.isEmpty());
    }

    // Work of its own runs on a worker's connection; what it committed is reported as done even when
    // 取消 came after it, a cancel in time takes its writing back, and a thrown exception fails it.
    void workOfItsOwn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("done") << u"done"_s;
        QTest::newRow("cancelled while it writes") << u"cancelled"_s;
        QTest::newRow("cancelled after it committed") << u"late cancel"_s;
        QTest::newRow("an amount out of range") << u"overflow"_s;
    }

    void workOfItsOwn()
    {
        QFETCH(QString, kind);
        OPEN_FIXTURE(t);
        auto session = std::make_shared<QString>();
        BackgroundOpen job;
        QSignalSpy finished(&job, &BackgroundOpen::finished);
        QVERIFY(job.startWork([kind, session](Database &db, QString *) {
            *session = db.connectionName();
            if (kind == u"overflow"_s)
                return (Money::max() + Money::fromCents(1)).isZero();
            Transaction tx(&db);
            if (!db.exec(u"INSERT INTO mmk (dm, xm, pw, cnje, lsh) VALUES ('998', 'bg', '', 0, 1)"_s))
                return false;
            if (kind == u"cancelled"_s && !db.exec(kEndless))
                return false;
            return tx.commit();
        }));
        if (kind == u"cancelled"_s) {
            if (test::currentDialect() == Database::Kind::PostgreSQL)
                QVERIFY(endlessRunsOnServer(*t.db()));
            else
                QTest::qWait(300);
            job.cancel();
        } else if (kind == u"late cancel"_s) {
            QTRY_COMPARE_WITH_TIMEOUT(t->scalar(u"SELECT count(*) FROM mmk WHERE dm = '998'"_s).toInt(), 1, kPatience);
            job.cancel();
        }
        QVERIFY(!finished.isEmpty() || finished.wait(kPatience));
        const auto outcome = finished.first().first().value<BackgroundOpen::Outcome>();
        QVERIFY(*session != t.db()->connectionName());
        if (kind == u"overflow"_s) {
            QCOMPARE(outcome, BackgroundOpen::Outcome::Failed);
            QCOMPARE(job.errorText(), QString::fromUtf8(MoneyOverflow().what()));
            return;
        }
        QCOMPARE(outcome, kind == u"cancelled"_s ? BackgroundOpen::Outcome::Cancelled : BackgroundOpen::Outcome::Opened);
        QCOMPARE(t->scalar(u"SELECT count(*) FROM mmk WHERE dm = '998'"_s).toInt(), kind == u"cancelled"_s ? 0 : 1);
    }
};

QTEST_MAIN(TestBackgroundOpen)
#include "test_backgroundopen.moc"
