#pragma once

#include "platform/data/schema.h"

namespace tapbill {

// The tables of meter reading and billing (bill rows, generated months, reading days, large meters,
// master-meter readings and the work tables of the handheld exchange) with their indexes. Safe to
// call more than once.
void registerReadingTables();

// The columns of a bill row of cb, in their order; the staging table cbtmp has the same ones.
QList<ColumnDef> billColumns();

} // namespace tapbill
