// Opening a data set on a worker thread: the worker reads the rows over a connection of its own to the
// same database into a store exactly as DataSet::open() would, and the interface thread then hands the
// store to the data set.
//
// Workers are kept: a new connection costs far more than its handshake (a server session, or an
// embedded connection's page cache, is slow on its first statement), so a worker that finished a job
// waits for the next one on the same database with its connection open. A worker runs one job at a
// time and only its own thread touches its connection; a second job started meanwhile gets another
// worker. Idle workers end when their database closes and when the program ends.

#include "platform/data/backgroundopen.h"

#include "platform/data/database.h"
#include "platform/data/dataset_p.h"
#include "platform/data/dialect.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <list>

using namespace Qt::StringLiterals;

namespace tapbill {

struct BackgroundJob
{
    enum class Kind { Query, Procedure, Work };
    Kind kind = Kind::Query;
    bool viaStatement = false; // a procedure read through its statement form into `fetched`

    // what to do
    ConnectionParams connection;
    QString catalogKey;
    FetchRequest request;
    QString procedure;
    ProcParams procParams;
    BackgroundOpen::Work work;
    QPointer<DataSet> dataSet;
    bool replaceStatement = false;
    QVariantMap statementParams;
    std::function<void()> tellClient; // queues the client's delivery; the client waits for it before it goes
    RowsFinish rowsFinish;            // run over the rows once read

    // between the threads
    std::atomic<bool> stop{false};
    std::atomic<qint64> rows{0};
    std::atomic<qint64> finishedRows{-1}; // rows the finishing step has dealt with; -1 before it starts
    QMutex mutex;
    std::unique_ptr<StatementCanceller> canceller; // under mutex
    bool over = false;                             // under mutex
    QWaitCondition overChanged;

    // what came of it (written by the worker before it is over)
    bool ok = false;
    DbError error;
    FetchedRows fetched;
    ProcResult result;

    void interrupt()
    {
        QMutexLocker lock(&mutex);
        if (canceller)
            canceller->cancel();
    }

