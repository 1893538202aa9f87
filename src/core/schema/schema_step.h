#pragma once

#include <QString>

namespace tapbill {

class Database;

// The tables, indexes and first rows of subsystem 1 (operators, rights, parameters, print formats and
// the program-made tables of the text messages), and its three procedures p_useright, N_dxcrea and
// N_tzdmx. Safe to call more than once.
void registerCoreTables();
// The procedures alone (registerCoreTables calls it).
void registerCoreProcedures();

// The schema step, run after every successful connection before the login: creates every declared
// table that is missing (the five program-made tables dxdm, upver, dxjl, dxtzmx, dxzh among them,
// dxzh with its 'test' row), adds missing columns and indexes, inserts the missing first rows, and
// records the versions of N_dxcrea and N_tzdmx in upver. All of it runs in one transaction: on
// failure nothing is changed, the function returns false and db.error() holds the reason (a table
// whose layout does not fit the program is named with its missing key column). The subsystems'
// register functions must have run first. `programVersion` is the text recorded in upver.
bool RunSchemaStep(Database &db, const QString &programVersion = QStringLiteral("1.55"));

} // namespace tapbill
