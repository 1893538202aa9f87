#pragma once

// The handheld reading terminals behind one interface: a file is sent to a terminal on a port, or a
// terminal's table received into a local file, and the answer is one of the terminal driver's result
// codes (0 success, -1 ... -16 the failures the driver names, anything else an unknown failure).
//
// Which terminal stands behind it is the installation's choice, made in `terminal.ini` beside the
// program (section [terminal]): `driver=` the path of a terminal driver library exporting ExFPut and
// ExFGet; without a driver, the folder terminal under `folder=` (default `handheld` beside the
// program), where each port is a sub-folder COM1 ... COM4.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tapbill {

enum class TransferDirection { Send, Receive };

struct TransferCall
{
    TransferDirection direction = TransferDirection::Send;
    QString localPath;    // the full path of the local dBase file
    QString terminalName; // the table's name on the terminal
    int port = 0;         // 0 ... 3 for COM1 ... COM4
    int baud = 0;
};

// The driver's result codes that the windows name.
namespace TransferCode {
constexpr int Ok = 0;
constexpr int InvalidBaud = -5;
constexpr int FileNotOpen = -8;
constexpr int BadFileName = -11;
constexpr int PortOpenError = -12;
constexpr int ReadError = -14;
constexpr int WriteError = -15;
constexpr int NoSourceName = -16;
// Not the driver's: the driver library could not be loaded or lacks a function.
constexpr int DriverMissing = -100;
} // namespace TransferCode

// The text of a result code, as the status bar and the information box show it.
QString transferResultText(int code);
// "COM1" ... "COM4" give 0 ... 3; any other text gives 0.
int terminalPortIndex(const QString &portText);
// The baud rates a terminal speaks.
const QList<int> &terminalBaudRates();
QStringList terminalBaudTexts();
// The rate of a baud text; false when the text is no number.
bool terminalBaud(const QString &baudText, int *baud);

class HandheldTerminal
{
public:
    virtual ~HandheldTerminal() = default;
    // Runs the transfer to its end; may be called off the interface thread.
    virtual int transfer(const TransferCall &call) = 0;
    // What went wrong beyond the code (a driver that did not load), empty otherwise.
    virtual QString detail() const { return {}; }
};

// The folder terminal: sending copies the local file into the port's folder under the terminal-side
// name, receiving copies it back; a file is written aside and put in place whole.
class FolderTerminal : public HandheldTerminal
{
public:
    explicit FolderTerminal(const QString &root);
    int transfer(const TransferCall &call) override;
    QString root() const { return m_root; }
    // The folder of a port index.
    QString portFolder(int port) const;

private:
    QString m_root;
};

// A terminal driver library exporting ExFPut and ExFGet (local file, terminal-side name, port index,
// baud rate, 0 → result code).
class DriverLibraryTerminal : public HandheldTerminal
{
public:
    explicit DriverLibraryTerminal(const QString &libraryPath);
    int transfer(const TransferCall &call) override;
    QString detail() const override { return m_detail; }

private:
    QString m_path;
    QString m_detail;
};

// The terminal the installation chose (see above), or the one a test put in its place.
std::unique_ptr<HandheldTerminal> openHandheldTerminal();
using HandheldTerminalFactory = std::function<std::unique_ptr<HandheldTerminal>()>;
// Replaces the installation's choice (tests); an empty factory restores it.
void setHandheldTerminalFactory(HandheldTerminalFactory factory);
// The settings file and the folder terminal's default root.
QString terminalSettingsFile();
QString defaultTerminalFolder();

} // namespace tapbill
