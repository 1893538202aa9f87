// The HTTP gateway against a small server on 127.0.0.1: the form it posts, the answer it reads, and
// the empty answer of a failed or unanswered call.

#include "charging/messages/smsgatewayhttp.h"
#include "platform/text/gbk.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// Answers each request with the status and body it is told; or never, when `silent`.
class LocalServer : public QObject
{
public:
    // The status is sent as it stands; fieldless reason text "OK" goes with 200 alone and "Error"
    // with all other values.
    int status = 200;
    QByteArray body;
    bool silent = false;
    // When false, the reply carries no Content-Length line, so the closing of the connection is
    // the one sign of where the body ends.
    bool sendLength = true;
    QByteArray lastRequestBody;
    QByteArray lastHeaders;

    // Port 0 lets the system choose a free port, so runs side by side do not collide; url() asks
    // the server for the chosen one. The slots are lambdas, which is why this class works without
    // Q_OBJECT.
    LocalServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so the queue is
            // emptied each time.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // Each connection has its own buffer, kept alive by the lambda that captures it.
                // It has to outlast one readyRead, because TCP may deliver a request in several
                // pieces.
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const QByteArray headers = buffer->left(end);
                    qsizetype length = 0;
                    // Splitting at the line feed leaves a carriage return on each line, which
                    // trimmed() removes. The 15 skipped characters are the length of
                    // "content-length:". Without that header the length stays 0 and the request
                    // counts as complete after its headers.
                    for (const QByteArray &line : headers.split('\n'))
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toLongLong();
                    // The 4 is the blank line between headers and body. With a header end at 120
                    // and a length of 50, nothing happens until 174 bytes are in.
                    if (buffer->size() < end + 4 + length)
                        return;
                    lastHeaders = headers;
                    lastRequestBody = buffer->mid(end + 4, length);
                    // The request is already recorded here, but the socket stays open without a
                    // reply, so the caller can only run into its own time limit.
                    if (silent)
                        return;
                    const QByteArray reason = status == 200 ? "OK" : "Error";
                    QByteArray lengthLine;
                    if (sendLength)
                        lengthLine = "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
                    socket->write("HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\n" + lengthLine
                                  + "Connection: close\r\n\r\n" + body);
                    // disconnectFromHost() closes only after the pending bytes are written, so the
                    // whole body goes out first.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const { return QUrl(u"http://127.0.0.1:%1/sms"_s.arg(m_server.serverPort())); }
    // The posted fields, their values read back from GBK.
    QMap<QString, QString> fields() const
    {
        // The pairs are split before they are decoded, so an escaped & inside a value does not cut
        // it in two. QMap keeps its keys sorted, which the name lists in otherCalls() rely on.
        QMap<QString, QString> result;
        for (const QByteArray &pair : lastRequestBody.split('&')) {
            const qsizetype eq = pair.indexOf('=');
            result.insert(QString::fromLatin1(QByteArray::fromPercentEncoding(pair.left(eq))),
                          fromGbk(QByteArray::fromPercentEncoding(pair.mid(eq + 1))));
        }
        return result;
    }

private:
    QTcpServer m_server;
};

} // namespace

// Server and gateway run on the same thread here, so an answer can arrive only because the gateway
// call lets events be processed while it waits.
class TestSmsGatewayHttp : public QObject
{
    Q_OBJECT
private slots:
    void sendPostsTheFormInGbk()
    {
        LocalServer server;
        // The spaces around the answer must be gone from the result, while the one between code
        // and text stays.
        server.body = toGbk(u"  000 已发送 "_s);
        HttpSmsGateway gateway(server.url(), 5000);
        const QString text = u"尊敬的张三您好！共欠12.00元"_s;
        QCOMPARE(gateway.Sendsms(u"office"_s, u"p&w"_s, u"13800000000"_s, text, QString(), QString()),
                 u"000 已发送"_s);
        const QMap<QString, QString> f = server.fields();
        QCOMPARE(f.value(u"cmd"_s), u"Sendsms"_s);
        QCOMPARE(f.value(u"uid"_s), u"office"_s);
        // The password holds an & on purpose: sent unescaped it would end the field early and pwd
        // would read back as "p".
        QCOMPARE(f.value(u"pwd"_s), u"p&w"_s);
        QCOMPARE(f.value(u"mobile"_s), u"13800000000"_s);
        QCOMPARE(f.value(u"content"_s), text);
        // Both extra fields were passed as null strings and must still be present in the form.
        QVERIFY(f.contains(u"ext1"_s) && f.contains(u"ext2"_s));
        // The text went as GBK bytes: two bytes a Chinese character.
        QVERIFY(server.lastRequestBody.contains(toGbk(u"尊"_s).toPercentEncoding()));
    }

