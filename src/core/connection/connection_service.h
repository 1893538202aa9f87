#pragma once

#include "platform/data/database.h"

#include <QString>

#include <functional>

namespace tapbill {

// The connection as the settings describe it: an empty server is the embedded database (a SQLite file
// named by `database`, beside the program; tapbill.db when empty); otherwise a PostgreSQL server
// (host[:port] or socket folder[:port]). Integrated security sends neither user nor password (the
// workstation's login is used: peer or Kerberos); otherwise the user and the password go as given,
// with the application name "KetovaRIR6".
ConnectionParams ConnectionParamsFor(const QString &server, const QString &database, const QString &user,
                                     const QString &password, bool integratedSecurity);
// From the five connection globals, used unchanged: integrated security exactly when DbLoginMode is
// "NT"; a password of blanks is sent as it is.
ConnectionParams ConnectionParamsFromGlobals();

// How start-up connects, decided from System.ini before anything is opened, so that an office's data
// never silently moves into a new, empty database:
// - A first start may make the embedded database: there is no System.ini beside the program, or the
//   one there names the embedded database and has not yet recorded a first run (no "FirstRun=0" in
//   its Database section; an installation may deliver it so). Once the embedded database has been
//   opened, start-up records FirstRun=0, and on a first start without System.ini writes the settings
//   too, so that from then on a missing database file is reported, never made again.
// - A System.ini that cannot be read (not readable, empty, damaged, or without connection keys in its
//   Database section) is reported and the connection dialog offered; the program never falls back to
//   the embedded database on its own.
struct StartupConnection
{
    ConnectionParams params; // from the connection globals; createIfMissing only on a first start
    QString refusal;         // not empty: do not connect; tell the operator this and offer the dialog
    bool firstStart = false; // no System.ini: write the settings once connected
    bool recordFirstRun = false; // connected to the embedded database: record FirstRun=0
};
inline const QString FirstRunKey = QStringLiteral("FirstRun");
// Reads SystemIniPath and the connection globals (LoadSystemIni() has run).
StartupConnection PlanStartupConnection();
// After a successful start-up connection: records what the plan asks for in System.ini. False when
// the file could not be written (start-up goes on; the next start asks again).
bool RecordStartupConnection(const StartupConnection &plan);

// A PostgreSQL server that answers but has no database of the name asked for (asked over the
// server's maintenance database with the same user and password).
enum class ServerDatabase { Exists, Missing, Unknown };
ServerDatabase CheckServerDatabase(const ConnectionParams &params);
// Creates the database of `params` on its server as the connecting user (so it owns it), in UTF-8.
// On failure returns false with the server's reason in `error`.
bool CreateServerDatabase(const ConnectionParams &params, QString *error);

// The program's one connection (the data module's ADOConnection1), created on first use, owned by the
// application and made the current Database.
Database *MainDatabase();
bool IsConnected();
// Makes the program's connection one to the database `tested` is open on (the connection dialog's
// 确认 after a test that went well): `tested` is closed and MainDatabase() opened with its settings,
// which closes every dataset on the old connection. When that fails the program gets back the
// connection it had; false then, with the reason in `error`.
bool AdoptTestedConnection(Database &tested, QString *error);

// The picture of the personalisation settings found at connection: remembered for handlers registered
// later and handed to those registered already. Empty: keep the built-in background.
void setStartupBackgroundPicture(const QString &path);

// The main window registers here for the background picture chosen in the personalisation settings.
// A handler registered after the connection was made is called at once with the picture found then.
void addBackgroundPictureHandler(std::function<void(const QString &path)> handler);
// The picture ConnectDatabase() found (empty: keep the built-in background).
QString StartupBackgroundPicture();

// Called whenever the connection dialog closes while the connection is open: a connection taken on
// 确认 closed every dataset that was open, so the data module reopens the rights list here.
void addConnectionDialogClosedHook(std::function<void()> hook);
void runConnectionDialogClosedHooks();

// The marker file ketovanet.dll in the current directory: start-up then never offers the dialog.
bool ConnectionDialogSuppressed();

// Tests: forget the handlers and hooks, and the picture found.
void resetConnectionHooks();

} // namespace tapbill
