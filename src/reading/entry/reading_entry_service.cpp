#include "reading/entry/reading_entry_service.h"

#include "customers/changes/change_rules.h"
#include "platform/data/database.h"
#include "platform/data/schema.h"
#include "reading/services/archive_fill.h"

#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

bool fail(Database &db, QString *error, const QString &fallback = {})
{
    if (error)
        *error = db.error().isSet() ? db.error().text : fallback;
    return false;
}

// Two values of a column as equal as the column can tell them: amounts by value, dates by moment, the
// rest as text; null equals only null.
bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull;
    const QMetaType money = QMetaType::fromType<Money>();
    if (a.metaType() == money || b.metaType() == money)
        return Money::fromVariant(a) == Money::fromVariant(b);
    if (a.metaType().id() == QMetaType::QDateTime || b.metaType().id() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    return a.toString() == b.toString();
}

// A value as its column stores it: amounts and whole numbers rounded half away from zero to the
// column's decimals, so that both databases hold the same figure.
QVariant atScale(const ColumnDef &column, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return value;
    if (column.isFixedPoint() || column.type == ColumnType::Decimal) {
        return QVariant::fromValue(Money::fromVariant(value).rounded(std::clamp(column.decimals(), 0, 4)));
    }
    return value;
}

const TableDef *billTable()
{
    return SchemaRegistry::instance().table(u"cb"_s);
}

} // namespace

QString entryRowSql()
{
    return u"select * from cb where id = :Mid"_s;
}

QString unreadGeneratedRowsSql()
{
    return u"select id from cb where code = :code and cyear = :cyear and cmonth = :cmonth and autoc = 1 "
           "and cbbz = 0 order by id"_s;
}

QString periodRowsSql()
{
    return u"select * from cb where code = :code and cyear = :cyear and cmonth = :cmonth order by id"_s;
}

QStringList entryOrderNames()
{
    return {u"按用户编号排列"_s, u"按总表编号和用户编号排列"_s, u"按抄表册号和用户编号排列"_s,
            u"按抄表册号和抄表ID排列"_s};
}

QString nextCustomerSql(EntryOrder order)
{
    switch (order) {
    case EntryOrder::ByCode:
        return u"select code from jmda where code > :ccode order by code limit 1"_s;
    case EntryOrder::ByMasterMeter:
        return u"select code from jmda where zbbh = :zbbh and code > :ccode order by zbbh, code limit 1"_s;
    case EntryOrder::ByBook:
        return u"select code from jmda where cbch = :cbch and code > :ccode order by cbch, code limit 1"_s;
    case EntryOrder::ByBookPosition:
        return u"select code from jmda where cbch = :cbch and cbid > :cbid order by cbch, cbid limit 1"_s;
    }
    return {};
}

bool nextCustomer(Database &db, EntryOrder order, const EntryPosition &from, QString *code, QString *error)
{
    QSqlQuery q;
    if (!db.exec(nextCustomerSql(order),
                 {{u"ccode"_s, from.code}, {u"zbbh"_s, from.zbbh}, {u"cbch"_s, from.cbch}, {u"cbid"_s, from.cbid}},
                 &q))
        return fail(db, error);
    *code = q.next() ? q.value(0).toString().trimmed() : QString();
    return true;
}

QString stateAfterReading(const QString &loadedState, Money sysl, Money zje)
{
    if (loadedState == u"3")
        return zje.isZero() ? u"3"_s : u"0"_s;
    QString state = loadedState;
    if (state != u"0" && !sysl.isZero())
        state = u"0"_s;
    if (zje.isZero())
        state = u"3"_s;
    return state;
}

