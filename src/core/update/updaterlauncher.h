#pragma once

#include <QString>

namespace tapbill {

// Starts the outside updater and ends the program once an update archive is in place. The program
// goes through updaterLauncher(); tests install their own to see what would be started.
class UpdaterLauncher
{
public:
    virtual ~UpdaterLauncher() = default;
    // Starts `program` detached, without arguments, in the program folder. False when it could not be
    // started (missing, not executable).
    virtual bool startUpdater(const QString &program) = 0;
    // Ends the program at once, without the exit question of the main window.
    virtual void terminateProgram() = 0;
};

UpdaterLauncher &updaterLauncher();
// Installs a launcher (nullptr restores the real one); returns the previous one. The caller keeps
// ownership.
UpdaterLauncher *setUpdaterLauncher(UpdaterLauncher *launcher);

} // namespace tapbill
