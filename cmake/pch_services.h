// Precompiled header of the rules and services libraries: Qt Core and Sql only, so that a widget
// header included there fails to build instead of arriving through this header.
#pragma once
#ifdef __cplusplus
#include <QtCore/QtCore>
#include <QtSql/QtSql>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#endif
