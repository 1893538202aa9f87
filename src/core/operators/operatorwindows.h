#pragma once

namespace tapbill {

// Registers the operator windows with the window registry: 操作员资料管理 (Tczyfrm), 权限管理
// (Trightfrm) and 修改密码 (Tchangepwfrm).
void registerOperatorWindows();

} // namespace tapbill
