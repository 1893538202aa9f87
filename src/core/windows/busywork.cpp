/*
 * Runs a caller's function away from the interface thread behind the busy window. Database work
 * goes through BackgroundOpen; file work gets its own thread and shares two atomics with the
 * window, a stop flag going in and a count coming out.
 */
#include "core/windows/busywork.h"

#include "core/windows/waitform.h"

#include <QEventLoop>
#include <QLocale>
#include <QThread>
#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace tapbill {

BusyOutcome RunWorkWithBusyWindow(const BackgroundOpen::Work &work, QWidget *parent, QString *error,
                                  const QString &doing)
{
    BackgroundOpen job;
    BusyOutcome outcome = BusyOutcome::Failed;
    if (job.startWork(work))
        outcome = WaitWithBusyWindow(job, parent, doing.isEmpty() ? u"正在处理"_s : doing);
    if (error)
        *error = job.errorText();
    return outcome;
}

BusyOutcome RunFileWorkWithBusyWindow(const std::function<bool(FileWorkControl &)> &work, QWidget *parent,
                                      const QString &doing, const QString &doneText)
{
    FileWorkControl control;
    bool ok = false;
    QEventLoop loop;
    // The thread uses locals of this call by reference, so the call must not return before the
    // thread has ended.
    QThread *thread = QThread::create([&] { ok = work(control); });
    thread->setObjectName(u"tapbill-file"_s);
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);

    Twaitform busy(parent ? parent->window() : nullptr);
    busy.setCancellable(true);
    busy.setWindowModality(Qt::ApplicationModal);
    busy.setProgressText(doing);
    QObject::connect(&busy, &Twaitform::cancelRequested, &busy, [&] {
        busy.setProgressText(u"正在取消"_s);
        control.m_stop.store(true);
    });
    // The work only stores its count and the timer looks at it ten times a second, so a fast loop
    // does not flood the interface thread with signals.
    QTimer poll;
    poll.setInterval(100);
    qint64 shown = 0;
    QObject::connect(&poll, &QTimer::timeout, &busy, [&] {
        if (thread->isFinished())
            loop.quit();
        const qint64 done = control.m_done.load(std::memory_order_relaxed);
        // Once a stop is asked for, counts are no longer shown; they would overwrite 正在取消.
        if (done > 0 && done != shown && !control.m_stop.load()) {
            shown = done;
            busy.setProgressText(doneText.arg(QLocale::c().toString(done)));
        }
    });
    thread->start();
    // A short piece of work ends before anything is shown.
    if (!thread->wait(QDeadlineTimer(0))) {
        busy.Show();
        if (const QWidget *w = parent ? parent->window() : nullptr; w && w->isVisible())
            busy.move(w->geometry().center() - busy.rect().center());
        poll.start();
        if (!thread->isFinished())
            loop.exec();
        poll.stop();
        busy.Hide();
    }
    // Joins the thread before it is deleted, as destroying a running QThread aborts the program.
    // It also makes `ok` final before it is read below.
    thread->wait();
    delete thread;
    // The stop flag outranks the answer. Work that may finish despite 取消 must note that in its own
    // captures, as the PDF export does with `written`.
    if (control.m_stop.load())
        return BusyOutcome::Cancelled;
    return ok ? BusyOutcome::Opened : BusyOutcome::Failed;
}

} // namespace tapbill
