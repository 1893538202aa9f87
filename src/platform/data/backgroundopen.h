#pragma once

#include "platform/data/procedure_registry.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class QTimer;

namespace tapbill {

class Database;
class DataSet;
struct BackgroundJob;

// Rows on their way to a data set, as a job's finishing step sees them: by column name, each value in
// the canonical form of its field (field.h).
class RowsOnTheWay
{
public:
    virtual ~RowsOnTheWay() = default;
    virtual int rowCount() const = 0;
    // Without regard to case; -1 when the rows have no such column.
    virtual int column(const QString &name) const = 0;
    virtual QVariant value(int row, int column) const = 0;
    // Converted to the column's type first; false when it cannot be.
    virtual bool setValue(int row, int column, const QVariant &value) = 0;
};

// Work a caller does on the rows after they were read and before the data set takes them, where they
// were read: on the worker thread, so that a long recomputation keeps the interface answering too.
// `done` hears how many rows it has dealt with and answers false once the operator cancelled; the step
// then returns at once and the data set stays as it was. The step touches nothing but the rows and what
// it captured (no data set, no widget): it may run on another thread.
using RowsFinish = std::function<void(RowsOnTheWay &rows, const std::function<bool(qint64 done)> &done)>;

// Opens a data set off the interface thread: the statement (or a registered procedure) runs on a
// worker thread over a connection of its own to the same database (kept for the next job while the
// database stays open, see backgroundopen.cpp), and the rows arrive in the same
// DataSet on the interface thread, which then stands as after a normal reopen (state, first row,
// signals, hooks). Meanwhile the data set is left exactly as it was, so its views keep showing the old
// rows and the window stays responsive.
//
// cancel() stops the running statement in the database (SQLite: the connection is interrupted;
// PostgreSQL: the server is asked to cancel it) and leaves the data set untouched, without an error.
// A statement or procedure that fails leaves the data set closed with the database's reason in
// lastError() and lastErrorCode(), as a failed reopen() does.
//
// The worker connection sees only what is committed. While the data set's connection is inside a
// transaction, or when the database lives only in this connection's memory, the work runs on the
// interface thread instead (finished() still arrives from the event loop), so the rows are the same
// either way.
class BackgroundOpen : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Opened, Failed, Cancelled };
    Q_ENUM(Outcome)

    explicit BackgroundOpen(QObject *parent = nullptr);
    // A job still running is cancelled and waited for.
    ~BackgroundOpen() override;

    // Reopens `dataSet` as it is set up: its statement and parameters, or the procedure it was last
    // opened with.
    bool start(DataSet *dataSet);
    // Opens `dataSet` with this statement and these parameters, which it takes on only when the rows
    // arrive (or when the statement fails); after a cancel it keeps its old statement and rows.
    bool start(DataSet *dataSet, const QString &sql, const QVariantMap &params);
    // Calls a registered procedure and holds its rows in `dataSet` as DataSet::openProcedure() does.
    // `dataSet` may be null for a procedure whose rows nobody reads; its result is then in result().
    bool startProcedure(DataSet *dataSet, const QString &name, const ProcParams &params);
    // The step the next started job runs over its rows before the data set takes them (none when empty).
    void setFinish(RowsFinish finish) { m_finish = std::move(finish); }
    // Work of the caller's own on the database (staging and carrying, say): `work` runs on the worker's
    // connection (the same workstation mark as the caller's) and on the worker's thread, so it must touch
    // nothing of the interface thread. It answers false with the reason in `error` (or the database's
    // reason when it leaves that empty). cancel() makes the work's next statement fail. It does its
    // writing in transactions it commits itself: a cancel that comes in time rolls the open one back;
    // work that went through is finished(Opened) even when 取消 was pressed meanwhile. A thrown
    // exception fails the work.
    using Work = std::function<bool(Database &db, QString *error)>;
    bool startWork(Work work);

    // Stops the running work as soon as the database lets go; finished(Cancelled) follows.
    void cancel();
    bool isRunning() const;

    Outcome outcome() const { return m_outcome; }
    // Why the last job failed (also in the data set's lastError()).
    QString errorText() const { return m_error; }
    // The rows of the last procedure run without a data set.
    const ProcResult &result() const { return m_result; }

signals:
    // Rows read so far; a procedure reports none until it ends.
    void progress(qint64 rows);
    // The finishing step has dealt with `done` of the `rows` read.
    void finishing(qint64 done, qint64 rows);
    // Once per started job, after the data set took its rows (or stayed as it was).
    void finished(tapbill::BackgroundOpen::Outcome outcome);

private:
    bool launch(std::shared_ptr<BackgroundJob> job);
    void deliver();
    void poll();

    std::shared_ptr<BackgroundJob> m_job;
    QTimer *m_poll = nullptr;
    qint64 m_reported = -1;
    qint64 m_finishReported = -1;
    RowsFinish m_finish;
    Outcome m_outcome = Outcome::Cancelled;
    QString m_error;
    ProcResult m_result;
};

} // namespace tapbill
