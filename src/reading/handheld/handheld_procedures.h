#pragma once

// The procedures of the handheld reading task.
//
// N_dcbsele empties this workstation's rows of cbsele (the ticked books of a task being built).
//
// N_getcbzl2(@cbch1, @cbch2, @year, @month, @lb, @pxlb) returns, reading only, one row per customer to
// be visited: the customers not closed (xhbz 0, state not '05') of the books this workstation ticked
// into cbsele (@lb 1) or with numbers from @cbch1 to @cbch2 (@lb 2). Per customer: the archive's
// number, name, address, telephone, readings, last volume, codes and note; the calibre's roll-over
// reading kdjxz; the category's name yhlb and price; the sewage price V_pwdj; cnys, his unpaid bills
// of @year/@month or earlier; post_Flag '3' for a suspended meter (tbbz 1 or state '02'), '4' for a
// meter removed, sealed or absent (state '03', '04', '07', cbbz or fbbz 1), ' ' otherwise; xcrq empty.
// Ordered by book, position and number (@pxlb 1) or by number (@pxlb 2).

#include <QList>
#include <QString>
#include <QVariant>

namespace tapbill {

class Database;
struct ProcResult;

void registerHandheldProcedures();

// The columns of a task's rows, as the handheld and the large-meter tasks read them: each column's
// name, its expression in the SELECT and the type its values take, so that an empty value still tells
// the grid and the task file its column's type.
enum class TaskValue { Text, Whole, Real, Amount, DateTime, Int, Null };
struct TaskColumn
{
    QString name;
    QString expression;
    TaskValue kind;
};
// The mark a handheld terminal shows of a meter (post_Flag), over the archive row `a`: '3' for a
// suspended meter (tbbz 1 or state '02'), '4' for one removed, sealed or absent (state '03', '04', '07',
// cbbz or fbbz 1), ' ' otherwise.
inline constexpr char kTaskMeterMarkSql[] =
    "CASE WHEN a.tbbz = 1 OR COALESCE(a.sbztbh, '') = '02' THEN '3' "
    "WHEN COALESCE(a.sbztbh, '') IN ('03', '04', '07') OR a.cbbz = 1 OR a.fbbz = 1 THEN '4' "
    "ELSE ' ' END";

// An empty value of the type (Null: an empty date and time).
QVariant taskNull(TaskValue kind);
// Runs "SELECT <expression> AS <name>, ..." followed by `rest` with `params`; its rows go into `result`
// under the columns' names, each value passed through `typed`.
bool selectTaskRows(Database &db, const QList<TaskColumn> &columns, const QString &rest, const QVariantMap &params,
                    QVariant (*typed)(const QVariant &value, TaskValue kind), ProcResult &result);

// What marks this workstation's rows in the handheld work tables. A worker connection opened for the
// same window carries the same mark, so a procedure run behind the busy window sees the rows the
// window wrote.
QString workstationKey(const Database &db);

} // namespace tapbill
