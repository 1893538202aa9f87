/*
 * Moves raw bytes over a termios serial line through one non-blocking descriptor, with waiting
 * done in time-limited poll() calls or short sleeps. setParams() comes first, then open(), which
 * takes the descriptor and its lock in openDevice() and sets the line up in configure(). After
 * that the write and read calls work on the shared m_fd, and close() drains the output before
 * giving it up. A failing step leaves its errno in m_error; success does not clear it, so error()
 * means something only right after a failure.
 */
#include "drivers/common/serialport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace tapbill::serial {

namespace {

using Clock = std::chrono::steady_clock;

int elapsedMs(Clock::time_point since)
{
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

speed_t speedFor(int baud)
{
    switch (baud) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B9600;
    }
}

} // namespace

std::string comPortPath(int number)
{
    // The empty path makes openDevice() fail with ENOENT, so a bad port number surfaces as an
    // ordinary open failure.
    if (number < 1)
        return {};
    if (const char *folder = std::getenv("TAPBILL_COM_DIR"); folder && *folder)
        return std::string(folder) + "/COM" + std::to_string(number);
    return "/dev/ttyS" + std::to_string(number - 1);
}

int writeWaitMs()
{
    if (const char *text = std::getenv("TAPBILL_SERIAL_WRITE_WAIT_MS"); text && *text) {
        char *end = nullptr;
        const long value = std::strtol(text, &end, 10);
        // The end check turns down text such as "500ms". A number too large for long comes back
        // from strtol as LONG_MAX and fails the range check, so it too gives 1000.
        if (*end == '\0' && value >= 1 && value <= 60000)
            return int(value);
    }
    return 1000;
}

SerialPort::SerialPort() = default;

SerialPort::~SerialPort()
{
    close();
}

void SerialPort::setParams(std::string device, int baud, char parity, char dataBits, char stopBits)
{
    // An already open line keeps its old settings until configure() runs again.
    m_device = std::move(device);
    m_baud = baud;
    m_parity = parity;
    m_dataBits = dataBits;
    m_stopBits = stopBits;
}

bool SerialPort::openDevice()
{
    if (isOpen())
        return true;
    if (m_device.empty()) {
        m_error = ENOENT;
        return false;
    }
    // Non-blocking, so that neither the open nor any later read or write can wait on the modem lines;
    // every wait goes through poll() with a bound.
    const int fd = ::open(m_device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_error = errno;
        return false;
    }
    // flock is what keeps a second user out, root included; TIOCEXCL alone does not stop root.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before ::close(), which may overwrite errno. A port locked elsewhere gives
        // EWOULDBLOCK.
        m_error = errno;
        ::close(fd);
        return false;
    }
    ::ioctl(fd, TIOCEXCL); // keeps out programs that do not flock; not a tty: configure() reports it
    // Set only once the lock is held, so the failure paths above leave the object closed and must
    // close fd themselves.
    m_fd = fd;
    return true;
}

bool SerialPort::configure()
{
    if (!isOpen()) {
        m_error = EBADF;
        return false;
    }
    termios t {};
    if (::tcgetattr(m_fd, &t) != 0) {
        m_error = errno;
        return false;
    }
    ::cfmakeraw(&t);
    // cfmakeraw() does not reset all of these flags; IXOFF, CRTSCTS and CSTOPB, for example, would
    // otherwise survive from the port's previous user.
    t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    t.c_cflag &= ~tcflag_t(CRTSCTS | CSIZE | PARENB | PARODD | CSTOPB);
    // CLOCAL ignores the carrier line, so a device that does not drive it still works; CREAD turns
    // the receiver on.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag |= m_dataBits == '7' ? CS7 : CS8;
    if (m_parity == 'O')
        t.c_cflag |= PARENB | PARODD;
    else if (m_parity == 'E')
        t.c_cflag |= PARENB;
    if (m_stopBits == '2')
        t.c_cflag |= CSTOPB;
    // With both at zero a read on an empty queue can return 0, which readSome() takes for a
    // hang-up. That is why it reads only after poll() has reported the port ready.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    const speed_t speed = speedFor(m_baud);
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    if (::tcsetattr(m_fd, TCSANOW, &t) != 0) {
        m_error = errno;
        return false;
    }
    return true;
}

bool SerialPort::open()
{
    if (isOpen())
        return true;
    if (!openDevice())
        return false;
    if (!configure()) {
        const int error = m_error;
        close();
        m_error = error;
        return false;
    }
    return true;
}

bool SerialPort::waitWritable(int waitMs)
{
    pollfd p { m_fd, POLLOUT, 0 };
    const auto start = Clock::now();
    for (;;) {
        // Recomputed on each turn, so a signal does not restart the wait: interrupted after 300 ms
        // of 1000, the next poll() gets 700. A poll() that times out also comes back here and ends
        // as ETIMEDOUT.
        const int left = waitMs - elapsedMs(start);
        if (left <= 0) {
            m_error = ETIMEDOUT;
            return false;
        }
        const int r = ::poll(&p, 1, left);
        if (r > 0) {
            if (p.revents & (POLLERR | POLLNVAL | POLLHUP)) {
                m_error = EIO;
                return false;
            }
            return true;
        }
        if (r < 0 && errno != EINTR) {
            m_error = errno;
            return false;
        }
    }
}

