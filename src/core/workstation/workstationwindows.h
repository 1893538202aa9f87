#pragma once

namespace tapbill {

// Registers the workstation dialogs with the window registry: 系统参数设置 (Tsetcomfrm) and
// 系统个性化设置 (Tgxhfrm).
void registerWorkstationWindows();

} // namespace tapbill
