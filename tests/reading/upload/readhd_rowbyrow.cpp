// The carrying of staged readings as it was first written: one staged row after another, each bill
// row written by its own INSERT or UPDATE and the archive moved row by row. Kept as the measure the
// program's set-based carrying is compared with, to the cent, on both databases.

#include "readhd_rowbyrow.h"

#include "customers/changes/change_rules.h"
#include "platform/data/database.h"
#include "platform/data/procedure_registry.h"
#include "platform/data/schema.h"
#include "reading/handheld/handheld_procedures.h"
#include "reading/handheld/rules/exchange_rules.h"
#include "reading/services/archive_fill.h"
#include "reading/upload/rules/upload_rules.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tapbill::readingtest {

namespace {

const QString kAlreadyRead = u"本月已有抄表记录，不再上传"_s;
const QString kNotInArchive = u"档案中无此用户"_s;

// Columns the procedure decides itself rather than taking them from the staged row.
const QSet<QString> &decidedColumns()
{
    static const QSet<QString> columns{u"id"_s,   u"wsid"_s, u"autoc"_s, u"cbbz"_s, u"inputfs"_s, u"cnj"_s,
                                       u"yjbz"_s, u"pwje"_s, u"wwf"_s,   u"zje"_s};
    return columns;
}

bool isLacking(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    return v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty();
}

// A value read from the database as the bill's column holds it in memory.
QVariant asColumn(const ColumnDef *column, const QVariant &v)
{
    if (!column || !v.isValid() || v.isNull())
        return v;
    switch (column->type) {
    case ColumnType::Date:
    case ColumnType::DateTime:
        return Database::readDateTime(v);
    case ColumnType::Text:
        return v.toString();
    default:
        break;
    }
    if (column->isFixedPoint() || column->type == ColumnType::Decimal)
        return QVariant::fromValue(Money::fromVariant(v).rounded(std::clamp(column->decimals(), 0, 4)));
    return v;
}

using Row = QHash<QString, QVariant>;

bool readRows(Database &db, const QString &sql, const QVariantMap &params, const TableDef *table, QList<Row> *rows)
{
    QSqlQuery q = db.newQuery();
    if (!db.exec(sql, params, &q))
        return false;
    const QSqlRecord rec = q.record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names.append(rec.fieldName(i).toLower());
    while (q.next()) {
        Row row;
        for (int i = 0; i < names.size(); ++i)
            row.insert(names.at(i), asColumn(table ? table->column(names.at(i)) : nullptr, q.value(i)));
        rows->append(std::move(row));
    }
    return true;
}

QString periodKey(const QVariant &code, const QVariant &year, const QVariant &month)
{
    return code.toString().trimmed() + u'|' + QString::number(Money::fromVariant(year).raw() / Money::Scale) + u'|'
        + QString::number(Money::fromVariant(month).raw() / Money::Scale);
}

Money moneyOf(const QVariant &v)
{
    return Money::fromVariant(v);
}

std::optional<Money> optionalMoney(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return Money::fromVariant(v);
}

// The meter-change record the office completes and approves: the customer's data as the register
// copies it, the reading date as change and installation date, registered automatically; not again
// while one of that day waits for approval.
QString meterChangeSql()
{
    QStringList columns{u"code"_s};
    QStringList values{u"a.code"_s};
    for (const auto &[from, to] : meterChangeKind().copies) {
        columns.append(to);
        values.append(u"a."_s + from);
    }
    columns << u"hbrq"_s << u"zbrq"_s << u"cby"_s << u"shbj"_s << u"auto"_s << u"dj"_s << u"xyqx"_s;
    values << u":rq"_s << u":rq"_s << u":cby"_s << u"0"_s << u"1"_s << u"0"_s << u"0"_s;
    return u"INSERT INTO hbjl ("_s + columns.join(u", "_s) + u") SELECT "_s + values.join(u", "_s)
        + u" FROM jmda a WHERE a.code = :code AND NOT EXISTS (SELECT 1 FROM hbjl h WHERE h.code = a.code AND "
          "h.auto = 1 AND h.shbj = 0 AND h.hbrq = :rq)"_s;
}

bool writeRow(Database &db, const TableDef *cb, const Row &values, std::optional<qint64> id)
{
    QStringList columns;
    QVariantMap params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const ColumnDef *column = cb->column(it.key());
        if (!column || column->type == ColumnType::Identity)
            continue;
        if (!id && (!it.value().isValid() || it.value().isNull()))
            continue;
        columns.append(column->name);
        params.insert(u"v_"_s + column->name, asColumn(column, it.value()));
    }
    QSqlQuery q = db.newQuery();
    if (id) {
        QStringList assignments;
        for (const QString &c : columns)
            assignments.append(c + u" = :v_"_s + c);
        params.insert(u"id"_s, *id);
        return db.exec(u"UPDATE cb SET "_s + assignments.join(u", "_s) + u" WHERE id = :id"_s, params, &q);
    }
    QStringList placeholders;
    for (const QString &c : columns)
        placeholders.append(u":v_"_s + c);
    return db.exec(u"INSERT INTO cb ("_s + columns.join(u", "_s) + u") VALUES ("_s + placeholders.join(u", "_s) + u")"_s,
                   params, &q);
}

