#pragma once

// A counter device on a pseudo-terminal, for tests that drive the device libraries through a real serial
// line. The simulator records every byte the library sends; as a card reader/writer it answers each
// command (recognised by the command trailer) with the next scripted answer, which may be silent, late,
// trickling or garbage. The port appears as <folder>/COM<n>, the way the libraries find ports when
// TAPBILL_COM_DIR names that folder.

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <sys/types.h>
#include <termios.h>

namespace test {

class DeviceSimulator
{
public:
    // A piece of an answer: sent delayMs after the previous piece (or after the command).
    struct Piece
    {
        int delayMs = 0;
        QByteArray bytes;
    };
    using Answer = QList<Piece>;

    static Answer answer(const QByteArray &bytes, int delayMs = 0) { return { Piece { delayMs, bytes } }; }
    // One byte at a time with the given pause between bytes.
    static Answer trickle(const QByteArray &bytes, int gapMs);

    // Creates the pseudo-terminal and the link <comDir>/COM<port> to it. The line starts in settings
    // no library would choose (1200 baud, 7 data bits, even parity, 2 stop bits, CR/LF translation,
    // software flow control), so a library that does not set its own is caught.
    DeviceSimulator(const QString &comDir, int port);
    ~DeviceSimulator();
    DeviceSimulator(const DeviceSimulator &) = delete;
    DeviceSimulator &operator=(const DeviceSimulator &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString devicePath() const { return m_slavePath; }
    QString linkPath() const { return m_linkPath; }

    // Answers for the next commands, in order; commands beyond them get no answer at all.
    void queueAnswer(const Answer &answer);

    QByteArray received() const;
    int commandCount() const;
    // Waits until at least count bytes arrived (true) or timeoutMs passed (false).
    bool waitForReceived(qsizetype count, int timeoutMs = 3000) const;
    // Waits until the given number of commands arrived.
    bool waitForCommands(int count, int timeoutMs = 3000) const;

    // Stops taking bytes from the line and fills it until it takes no more, as a device that has stopped
    // reading would. Returns the bytes it took to fill it.
    qsizetype stallLine();

    // The line settings as the last user left them.
    termios lineSettings() const;

private:
    void run();
    void scheduleAnswer();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_linkPath;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QByteArray m_received;
    qsizetype m_scanned = 0;
    int m_commands = 0;
    std::deque<Answer> m_answers;
    struct Due
    {
        std::chrono::steady_clock::time_point at;
        QByteArray bytes;
    };
    std::deque<Due> m_due;
    std::atomic<bool> m_reading { true };
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

// Holds a port the way another program would: a child process opens the device and takes its lock
// until the holder is destroyed.
class PortHolder
{
public:
    explicit PortHolder(const QString &devicePath);
    ~PortHolder();
    PortHolder(const PortHolder &) = delete;
    PortHolder &operator=(const PortHolder &) = delete;
    bool isHolding() const { return m_holding; }

private:
    pid_t m_child = -1;
    bool m_holding = false;
};

} // namespace test
