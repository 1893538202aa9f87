#pragma once

// Writing a reading task into the exchange table the terminal receives, and marking the books of a
// task being built.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace tapbill {

class Database;

// Empties this workstation's ticked books (N_dcbsele) and records `books`, each with the time text
// `stime`, in one transaction. False with the database's reason in `error`.
bool selectTaskBooks(Database &db, const QStringList &books, const QString &stime, QString *error);

enum class TaskFileOutcome {
    Written,
    TemplateMissing, // the template is not there
    CopyFailed,      // the template could not be copied (or the old file not removed)
    OpenFailed,      // the copy (or the old file, held by another program) could not be opened
    RecordRefused,   // a value does not fit its field; nothing was put in place
    Cancelled,       // stopped by the operator; nothing was put in place
};

struct TaskFileResult
{
    TaskFileOutcome outcome = TaskFileOutcome::Written;
    QString detail; // the reason below the message
    int records = 0;
};

// Makes `taskPath` anew from `templatePath` with one record per element of `records` (field name →
// value, as ordinaryTaskRecord() gives them). The records the template holds stay in the file marked
// deleted. The file is built beside the task file and put in its place only when complete, so a
// failure leaves the previous task file as it was. `progress`, when given, hears the records written
// every few hundred; answering false stops the work (Cancelled).
TaskFileResult writeTaskFile(const QString &templatePath, const QString &taskPath, const QList<QVariantMap> &records,
                             const std::function<bool(qint64 done)> &progress = {});

} // namespace tapbill
