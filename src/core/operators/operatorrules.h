#pragma once

#include "core/settings/scrambler.h"

#include <QString>

namespace tapbill {

class Database;
class DataSet;

// The rules behind the operator, rights and password windows, without widgets.

// Deletes the operator on the current row of `operators` (a list over mmk whose code field is `dh`)
// together with his rights rows, in one transaction: both go or neither. On failure answers false
// with the reason in operators.lastError(); the list then shows what the database holds.
bool DeleteOperator(DataSet &operators);

// Gives every operator one rights row per function named in pn (the procedure p_useright); rows
// already there keep their flags. False with the reason in db.error().
bool PrepareOperatorRights(Database &db);

} // namespace tapbill
