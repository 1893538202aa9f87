#pragma once

// What the large-meter windows ask of the database: the register with the archive's columns, the
// readings search, a customer's reading of a day, the next register customer, and the two ways a
// reading is stored, each with the register moved forward in the same transaction. No widgets here.

#include "customers/archive/archive_service.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace tapbill {

class Database;
class Dialect;

// --- statements

// The register, every row with its customer's archive columns (name, address, telephone, calibre,
// flags, book position) and the names the register print shows, by number. Posts to jmda_db.
QString largeMeterRegisterSql();
// One register row with the customer's name, calibre and sequence number (:code).
QString largeMeterRegisterRowSql();
// One register row for manual entry (:code): the register's columns, the customer's hm, sbxh and
// zbxh, and the calibre's roll-over reading kdjxz (0 when the calibre has none).
QString manualEntryLookupSql();
// A customer's readings of one day (:code, :day, :nextDay); the stored time of day does not matter.
QString readingsOfDaySql();
// The readings list before its first search: no rows, the list's columns.
QString emptyReadingsSql();

// --- the readings search

struct LargeMeterReadingSearch
{
    QString code1, code2;   // customer numbers, as typed (left-filled here to `codelen`)
    int codelen = 0;        // the office's customer-number length
    QString zbxh1, zbxh2;   // reading sequence numbers, as typed (right-filled here to ten)
    QString book;           // an area or book code: the sequence number begins with it; empty: any
    bool byDate = false;
    QDate rq1, rq2;         // reading dates, both days included
    QString sbxh;           // a calibre; empty: any
};

// The search with every criterion bound: an empty upper number takes the lower one, so that a lower
// number alone finds exactly that customer; ordered by number and reading date, an empty one first.
SqlStatement largeMeterReadingSearchStatement(const LargeMeterReadingSearch &search, const Dialect &dialect);

// --- look-ups

// Whether the customer has a reading of that day; its id through `id`. False with `error` set when the
// statement failed.
bool findReadingOfDay(Database &db, const QString &code, const QDate &day, std::optional<qint64> *id,
                      QString *error);
// The register's next number after `code` (empty after the last).
bool nextRegisterCode(Database &db, const QString &code, QString *next, QString *error);

// --- storing

// The register row of a customer taking a reading, unless the register holds a later reading date (an
// empty register date counts as earliest; dates compare by the day). syxzds moves only when given.
struct RegisterMove
{
    QString code;
    QDate cbrq;
    QVariant byxzds;
    QVariant sysl;
    QVariant rysl;
    std::optional<QVariant> syxzds;
};

// One statement, inside the caller's transaction when there is one. `moved` tells whether the
// register row took the reading.
bool moveRegisterForward(Database &db, const RegisterMove &move, bool *moved, QString *error);

// A reading typed in manual entry: cb_db's columns, and the id of the reading being changed (empty for
// a new one).
struct ManualReading
{
    QVariantMap row;
    std::optional<qint64> id;
};

enum class ManualSaveOutcome {
    Saved,
    Duplicate, // a new reading, while the customer already has one of that day; nothing written
    Failed,    // a statement failed; nothing written
};

// Writes the reading and moves the register with it (byxzds, cbrq, rysl, sysl, syxzds) in one
// transaction; `error` tells why it failed.
ManualSaveOutcome saveManualReading(Database &db, const ManualReading &reading, QString *error);

// The columns of a reading, as written.
QStringList largeMeterReadingColumns();

} // namespace tapbill
