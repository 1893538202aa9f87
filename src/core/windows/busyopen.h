#pragma once

#include "platform/data/backgroundopen.h"

class QWidget;

namespace tapbill {

// Long opens for windows. The work runs off the interface thread (BackgroundOpen) while the busy window
// shows how many rows have arrived and offers 取消; the program keeps painting and answering, and the
// call returns when the rows are in the data set. The busy window is modal, so nothing else is done with
// the data meanwhile.
//
// Failed leaves the database's reason in the data set's lastError() for the caller to show as after a
// synchronous open; Cancelled leaves the data set as it was and needs nothing shown.
using BusyOutcome = BackgroundOpen::Outcome;

// Reopens `dataSet` with its statement and parameters (or the procedure it was opened with).
BusyOutcome OpenWithBusyWindow(DataSet *dataSet, QWidget *parent = nullptr);
// Opens `dataSet` with this statement and these parameters (taken on when the rows arrive).
BusyOutcome OpenWithBusyWindow(DataSet *dataSet, const QString &sql, const QVariantMap &params,
                               QWidget *parent = nullptr);
// A window's search: opened as above and standing on its first row; a failure is shown under `failed`
// (what did not happen) with the database's reason below it.
BusyOutcome SearchWithBusyWindow(DataSet *dataSet, const QString &failed, QWidget *parent);
BusyOutcome SearchWithBusyWindow(DataSet *dataSet, const QString &sql, const QVariantMap &params,
                                 const QString &failed, QWidget *parent);
// Calls a registered procedure; its rows arrive in `dataSet` (which may be null: the rows then go to
// `result` when given, and a failure's reason to `error`).
BusyOutcome RunProcedureWithBusyWindow(DataSet *dataSet, const QString &name, const ProcParams &params,
                                       QWidget *parent = nullptr, ProcResult *result = nullptr,
                                       QString *error = nullptr);
// The same with a step run over the rows off the interface thread before `dataSet` takes them (its
// progress shown in the busy window; 取消 also stops it).
BusyOutcome RunProcedureWithBusyWindow(DataSet *dataSet, const QString &name, const ProcParams &params,
                                       const RowsFinish &finish, QWidget *parent = nullptr,
                                       ProcResult *result = nullptr, QString *error = nullptr);
// A window's list drawn from a registered procedure, the arguments given in the order of its parameters:
// closed, then filled behind the busy window when `busy` (at once otherwise). A failure is shown under
// `failed` with the reason. True when the rows are in; false when it failed or the operator cancelled.
bool OpenProcedureList(DataSet *dataSet, const QString &name, const QVariantList &arguments, bool busy,
                       const QString &failed, QWidget *parent);
// Shows the busy window for a job already started and waits for it; `doing` is the line shown until
// rows arrive ("正在读取" when empty).
BusyOutcome WaitWithBusyWindow(BackgroundOpen &job, QWidget *parent = nullptr, const QString &doing = {});

} // namespace tapbill
