#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace tapbill::test {

// A tiny HTTP/1.1 server on 127.0.0.1 for tests of what talks HTTP: serves byte strings by path, answers
// HEAD with the length, can refuse HEAD, send without a length or announce a length other than the
// body's (an answer cut short), and drip a body slowly; records every request line
// ("GET /upd/abc.rar"). One request per connection. Header-only: list it among a test's sources.
class LocalHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Resource
    {
        QByteArray body;
        int status = 200;
        bool headAllowed = true;
        bool sendLength = true;
        int chunkSize = 0;    // 0: the whole body at once
        int chunkDelayMs = 0; // pause between chunks
        qint64 announcedLength = -1; // the Content-Length sent, when it is not the body's
        qint64 headLength = -1;      // the Content-Length a HEAD answer gives, when it differs
    };

    LocalHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
    }

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // The base address of a directory on this server, ending in "/".
    QString address(const QString &dir = QStringLiteral("upd")) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2/").arg(port()).arg(dir);
    }

    void put(const QString &path, const Resource &resource) { m_resources.insert(path, resource); }
    void put(const QString &path, const QByteArray &body) { put(path, Resource{body}); }
    QStringList requests() const { return m_requests; }

    // The address of a port on 127.0.0.1 that nobody listens on: connections are refused.
    static QString unreachableAddress()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("http://127.0.0.1:%1/upd/").arg(port);
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        }
    }

    void readRequest(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> first = buffer.left(buffer.indexOf("\r\n")).split(' ');
        m_buffers.remove(socket);
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        if (first.size() < 2) {
            socket->disconnectFromHost();
            return;
        }
        const QString method = QString::fromLatin1(first.at(0));
        const QString path = QString::fromLatin1(first.at(1));
        m_requests.append(method + u' ' + path);
        respond(socket, method, path);
    }

    void respond(QTcpSocket *socket, const QString &method, const QString &path)
    {
        const auto it = m_resources.constFind(path);
        Resource resource;
        if (it == m_resources.constEnd()) {
            resource.status = 404;
            resource.body = "not found";
        } else {
            resource = *it;
        }
        const bool head = method == u"HEAD";
        if (head && !resource.headAllowed) {
            resource.status = 405;
            resource.body.clear();
        }
        QByteArray header = "HTTP/1.1 " + QByteArray::number(resource.status) + ' ' + reason(resource.status)
            + "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
        const qint64 length = resource.announcedLength >= 0 ? resource.announcedLength : resource.body.size();
        if (head && resource.headLength >= 0)
            header += "Content-Length: " + QByteArray::number(resource.headLength) + "\r\n";
        else if (resource.sendLength)
            header += "Content-Length: " + QByteArray::number(length) + "\r\n";
        header += "\r\n";
        socket->write(header);
        if (head || resource.body.isEmpty()) {
            socket->disconnectFromHost();
            return;
        }
        if (resource.chunkSize <= 0) {
            socket->write(resource.body);
            socket->disconnectFromHost();
            return;
        }
        // Drip the body: the timer lives with the socket, so a client that goes away stops it.
        auto *timer = new QTimer(socket);
        auto offset = std::make_shared<qsizetype>(0);
        const QPointer<QTcpSocket> guard(socket);
        connect(timer, &QTimer::timeout, socket, [guard, timer, offset, resource] {
            if (!guard || guard->state() != QAbstractSocket::ConnectedState) {
                timer->stop();
                return;
            }
            guard->write(resource.body.mid(*offset, resource.chunkSize));
            *offset += resource.chunkSize;
            if (*offset >= resource.body.size()) {
                timer->stop();
                guard->disconnectFromHost();
            }
        });
        timer->start(resource.chunkDelayMs);
    }

    static QByteArray reason(int status)
    {
        switch (status) {
        case 200: return "OK";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        default: return "Status";
        }
    }

    QTcpServer m_server;
    QHash<QString, Resource> m_resources;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QStringList m_requests;
};

} // namespace tapbill::test
