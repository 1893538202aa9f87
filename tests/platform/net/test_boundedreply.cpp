// Reading an HTTP answer within a byte limit and one deadline, against a server on 127.0.0.1 that
// answers too much, too slowly or too little.

#include "platform/net/boundedreply.h"
#include "support/localhttpserver.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;
using tapbill::BoundedReply;
using tapbill::HttpLimits;
using tapbill::test::LocalHttpServer;
using Outcome = BoundedReply::Outcome;

// Lets the type be a table column and be fetched with QFETCH. It has to stand at global scope and
// before its first use in addColumn().
Q_DECLARE_METATYPE(tapbill::test::LocalHttpServer::Resource)

namespace {

// The alphabet repeated: index 25 is 'z' and index 26 is 'a' again. Pieces that arrive in the
// wrong order usually show up in a comparison, which a body of one repeated letter would hide.
QByteArray text(int size)
{
    // Leaves the bytes unset, since the loop fills each of them.
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char('a' + i % 26);
    return data;
}

// Sets the body alone; status, length and pacing keep the defaults of the server until a test
// changes them.
LocalHttpServer::Resource resource(const QByteArray &body)
{
    LocalHttpServer::Resource r;
    r.body = body;
    return r;
}

} // namespace

// Except in the worker test, server and client live in the same thread, so a test has to wait by
// running the event loop. A wait that blocks this thread would also stop the server from
// answering.
class TestBoundedReply : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void limits_data();
    void limits();
    void intoASink_data();
    void intoASink();
    void cancelEndsAtOnce();
    void blockingCallOnAWorkerThread();

private:
    // The port is asked from the server on each call, because init() makes a new server for each
    // run.
    QUrl url(const QString &path) const { return QUrl(u"http://127.0.0.1:%1%2"_s.arg(m_server->port()).arg(path)); }

    std::unique_ptr<LocalHttpServer> m_server;
    // Declared after m_server, so that it is also destroyed before it.
    std::unique_ptr<QNetworkAccessManager> m_network;
};

void TestBoundedReply::init()
{
    m_server = std::make_unique<LocalHttpServer>();
    // Without a listening server, the tests below would report connection errors that say nothing
    // about BoundedReply.
    QVERIFY(m_server->isListening());
    m_network = std::make_unique<QNetworkAccessManager>();
}

void TestBoundedReply::cleanup()
{
    // The client goes first, so its connections end while the server still exists.
    m_network.reset();
    m_server.reset();
}

void TestBoundedReply::limits_data()
{
    QTest::addColumn<LocalHttpServer::Resource>("answer");
    QTest::addColumn<bool>("head");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<Outcome>("outcome");

    const QByteArray kilo = text(1000);
    // The limit itself is allowed: 1000 bytes against a limit of 1000 is complete.
    QTest::newRow("exactly the limit") << resource(kilo) << false << qint64(1000) << 5000 << Outcome::Complete;

    LocalHttpServer::Resource pieces = resource(text(3000));
    // 3000 bytes in pieces of 500 make six pieces. The next row sends the same without a length,
    // so the end has to be recognised in another way.
    pieces.chunkSize = 500;
    pieces.chunkDelayMs = 5;
    QTest::newRow("in pieces, with a length") << pieces << false << qint64(3000) << 5000 << Outcome::Complete;
    pieces.sendLength = false;
    QTest::newRow("in pieces, without a length") << pieces << false << qint64(3000) << 5000 << Outcome::Complete;

    QTest::newRow("announced beyond the limit") << resource(text(5000)) << false << qint64(1000) << 5000
                                                << Outcome::TooLarge;
    LocalHttpServer::Resource unannounced = resource(text(5000));
    unannounced.sendLength = false;
    QTest::newRow("arriving beyond the limit, no length") << unannounced << false << qint64(1000) << 5000
                                                          << Outcome::TooLarge;
    // Pieces of 300: three make 900, which still fits, and the fourth would bring 1200 and pass
    // the limit of 1000.
    unannounced.chunkSize = 300;
    unannounced.chunkDelayMs = 5;
    QTest::newRow("arriving beyond the limit in pieces") << unannounced << false << qint64(1000) << 5000
                                                         << Outcome::TooLarge;

    // A byte every 200 ms: never silent for long, so only the one deadline ends it (the whole body would
    // take 20 s).
    LocalHttpServer::Resource trickle = resource(text(100));
    trickle.chunkSize = 1;
    trickle.chunkDelayMs = 200;
    QTest::newRow("trickling past the deadline") << trickle << false << qint64(1000) << 1000 << Outcome::TimedOut;

    LocalHttpServer::Resource cut = resource(text(500));
    // 500 bytes are sent where 1000 were announced. The limit of 5000 is well above both, so size
    // cannot be the reason for the outcome.
    cut.announcedLength = 1000;
    QTest::newRow("cut short of its length") << cut << false << qint64(5000) << 5000 << Outcome::Cut;

    LocalHttpServer::Resource missing = resource(kilo);
    // The body fits the limit and arrives whole; the status alone makes this Failed.
    missing.status = 404;
    QTest::newRow("error status") << missing << false << qint64(5000) << 5000 << Outcome::Failed;

    // A HEAD answer announces the length of what a GET would send; that is no body.
    QTest::newRow("head of a large answer") << resource(text(5000)) << true << qint64(0) << 5000 << Outcome::Complete;
}