bool SerialPort::writeByte(unsigned char byte)
{
    const int waitMs = writeWaitMs();
    const auto start = Clock::now();
    for (;;) {
        const ssize_t n = ::write(m_fd, &byte, 1);
        if (n == 1)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            m_error = errno;
            return false;
        }
        if (!waitWritable(std::max(1, waitMs - elapsedMs(start))))
            return false;
    }
}

// A short count is the only sign of failure: if the third byte of a 5-byte frame is not taken, the
// result is 2.
int SerialPort::writeBlock(const void *data, int count)
{
    if (!isOpen())
        return 0;
    const auto *bytes = static_cast<const unsigned char *>(data);
    // A byte the line does not take within the wait means the device is not taking data at all; waiting
    // the same again for every remaining byte would only hold the caller for minutes.
    for (int i = 0; i < count; ++i)
        if (!writeByte(bytes[i]))
            return i;
    return count;
}

SerialPort::WriteResult SerialPort::writeAll(const void *data, std::size_t count,
                                             const std::function<bool()> &cancelled)
{
    if (!isOpen()) {
        m_error = EBADF;
        return WriteResult::Failed;
    }
    const auto *bytes = static_cast<const unsigned char *>(data);
    const int waitMs = writeWaitMs();
    std::size_t done = 0;
    // Restarted whenever the line takes bytes, so the limit applies to a stall and not to the
    // whole transfer, which may last longer.
    auto lastProgress = Clock::now();
    while (done < count) {
        // Asked before each write, so a cancel already pending sends nothing. Bytes written
        // earlier are not taken back.
        if (cancelled && cancelled())
            return WriteResult::Cancelled;
        const ssize_t n = ::write(m_fd, bytes + done, count - done);
        if (n > 0) {
            done += std::size_t(n);
            lastProgress = Clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            m_error = errno;
            return WriteResult::Failed;
        }
        const int left = waitMs - elapsedMs(lastProgress);
        if (left <= 0) {
            m_error = ETIMEDOUT;
            return WriteResult::Failed;
        }
        // Short slices, so that a cancel is noticed while the line is stuck.
        pollfd p { m_fd, POLLOUT, 0 };
        const int r = ::poll(&p, 1, std::min(left, 10));
        if (r < 0 && errno != EINTR) {
            m_error = errno;
            return WriteResult::Failed;
        }
        if (r > 0 && (p.revents & (POLLERR | POLLNVAL | POLLHUP))) {
            m_error = EIO;
            return WriteResult::Failed;
        }
    }
    return WriteResult::Done;
}

long SerialPort::readSome(void *buffer, std::size_t capacity, int waitMs)
{
    // A zero capacity is refused because read() would then return 0 and look like a hang-up.
    if (!isOpen() || capacity == 0) {
        m_error = isOpen() ? ENOBUFS : EBADF;
        return -1;
    }
    pollfd p { m_fd, POLLIN, 0 };
    // A negative time would make poll() wait forever, so it becomes 0.
    const int r = ::poll(&p, 1, std::max(0, waitMs));
    if (r < 0) {
        if (errno == EINTR)
            return 0;
        m_error = errno;
        return -1;
    }
    if (r == 0)
        return 0;
    // POLLHUP and POLLERR are left to read(), so input queued before a hang-up can still be
    // delivered.
    if (p.revents & POLLNVAL) {
        m_error = EBADF;
        return -1;
    }
    const ssize_t n = ::read(m_fd, buffer, capacity);
    if (n > 0)
        return long(n);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return 0;
    // End of file on a serial line means it hung up.
    m_error = n < 0 ? errno : EIO;
    return -1;
}

void SerialPort::drainOutput()
{
    if (!isOpen())
        return;
    const int waitMs = writeWaitMs();
    // No pending count is -1, so the first pass always starts the stall timer.
    int last = -1;
    auto lastProgress = Clock::now();
    for (;;) {
        int pending = 0;
        if (::ioctl(m_fd, TIOCOUTQ, &pending) != 0 || pending <= 0)
            return;
        if (pending != last) {
            last = pending;
            lastProgress = Clock::now();
        } else if (elapsedMs(lastProgress) >= waitMs) {
            // The line stopped taking bytes; dropping them keeps close() from waiting for it.
            ::tcflush(m_fd, TCOFLUSH);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void SerialPort::discardInput()
{
    if (isOpen())
        ::tcflush(m_fd, TCIFLUSH);
}

void SerialPort::clearRts()
{
    if (!isOpen())
        return;
    // TIOCMBIC clears just the bits in this mask and leaves the other modem lines as they are.
    int bits = TIOCM_RTS;
    ::ioctl(m_fd, TIOCMBIC, &bits);
}

bool SerialPort::close()
{
    if (!isOpen())
        return true;
    // Drained while the lock is still held, so another user cannot take the port while the last
    // bytes are going out.
    drainOutput();
    ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd); // also releases the flock
    // Makes a second close(), such as the destructor's, do nothing; the old number may by then
    // belong to another open file.
    m_fd = -1;
    return true;
}

} // namespace tapbill::serial
