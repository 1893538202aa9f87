#pragma once

// The windows that read or touch single customers outside the archive list: the counter's customer
// search, the customer query, the contact edit and the survey form.

namespace tapbill {

// Adds Tdncxfrm, Tdncx1frm, Tdcdjbfrm and Ttcdjbfrm to WindowRegistry::instance() under their class names.
void registerQueryWindows();

} // namespace tapbill
