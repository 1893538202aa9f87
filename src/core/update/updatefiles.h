#pragma once

// Names, addresses and files of the online update: what the start-up check and the update window share.
// No widgets here.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace tapbill {

// The version file's name on the update server, as the servers publish it (the backslash included).
inline constexpr QStringView VersionFileName = u"\\mervik6_Ver.txt";

namespace update {

// The server's version text is compared with AppVersion() (core/startup/version.h), exactly, as text.
// Only a file that names a version is believed: an empty file, an error page or anything else without
// one offers no update.

// What the update server may send and how long it may take. A version file is a few lines; an archive
// holds the program. A stalled transfer is given up earlier (TransferStallMs) than a slow one.
inline constexpr qint64 MaxVersionFileBytes = 64 * 1024;
inline constexpr int VersionFileTimeoutMs = 30000;
inline constexpr qint64 MaxArchiveBytes = qint64(512) * 1024 * 1024;
inline constexpr int ArchiveTimeoutMs = 60 * 60 * 1000;
inline constexpr int TransferStallMs = 30000;

// The built-in update base address, used when System.ini names none (section `port`, key `updateurl`,
// beside the other keys of that section).
inline constexpr QStringView DefaultBaseAddress = u"http://localhost/tapbill/update/";
inline constexpr QStringView SettingsSection = u"port";
inline constexpr QStringView SettingsKey = u"updateurl";

// The update base address of this workstation: System.ini `port`/`updateurl` in the program folder, or
// DefaultBaseAddress when the key is missing or empty.
QString configuredBaseAddress();

// The address of `name` below `base`. A backslash in the name is a path separator (the servers were
// Windows machines, where "\" and "/" mean the same), and exactly one "/" stands between the base and
// the name whether or not the base ends in "/" or the name starts with a separator. A base without a
// scheme is taken as http. Returns an invalid QUrl for a base that is not a usable http(s) address.
QUrl joinAddress(const QString &base, QStringView name);

// The program folder (where Ver.ini, OVer.ini, the archive and the updater live).
QString programFolder();
QString verIniPath();  // the downloaded version file
QString overIniPath(); // the installation's list of alternative addresses
// The outside updater beside the program: autoup.exe on Windows, autoup elsewhere.
QString updaterPath();

// True when `name` may be used as a file name in the program folder: not empty, no path separators,
// not "." or "..", no control characters. The archive name comes from the server and must not be able
// to write anywhere else.
bool isPlainFileName(const QString &name);

// What a downloaded version file says.
struct VersionInfo
{
    QString version;     // sVer/Ver
    QString archiveName; // chis/exerar, the base name of the update archive (without ".rar")
};
// True for a version as the servers publish them: groups of digits joined by dots ("1.56").
bool isVersionText(const QString &text);
// Reads a version file as the server sent it (Ver.ini's layout, read as Ver.ini is read); nothing when
// it names no version: sVer/Ver missing or not a version, or bytes that are no text at all.
// `defaultArchive` stands when chis/exerar is missing.
std::optional<VersionInfo> parseVersionFile(const QByteArray &content, const QString &defaultArchive = {});

// Writes `data` to `path` through a file written aside and renamed, so the file is complete or absent.
// On failure returns false and sets `error` to a message for the operator.
bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr);

// The status text of a running download. With a known total:
// "已下载:<K>K字节,总共:<K>K字节,约<p>%" (whole-number divisions); with an unknown total, only the part
// that is known.
QString progressText(qint64 received, qint64 total);

// Messages of the update window.
inline constexpr QStringView MsgCheckFailed = u"升级文件检测失败!";
inline constexpr QStringView MsgChangeAddress = u"请更换升级网络地址!";
inline constexpr QStringView MsgUpToDate = u"已经是最新版本,不用升级!";
inline constexpr QStringView MsgMustDownload = u"应下载升级新版文件!!!";
inline constexpr QStringView MsgDownloading = u"开始下载 请稍等...";
inline constexpr QStringView MsgDownloaded = u"下载成功";
inline constexpr QStringView MsgLengthUnknown = u"文件检测失败,请检查下载地址!";
inline constexpr QStringView MsgAskUpdate = u"软件有新版本，现在就升级软件吗？";

} // namespace update
} // namespace tapbill