    // On the worker thread, over its open connection.
    void run(Database &db);
    // Reads the rows (or calls the procedure) on `db`, then runs the finishing step over them.
    void read(Database &db, const std::function<bool(qint64)> &onRows);
    void readRows(Database &db, const std::function<bool(qint64)> &onRows);
    void runFinish();
    // The worker is done with the job: the client hears of it on its own thread.
    void finish()
    {
        QMutexLocker lock(&mutex);
        tellClient();
        over = true;
        overChanged.wakeAll();
    }
    // Stops the job and waits until the worker lets go of it (the client is going away).
    void abandon()
    {
        stop.store(true);
        QMutexLocker lock(&mutex);
        while (!over) {
            if (canceller)
                canceller->cancel(); // the cancel may reach the server just before the statement does
            overChanged.wait(&mutex, 50);
        }
    }
};

void BackgroundJob::run(Database &db)
{
    db.clearError();
    db.setStopFlag(&stop);
    {
        QMutexLocker lock(&mutex);
        canceller = db.dialect().canceller(db, &stop);
    }
    if (!stop.load()) {
        read(db, [this](qint64 n) {
            rows.store(n, std::memory_order_relaxed);
            return !stop.load(std::memory_order_relaxed);
        });
    }
    {
        QMutexLocker lock(&mutex);
        canceller.reset();
    }
    db.setStopFlag(nullptr);
}

namespace {

// The rows read into a store, as the data set will hold them.
class StoredRows : public RowsOnTheWay
{
public:
    explicit StoredRows(FetchedRows &rows)
        : m_rows(rows)
    {
    }
    int rowCount() const override { return m_rows.store ? m_rows.store->rows : 0; }
    int column(const QString &name) const override
    {
        for (size_t i = 0; i < m_rows.columns.size(); ++i)
            if (m_rows.columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    QVariant value(int row, int column) const override { return m_rows.store->get(column, row); }
    bool setValue(int row, int column, const QVariant &value) override
    {
        QVariant canonical;
        if (!convertValue(m_rows.store->columns[size_t(column)].type, value, &canonical, nullptr))
            return false;
        m_rows.store->set(column, row, canonical);
        return true;
    }

private:
    FetchedRows &m_rows;
};

// A procedure's answer, which the data set types from its values.
class AnsweredRows : public RowsOnTheWay
{
public:
    explicit AnsweredRows(ProcResult &result)
        : m_result(result)
    {
    }
    int rowCount() const override { return int(m_result.rows.size()); }
    int column(const QString &name) const override { return m_result.columnIndex(name); }
    QVariant value(int row, int column) const override { return m_result.rows.at(row).value(column); }
    bool setValue(int row, int column, const QVariant &value) override
    {
        QVariantList &r = m_result.rows[row];
        if (column < 0 || column >= r.size())
            return false;
        r[column] = value;
        return true;
    }

private:
    ProcResult &m_result;
};

} // namespace

void BackgroundJob::read(Database &db, const std::function<bool(qint64)> &onRows)
{
    try {
        readRows(db, onRows);
    } catch (const std::exception &e) {
        // Nothing may leave the worker's thread (an amount out of range, say): the job fails instead.
        ok = false;
        error = DbError{QString::fromUtf8(e.what()), {}};
    }
}

void BackgroundJob::readRows(Database &db, const std::function<bool(qint64)> &onRows)
{
    if (kind == Kind::Query || viaStatement) {
        ok = fetchRows(db, request, &fetched, onRows);
        if (ok && viaStatement)
            asProcedureRows(request, &fetched);
    } else if (kind == Kind::Work) {
        QString why;
        ok = work(db, &why);
        if (!ok) {
            error = db.error();
            if (!why.isEmpty())
                error.text = why;
        }
        return;
    } else {
        ok = ProcedureRegistry::instance().call(db, procedure, procParams, &result);
    }
    if (!ok)
        error = db.error();
    else if (rowsFinish && !stop.load())
        runFinish();
}

void BackgroundJob::runFinish()
{
    finishedRows.store(0);
    auto done = [this](qint64 n) {
        finishedRows.store(n, std::memory_order_relaxed);
        return !stop.load(std::memory_order_relaxed);
    };
    StoredRows stored(fetched);
    AnsweredRows answered(result);
    RowsOnTheWay &on = kind == Kind::Query || viaStatement ? static_cast<RowsOnTheWay &>(stored) : answered;
    rows.store(on.rowCount());
    rowsFinish(on, done);
}

namespace {

bool sameConnection(const ConnectionParams &a, const ConnectionParams &b)
{
    return a.server == b.server && a.database == b.database && a.user == b.user && a.password == b.password
        && a.integratedSecurity == b.integratedSecurity;
}

// The kept workers of the process. Everything here is under m_mutex except each worker's connection,
// which only the worker's thread touches.
class WorkerPool
{
public:
    static WorkerPool &instance()
    {
        // Never destroyed: the workers are ended before the application object goes (post routine),
        // while the connection machinery still stands.
        static WorkerPool *pool = [] {
            auto *p = new WorkerPool;
            qAddPostRoutine([] { WorkerPool::instance().endAll(); });
            return p;
        }();
        return *pool;
    }

    // Hands the job to an idle worker of this database, or to a new one.
    void run(Database *owner, const std::shared_ptr<BackgroundJob> &job)
    {
        QMutexLocker lock(&m_mutex);
        reapLocked();
        watchLocked(owner);
        for (Worker &w : m_workers) {
            if (w.idle && w.owner == owner && w.catalogKey == job->catalogKey
                && sameConnection(w.connection, job->connection)) {
                w.idle = false;
                w.next = job;
                w.wake.wakeOne();
                return;
            }
        }
        Worker &w = m_workers.emplace_back();
        w.owner = owner;
        w.connection = job->connection;
        w.catalogKey = job->catalogKey;
        w.next = job;
        Worker *worker = &w;
        w.thread = QThread::create([this, worker] { serve(*worker); });
        w.thread->setObjectName(u"tapbill-open"_s);
        w.thread->start();
    }

