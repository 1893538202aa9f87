/*
 * Replaces a workstation's ticked books in the database and builds a dBase task file from a
 * template. Both jobs take effect at their last step: the ticks at the commit, the file when it is
 * renamed from its working name to its final one. The two functions share no state.
 */
#include "reading/handheld/taskfile_service.h"

#include "platform/data/database.h"
#include "platform/data/procedure_registry.h"
#include "platform/data/serviceoutcome.h"
#include "platform/dbase/dbftable.h"
#include "reading/handheld/handheld_procedures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace tapbill {

bool selectTaskBooks(Database &db, const QStringList &books, const QString &stime, QString *error)
{
    // The emptying by N_dcbsele and the inserts share this transaction, and the commit is reached
    // only when all of them have succeeded.
    Transaction tx(&db);
    if (!tx.isActive() || !ProcedureRegistry::instance().call(db, u"N_dcbsele"_s, {}))
        return failWith(db, error);
    QVariantMap params{{u"wsid"_s, workstationKey(db)}, {u"stime"_s, stime}};
    // The books go in together, a few hundred rows to a statement (well below what either database
    // takes as bound values in one statement).
    constexpr qsizetype kRowsPerStatement = 500;
    // With 1200 books `first` takes 0, 500 and 1000, giving statements of 500, 500 and 200 rows.
    // An empty list runs no INSERT, so the commit then records just the emptying.
    for (qsizetype first = 0; first < books.size(); first += kRowsPerStatement) {
        QStringList rows;
        QVariantMap bound = params;
        for (qsizetype i = first; i < std::min(books.size(), first + kRowsPerStatement); ++i) {
            const QString name = u"bh"_s + QString::number(i - first);
            rows << u"(:wsid, :%1, :stime)"_s.arg(name);
            bound.insert(name, books.at(i));
        }
        if (!db.exec(u"INSERT INTO cbsele (wsid, bh, stime) VALUES "_s + rows.join(u", "_s), bound))
            return failWith(db, error);
    }
    if (!tx.commit())
        return failWith(db, error);
    return true;
}

TaskFileResult writeTaskFile(const QString &templatePath, const QString &taskPath, const QList<QVariantMap> &records,
                             const std::function<bool(qint64 done)> &progress)
{
    TaskFileResult result;
    // `records` keeps its count on a failure: a refusal at the eighth record returns 7, although
    // no file was put in place.
    auto outcome = [&](TaskFileOutcome o, const QString &detail) {
        result.outcome = o;
        result.detail = detail;
        return result;
    };
    if (!QFileInfo(templatePath).isFile())
        return outcome(TaskFileOutcome::TemplateMissing, templatePath);
    // A task file another program holds is not replaced under it.
    if (QFileInfo::exists(taskPath)) {
        DbfTable old;
        // Only a file held elsewhere stops the work. One that fails to open for another reason
        // does not matter, as it is replaced whole.
        if (!old.open(taskPath, DbfTable::Mode::Exclusive) && old.heldElsewhere())
            return outcome(TaskFileOutcome::OpenFailed, old.errorText());
    }
    const QFileInfo target(taskPath);
    // For a task file task.dbf this is task_new.dbf in the same directory, which keeps the rename
    // within one directory. A leftover must go first because QFile::copy does not overwrite.
    const QString aside = target.dir().filePath(target.completeBaseName() + u"_new.dbf"_s);
    QFile::remove(aside);
    if (!QFile::copy(templatePath, aside))
        return outcome(TaskFileOutcome::CopyFailed, taskPath);
    // A copy keeps the template's permissions, which may be read-only.
    QFile::setPermissions(aside, QFile::permissions(aside) | QFile::WriteOwner | QFile::ReadOwner);
    {
        DbfTable table;
        if (!table.open(aside, DbfTable::Mode::Exclusive)) {
            const QString why = table.errorText();
            QFile::remove(aside);
            return outcome(TaskFileOutcome::OpenFailed, why);
        }
        if (!table.markAllDeleted()) {
            const QString why = table.errorText();
            table.close();
            QFile::remove(aside);
            return outcome(TaskFileOutcome::OpenFailed, why);
        }
        for (const QVariantMap &r : records) {
            // Asked before a record is written, so 1200 records report 0, 500 and 1000 but not the
            // final 1200. The call with 0 lets the operator stop before the first one.
            if (progress && result.records % 500 == 0 && !progress(result.records)) {
                table.close();
                QFile::remove(aside);
                return outcome(TaskFileOutcome::Cancelled, {});
            }
            if (table.append(r) < 0) {
                const QString why = table.errorText();
                table.close();
                QFile::remove(aside);
                return outcome(TaskFileOutcome::RecordRefused, why);
            }
            ++result.records;
        }
    }
    // Put in place in one step: a reader sees the old file or the new one, never none.
    if (std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(taskPath).constData()) != 0) {
        QFile::remove(aside);
        return outcome(TaskFileOutcome::CopyFailed, taskPath);
    }
    return result;
}

} // namespace tapbill
