// devicetest: calls one export of the counter device libraries against a named port, so that an
// installer can check the customer display and the card reader/writer on the counter's hardware.

#include "drivers/card/magcard.h"
#include "drivers/display/polelcd.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <iconv.h>
#include <strings.h>

namespace {

// Printed by usage() as it stands. The command names must match those compared in main(), so a new
// command needs an entry in both places.
const char *const kUsage = R"(用法: devicetest <函数> <端口> [参数...]

顾客显示屏 (端口为编号 n，即 COMn = /dev/ttyS<n-1>，或 $TAPBILL_COM_DIR/COMn):
  LcdClearScreen n            清屏
  LcdStart n | LcdReset n | LcdReadVer n
  LcdDisplay n 文字           显示一行文字 (按 GB2312 发送，最多 252 字节)
  LcdSetFontSize n 字号       16、20，其它按 32
  LcdClearRow n 行 | LcdDemo n 方式 | LcdReadBmp n 图号 | LcdSetOverTime n 时间
  LcdGoTo n x y | LcdShowBmpNum n 值1 值2
  LcdDisplayBMP n 文件.bmp [4]          显示 240x64 (或参数 4 时 240x128) 单色位图
  LcdDownLoadBMP n 图号 文件.bmp [4]    下载位图到显示屏

磁卡读写器 (端口为文字，如 COM3，或设备路径 /dev/ttyUSB0):
  WTr2card 端口 二磁道 | WTr3card 端口 三磁道 | WTr23card 端口 二磁道 三磁道
  RTr2card 端口 | RTr3card 端口 | RTr23card 端口
  等待刷卡时按 Ctrl+C 取消。
)";

// Runs as a signal handler while a card call in main() is waiting, so it only passes on the
// cancellation; the message is printed later by reportCard().
void cancelOnInterrupt(int)
{
    CancelCard();
}

// Accepts the text only as a whole: "12x", an empty argument and 40000 are refused, and `value` is
// then left unchanged. errno is cleared first because strtol sets it on overflow but never resets
// it.
bool toShort(const char *text, short &value)
{
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < -32768 || v > 32767)
        return false;
    value = short(v);
    return true;
}

// The display shows GB2312; the terminal types UTF-8.
bool toGb2312(const char *utf8, std::string &out)
{
    // GBK contains GB2312, so every GB2312 character gets its usual bytes; characters found only
    // in GBK are converted too.
    iconv_t cd = ::iconv_open("GBK", "UTF-8");
    if (cd == iconv_t(-1))
        return false;
    std::string in(utf8);
    // No character needs more than two bytes in GBK and each takes at least one in UTF-8, so twice
    // the input always suffices; the extra byte keeps the buffer from being empty.
    std::vector<char> buffer(in.size() * 2 + 1);
    char *src = in.data();
    std::size_t srcLeft = in.size();
    char *dst = buffer.data();
    std::size_t dstLeft = buffer.size();
    const bool ok = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft) != std::size_t(-1);
    ::iconv_close(cd);
    // iconv has moved dst behind the last byte written, so its distance from the start is the
    // length. On failure `out` stays unchanged.
    if (ok)
        out.assign(buffer.data(), std::size_t(dst - buffer.data()));
    return ok;
}

const char *lcdMeaning(int rc)
{
    switch (rc) {
    case LCD_OK: return "已发送";
    case LCD_PORT_FAILURE: return "端口无法打开或设置，或线路不接收数据";
    case LCD_FILE_FAILURE: return "位图文件无法打开";
    case LCD_BAD_BITMAP: return "不是单色位图 (像素数据须从第 62 字节开始)";
    case LCD_TEXT_REFUSED: return "文字超过 252 字节";
    default: return "未知结果";
    }
}

// Codes without a name of their own fall to the general serial-port text, to which reportCard()
// adds the system's reason.
const char *cardMeaning(int rc)
{
    switch (rc) {
    case MAGCARD_OK: return "成功";
    case MAGCARD_PORT_FAILURE: return "端口无法打开";
    case MAGCARD_NO_STATUS: return "读卡器应答中没有成功或失败标志";
    case MAGCARD_REFUSED: return "磁道内容过长";
    case MAGCARD_DEVICE_FAILURE: return "读卡器报告失败";
    case MAGCARD_CANCELLED: return "已取消";
    default: return "串口操作失败";
    }
}

int reportLcd(int rc)
{
    std::printf("结果 %d: %s\n", rc, lcdMeaning(rc));
    return rc == LCD_OK ? 0 : 1;
}

// Two ranges of codes carry a system error number. Below the negative base it is shifted: error 5
// arrives as -(base + 5). Between there and MAGCARD_CANCELLED it is simply negated, -5. The
// shifted range is tested first, as the second condition would catch it too.
int reportCard(int rc, const char *track2 = nullptr, const char *track3 = nullptr)
{
    if (rc < -MAGCARD_SYSTEM_ERROR_BASE)
        std::printf("结果 %d: %s (%s)\n", rc, cardMeaning(rc), std::strerror(-rc - MAGCARD_SYSTEM_ERROR_BASE));
    else if (rc < MAGCARD_CANCELLED)
        std::printf("结果 %d: %s (%s)\n", rc, cardMeaning(rc), std::strerror(-rc));
    else
        std::printf("结果 %d: %s\n", rc, cardMeaning(rc));
    // Writing calls leave both pointers null, and reading one track leaves the other null, so only
    // tracks that were asked for are printed.
    if (rc == MAGCARD_OK && track2)
        std::printf("二磁道: %s\n", track2);
    if (rc == MAGCARD_OK && track3)
        std::printf("三磁道: %s\n", track3);
    return rc == MAGCARD_OK ? 0 : 1;
}

