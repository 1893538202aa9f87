#pragma once

// Work that takes more than a moment, off the interface thread behind the busy window with 取消: on
// the database (a worker connection of the current database, with this workstation's mark), or on
// files. The program keeps painting and answering meanwhile; the call returns when the work is over.
// The busy window is modal, so nothing else is done with the window's data meanwhile.
//
// The work runs on another thread: it must touch nothing of the interface thread (no data set, no
// widget), only what it was handed and what it hands back through its own captures, which outlive
// the call.

#include "core/windows/busyopen.h"

#include <QString>

#include <atomic>
#include <functional>

class QWidget;

namespace tapbill {

class Database;

// Runs `work` on a worker connection (on this connection, at once, while it is inside a transaction
// or holds a database only in its memory). `doing` is the busy window's line ("正在处理" when empty).
// Failed leaves the reason in `error`; Cancelled means the operator stopped it: the statement running
// then fails, and what the work wrote in its transaction goes back.
BusyOutcome RunWorkWithBusyWindow(const BackgroundOpen::Work &work, QWidget *parent, QString *error = nullptr,
                                  const QString &doing = {});

// What file work sees of the busy window: whether the operator asked to stop, and where it tells how
// far it is.
class FileWorkControl
{
public:
    bool stopRequested() const { return m_stop.load(std::memory_order_relaxed); }
    void setDone(qint64 n) { m_done.store(n, std::memory_order_relaxed); }

private:
    friend BusyOutcome RunFileWorkWithBusyWindow(const std::function<bool(FileWorkControl &)> &, QWidget *,
                                                 const QString &, const QString &);
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_done{0};
};

// Runs `work` on a thread of its own. The work looks at stopRequested() between its steps and ends
// early when it is set; what it has done is shown as `doneText` with the count ("已写入 %1 条").
// Opened when the work answered true; Failed when it answered false (its reason travels in its own
// captures); Cancelled when the operator stopped it, whatever it answered.
BusyOutcome RunFileWorkWithBusyWindow(const std::function<bool(FileWorkControl &)> &work, QWidget *parent,
                                      const QString &doing, const QString &doneText);

} // namespace tapbill
