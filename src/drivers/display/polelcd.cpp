#include "drivers/display/polelcd.h"

#include "drivers/common/serialport.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

using tapbill::serial::SerialPort;

namespace {

using Frame = std::vector<unsigned char>;

unsigned char low8(short value)
{
    return static_cast<unsigned char>(value & 0xFF);
}

int send(short port, const Frame &frame)
{
    SerialPort line;
    line.setParams(tapbill::serial::comPortPath(port), 9600, 'N', '8', '1');
    if (!line.open())
        return LCD_PORT_FAILURE;
    const int written = line.writeBlock(frame.data(), int(frame.size()));
    line.close();
    return written == int(frame.size()) ? LCD_OK : LCD_PORT_FAILURE;
}

int sendCommand(short port, char command)
{
    return send(port, Frame { '~', static_cast<unsigned char>(command), '~' });
}

int sendCommand(short port, char command, short value)
{
    return send(port, Frame { '~', static_cast<unsigned char>(command), low8(value), '~' });
}

int sendCommand(short port, char command, short first, short second)
{
    return send(port, Frame { '~', static_cast<unsigned char>(command), low8(first), low8(second), '~' });
}

constexpr int kPixelOffset = 62;
constexpr int kStoredRowBytes = 32;
constexpr int kDisplayRowBytes = 30;

unsigned readLe(const unsigned char *bytes, int count)
{
    unsigned value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// Reads the bitmap and appends the display's picture to the frame. The file is read only as far as the
// chosen picture reaches; a shorter file counts as padded with zeros.
int appendPicture(const char *fileName, short pictureSize, Frame &frame)
{
    const int rows = pictureSize == LCD_PICTURE_240X128 ? 128 : 64;
    const std::size_t readLimit = rows == 128 ? 4220 : 2110;
    std::array<unsigned char, 4500> file {};

    if (!fileName)
        return LCD_FILE_FAILURE;
    std::FILE *f = std::fopen(fileName, "rb");
    if (!f)
        return LCD_FILE_FAILURE;
    std::fread(file.data(), 1, readLimit, f);
    const bool failed = std::ferror(f) != 0; // a folder opens but cannot be read
    std::fclose(f);
    if (failed)
        return LCD_FILE_FAILURE;

    // The whole offset and depth fields are tested, not only their low bytes: an offset of 318 is not 62.
    if (file[0] != 'B' || file[1] != 'M' || readLe(&file[10], 4) != kPixelOffset || readLe(&file[28], 2) != 1)
        return LCD_BAD_BITMAP;

    // Bitmaps store the bottom row first; the display wants the top row first and lit pixels as 1.
    for (int r = 1; r <= rows; ++r) {
        const unsigned char *row = &file[std::size_t(kPixelOffset + (rows - r) * kStoredRowBytes)];
        for (int i = 0; i < kDisplayRowBytes; ++i)
            frame.push_back(static_cast<unsigned char>(~row[i]));
    }
    return LCD_OK;
}

short sendPicture(short port, const char *fileName, short pictureSize, Frame frame)
{
    const int rc = appendPicture(fileName, pictureSize, frame);
    if (rc != LCD_OK)
        return short(rc);
    frame.push_back('~');
    return short(send(port, frame));
}

} // namespace

extern "C" {

int LcdClearScreen(short port)
{
    return sendCommand(port, 'B');
}

int LcdStart(short port)
{
    return sendCommand(port, 'I');
}

int LcdReset(short port)
{
    return sendCommand(port, 'R');
}

int LcdReadVer(short port)
{
    return sendCommand(port, 'N');
}

int LcdDisplay(short port, const char *text)
{
    if (!text)
        return LCD_TEXT_REFUSED;
    // Refused rather than cut: cutting could split a two-byte character and show a wrong one.
    const std::size_t length = ::strnlen(text, LCD_MAX_TEXT + 1);
    if (length > LCD_MAX_TEXT)
        return LCD_TEXT_REFUSED;
    Frame frame { '~', 'S' };
    frame.insert(frame.end(), text, text + length);
    frame.push_back('~');
    return send(port, frame);
}

int LcdSetFontSize(short port, short size)
{
    return sendCommand(port, 'F', short(size == 16 || size == 20 ? size : 32));
}

int LcdClearRow(short port, short row)
{
    return sendCommand(port, 'C', row);
}

int LcdDemo(short port, short mode)
{
    return sendCommand(port, 'D', short(mode == 100 ? 100 : 2));
}

int LcdReadBmp(short port, short number)
{
    return sendCommand(port, 'Q', number);
}

int LcdSetOverTime(short port, short time)
{
    return sendCommand(port, 'T', time);
}

int LcdGoTo(short port, short x, short y)
{
    return sendCommand(port, 'L', x, y);
}

int LcdShowBmpNum(short port, short first, short second)
{
    return sendCommand(port, 'U', first, second);
}

short LcdDisplayBMP(short port, const char *fileName, short pictureSize)
{
    return sendPicture(port, fileName, pictureSize, Frame { '~', 'W' });
}

short LcdDownLoadBMP(short port, short number, const char *fileName, short pictureSize)
{
    return sendPicture(port, fileName, pictureSize, Frame { '~', 'Y', low8(number) });
}

} // extern "C"
