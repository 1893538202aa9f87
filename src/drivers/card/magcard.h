/*
 * magcard: writes and reads tracks 2 and 3 of magnetic-stripe cards through a card reader/writer on a
 * serial port (9600 baud, 8 data bits, no parity, 1 stop bit).
 *
 * Every call opens the port, sends one command, waits until a card is swiped and the device's answer has
 * ended (100 ms of silence after a write command, 200 ms after a read command), closes the port and
 * returns. There is no limit on the wait for the first answer byte: a call that waits for a swipe blocks
 * its thread until the card comes or CancelCard() is called from another thread. Nothing is kept
 * between calls.
 *
 * Port text: "COM1" with its fourth character replaced by the fourth character of the text, so "COM3"
 * opens port 3 and only ports 1 to 9 can be named this way ("COM12" opens port 1); a text that starts
 * with '/' is taken as a device path. Port n is the device /dev/ttyS<n-1>, or <folder>/COM<n> when the
 * environment variable TAPBILL_COM_DIR names a folder. The port is opened exclusively.
 *
 * Output buffers: every reader writes at most MAGCARD_BUFFER_SIZE bytes (the track text and its
 * terminating zero) into each output buffer, and only when it returns MAGCARD_OK. A caller that cannot
 * bound the track text passes buffers of MAGCARD_BUFFER_SIZE bytes.
 */
#ifndef TAPBILL_MAGCARD_H
#define TAPBILL_MAGCARD_H

#define MAGCARD_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

enum {
    MAGCARD_OK = 1,              /* done; readers: the output buffers are filled */
    MAGCARD_PORT_FAILURE = -1,   /* the port cannot be opened (no such device, held by another user) */
    MAGCARD_NO_STATUS = -2,      /* readers: the answer held neither the success nor the failure mark */
    MAGCARD_REFUSED = -3,        /* a track text too long for the command, or a missing argument;
                                    nothing was sent and the port was not opened */
    MAGCARD_DEVICE_FAILURE = -4, /* the device answered with its failure mark */
    MAGCARD_CANCELLED = -5       /* CancelCard() was called while the call was in progress */
};
/*
 * Any other negative result is a failure of the serial line after the port was opened: minus the
 * system's error number (for example -25 when the device is no serial line). Error numbers 1 to 5,
 * which would read as one of the results above, are given as -(1000 + number): a line that went away
 * reads -1005 (EIO), never as a cancel.
 */
#define MAGCARD_SYSTEM_ERROR_BASE 1000

/* Bytes each reader may write into each output buffer, terminating zero included. */
#define MAGCARD_BUFFER_SIZE 300

/* The longest track texts a write command holds. */
#define MAGCARD_MAX_TRACK2 294  /* WTr2card */
#define MAGCARD_MAX_TRACK3 293  /* WTr3card */
#define MAGCARD_MAX_TRACK23 293 /* WTr23card: both texts together */

/* Writers: MAGCARD_OK also when the answer carries no status mark. */
MAGCARD_API int WTr2card(const char *port, const char *track2);
MAGCARD_API int WTr3card(const char *port, const char *track3);
MAGCARD_API int WTr23card(const char *port, const char *track2, const char *track3);

/* Readers: each output buffer must hold MAGCARD_BUFFER_SIZE bytes. */
MAGCARD_API int RTr2card(const char *port, char *track2);
MAGCARD_API int RTr3card(const char *port, char *track3);
MAGCARD_API int RTr23card(const char *port, char *track2, char *track3);

/*
 * Cancels every card call in progress in this process, wherever it is (sending its command or waiting
 * for the answer): the device gets its cancel command and the call returns MAGCARD_CANCELLED without
 * touching its output buffers. Calls that start afterwards are not affected. This is what the counter
 * calls, from another thread, when the operator presses Esc. Safe to call at any time, also from a
 * signal handler; returns MAGCARD_OK.
 */
MAGCARD_API int CancelCard(void);

#ifdef __cplusplus
}
#endif

#endif
