// What a server that answers nonsense costs the workstation: the start-up update check and a
// text-message gateway call against a huge answer (a valid version file followed by megabytes of
// padding, sent as fast as the loopback takes it) and against a server that sends a byte every 200 ms,
// beside the same exchange with an ordinary answer in the same run (the baseline). For each: how long
// the exchange took, the longest gap of a 10 ms timer on the interface thread while it ran, and the
// process's peak memory while it ran. Last, for reference, the huge answer read the unbounded way (the whole
// reply read and parsed when it ends, as the check and the gateway once did).
// No database is involved, so there is no dialect to compare.
//
//   bench_bounded_answers [answer megabytes, default 300] [--no-reference]

#include "charging/messages/smsgatewayhttp.h"
#include "core/update/updatechecker.h"
#include "core/update/updatefiles.h"
#include "platform/data/database.h"
#include "platform/ini/inifile.h"
#include "platform/text/gbk.h"
#include "platform/widgets/messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// What the server sends for a path.
struct Plan
{
    QByteArray head;       // sent first
    qint64 length = 0;     // the whole body: head, then padding lines
    bool announce = false; // send a Content-Length
    int trickleMs = 0;     // one byte at a time with this pause
};

// Streams its answers without holding them: padding is made a piece at a time as the socket drains.
class StreamServer : public QObject
{
public:
    explicit StreamServer(QHash<QString, Plan> plans)
        : m_plans(std::move(plans))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        QByteArray line = "; padding padding padding padding padding padding padding padding padding\r\n";
        while (m_padding.size() < 64 * 1024)
            m_padding += line;
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    void serve(QTcpSocket *socket)
    {
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n") || socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            const QString path = QString::fromLatin1(request->split(' ').value(1));
            answer(socket, m_plans.value(path));
        });
    }

    void answer(QTcpSocket *socket, const Plan &plan)
    {
        QByteArray header = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        if (plan.announce)
            header += "Content-Length: " + QByteArray::number(plan.length) + "\r\n";
        socket->write(header + "\r\n");
        auto sent = std::make_shared<qint64>(0);
        const auto next = [this, plan, sent](qint64 most) {
            QByteArray piece;
            if (*sent < plan.head.size())
                piece = plan.head.mid(*sent, most);
            else
                piece = m_padding.left(qMin<qint64>(most, plan.length - *sent));
            *sent += piece.size();
            return piece;
        };
        if (plan.trickleMs > 0) {
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket, timer, plan, sent, next] {
                if (*sent >= plan.length) {
                    timer->stop();
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(next(1));
            });
            timer->start(plan.trickleMs);
            return;
        }
        const auto feed = [socket, plan, sent, next] {
            while (*sent < plan.length && socket->bytesToWrite() < 1024 * 1024)
                socket->write(next(64 * 1024));
            if (*sent >= plan.length && socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, feed);
        feed();
    }

    QTcpServer m_server;
    QHash<QString, Plan> m_plans;
    QByteArray m_padding;
};

class ServerThread : public QThread
{
public:
    explicit ServerThread(QHash<QString, Plan> plans)
        : m_plans(std::move(plans))
    {
    }
    quint16 startServer()
    {
        start();
        m_ready.acquire();
        return m_port;
    }

protected:
    void run() override
    {
        StreamServer server(m_plans);
        m_port = server.port();
        m_ready.release();
        exec();
    }

private:
    QHash<QString, Plan> m_plans;
    QSemaphore m_ready;
    quint16 m_port = 0;
};

qint64 peakMegabytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return -1;
}

