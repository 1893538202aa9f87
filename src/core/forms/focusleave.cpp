/*
 * Watches the application's focus changes for one window and queues a callback when the focus
 * moves from a box to another widget of that window.
 */
#include "core/forms/focusleave.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace tapbill {

void whenLeaving(QWidget *window, QWidget *box, std::function<void()> onLeave)
{
    // Shared by the watcher and the queued call: while set, further focus changes queue nothing.
    // It is cleared before onLeave runs, so focus changes made there count again.
    auto pending = std::make_shared<bool>(false);
    QObject::connect(qApp, &QApplication::focusChanged, window,
                     [window, box, pending, onLeave = std::move(onLeave)](QWidget *old, QWidget *now) {
                         if (!old || !now || now->window() != window || *pending)
                             return;
                         // Moves between the box and its own children do not count.
                         const bool left = (old == box || box->isAncestorOf(old)) && now != box && !box->isAncestorOf(now);
                         if (!left)
                             return;
                         *pending = true;
                         QPointer<QWidget> guard(window);
                         QMetaObject::invokeMethod(
                             window,
                             [guard, pending, onLeave] {
                                 *pending = false;
                                 if (guard)
                                     onLeave();
                             },
                             Qt::QueuedConnection);
                     });
}

} // namespace tapbill
