#include "drivers/card/magcard.h"

#include "drivers/common/serialport.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>

using tapbill::serial::SerialPort;

namespace {

// Bumped by CancelCard(); a call is cancelled once the count differs from the one it started with, so a
// cancel reaches a call wherever it is, and never one that starts later.
std::atomic<unsigned> g_cancelCount { 0 };
static_assert(std::atomic<unsigned>::is_always_lock_free, "CancelCard must be safe in a signal handler");

constexpr std::size_t kBlockSize = 300;
constexpr std::size_t kAnswerCapacity = kBlockSize - 1; // the answer buffer also holds a terminating zero

constexpr unsigned char kWriteStart[] = { 0x1B, 0x74 };
constexpr unsigned char kTrack3Marker = 0x41;
constexpr unsigned char kWriteEnd[] = { 0x1D, 0x1B, 0x5C };
constexpr unsigned char kReadTrack2[] = { 0x1B, 0x5D };
constexpr unsigned char kReadTrack3[] = { 0x1B, 0x54, 0x5D };
constexpr unsigned char kReadTracks23[] = { 0x1B, 0x42, 0x5D };
constexpr unsigned char kTrailer[] = { 0x1B, 0x6A };
constexpr unsigned char kCancel[] = { 0x1B, 0x30 };
constexpr unsigned char kSuccess = 'p';
constexpr unsigned char kFailure = 'q';
constexpr unsigned char kTrack2Start = 's';
constexpr unsigned char kTrack3Start = 'A';
constexpr unsigned char kDataEnd = '?';

constexpr int kWriterSilenceMs = 100;
constexpr int kReaderSilenceMs = 200;
constexpr int kCancelPollMs = 10;
constexpr int kCancelWriteMs = 200;

enum class Kind { Writer, Reader };

struct Answer
{
    std::array<unsigned char, kBlockSize> bytes {};
    std::size_t length = 0;

    long lastIndexOf(unsigned char c) const
    {
        for (std::size_t i = length; i > 0; --i)
            if (bytes[i - 1] == c)
                return long(i - 1);
        return -1;
    }
    bool contains(unsigned char c) const { return std::memchr(bytes.data(), c, length) != nullptr; }

    // The bytes after the last start marker up to the last end marker; empty when either is missing
    // or the end does not lie behind the start.
    std::string field(unsigned char startMarker, unsigned char endMarker) const
    {
        const long start = lastIndexOf(startMarker);
        const long end = lastIndexOf(endMarker);
        if (start < 0 || end < 0 || end <= start)
            return {};
        std::string text(reinterpret_cast<const char *>(&bytes[std::size_t(start) + 1]), std::size_t(end - start - 1));
        // The caller reads a zero-terminated text: it ends at the first zero byte.
        text.resize(::strnlen(text.c_str(), text.size()));
        return text;
    }
};

int systemFailure(int error)
{
    if (error <= 0)
        error = EIO;
    return error <= 5 ? -(MAGCARD_SYSTEM_ERROR_BASE + error) : -error;
}

std::string portPath(const char *text)
{
    if (!text)
        return {};
    if (text[0] == '/')
        return text;
    if (::strnlen(text, 4) < 4)
        return {};
    const char digit = text[3];
    if (digit < '1' || digit > '9')
        return {}; // "COM0", "COMX" name no device
    return tapbill::serial::comPortPath(digit - '0');
}

// Closes the card line on every way out: queued output is sent (within the line's bound), unread input
// dropped, the request-to-send line cleared.
struct CardLine
{
    SerialPort port;
    ~CardLine()
    {
        if (!port.isOpen())
            return;
        port.drainOutput();
        port.discardInput();
        port.clearRts();
        port.close();
    }
};

// One exchange: command, trailer, answer. Returns MAGCARD_OK with the answer collected, or a failure.
int exchange(unsigned startCount, const char *portText, const unsigned char *command, std::size_t commandLength,
             Kind kind, Answer &answer)
{
    const auto cancelled = [startCount] { return g_cancelCount.load(std::memory_order_acquire) != startCount; };

    CardLine line;
    line.port.setParams(portPath(portText), 9600, 'N', '8', '1');
    if (!line.port.openDevice())
        return MAGCARD_PORT_FAILURE;
    if (!line.port.configure())
        return systemFailure(line.port.error());
    line.port.discardInput(); // the answer is what comes after this command, not what was left before

    const auto cancel = [&line] {
        // Its outcome does not change the result, and a stuck line must not hold a cancelled call.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCancelWriteMs);
        line.port.writeAll(kCancel, sizeof kCancel, [giveUp] { return std::chrono::steady_clock::now() > giveUp; });
        return MAGCARD_CANCELLED;
    };

    for (const auto &[bytes, length] : { std::pair { command, commandLength },
                                         std::pair { kTrailer, sizeof kTrailer } }) {
        switch (line.port.writeAll(bytes, length, cancelled)) {
        case SerialPort::WriteResult::Done: break;
        case SerialPort::WriteResult::Cancelled: return cancel();
        case SerialPort::WriteResult::Failed: return systemFailure(line.port.error());
        }
    }

    // No limit before the first byte: the device answers when a card is swiped. Then the answer has
    // ended once the line has been silent for longer than the silence time, or the buffer is full (a
    // device that never stops sending must not hold the call).
    using Clock = std::chrono::steady_clock;
    const int silenceMs = kind == Kind::Writer ? kWriterSilenceMs : kReaderSilenceMs;
    bool started = false;
    auto lastArrival = Clock::now();
    for (;;) {
        if (cancelled())
            return cancel();
        int waitMs = kCancelPollMs;
        if (started) {
            const auto silence = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastArrival).count();
            if (silence > silenceMs)
                break;
            waitMs = std::min<int>(waitMs, int(silenceMs - silence) + 1);
        }
        const long n = line.port.readSome(answer.bytes.data() + answer.length, kAnswerCapacity - answer.length, waitMs);
        if (n < 0)
            return systemFailure(line.port.error());
        if (n > 0) {
            answer.length += std::size_t(n);
            started = true;
            lastArrival = Clock::now();
            if (answer.length == kAnswerCapacity)
                break;
        }
    }
    answer.bytes[answer.length] = 0;
    return MAGCARD_OK;
}

