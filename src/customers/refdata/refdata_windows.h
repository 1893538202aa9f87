#pragma once

// The reference-data windows of the customer accounts: tariff and code tables, areas, reading books,
// master meters and the late-fee parameters.

#include <QString>

namespace tapbill {

// Adds every reference-data window to WindowRegistry::instance() under its class name, so that the
// main menu (and other windows) can open it.
void registerReferenceWindows();

// The reading-book tree as a picker: the code of the node chosen (an area's or a book's), or a null
// string when the operator chose none. After a choice customerLists().cbjda stands on the chosen node.
QString pickReadingBook();
// The master-meter list as a picker: the number of the meter chosen, or a null string. After a choice
// customerLists().zbzl stands on the chosen meter.
QString pickMasterMeter();

} // namespace tapbill
