/*
 * Turns the saved settings into connection parameters, decides at start-up whether they may be
 * used, and holds the one connection the program works on. PlanStartupConnection() opens nothing;
 * its plan is meant to be followed by opening MainDatabase() and then passed to
 * RecordStartupConnection(). The connection dialog takes another path: it checks the server,
 * creates a database if asked, and moves the program over with AdoptTestedConnection(). The
 * connection pointer, the picture path and the two handler lists are shared by the functions here.
 */
#include "core/connection/connection_service.h"

#include "core/settings/scrambler.h"
#include "core/settings/systemini.h"
#include "platform/data/dialect.h"
#include "platform/ini/inifile.h"
#include "platform/text/gbk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace tapbill {

namespace {

// Becomes null when the application deletes the Database, so IsConnected() then answers false
// instead of touching a dead object.
QPointer<Database> g_main;
QString g_background;

// Built on first use, so a registration made during static initialisation finds the list ready.
QList<std::function<void(const QString &)>> &backgroundHandlers()
{
    static QList<std::function<void(const QString &)>> h;
    return h;
}

QList<std::function<void()>> &dialogClosedHooks()
{
    static QList<std::function<void()>> h;
    return h;
}

} // namespace

ConnectionParams ConnectionParamsFor(const QString &server, const QString &database, const QString &user,
                                     const QString &password, bool integratedSecurity)
{
    ConnectionParams p;
    p.server = server;
    p.database = database;
    p.integratedSecurity = integratedSecurity;
    // The program makes an embedded database only where it is told to (a first start, or the
    // operator agreed in the connection dialog).
    p.createIfMissing = false;
    // Under integrated security the two fields keep their defaults, even when the caller passed a
    // user and a password.
    if (!integratedSecurity) {
        p.user = user;
        p.password = password;
    }
    return p;
}

ConnectionParams ConnectionParamsFromGlobals()
{
    return ConnectionParamsFor(DbServerName, DbDatabaseName, DbUserName, DbPassword,
                               DbLoginMode == sysini::IntegratedSecurity);
}

namespace {

const QString kTellDialog = QStringLiteral("请在“数据库注册”中设置数据库连接。");

// Why System.ini gives no connection settings; empty when it names a database.
QString unreadableSettings(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("工作站设置文件 %1 无法读取（%2）。").arg(shown, file.errorString());
    const QByteArray content = file.readAll();
    // A file holding nothing but blanks and line ends counts as empty too.
    if (content.trimmed().isEmpty())
        return QStringLiteral("工作站设置文件 %1 是空的，里面没有数据库连接设置。").arg(shown);
    IniFile ini(path);
    const QByteArray section = toGbk(sysini::SecDatabase);
    const bool scrambled = ini.readString(sysini::SecDatabase, sysini::KeyJmbj) == sysini::ScrambledMark;
    // One key is enough, and its value is not looked at: an empty server name is a valid setting,
    // meaning the embedded database. In a scrambled file the key names are scrambled as well, so
    // they are looked up in that form.
    for (const QString &key : {sysini::KeyServerName, sysini::KeyDatabaseName, sysini::KeyUserName, sysini::KeyPassword}) {
        if (ini.keyExists(section, scrambled ? scrambleText(key, SettingsScrambleKey) : toGbk(key)))
            return {};
    }
    if (ini.sectionNames().isEmpty())
        return QStringLiteral("工作站设置文件 %1 已损坏，读不出任何设置。").arg(shown);
    return QStringLiteral("工作站设置文件 %1 中没有可用的数据库连接设置（文件可能已损坏）。").arg(shown);
}

} // namespace

// Three outcomes for the embedded database: without System.ini, creation is allowed and the first
// run recorded; with FirstRun=0 and the file present, it is opened without leave to create; with
// FirstRun=0 and the file gone, the plan is a refusal. A server connection returns before these
// steps, with createIfMissing and recordFirstRun both false.
StartupConnection PlanStartupConnection()
{
    StartupConnection plan;
    plan.params = ConnectionParamsFromGlobals();
    const QString path = SystemIniPath.isEmpty() ? QDir(Database::programFolder()).filePath(sysini::FileName)
                                                 : SystemIniPath;
    plan.firstStart = !QFileInfo::exists(path);
    if (!plan.firstStart) {
        const QString problem = unreadableSettings(path);
        if (!problem.isEmpty()) {
            plan.refusal = problem + u'\n' + QStringLiteral("程序不会自行改用本机数据库，") + kTellDialog;
            return plan;
        }
    }
    if (!plan.params.isEmbedded())
        return plan;
    // A missing mark, or a value other than 0, counts as a first run not yet done.
    const bool firstRunDone = !plan.firstStart
        && IniFile(path).readString(sysini::SecDatabase, FirstRunKey).trimmed() == QStringLiteral("0");
    const QString file = Database::embeddedFile(plan.params);
    if (firstRunDone && !QFileInfo::exists(file)) {
        plan.refusal = QStringLiteral("找不到数据库文件 %1。\n程序没有新建空的数据库，以免在空库上收费记账。"
                                      "请把数据库文件放回原处，或")
                           .arg(QDir::toNativeSeparators(file))
            + kTellDialog;
        return plan;
    }
    plan.params.createIfMissing = !firstRunDone;
    plan.recordFirstRun = !firstRunDone;
    return plan;
}

