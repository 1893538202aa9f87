#pragma once

// Reading the answer of an HTTP server that may answer anything: never more than a set number of
// bytes, never beyond one deadline for the whole exchange. No widgets here.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>

class QIODevice;
class QNetworkReply;
class QTimer;

namespace tapbill {

// What one exchange may take.
struct HttpLimits
{
    qint64 maxBytes = 0;     // the longest body accepted
    QDeadlineTimer deadline{QDeadlineTimer::Forever}; // the whole exchange is over by then
};

// Takes over a request just sent (QNetworkAccessManager::get, post or head, before the event loop has
// run) and reads its answer within the limits, into memory or, with a sink, straight into that device,
// so the body never gathers in memory. It ends exactly once with finished(). A body announced or
// arriving beyond the limit, the deadline passing, or a connection that ends before the announced
// length has arrived ends the exchange at once: the reply is aborted, and what arrived is not to be
// used. Works on any thread with an event loop; waitForFinished() gives a blocking call on a worker
// thread. A HEAD request reads headers only; its announced length is not held against the limit.
class BoundedReply : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Running,
        Complete,   // the whole answer arrived with a success status
        Failed,     // no connection, a network error or an error status
        TooLarge,   // the body is announced or arrives longer than the limit
        TimedOut,   // the deadline passed first
        Cut,        // the connection ended before the announced length arrived
        SinkFailed, // the sink refused a write
        Cancelled,  // cancel() was called
    };
    Q_ENUM(Outcome)

    BoundedReply(QNetworkReply *reply, const HttpLimits &limits, QIODevice *sink = nullptr,
                 QObject *parent = nullptr);
    // Aborts a reply still running, without finished().
    ~BoundedReply() override;

    Outcome outcome() const { return m_outcome; }
    bool isFinished() const { return m_outcome != Outcome::Running; }
    bool isComplete() const { return m_outcome == Outcome::Complete; }
    // The HTTP status of the answer; 0 when none arrived.
    int httpStatus() const { return m_status; }
    // The length the server announced for the body (Content-Length), -1 when it announced none.
    qint64 announcedLength() const { return m_announced; }
    // Body bytes received (into memory or the sink).
    qint64 received() const { return m_received; }
    // The body, when read into memory.
    const QByteArray &body() const { return m_body; }

    // Ends the exchange as Cancelled; finished() is emitted before this returns.
    void cancel();
    // Runs a local event loop until the exchange has ended, for callers that block a worker thread.
    Outcome waitForFinished();

signals:
    // After each piece of the body: bytes so far and the announced length (-1 when unknown).
    void progress(qint64 received, qint64 total);
    void finished();

private:
    void headersArrived();
    void readAvailable();
    void replyFinished();
    void finish(Outcome outcome);
    bool isHead() const;

    QPointer<QNetworkReply> m_reply;
    QIODevice *m_sink;
    qint64 m_maxBytes;
    QTimer *m_deadlineTimer = nullptr;
    QByteArray m_body;
    qint64 m_received = 0;
    qint64 m_announced = -1;
    int m_status = 0;
    Outcome m_outcome = Outcome::Running;
};

} // namespace tapbill
