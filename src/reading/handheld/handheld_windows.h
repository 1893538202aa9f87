#pragma once

namespace tapbill {

// The windows of the handheld reading terminals.
void registerHandheldWindows();

} // namespace tapbill
