/*
 * Carries files to and from a handheld terminal, and turns port, baud and result texts into the
 * numbers a transfer uses and back. openHandheldTerminal makes a new terminal for each caller: the
 * installed factory comes first, then a driver library, then a folder tree with one sub-folder per
 * port. A transfer answers with an int code, which transferResultText puts into words. The folder
 * terminal checks the call itself, while the driver terminal passes it on and hands back the
 * driver's own code.
 */
#include "platform/outside/handheldterminal.h"

#include "platform/data/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>
#include <QSaveFile>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace tapbill {

// The list is indexed by the negated code, so its order must not change: -5 reads entry 5, the
// wrong-baud text, and -16 the last of the 17. Positive codes and DriverMissing (-100) fall
// outside it and get the general failure text.
QString transferResultText(int code)
{
    static const QStringList texts{
        u"通信成功"_s,       u"通讯超时"_s,     u"链路错误"_s,       u"数据包过长"_s, u"通讯口未打开"_s,
        u"非法波特率"_s,     u"通讯被取消"_s,   u"外部文件名不匹配"_s, u"外部文件未打开"_s,
        u"外部文件被截断"_s, u"外部文件已经被打开"_s, u"非法文件名"_s, u"打开通讯口错误"_s, u"错误"_s,
        u"读文件错误"_s,     u"写文件错误"_s,   u"请输入原文件名"_s};
    if (code <= 0 && -code < texts.size())
        return texts.at(-code);
    return u"下载抄表机数据失败"_s;
}

int terminalPortIndex(const QString &portText)
{
    static const QStringList ports{u"COM1"_s, u"COM2"_s, u"COM3"_s, u"COM4"_s};
    const qsizetype i = ports.indexOf(portText);
    return i < 0 ? 0 : int(i);
}

const QList<int> &terminalBaudRates()
{
    static const QList<int> rates{9600, 19200, 38400, 57600};
    return rates;
}

QStringList terminalBaudTexts()
{
    QStringList texts;
    for (int r : terminalBaudRates())
        texts.append(QString::number(r));
    return texts;
}

// Blanks around the text are ignored; `baud` may be null and keeps its value when the text is no
// number. The rate is not looked up in the list: "1200" gives true, and the folder terminal then
// answers InvalidBaud.
bool terminalBaud(const QString &baudText, int *baud)
{
    bool ok = false;
    const int value = baudText.trimmed().toInt(&ok);
    if (ok && baud)
        *baud = value;
    return ok;
}

// --- the folder terminal ---

FolderTerminal::FolderTerminal(const QString &root) : m_root(root) {}

QString FolderTerminal::portFolder(int port) const
{
    return QDir(m_root).filePath(u"COM%1"_s.arg(port + 1));
}

namespace {

// Copies `from` to `to` whole: written aside and renamed, so a reader never sees half a file.
int copyWhole(const QString &from, const QString &to, int missingCode)
{
    QFile in(from);
    // Asked before opening, because a missing source has its own code per direction: ReadError
    // when sending, FileNotOpen when receiving.
    if (!in.exists())
        return missingCode;
    if (!in.open(QIODevice::ReadOnly))
        return TransferCode::ReadError;
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return TransferCode::WriteError;
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 16);
        if (block.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return TransferCode::ReadError;
        }
        if (out.write(block) != block.size()) {
            out.cancelWriting();
            return TransferCode::WriteError;
        }
    }
    // Catches a read error that also ended the loop; without it a shortened copy would be
    // committed.
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return TransferCode::ReadError;
    }
    return out.commit() ? TransferCode::Ok : TransferCode::WriteError;
}

// Accepts only a name that stands directly in the port's folder: separators of either kind, "."
// and "..", and blanks at the ends are refused.
bool plainFileName(const QString &name)
{
    const QString n = name.trimmed();
    return !n.isEmpty() && n == name && !n.contains(u'/') && !n.contains(u'\\') && n != u"."_s && n != u".."_s;
}

} // namespace

