/*
 * Runs the program's start and holds the objects that must outlive it. run() reaches the outside
 * steps through the functions in Steps, notes the stages in m_trace, and returns early with a
 * result as soon as it cannot go on. The data module, main window and busy window belong to the
 * sequence but are also published through global setters, which the destructor takes back. The
 * settings have to be loaded before the connect step, and the schema step has to come before the
 * login.
 */
#include "core/startup/startupsequence.h"

#include "core/connection/connection.h"
#include "core/datamodule/datamodule.h"
#include "core/helpers/formhelpers.h"
#include "core/login/loginform.h"
#include "core/mainwindow/mainwindow.h"
#include "core/operators/operatorwindows.h"
#include "core/printformats/printformatwindow.h"
#include "core/schema/schema_step.h"
#include "core/session/session.h"
#include "core/settings/systemini.h"
#include "core/startup/splash.h"
#include "core/startup/version.h"
#include "core/update/updatechecker.h"
#include "core/update/updatewindow.h"
#include "core/windows/apptitle.h"
#include "core/windows/waitform.h"
#include "core/windows/windowregistry.h"
#include "core/workstation/workstationwindows.h"
#include "platform/data/database.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// The message loop is not running yet during the start, so the window is painted directly and
// pending events are handled once. User input is left out, so that no click or key acts in the
// middle of a step.
void paintNow(QWidget *w)
{
    w->show();
    w->raise();
    w->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

Tlogindbfrm::Tlogindbfrm(QWidget *parent)
    : QWidget(parent, Qt::Dialog)
{
    setObjectName(u"logindbfrm"_s);
    setWindowTitle(u"logindbfrm"_s);
    resize(112, 45);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

StartupSequence::Steps StartupSequence::defaultSteps()
{
    Steps s;
    s.connect = [] { return ConnectDatabase(); };
    s.connectionDialogSuppressed = [] { return ConnectionDialogSuppressed(); };
    s.connectionDialog = [] { return RunConnectionDialog(); };
    s.isConnected = [] { return IsConnected(); };
    s.schemaStep = [] {
        Database *db = MainDatabase();
        if (RunSchemaStep(*db, AppVersion()))
            return true;
        // The message is shown here because run() only passes the failure on as SchemaFailed.
        ReportFailed(u"数据库初始化失败，程序不能继续运行！"_s, db->error().text);
        return false;
    };
    s.login = [] { return RunLoginDialog(); };
    s.armUpdateCheck = [](Tmainform *main) {
        main->setUpdateCheckStarter(updateCheckStarter(main, main->Timerupfrm));
    };
    return s;
}

StartupSequence::StartupSequence(Steps steps)
    : m_steps(std::move(steps))
{
}

// Tears down in reverse order of creation, so the main window goes while the data module still
// exists. Each global is cleared before its object is deleted, and only if it still points to this
// sequence's own object; one set by somebody else since then is left alone.
StartupSequence::~StartupSequence()
{
    if (mainform() == m_mainform.get())
        setMainform(nullptr);
    m_mainform.reset();
    if (waitform() == m_waitform.get())
        setWaitform(nullptr);
    m_waitform.reset();
    if (dataformInstance() == m_dataform.get())
        setDataform(nullptr);
    m_dataform.reset();
}

Tmainform *StartupSequence::mainWindow() const
{
    return m_mainform.get();
}

StartupSequence::Result StartupSequence::run()
{
    // The splash, and the desktop database manager when it is there and not yet running.
    auto splash = std::make_unique<Tsplashform>();
    StartDesktopManagerIfPresent(Database::programFolder());
    m_trace << u"splash"_s;
    paintNow(splash.get());

    setApplicationTitle(defaultApplicationTitle());

    // The data module owns the one connection; the main window and the busy window wait hidden.
    m_dataform = std::make_unique<Tdataform>(MainDatabase());
    setDataform(m_dataform.get());
    m_mainform = std::make_unique<Tmainform>();
    setMainform(m_mainform.get());
    m_waitform = std::make_unique<Twaitform>();
    setWaitform(m_waitform.get());
    Tmainform *main = m_mainform.get();
    // The handler may be called after the main window has gone; the QPointer then reads null and
    // nothing happens.
    addBackgroundPictureHandler([window = QPointer<Tmainform>(main)](const QString &path) {
        if (window)
            window->setBackgroundPicture(path);
    });
    main->setReloginHandler([window = QPointer<Tmainform>(main)] { RunLoginDialog(window); });
    // This step may be left empty. The other functions in Steps are called without a check and
    // must be set.
    if (m_steps.armUpdateCheck)
        m_steps.armUpdateCheck(main);

    // The connect window reads the workstation settings when it is made, and connects when shown.
    auto connectWindow = std::make_unique<Tlogindbfrm>();
    LoadSystemIni();
    paintNow(connectWindow.get());
    m_trace << u"connect"_s;
    // The marker is asked for only after a failed connect. The dialog's outcome is not looked at,
    // because isConnected() below decides how to go on.
    if (!m_steps.connect() && !m_steps.connectionDialogSuppressed()) {
        m_trace << u"connection dialog"_s;
        m_steps.connectionDialog();
    }
    // Whatever way the connection came about, the database gets its tables before anybody logs in.
    if (m_steps.isConnected()) {
        m_trace << u"schema step"_s;
        // The splash and the connect window are locals and close with this return; the member
        // windows stay until the destructor.
        if (!m_steps.schemaStep())
            return Result::SchemaFailed;
    }
    // Both windows go before the connection is judged, so neither stands in front of the login.
    splash.reset();
    connectWindow.reset();

    if (!m_steps.isConnected())
        return Result::NoConnection;

    m_trace << u"login"_s;
    if (m_steps.login() != QDialog::Accepted)
        return Result::LoginCancelled;
    QApplication::processEvents();

    main->Timer1->start();
    // A data set that is already open is left as it is.
    if (!m_dataform->pn->isActive())
        ReopenDataSet(m_dataform->pn);
    m_trace << u"main window"_s;
    ShowMainWindow(main);
    return Result::Running;
}

void ShowMainWindow(Tmainform *mainWindow)
{
    // The whole screen also where no window manager maximises windows.
    if (QScreen *screen = mainWindow->screen())
        mainWindow->setGeometry(screen->availableGeometry());
    mainWindow->showMaximized();
    mainWindow->setOperatorName(OperatorName);
    // run() has started this timer already; starting it again counts the interval afresh from the
    // moment the window appears.
    mainWindow->Timer1->start();
    // Prefix "A" and title "B" give "A_B". It builds on the current title, so a second call would
    // give "A_A_B".
    if (!AppNamePrefix.isEmpty())
        setApplicationTitle(AppNamePrefix + u"_"_s + applicationTitle());
}

void registerCoreWindows()
{
    registerConnectionWindows();
    registerUpdateWindow();
    // Handed over as a function, so the name is read when it is needed and follows a later login.
    registerPrintFormatWindow([] { return OperatorName; });
    registerOperatorWindows();
    registerWorkstationWindows();
    WindowRegistry::instance().add(u"Taboutfrm"_s, [] { return new Taboutfrm; });
}

} // namespace tapbill
