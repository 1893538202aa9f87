#pragma once

// A service's statement (anything with its text in `sql` and its bound values in `params`) opened the way
// the windows open it, and the rows it lists.

#include "platform/data/database.h"
#include "platform/data/dataset.h"

#include <QList>
#include <QString>
#include <QtDebug>

#include <memory>

namespace tapbill::test {

// Null, with the database's message as a warning, when the statement does not run.
template <typename Statement>
std::unique_ptr<DataSet> openStatement(Database &db, const Statement &st)
{
    auto ds = std::make_unique<DataSet>(st.sql);
    ds->setDatabase(&db);
    for (auto it = st.params.cbegin(); it != st.params.cend(); ++it)
        ds->setParam(it.key(), it.value());
    if (!ds->open()) {
        qWarning("%s", qPrintable(ds->lastError()));
        return nullptr;
    }
    return ds;
}

// The bills' ids in the order listed; {-1} when the statement does not run.
template <typename Statement>
QList<int> listedIds(Database &db, const Statement &st)
{
    const auto ds = openStatement(db, st);
    if (!ds)
        return {-1};
    QList<int> ids;
    for (int row = 0; row < ds->recordCount(); ++row)
        ids << ds->valueAt(row, QStringLiteral("id")).toInt();
    return ids;
}

} // namespace tapbill::test