int FolderTerminal::transfer(const TransferCall &call)
{
    if (!terminalBaudRates().contains(call.baud))
        return TransferCode::InvalidBaud;
    if (call.localPath.trimmed().isEmpty())
        return TransferCode::NoSourceName;
    if (!plainFileName(call.terminalName))
        return TransferCode::BadFileName;
    const QString folder = portFolder(call.port);
    // Port 0 is COM1 and port 3 is COM4. The folder has to exist already; it is not created here,
    // so a missing one reads as a port that does not open.
    if (call.port < 0 || call.port > 3 || !QFileInfo(folder).isDir())
        return TransferCode::PortOpenError;
    const QString remote = QDir(folder).filePath(call.terminalName);
    if (call.direction == TransferDirection::Send)
        return copyWhole(call.localPath, remote, TransferCode::ReadError);
    return copyWhole(remote, call.localPath, TransferCode::FileNotOpen);
}

// --- a driver library ---

DriverLibraryTerminal::DriverLibraryTerminal(const QString &libraryPath) : m_path(libraryPath) {}

int DriverLibraryTerminal::transfer(const TransferCall &call)
{
    using Function = int (*)(const char *, const char *, int, int, int);
    // Cleared first, so that detail() never tells of an earlier call's failure.
    m_detail.clear();
    QLibrary library(m_path);
    if (!library.load()) {
        m_detail = u"抄表机驱动程序 %1 不能加载：%2"_s.arg(m_path, library.errorString());
        return TransferCode::DriverMissing;
    }
    const char *name = call.direction == TransferDirection::Send ? "ExFPut" : "ExFGet";
    auto function = reinterpret_cast<Function>(library.resolve(name));
    if (!function) {
        m_detail = u"抄表机驱动程序 %1 没有 %2"_s.arg(m_path, QString::fromLatin1(name));
        return TransferCode::DriverMissing;
    }
    // Both byte arrays are named locals because the driver gets bare pointers into them, which
    // must stay valid until it returns.
    const QByteArray local = QFile::encodeName(QDir::toNativeSeparators(call.localPath));
    const QByteArray remote = call.terminalName.toLocal8Bit();
    // The library stays loaded: a driver may keep threads or a port of its own alive.
    return function(local.constData(), remote.constData(), call.port, call.baud, 0);
}

// --- the installation's choice ---

namespace {

QMutex g_factoryMutex;
HandheldTerminalFactory &factoryOverride()
{
    static HandheldTerminalFactory factory;
    return factory;
}

} // namespace

QString terminalSettingsFile()
{
    return QDir(Database::programFolder()).filePath(u"terminal.ini"_s);
}

QString defaultTerminalFolder()
{
    return QDir(Database::programFolder()).filePath(u"handheld"_s);
}

void setHandheldTerminalFactory(HandheldTerminalFactory factory)
{
    QMutexLocker lock(&g_factoryMutex);
    factoryOverride() = std::move(factory);
}

std::unique_ptr<HandheldTerminal> openHandheldTerminal()
{
    {
        QMutexLocker lock(&g_factoryMutex);
        // The factory runs with the mutex held, so it must not call openHandheldTerminal or
        // setHandheldTerminalFactory itself: the mutex is not recursive and would deadlock.
        if (factoryOverride())
            return factoryOverride()();
    }
    const QSettings settings(terminalSettingsFile(), QSettings::IniFormat);
    const QString driver = settings.value(u"terminal/driver"_s).toString().trimmed();
    // A driver wins over a folder setting. Relative paths start at the program's folder, not the
    // working directory; absolute ones stay as they are.
    if (!driver.isEmpty())
        return std::make_unique<DriverLibraryTerminal>(
            QDir(Database::programFolder()).absoluteFilePath(driver));
    QString folder = settings.value(u"terminal/folder"_s).toString().trimmed();
    folder = folder.isEmpty() ? defaultTerminalFolder() : QDir(Database::programFolder()).absoluteFilePath(folder);
    return std::make_unique<FolderTerminal>(folder);
}

} // namespace tapbill
