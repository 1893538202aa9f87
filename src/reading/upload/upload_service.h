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
// table cannot be opened, lacks a field of the exchange table or refuses a write.
bool markFetchedTable(const QString &path, FetchedTable *out, QString *error);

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
// and computes their water fees. One transaction: whatever fails leaves this workstation's staging
// rows as they were.
StagingResult stageReadings(Database &db, const QList<QVariantMap> &rows, const std::optional<ReadingMonthDays> &month,
                            const BillRules &rules = handheldUploadRules());

} // namespace tapbill
