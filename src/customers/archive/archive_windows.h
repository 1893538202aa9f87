#pragma once

// The windows of the customer archive: the customer list, the archive editor and renumbering.

namespace tapbill {

// Adds Tdnglfrm, Tdneditfrm and Tdnchgbhfrm to WindowRegistry::instance() under their class names.
void registerArchiveWindows();

} // namespace tapbill
