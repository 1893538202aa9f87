#include "reading/handheld/taskfile_service.h"

#include "platform/data/database.h"
#include "platform/data/procedure_registry.h"
#include "platform/dbase/dbftable.h"
#include "reading/handheld/handheld_procedures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace tapbill {

bool selectTaskBooks(Database &db, const QStringList &books, const QString &stime, QString *error)
{
    auto fail = [&] {
        if (error)
            *error = db.error().text;
        db.rollback();
        return false;
    };
    if (!db.begin())
        return fail();
    if (!ProcedureRegistry::instance().call(db, u"N_dcbsele"_s, {}))
        return fail();
    const QString wsid = workstationKey(db);
    for (const QString &book : books) {
        if (!db.exec(u"INSERT INTO cbsele (wsid, bh, stime) VALUES (:wsid, :bh, :stime)"_s,
                     {{u"wsid"_s, wsid}, {u"bh"_s, book}, {u"stime"_s, stime}}))
            return fail();
    }
    if (!db.commit())
        return fail();
    return true;
}

TaskFileResult writeTaskFile(const QString &templatePath, const QString &taskPath, const QList<QVariantMap> &records,
                             const std::function<bool(qint64 done)> &progress)
{
    TaskFileResult result;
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
        if (!old.open(taskPath, DbfTable::Mode::Exclusive) && old.heldElsewhere())
            return outcome(TaskFileOutcome::OpenFailed, old.errorText());
    }
    const QFileInfo target(taskPath);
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
