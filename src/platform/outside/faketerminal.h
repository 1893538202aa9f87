#pragma once

#include "platform/outside/handheldterminal.h"

#include <QList>
#include <QMutex>

#include <memory>

namespace tapbill {

// A terminal that answers whatever code it is told and remembers the calls it got (tests).
class FakeTerminal : public HandheldTerminal
{
public:
    struct State
    {
        QMutex mutex;
        int answer = 0;
        QList<TransferCall> calls;
    };

    explicit FakeTerminal(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    int transfer(const TransferCall &call) override
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->calls.append(call);
        return m_state->answer;
    }

    // Installs fake terminals sharing `state` as the installation's choice until the guard goes.
    struct Installed
    {
        std::shared_ptr<State> state = std::make_shared<State>();
        Installed()
        {
            auto s = state;
            setHandheldTerminalFactory([s] { return std::make_unique<FakeTerminal>(s); });
        }
        ~Installed() { setHandheldTerminalFactory({}); }
        Installed(const Installed &) = delete;
        Installed &operator=(const Installed &) = delete;
    };

private:
    std::shared_ptr<State> m_state;
};

} // namespace tapbill
