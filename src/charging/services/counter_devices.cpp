/*
 * Runs the customer display and the card reader through two shared libraries, each on its own
 * worker thread, so that the caller does not wait for a device. Calls are posted as closures; a
 * card result comes back as a queued call that emits cardRead() on the thread the object lives in.
 * Reads are numbered to tell a cancelled one from the current one, with atomics shared between the
 * threads and a timer that repeats the cancel. Destroying the object does wait, until both threads
 * have ended. A replaceable factory decides which implementation makeCounterDevices() hands out.
 */
#include "charging/services/counter_devices.h"

#include "platform/text/gbk.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QMutex>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace tapbill {

// A character that would cross the limit is dropped whole: 251 one-byte characters and a two-byte
// one make 253 bytes, of which 251 are kept.
QByteArray displayBytes(const QString &text)
{
    // The display takes at most 252 bytes of the caller's code page.
    return gbkCut(toGbk(text), 252);
}

QString programLibraryPath(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lib") + name + QStringLiteral(".so"));
}

namespace {

// The card library's own bound for a track (text and terminating zero).
constexpr int kTrackBuffer = 300;

using LcdClear = int (*)(short);
using LcdFont = int (*)(short, short);
using LcdText = int (*)(short, const char *);
using CardRead = int (*)(const char *, char *);
using CardCancel = int (*)();

// A thread that runs the calls given to it one after the other.
class DeviceThread
{
public:
    DeviceThread()
    {
        m_thread.start();
        // Calls invoked on m_context run in the thread it lives in, so this move is what sends
        // them to the worker.
        m_context.moveToThread(&m_thread);
    }
    ~DeviceThread()
    {
        m_thread.quit();
        m_thread.wait();
    }
    void post(std::function<void()> call)
    {
        QMetaObject::invokeMethod(&m_context, std::move(call), Qt::QueuedConnection);
    }
    bool finish(int ms)
    {
        // quit() does not interrupt a running call, so while a device blocks this returns false
        // after `ms` and can be called again.
        m_thread.quit();
        return m_thread.wait(ms);
    }

private:
    QThread m_thread;
    QObject m_context;
};

// Each read takes the next generation number as its id, and a cancel advances the number too. The
// first read gets 1; cancelling it moves the generation to 2, so its result no longer matches, and
// the next read gets 3. m_reading is no atomic because only the object's own thread touches it.
class LibraryDevices : public CounterDevices
{
public:
    LibraryDevices(const QString &displayLibrary, const QString &cardLibrary)
        : m_displayLibrary(displayLibrary)
        , m_cardLibrary(cardLibrary)
    {
        // A read whose cancel came before the library started waiting is cancelled again until it ends.
        m_cancelAgain.setInterval(50);
        connect(&m_cancelAgain, &QTimer::timeout, this, [this] {
            const int cancelled = m_cancelledRead.load();
            // Ids only grow, so the cancelled read has ended once m_doneUpTo reaches its id.
            if (m_doneUpTo.load() >= cancelled) {
                m_cancelAgain.stop();
                return;
            }
            // The id is compared so that the repeat is aimed at the cancelled read and not at a
            // newer one.
            if (m_inCall.load() == cancelled && m_cancel.load())
                m_cancel.load()();
        });
    }

    ~LibraryDevices() override
    {
        m_cancelAgain.stop();
        // Reads still queued now find another generation and return before they enter the library.
        m_generation.fetch_add(1);
        // The card thread may be waiting for a swipe: cancel until it is free.
        while (!m_card.finish(50)) {
            if (m_cancel.load())
                m_cancel.load()();
        }
        // -1 becomes the largest unsigned long, which QThread::wait() takes as no time limit.
        m_display.finish(-1);
    }

    void showText(int port, const QString &text) override
    {
        const QByteArray bytes = displayBytes(text);
        // The bytes are captured by value, so they last until the worker has used them.
        m_display.post([this, port, bytes] {
            if (!loadDisplay())
                return;
            m_lcdClear(short(port));
            m_lcdFont(short(port), 20);
            m_lcdText(short(port), bytes.constData());
        });
    }

    void clearScreen(int port) override
    {
        m_display.post([this, port] {
            if (loadDisplay())
                m_lcdClear(short(port));
        });
    }

