#pragma once

#include "core/connection/regeditform.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace tapbill {

class Tdataform;
class Tmainform;
class Twaitform;
class Tsplashform;

// The connect window: a small marker on the desktop while the connection and the schema step run.
class Tlogindbfrm : public QWidget
{
    Q_OBJECT
public:
    explicit Tlogindbfrm(QWidget *parent = nullptr);
};

// The program's entry sequence, from the splash to the main window on screen. Each outside step is a
// function that tests may replace; by default they are the real ones.
//
//  1. splash (the desktop database manager is started when present and not running), shown at once
//  2. application title
//  3. data module, hidden main window, hidden busy window
//  4. connect window: System.ini read, ConnectDatabase; on failure the connection dialog, unless the
//     marker file ketovanet.dll lies in the current directory. A System.ini that cannot be read and an
//     embedded database file that has gone after the first run count as failures, each with its own
//     message: only a first start makes the embedded database (PlanStartupConnection)
//  5. the schema step whenever the connection is open by then (also after the dialog's 确认 on a
//     connection that tested well); a database error there is shown and ends the program
//  6. splash and connect window go; without a connection the program ends
//  7. the login; Cancel (or a fourth wrong password) ends the program without a question
//  8. the update-check timer, the rights names, the main window maximised
//
// The objects it makes (data module, main window, busy window) stay until the sequence object is
// destroyed, which the program does when its message loop ends.
class StartupSequence
{
public:
    enum class Result {
        Running,        // the main window is on screen: run the message loop
        NoConnection,   // no connection after the connect window
        SchemaFailed,   // the schema step failed (its error was shown)
        LoginCancelled, // the login ended with Cancel
    };

    struct Steps
    {
        std::function<bool()> connect;                    // ConnectDatabase(): false after its message
        std::function<bool()> connectionDialogSuppressed; // the marker file is there
        std::function<ConnectionDialogOutcome()> connectionDialog;
        std::function<bool()> isConnected;
        std::function<bool()> schemaStep; // false when it failed; the step reports the error itself
        std::function<int()> login;       // the login dialog's result
        std::function<void(Tmainform *)> armUpdateCheck; // what Timer1 starts
    };
    static Steps defaultSteps();

    explicit StartupSequence(Steps steps = defaultSteps());
    ~StartupSequence();
    StartupSequence(const StartupSequence &) = delete;
    StartupSequence &operator=(const StartupSequence &) = delete;

    Result run();

    // What happened, in order: "splash", "connect", "connection dialog", "schema step", "login",
    // "main window" (for tests and diagnostics).
    const QStringList &trace() const { return m_trace; }
    Tmainform *mainWindow() const;

private:
    Steps m_steps;
    QStringList m_trace;
    std::unique_ptr<Tdataform> m_dataform;
    std::unique_ptr<Tmainform> m_mainform;
    std::unique_ptr<Twaitform> m_waitform;
};

// What the main window does when it first appears: maximised, the operator in the status bar, the
// update-check timer armed, the workstation prefix put in front of the application title.
void ShowMainWindow(Tmainform *mainWindow);

// The windows of the application core that the menu opens: the connection dialog, the about box and
// the update window.
void registerCoreWindows();

} // namespace tapbill
