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

// The program's one connection (the data module's ADOConnection1), created on first use, owned by the
// application and made the current Database.
Database *MainDatabase();
bool IsConnected();

// The picture of the personalisation settings found at connection: remembered for handlers registered
// later and handed to those registered already. Empty: keep the built-in background.
void setStartupBackgroundPicture(const QString &path);

// The main window registers here for the background picture chosen in the personalisation settings.
// A handler registered after the connection was made is called at once with the picture found then.
void addBackgroundPictureHandler(std::function<void(const QString &path)> handler);
// The picture ConnectDatabase() found (empty: keep the built-in background).
QString StartupBackgroundPicture();

// Called whenever the connection dialog closes while the connection is open: a test connection closed
// every dataset that was open, so the data module reopens the rights list here.
void addConnectionDialogClosedHook(std::function<void()> hook);
void runConnectionDialogClosedHooks();

// The marker file ketovanet.dll in the current directory: start-up then never offers the dialog.
bool ConnectionDialogSuppressed();

// Tests: forget the handlers and hooks, and the picture found.
void resetConnectionHooks();

} // namespace tapbill
