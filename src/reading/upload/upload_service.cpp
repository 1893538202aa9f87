#include "reading/upload/upload_service.h"

#include "platform/data/database.h"
#include "platform/data/schema.h"
#include "platform/data/serviceoutcome.h"
#include "platform/dbase/dbftable.h"
#include "reading/handheld/handheld_procedures.h"
#include "reading/handheld/rules/exchange_rules.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// A value as its column stores it: amounts rounded half away from zero to the column's decimals, so
// that both databases hold the same figure.
QVariant atScale(const ColumnDef *column, const QVariant &value)
{
    if (!column || !value.isValid() || value.isNull())
        return value;
    if (column->isFixedPoint() || column->type == ColumnType::Decimal)
        return QVariant::fromValue(Money::fromVariant(value).rounded(std::clamp(column->decimals(), 0, 4)));
    return value;
}

// What a read value of a dBase field becomes in the grid's rows.
QVariant typedField(const DbfField &field, const QVariant &v)
{
    switch (field.type) {
    case 'N':
    case 'F':
        if (field.decimals > 0)
            return v.isNull() ? QVariant(QMetaType::fromType<double>()) : QVariant(v.toDouble());
        return v.isNull() ? QVariant(QMetaType::fromType<qint64>()) : QVariant(v.toLongLong());
    case 'D':
        return v.isNull() ? QVariant(QMetaType::fromType<QDate>()) : v;
    case 'L':
        return v.isNull() ? QVariant(QMetaType::fromType<bool>()) : v;
    default:
        return v.isNull() ? QString() : v.toString();
    }
}

qint64 wholeField(const DbfTable &t, int record, const QString &name)
{
    const QVariant v = t.value(record, name);
    return v.isNull() ? 0 : Money::fromVariant(v).raw() / Money::Scale;
}

// Rows written by one INSERT: few enough statements for thousands of rows, few enough parameters for
// either database.
constexpr int kRowsPerInsert = 50;

} // namespace

bool markFetchedTable(const QString &path, FetchedTable *out, QString *error)
{
    DbfTable table;
    if (!table.open(path, DbfTable::Mode::Exclusive)) {
        if (error)
            *error = table.errorText();
        return false;
    }
    for (const DbfField &f : exchangeFields(ExchangeKind::Ordinary)) {
        if (table.fieldIndex(f.name) < 0) {
            if (error)
                *error = u"文件中没有字段 %1，不是抄表数据文件"_s.arg(f.name);
            return false;
        }
    }
    FetchedTable result;
    const QList<DbfField> &fields = table.fields();
    result.rows.columns.append(u"RECNO"_s);
    for (const DbfField &f : fields)
        result.rows.columns.append(f.name.toUpper());
    const int flagIndex = table.fieldIndex(u"POST_FLAG"_s);
    const int noteIndex = table.fieldIndex(u"BJ"_s);
    const int volumeIndex = table.fieldIndex(u"SYXD"_s);
    for (int record : table.visibleRecords()) {
        FetchedReading r;
        const QVariant flag = table.value(record, flagIndex);
        r.flag = flag.isNull() ? QString() : flag.toString().trimmed();
        r.syxzds = wholeField(table, record, u"SYXZDS"_s);
        r.byxzds = wholeField(table, record, u"BYXZDS"_s);
        r.kdjxz = wholeField(table, record, u"KDJXZ"_s);
        r.jbys = wholeField(table, record, u"JBYS"_s);
        const FetchedMark mark = markFetched(r, result.counts);
        QVariantMap write{{u"SYXD"_s, mark.syxd}};
        if (!mark.note.isEmpty())
            write.insert(u"BJ"_s, mark.note);
        if (!table.update(record, write)) {
            if (error)
                *error = table.errorText();
            return false;
        }
        QVariantList row;
        row.reserve(fields.size() + 1);
        row.append(record);
        for (int f = 0; f < fields.size(); ++f) {
            if (f == flagIndex)
                row.append(r.flag.isEmpty() ? u" "_s : r.flag);
            else if (f == noteIndex && !mark.note.isEmpty())
                row.append(mark.note);
            else if (f == volumeIndex)
                row.append(mark.syxd);
            else
                row.append(typedField(fields.at(f), table.value(record, f)));
        }
        result.rows.addRow(std::move(row));
    }
    *out = std::move(result);
    return true;
}

