#pragma once

// What manual reading entry asks of the database besides the customer look-up (archive_fill.h): the
// rows of a customer and period, the next customer of an ordering, and saving a reading, where the bill
// row and the customer's archive are written in one transaction. No widgets here: the entry window
// calls these.

#include "platform/data/money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace tapbill {

class Database;

// --- statements of the entry window's own data sets

// The bill row being entered (:Mid).
QString entryRowSql();
// The customer's generated, unread rows of the period (:code, :cyear, :cmonth), lowest id first.
QString unreadGeneratedRowsSql();
// All rows of the customer and period, as the existing-row dialog lists them.
QString periodRowsSql();

// --- the next customer

// The orderings the clerk may choose, in the order the list offers them.
enum class EntryOrder {
    ByCode,         // 按用户编号排列
    ByMasterMeter,  // 按总表编号和用户编号排列
    ByBook,         // 按抄表册号和用户编号排列
    ByBookPosition, // 按抄表册号和抄表ID排列
};
QStringList entryOrderNames();

// Where the clerk stands: the number in the number box, the row's master meter and book, and the
// customer's reading position.
struct EntryPosition
{
    QString code;
    QString zbbh;
    QString cbch;
    QVariant cbid;
};

// The statement of an ordering (parameters :ccode, :zbbh, :cbch, :cbid as it uses them), one row.
QString nextCustomerSql(EntryOrder order);
// The number of the customer after `from` in `order`; empty after the last. False with `error` when the
// statement failed.
bool nextCustomer(Database &db, EntryOrder order, const EntryPosition &from, QString *code, QString *error);

// --- saving

// The archive's reading after a saved bill: the readings, the billed volume as the latest volume, the
// daily volume over the customer's cycle, the reading date and period.
struct ArchiveReading
{
    QString code;
    QString cbzq;
    QVariant syxzds;
    QVariant byxzds;
    Money sysl;
    QDateTime cbrq;
    int cyear = 0;
    int cmonth = 0;
};

struct ReadingSave
{
    // The bill row's columns as the window holds them (columns that are not cb's are left out).
    QVariantMap row;
    // The row's id when it exists already (a generated row, or a row chosen in the existing-row dialog);
    // empty for a new row.
    std::optional<qint64> id;
    // For an existing row, its columns as they were when the window loaded it: only the columns that
    // differ are written, and only while yjbz and cbbz still hold what was loaded.
    QVariantMap loaded;
    // A new row prepared because the period had no row: refused when a row of the period has appeared
    // since (another workstation saved the customer meanwhile).
    bool periodWasEmpty = false;
    ArchiveReading archive;
};

enum class SaveOutcome {
    Saved,
    Failed,           // a statement failed or the row was not found again; nothing was saved
    ChangedElsewhere, // the row (or the period) changed at another workstation; nothing was saved
};

// Writes the bill row (values at their columns' scale), reads it back by customer, period, reading date
// and billed volume, and moves the archive to the reading unless the archive holds a later reading
// date or the reading is of a meter the archive has been changed from (readsTheArchivesMeter); all in
// one transaction. `id` receives the row's id; `error` why it failed.
SaveOutcome saveReading(Database &db, const ReadingSave &save, qint64 *id, QString *error);

// The bill's state after a reading is saved. A row that owed nothing ('3', as an unread generated row
// does) takes its state from its total; otherwise a row that was not unpaid becomes unpaid when it has
// a volume, and a total of 0 owes nothing.
QString stateAfterReading(const QString &loadedState, Money sysl, Money zje);

} // namespace tapbill