    // The database's connection is closing: its idle workers end now (their sessions are gone when
    // this returns); a busy one ends as soon as its job is over.
    void endFor(Database *owner)
    {
        std::list<Worker> ending;
        {
            QMutexLocker lock(&m_mutex);
            QObject::disconnect(m_watched.take(owner));
            for (auto it = m_workers.begin(); it != m_workers.end();) {
                if (it->owner != owner) {
                    ++it;
                    continue;
                }
                it->owner = nullptr; // another database may come to live at this address
                it->leaving = true;
                if (it->idle) {
                    it->wake.wakeOne();
                    auto next = std::next(it);
                    ending.splice(ending.end(), m_workers, it);
                    it = next;
                } else {
                    ++it;
                }
            }
        }
        for (Worker &w : ending) {
            w.thread->wait();
            delete w.thread;
        }
    }

    // The program ends: every worker closes its connection and its thread ends. A job still running
    // (its client should have been dropped already) is stopped.
    void endAll()
    {
        std::list<Worker> ending;
        {
            QMutexLocker lock(&m_mutex);
            for (const QMetaObject::Connection &c : std::as_const(m_watched))
                QObject::disconnect(c);
            m_watched.clear();
            for (Worker &w : m_workers) {
                w.owner = nullptr;
                w.leaving = true;
                w.wake.wakeOne();
                if (w.next)
                    w.next->stop.store(true);
                if (w.running) {
                    w.running->stop.store(true);
                    w.running->interrupt();
                }
            }
            ending.swap(m_workers);
        }
        for (Worker &w : ending) {
            w.thread->wait();
            delete w.thread;
        }
    }

private:
    struct Worker
    {
        Database *owner = nullptr; // whose jobs it runs; compared, never used here
        ConnectionParams connection;
        QString catalogKey;
        QThread *thread = nullptr;
        std::shared_ptr<BackgroundJob> next; // handed over, not yet taken
        std::shared_ptr<BackgroundJob> running;
        bool idle = false;
        bool leaving = false;
        QWaitCondition wake;
    };

    // Idle workers kept for one database: more jobs at once are rare, and each keeps a session.
    static constexpr int kIdlePerDatabase = 2;

    // On the worker's thread for as long as it lives.
    void serve(Worker &w)
    {
        Database db;
        db.shareCatalogWith(w.catalogKey);
        const ConnectionParams connection = w.connection;
        QMutexLocker lock(&m_mutex);
        for (;;) {
            while (!w.next && !w.leaving)
                w.wake.wait(&m_mutex);
            if (!w.next)
                break;
            std::shared_ptr<BackgroundJob> job = std::move(w.next);
            w.running = job;
            lock.unlock();

            bool usable;
            if (job->stop.load()) {
                usable = db.isOpen(); // cancelled before it ran: nothing was sent to stop it
            } else if (ready(db, connection)) {
                job->run(db);
                // A cancelled job's connection is not trusted with the next one: a late cancel must
                // never reach another statement. A unit of work left open is not carried over either.
                usable = !job->stop.load() && db.transactionDepth() == 0;
            } else {
                job->error = db.error();
                usable = false;
            }

            lock.relock();
            w.running.reset();
            if (usable && !w.leaving && idleCountLocked(w.owner) < kIdlePerDatabase)
                w.idle = true; // before the client hears, so that its next job finds this worker
            else
                w.leaving = true;
            lock.unlock();
            job->finish();
            job.reset();
            lock.relock();
        }
        lock.unlock();
        db.close();
    }

    // The connection open and answering; opened (again) when it is not.
    static bool ready(Database &db, const ConnectionParams &connection)
    {
        if (db.isOpen()) {
            // A session the server ended while the worker waited is only found by asking.
            QSqlQuery probe(db.sql());
            if (probe.exec(u"SELECT 1"_s))
                return true;
        }
        return db.open(connection);
    }

    int idleCountLocked(const Database *owner) const
    {
        int n = 0;
        for (const Worker &w : m_workers)
            n += w.idle && w.owner == owner ? 1 : 0;
        return n;
    }

