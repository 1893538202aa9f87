#pragma once

#include <QList>
#include <QString>

namespace tapbill {

class IniFile;

// The layout of System.ini, the workstation's own settings file in the program folder. Every section
// and key the program reads or writes is named here, with what a missing key reads as.
namespace sysini {

inline const QString FileName = QStringLiteral("System.ini");

inline const QString SecDatabase = QStringLiteral("Database");
inline const QString SecUserDesktop = QStringLiteral("UserDesktop");
inline const QString SecPort = QStringLiteral("port");
inline const QString SecCBset = QStringLiteral("CBset");
inline const QString SecSFXX = QStringLiteral("SFXX");
inline const QString SecDX = QStringLiteral("DX");

// Database: the connection. With jmbj "Y" the four connection keys are stored scrambled (name and
// value, with SettingsScrambleKey); jmbj and logfs are always plain.
inline const QString KeyJmbj = QStringLiteral("jmbj");
inline const QString KeyServerName = QStringLiteral("ServerName");
inline const QString KeyDatabaseName = QStringLiteral("DatabaseName");
inline const QString KeyUserName = QStringLiteral("UserName");
inline const QString KeyPassword = QStringLiteral("Password");
inline const QString KeyLogfs = QStringLiteral("logfs"); // "NT" = integrated security
inline const QString ScrambledMark = QStringLiteral("Y");
inline const QString IntegratedSecurity = QStringLiteral("NT");
inline const QString SqlLogin = QStringLiteral("SQL");

// UserDesktop
inline const QString KeyUserId = QStringLiteral("USERId");
inline const QString KeyMainFile = QStringLiteral("mainfile");     // read by nobody that acts on it
inline const QString KeyMainFileFlag = QStringLiteral("mainfilebj"); // likewise
inline const QString KeyImeName = QStringLiteral("UImeName");

// port
inline const QString KeyCardReaderPort = QStringLiteral("ck_port");
inline const QString KeyDisplayPort = QStringLiteral("lcd_port");
inline const QString KeyCardCharging = QStringLiteral("磁卡收费");
inline const QString KeyAutoIssueCard = QStringLiteral("自动发卡");
inline const QString KeyAppName = QStringLiteral("AppName");
inline const QString KeyAutoUpdate = QStringLiteral("innet");
inline const QString KeyMergedPrint = QStringLiteral("prnhd");
inline const QString KeyInvoiceCode = QStringLiteral("fbdm");

// CBset
inline const QString KeyNoReadingCheck = QStringLiteral("PDXCHK");

// SFXX
inline const QString KeyCollectorName = QStringLiteral("skyname");

// DX: the arrears text message
inline const QString KeyMessageStart = QStringLiteral("dxstr");
inline const QString KeyMessageEnd = QStringLiteral("dxend");
inline const QString KeyMessageName = QStringLiteral("hm");
inline const QString KeyMessageCode = QStringLiteral("code");
inline const QString KeyMessageMonth = QStringLiteral("month");
// The text-message gateway's address (http:// or https://); empty: no gateway.
inline const QString KeyMessageGateway = QStringLiteral("gateway");

struct Entry
{
    QString section;
    QString key;
    QString defaultValue;
};
// Every key of the file, in file order, with its default.
const QList<Entry> &layout();
// The default of a key (empty for keys without one or not in the layout).
QString defaultValue(const QString &section, const QString &key);
// Reads a key through SystemIniFile with its default from the layout (innet "1", prnhd "0", the DX
// switches "1", everything else empty).
QString read(const QString &section, const QString &key);

} // namespace sysini

// Workstation globals, filled by LoadSystemIni().
extern QString DbServerName;
extern QString DbDatabaseName;
extern QString DbUserName;
extern QString DbPassword;
extern QString DbLoginMode;    // "NT" = integrated security
extern QString OperatorCode;   // stands until somebody logs in; the login replaces it
extern QString ImeName;        // replaced by the registry's imename once connected
extern QString CardReaderPort; // handed unchanged to the card library
extern int DisplayPortNo;      // 1..4 from "COM1".."COM4"; any other text leaves it; initially 1
// The display port number a lcd_port text stands for: "COM1".."COM4" (exact, case-sensitive) give 1..4,
// any other text gives `current` back.
int DisplayPortNumber(const QString &text, int current);
extern QString CardChargingFlag;
extern QString AutoIssueCardFlag;
extern QString AppNamePrefix;
extern QString AutoUpdateFlag;
extern QString MergedPrintFlag;
// The shared handle on System.ini (created by LoadSystemIni(); writes go to the file at once). A handle
// once given out stays valid until the program ends, also when LoadSystemIni() opens a new one.
extern IniFile *SystemIniFile;
extern QString SystemIniPath;

// (Re)opens System.ini in the program folder (Database::programFolder()) and fills every workstation
// global; a missing file or key gives the defaults. Never fails.
void LoadSystemIni();
// Re-reads only the Database section into the five connection globals (what the connection dialog
// does when it is created). Opens the file first when LoadSystemIni() has not run.
void LoadDatabaseSettings();
// SystemIniFile, opened on the program folder's file if nobody opened it yet (or the program folder
// was changed since, as tests do).
IniFile *systemIni();

// What the connection dialog saves.
struct DatabaseSettings
{
    QString server;
    QString database;
    QString user;
    QString password;
    bool integratedSecurity = false;
};

enum class SaveResult {
    Saved,
    NotStorable, // a value whose scrambled form cannot stand in the file (see `field`)
    WriteFailed, // the file cannot be written; it is unchanged
};

// Writes the four connection keys scrambled, jmbj "Y" and logfs ("NT" or "SQL"), all in one rewrite of
// the file or not at all, and on success sets the five connection globals to what was saved. On
// NotStorable, `field` (when given) names the key whose value cannot be stored.
SaveResult SaveDatabaseSettings(const DatabaseSettings &settings, QString *field = nullptr);

} // namespace tapbill
