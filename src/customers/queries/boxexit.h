#pragma once

// Runs a window's "Exit" handler when the operator leaves a box: by Tab, Enter, a click elsewhere or
// the program moving the focus on, not when another window (a message box, a pop-up list) takes the
// focus for a moment.

#include <QEvent>
#include <QFocusEvent>
#include <QObject>
#include <QWidget>

#include <functional>

namespace tapbill {

class BoxExit : public QObject
{
public:
    BoxExit(QWidget *box, std::function<void()> handler)
        : QObject(box)
        , m_handler(std::move(handler))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !m_running) {
                m_running = true;
                m_handler();
                m_running = false;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_handler;
    bool m_running = false;
};

} // namespace tapbill
