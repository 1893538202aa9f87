#pragma once

// The large meters' exchange files and staging: the prepared task file filled anew with the task, and
// the read records of a fetched file staged for recording. No widgets here.

#include "reading/largeexchange/rules/largeexchange_rules.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace tapbill {

class Database;

enum class LargeTaskFileOutcome {
    Written,
    OpenFailed,    // the prepared file is missing, is no dBase table, or another program holds it
    PackFailed,    // the old records could not be removed
    RecordRefused, // a value does not fit its field; the file was not touched
};

struct LargeTaskFileResult
{
    LargeTaskFileOutcome outcome = LargeTaskFileOutcome::Written;
    QString detail;
    int records = 0;
};

// Fills the prepared file at `path` (never made here) with `records` (as largeMeterTaskRecord() gives
// them) after removing every record it held, so that it holds the new task only. Every record is
// checked against the file's fields before the file is changed.
LargeTaskFileResult writeLargeMeterTaskFile(const QString &path, const QList<QVariantMap> &records);

// Replaces this workstation's staged rows of cb_dbtmp with `readings`, in one transaction, so that a
// row left from an earlier upload is never recorded twice. False with the database's reason in `error`.
bool stageLargeMeterReadings(Database &db, const QList<StagedReading> &readings, QString *error);

} // namespace tapbill
