#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// The card writer of card issuing: track 2 of a magnetic card written through the card library
// (magcard). A write blocks until the card is swiped or the write is cancelled, so it never runs on the
// interface thread: the writer has a thread of its own and reports the library's result through
// cardWritten(). A cancelled write is reported too (normally -5; 1 when the card was written before
// the cancel reached the device, so that a written card is never left unrecorded).
//
// The card-issuing dialog reaches the library only through this interface; window tests put a fake
// behind it (setCardWriterFactory).

namespace tapbill {

class CardWriter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts writing `track2` on the reader at `port` ("COM3"); cardWritten() follows. A library that
    // cannot be loaded answers -1 (the port cannot be opened).
    virtual void startWrite(const QString &port, const QString &track2) = 0;
    // Cancels a waiting write through the library's cancel function; its result still follows.
    virtual void cancelWrite() = 0;
    virtual bool isWriting() const = 0;

signals:
    // 1 written; -1 the port cannot be opened; -4 the device answered its failure mark; -5 cancelled;
    // other negative values: a failure of the serial line (minus the system's error number) or a track
    // the library refused.
    void cardWritten(int result);
};

// The writer through the card library at `cardLibrary` (loaded when first used).
std::unique_ptr<CardWriter> libraryCardWriter(const QString &cardLibrary);

// What the card-issuing dialog uses: the library beside the program, unless a factory was set.
std::unique_ptr<CardWriter> makeCardWriter();
using CardWriterFactory = std::function<std::unique_ptr<CardWriter>()>;
// Replaces the writer the dialog gets (tests); an empty factory restores the library.
void setCardWriterFactory(CardWriterFactory factory);

} // namespace tapbill