SaveOutcome saveReading(Database &db, const ReadingSave &save, qint64 *id, QString *error)
{
    const TableDef *cb = billTable();
    if (!cb) {
        if (error)
            *error = u"找不到表 cb 的定义"_s;
        return SaveOutcome::Failed;
    }
    const auto changedElsewhere = [&](const QString &why) {
        if (error)
            *error = why;
        return SaveOutcome::ChangedElsewhere;
    };
    // Statements that write outlive the transaction: a failed one is freed only after the rollback.
    QSqlQuery archive;
    QSqlQuery write;
    QSqlQuery check;
    Transaction tx(&db);
    if (!tx.isActive()) {
        fail(db, error, u"不能开始事务"_s);
        return SaveOutcome::Failed;
    }

    // The archive first: it moves only forward, and its row keeps a second saver of the same customer
    // waiting until this one is done.
    const ArchiveReading &a = save.archive;
    const ColumnDef *volume = cb->column(u"sysl"_s);
    const QVariantMap archiveValues{
        {u"rysl"_s, dailyVolume(save.archive.sysl, a.cbzq)},
        {u"syxzds"_s, a.syxzds},
        {u"byxzds"_s, a.byxzds},
        {u"sysl"_s, volume ? atScale(*volume, QVariant::fromValue(a.sysl)) : QVariant::fromValue(a.sysl)},
        {u"cbrq"_s, a.cbrq},
        {u"cyear"_s, a.cyear},
        {u"cmonth"_s, a.cmonth},
        {u"code"_s, a.code},
        {u"meter"_s, archivesMeterBound(a.cbrq.date(), isMeterChangeReading(save.row.value(u"inputfs"_s),
                                                                            save.row.value(u"zt"_s)))}};
    // Nor does a reading of a meter the archive has been changed from: the bill row keeps it.
    if (!db.exec(u"UPDATE jmda SET rysl = :rysl, syxzds = :syxzds, byxzds = :byxzds, syxd = :sysl, cbrq = :cbrq, "
                 "cyear = :cyear, cmonth = :cmonth WHERE code = :code AND (cbrq IS NULL OR cbrq <= :cbrq) "
                 "AND (hbrq IS NULL OR hbrq < :meter)"_s,
                 archiveValues, &archive)) {
        fail(db, error);
        return SaveOutcome::Failed;
    }

    const QVariant code = save.row.value(u"code"_s);
    const QVariant cyear = save.row.value(u"cyear"_s);
    const QVariant cmonth = save.row.value(u"cmonth"_s);
    if (save.periodWasEmpty && !save.id) {
        const QVariant n = db.scalar(u"SELECT COUNT(*) FROM cb WHERE code = :code AND cyear = :cyear AND cmonth = :cmonth"_s,
                                     {{u"code"_s, code}, {u"cyear"_s, cyear}, {u"cmonth"_s, cmonth}});
        if (!n.isValid()) {
            fail(db, error);
            return SaveOutcome::Failed;
        }
        if (n.toInt() > 0)
            return changedElsewhere(u"此编号在此月份的抄表资料已在其他工作站输入，请重新输入此编号！"_s);
    }

    QStringList columns;
    QVariantMap values;
    for (auto it = save.row.cbegin(); it != save.row.cend(); ++it) {
        const ColumnDef *column = cb->column(it.key());
        if (!column || column->type == ColumnType::Identity)
            continue;
        const QVariant value = atScale(*column, it.value());
        // A changed row writes what changed; a new row what it holds (the table's defaults do the rest).
        if (save.id ? sameValue(value, atScale(*column, save.loaded.value(it.key())))
                    : !value.isValid() || value.isNull())
            continue;
        columns.append(column->name);
        values.insert(u"v_"_s + column->name, value);
    }

    qint64 rowId = 0;
    if (save.id) {
        rowId = *save.id;
        QStringList assignments;
        for (const QString &c : columns)
            assignments.append(c + u" = :v_"_s + c);
        // Written only while the row is as it was loaded: a bill paid, read or deleted at another
        // workstation meanwhile is not overwritten.
        values.insert(u"id"_s, rowId);
        values.insert(u"was_yjbz"_s, save.loaded.value(u"yjbz"_s).toString());
        values.insert(u"was_cbbz"_s, save.loaded.value(u"cbbz"_s).toBool() ? 1 : 0);
        const QString guard = u" WHERE id = :id AND COALESCE(yjbz, '') = :was_yjbz AND cbbz = :was_cbbz"_s;
        const QString sql = assignments.isEmpty() ? QString(u"UPDATE cb SET code = code"_s + guard)
                                                  : QString(u"UPDATE cb SET "_s + assignments.join(u", "_s) + guard);
        if (!db.exec(sql, values, &write)) {
            fail(db, error);
            return SaveOutcome::Failed;
        }
        if (write.numRowsAffected() != 1)
            return changedElsewhere(u"此抄表记录已在其他工作站修改或删除，请重新输入此编号！"_s);
    } else {
        QStringList placeholders;
        for (const QString &c : columns)
            placeholders.append(u":v_"_s + c);
        if (!db.exec(u"INSERT INTO cb ("_s + columns.join(u", "_s) + u") VALUES ("_s + placeholders.join(u", "_s)
                         + u") RETURNING id"_s,
                     values, &write)
            || !write.next()) {
            fail(db, error, u"新增的抄表记录没有读回"_s);
            return SaveOutcome::Failed;
        }
        rowId = write.value(0).toLongLong();
    }

    // Read back as the row was meant to be stored.
    const ColumnDef *date = cb->column(u"cbrq"_s);
    const QVariant sysl = volume ? atScale(*volume, save.row.value(u"sysl"_s)) : save.row.value(u"sysl"_s);
    if (!db.exec(u"SELECT code FROM cb WHERE code = :code AND cyear = :cyear AND cmonth = :cmonth AND cbrq = :cbrq "
                 "AND sysl = :sysl AND id = :id"_s,
                 {{u"code"_s, code}, {u"cyear"_s, cyear}, {u"cmonth"_s, cmonth},
                  {u"cbrq"_s, date ? atScale(*date, save.row.value(u"cbrq"_s)) : save.row.value(u"cbrq"_s)},
                  {u"sysl"_s, sysl}, {u"id"_s, rowId}},
                 &check)) {
        fail(db, error);
        return SaveOutcome::Failed;
    }
    if (!check.next()) {
        if (error)
            *error = u"保存的抄表记录没有读回"_s;
        return SaveOutcome::Failed;
    }
    check.finish();
    // SQLite commits only when no statement is still reading.
    write.finish();
    archive.finish();
    if (!tx.commit()) {
        fail(db, error);
        return SaveOutcome::Failed;
    }
    if (id)
        *id = rowId;
    return SaveOutcome::Saved;
}

} // namespace tapbill