    // Workers that left on their own (a cancelled job, a failed connection, too many idle) are
    // collected once their thread has ended.
    void reapLocked()
    {
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            if (it->leaving && !it->idle && !it->next && it->thread->isFinished()) {
                it->thread->wait();
                delete it->thread;
                it = m_workers.erase(it);
            } else {
                ++it;
            }
        }
    }

    void watchLocked(Database *owner)
    {
        if (!m_watched.contains(owner))
            m_watched.insert(owner, QObject::connect(owner, &Database::closing, owner, [this, owner] { endFor(owner); }));
    }

    QMutex m_mutex;
    std::list<Worker> m_workers;
    QHash<Database *, QMetaObject::Connection> m_watched; // databases whose closing ends their workers
};

} // namespace

BackgroundOpen::BackgroundOpen(QObject *parent)
    : QObject(parent)
    , m_poll(new QTimer(this))
{
    m_poll->setInterval(100);
    connect(m_poll, &QTimer::timeout, this, &BackgroundOpen::poll);
}

BackgroundOpen::~BackgroundOpen()
{
    if (m_job && m_job->tellClient)
        m_job->abandon();
}

bool BackgroundOpen::isRunning() const
{
    return m_job != nullptr;
}

namespace {

// A second connection sees neither uncommitted rows nor an in-memory database.
bool workerCanSee(const Database &db)
{
    if (db.transactionDepth() > 0)
        return false;
    const QString file = db.params().database.trimmed();
    return !(db.params().isEmbedded() && (file == u":memory:" || file.startsWith(u"file::memory:")));
}

} // namespace

bool BackgroundOpen::start(DataSet *dataSet)
{
    if (!dataSet)
        return false;
    DataSetPrivate &d = *dataSet->d;
    switch (d.source) {
    case DataSetPrivate::Source::Query:
        return start(dataSet, d.sql, dataSet->params());
    case DataSetPrivate::Source::Procedure:
        return startProcedure(dataSet, d.procName, d.procParams);
    case DataSetPrivate::Source::Result:
        break;
    }
    // Rows already in memory: nothing to wait for.
    if (m_job)
        return false;
    const bool ok = dataSet->reopen();
    m_outcome = ok ? Outcome::Opened : Outcome::Failed;
    m_error = dataSet->lastError();
    QMetaObject::invokeMethod(this, [this, outcome = m_outcome] { emit finished(outcome); }, Qt::QueuedConnection);
    return true;
}

bool BackgroundOpen::start(DataSet *dataSet, const QString &sql, const QVariantMap &params)
{
    if (!dataSet || m_job)
        return false;
    auto job = std::make_shared<BackgroundJob>();
    job->kind = BackgroundJob::Kind::Query;
    job->dataSet = dataSet;
    job->replaceStatement = true;
    job->statementParams = params;
    // The request as the data set would make it with this statement and these parameters.
    job->request = dataSet->d->fetchRequest();
    job->request.sql = sql;
    job->request.params.clear();
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        QString name = it.key();
        if (name.startsWith(u':'))
            name.remove(0, 1);
        job->request.params.insert(name.toLower(), it.value());
    }
    return launch(std::move(job));
}

bool BackgroundOpen::startProcedure(DataSet *dataSet, const QString &name, const ProcParams &params)
{
    if (m_job)
        return false;
    auto job = std::make_shared<BackgroundJob>();
    job->kind = BackgroundJob::Kind::Procedure;
    job->dataSet = dataSet;
    job->procedure = name;
    job->procParams = params;
    const Database *db = dataSet ? dataSet->database() : nullptr;
    job->viaStatement = db && procedureStatementRequest(name, params, db->kind(), &job->request);
    return launch(std::move(job));
}

bool BackgroundOpen::startWork(Work work)
{
    if (m_job || !work)
        return false;
    auto job = std::make_shared<BackgroundJob>();
    job->kind = BackgroundJob::Kind::Work;
    job->work = std::move(work);
    return launch(std::move(job));
}

bool BackgroundOpen::launch(std::shared_ptr<BackgroundJob> job)
{
    Database *db = job->dataSet ? job->dataSet->database() : Database::current();
    if (!db || !db->isOpen()) {
        if (job->dataSet)
            job->dataSet->setError(u"数据库没有连接"_s);
        m_error = u"数据库没有连接"_s;
        m_outcome = Outcome::Failed;
        return false;
    }
    if (job->dataSet)
        job->dataSet->clearError();
    m_error.clear();
    m_result = {};
    m_reported = -1;
    m_finishReported = -1;
    job->rowsFinish = std::move(m_finish);
    m_finish = {};
    job->connection = db->params();
    job->catalogKey = db->catalogKey();
    m_job = job;
    if (!workerCanSee(*db)) {
        // Here and now, on this connection; the answer still comes from the event loop.
        if (job->kind == BackgroundJob::Kind::Work)
            job->run(*db);
        else
            job->read(*db, {});
        QMetaObject::invokeMethod(this, &BackgroundOpen::deliver, Qt::QueuedConnection);
        return true;
    }
    job->tellClient = [this] { QMetaObject::invokeMethod(this, &BackgroundOpen::deliver, Qt::QueuedConnection); };
    WorkerPool::instance().run(db, job);
    m_poll->start();
    return true;
}

void BackgroundOpen::cancel()
{
    if (!m_job)
        return;
    m_job->stop.store(true);
    m_job->interrupt();
}

void BackgroundOpen::poll()
{
    if (!m_job)
        return;
    if (m_job->stop.load())
        m_job->interrupt(); // a cancel that arrived before the statement did is sent again
    const qint64 n = m_job->rows.load(std::memory_order_relaxed);
    if (n != m_reported) {
        m_reported = n;
        emit progress(n);
    }
    const qint64 f = m_job->finishedRows.load(std::memory_order_relaxed);
    if (f >= 0 && f != m_finishReported) {
        m_finishReported = f;
        emit finishing(f, n);
    }
}

void BackgroundOpen::deliver()
{
    std::shared_ptr<BackgroundJob> job = std::move(m_job);
    m_job.reset();
    m_poll->stop();
    if (!job)
        return;
    DataSet *ds = job->dataSet;
    // Work that went through has committed: what it did is reported, whenever 取消 came.
    const bool workDone = job->kind == BackgroundJob::Kind::Work && job->ok;
    if (job->stop.load() && !workDone) {
        // Whatever the worker got, the operator asked for nothing more: the data set stays as it was.
        m_outcome = Outcome::Cancelled;
        m_error.clear();
        emit finished(m_outcome);
        return;
    }
    if (job->ok) {
        const qint64 rows = job->kind == BackgroundJob::Kind::Query || job->viaStatement ? job->fetched.store->rows
                                                                                        : job->result.rows.size();
        if (rows != m_reported)
            emit progress(rows);
    }
    m_outcome = job->ok ? Outcome::Opened : Outcome::Failed;
    m_error = job->ok ? QString() : job->error.text;
    if (!ds && job->kind != BackgroundJob::Kind::Query) {
        if (!job->ok && m_error.isEmpty())
            m_error = u"数据库操作失败"_s;
        m_result = std::move(job->result);
        emit finished(m_outcome);
        return;
    }
    if (ds) {
        DataSetPrivate &d = *ds->d;
        ds->close();
        if (job->kind == BackgroundJob::Kind::Query) {
            if (job->replaceStatement) {
                if (d.sql != job->request.sql || d.source != DataSetPrivate::Source::Query) {
                    d.sql = job->request.sql;
                    d.source = DataSetPrivate::Source::Query;
                }
                ds->clearParams();
                for (auto it = job->statementParams.cbegin(); it != job->statementParams.cend(); ++it)
                    ds->setParam(it.key(), it.value());
            }
            if (job->ok)
                d.installRows(job->fetched);
        } else {
            d.source = DataSetPrivate::Source::Procedure;
            d.procName = job->procedure;
            d.procParams = job->procParams;
            if (job->ok && job->viaStatement)
                d.installRows(job->fetched);
            else if (job->ok)
                d.openRows(job->result);
        }
        if (!job->ok) {
            if (m_error.isEmpty())
                m_error = u"数据库操作失败"_s;
            d.fail(m_error, job->error.nativeCode);
        }
    }
    emit finished(m_outcome);
}

} // namespace tapbill
