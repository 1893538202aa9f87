/*
 * Carries large-meter data both ways between dBase files and the database. Going out, the records
 * are checked against the prepared file, which is then emptied and refilled. Coming back, an
 * opened table is split into raw records and a display copy, and the raw ones become rows of
 * cb_dbtmp that N_dbreadhd records. That procedure gets no parameters: it finds its rows in the
 * table, so staging has to be committed before it is called. No state is kept here between calls.
 */
#include "reading/largeexchange/largeexchange_service.h"

#include "platform/data/database.h"
#include "platform/dbase/dbftable.h"
#include "reading/handheld/handheld_procedures.h"
#include "reading/handheld/rules/exchange_rules.h"

#include <QDateTime>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tapbill {

LargeTaskFileResult writeLargeMeterTaskFile(const QString &path, const QList<QVariantMap> &records,
                                            const std::function<bool(qint64 done)> &progress)
{
    LargeTaskFileResult result;
    // Returns a copy of the whole result, so a refusal during the filling still carries the number
    // of records appended before it.
    auto outcome = [&](LargeTaskFileOutcome o, const QString &detail) {
        result.outcome = o;
        result.detail = detail;
        return result;
    };
    // Tested ahead of open() so that a missing file is reported by its path instead of by the
    // table's error text.
    if (!QFileInfo(path).isFile())
        return outcome(LargeTaskFileOutcome::OpenFailed, path);
    DbfTable table;
    if (!table.open(path, DbfTable::Mode::Exclusive))
        return outcome(LargeTaskFileOutcome::OpenFailed, table.errorText());
    // Checked before anything changes: a task that does not fit leaves the old file as it was.
    qint64 checked = 0;
    for (const QVariantMap &record : records) {
        // The counter starts at 0, so the operator can stop before record 0, 500, 1000 and so on.
        // The number passed stays 0 because nothing has been written yet.
        if (progress && checked++ % 500 == 0 && !progress(0))
            return outcome(LargeTaskFileOutcome::Cancelled, {});
        for (auto it = record.cbegin(); it != record.cend(); ++it) {
            // Each key has to name a field of the file and each value has to encode into it. The
            // encoded bytes are thrown away: this is a trial, and append() later takes the record
            // itself.
            const int index = table.fieldIndex(it.key());
            if (index < 0)
                return outcome(LargeTaskFileOutcome::RecordRefused, u"文件中没有字段 %1"_s.arg(it.key()));
            QByteArray bytes;
            QString why;
            if (!DbfTable::encode(table.fields().at(index), it.value(), &bytes, &why))
                return outcome(LargeTaskFileOutcome::RecordRefused, why);
        }
    }
    // Records are first marked, then packed away, as dBase deletes. The short circuit keeps pack()
    // from running when the marking failed.
    if (!table.markAllDeleted() || !table.pack())
        return outcome(LargeTaskFileOutcome::PackFailed, table.errorText());
    // Once emptied, the file is filled whole: a task cut short is worse than the wait.
    for (const QVariantMap &record : records) {
        // The answer is not looked at here, unlike in the checking loop; the call only reports 0,
        // 500, 1000 records written.
        if (progress && result.records % 500 == 0)
            progress(result.records);
        if (table.append(record) < 0)
            return outcome(LargeTaskFileOutcome::RecordRefused, table.errorText());
        ++result.records;
    }
    table.close();
    return result;
}

