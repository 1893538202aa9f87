#include "customers/changes/change_service.h"

#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/dialect.h"
#include "platform/data/field.h"
#include "platform/data/serviceoutcome.h"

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
    const QVariant id = records.value(u"id"_s);
    ArchiveWrite write = approve ? kind.approve : kind.unapprove.value_or(ArchiveWrite{});
    QString told;
    const ApprovalResult result = [&]() -> ApprovalResult {
        Transaction tx(db);
        if (!tx.isActive())
            return failed(error, databaseFailureText(*db));
        // The flag first, and only from the state the list shows: of two workstations approving one
        // record, the second finds it changed (or waits for the first and then does) and writes nothing.
        // What the archive takes is the record as this statement stored it, not as the list once read it.
        QSqlQuery flag;
        if (!db->exec(u"update "_s + kind.table
                          + u" set shbj = :to where id = :id and coalesce(shbj, 0) = :from returning *"_s,
                      {{u"to"_s, approve ? 1 : 0}, {u"from"_s, approve ? 0 : 1}, {u"id"_s, id}}, &flag))
            return failed(error, db->error().text);
        if (!flag.next()) {
            flag.finish();
            const std::optional<bool> there = rowStillThere(*db, kind.table, id);
            if (!there)
                return failed(error, db->error().text);
            if (error)
                *error = !*there ? recordGoneText() : approve ? u"此记录已审核！"_s : kind.notApprovedMessage;
            return ApprovalResult::Refused;
        }
        const QVariantMap record = Database::rowOf(flag);
        flag.finish();
        if (approve && kind.approvalCheck) {
            if (const QString refusal = kind.approvalCheck(record); !refusal.isEmpty()) {
                if (error)
                    *error = refusal;
                return ApprovalResult::Refused;
            }
        }
        const QList<ArchiveStanding> &standings = approve ? kind.standing : kind.unapproveStanding;
        if (!standings.isEmpty()) {
            // The customer's archive row first: a reading saved at another workstation meanwhile either
            // commits before this looks for it, or moves the archive after this approval has written it.
            if (!db->exec(db->dialect().lockRowsSql(u"jmda"_s, u"code = :code"_s),
                          {{u"code"_s, record.value(u"code"_s)}}))
                return failed(error, db->error().text);
            for (const ArchiveStanding &standing : standings) {
                const SqlStatement find = standing.find(record);
                QSqlQuery q;
                if (!db->exec(find.sql, find.params, &q))
                    return failed(error, db->error().text);
                if (q.next()) {
                    write = standing.keeping;
                    told = standing.notice(record, Database::rowOf(q));
                    break;
                }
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
        if (!tx.commit())
            return failed(error, databaseFailureText(*db));
        return ApprovalResult::Done;
    }();
    // The list shows the record as it stands, whoever changed it last, and no longer shows one deleted.
    records.refreshRecord();
    if (result == ApprovalResult::Done && notice)
        *notice = told;
    return result;
}

} // namespace tapbill
