#pragma once

// The windows of new installations: the list and its editor.

namespace tapbill {

// Adds Tdnaddglfrm and Tdnaddeditfrm to WindowRegistry::instance() under their class names.
void registerInstallationWindows();

} // namespace tapbill
