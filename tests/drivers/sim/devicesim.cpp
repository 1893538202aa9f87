/*
 * Plays the device end of a pseudo-terminal: one background thread reads what the library writes,
 * records it, and sends scripted answers when they fall due. A command trailer in the recorded
 * bytes moves the next queued answer into a list of timed pieces, which the same thread writes
 * back. The test's thread and the reading thread share the record, the counters and both queues
 * under one mutex, and waiting tests are woken after each read. Answers must be queued before the
 * command they belong to arrives. A separate child process can hold the port's lock to make it
 * look busy.
 */
#include "drivers/sim/devicesim.h"

#include <QFile>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

namespace {

using Clock = std::chrono::steady_clock;

// Frames without these two bytes are recorded but not counted as commands, and so use up no
// answer.
const QByteArray kTrailer("\x1B\x6A", 2);

} // namespace

DeviceSimulator::Answer DeviceSimulator::trickle(const QByteArray &bytes, int gapMs)
{
    Answer a;
    // The first byte goes out at once and the gap applies only between bytes: three bytes with a
    // gap of 10 ms leave at 0, 10 and 20 ms.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        a.append(Piece { i == 0 ? 0 : gapMs, bytes.mid(i, 1) });
    return a;
}

DeviceSimulator::DeviceSimulator(const QString &comDir, int port)
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        // Both descriptors go back to -1, which makes isValid() false and tells the destructor
        // that there is nothing to close.
        m_master = m_slave = -1;
        return;
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_slavePath = QString::fromLocal8Bit(name);

    termios t {};
    ::tcgetattr(m_slave, &t);
    t.c_iflag = ICRNL | IXON | IXOFF;
    t.c_oflag = OPOST | ONLCR;
    t.c_lflag = 0; // no echo: the simulator must see only what the library sends
    t.c_cflag = CS7 | PARENB | CSTOPB | CREAD | CRTSCTS;
    ::cfsetispeed(&t, B1200);
    ::cfsetospeed(&t, B1200);
    ::tcsetattr(m_slave, TCSANOW, &t);

    m_linkPath = comDir + u"/COM" + QString::number(port);
    // A link left by an earlier run would make the new one fail and point to a dead terminal.
    QFile::remove(m_linkPath);
    QFile::link(m_slavePath, m_linkPath);
    // Started last, because the thread uses the master descriptor as soon as it runs.
    m_thread = std::thread([this] { run(); });
}

DeviceSimulator::~DeviceSimulator()
{
    // The thread must have ended before the descriptors are closed, or it could poll and read a
    // closed one. It sees the flag within one short poll.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (!m_linkPath.isEmpty())
        QFile::remove(m_linkPath);
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

void DeviceSimulator::queueAnswer(const Answer &answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(answer);
}

QByteArray DeviceSimulator::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

int DeviceSimulator::commandCount() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

bool DeviceSimulator::waitForReceived(qsizetype count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // Returns at once if the bytes are already there; on a timeout the result is the condition's
    // last value.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_received.size() >= count; });
}

bool DeviceSimulator::waitForCommands(int count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_commands >= count; });
}