bool RecordStartupConnection(const StartupConnection &plan)
{
    if (plan.firstStart) {
        DatabaseSettings s;
        s.server = DbServerName;
        s.database = DbDatabaseName;
        s.user = DbUserName;
        s.password = DbPassword;
        s.integratedSecurity = DbLoginMode == sysini::IntegratedSecurity;
        if (SaveDatabaseSettings(s) != SaveResult::Saved)
            return false;
    }
    if (!plan.recordFirstRun)
        return true;
    return systemIni()->writeString(sysini::SecDatabase, FirstRunKey, QStringLiteral("0"));
}

namespace {

ConnectionParams maintenanceParams(const ConnectionParams &params, const QString &database)
{
    ConnectionParams p = params;
    p.database = database;
    return p;
}

// A connection to the server's own maintenance database (every server has postgres or template1).
bool openMaintenance(Database &admin, const ConnectionParams &params)
{
    // template1 is tried when postgres cannot be opened, for instance because it was dropped.
    for (const QString &name : {QStringLiteral("postgres"), QStringLiteral("template1")}) {
        if (admin.open(maintenanceParams(params, name)))
            return true;
    }
    return false;
}

} // namespace

// Missing is answered only when the server was asked and returned no row. An embedded database, a
// blank name, a failed login or a failed query give Unknown, so callers do not offer to create on
// a guess.
ServerDatabase CheckServerDatabase(const ConnectionParams &params)
{
    if (params.isEmbedded() || params.database.trimmed().isEmpty())
        return ServerDatabase::Unknown;
    Database admin;
    if (!openMaintenance(admin, params))
        return ServerDatabase::Unknown;
    QSqlQuery q;
    if (!admin.exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = :d"),
                    {{QStringLiteral("d"), params.database.trimmed()}}, &q))
        return ServerDatabase::Unknown;
    return q.next() ? ServerDatabase::Exists : ServerDatabase::Missing;
}

// `error` must not be null. Quotes inside the name are doubled: a"b is sent as "a""b".
bool CreateServerDatabase(const ConnectionParams &params, QString *error)
{
    Database admin;
    if (!openMaintenance(admin, params)) {
        *error = admin.error().text;
        return false;
    }
    // A name cannot be bound in DDL: it goes quoted, exactly as typed (the connection uses it so).
    const QString name = u'"' + QString(params.database.trimmed()).replace(u'"', QStringLiteral("\"\"")) + u'"';
    // PostgreSQL accepts an encoding or locale that differs from the template's only when copying
    // template0.
    if (admin.exec(QStringLiteral("CREATE DATABASE %1 WITH TEMPLATE template0 ENCODING 'UTF8'").arg(name)))
        return true;
    // A server whose own locale is not UTF-8 refuses that encoding with it; the neutral locale fits any.
    const DbError first = admin.error();
    // The first error was kept above because this attempt can replace it, and the first reason is
    // the one reported.
    if (admin.exec(QStringLiteral("CREATE DATABASE %1 WITH TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
                       .arg(name)))
        return true;
    *error = first.text;
    return false;
}

Database *MainDatabase()
{
    if (!g_main) {
        // Owned by the application, so it closes before Qt's SQL drivers go away.
        g_main = new Database(QCoreApplication::instance());
        g_main->setObjectName(QStringLiteral("ADOConnection1"));
    }
    // Done on each call, so asking for the main connection also makes it current again.
    Database::setCurrent(g_main);
    return g_main;
}

bool IsConnected()
{
    return g_main && g_main->isOpen();
}

bool AdoptTestedConnection(Database &tested, QString *error)
{
    if (!tested.isOpen()) {
        *error = tested.error().text;
        return false;
    }
    // Copied before closing, since the parameters are needed to open the program's own connection.
    const ConnectionParams params = tested.params();
    tested.close();
    Database *db = MainDatabase();
    const bool hadConnection = db->isOpen();
    // Taken before open() below replaces it. If the program was on A and B fails, A is opened
    // again, and the caller still gets false with B's reason, saved before the reopening.
    const ConnectionParams previous = db->params();
    if (db->open(params))
        return true;
    *error = db->error().text;
    if (hadConnection && !db->open(previous))
        qWarning("the previous connection could not be made again: %s", qUtf8Printable(db->error().text));
    return false;
}

void setStartupBackgroundPicture(const QString &path)
{
    g_background = path;
    if (path.isEmpty())
        return;
    // A copy, so a handler may register another one during the loop. The newcomer is called at
    // once on registration, because the path is already stored, and is not called twice.
    const auto handlers = backgroundHandlers();
    for (const auto &h : handlers)
        h(path);
}

void addBackgroundPictureHandler(std::function<void(const QString &)> handler)
{
    if (!handler)
        return;
    // Called before the move below, which empties `handler`.
    if (!g_background.isEmpty())
        handler(g_background);
    backgroundHandlers().append(std::move(handler));
}

QString StartupBackgroundPicture()
{
    return g_background;
}

void addConnectionDialogClosedHook(std::function<void()> hook)
{
    if (hook)
        dialogClosedHooks().append(std::move(hook));
}

// Hooks stay registered after running, so they run again at the next closing.
void runConnectionDialogClosedHooks()
{
    if (!IsConnected())
        return;
    const auto hooks = dialogClosedHooks();
    for (const auto &h : hooks)
        h();
}

bool ConnectionDialogSuppressed()
{
    return QFileInfo::exists(QDir::current().filePath(QStringLiteral("ketovanet.dll")));
}

void resetConnectionHooks()
{
    backgroundHandlers().clear();
    dialogClosedHooks().clear();
    g_background.clear();
}

} // namespace tapbill
