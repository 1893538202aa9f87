#pragma once

// The counter's devices in window tests: the display lines are recorded, a card read waits until the
// test answers it.

#include "charging/services/counter_devices.h"

#include <QStringList>

namespace tapbill::countertest {

class FakeCounterDevices : public CounterDevices
{
public:
    QStringList shown;   // every text sent to the display
    int clears = 0;      // screens cleared on their own (取消, closing)
    QStringList reads;   // ports of the reads started
    int cancels = 0;     // waiting reads cancelled

    void showText(int, const QString &text) override { shown.append(text); }
    void clearScreen(int) override { ++clears; }
    void startCardRead(const QString &port) override
    {
        reads.append(port);
        m_reading = true;
    }
    void cancelCardRead() override
    {
        if (!m_reading)
            return;
        m_reading = false;
        ++cancels;
    }
    bool isReading() const override { return m_reading; }

    // The reader answers the waiting read.
    void answer(int result, const QString &track2 = {})
    {
        m_reading = false;
        emit cardRead(result, track2);
    }

private:
    bool m_reading = false;
};

} // namespace tapbill::countertest
