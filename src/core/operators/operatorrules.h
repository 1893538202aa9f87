#pragma once

#include <QString>

namespace tapbill {

class Database;
class DataSet;

// The rules behind the operator, rights and password windows, without widgets.

// A typed password as mmk.pw holds it: trimmed, then scrambled with the password key; an empty (or
// all-blank) password is stored empty.
QString StoredPassword(const QString &typed);

// Whether a typed password is the one stored (both trimmed; the stored hex read without regard to
// case).
bool PasswordMatches(const QString &stored, const QString &typed);

// Deletes the operator on the current row of `operators` (a list over mmk whose code field is `dh`)
// together with his rights rows, in one transaction: both go or neither. On failure answers false
// with the reason in operators.lastError(); the list then shows what the database holds.
bool DeleteOperator(DataSet &operators);

// Gives every operator one rights row per function named in pn (the procedure p_useright); rows
// already there keep their flags. False with the reason in db.error().
bool PrepareOperatorRights(Database &db);

} // namespace tapbill
