#include "core/update/updaterlauncher.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace tapbill {

namespace {

class ProcessLauncher final : public UpdaterLauncher
{
public:
    bool startUpdater(const QString &program) override
    {
        const QFileInfo info(program);
        if (!info.isFile() || !info.isExecutable())
            return false;
        return QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath());
    }

    void terminateProgram() override
    {
        // exit() leaves every running event loop (the update window is modal) without asking windows to
        // close, so the main window's exit question does not appear.
        QCoreApplication::exit(0);
    }
};

ProcessLauncher g_processLauncher;
UpdaterLauncher *g_launcher = nullptr;

} // namespace

UpdaterLauncher &updaterLauncher()
{
    return g_launcher ? *g_launcher : g_processLauncher;
}

UpdaterLauncher *setUpdaterLauncher(UpdaterLauncher *launcher)
{
    UpdaterLauncher *previous = g_launcher;
    g_launcher = launcher;
    return previous;
}

} // namespace tapbill
