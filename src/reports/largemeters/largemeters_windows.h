#pragma once

namespace tapbill {

// The large-meter trend windows, opened modally from the statistics menu.
void registerLargeMeterTrendWindows();

} // namespace tapbill
