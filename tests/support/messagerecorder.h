/*
 * Swaps in a message hook for the object's lifetime, storing each request before choosing its
 * answer, and puts the previous hook back at the end. The hook captures `this`, hence no copying,
 * and nested recorders must end in reverse order of creation.
 */
#pragma once

#include "platform/widgets/messages.h"

#include <QList>
#include <QStringList>

namespace tapbill::test {

// Records every message box while it lives and answers questions from a queue (Yes when the queue is
// empty, unless told otherwise), so window tests run without modal boxes.
class MessageRecorder
{
public:
    MessageRecorder()
    {
        m_previous = setMessageHook([this](const MessageRequest &r) {
            m_requests.append(r);
            // Such a box leaves the queue alone: with No queued, an OK box followed by a Yes/No
            // box gets Ok, then No.
            if (r.buttons == QMessageBox::Ok || !(r.buttons & (QMessageBox::Yes | QMessageBox::No)))
                return QMessageBox::Ok;
            if (!m_answers.isEmpty())
                return m_answers.takeFirst();
            return m_defaultAnswer;
        });
    }
    ~MessageRecorder() { setMessageHook(std::move(m_previous)); }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    void answer(QMessageBox::StandardButton button) { m_answers.append(button); }
    void setDefaultAnswer(QMessageBox::StandardButton button) { m_defaultAnswer = button; }

    const QList<MessageRequest> &requests() const { return m_requests; }
    QStringList texts() const
    {
        QStringList t;
        for (const auto &r : m_requests)
            t.append(r.text);
        return t;
    }
    QString last() const { return m_requests.isEmpty() ? QString() : m_requests.last().text; }
    // Matches a whole message text, not a part of one.
    bool contains(const QString &text) const { return texts().contains(text); }
    // Queued answers and the default answer stay as they are.
    void clear() { m_requests.clear(); }

private:
    MessageHook m_previous;
    QList<MessageRequest> m_requests;
    QList<QMessageBox::StandardButton> m_answers;
    QMessageBox::StandardButton m_defaultAnswer = QMessageBox::Yes;
};

} // namespace tapbill::test
