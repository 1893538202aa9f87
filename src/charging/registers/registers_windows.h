#pragma once

namespace tapbill {

// The single-customer bill query and the correction log.
void registerBillRegisterWindows();

} // namespace tapbill
