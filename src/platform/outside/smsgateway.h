#pragma once

// The text-message gateway behind one interface: send a message, ask the balance, change the
// password. Each call takes the texts the window passes and returns the gateway's answer with blanks
// trimmed; an empty answer means the gateway could not be reached. The calls block, so the windows
// make them off the interface thread; an implementation must not rely on the thread it was made on.

#include <QString>

#include <functional>
#include <memory>

namespace tapbill {

class SmsGateway
{
public:
    virtual ~SmsGateway() = default;
    // Account, password, mobile number, message text and two extra texts (empty).
    virtual QString Sendsms(const QString &account, const QString &password, const QString &mobile,
                            const QString &text, const QString &ext1, const QString &ext2) = 0;
    virtual QString Remoney(const QString &account, const QString &password) = 0;
    virtual QString Editpwd(const QString &account, const QString &oldPassword, const QString &newPassword) = 0;
};

// No gateway configured: every call answers empty text, so the windows say the network is down.
class NoSmsGateway : public SmsGateway
{
public:
    QString Sendsms(const QString &, const QString &, const QString &, const QString &, const QString &,
                    const QString &) override
    {
        return {};
    }
    QString Remoney(const QString &, const QString &) override { return {}; }
    QString Editpwd(const QString &, const QString &, const QString &) override { return {}; }
};

// Replaces the configured gateway for the whole program until set back to empty (tests).
using SmsGatewayFactory = std::function<std::unique_ptr<SmsGateway>()>;
void setSmsGatewayOverride(SmsGatewayFactory factory);
const SmsGatewayFactory &smsGatewayOverride();

} // namespace tapbill
