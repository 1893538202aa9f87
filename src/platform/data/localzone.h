#pragma once

namespace tapbill {

// Makes local-time conversions cheap for the whole process. While TZ is unset, the C library looks at
// /etc/localtime again (a file-system call) on every conversion the toolkit makes, and a month's
// detail report converts several hundred thousand stored moments. Naming that same zone file in TZ
// keeps the zone read once; the local time is the same as before. A TZ already set is left alone.
// Call it before any thread starts.
void keepLocalZoneRead();

} // namespace tapbill
