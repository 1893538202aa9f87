#pragma once

// What the grouped report window tests share: stand-in procedures that record the arguments a window
// passes, choosing a kind as the operator does, and reading back grids, footers and kind lists.

#include "platform/data/dataset.h"
#include "platform/data/procedure_registry.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "reports/frame/groupedreportform.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

namespace tapbill::test {

// The arguments each stand-in procedure received, by position.
inline QList<QVariantList> g_calls;

// Puts a stand-in under `name` that records its arguments in declaration order and answers no rows,
// with `columns`.
inline void recordCalls(const QString &name, const QStringList &columns = {QStringLiteral("sysl")})
{
    const QStringList parameters = ProcedureRegistry::instance().parameters(name);
    ProcedureRegistry::instance().add(name, parameters,
                                      [parameters, columns](Database &, const ProcParams &p, ProcResult &r, QString &) {
                                          QVariantList args;
                                          for (const QString &n : parameters)
                                              args << p.value(n);
                                          g_calls.append(args);
                                          r.columns = columns;
                                          return true;
                                      });
}

// Chooses the kind as the operator does in the kind box.
inline void choose(TGroupedReportForm *w, int xh)
{
    w->repname->setKeyValue(xh);
}

inline QStringList footers(DataGrid *grid, const QStringList &fields)
{
    QStringList out;
    for (const QString &f : fields)
        out << grid->footerText(grid->columnIndex(f));
    return out;
}

inline QStringList column(DataSet *ds, const QString &field)
{
    QStringList out;
    for (int row = 0; ds && ds->isActive() && row < ds->recordCount(); ++row)
        out << ds->displayTextAt(row, ds->fieldIndex(field));
    return out;
}

inline QStringList kindNames(DbLookupComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace tapbill::test
