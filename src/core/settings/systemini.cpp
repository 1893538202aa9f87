/*
 * Connects System.ini with the process-wide workstation settings. LoadSystemIni opens or reloads
 * the file and fills the globals, while LoadDatabaseSettings refreshes only the connection values.
 * SaveDatabaseSettings checks all values, writes them in one batch and only then updates the
 * globals. All of them share the current file handle, which is replaced when the program folder
 * gives a different path.
 */
#include "core/settings/systemini.h"

#include "core/settings/scrambler.h"
#include "platform/data/database.h"
#include "platform/ini/inifile.h"
#include "platform/text/gbk.h"

#include <QDir>

#include <memory>
#include <vector>

namespace tapbill {

QString DbServerName;
QString DbDatabaseName;
QString DbUserName;
QString DbPassword;
QString DbLoginMode;
QString OperatorCode;
QString ImeName;
QString CardReaderPort;
int DisplayPortNo = 1;
QString CardChargingFlag;
QString AutoIssueCardFlag;
QString AppNamePrefix;
QString AutoUpdateFlag;
QString MergedPrintFlag;
IniFile *SystemIniFile = nullptr;
QString SystemIniPath;

namespace {

// Every handle LoadSystemIni() ever opened. Code may hold the pointer it was given, so a replaced
// handle is kept (it is small) rather than freed under that code.
std::vector<std::unique_ptr<IniFile>> &handles()
{
    // Growing the vector moves the unique_ptrs, not the IniFile objects, so raw pointers handed
    // out earlier stay valid.
    static std::vector<std::unique_ptr<IniFile>> h;
    return h;
}

void openHandle()
{
    SystemIniPath = QDir(Database::programFolder()).filePath(sysini::FileName);
    // An unchanged path reloads the same object, so holders of the pointer see the new content
    // too; only a different path adds a handle.
    if (SystemIniFile && SystemIniFile->path() == SystemIniPath) {
        SystemIniFile->reload();
        return;
    }
    handles().push_back(std::make_unique<IniFile>(SystemIniPath));
    SystemIniFile = handles().back().get();
}

// Pairs a key name in the file with the global it fills. Both members refer to objects owned
// elsewhere, so an entry must not outlive them.
struct ConnectionKey
{
    const QString &name;
    QString *global;
};

// The order server, database, user, password is a contract: SaveDatabaseSettings matches its
// values to these entries by index.
QList<ConnectionKey> connectionKeys()
{
    return {{sysini::KeyServerName, &DbServerName},
            {sysini::KeyDatabaseName, &DbDatabaseName},
            {sysini::KeyUserName, &DbUserName},
            {sysini::KeyPassword, &DbPassword}};
}

// Key names are scrambled as well as values. The result depends only on name and key, so reading
// finds the entry that saving wrote.
QByteArray scrambledName(const QString &name)
{
    return scrambleText(name, SettingsScrambleKey);
}

void readDatabaseSection(const IniFile &ini)
{
    // Only the exact "Y" means scrambled: "y" reads the keys plainly.
    const bool scrambled = ini.readString(sysini::SecDatabase, sysini::KeyJmbj) == sysini::ScrambledMark;
    // The section name stays plain GBK even when the keys inside it are scrambled.
    const QByteArray section = toGbk(sysini::SecDatabase);
    for (const ConnectionKey &k : connectionKeys()) {
        if (scrambled)
            *k.global = unscrambleText(ini.readBytes(section, scrambledName(k.name)), SettingsScrambleKey);
        else
            *k.global = ini.readString(sysini::SecDatabase, k.name);
    }
    // The login mode is read plainly in both cases, because saving never scrambles it.
    DbLoginMode = ini.readString(sysini::SecDatabase, sysini::KeyLogfs);
}

} // namespace

namespace sysini {

// The table of known entries and their defaults, which defaultValue() searches. A default given
// here takes effect only for reads through sysini::read().
const QList<Entry> &layout()
{
    static const QList<Entry> entries{
        {SecDatabase, KeyJmbj, {}},
        {SecDatabase, KeyServerName, {}},
        {SecDatabase, KeyDatabaseName, {}},
        {SecDatabase, KeyUserName, {}},
        {SecDatabase, KeyPassword, {}},
        {SecDatabase, KeyLogfs, {}},
        {SecUserDesktop, KeyUserId, {}},
        {SecUserDesktop, KeyMainFile, {}},
        {SecUserDesktop, KeyMainFileFlag, {}},
        {SecUserDesktop, KeyImeName, {}},
        {SecPort, KeyCardReaderPort, {}},
        {SecPort, KeyDisplayPort, {}},
        {SecPort, KeyCardCharging, {}},
        {SecPort, KeyAutoIssueCard, {}},
        {SecPort, KeyAppName, {}},
        {SecPort, KeyAutoUpdate, QStringLiteral("1")},
        {SecPort, KeyMergedPrint, QStringLiteral("0")},
        {SecPort, KeyInvoiceCode, {}},
        {SecCBset, KeyNoReadingCheck, {}},
        {SecSFXX, KeyCollectorName, {}},
        {SecDX, KeyMessageStart, {}},
        {SecDX, KeyMessageEnd, {}},
        {SecDX, KeyMessageName, QStringLiteral("1")},
        {SecDX, KeyMessageCode, QStringLiteral("1")},
        {SecDX, KeyMessageMonth, QStringLiteral("1")},
    };
    return entries;
}

QString defaultValue(const QString &section, const QString &key)
{
    for (const Entry &e : layout()) {
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 && e.key.compare(key, Qt::CaseInsensitive) == 0)
            return e.defaultValue;
    }
    // A pair that is not in the layout has an empty default, just like a listed entry without one.
    return {};
}

QString read(const QString &section, const QString &key)
{
    return systemIni()->readString(section, key, defaultValue(section, key));
}

} // namespace sysini