void TestBoundedReply::limits()
{
    QFETCH(LocalHttpServer::Resource, answer);
    QFETCH(bool, head);
    QFETCH(qint64, maxBytes);
    QFETCH(int, timeoutMs);
    QFETCH(Outcome, outcome);

    m_server->put(u"/a"_s, answer);
    const QNetworkRequest request(url(u"/a"_s));
    // The deadline starts to run when the QDeadlineTimer is built here, so it covers the whole
    // exchange, connecting included.
    BoundedReply reply(head ? m_network->head(request) : m_network->get(request), {maxBytes, QDeadlineTimer(timeoutMs)});
    QSignalSpy finished(&reply, &BoundedReply::finished);
    // 15 s is well above the longest deadline in the table, 5 s, so a wait that fails here means
    // the reply did not end by itself.
    QVERIFY(finished.wait(15000));
    QCOMPARE(reply.outcome(), outcome);
    QCOMPARE(finished.count(), 1);

    switch (outcome) {
    case Outcome::Complete:
        QCOMPARE(reply.httpStatus(), answer.status);
        QCOMPARE(reply.body(), head ? QByteArray() : answer.body);
        // -1 means that no length was announced. For a HEAD request the announced length is that
        // of the body a GET would send, although body() is empty.
        QCOMPARE(reply.announcedLength(), answer.sendLength || head ? qint64(answer.body.size()) : qint64(-1));
        break;
    case Outcome::TooLarge:
        // Never more than the limit was taken.
        QVERIFY(reply.received() <= maxBytes);
        // An announced length over the limit is enough to refuse, before a byte of the body is
        // taken.
        if (answer.sendLength)
            QCOMPARE(reply.received(), qint64(0));
        QVERIFY(reply.body().isEmpty());
        break;
    case Outcome::TimedOut:
        QVERIFY(reply.received() < answer.body.size());
        QVERIFY(reply.body().isEmpty());
        break;
    // Cut and Failed arrive here: what was received so far must not be handed out as a body.
    default:
        QVERIFY(reply.body().isEmpty());
        break;
    }
    // Ended once: nothing comes after.
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1);
}

void TestBoundedReply::intoASink_data()
{
    QTest::addColumn<bool>("writable");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("written as it arrives") << true << Outcome::Complete;
    QTest::newRow("a sink that refuses") << false << Outcome::SinkFailed;
}

