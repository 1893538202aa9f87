// Opening a data set on a worker thread: the worker opens its own connection to the same database,
// reads the rows into a store exactly as DataSet::open() would, and the interface thread then hands the
// store to the data set.

#include "platform/data/backgroundopen.h"

#include "platform/data/database.h"
#include "platform/data/dataset_p.h"
#include "platform/data/dialect.h"

#include <QMutex>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace Qt::StringLiterals;

namespace tapbill {

struct BackgroundJob
{
    enum class Kind { Query, Procedure };
    Kind kind = Kind::Query;
    bool viaStatement = false; // a procedure read through its statement form into `fetched`

    // what to do
    ConnectionParams connection;
    QString catalogKey;
    FetchRequest request;
    QString procedure;
    ProcParams procParams;
    QPointer<DataSet> dataSet;
    bool replaceStatement = false;
    QVariantMap statementParams;

    // between the threads
    std::atomic<bool> stop{false};
    std::atomic<qint64> rows{0};
    QMutex mutex;
    std::unique_ptr<StatementCanceller> canceller; // under mutex

    // what came of it (written by the worker before it ends)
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

    void run(); // on the worker thread
};

void BackgroundJob::run()
{
    Database db;
    db.shareCatalogWith(catalogKey);
    if (stop.load() || !db.open(connection)) {
        error = db.error();
        return;
    }
    db.setStopFlag(&stop);
    {
        QMutexLocker lock(&mutex);
        canceller = db.dialect().canceller(db, &stop);
    }
    if (!stop.load()) {
        if (kind == Kind::Query || viaStatement) {
            ok = fetchRows(db, request, &fetched, [this](qint64 n) {
                rows.store(n, std::memory_order_relaxed);
                return !stop.load(std::memory_order_relaxed);
            });
            if (ok && viaStatement)
                asProcedureRows(request, &fetched);
        } else {
            ok = ProcedureRegistry::instance().call(db, procedure, procParams, &result);
        }
        if (!ok)
            error = db.error();
    }
    {
        QMutexLocker lock(&mutex);
        canceller.reset();
    }
    db.setStopFlag(nullptr);
    db.close();
}

BackgroundOpen::BackgroundOpen(QObject *parent)
    : QObject(parent)
    , m_poll(new QTimer(this))
{
    m_poll->setInterval(100);
    connect(m_poll, &QTimer::timeout, this, &BackgroundOpen::poll);
}

BackgroundOpen::~BackgroundOpen()
{
    if (m_thread) {
        if (m_job) {
            m_job->stop.store(true);
            m_job->interrupt();
        }
        // The cancel may reach the server just before the statement does: ask again until it ends.
        while (!m_thread->wait(50)) {
            if (m_job)
                m_job->interrupt();
        }
        delete m_thread;
    }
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
    job->viaStatement = dataSet && procedureStatementRequest(name, params, &job->request);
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
    job->connection = db->params();
    job->catalogKey = db->catalogKey();
    m_job = job;
    if (!workerCanSee(*db)) {
        // Here and now, on this connection; the answer still comes from the event loop.
        if (job->kind == BackgroundJob::Kind::Query || job->viaStatement) {
            job->ok = fetchRows(*db, job->request, &job->fetched);
            if (job->ok && job->viaStatement)
                asProcedureRows(job->request, &job->fetched);
        } else {
            job->ok = ProcedureRegistry::instance().call(*db, job->procedure, job->procParams, &job->result);
        }
        if (!job->ok)
            job->error = db->error();
        QMetaObject::invokeMethod(this, &BackgroundOpen::deliver, Qt::QueuedConnection);
        return true;
    }
    m_thread = QThread::create([job] { job->run(); });
    m_thread->setObjectName(u"tapbill-open"_s);
    connect(m_thread, &QThread::finished, this, &BackgroundOpen::deliver, Qt::QueuedConnection);
    m_thread->start();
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
}

void BackgroundOpen::deliver()
{
    std::shared_ptr<BackgroundJob> job = std::move(m_job);
    m_job.reset();
    m_poll->stop();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    if (!job)
        return;
    DataSet *ds = job->dataSet;
    if (job->stop.load()) {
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
    if (!ds && job->kind == BackgroundJob::Kind::Procedure) {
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
