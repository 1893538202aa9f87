#pragma once

// The large meters' exchange files and staging: the prepared task file filled anew with the task, and
// the read records of a fetched file staged for recording. No widgets here.

#include "reading/largeexchange/rules/largeexchange_rules.h"

#include "platform/data/procedure_registry.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace tapbill {

class Database;
class DbfTable;

enum class LargeTaskFileOutcome {
    Written,
    OpenFailed,    // the prepared file is missing, is no dBase table, or another program holds it
    PackFailed,    // the old records could not be removed
    RecordRefused, // a value does not fit its field; the file was not touched
    Cancelled,     // stopped by the operator
};

struct LargeTaskFileResult
{
    LargeTaskFileOutcome outcome = LargeTaskFileOutcome::Written;
    QString detail;
    int records = 0;
};

// Fills the prepared file at `path` (never made here) with `records` (as largeMeterTaskRecord() gives
// them) after removing every record it held, so that it holds the new task only. Every record is
// checked against the file's fields before the file is changed. `progress`, when given, hears the
// records written every few hundred; answering false stops the work while the file is still as it
// was (once it is emptied, it is filled whole).
LargeTaskFileResult writeLargeMeterTaskFile(const QString &path, const QList<QVariantMap> &records,
                                            const std::function<bool(qint64 done)> &progress = {});

// Replaces this workstation's staged rows of cb_dbtmp with `readings`, in one transaction, so that a
// row left from an earlier upload is never recorded twice. False with the database's reason in `error`.
bool stageLargeMeterReadings(Database &db, const QList<StagedReading> &readings, QString *error);

// A fetched large meters' file: its records not marked deleted as the file holds them (field names as
// the file spells them), and as the upload window shows them (shownFetchedRecord(), one row per
// record in the file's field order, blank fields typed as their field).
struct FetchedLargeMeterFile
{
    QList<QVariantMap> records;
    ProcResult shown;
};

// Reads the opened `table` whole. `progress` as above. False with the reason in `error`.
bool readFetchedLargeMeterFile(const DbfTable &table, FetchedLargeMeterFile *out, QString *error,
                               const std::function<bool(qint64 done)> &progress = {});

// The upload of the fetched records: the read ones staged (stagedReading()), then N_dbreadhd.
enum class LargeUploadStep {
    Recorded,
    SaveFailed,   // the staging rows could not be written
    RecordFailed, // N_dbreadhd failed; nothing was recorded
};
struct LargeUploadOutcome
{
    LargeUploadStep step = LargeUploadStep::Recorded;
    QString detail;
    ProcResult refused; // the staged rows not recorded (code, reason)
};
LargeUploadOutcome uploadLargeMeterReadings(Database &db, const QList<QVariantMap> &records);

} // namespace tapbill
