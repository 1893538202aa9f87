#pragma once

// What the report procedure tests compare: each result row as "a|b|c" over the named columns, money
// with two decimals, moments in the test's own format, shares with six decimals.

#include "platform/data/dataset.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

namespace tapbill::test {

inline QString shownValue(const QVariant &v, const QString &momentFormat)
{
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toString(2);
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(momentFormat);
    if (v.metaType().id() == QMetaType::Double)
        return QString::number(v.toDouble(), 'f', 6);
    return v.toString();
}

inline QStringList procedureRows(const ProcResult &r, const QStringList &columns, const QString &momentFormat)
{
    QStringList rows;
    for (const QVariantList &row : r.rows) {
        QStringList cells;
        for (const QString &c : columns) {
            const int i = r.columnIndex(c);
            cells << (i < 0 ? QStringLiteral("<missing>") : shownValue(row.at(i), momentFormat));
        }
        rows << cells.join(u'|');
    }
    return rows;
}

// The same procedure opened in a data set, which reads the rows through the statement form straight
// into its store where the procedure has one: the rows and their types must be those of the call.
inline QStringList dataSetRows(Database &db, const QString &procedure, const QVariantList &args,
                               const QStringList &columns, const QString &momentFormat)
{
    ProcParams params;
    const QStringList names = ProcedureRegistry::instance().parameters(procedure);
    for (int i = 0; i < names.size(); ++i)
        params.set(names.at(i), i < args.size() ? args.at(i) : QVariant());
    DataSet ds;
    ds.setDatabase(&db);
    if (!ds.openProcedure(procedure, params))
        return {QStringLiteral("<failed> ") + ds.lastError()};
    QStringList rows;
    for (int r = 0; r < ds.recordCount(); ++r) {
        QStringList cells;
        for (const QString &c : columns)
            cells << shownValue(ds.valueAt(r, c), momentFormat);
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace tapbill::test
