#pragma once

// The serial line under both counter device libraries.
//
// Plain POSIX (termios, poll, flock) rather than Qt SerialPort: every device call is one short blocking
// exchange on the caller's thread, with no event loop to run and nothing of ours to link, and the
// exclusive open needs flock, which a QSerialPort cannot be asked for.
//
// Port names. The counter's settings name ports the way the office always has ("COM3"); port n is the
// device /dev/ttyS<n-1>. When the environment variable TAPBILL_COM_DIR names a folder, port n is
// <folder>/COM<n> instead, so an installer can point COM3 at a USB adapter with a symbolic link (and the
// tests point it at a simulator). A full device path may be used wherever a port text is taken.
//
// Waits. Every wait is bounded: a write that makes no progress for writeWaitMs() fails, and closing
// waits for the output queue to drain only as long as it keeps draining.

#include <cstddef>
#include <functional>
#include <string>

namespace tapbill::serial {

// The device path of port n, or an empty text when n names no port (n < 1).
std::string comPortPath(int number);

// How long a write may make no progress before it fails: 1000 ms, or TAPBILL_SERIAL_WRITE_WAIT_MS
// (1 to 60000) for test runs that must not sit through the real time-out.
int writeWaitMs();

// One serial port, opened for one exchange and closed again when the object goes away.
class SerialPort
{
public:
    // A closed port with the line settings 9600 baud, no parity, 8 data bits, 1 stop bit.
    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    // Stores the device and its line settings; opens nothing. Baud rates the platform does not know
    // fall back to 9600; parity 'O' odd, 'E' even, else none; data bits '7' or else 8; stop bits '2' or
    // else 1.
    void setParams(std::string device, int baud, char parity, char dataBits, char stopBits);

    // Opens the device for reading and writing, exclusively: a port another process or another call
    // already holds is refused. Does not touch the line settings. False with error() set on failure.
    bool openDevice();
    // Puts the line into raw mode with the stored settings (bytes pass unchanged: no echo, no
    // end-of-line translation, no software or hardware flow control). False with error() set when the
    // device refuses (for example because it is no serial line at all).
    bool configure();
    // openDevice() then configure(); true also when the port already was open.
    bool open();
    bool isOpen() const { return m_fd >= 0; }
    // errno of the last failure.
    int error() const { return m_error; }

    // Writes one byte, waiting up to writeWaitMs() for the line to take it.
    bool writeByte(unsigned char byte);
    // Writes the bytes one at a time and returns how many went out; stops at the first byte the line
    // does not take in time. 0 when the port is not open.
    int writeBlock(const void *data, int count);

    enum class WriteResult { Done, Cancelled, Failed };
    // Writes all bytes, as few writes as the line allows. Fails (error() ETIMEDOUT) when the line takes
    // nothing for writeWaitMs(); gives up with Cancelled as soon as cancelled() says so.
    WriteResult writeAll(const void *data, std::size_t count,
                         const std::function<bool()> &cancelled = {});

    // Waits up to waitMs for input and reads what is queued, at most capacity bytes. Returns the count
    // read, 0 when nothing came, -1 on failure (error() set; a line that hung up reads as EIO).
    long readSome(void *buffer, std::size_t capacity, int waitMs);

    // Waits while the output queue drains (as long as it keeps draining), then drops what is left.
    void drainOutput();
    // Drops input not yet read.
    void discardInput();
    // Clears the request-to-send line; lines without modem control (pseudo-terminals) ignore it.
    void clearRts();

    // Drains the output and closes the port. Always true; a closed port stays closed.
    bool close();

private:
    bool waitWritable(int waitMs);

    std::string m_device;
    int m_baud = 9600;
    char m_parity = 'N';
    char m_dataBits = '8';
    char m_stopBits = '1';
    int m_fd = -1;
    int m_error = 0;
};

} // namespace tapbill::serial