qsizetype DeviceSimulator::stallLine()
{
    m_reading = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(30)); // let the reading loop notice
    // In the settings a library leaves behind: changing them later would make room on the line again.
    termios t {};
    ::tcgetattr(m_slave, &t);
    ::cfmakeraw(&t);
    t.c_cflag &= ~tcflag_t(CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&t, B9600);
    ::cfsetospeed(&t, B9600);
    ::tcsetattr(m_slave, TCSANOW, &t);
    // A descriptor of its own, so that the non-blocking mode does not spread to the one the
    // simulator keeps open.
    const int fd = ::open(m_slavePath.toLocal8Bit().constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return 0;
    // The kernel moves bytes between its buffers behind the writer's back: keep filling until a pause
    // frees no more room.
    const QByteArray chunk(4096, '\0');
    qsizetype total = 0;
    // Three failed writes in a row, 20 ms apart, count as full; any byte accepted starts the count
    // again.
    for (int idle = 0; idle < 3;) {
        const ssize_t n = ::write(fd, chunk.constData(), size_t(chunk.size()));
        if (n > 0) {
            total += n;
            idle = 0;
            continue;
        }
        ++idle;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(fd);
    return total;
}

termios DeviceSimulator::lineSettings() const
{
    termios t {};
    ::tcgetattr(m_slave, &t);
    return t;
}

// Called with the lock held, once per command trailer seen.
void DeviceSimulator::scheduleAnswer()
{
    ++m_commands;
    if (m_answers.empty())
        return;
    // Delays add up from the moment the trailer is seen: pieces with 0, 50 and 50 ms are due after
    // 0, 50 and 100 ms.
    auto at = Clock::now();
    for (const Piece &p : m_answers.front()) {
        at += std::chrono::milliseconds(p.delayMs);
        m_due.push_back(Due { at, p.bytes });
    }
    m_answers.pop_front();
}

void DeviceSimulator::run()
{
    char buffer[4096];
    while (!m_stop) {
        int waitMs = 5;
        {
            std::lock_guard lock(m_mutex);
            if (!m_due.empty()) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_due.front().at - Clock::now());
                // Never below zero, since poll() takes a negative time as waiting without end, and
                // never above 5 ms, so that the stop flag is noticed soon.
                waitMs = int(std::max<qint64>(0, std::min<qint64>(waitMs, left.count())));
            }
        }
        // While the line is stalled the master is not polled for input, so unread bytes pile up in
        // the kernel and do not make the loop spin.
        pollfd p { m_master, short(m_reading ? POLLIN : 0), 0 };
        ::poll(&p, 1, waitMs);
        if (m_reading && (p.revents & POLLIN)) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0) {
                std::lock_guard lock(m_mutex);
                m_received.append(buffer, n);
                for (;;) {
                    const qsizetype at = m_received.indexOf(kTrailer, m_scanned);
                    if (at < 0) {
                        // Keeps the last byte for the next search, because a trailer may be split
                        // between two reads. With 10 bytes and no trailer, the search resumes at
                        // index 9. The maximum stops it from going back into a trailer already
                        // counted.
                        m_scanned = std::max<qsizetype>(m_scanned, m_received.size() - 1);
                        break;
                    }
                    m_scanned = at + kTrailer.size();
                    scheduleAnswer();
                }
                m_changed.notify_all();
            }
        }
        std::lock_guard lock(m_mutex);
        while (!m_due.empty() && m_due.front().at <= Clock::now()) {
            const QByteArray &bytes = m_due.front().bytes;
            qsizetype done = 0;
            while (done < bytes.size()) {
                // One write may take only part of a piece, so it is repeated from where it
                // stopped; a full buffer or an interruption is tried again, another error drops
                // the rest.
                const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
                if (n > 0)
                    done += n;
                else if (errno != EINTR && errno != EAGAIN)
                    break;
            }
            m_due.pop_front();
        }
    }
}

PortHolder::PortHolder(const QString &devicePath)
{
    // Converted before the fork, because allocating memory in the child would not be
    // async-signal-safe.
    const QByteArray path = devicePath.toLocal8Bit();
    int ready[2];
    if (::pipe(ready) != 0)
        return;
    m_child = ::fork();
    if (m_child == 0) {
        // Only async-signal-safe calls from here on.
        ::close(ready[0]);
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        // The child stays alive because its open descriptor is what holds the lock.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char ok = '0';
    // Blocks until the child has tried the lock, so the caller knows the outcome when the
    // constructor returns. If the child dies first, the read gives no byte and the port counts as
    // not held.
    if (m_child > 0 && ::read(ready[0], &ok, 1) == 1)
        m_holding = ok == '1';
    ::close(ready[0]);
}

PortHolder::~PortHolder()
{
    // The check matters beyond a failed fork: kill() with -1 would signal every process it may
    // reach.
    if (m_child > 0) {
        ::kill(m_child, SIGKILL);
        ::waitpid(m_child, nullptr, 0);
    }
}

} // namespace test
