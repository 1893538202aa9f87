/*
 * Runs the blocking library call on a thread of its own and brings its result back as
 * cardWritten(). startWrite() posts a job to m_context, which lives on that thread, and the job
 * posts the result back to the writer's own thread. cancelWrite() and a repeating timer call the
 * library's cancel function from there while the write blocks. m_writing belongs to the writer's
 * own thread; the atomics are what both sides share.
 */
#include "charging/services/card_writer.h"

#include "charging/services/counter_devices.h"

#include <QLibrary>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace tapbill {

namespace {

using CardWrite = int (*)(const char *, const char *);
using CardCancel = int (*)();

class LibraryCardWriter : public CardWriter
{
public:
    explicit LibraryCardWriter(const QString &cardLibrary)
        : m_cardLibrary(cardLibrary)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        // The library cancels only the calls in progress: a cancel that came before the call began to
        // wait is given again until the call has ended.
        m_cancelAgain.setInterval(50);
        connect(&m_cancelAgain, &QTimer::timeout, this, [this] {
            // No call in progress means either that it has ended or that it has yet to begin. A
            // cancel given just after the job tested m_cancelled finds m_started false, so the
            // timer keeps running and a later tick reaches the call.
            if (!m_inCall.load()) {
                if (!m_writing || m_started.load())
                    m_cancelAgain.stop();
                return;
            }
            if (CardCancel cancel = m_cancel.load())
                cancel();
        });
    }

    ~LibraryCardWriter() override
    {
        m_cancelAgain.stop();
        // Set before quit() so that a job which has not yet begun skips the library.
        m_closing = true;
        m_thread.quit();
        // A write may be waiting for a swipe: cancel until the thread is free.
        while (!m_thread.wait(50)) {
            if (CardCancel cancel = m_cancel.load())
                cancel();
        }
    }

    void startWrite(const QString &port, const QString &track2) override
    {
        if (m_writing)
            return;
        // The flags are reset before the job is posted, since the job reads them on the other
        // thread.
        m_writing = true;
        m_cancelled = false;
        m_started = false;
        const QByteArray portText = port.toLocal8Bit();
        // The counter reads the track back with the same code page.
        const QByteArray text = track2.toLocal8Bit();
        QMetaObject::invokeMethod(
            &m_context,
            [this, portText, text] {
                int result = -1;
                // The flags are tested before load(), so a write cancelled early does not even
                // load the library.
                if (!m_cancelled.load() && !m_closing.load() && load()) {
                    m_inCall = true;
                    m_started = true;
                    result = m_write(portText.constData(), text.constData());
                    m_inCall = false;
                } else if (m_cancelled.load()) {
                    result = -5; // cancelled before it began: nothing was sent
                }
                m_started = true;
                // Queued to the writer, so the signal is emitted on its own thread. m_writing is
                // cleared before the signal, which lets a handler start the next write at once.
                QMetaObject::invokeMethod(
                    this,
                    [this, result] {
                        m_writing = false;
                        m_cancelAgain.stop();
                        emit cardWritten(result);
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }

    void cancelWrite() override
    {
        if (!m_writing || m_cancelled.load())
            return;
        m_cancelled = true;
        if (m_inCall.load()) {
            if (CardCancel cancel = m_cancel.load())
                cancel();
        }
        m_cancelAgain.start();
    }

    bool isWriting() const override { return m_writing; }

private:
    // Tries the library once and remembers the outcome: after a failure, later writes of this
    // writer answer -1 without another attempt. Both functions must resolve, because a write that
    // could not be cancelled would block the destructor.
    bool load()
    {
        if (!m_tried) {
            m_tried = true;
            m_library.setFileName(m_cardLibrary);
            if (m_library.load()) {
                m_write = reinterpret_cast<CardWrite>(m_library.resolve("WTr2card"));
                m_cancel = reinterpret_cast<CardCancel>(m_library.resolve("CancelCard"));
            }
        }
        return m_write && m_cancel.load();
    }

    QString m_cardLibrary;
    QLibrary m_library; // used on the writer's thread only
    bool m_tried = false;
    CardWrite m_write = nullptr;
    // Atomic because the writer's thread resolves it while the other thread may call it.
    std::atomic<CardCancel> m_cancel{nullptr};
    std::atomic<bool> m_inCall{false};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_closing{false};
    bool m_writing = false;
    QTimer m_cancelAgain;
    // Declared last; the destructor has ended the thread before any member goes.
    QThread m_thread;
    QObject m_context;
};

CardWriterFactory &factory()
{
    static CardWriterFactory f;
    return f;
}

} // namespace

std::unique_ptr<CardWriter> libraryCardWriter(const QString &cardLibrary)
{
    return std::make_unique<LibraryCardWriter>(cardLibrary);
}

std::unique_ptr<CardWriter> makeCardWriter()
{
    if (factory())
        return factory()();
    return libraryCardWriter(programLibraryPath(QStringLiteral("magcard")));
}

void setCardWriterFactory(CardWriterFactory f)
{
    factory() = std::move(f);
}

} // namespace tapbill