// Starts each measure's peak afresh (Linux: "5" resets the peak resident size).
void resetPeak()
{
    QFile refs(u"/proc/self/clear_refs"_s);
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Runs `start` and spins the event loop until `done` says so; measures the time and the longest gap
// between ticks of a 10 ms timer on this (the interface) thread.
struct Measure
{
    double seconds = 0;
    double longestGapMs = 0;
    qint64 peakMb = 0;
};

Measure measure(const std::function<void()> &start, const std::function<bool()> &done)
{
    resetPeak();
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    double longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = qMax(longest, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    clock.start();
    sinceTick.start();
    ticker.start(10);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    start();
    if (!done())
        loop.exec();
    longest = qMax(longest, sinceTick.nsecsElapsed() / 1e6);
    return {clock.nsecsElapsed() / 1e9, longest, peakMegabytes()};
}

void print(const char *what, const Measure &m, const Measure &base, const QString &outcome)
{
    std::printf("%-44s %8.2f s (x%7.1f)  gap %8.1f ms (x%7.1f)  peak %6lld MB  %s\n", what, m.seconds,
                base.seconds > 0 ? m.seconds / base.seconds : 0.0, m.longestGapMs,
                base.longestGapMs > 0 ? m.longestGapMs / base.longestGapMs : 0.0, static_cast<long long>(m.peakMb),
                qPrintable(outcome));
    std::fflush(stdout);
}

QString outcomeName(UpdateChecker::Outcome outcome)
{
    return QString::fromLatin1(QMetaEnum::fromType<UpdateChecker::Outcome>().valueToKey(int(outcome)));
}

Measure runCheck(const QString &address, const UpdateChecker::Limits &limits, QString *outcome)
{
    // As at start-up: the check deletes itself once finished, and that is part of what it costs.
    QPointer<UpdateChecker> check = new UpdateChecker(address);
    check->setLimits(limits);
    QObject::connect(check, &UpdateChecker::finished, check, [outcome](UpdateChecker::Outcome o) {
        *outcome = outcomeName(o);
    });
    QObject::connect(check, &UpdateChecker::finished, check, &QObject::deleteLater);
    return measure([&] { check->start(); }, [&] { return check.isNull(); });
}

Measure runGateway(const QUrl &url, QString *answer)
{
    // As the sending window does: the call blocks a worker thread while the interface thread runs.
    QThread *worker = nullptr;
    auto result = std::make_shared<QString>();
    const Measure m = measure(
        [&] {
            worker = QThread::create([url, result] { *result = HttpSmsGateway(url).Remoney(u"a"_s, u"b"_s); });
            worker->start();
        },
        [&] { return worker->isFinished(); });
    delete worker;
    *answer = u"answer of %1 characters"_s.arg(result->size());
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qint64 megabytes = 300;
    bool reference = true;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--no-reference")
            reference = false;
        else if (arg.toLongLong() > 0)
            megabytes = arg.toLongLong();
    }
    const qint64 huge = megabytes * 1024 * 1024;
    // No question may block the run: every box answers No.
    setMessageHook([](const MessageRequest &) { return QMessageBox::No; });
    QTemporaryDir folder;
    Database::setProgramFolder(folder.path());

    const QByteArray sameVersion = "[sVer]\r\nVer=1.55\r\n[chis]\r\nexerar=abc\r\n";
    const QByteArray newVersion = "[sVer]\r\nVer=1.56\r\n[chis]\r\nexerar=abc\r\n";
    QHash<QString, Plan> plans;
    plans.insert(u"/small/mervik6_Ver.txt"_s, {sameVersion, sameVersion.size(), true, 0});
    plans.insert(u"/huge/mervik6_Ver.txt"_s, {newVersion, huge, false, 0});
    plans.insert(u"/slow/mervik6_Ver.txt"_s, {newVersion, 1000, false, 200});
    plans.insert(u"/sms-small"_s, {"12.50", 5, true, 0});
    plans.insert(u"/sms-huge"_s, {"12.50", huge, false, 0});
    ServerThread server(plans);
    const quint16 port = server.startServer();
    const auto base = [port](const char *dir) { return u"http://127.0.0.1:%1/%2/"_s.arg(port).arg(QLatin1String(dir)); };
    const auto sms = [port](const char *path) { return QUrl(u"http://127.0.0.1:%1/%2"_s.arg(port).arg(QLatin1String(path))); };

    std::printf("answers of %lld MB; limits: version file %lld KB in %d s, gateway answer %lld KB in 30 s\n",
                static_cast<long long>(megabytes), static_cast<long long>(update::MaxVersionFileBytes / 1024),
                update::VersionFileTimeoutMs / 1000, static_cast<long long>(HttpSmsGateway::MaxAnswerBytes / 1024));

    QString outcome;
    const Measure checkBase = runCheck(base("small"), {}, &outcome);
    print("update check, ordinary answer (baseline)", checkBase, checkBase, outcome);
    print("update check, huge answer", runCheck(base("huge"), {}, &outcome), checkBase, outcome);
    UpdateChecker::Limits slow;
    slow.timeoutMs = 3000;
    print("update check, a byte every 200 ms, 3 s limit", runCheck(base("slow"), slow, &outcome), checkBase,
          outcome);

    const Measure smsBase = runGateway(sms("sms-small"), &outcome);
    print("gateway call, ordinary answer (baseline)", smsBase, smsBase, outcome);
    print("gateway call, huge answer", runGateway(sms("sms-huge"), &outcome), smsBase, outcome);

    if (reference) {
        // The unbounded way: the whole answer read at its end on the interface thread, saved and parsed.
        QNetworkAccessManager network;
        QNetworkReply *reply = nullptr;
        bool done = false;
        const Measure m = measure(
            [&] {
                reply = network.get(QNetworkRequest(QUrl(base("huge") + u"mervik6_Ver.txt"_s)));
                QObject::connect(reply, &QNetworkReply::finished, [&] {
                    QTemporaryFile file;
                    if (file.open()) {
                        file.write(reply->readAll());
                        file.flush();
                        outcome = IniFile(file.fileName()).readString(u"sVer"_s, u"Ver"_s);
                    }
                    done = true;
                });
            },
            [&] { return done; });
        reply->deleteLater();
        print("reference: check reading the huge answer whole", m, checkBase, u"version "_s + outcome);

        QThread *worker = nullptr;
        auto length = std::make_shared<qsizetype>(0);
        const QUrl url = sms("sms-huge");
        const Measure g = measure(
            [&] {
                worker = QThread::create([url, length] {
                    QNetworkAccessManager manager;
                    QNetworkRequest request(url);
                    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
                    QNetworkReply *answer = manager.post(request, QByteArray("cmd=Remoney"));
                    QEventLoop loop;
                    QObject::connect(answer, &QNetworkReply::finished, &loop, &QEventLoop::quit);
                    loop.exec();
                    *length = fromGbk(answer->readAll()).trimmed().size();
                    delete answer;
                });
                worker->start();
            },
            [&] { return worker->isFinished(); });
        delete worker;
        print("reference: gateway reading the huge answer whole", g, smsBase,
              u"answer of %1 characters"_s.arg(*length));
    }
    server.quit();
    server.wait();
    return 0;
}