void TestBoundedReply::intoASink()
{
    QFETCH(bool, writable);
    QFETCH(Outcome, outcome);

    // 204800 bytes in pieces of 16384 make twelve full pieces and one of 8192, so the sink is
    // written to over several rounds.
    LocalHttpServer::Resource answer = resource(text(200 * 1024));
    answer.chunkSize = 16 * 1024;
    answer.chunkDelayMs = 2;
    m_server->put(u"/a"_s, answer);
    QByteArray stored;
    QBuffer sink(&stored);
    QVERIFY(sink.open(writable ? QIODevice::WriteOnly : QIODevice::ReadOnly));
    // A QBuffer opened for reading refuses the write and logs this warning. Announcing it
    // beforehand keeps it out of the log and makes the test fail if the write is not tried.
    if (!writable)
        QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");

    BoundedReply reply(m_network->get(QNetworkRequest(url(u"/a"_s))), {qint64(1024) * 1024, QDeadlineTimer(10000)},
                       &sink);
    QSignalSpy progress(&reply, &BoundedReply::progress);
    QSignalSpy finished(&reply, &BoundedReply::finished);
    QVERIFY(finished.wait(15000));
    QCOMPARE(reply.outcome(), outcome);
    QVERIFY(reply.body().isEmpty()); // nothing gathered in memory
    if (outcome == Outcome::Complete) {
        QCOMPARE(stored, answer.body);
        const qint64 size = answer.body.size();
        QCOMPARE(reply.received(), size);
        QVERIFY(!progress.isEmpty());
        // The first argument is the number of bytes received and the second the total; the last
        // signal must show both at the full size.
        QCOMPARE(progress.constLast().at(0).toLongLong(), size);
        QCOMPARE(progress.constLast().at(1).toLongLong(), size);
    }
}

void TestBoundedReply::cancelEndsAtOnce()
{
    LocalHttpServer::Resource slow = resource(text(100));
    // One byte every 100 ms makes 10 s for the whole body, so the transfer is still running when
    // it is cancelled.
    slow.chunkSize = 1;
    slow.chunkDelayMs = 100;
    m_server->put(u"/a"_s, slow);
    BoundedReply reply(m_network->get(QNetworkRequest(url(u"/a"_s))), {1000, QDeadlineTimer(10000)});
    QSignalSpy finished(&reply, &BoundedReply::finished);
    // Waits for the first byte, so that cancel() meets a transfer under way and not a connection
    // still being set up.
    QTRY_VERIFY(reply.received() > 0);
    reply.cancel();
    // Checked without returning to the event loop: cancel() has to emit finished() before it
    // returns.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(reply.outcome(), Outcome::Cancelled);
    QVERIFY(reply.body().isEmpty());
    // Time for about three more pieces of the body; none of them may bring a second finished().
    QTest::qWait(300);
    QCOMPARE(finished.count(), 1);
}

void TestBoundedReply::blockingCallOnAWorkerThread()
{
    // As the text-message gateway calls it: the worker blocks in waitForFinished() while this thread
    // runs the server.
    m_server->put(u"/big"_s, resource(text(8000)));
    m_server->put(u"/small"_s, resource("000"));
    // Built before the worker starts, so that the worker does not touch m_server, which belongs to
    // this thread.
    const QUrl big = url(u"/big"_s);
    const QUrl small = url(u"/small"_s);
    Outcome bigOutcome = Outcome::Running;
    Outcome smallOutcome = Outcome::Running;
    QByteArray smallBody;
    // The lambda writes to the locals above by reference, and they are read after the thread has
    // finished. The manager is created inside because a QNetworkAccessManager has to be used in
    // the thread it belongs to.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        QNetworkAccessManager manager;
        BoundedReply a(manager.get(QNetworkRequest(big)), {1000, QDeadlineTimer(5000)});
        bigOutcome = a.waitForFinished();
        // Uses the same manager again, which shows that a reply stopped for its size does not
        // spoil the next request.
        BoundedReply b(manager.get(QNetworkRequest(small)), {1000, QDeadlineTimer(5000)});
        smallOutcome = b.waitForFinished();
        smallBody = b.body();
    }));
    worker->start();
    // Keeps this thread's event loop running so the server can answer. The two deadlines add up to
    // 10 s, so 15 s is enough even if both calls run to their end.
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 15000);
    QCOMPARE(bigOutcome, Outcome::TooLarge);
    QCOMPARE(smallOutcome, Outcome::Complete);
    QCOMPARE(smallBody, QByteArray("000"));
}

// Creates a QCoreApplication, whose event loop the sockets, timers and signal waits need, but no
// GUI.
QTEST_GUILESS_MAIN(TestBoundedReply)
#include "test_boundedreply.moc"
