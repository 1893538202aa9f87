#include "reading/largeexchange/largeexchange_service.h"

#include "platform/data/database.h"
#include "platform/dbase/dbftable.h"
#include "reading/handheld/handheld_procedures.h"
#include "reading/handheld/rules/exchange_rules.h"

#include <QDateTime>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tapbill {

LargeTaskFileResult writeLargeMeterTaskFile(const QString &path, const QList<QVariantMap> &records)
{
    LargeTaskFileResult result;
    auto outcome = [&](LargeTaskFileOutcome o, const QString &detail) {
        result.outcome = o;
        result.detail = detail;
        return result;
    };
    if (!QFileInfo(path).isFile())
        return outcome(LargeTaskFileOutcome::OpenFailed, path);
    DbfTable table;
    if (!table.open(path, DbfTable::Mode::Exclusive))
        return outcome(LargeTaskFileOutcome::OpenFailed, table.errorText());
    // Checked before anything changes: a task that does not fit leaves the old file as it was.
    for (const QVariantMap &record : records) {
        for (auto it = record.cbegin(); it != record.cend(); ++it) {
            const int index = table.fieldIndex(it.key());
            if (index < 0)
                return outcome(LargeTaskFileOutcome::RecordRefused, u"文件中没有字段 %1"_s.arg(it.key()));
            QByteArray bytes;
            QString why;
            if (!DbfTable::encode(table.fields().at(index), it.value(), &bytes, &why))
                return outcome(LargeTaskFileOutcome::RecordRefused, why);
        }
    }
    if (!table.markAllDeleted() || !table.pack())
        return outcome(LargeTaskFileOutcome::PackFailed, table.errorText());
    for (const QVariantMap &record : records) {
        if (table.append(record) < 0)
            return outcome(LargeTaskFileOutcome::RecordRefused, table.errorText());
        ++result.records;
    }
    table.close();
    return result;
}

bool stageLargeMeterReadings(Database &db, const QList<StagedReading> &readings, QString *error)
{
    const auto fail = [&] {
        if (error)
            *error = db.error().text;
        return false;
    };
    Transaction tx(&db);
    if (!tx.isActive())
        return fail();
    const QString wsid = workstationKey(db);
    if (!db.exec(u"DELETE FROM cb_dbtmp WHERE wsid = :wsid"_s, {{u"wsid"_s, wsid}}))
        return fail();
    static const QStringList columns{u"code"_s, u"cbrq"_s, u"syxzds"_s, u"byxzds"_s, u"sysl"_s, u"zbxh"_s, u"sbxh"_s,
                                     u"zt"_s};
    // A few statements of many rows each, well below the parameter limits of both databases.
    constexpr int rowsPerStatement = 50;
    for (int start = 0; start < readings.size(); start += rowsPerStatement) {
        QStringList tuples;
        QVariantMap params{{u"wsid"_s, wsid}};
        const int end = std::min<int>(start + rowsPerStatement, readings.size());
        for (int i = start; i < end; ++i) {
            const StagedReading &r = readings.at(i);
            const QString n = u"r%1_"_s.arg(i - start);
            params.insert(n + u"code"_s, r.code);
            params.insert(n + u"cbrq"_s, r.cbrq.isValid() ? QVariant(QDateTime(r.cbrq, QTime(0, 0)))
                                                          : QVariant(QMetaType::fromType<QDateTime>()));
            params.insert(n + u"syxzds"_s, r.syxzds);
            params.insert(n + u"byxzds"_s, r.byxzds);
            params.insert(n + u"sysl"_s, r.sysl);
            params.insert(n + u"zbxh"_s, r.zbxh);
            params.insert(n + u"sbxh"_s, r.sbxh);
            params.insert(n + u"zt"_s, r.meterChanged ? ReadingNote::MeterChanged : QString());
            QStringList names{u":wsid"_s};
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

} // namespace tapbill
