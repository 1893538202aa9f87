#pragma once

// How a service answers that the database refused its work. Every service says it the same way: the
// database's own words, or a general text when the database gave none (a refused transaction start, a
// connection already closed), so that the operator is never shown an empty reason.

#include "platform/data/database.h"

#include <QString>

#include <optional>

namespace tapbill {

// The database's text of its last failure, else `fallback`, else "数据库操作失败".
QString databaseFailureText(const Database &db, const QString &fallback = {});

// A service outcome that reports the failure: default-made, its `error` the database's text, and its
// `kind` the Failed one where the outcome has kinds (a `saved` or `done` flag stays false).
template <typename Outcome>
Outcome failedOutcome(const Database &db, const QString &fallback = {})
{
    Outcome o{};
    if constexpr (requires { Outcome::Kind::Failed; })
        o.kind = Outcome::Kind::Failed;
    o.error = databaseFailureText(db, fallback);
    return o;
}

// The words for a record another workstation deleted since the list read it.
QString recordGoneText();

// After an update guarded by the state a list showed changed no row: whether row `id` of `table` is
// still there (changed elsewhere) or gone (deleted elsewhere: recordGoneText()); nothing when the look
// itself failed (the reason in db.error()).
std::optional<bool> rowStillThere(Database &db, const QString &table, const QVariant &id);

// For services that answer false and hand the reason through a pointer: sets `*error` (when given)
// and answers false.
bool failWith(const Database &db, QString *error, const QString &fallback = {});

} // namespace tapbill