    void otherCalls_data()
    {
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<QStringList>("names");
        // The names stand in alphabetical order, as the sorted map returns them, not in the order
        // they are posted. Comparing the whole list also catches a surplus field.
        QTest::newRow("balance") << u"Remoney"_s << QStringList{u"cmd"_s, u"pwd"_s, u"uid"_s};
        QTest::newRow("password") << u"Editpwd"_s << QStringList{u"cmd"_s, u"newpwd"_s, u"pwd"_s, u"uid"_s};
    }
    void otherCalls()
    {
        QFETCH(QString, cmd);
        QFETCH(QStringList, names);
        LocalServer server;
        server.body = "12.5";
        HttpSmsGateway gateway(server.url(), 5000);
        const QString answer = cmd == u"Remoney"_s ? gateway.Remoney(u"a"_s, u"b"_s) : gateway.Editpwd(u"a"_s, u"b"_s, u"c"_s);
        QCOMPARE(answer, u"12.5"_s);
        QCOMPARE(server.fields().value(u"cmd"_s), cmd);
        QCOMPARE(server.fields().keys(), names);
    }

    void failuresAnswerEmpty_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("silent");
        QTest::newRow("server error") << 500 << false;
        QTest::newRow("not found") << 404 << false;
        QTest::newRow("no answer in time") << 200 << true;
    }
    void failuresAnswerEmpty()
    {
        QFETCH(int, status);
        QFETCH(bool, silent);
        LocalServer server;
        server.status = status;
        server.silent = silent;
        // The body would be a readable answer, so an empty result in the error rows comes from the
        // status and not from an empty reply.
        server.body = "000";
        // The short limit keeps the silent row quick, since that row has to wait it out.
        HttpSmsGateway gateway(server.url(), 300);
        QCOMPARE(gateway.Remoney(u"a"_s, u"b"_s), QString());
    }

    // The gateway answers a code or a balance; an answer of any great length is no answer, and none
    // of it is kept (the limit is 1 KB here).
    void overlongAnswerIsNoAnswer_data()
    {
        QTest::addColumn<bool>("sendLength");
        // Here the headers already tell the size, 3 + 65536 + 1 = 65540 bytes; in the next row the
        // gateway can notice the excess only from the bytes that arrive.
        QTest::newRow("announced") << true;
        QTest::newRow("not announced") << false;
    }
    void overlongAnswerIsNoAnswer()
    {
        QFETCH(bool, sendLength);
        LocalServer server;
        server.sendLength = sendLength;
        // Cut off at 1024 bytes and trimmed, this would read as a plain "000". The empty result
        // expected below shows that no such piece is passed on.
        server.body = "000" + QByteArray(64 * 1024, ' ') + "1";
        HttpSmsGateway gateway(server.url(), 5000, 1024);
        QCOMPARE(gateway.Sendsms(u"a"_s, u"b"_s, u"1"_s, u"t"_s, QString(), QString()), QString());
        // Within the limit the same gateway reads the answer.
        server.body = "000" + QByteArray(1000, ' ');
        // 1003 bytes stay under the limit of 1024, and the refusal before must not have left the
        // gateway unusable.
        QCOMPARE(gateway.Remoney(u"a"_s, u"b"_s), u"000"_s);
    }

    void nothingListening()
    {
        // The probe borrows a free port and gives it back, which yields a number where a
        // connection will be refused rather than left waiting.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        HttpSmsGateway gateway(QUrl(u"http://127.0.0.1:%1/"_s.arg(port)), 2000);
        QCOMPARE(gateway.Sendsms(u"a"_s, u"b"_s, u"1"_s, u"t"_s, QString(), QString()), QString());
    }
};

QTEST_MAIN(TestSmsGatewayHttp)
#include "test_sms_gateway_http.moc"
