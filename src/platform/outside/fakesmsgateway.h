#pragma once

#include "platform/outside/smsgateway.h"

#include <QList>
#include <QMutex>
#include <QStringList>

#include <functional>
#include <memory>

namespace tapbill {

// A gateway that plays scripted answers and remembers the calls it got (tests). The answers are taken
// in turn; the last one repeats. The calls arrive on a worker thread: `onCall` runs there too.
class FakeSmsGateway : public SmsGateway
{
public:
    struct Call
    {
        QString name; // Sendsms, Remoney or Editpwd
        QStringList arguments;
    };
    struct State
    {
        QMutex mutex;
        QStringList answers{QStringLiteral("000")};
        int answered = 0;
        QList<Call> calls;
        std::function<void(int callNumber)> onCall; // 1 for the first call
    };

    explicit FakeSmsGateway(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    QString Sendsms(const QString &account, const QString &password, const QString &mobile, const QString &text,
                    const QString &ext1, const QString &ext2) override
    {
        return answer(QStringLiteral("Sendsms"), {account, password, mobile, text, ext1, ext2});
    }
    QString Remoney(const QString &account, const QString &password) override
    {
        return answer(QStringLiteral("Remoney"), {account, password});
    }
    QString Editpwd(const QString &account, const QString &oldPassword, const QString &newPassword) override
    {
        return answer(QStringLiteral("Editpwd"), {account, oldPassword, newPassword});
    }

    // Installs fake gateways sharing `state` as the program's gateway until the guard goes.
    struct Installed
    {
        std::shared_ptr<State> state = std::make_shared<State>();
        Installed()
        {
            auto s = state;
            setSmsGatewayOverride([s] { return std::make_unique<FakeSmsGateway>(s); });
        }
        ~Installed() { setSmsGatewayOverride({}); }
        Installed(const Installed &) = delete;
        Installed &operator=(const Installed &) = delete;

        void script(const QStringList &answers)
        {
            QMutexLocker lock(&state->mutex);
            state->answers = answers;
            state->answered = 0;
        }
        QList<Call> calls() const
        {
            QMutexLocker lock(&state->mutex);
            return state->calls;
        }
    };

private:
    QString answer(const QString &name, const QStringList &arguments)
    {
        std::function<void(int)> hook;
        QString text;
        int number = 0;
        {
            QMutexLocker lock(&m_state->mutex);
            m_state->calls.append({name, arguments});
            number = int(m_state->calls.size());
            const int at = std::min<int>(m_state->answered, int(m_state->answers.size()) - 1);
            text = at >= 0 ? m_state->answers.at(at) : QString();
            ++m_state->answered;
            hook = m_state->onCall;
        }
        if (hook)
            hook(number);
        return text.trimmed();
    }

    std::shared_ptr<State> m_state;
};

} // namespace tapbill
