#pragma once

namespace tapbill {

// Every window of its own the program opens (a dialog, a working window shown as one, a tool window)
// opens within the free area of the screen it shows on, moved in where it would lie partly off it, yet
// no smaller than its layout needs: the office's screens are as small as 800 × 600, and a dialog cannot
// scroll. Its frame (title bar and borders) counts: where the window manager frames a window only once
// it appears, the frame of a window framed before stands in for it, and the window is fitted once more
// as its own frame comes. A window that maximises itself (or shows full screen) is left to its state. One
// application-wide watch does it as each window shows, however it was opened (a modal run of the
// registry, a dialog's own exec(), show()). The main window takes its screen's size by itself and is left
// alone, as are menus, pop-ups, tool tips and the splash. Installed once with the application; a second
// call changes nothing.
void installWindowFit();

} // namespace tapbill
