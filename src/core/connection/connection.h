#pragma once

#include "core/connection/connection_service.h"

class QWidget;

namespace tapbill {

// Connects MainDatabase() with the connection globals (closing it first), as PlanStartupConnection()
// allows: settings that cannot be read, or an embedded database file that has gone, are reported
// with what to do and nothing is opened. On failure shows "数据库登陆失败，请检查原因ii！" and returns
// false. On success records the first run in System.ini (see StartupConnection). On success takes ImeName from the registry's
// imename and, when the registry names an existing picture file with mainfilebj "False", hands it to
// the background-picture handlers.
bool ConnectDatabase(QWidget *parent = nullptr);

} // namespace tapbill