bool stageLargeMeterReadings(Database &db, const QList<StagedReading> &readings, QString *error)
{
    // Reads the database's error while the transaction object still exists, before leaving the
    // function can run anything else on the connection.
    const auto fail = [&] {
        if (error)
            *error = db.error().text;
        return false;
    };
    Transaction tx(&db);
    if (!tx.isActive())
        return fail();
    const QString wsid = workstationKey(db);
    // The delete shares the transaction with the inserts, so old rows go only together with the
    // arrival of the new ones. With no readings the loop below does not run and the commit just
    // empties this workstation's rows.
    if (!db.exec(u"DELETE FROM cb_dbtmp WHERE wsid = :wsid"_s, {{u"wsid"_s, wsid}}))
        return fail();
    static const QStringList columns{u"code"_s, u"cbrq"_s, u"syxzds"_s, u"byxzds"_s, u"sysl"_s, u"zbxh"_s, u"sbxh"_s,
                                     u"zt"_s};
    // A few statements of many rows each, well below the parameter limits of both databases.
    constexpr int rowsPerStatement = 50;
    // 120 readings make three statements: rows 0 to 49, 50 to 99 and 100 to 119. A full one names
    // 50 times 8 values plus the shared wsid, 401 in all.
    for (int start = 0; start < readings.size(); start += rowsPerStatement) {
        QStringList tuples;
        QVariantMap params{{u"wsid"_s, wsid}};
        const int end = std::min<int>(start + rowsPerStatement, readings.size());
        for (int i = start; i < end; ++i) {
            const StagedReading &r = readings.at(i);
            // The prefix restarts with each statement: reading 57 is the eighth row of the second
            // one and binds its number as r7_code.
            const QString n = u"r%1_"_s.arg(i - start);
            params.insert(n + u"code"_s, r.code);
            // A missing date is bound as a null that still has the date-time type; a valid one is
            // stored as midnight of its day.
            params.insert(n + u"cbrq"_s, r.cbrq.isValid() ? QVariant(QDateTime(r.cbrq, QTime(0, 0)))
                                                          : QVariant(QMetaType::fromType<QDateTime>()));
            params.insert(n + u"syxzds"_s, r.syxzds);
            params.insert(n + u"byxzds"_s, r.byxzds);
            params.insert(n + u"sysl"_s, r.sysl);
            params.insert(n + u"zbxh"_s, r.zbxh);
            params.insert(n + u"sbxh"_s, r.sbxh);
            params.insert(n + u"zt"_s, r.meterChanged ? ReadingNote::MeterChanged : QString());
            QStringList names{u":wsid"_s};
            // Placeholders follow the same list as the INSERT's column names, so their order
            // cannot differ. A column added to the list also needs its value in params above.
            for (const QString &c : columns)
                names << u':' + n + c;
            tuples << u'(' + names.join(u", "_s) + u')';
        }
        if (!db.exec(u"INSERT INTO cb_dbtmp (wsid, "_s + columns.join(u", "_s) + u") VALUES "_s + tuples.join(u", "_s),
                     params))
            return fail();
    }
    if (!tx.commit())
        return fail();
    return true;
}

namespace {

// A blank field of the file, typed as its field so that the grid knows the column.
QVariant blankOf(const DbfField &field)
{
    // dBase keeps numbers as N or F, and the decimals tell whole from fractional: none gives a
    // null qint64, two give a null double. Types not listed are taken as text.
    switch (field.type) {
    case 'N':
    case 'F':
        return field.decimals > 0 ? QVariant(QMetaType::fromType<double>()) : QVariant(QMetaType::fromType<qint64>());
    case 'D':
        return QVariant(QMetaType::fromType<QDate>());
    case 'L':
        return QVariant(QMetaType::fromType<bool>());
    default:
        return QVariant(QMetaType::fromType<QString>());
    }
}

} // namespace

// Works on a local result and moves it out only at the end, so a stopped read leaves *out as it
// was. Raw records and shown rows are added in pairs, so the same index means the same record in
// both.
bool readFetchedLargeMeterFile(const DbfTable &table, FetchedLargeMeterFile *out, QString *error,
                               const std::function<bool(qint64 done)> &progress)
{
    FetchedLargeMeterFile fetched;
    const QList<DbfField> &fields = table.fields();
    for (const DbfField &f : fields)
        fetched.shown.columns.append(f.name);
    const QList<int> visible = table.visibleRecords();
    fetched.records.reserve(visible.size());
    fetched.shown.rows.reserve(visible.size());
    for (int record : visible) {
        if (progress && fetched.records.size() % 500 == 0 && !progress(fetched.records.size())) {
            if (error)
                *error = u"操作已取消"_s;
            return false;
        }
        const QVariantMap values = table.record(record);
        const QVariantMap display = shownFetchedRecord(values);
        QVariantList row;
        row.reserve(fields.size());
        for (const DbfField &f : fields) {
            // The lookup minds case; it works because shownFetchedRecord() keeps the file's
            // spelling of a field it overwrites. A BJ or SYXD the file does not have gets no
            // column here.
            const QVariant v = display.value(f.name);
            row.append(v.isValid() && !v.isNull() ? v : blankOf(f));
        }
        fetched.records.append(values);
        fetched.shown.addRow(std::move(row));
    }
    *out = std::move(fetched);
    return true;
}

LargeUploadOutcome uploadLargeMeterReadings(Database &db, const QList<QVariantMap> &records)
{
    LargeUploadOutcome out;
    // The read records; unread and stopped meters and impossible readings stay out.
    QList<StagedReading> readings;
    for (const QVariantMap &record : records)
        if (const std::optional<StagedReading> r = stagedReading(record))
            readings.append(*r);
    QString error;
    if (!stageLargeMeterReadings(db, readings, &error)) {
        out.step = LargeUploadStep::SaveFailed;
        out.detail = error;
        return out;
    }
    // Rows the procedure refuses are a success with a list, not a failure. When the call itself
    // fails the list is emptied, so that a partial one is not taken for refusals.
    if (!ProcedureRegistry::instance().call(db, u"N_dbreadhd"_s, ProcParams(), &out.refused)) {
        out.step = LargeUploadStep::RecordFailed;
        out.detail = db.error().text;
        out.refused = {};
    }
    return out;
}

} // namespace tapbill
