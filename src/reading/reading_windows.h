#pragma once

namespace tapbill {

// Puts the windows of the meter reading and billing into the window registry, so that the main
// menu and other windows can open them. Called once by the program before the main window is built.
void registerReadingWindows();

} // namespace tapbill
