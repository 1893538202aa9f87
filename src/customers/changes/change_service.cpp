#include "customers/changes/change_service.h"

#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/dialect.h"
#include "platform/data/field.h"

#include <QSqlQuery>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

const QString kNoCustomer = u"此编号的用户档案资料不存在！"_s;

ApprovalResult failed(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return ApprovalResult::Failed;
}

} // namespace

QVariantMap currentChangeRecord(const DataSet &records)
{
    QVariantMap record;
    if (!records.isActive() || records.isEmpty())
        return record;
    for (const Field *f : records.fields())
        record.insert(f->name().toLower(), records.value(f->name()));
    return record;
}

ApprovalResult setChangeApproval(DataSet &records, const ChangeKind &kind, bool approve, QString *error,
                                 QString *notice)
{
    Database *db = records.database();
    if (!db)
        return failed(error, u"数据库没有连接"_s);
    if (!records.isActive() || records.isEmpty() || records.isEditing())
        return failed(error, u"没有可以审核的记录"_s);
    const QVariantMap record = currentChangeRecord(records);
    ArchiveWrite write = approve ? kind.approve : kind.unapprove.value_or(ArchiveWrite{});

    Transaction tx(db);
    QString told;
    if (approve && kind.readingTaken) {
        // The customer's archive row first: a reading saved at another workstation meanwhile either
        // commits before this looks for it, or moves the archive after this approval has written it.
        if (!db->exec(db->dialect().lockRowsSql(u"jmda"_s, u"code = :code"_s), {{u"code"_s, record.value(u"code"_s)}}))
            return failed(error, db->error().text);
        const SqlStatement find = kind.readingTaken->find(record);
        QSqlQuery q;
        if (!db->exec(find.sql, find.params, &q))
            return failed(error, db->error().text);
        if (q.next()) {
            write = kind.readingTaken->keeping;
            told = kind.readingTaken->notice(record, Database::rowOf(q));
        }
    }
    if (!write.isEmpty()) {
        QSqlQuery q;
        if (!db->exec(write.statement, archiveWriteParams(write, record), &q))
            return failed(error, db->error().text);
        // A customer deleted or renumbered since the record was made: the approval would change nothing.
        if (q.numRowsAffected() < 1) {
            if (error)
                *error = kNoCustomer;
            return ApprovalResult::NoCustomer;
        }
    }
    // The flag is posted as loaded: a record approved or changed at another workstation meanwhile
    // refuses the post, and the archive write above is undone with it.
    if (!records.edit() || !records.setValue(u"shbj"_s, approve) || !records.post()) {
        const QString why = records.lastError();
        records.cancel();
        return failed(error, why);
    }
    if (!tx.commit()) {
        const QString why = db->error().text;
        // The row already shows the new flag; the database kept the old one. Writing the old flag back
        // finds the row as it stands and brings the list into line with it.
        if (records.edit() && records.setValue(u"shbj"_s, !approve))
            records.post();
        return failed(error, why);
    }
    if (notice)
        *notice = told;
    return ApprovalResult::Done;
}

} // namespace tapbill
