#pragma once

// Tier schemes in the database: a scheme is saved and deleted whole, with its steps, in one transaction;
// a customer's average consumption over a year; the survey mark. No widgets here: the windows call these.

#include "customers/tiers/tier_rules.h"

#include <QList>
#include <QString>

namespace tapbill {

class Database;
class DataSet;

enum class TierSchemeSave {
    Saved,
    NumberExists, // a new scheme whose number is taken: "此编号以存在！"
    Refused,      // the steps cannot be saved as they are; the reason says why
    Failed,       // a statement failed; the reason is the database's
};

// Saves a scheme with its steps as the editor holds them: the scheme row (inserted when `isNew`, else
// updated by its number), then its steps, completed by completeSteps(), in place of the steps stored
// under its number (new, changed and deleted steps alike). All in one transaction: a refused or failed
// save writes nothing, not even the scheme row. `reason` says why it did not save.
TierSchemeSave saveTierScheme(Database &db, const TierSchemeValues &scheme, bool isNew, QList<TierStepValues> steps,
                              QString *reason);

// Deletes scheme `bh` and its steps together. False with `error` when a statement failed or the scheme
// is no longer there; nothing is deleted then.
bool deleteTierScheme(Database &db, const QString &bh, QString *error);

// The scheme row the data set stands on (editing or not) and the steps it shows (its visible rows, with
// the row being edited as it is typed).
TierSchemeValues tierSchemeOf(const DataSet &scheme);
QList<TierStepValues> tierStepsOf(const DataSet &steps);

// Customer `code`'s billed volume (`sysl`) over his bills read in `year` (by `cbrq`). False with `error`
// when the query failed.
bool readConsumptionAverage(Database &db, const QString &code, int year, ConsumptionAverage *out, QString *error);

// Marks customer `code` as having had the tier survey form printed (`jtdtbj` := 1). False with `error`
// when the statement failed.
bool markSurveyPrinted(Database &db, const QString &code, QString *error);

} // namespace tapbill