bool deleteFetchedRecord(const QString &path, int record, QString *error)
{
    DbfTable table;
    if (!table.open(path, DbfTable::Mode::Write) || !table.markDeleted(record)) {
        if (error)
            *error = table.errorText();
        return false;
    }
    return true;
}

bool readingMonthDays(Database &db, int year, int month, std::optional<ReadingMonthDays> *days, QString *error)
{
    QSqlQuery q = db.newQuery();
    if (!db.exec(u"SELECT yts, cbts FROM cbts WHERE cyear = :cyear AND cmonth = :cmonth"_s,
                 {{u"cyear"_s, year}, {u"cmonth"_s, month}}, &q))
        return failWith(db, error);
    days->reset();
    if (q.next()) {
        ReadingMonthDays d;
        d.yts = int(Money::fromVariant(q.value(0)).raw() / Money::Scale);
        d.cbts = int(Money::fromVariant(q.value(1)).raw() / Money::Scale);
        // A month of 0 days scales nothing.
        if (d.scales())
            *days = d;
    }
    return true;
}

bool loadTierCatalog(Database &db, TierCatalog *catalog, QString *error)
{
    catalog->clear();
    QSqlQuery q = db.newQuery();
    if (!db.exec(u"SELECT bh, rs, sl FROM jtlb"_s, {}, &q))
        return failWith(db, error);
    while (q.next())
        catalog->addScheme({q.value(0).toString().trimmed(), Money::fromVariant(q.value(1)),
                            Money::fromVariant(q.value(2))});
    if (!db.exec(u"SELECT bh, jb, st, ed, bl FROM jtbhs"_s, {}, &q))
        return failWith(db, error);
    while (q.next()) {
        TierStep s;
        s.bh = q.value(0).toString().trimmed();
        s.jb = int(Money::fromVariant(q.value(1)).raw() / Money::Scale);
        s.st = Money::fromVariant(q.value(2));
        s.ed = Money::fromVariant(q.value(3));
        s.bl = Money::fromVariant(q.value(4));
        catalog->addStep(s);
    }
    return true;
}

