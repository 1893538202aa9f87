#pragma once

namespace tapbill {

// The reading-result upload window.
void registerUploadWindows();

} // namespace tapbill
