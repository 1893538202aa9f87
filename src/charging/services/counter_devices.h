#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// The counter's two devices: the customer display (library polelcd) and the magnetic-card reader
// (library magcard). Their calls block until the device answers (a card read until a card is swiped), so
// they never run on the interface thread: each device has a worker thread that makes its calls in the
// order they were asked for. A card read reports its result through cardRead(); a read that was
// cancelled reports nothing (the counter acts on the cancel itself).
//
// The counter reaches the devices only through this interface; window tests put a fake behind it
// (setCounterDevicesFactory).

namespace tapbill {

class CounterDevices : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Clears the display on COM `port`, sets the font size 20 and shows `text` (cut to what the display
    // takes, see displayBytes). Results are ignored.
    virtual void showText(int port, const QString &text) = 0;
    // Clears the display.
    virtual void clearScreen(int port) = 0;

    // Starts reading track 2 of a card on `port` ("COM3"); cardRead() follows once a card was swiped or
    // the reader failed. A library that cannot be loaded answers -1 (the port cannot be opened).
    virtual void startCardRead(const QString &port) = 0;
    // Cancels a waiting read (the library's cancel); its result is not reported.
    virtual void cancelCardRead() = 0;
    virtual bool isReading() const = 0;

signals:
    // 1: `track2` holds the card's number (trimmed); -4 the reader reported a failed read; -1 the port
    // cannot be opened; other negative values: other failures.
    void cardRead(int result, const QString &track2);
};

// The text as the display takes it: GB2312 bytes, at most 252, never ending in half a character.
QByteArray displayBytes(const QString &text);

// The devices through the two libraries at the given paths (loaded when first used).
std::unique_ptr<CounterDevices> libraryCounterDevices(const QString &displayLibrary, const QString &cardLibrary);
// The libraries beside the program (libpolelcd.so, libmagcard.so in its folder).
QString programLibraryPath(const QString &name);

// What the counter window uses: libraryCounterDevices() beside the program, unless a factory was set.
std::unique_ptr<CounterDevices> makeCounterDevices();
using CounterDevicesFactory = std::function<std::unique_ptr<CounterDevices>()>;
// Replaces the devices the counter gets (tests); an empty factory restores the libraries.
void setCounterDevicesFactory(CounterDevicesFactory factory);

} // namespace tapbill
