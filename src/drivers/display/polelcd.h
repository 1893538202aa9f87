/*
 * polelcd: the customer display at a service counter, on a serial port.
 *
 * Every call opens the port (9600 baud, 8 data bits, no parity, 1 stop bit), sends one command frame,
 * closes the port and returns. Nothing is read back from the display and nothing is kept between calls,
 * so the functions may be called from any thread; a call blocks its thread until the frame is written
 * (each byte waits at most one second for the line).
 *
 * Port numbers: port n is the device /dev/ttyS<n-1>; when the environment variable TAPBILL_COM_DIR names
 * a folder, it is <folder>/COM<n> (a symbolic link to, for example, /dev/ttyUSB0). The port is opened
 * exclusively: a port held by another program or another call gives LCD_PORT_FAILURE.
 *
 * 16-bit arguments are taken as signed 16-bit values; a numeric argument is sent as its low 8 bits.
 */
#ifndef TAPBILL_POLELCD_H
#define TAPBILL_POLELCD_H

#define POLELCD_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

enum {
    LCD_OK = 0,            /* the port opened and the whole frame was written */
    LCD_PORT_FAILURE = -1, /* the port cannot be opened or configured, or the line stopped taking bytes */
    LCD_FILE_FAILURE = -2, /* bitmap functions: the file cannot be opened or read; the port is not opened */
    LCD_BAD_BITMAP = -3,   /* bitmap functions: not a 1-bit bitmap with its pixels at byte 62 */
    LCD_TEXT_REFUSED = -4  /* LcdDisplay: no text, or longer than LCD_MAX_TEXT bytes; nothing is sent */
};

/* The longest text LcdDisplay sends, in bytes of the caller's code page (GB2312 at the counter). */
#define LCD_MAX_TEXT 252

/* Picture size argument of the bitmap functions: 4 for 240 x 128 pixels, any other value 240 x 64. */
#define LCD_PICTURE_240X128 4

POLELCD_API int LcdClearScreen(short port);                           /* ~B~ */
POLELCD_API int LcdStart(short port);                                 /* ~I~ */
POLELCD_API int LcdReset(short port);                                 /* ~R~ */
POLELCD_API int LcdReadVer(short port);                               /* ~N~, no answer is read */
POLELCD_API int LcdDisplay(short port, const char *text);             /* ~S text ~, text sent unchanged */
POLELCD_API int LcdSetFontSize(short port, short size);               /* ~F size ~; 16, 20, else 32 */
POLELCD_API int LcdClearRow(short port, short row);                   /* ~C row ~ */
POLELCD_API int LcdDemo(short port, short mode);                      /* ~D mode ~; 100, else 2 */
POLELCD_API int LcdReadBmp(short port, short number);                 /* ~Q number ~, no answer is read */
POLELCD_API int LcdSetOverTime(short port, short time);               /* ~T time ~ */
POLELCD_API int LcdGoTo(short port, short x, short y);                /* ~L x y ~ */
POLELCD_API int LcdShowBmpNum(short port, short first, short second); /* ~U first second ~ */

/*
 * Pictures: a Windows bitmap of 1 bit per pixel with its pixel data at byte 62 and rows of 32 bytes,
 * 240 pixels wide. The display gets 30 bytes per row, top row first, every byte inverted.
 *   LcdDisplayBMP:  ~W picture ~
 *   LcdDownLoadBMP: ~Y number picture ~
 * Results LCD_OK, LCD_PORT_FAILURE, LCD_FILE_FAILURE, LCD_BAD_BITMAP; the file is checked before the
 * port is touched.
 */
POLELCD_API short LcdDisplayBMP(short port, const char *fileName, short pictureSize);
POLELCD_API short LcdDownLoadBMP(short port, short number, const char *fileName, short pictureSize);

#ifdef __cplusplus
}
#endif

#endif
