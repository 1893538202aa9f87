#include "core/connection/connection_service.h"

#include "core/settings/systemini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace tapbill {

namespace {

QPointer<Database> g_main;
QString g_background;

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

Database *MainDatabase()
{
    if (!g_main) {
        // Owned by the application, so it closes before Qt's SQL drivers go away.
        g_main = new Database(QCoreApplication::instance());
        g_main->setObjectName(QStringLiteral("ADOConnection1"));
    }
    Database::setCurrent(g_main);
    return g_main;
}

bool IsConnected()
{
    return g_main && g_main->isOpen();
}

void setStartupBackgroundPicture(const QString &path)
{
    g_background = path;
    if (path.isEmpty())
        return;
    const auto handlers = backgroundHandlers();
    for (const auto &h : handlers)
        h(path);
}

void addBackgroundPictureHandler(std::function<void(const QString &)> handler)
{
    if (!handler)
        return;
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
