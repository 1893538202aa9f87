#pragma once

// Switching on the basic-consumption mode: the 'DUZ' parameter row of syscs1 and the per-customer flag
// jtdtbj cleared for every customer, together or not at all.

#include <QString>

namespace tapbill {

class Database;

struct BasicConsumptionSwitch
{
    enum class Outcome { Switched, AlreadyOn, Failed };
    Outcome outcome = Outcome::Failed;
    QString error; // the database's text when it failed
};

// True when the mode is on (the row exists); nullopt-like false with `error` set when it cannot be read.
bool basicConsumptionOn(Database &db, bool *on, QString *error = nullptr);

// Inserts the row and clears every customer's flag in one transaction. When the row exists already
// nothing changes.
BasicConsumptionSwitch switchOnBasicConsumption(Database &db);

} // namespace tapbill
