// Precompiled header of the rules and services libraries (with TAPBILL_PCH): the Qt Core and Sql
// headers most of their files include, not whole modules, so that a widget header included there fails
// to build instead of arriving through this header.
#pragma once
#ifdef __cplusplus
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QList>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlRecord>
#include <functional>
#include <memory>
#include <optional>
#endif