// Turns a port name into its number: "COM3" is at index 2 and gives 3. Unknown text, such as
// "com3" or an empty string, returns `current`.
int DisplayPortNumber(const QString &text, int current)
{
    // Exact and case-sensitive, as the counter has always read it.
    static const QStringList ports{QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                                   QStringLiteral("COM4")};
    const qsizetype i = ports.indexOf(text);
    return i < 0 ? current : int(i) + 1;
}

IniFile *systemIni()
{
    // The path is compared on every call, so a changed program folder opens the matching file.
    // With an unchanged path the handle is returned without a reload.
    if (!SystemIniFile || SystemIniFile->path() != QDir(Database::programFolder()).filePath(sysini::FileName))
        openHandle();
    return SystemIniFile;
}

void LoadSystemIni()
{
    // This must come first: it guarantees a non-null handle and rereads a file that is already
    // open, so the values below are current.
    openHandle();
    const IniFile &ini = *SystemIniFile;
    readDatabaseSection(ini);

    OperatorCode = ini.readString(sysini::SecUserDesktop, sysini::KeyUserId);
    // mainfile and mainfilebj of this section act on nothing: the main window's picture comes from the
    // registry once connected.
    ImeName = ini.readString(sysini::SecUserDesktop, sysini::KeyImeName);

    CardReaderPort = sysini::read(sysini::SecPort, sysini::KeyCardReaderPort);
    // The present number is passed as the fallback, so an unrecognised entry keeps the port from
    // an earlier load, or the initial 1.
    DisplayPortNo = DisplayPortNumber(sysini::read(sysini::SecPort, sysini::KeyDisplayPort), DisplayPortNo);
    CardChargingFlag = sysini::read(sysini::SecPort, sysini::KeyCardCharging);
    AutoIssueCardFlag = sysini::read(sysini::SecPort, sysini::KeyAutoIssueCard);
    AppNamePrefix = sysini::read(sysini::SecPort, sysini::KeyAppName);
    AutoUpdateFlag = sysini::read(sysini::SecPort, sysini::KeyAutoUpdate);
    MergedPrintFlag = sysini::read(sysini::SecPort, sysini::KeyMergedPrint);
}

// Refreshes only the connection globals and the login mode. It forces no reload when the handle
// already matches the path, unlike LoadSystemIni.
void LoadDatabaseSettings()
{
    readDatabaseSection(*systemIni());
}

SaveResult SaveDatabaseSettings(const DatabaseSettings &settings, QString *field)
{
    // Same order as connectionKeys(); the loops below pair both lists by index.
    const QString values[] = {settings.server, settings.database, settings.user, settings.password};
    const QList<ConnectionKey> keys = connectionKeys();
    const QByteArray section = toGbk(sysini::SecDatabase);
    QList<IniChange> changes;
    for (int i = 0; i < 4; ++i) {
        // A character GBK lacks, or a scrambled byte the file cannot hold (NUL, CR, LF, a blank at
        // either end, enclosing quotes), would come back as something else: refuse rather than save a
        // connection that no longer works.
        const QByteArray value = scrambleText(values[i], SettingsScrambleKey);
        // The first unsuitable value ends the save before anything is written, so the file and the
        // globals keep their old state. `field` then receives the plain key name.
        if (!isGbkEncodable(values[i]) || !IniFile::readsBackUnchanged(value)) {
            if (field)
                *field = keys[i].name;
            return SaveResult::NotStorable;
        }
        changes.append({section, scrambledName(keys[i].name), value});
    }
    // The mark goes into the same batch as the scrambled entries; without it readDatabaseSection
    // would look for plain key names and miss them.
    changes.append({section, toGbk(sysini::KeyJmbj), toGbk(sysini::ScrambledMark)});
    changes.append({section, toGbk(sysini::KeyLogfs),
                    toGbk(settings.integratedSecurity ? sysini::IntegratedSecurity : sysini::SqlLogin)});
    if (!systemIni()->apply(changes))
        return SaveResult::WriteFailed;
    // The globals change only after a successful write, so a failed save leaves the running
    // program on its previous connection values. They receive the plain text, as after a load.
    for (int i = 0; i < 4; ++i)
        *keys[i].global = values[i];
    DbLoginMode = settings.integratedSecurity ? sysini::IntegratedSecurity : sysini::SqlLogin;
    return SaveResult::Saved;
}

} // namespace tapbill