    void startCardRead(const QString &port) override
    {
        const int id = m_generation.fetch_add(1) + 1;
        m_reading = true;
        const QByteArray portText = port.toLocal8Bit();
        m_card.post([this, id, portText] {
            int result = -1;
            QString text;
            if (m_generation.load() != id) {
                m_doneUpTo = id;
                return; // cancelled before it began
            }
            if (loadCard()) {
                char buffer[kTrackBuffer] = {};
                // Set before the blocking call, so that the other thread can see which read to
                // cancel; 0 means none, as ids start at 1.
                m_inCall = id;
                result = m_read(portText.constData(), buffer);
                m_inCall = 0;
                if (result == 1)
                    text = QString::fromLocal8Bit(buffer, qstrnlen(buffer, kTrackBuffer)).trimmed();
            }
            m_doneUpTo = id;
            QMetaObject::invokeMethod(
                this,
                [this, id, result, text] {
                    // A cancel may arrive after the result was queued, so the id is checked again
                    // on delivery.
                    if (m_generation.load() != id)
                        return;
                    m_reading = false;
                    emit cardRead(result, text);
                },
                Qt::QueuedConnection);
        });
    }

    void cancelCardRead() override
    {
        if (!m_reading)
            return;
        m_reading = false;
        const int id = m_generation.load();
        m_generation.fetch_add(1);
        m_cancelledRead = id;
        // Called directly from this thread: posted to the card thread, the cancel would queue
        // behind the very read it has to end.
        if (m_inCall.load() == id && m_cancel.load())
            m_cancel.load()();
        m_cancelAgain.start();
    }

    bool isReading() const override { return m_reading; }

private:
    bool loadDisplay()
    {
        // Tried once per object: after a failed load later texts are dropped silently. Only the
        // display thread comes here, so the flag needs no lock.
        if (!m_displayTried) {
            m_displayTried = true;
            m_lcd.setFileName(m_displayLibrary);
            if (m_lcd.load()) {
                m_lcdClear = reinterpret_cast<LcdClear>(m_lcd.resolve("LcdClearScreen"));
                m_lcdFont = reinterpret_cast<LcdFont>(m_lcd.resolve("LcdSetFontSize"));
                m_lcdText = reinterpret_cast<LcdText>(m_lcd.resolve("LcdDisplay"));
            }
        }
        return m_lcdClear && m_lcdFont && m_lcdText;
    }

    bool loadCard()
    {
        QMutexLocker lock(&m_cardMutex);
        if (!m_cardTried) {
            m_cardTried = true;
            m_cardLib.setFileName(m_cardLibrary);
            if (m_cardLib.load()) {
                m_read = reinterpret_cast<CardRead>(m_cardLib.resolve("RTr2card"));
                m_cancel = reinterpret_cast<CardCancel>(m_cardLib.resolve("CancelCard"));
            }
        }
        // Without its cancel function the library counts as missing, because a waiting read could
        // not be ended and the destructor would wait on it.
        return m_read && m_cancel.load();
    }

    QString m_displayLibrary;
    QString m_cardLibrary;
    QLibrary m_lcd;
    QLibrary m_cardLib;
    bool m_displayTried = false;
    bool m_cardTried = false;
    QMutex m_cardMutex;
    LcdClear m_lcdClear = nullptr;
    LcdFont m_lcdFont = nullptr;
    LcdText m_lcdText = nullptr;
    CardRead m_read = nullptr;
    std::atomic<CardCancel> m_cancel{nullptr};
    std::atomic<int> m_generation{0};
    std::atomic<int> m_inCall{0};
    std::atomic<int> m_cancelledRead{0};
    std::atomic<int> m_doneUpTo{0};
    bool m_reading = false;
    QTimer m_cancelAgain;
    // Declared last: their threads end before the members above go.
    DeviceThread m_display;
    DeviceThread m_card;
};

CounterDevicesFactory &factory()
{
    static CounterDevicesFactory f;
    return f;
}

} // namespace

std::unique_ptr<CounterDevices> libraryCounterDevices(const QString &displayLibrary, const QString &cardLibrary)
{
    return std::make_unique<LibraryDevices>(displayLibrary, cardLibrary);
}

std::unique_ptr<CounterDevices> makeCounterDevices()
{
    // The first call fetches the stored function, the second runs it.
    if (factory())
        return factory()();
    return libraryCounterDevices(programLibraryPath(QStringLiteral("polelcd")), programLibraryPath(QStringLiteral("magcard")));
}

// Affects only devices made afterwards; those already handed out stay as they are.
void setCounterDevicesFactory(CounterDevicesFactory f)
{
    factory() = std::move(f);
}

} // namespace tapbill
