#pragma once

namespace tapbill {

// The account-change windows: each kind's manage and register windows.
void registerChangeWindows();

} // namespace tapbill