int writeCard(const char *port, const char *track2, const char *track3)
{
    const unsigned startCount = g_cancelCount.load(std::memory_order_acquire);
    if (!port)
        return MAGCARD_PORT_FAILURE;
    const std::size_t len2 = track2 ? ::strnlen(track2, kBlockSize) : 0;
    const std::size_t len3 = track3 ? ::strnlen(track3, kBlockSize) : 0;
    const std::size_t markers = sizeof kWriteStart + (track3 ? 1 : 0) + sizeof kWriteEnd;
    // The command and the zero behind it must fit the block; a cut track would be a wrong card.
    if (markers + len2 + len3 + 1 > kBlockSize)
        return MAGCARD_REFUSED;

    std::array<unsigned char, kBlockSize> block {};
    std::size_t at = 0;
    const auto put = [&](const void *bytes, std::size_t count) {
        std::memcpy(&block[at], bytes, count);
        at += count;
    };
    put(kWriteStart, sizeof kWriteStart);
    put(track2, len2);
    if (track3) {
        put(&kTrack3Marker, 1);
        put(track3, len3);
    }
    put(kWriteEnd, sizeof kWriteEnd);

    Answer answer;
    const int rc = exchange(startCount, port, block.data(), block.size(), Kind::Writer, answer);
    if (rc != MAGCARD_OK)
        return rc;
    return answer.contains(kFailure) ? MAGCARD_DEVICE_FAILURE : MAGCARD_OK;
}

void copyOut(const std::string &text, char *out)
{
    // At most kAnswerCapacity - 2 bytes plus the zero: always within MAGCARD_BUFFER_SIZE.
    std::memcpy(out, text.c_str(), text.size() + 1);
}

int readCard(const char *port, const unsigned char *command, std::size_t commandLength, char *track2, char *track3)
{
    const unsigned startCount = g_cancelCount.load(std::memory_order_acquire);
    if (!port)
        return MAGCARD_PORT_FAILURE;
    Answer answer;
    const int rc = exchange(startCount, port, command, commandLength, Kind::Reader, answer);
    if (rc != MAGCARD_OK)
        return rc;
    if (answer.contains(kFailure))
        return MAGCARD_DEVICE_FAILURE;
    if (!answer.contains(kSuccess))
        return MAGCARD_NO_STATUS;
    if (track2 && track3) {
        copyOut(answer.field(kTrack2Start, kTrack3Start), track2);
        copyOut(answer.field(kTrack3Start, kDataEnd), track3);
    } else if (track2) {
        copyOut(answer.field(kTrack2Start, kDataEnd), track2);
    } else {
        copyOut(answer.field(kTrack3Start, kDataEnd), track3);
    }
    return MAGCARD_OK;
}

} // namespace

extern "C" {

int WTr2card(const char *port, const char *track2)
{
    if (!track2)
        return MAGCARD_REFUSED;
    return writeCard(port, track2, nullptr);
}

int WTr3card(const char *port, const char *track3)
{
    if (!track3)
        return MAGCARD_REFUSED;
    return writeCard(port, nullptr, track3);
}

int WTr23card(const char *port, const char *track2, const char *track3)
{
    if (!track2 || !track3)
        return MAGCARD_REFUSED;
    return writeCard(port, track2, track3);
}

int RTr2card(const char *port, char *track2)
{
    if (!track2)
        return MAGCARD_REFUSED;
    return readCard(port, kReadTrack2, sizeof kReadTrack2, track2, nullptr);
}

int RTr3card(const char *port, char *track3)
{
    if (!track3)
        return MAGCARD_REFUSED;
    return readCard(port, kReadTrack3, sizeof kReadTrack3, nullptr, track3);
}

int RTr23card(const char *port, char *track2, char *track3)
{
    if (!track2 || !track3)
        return MAGCARD_REFUSED;
    return readCard(port, kReadTracks23, sizeof kReadTracks23, track2, track3);
}

int CancelCard(void)
{
    g_cancelCount.fetch_add(1, std::memory_order_acq_rel);
    return MAGCARD_OK;
}

} // extern "C"
