#pragma once

namespace tapbill {

// The large-meter windows: the register and its editor, the readings and their editor, manual entry.
void registerLargeMeterWindows();

} // namespace tapbill
