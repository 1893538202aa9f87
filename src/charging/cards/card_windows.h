#pragma once

namespace tapbill {

// Card issuing (Tfkdjfrm) and the card register (Tfkcxfrm).
void registerCardWindows();

} // namespace tapbill