bool readhdRowByRow(Database &db, const ProcParams &, ProcResult &result, QString &)
{
    const SchemaRegistry &schema = SchemaRegistry::instance();
    const TableDef *cb = schema.table(u"cb"_s);
    const TableDef *cbtmp = schema.table(u"cbtmp"_s);
    if (!cb || !cbtmp) {
        db.setError(u"找不到表 cb 的定义"_s);
        return false;
    }
    result.columns = {u"code"_s, u"reason"_s};
    const QVariantMap ws{{u"wsid"_s, workstationKey(db)}};
    const QString staged = u"SELECT code FROM cbtmp WHERE wsid = :wsid"_s;

    // The customers' archive rows first: a second workstation carrying one of them waits here until this
    // one is done, and then sees its read rows.
    if (!db.exec(u"UPDATE jmda SET code = code WHERE code IN ("_s + staged + u")"_s, ws))
        return false;

    QList<Row> stagedRows;
    if (!readRows(db, u"SELECT * FROM cbtmp WHERE wsid = :wsid ORDER BY id"_s, ws, cbtmp, &stagedRows))
        return false;
    // The customers' rows of the staged periods, lowest id first.
    QList<Row> periodRows;
    if (!readRows(db,
                  // From the staged rows to the bills by number and period (the index of cb on them), never
                  // a walk over the bills.
                  u"SELECT DISTINCT c.id, c.code, c.cyear, c.cmonth, c.cbbz, c.autoc, c.pwlb, c.pwdj, c.wwfdj, "
                  "c.qt1, c.cbzq FROM cbtmp t JOIN cb c ON c.code = t.code AND c.cyear = t.cyear AND "
                  "c.cmonth = t.cmonth WHERE t.wsid = :wsid ORDER BY c.id"_s,
                  ws, cb, &periodRows))
        return false;
    QList<Row> archiveRows;
    if (!readRows(db, customerLookupSql().replace(u"a.code = :code"_s, u"a.code IN ("_s + staged + u")"_s), ws, cb,
                  &archiveRows))
        return false;
    QHash<QString, std::optional<Money>> sewageRatios;
    {
        QSqlQuery q = db.newQuery();
        if (!db.exec(u"SELECT a1, a5 FROM pwlb"_s, {}, &q))
            return false;
        while (q.next())
            sewageRatios.insert(q.value(0).toString().trimmed(), optionalMoney(q.value(1)));
    }
    const QVariant roundingCs = db.scalar(u"SELECT cs FROM syscs1 WHERE bh = '004'"_s);
    const RoundingPair rounding = RoundingPair::fromParameter(
        roundingCs.isValid() && !roundingCs.isNull() ? std::optional<int>(roundingCs.toInt()) : std::nullopt);

    QHash<QString, Row> archive;
    for (const Row &a : archiveRows)
        archive.insert(a.value(u"code"_s).toString().trimmed(), a);
    QSet<QString> read;
    QHash<QString, Row> unread; // lowest id first
    for (const Row &c : periodRows) {
        const QString key = periodKey(c.value(u"code"_s), c.value(u"cyear"_s), c.value(u"cmonth"_s));
        if (c.value(u"cbbz"_s).toInt() == 1)
            read.insert(key);
        else if (c.value(u"autoc"_s).toInt() == 1 && !unread.contains(key))
            unread.insert(key, c);
    }
    const QString meterChange = meterChangeSql();

    for (const Row &s : stagedRows) {
        const QString code = s.value(u"code"_s).toString().trimmed();
        const QString key = periodKey(code, s.value(u"cyear"_s), s.value(u"cmonth"_s));
        if (read.contains(key)) {
            result.addRow({code, kAlreadyRead});
            continue;
        }
        const auto generated = unread.constFind(key);
        const auto customer = archive.constFind(code);
        const bool fromGenerated = generated != unread.cend();
        if (!fromGenerated && customer == archive.cend()) {
            result.addRow({code, kNotInArchive});
            continue;
        }
        // A roll-over or a meter change beyond the plausible waits for the office's hand.
        const bool rolledOver = moneyOf(s.value(u"syxzds"_s)) > moneyOf(s.value(u"byxzds"_s));
        const bool meterChanged = s.value(u"zt"_s).toString().trimmed() == ReadingNote::MeterChanged;
        const Money lastVolume = customer != archive.cend() ? moneyOf(customer->value(u"syxd"_s)) : Money();
        const Money volume = moneyOf(s.value(u"sysl"_s));
        if (uploadNeedsManualEntry(volume, lastVolume, rolledOver, meterChanged)) {
            result.addRow({code, manualEntryReason(volume, lastVolume, rolledOver, meterChanged)});
            // Held back for manual entry, the meter change is registered all the same.
            if (meterChanged && customer != archive.cend()
                && !db.exec(meterChange, {{u"code"_s, code},
                                          {u"rq"_s, s.value(u"cbrq"_s).toDateTime()},
                                          {u"cby"_s, s.value(u"cby"_s).toString()}}))
                return false;
            continue;
        }

        // What the row holds before the staged values: the generated row as it is, or manual entry's fill.
        Row row;
        if (fromGenerated) {
            row = *generated;
        } else {
            for (const FillStep &step : archiveFill()) {
                switch (step.source) {
                case FillSource::Lookup:
                    row.insert(step.column, customer->value(step.lookup));
                    break;
                case FillSource::Constant:
                    row.insert(step.column, step.value);
                    break;
                case FillSource::Year:
                    row.insert(step.column, s.value(u"cyear"_s));
                    break;
                case FillSource::Month:
                    row.insert(step.column, s.value(u"cmonth"_s));
                    break;
                }
            }
            row.insert(u"code"_s, code);
            row.insert(u"dz"_s, customer->value(u"dz"_s));
        }
        Row write;
        for (auto it = s.cbegin(); it != s.cend(); ++it) {
            if (decidedColumns().contains(it.key()) || isLacking(it.value()))
                continue;
            write.insert(it.key(), it.value());
            row.insert(it.key(), it.value());
        }
        const std::optional<Money> pwdj = optionalMoney(row.value(u"pwdj"_s));
        const QString pwlb = row.value(u"pwlb"_s).toString().trimmed();
        const CarriedFees fees = carriedFees({moneyOf(row.value(u"sysl"_s)), moneyOf(row.value(u"sfje"_s)), pwdj,
                                              sewageRatios.value(pwlb), moneyOf(row.value(u"wwfdj"_s)),
                                              moneyOf(row.value(u"qt1"_s)), rounding});
        write.insert(u"pwje"_s, QVariant::fromValue(fees.pwje));
        write.insert(u"wwf"_s, QVariant::fromValue(fees.wwf));
        write.insert(u"zje"_s, QVariant::fromValue(fees.zje));
        write.insert(u"cbbz"_s, true);
        write.insert(u"inputfs"_s, u"C"_s);
        write.insert(u"cnj"_s, false);
        write.insert(u"yjbz"_s, carriedBillState(fees.zje));
        if (!fromGenerated) {
            // The fill's columns the staged row did not give.
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                if (!write.contains(it.key()))
                    write.insert(it.key(), it.value());
            write.insert(u"autoc"_s, false);
        }
        if (!writeRow(db, cb, write, fromGenerated ? std::optional<qint64>(generated->value(u"id"_s).toLongLong())
                                                   : std::nullopt))
            return false;
        read.insert(key);

        const QDateTime cbrq = s.value(u"cbrq"_s).toDateTime();
        if (s.value(u"zt"_s).toString().trimmed() == ReadingNote::MeterChanged
            && !db.exec(meterChange, {{u"code"_s, code}, {u"rq"_s, cbrq}, {u"cby"_s, s.value(u"cby"_s).toString()}}))
            return false;
        // The archive moves forward as manual entry moves it, never back past a later reading, and never
        // to a reading of the meter it has been changed from.
        const bool changeReading = s.value(u"zt"_s).toString().trimmed() == ReadingNote::MeterChanged;
        const Money sysl = moneyOf(row.value(u"sysl"_s));
        const QString cbzq = customer != archive.cend() ? customer->value(u"cbzq"_s).toString()
                                                         : row.value(u"cbzq"_s).toString();
        if (!db.exec(u"UPDATE jmda SET rysl = :rysl, syxzds = :syxzds, byxzds = :byxzds, syxd = :sysl, cbrq = :cbrq, "
                     "cyear = :cyear, cmonth = :cmonth WHERE code = :code AND (cbrq IS NULL OR cbrq <= :cbrq) "
                     "AND (hbrq IS NULL OR hbrq < :meter)"_s,
                     {{u"meter"_s, archivesMeterBound(cbrq.date(), changeReading)},
                      {u"rysl"_s, dailyVolume(sysl, cbzq)},
                      {u"syxzds"_s, s.value(u"syxzds"_s)},
                      {u"byxzds"_s, s.value(u"byxzds"_s)},
                      {u"sysl"_s, QVariant::fromValue(sysl)},
                      {u"cbrq"_s, cbrq},
                      {u"cyear"_s, s.value(u"cyear"_s)},
                      {u"cmonth"_s, s.value(u"cmonth"_s)},
                      {u"code"_s, code}}))
            return false;
    }
    return db.exec(u"DELETE FROM cbtmp WHERE wsid = :wsid"_s, ws);
}

} // namespace

void registerRowByRowCarrying()
{
    ProcedureRegistry &registry = ProcedureRegistry::instance();
    if (!registry.contains(kRowByRowCarrying))
        registry.add(kRowByRowCarrying, {}, readhdRowByRow);
}

} // namespace tapbill::readingtest
