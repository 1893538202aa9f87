/*
 * Turns a failed database call into the text and the answer a service hands back, and looks up by
 * id whether a row still exists.
 */
#include "platform/data/serviceoutcome.h"

#include <QSqlQuery>

namespace tapbill {

QString databaseFailureText(const Database &db, const QString &fallback)
{
    if (db.error().isSet())
        return db.error().text;
    return fallback.isEmpty() ? QStringLiteral("数据库操作失败") : fallback;
}

QString recordGoneText()
{
    return QStringLiteral("此记录已不存在，已被其他用户删除！");
}

std::optional<bool> rowStillThere(Database &db, const QString &table, const QVariant &id)
{
    QSqlQuery q;
    // A bound parameter can carry the id but not a table name, so `table` is pasted into the
    // statement.
    if (!db.exec(QStringLiteral("select 1 from %1 where id = :id").arg(table), {{QStringLiteral("id"), id}}, &q))
        return std::nullopt;
    return q.next();
}

bool failWith(const Database &db, QString *error, const QString &fallback)
{
    if (error)
        *error = databaseFailureText(db, fallback);
    return false;
}

} // namespace tapbill
