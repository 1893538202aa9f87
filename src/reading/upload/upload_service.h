#pragma once

// The reading upload's work on the fetched exchange table and on the database: marking the fetched
// records (note, volume shown, counters), the reading days of a month, and staging the read records in
// this workstation's rows of cbtmp, completed from the archive with their tiers and water fees, in one
// transaction. No widgets here: the upload window calls these, then N_readhd.

#include "platform/data/procedure_registry.h"
#include "reading/billing/tier_catalog.h"
#include "reading/upload/rules/upload_rules.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace tapbill {

class Database;

// The fetched table after marking: its counters and its records not marked deleted, one row each, with
// the exchange fields and RECNO, the record's number in the file. A blank POST_FLAG is held as one
// blank, so that the categories can tell it.
struct FetchedTable
{
    FetchCounts counts;
    ProcResult rows;
};

// Opens the table at `path`, checks that it is an exchange table of ordinary customers, writes every
// record's note BJ and volume SYXD back into it and counts it. False with the reason in `error` when the
// table cannot be opened (a damaged one included), lacks a field of the exchange table or refuses a
// write. `progress`, when given, hears the records done every few hundred and stops the work by
// answering false (the window's 取消).
bool markFetchedTable(const QString &path, FetchedTable *out, QString *error,
                      const std::function<bool(qint64 done)> &progress = {});

// Marks a record of the fetched table deleted, so that it is neither shown nor uploaded again.
bool deleteFetchedRecord(const QString &path, int record, QString *error);

// The reading days of a month (cbts): none when the month has no row or its row has 0 days, which
// scales nothing. False with `error` when the statement failed.
bool readingMonthDays(Database &db, int year, int month, std::optional<ReadingMonthDays> *days, QString *error);

// The tier schemes and steps as they stand.
bool loadTierCatalog(Database &db, TierCatalog *catalog, QString *error);

enum class StagingStep {
    Staged,
    SaveFailed,     // the rows could not be written
    CompleteFailed, // the archive's columns could not be taken over
    TierFault,      // a tiered customer's scheme or one of its three steps is missing
};

struct StagingResult
{
    StagingStep step = StagingStep::Staged;
    QString detail; // the database's reason, or the customer whose tiers failed
    int staged = 0;
};

// Empties this workstation's cbtmp rows and stages `rows` (as stagedRow() gives them), marked read
// from a handheld terminal; takes each customer's tier flag and scheme, persons, state, area, master
// meter and book from the archive; splits the tiered volumes by `rules` with the month's reading days
// and computes their water fees. The archive is read by number and the rows go in whole, a few hundred
// to a statement. One transaction: whatever fails leaves this workstation's staging rows as they were.
StagingResult stageReadings(Database &db, const QList<QVariantMap> &rows, const std::optional<ReadingMonthDays> &month,
                            const BillRules &rules = handheldUploadRules());

// Where an upload stopped.
enum class UploadStep {
    Carried,        // staged and carried by N_readhd
    DaysFailed,     // the reading days could not be read
    SaveFailed,     // staging: the rows could not be written
    CompleteFailed, // staging: the archive's columns could not be read
    TierFault,      // staging: a tiered customer's scheme or one of its steps is missing (detail: the number)
    CarryFailed,    // N_readhd failed; nothing was carried
};

struct UploadOutcome
{
    UploadStep step = UploadStep::Carried;
    QString detail;
    int staged = 0;
    // The read records not staged and the staged rows not carried, in order.
    QList<LeftOutRow> leftOut;
};

// The whole upload of the fetched records shown (`fields` names the values of each record): the
// reading days of the reading date's month, the read records staged with `context` (the others
// listed where they need the office's eye), then N_readhd. Runs on any connection of this workstation;
// the window runs it off the interface thread.
UploadOutcome uploadReadings(Database &db, const QStringList &fields, const QList<QVariantList> &records,
                             const StagingContext &context);

} // namespace tapbill
