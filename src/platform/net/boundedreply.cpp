/*
 * Feeds the signals of a network reply and a deadline timer into one state machine that ends in
 * finish(). Headers set the status and announced length, body data is moved in pieces to memory or
 * the sink, and the reply's end decides between success, a cut and failure. The handlers return at
 * once when the outcome is already settled, so late signals change nothing.
 */
#include "platform/net/boundedreply.h"

#include <QEventLoop>
#include <QIODevice>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <climits>

namespace tapbill {

namespace {

// Pieces read from the reply at a time, and what the reply may hold before Qt stops reading the socket:
// a server sending faster than we take it fills neither memory nor the event loop.
constexpr qint64 kPieceBytes = 64 * 1024;
constexpr qint64 kReadBufferBytes = 1024 * 1024;

} // namespace

BoundedReply::BoundedReply(QNetworkReply *reply, const HttpLimits &limits, QIODevice *sink, QObject *parent)
    : QObject(parent)
    , m_reply(reply)
    , m_sink(sink)
    , m_maxBytes(qMax<qint64>(0, limits.maxBytes))
{
    Q_ASSERT(reply);
    // One byte more than the limit lets an overlong body show itself. It also keeps the size above
    // zero, which Qt takes as unlimited: a limit of 0 gives a buffer of 1.
    m_reply->setReadBufferSize(qMin(m_maxBytes + 1, kReadBufferBytes));
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &BoundedReply::headersArrived);
    connect(m_reply, &QNetworkReply::readyRead, this, &BoundedReply::readAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &BoundedReply::replyFinished);

    // A deadline already past gives an interval of 0 and fires once the event loop runs; a very
    // distant one is capped at what the timer's int can hold.
    if (!limits.deadline.isForever()) {
        m_deadlineTimer = new QTimer(this);
        m_deadlineTimer->setSingleShot(true);
        m_deadlineTimer->setTimerType(Qt::PreciseTimer);
        connect(m_deadlineTimer, &QTimer::timeout, this, [this] { finish(Outcome::TimedOut); });
        m_deadlineTimer->start(int(qBound(qint64(0), limits.deadline.remainingTime(), qint64(INT_MAX))));
    }
}

BoundedReply::~BoundedReply()
{
    // Disconnecting comes first, since abort() makes the reply emit signals that must not reach an
    // object being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

bool BoundedReply::isHead() const
{
    return m_reply && m_reply->operation() == QNetworkAccessManager::HeadOperation;
}

void BoundedReply::headersArrived()
{
    if (!m_reply || isFinished())
        return;
    // Can run more than once for a reply, each time overwriting the earlier values. An absent
    // status reads as 0.
    m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool ok = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    m_announced = ok && length >= 0 ? length : -1;
    // Refused before a byte of the body is read: nothing the server sends can make this one fit.
    if (!isHead() && m_announced > m_maxBytes)
        finish(Outcome::TooLarge);
}

void BoundedReply::readAvailable()
{
    if (!m_reply || isFinished())
        return;
    bool any = false;
    while (m_reply->bytesAvailable() > 0) {
        // Compares with the room left before taking anything: with a limit of 100 and 60 received,
        // 40 waiting bytes fit and 41 end the exchange.
        if (m_reply->bytesAvailable() > m_maxBytes - m_received) {
            finish(Outcome::TooLarge);
            return;
        }
        const QByteArray piece = m_reply->read(qMin(m_reply->bytesAvailable(), kPieceBytes));
        if (piece.isEmpty())
            break;
        if (m_sink) {
            if (m_sink->write(piece) != piece.size()) {
                finish(Outcome::SinkFailed);
                return;
            }
        } else {
            m_body += piece;
        }
        m_received += piece.size();
        any = true;
    }
    if (any)
        emit progress(m_received, m_announced);
}

void BoundedReply::replyFinished()
{
    if (!m_reply || isFinished())
        return;
    // Picks up headers and body bytes still waiting in the reply before judging it. Either call
    // may end the exchange, as may a slot on progress(), hence the check after them.
    headersArrived();
    readAvailable();
    if (isFinished())
        return;
    const QNetworkReply::NetworkError error = m_reply->error();
    // Status 0 passes, so a reply without an HTTP status is judged by its error alone.
    const bool success = m_status == 0 || (m_status >= 200 && m_status < 300);
    // With 1000 bytes announced and 400 received the answer is cut, even if Qt reports no error.
    const bool cut = !isHead() && m_announced >= 0 && m_received < m_announced;
    if (error == QNetworkReply::NoError && success)
        finish(cut ? Outcome::Cut : Outcome::Complete);
    else if (error == QNetworkReply::RemoteHostClosedError && success && cut)
        finish(Outcome::Cut);
    else
        finish(Outcome::Failed);
}

void BoundedReply::finish(Outcome outcome)
{
    if (isFinished())
        return;
    // Set before abort() and the signal, so a nested call returns at the check above.
    m_outcome = outcome;
    if (m_deadlineTimer)
        m_deadlineTimer->stop();
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        if (reply->isRunning())
            reply->abort();
        // Deferred deletion, because this often runs inside one of the reply's own signals.
        reply->deleteLater();
    }
    if (outcome != Outcome::Complete)
        m_body.clear(); // a part of an answer is no answer
    emit finished();
}

void BoundedReply::cancel()
{
    finish(Outcome::Cancelled);
}

BoundedReply::Outcome BoundedReply::waitForFinished()
{
    // An exchange already over emits no second finished(), so a loop started then would never
    // quit.
    if (!isFinished()) {
        QEventLoop loop;
        connect(this, &BoundedReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_outcome;
}

} // namespace tapbill
