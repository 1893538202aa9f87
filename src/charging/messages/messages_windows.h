#pragma once

namespace tapbill {

// The arrears text-message windows: the list that makes notice batches and the sending window.
void registerMessageWindows();

} // namespace tapbill
