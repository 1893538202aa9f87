#pragma once

// How long an operator's key or click would have waited while the benchmarks' work ran: a timer ticks on
// the interface thread every 10 ms, and the longest gap between its ticks is the figure.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace tapbill::bench {

// The longest gap (milliseconds) between the ticks while `work` ran; events still queued when it returns
// are handled first when `drainAfter`, so that work finishing in a queued step is counted too.
inline double longestPauseDuring(const std::function<void()> &work, bool drainAfter = false)
{
    QElapsedTimer tick;
    double pause = 0;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        pause = std::max(pause, tick.nsecsElapsed() / 1e6);
        tick.restart();
    });
    tick.start();
    probe.start();
    work();
    if (drainAfter)
        QCoreApplication::processEvents();
    probe.stop();
    return std::max(pause, tick.nsecsElapsed() / 1e6);
}

// Milliseconds `work` took (the queued events after it included), and its longest gap in `longestGap`.
inline double timedWithTicks(const std::function<void()> &work, double *longestGap)
{
    QElapsedTimer t;
    t.start();
    *longestGap = longestPauseDuring(work, true);
    return t.nsecsElapsed() / 1e6;
}

} // namespace tapbill::bench
