/*
 * Starts a background job, keeps the caller waiting in a local event loop behind the busy window,
 * and hands back the job's outcome. The open, search and procedure calls differ in how they start
 * the job and what they do afterwards; the waiting itself is WaitWithBusyWindow(). Each job is a
 * local object, so its result and error text must be copied out before the call returns.
 */
#include "core/windows/busyopen.h"

#include "core/windows/waitform.h"
#include "core/windows/windowregistry.h"
#include "platform/data/dataset.h"

#include <QApplication>
#include <QEventLoop>
#include <QLocale>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace tapbill {

BusyOutcome WaitWithBusyWindow(BackgroundOpen &job, QWidget *parent, const QString &doing)
{
    QEventLoop loop;
    QObject::connect(&job, &BackgroundOpen::finished, &loop, [&loop] { loop.quit(); });
    // A job already over has sent its finished signal, and a loop entered now would wait for one
    // that never comes.
    if (!job.isRunning())
        return job.outcome();

    Twaitform busy(parent ? parent->window() : nullptr);
    busy.setCancellable(true);
    busy.setWindowModality(Qt::ApplicationModal);
    busy.setProgressText(doing.isEmpty() ? u"正在读取"_s : doing);
    // This only asks the job to stop. The window stays up until finished ends the loop, so the
    // caller never gets control back with the job still running.
    QObject::connect(&busy, &Twaitform::cancelRequested, &job, [&job, &busy] {
        busy.setProgressText(u"正在取消"_s);
        job.cancel();
    });
    // The starting line stays until the first rows arrive. The C locale writes plain digits
    // whatever the user's settings, so 12345 rows read 已读取 12345 行.
    QObject::connect(&job, &BackgroundOpen::progress, &busy, [&busy](qint64 rows) {
        if (rows > 0)
            busy.setProgressText(u"已读取 %1 行"_s.arg(QLocale::c().toString(rows)));
    });
    QObject::connect(&job, &BackgroundOpen::finishing, &busy, [&busy](qint64 done, qint64 rows) {
        busy.setProgressText(u"已计算 %1 / %2 行"_s.arg(QLocale::c().toString(done), QLocale::c().toString(rows)));
    });
    // Show() centres on the primary screen, so the move over the parent has to follow it. For a
    // parent at (100, 100) of 800 by 600 the centre is (499, 399), and the window, 151 by 138 with
    // its centre at (75, 68), goes to (424, 331).
    busy.Show();
    if (const QWidget *w = parent ? parent->window() : nullptr; w && w->isVisible())
        busy.move(w->geometry().center() - busy.rect().center());
    loop.exec();
    busy.Hide();
    return job.outcome();
}

BusyOutcome OpenWithBusyWindow(DataSet *dataSet, QWidget *parent)
{
    BackgroundOpen job;
    if (!job.start(dataSet))
        return BusyOutcome::Failed;
    return WaitWithBusyWindow(job, parent);
}

BusyOutcome OpenWithBusyWindow(DataSet *dataSet, const QString &sql, const QVariantMap &params, QWidget *parent)
{
    BackgroundOpen job;
    if (!job.start(dataSet, sql, params))
        return BusyOutcome::Failed;
    return WaitWithBusyWindow(job, parent);
}

namespace {

// Cancelled passes through untouched: no message, and the data set's position is left alone.
BusyOutcome settleSearch(DataSet *dataSet, BusyOutcome outcome, const QString &failed, QWidget *parent)
{
    if (outcome == BusyOutcome::Failed)
        ReportFailed(failed, dataSet->lastError(), parent);
    else if (outcome == BusyOutcome::Opened)
        dataSet->first();
    return outcome;
}

} // namespace

BusyOutcome SearchWithBusyWindow(DataSet *dataSet, const QString &failed, QWidget *parent)
{
    return settleSearch(dataSet, OpenWithBusyWindow(dataSet, parent), failed, parent);
}

BusyOutcome SearchWithBusyWindow(DataSet *dataSet, const QString &sql, const QVariantMap &params,
                                 const QString &failed, QWidget *parent)
{
    return settleSearch(dataSet, OpenWithBusyWindow(dataSet, sql, params, parent), failed, parent);
}

BusyOutcome RunProcedureWithBusyWindow(DataSet *dataSet, const QString &name, const ProcParams &params,
                                       QWidget *parent, ProcResult *result, QString *error)
{
    return RunProcedureWithBusyWindow(dataSet, name, params, RowsFinish(), parent, result, error);
}

BusyOutcome RunProcedureWithBusyWindow(DataSet *dataSet, const QString &name, const ProcParams &params,
                                       const RowsFinish &finish, QWidget *parent, ProcResult *result,
                                       QString *error)
{
    BackgroundOpen job;
    // Set before the start, so that the job has the step by the time rows can arrive.
    job.setFinish(finish);
    BusyOutcome outcome = BusyOutcome::Failed;
    if (job.startProcedure(dataSet, name, params))
        outcome = WaitWithBusyWindow(job, parent);
    // Filled on every path, also when the procedure could not be started, so the caller finds the
    // reason in `error` then too.
    if (result)
        *result = job.result();
    if (error)
        *error = job.errorText();
    return outcome;
}

bool OpenProcedureList(DataSet *dataSet, const QString &name, const QVariantList &arguments, bool busy,
                       const QString &failed, QWidget *parent)
{
    const ProcParams params = ProcedureRegistry::instance().positionalParams(name, arguments);
    // Closed before the call, so a failure or 取消 does not leave the earlier list standing as if it
    // were the new one.
    dataSet->close();
    bool opened = false;
    if (busy) {
        const BusyOutcome r = RunProcedureWithBusyWindow(dataSet, name, params, parent);
        // Leaves before the failure message, since the operator knows why there are no rows. The
        // caller gets false either way.
        if (r == BusyOutcome::Cancelled)
            return false;
        opened = r == BusyOutcome::Opened;
    } else {
        opened = dataSet->openProcedure(name, params);
    }
    if (!opened) {
        ReportFailed(failed, dataSet->lastError(), parent);
        return false;
    }
    return true;
}

} // namespace tapbill