StagingResult stageReadings(Database &db, const QList<QVariantMap> &rows, const std::optional<ReadingMonthDays> &month,
                            const BillRules &rules)
{
    StagingResult result;
    const auto stop = [&](StagingStep step, const QString &detail = {}) {
        result.step = step;
        result.detail = detail.isEmpty() ? db.error().text : detail;
        result.staged = 0;
        return result;
    };
    const TableDef *cbtmp = SchemaRegistry::instance().table(u"cbtmp"_s);
    if (!cbtmp)
        return stop(StagingStep::SaveFailed, u"找不到表 cbtmp 的定义"_s);
    const QString ws = workstationKey(db);
    TierCatalog catalog;
    QString error;
    if (!loadTierCatalog(db, &catalog, &error))
        return stop(StagingStep::SaveFailed, error);

    // Statements that write outlive the transaction: a failed one is freed only after the rollback.
    QList<QSqlQuery> writes;
    Transaction tx(&db);
    if (!tx.isActive())
        return stop(StagingStep::SaveFailed);
    const auto exec = [&](const QString &sql, const QVariantMap &params) {
        QSqlQuery q = db.newQuery();
        const bool ok = db.exec(sql, params, &q);
        writes.append(std::move(q));
        return ok;
    };
    if (!exec(u"DELETE FROM cbtmp WHERE wsid = :wsid"_s, {{u"wsid"_s, ws}}))
        return stop(StagingStep::SaveFailed);

    // The columns any row holds, in one order for every INSERT.
    QStringList columns;
    for (const QVariantMap &row : rows)
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            if (!columns.contains(it.key()) && cbtmp->column(it.key()))
                columns.append(it.key());
    const QStringList fixed{u"wsid"_s, u"cbbz"_s, u"autoc"_s, u"inputfs"_s};
    for (qsizetype from = 0; from < rows.size(); from += kRowsPerInsert) {
        const qsizetype to = std::min<qsizetype>(rows.size(), from + kRowsPerInsert);
        QStringList tuples;
        QVariantMap params{{u"wsid"_s, ws}};
        for (qsizetype i = from; i < to; ++i) {
            QStringList placeholders;
            for (int c = 0; c < columns.size(); ++c) {
                const QString name = u"v%1_%2"_s.arg(i - from).arg(c);
                placeholders.append(u":"_s + name);
                params.insert(name, atScale(cbtmp->column(columns.at(c)), rows.at(i).value(columns.at(c))));
            }
            placeholders << u":wsid"_s << u"1"_s << u"0"_s << u"'C'"_s;
            tuples.append(u"("_s + placeholders.join(u", "_s) + u")"_s);
        }
        if (!exec(u"INSERT INTO cbtmp ("_s + (columns + fixed).join(u", "_s) + u") VALUES "_s + tuples.join(u", "_s),
                  params))
            return stop(StagingStep::SaveFailed);
    }

    // The archive's columns, one correlated value each, for the rows whose customer is in the archive.
    const QList<std::pair<QString, QString>> fromArchive{
        {u"jtbj"_s, u"COALESCE(b.jtbz, 0)"_s}, {u"jtbh"_s, u"b.jtbh"_s},   {u"rs"_s, u"b.jtysrl"_s},
        {u"sbztbh"_s, u"b.sbztbh"_s},          {u"qhbh"_s, u"b.qhbh"_s},   {u"zbbh"_s, u"b.zbbh"_s},
        {u"cbch"_s, u"b.cbch"_s}};
    QStringList assignments;
    for (const auto &[column, value] : fromArchive)
        assignments.append(column + u" = (SELECT "_s + value + u" FROM jmda b WHERE b.code = cbtmp.code)"_s);
    if (!exec(u"UPDATE cbtmp SET "_s + assignments.join(u", "_s)
                  + u" WHERE wsid = :wsid AND EXISTS (SELECT 1 FROM jmda b WHERE b.code = cbtmp.code)"_s,
              {{u"wsid"_s, ws}}))
        return stop(StagingStep::CompleteFailed);

    // Tiers and water fees of the tiered rows.
    QSqlQuery tiered = db.newQuery();
    if (!db.exec(u"SELECT id, code, sysl, price, jtbh, rs FROM cbtmp WHERE wsid = :wsid AND jtbj = 1 ORDER BY id"_s,
                 {{u"wsid"_s, ws}}, &tiered))
        return stop(StagingStep::CompleteFailed);
    struct TierUpdate
    {
        qint64 id;
        BillRow row;
    };
    QList<TierUpdate> updates;
    while (tiered.next()) {
        BillInputs in;
        in.jtbj = true;
        in.price = Money::fromVariant(tiered.value(3));
        in.tiers = catalog.lookup(tiered.value(4).toString().trimmed());
        in.rs = Money::fromVariant(tiered.value(5));
        in.month = month;
        BillRow row;
        row.sysl = Money::fromVariant(tiered.value(2));
        const BillIssues issues = CalcTiersAndFees(in, rules, row);
        if (issues.testFlag(BillIssue::TierSetupFault))
            return stop(StagingStep::TierFault, tiered.value(1).toString().trimmed());
        updates.append({tiered.value(0).toLongLong(), row});
    }
    tiered.finish();
    for (const TierUpdate &u : updates) {
        const auto value = [&](const QString &column, Money m) {
            return atScale(cbtmp->column(column), QVariant::fromValue(m));
        };
        if (!exec(u"UPDATE cbtmp SET j1bl = :j1bl, j1sl = :j1sl, j2bl = :j2bl, j2sl = :j2sl, j3bl = :j3bl, "
                  "j3sl = :j3sl, sfje = :sfje WHERE id = :id"_s,
                  {{u"j1bl"_s, value(u"j1bl"_s, u.row.j1bl)}, {u"j1sl"_s, value(u"j1sl"_s, u.row.j1sl)},
                   {u"j2bl"_s, value(u"j2bl"_s, u.row.j2bl)}, {u"j2sl"_s, value(u"j2sl"_s, u.row.j2sl)},
                   {u"j3bl"_s, value(u"j3bl"_s, u.row.j3bl)}, {u"j3sl"_s, value(u"j3sl"_s, u.row.j3sl)},
                   {u"sfje"_s, value(u"sfje"_s, u.row.sfje)}, {u"id"_s, u.id}}))
            return stop(StagingStep::SaveFailed);
        writes.last().finish();
    }
    for (QSqlQuery &q : writes)
        q.finish();
    if (!tx.commit())
        return stop(StagingStep::SaveFailed);
    result.staged = int(rows.size());
    return result;
}

} // namespace tapbill
