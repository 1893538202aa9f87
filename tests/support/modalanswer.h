#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tapbill::test {

// What becomes of the window when the answer has left it open.
enum class AfterAnswer {
    Close,     // closed (rejected): a failed check never leaves the test waiting
    LeaveOpen, // left as it is, for a later answer (a second try at a login)
};

// Closes a modal window as its Esc would: a dialog is rejected, any other window closed.
inline void dismissModal(QWidget *w)
{
    if (auto *dialog = qobject_cast<QDialog *>(w))
        dialog->reject();
    else
        w->close();
}

// Answers the next modal window of kind W (a dialog class, or QWidget for whatever comes) that comes
// up while this object lives, as the operator would: once it is the active modal window, `answer` runs
// on it. A window still open after the answer is closed (rejected), so a failed check inside never
// leaves the test waiting, unless AfterAnswer::LeaveOpen is asked for. Declare it before the action that
// opens the window:
//
//     test::ModalAnswer<TFilterPublicForm> filter([&](TFilterPublicForm *d) {
//         d->edtValue1->setText(u"工业"_s);
//         d->bbYes->click();
//     });
//     w->cmd_Filter->click();
//     QVERIFY(filter.came());
//
// Only the first such window is answered. The look-out ends with the object, or after `withinMs`.
template<class W>
class ModalAnswer
{
public:
    explicit ModalAnswer(std::function<void(W *)> answer, AfterAnswer after = AfterAnswer::Close,
                         int withinMs = 10000)
        : m_answer(std::move(answer))
        , m_after(after)
        , m_within(withinMs)
    {
        m_waited.start();
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { look(); });
        m_timer.start();
    }
    ModalAnswer(const ModalAnswer &) = delete;
    ModalAnswer &operator=(const ModalAnswer &) = delete;

    // Whether such a window came up (and was answered).
    bool came() const { return m_came; }

private:
    void look()
    {
        // Looked for at once, then every few milliseconds.
        m_timer.setInterval(10);
        W *w = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!w) {
            if (m_waited.elapsed() > m_within)
                m_timer.stop();
            return;
        }
        m_timer.stop();
        m_came = true;
        QPointer<W> guard(w);
        m_answer(w);
        if (m_after == AfterAnswer::LeaveOpen || !guard || !guard->isVisible())
            return;
        dismissModal(guard);
    }

    std::function<void(W *)> m_answer;
    AfterAnswer m_after;
    int m_within;
    QElapsedTimer m_waited;
    QTimer m_timer;
    bool m_came = false;
};

} // namespace tapbill::test
