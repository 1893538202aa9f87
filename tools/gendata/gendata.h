#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace tapbill {

class Database;

namespace gendata {

// What the generated office holds.
struct Options
{
    int customers = 200000;
    int months = 12;      // bill months, ending with the month before `until`
    QDate until;          // invalid: today
    quint32 seed = 20120323; // the same seed gives the same office
};

// Declares every subsystem's tables, runs the schema step and fills a new database with a realistic
// office: areas and reading books, tariffs with tiers, master meters, banks, the customers (Chinese
// names and addresses, town or village, tax numbers of the businesses that pay value-added tax, bank
// debits with their mailing records) and their monthly bills with readings and payments (receipt and
// invoice numbers, continuous printing in the books collected at the door), the months registered as
// generated, about 2% of the meters changed in a year, the daily readings of the large meters (about
// one customer in seven hundred) and the monthly readings of the master meters; then statistics over
// every row.
// `progress` receives one line per step. Refuses a database that holds customers already. Returns
// false with the reason in `error`.
bool generate(Database &db, const Options &options, const std::function<void(const QString &)> &progress,
              QString *error);

} // namespace gendata
} // namespace tapbill
