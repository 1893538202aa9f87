/*
 * Sends each text-message command as one blocking HTTP form POST and hands back the reply as plain
 * text. Sendsms, Remoney and Editpwd only put together their field lists; post() does the
 * encoding, the waiting and the decoding for all three. openSmsGateway() decides whether this
 * class is used at all.
 */
#include "charging/messages/smsgatewayhttp.h"

#include "core/settings/systemini.h"
#include "platform/net/boundedreply.h"
#include "platform/text/gbk.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// Form encoding over GBK bytes: the gateway reads the values in the code page its library took.
QByteArray formBody(const QList<std::pair<QString, QString>> &fields)
{
    QByteArray body;
    for (const auto &[name, value] : fields) {
        // The separator goes before each pair but the first, so cmd=Remoney and uid=01 give
        // "cmd=Remoney&uid=01", and an empty list gives an empty body.
        if (!body.isEmpty())
            body += '&';
        body += name.toLatin1().toPercentEncoding();
        body += '=';
        body += toGbk(value).toPercentEncoding();
    }
    return body;
}

} // namespace

HttpSmsGateway::HttpSmsGateway(const QUrl &address, int timeoutMs, qint64 maxAnswerBytes)
    : m_address(address)
    , m_timeoutMs(timeoutMs)
    , m_maxAnswerBytes(maxAnswerBytes)
{
}

QString HttpSmsGateway::post(const QList<std::pair<QString, QString>> &fields) const
{
    // Made on the calling thread: the windows call from a worker thread, which has no loop of its own.
    QNetworkAccessManager manager;
    QNetworkRequest request(m_address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded; charset=GBK"_s);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The deadline starts counting here and covers the whole exchange, not a single read.
    BoundedReply answer(manager.post(request, formBody(fields)), {m_maxAnswerBytes, QDeadlineTimer(m_timeoutMs)});
    // Callers see one empty string for a failed call and for a 200 reply with a blank body; the
    // two cannot be told apart.
    if (answer.waitForFinished() != BoundedReply::Outcome::Complete || answer.httpStatus() != 200)
        return {};
    return fromGbk(answer.body()).trimmed();
}

QString HttpSmsGateway::Sendsms(const QString &account, const QString &password, const QString &mobile,
                                const QString &text, const QString &ext1, const QString &ext2)
{
    return post({{u"cmd"_s, u"Sendsms"_s}, {u"uid"_s, account}, {u"pwd"_s, password}, {u"mobile"_s, mobile},
                 {u"content"_s, text}, {u"ext1"_s, ext1}, {u"ext2"_s, ext2}});
}

QString HttpSmsGateway::Remoney(const QString &account, const QString &password)
{
    return post({{u"cmd"_s, u"Remoney"_s}, {u"uid"_s, account}, {u"pwd"_s, password}});
}

QString HttpSmsGateway::Editpwd(const QString &account, const QString &oldPassword, const QString &newPassword)
{
    return post({{u"cmd"_s, u"Editpwd"_s}, {u"uid"_s, account}, {u"pwd"_s, oldPassword}, {u"newpwd"_s, newPassword}});
}

std::unique_ptr<SmsGateway> openSmsGateway()
{
    // An override wins before System.ini is read, so the setting has no effect while one is set.
    if (const SmsGatewayFactory &factory = smsGatewayOverride())
        return factory();
    const QString address = sysini::read(sysini::SecDX, sysini::KeyMessageGateway).trimmed();
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    // An empty setting is not a valid QUrl, and an address typed without its scheme fails the
    // second test; both end in NoSmsGateway.
    if (url.isValid() && (scheme == u"http"_s || scheme == u"https"_s))
        return std::make_unique<HttpSmsGateway>(url);
    return std::make_unique<NoSmsGateway>();
}

} // namespace tapbill
