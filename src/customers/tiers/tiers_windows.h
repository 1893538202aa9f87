#pragma once

// The windows of the tier schemes: the scheme list, the scheme editor and tier registration.

namespace tapbill {

// Adds Tjtjjfrm, Tjtjjeditfrm and Tjttcbfrm to WindowRegistry::instance() under their class names.
void registerTierWindows();

} // namespace tapbill
