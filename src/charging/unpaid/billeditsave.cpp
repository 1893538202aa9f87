/*
 * Supplies the steps around saving an edited bill: a fresh read of the stored row, the checks and
 * defaults before the post, and the message for the outcome. The stored row has to be read before
 * the save, because afterwards the old values needed for the correction log are gone.
 */
#include "charging/unpaid/billeditsave.h"

#include "charging/services/unpaid_ledger_service.h"
#include "core/helpers/formhelpers.h"
#include "core/windows/windowregistry.h"
#include "platform/data/dataset.h"
#include "platform/data/money.h"

namespace tapbill {

using namespace Qt::StringLiterals;

std::optional<LoggedBill> storedBill(QWidget *editor, const DataSet &bills, const QString &state)
{
    // A separate data set reads the row, so the list keeps its position and any edit in progress.
    DataSet old(u"select * from cb where id = :id"_s);
    old.setParam(u"id"_s, bills.value(u"id"_s));
    if (!old.open()) {
        ReportFailed(u"数据读取失败，请检查原因！"_s, old.lastError(), editor);
        return std::nullopt;
    }
    if (old.isEmpty() || (!state.isEmpty() && old.value(u"yjbz"_s).toString().trimmed() != state)) {
        ShowInfo(movedElsewhereText(), editor);
        return std::nullopt;
    }
    return LoggedBill::fromRow(old);
}

bool prepareBillSave(QWidget *editor, DataSet &ds, const QStringList &requiredLabels,
                     const QStringList &requiredEditors)
{
    // The boxes are committed first, so the null tests below see what was typed.
    if (!ds.commitEditors())
        return false;
    if (!CheckRequiredFields(1, editor, requiredLabels, requiredEditors))
        return false;
    // Only nulls are replaced, and columns that the data set lacks are skipped, so one list serves
    // differing queries.
    for (const QString &f : {u"jffs"_s, u"cby"_s, u"sky"_s, u"zbbh"_s, u"qhbh"_s, u"cbch"_s, u"yslb"_s, u"yhbh"_s,
                             u"sbxh"_s, u"pwlb"_s, u"wwflb"_s}) {
        if (ds.field(f) && ds.value(f).isNull())
            ds.setValue(f, QString());
    }
    for (const QString &f : {u"qt1"_s, u"wwf"_s, u"sfje"_s, u"pwje"_s}) {
        if (ds.field(f) && ds.value(f).isNull())
            ds.setValue(f, QVariant::fromValue(Money()));
    }
    return true;
}

bool acceptBillSave(QWidget *editor, const LedgerOutcome &r)
{
    switch (r.kind) {
    case LedgerOutcome::Kind::MovedElsewhere:
        ShowInfo(r.error, editor);
        return false;
    case LedgerOutcome::Kind::Failed:
        ReportFailed(u"存盘失败，请检查原因！"_s, r.error, editor);
        return false;
    case LedgerOutcome::Kind::Done:
        break;
    }
    return true;
}

} // namespace tapbill