// Status 2 marks a wrong command line, as against 1 for a failure reported by the device call and
// 0 for success.
int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return usage();
    const std::string fn = argv[1];
    const char *port = argv[2];
    const int extra = argc - 3;
    char **arg = argv + 3;
    const auto is = [&fn](const char *name) { return ::strcasecmp(fn.c_str(), name) == 0; };

    // The prefix decides what the port means: display commands take a number, card commands keep
    // the text. An unknown name with this prefix ends in usage() below and never reaches the card
    // part.
    if (fn.size() > 3 && ::strncasecmp(fn.c_str(), "Lcd", 3) == 0) {
        short n = 0;
        if (!toShort(port, n)) {
            std::fprintf(stderr, "显示屏端口须为编号，如 1 表示 COM1\n");
            return 2;
        }
        std::vector<short> numbers;
        // Appends to `numbers` as it goes, so a failed call can leave the arguments converted
        // before the bad one.
        const auto numbersFrom = [&](int first, int count) {
            for (int i = first; i < first + count; ++i) {
                short v = 0;
                if (i >= extra || !toShort(arg[i], v))
                    return false;
                numbers.push_back(v);
            }
            return true;
        };
        if (is("LcdClearScreen") && extra == 0) return reportLcd(LcdClearScreen(n));
        if (is("LcdStart") && extra == 0) return reportLcd(LcdStart(n));
        if (is("LcdReset") && extra == 0) return reportLcd(LcdReset(n));
        if (is("LcdReadVer") && extra == 0) return reportLcd(LcdReadVer(n));
        if (is("LcdDisplay") && extra == 1) {
            std::string text;
            if (!toGb2312(arg[0], text)) {
                std::fprintf(stderr, "文字无法转换为 GB2312\n");
                return 2;
            }
            return reportLcd(LcdDisplay(n, text.c_str()));
        }
        if (extra == 1 && numbersFrom(0, 1)) {
            if (is("LcdSetFontSize")) return reportLcd(LcdSetFontSize(n, numbers[0]));
            if (is("LcdClearRow")) return reportLcd(LcdClearRow(n, numbers[0]));
            if (is("LcdDemo")) return reportLcd(LcdDemo(n, numbers[0]));
            if (is("LcdReadBmp")) return reportLcd(LcdReadBmp(n, numbers[0]));
            if (is("LcdSetOverTime")) return reportLcd(LcdSetOverTime(n, numbers[0]));
        }
        if (extra == 2 && numbersFrom(0, 2)) {
            if (is("LcdGoTo")) return reportLcd(LcdGoTo(n, numbers[0], numbers[1]));
            if (is("LcdShowBmpNum")) return reportLcd(LcdShowBmpNum(n, numbers[0], numbers[1]));
        }
        // The attempts above may have left values behind. For `LcdDisplayBMP 1 7 4`, with a file
        // named 7, they stored 7 and 4, and numbers[0] would pass 7 as the size.
        numbers.clear();
        if (is("LcdDisplayBMP") && (extra == 1 || (extra == 2 && numbersFrom(1, 1))))
            return reportLcd(LcdDisplayBMP(n, arg[0], numbers.empty() ? short(0) : numbers[0]));
        numbers.clear();
        // The file name stands between the numbers, so they are collected in two steps: `5 a.bmp
        // 4` gives 5 and 4, and the size is numbers[1].
        if (is("LcdDownLoadBMP") && (extra == 2 || extra == 3) && numbersFrom(0, 1)
            && (extra == 2 || numbersFrom(2, 1)))
            return reportLcd(LcdDownLoadBMP(n, numbers[0], arg[1], extra == 3 ? numbers[1] : short(0)));
        return usage();
    }

    // Name and argument count are settled together before the prompt, so a mistyped command never
    // asks for a card.
    const bool writes = (is("WTr2card") && extra == 1) || (is("WTr3card") && extra == 1) || (is("WTr23card") && extra == 2);
    const bool reads = (is("RTr2card") || is("RTr3card") || is("RTr23card")) && extra == 0;
    if (!writes && !reads)
        return usage();

    // Zeroed flags mean no SA_RESTART: a system call interrupted by Ctrl+C returns instead of
    // resuming its wait. The handler has to be in place before the card call starts.
    struct sigaction sa {};
    sa.sa_handler = cancelOnInterrupt;
    ::sigaction(SIGINT, &sa, nullptr);
    std::fputs("请刷卡 (Ctrl+C 取消)...\n", stdout);
    // The card call blocks, and output to a pipe is buffered, so without the flush the prompt
    // could appear only after the swipe.
    std::fflush(stdout);

    static char track2[MAGCARD_BUFFER_SIZE], track3[MAGCARD_BUFFER_SIZE];
    if (is("WTr2card")) return reportCard(WTr2card(port, arg[0]));
    if (is("WTr3card")) return reportCard(WTr3card(port, arg[0]));
    if (is("WTr23card")) return reportCard(WTr23card(port, arg[0], arg[1]));
    // The read finishes before reportCard() is entered, so the buffer passed as its second
    // argument is already filled.
    if (is("RTr2card")) return reportCard(RTr2card(port, track2), track2);
    if (is("RTr3card")) return reportCard(RTr3card(port, track3), nullptr, track3);
    // Only RTr23card is left here, since `writes` and `reads` have ruled out every other name.
    return reportCard(RTr23card(port, track2, track3), track2, track3);
}
