#pragma once

namespace tapbill {

// The windows of the bank-debit mailing records and the debit registration.
void registerMailingWindows();

} // namespace tapbill
