#pragma once

// The text-message gateway reached over HTTP, and the choice of gateway by System.ini [DX] gateway:
// empty, no gateway; an http:// or https:// address, one POST per call to it.

#include "platform/outside/smsgateway.h"

#include <QUrl>

namespace tapbill {

class HttpSmsGateway : public SmsGateway
{
public:
    // The gateway answers a code or a balance: a few bytes. A longer answer is no answer.
    static constexpr qint64 MaxAnswerBytes = 64 * 1024;

    // `timeoutMs`: how long a whole call may take before it counts as unanswered; `maxAnswerBytes`:
    // the longest answer read.
    explicit HttpSmsGateway(const QUrl &address, int timeoutMs = 30000, qint64 maxAnswerBytes = MaxAnswerBytes);

    QString Sendsms(const QString &account, const QString &password, const QString &mobile, const QString &text,
                    const QString &ext1, const QString &ext2) override;
    QString Remoney(const QString &account, const QString &password) override;
    QString Editpwd(const QString &account, const QString &oldPassword, const QString &newPassword) override;

    // One POST of the form fields (values in GBK); the body decoded from GBK and trimmed, or empty on a
    // network error, a status other than 200, an answer longer than the limit or none in time.
    QString post(const QList<std::pair<QString, QString>> &fields) const;

private:
    QUrl m_address;
    int m_timeoutMs;
    qint64 m_maxAnswerBytes;
};

// The gateway this workstation is set up for (a test's override first).
std::unique_ptr<SmsGateway> openSmsGateway();

} // namespace tapbill
