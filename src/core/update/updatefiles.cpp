/*
 * Turns settings, server answers and names into the paths, URLs and texts of the online update,
 * with no changing state between calls. A base address goes through joinAddress to become a URL;
 * the bytes fetched from it go through parseVersionFile, and the callers then hand the same bytes,
 * unaltered, to writeFileAtomically as Ver.ini. Failure comes back as an invalid QUrl, an empty
 * optional or false, so a caller has to test each result before taking the next step.
 */
#include "core/update/updatefiles.h"

#include "core/settings/systemini.h"
#include "platform/data/database.h"
#include "platform/ini/inifile.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace tapbill::update {

QString programFolder()
{
    return Database::programFolder();
}

QString verIniPath()
{
    return QDir(programFolder()).filePath(u"Ver.ini"_s);
}

QString overIniPath()
{
    return QDir(programFolder()).filePath(u"OVer.ini"_s);
}

QString updaterPath()
{
#ifdef Q_OS_WIN
    return QDir(programFolder()).filePath(u"autoup.exe"_s);
#else
    return QDir(programFolder()).filePath(u"autoup"_s);
#endif
}

QString configuredBaseAddress()
{
    // Trimmed before the test, so a key holding only spaces counts as empty and gives the default.
    const QString address =
        systemIni()->readString(SettingsSection.toString(), SettingsKey.toString()).trimmed();
    return address.isEmpty() ? DefaultBaseAddress.toString() : address;
}

QUrl joinAddress(const QString &base, QStringView name)
{
    QString text = base.trimmed();
    if (text.isEmpty())
        return {};
    text.replace(u'\\', u'/');
    if (!text.contains(u"://"))
        text.prepend(u"http://");
    while (text.endsWith(u'/'))
        text.chop(1);

    QString file = name.toString();
    file.replace(u'\\', u'/');
    while (file.startsWith(u'/'))
        file.remove(0, 1);

    const QUrl url(text + u'/' + file, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return url;
}

bool isPlainFileName(const QString &name)
{
    if (name.trimmed().isEmpty() || name == u"." || name == u"..")
        return false;
    // The colon is refused too: on Windows it would introduce a drive or a named stream.
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool isVersionText(const QString &text)
{
    // One to four groups of at most nine digits: "1.56" passes, "1.2.3.4.5" and "v1.56" do not.
    static const QRegularExpression version(u"^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}$"_s);
    return version.match(text).hasMatch();
}

std::optional<VersionInfo> parseVersionFile(const QByteArray &content, const QString &defaultArchive)
{
    if (content.contains('\0'))
        return std::nullopt;
    // Read by the same rules as Ver.ini itself (the updater reads that file), from a copy aside, so that
    // nothing is written into the program folder for an answer that is not believed.
    QTemporaryFile copy;
    // The flush matters: IniFile is given only the file's name, so bytes still in the buffer would
    // be missed.
    if (!copy.open() || copy.write(content) != content.size() || !copy.flush())
        return std::nullopt;
    const IniFile ini(copy.fileName());
    VersionInfo info;
    info.version = ini.readString(u"sVer"_s, u"Ver"_s).trimmed();
    if (!isVersionText(info.version))
        return std::nullopt;
    info.archiveName = ini.readString(u"chis"_s, u"exerar"_s, defaultArchive).trimmed();
    return info;
}

bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return true;
    if (error)
        *error = u"无法保存文件：%1（%2）"_s.arg(QDir::toNativeSeparators(path), file.errorString());
    return false;
}

QString progressText(qint64 received, qint64 total)
{
    // Also keeps a zero total out of the division below. For 1536 of 4096 bytes the text gives 1K,
    // 4K and 37%.
    if (total <= 0)
        return u"已下载:%1K字节"_s.arg(received / 1024);
    return u"已下载:%1K字节,总共:%2K字节,约%3%"_s.arg(received / 1024).arg(total / 1024).arg(received * 100 / total);
}

} // namespace tapbill::update
