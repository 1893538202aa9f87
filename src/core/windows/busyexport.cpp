/*
 * Runs a report's PDF writer on a worker thread behind the busy window and turns the way it ended
 * into an export outcome. The writer is made on the calling thread; only its run, with the page
 * callback, happens on the worker.
 */
#include "core/windows/busyexport.h"

#include "core/windows/busywork.h"
#include "platform/report/report.h"

using namespace Qt::StringLiterals;

namespace tapbill {

ReportPdfExport::Outcome ExportPdfWithBusyWindow(const Report &report, const QString &path, QWidget *parent,
                                                 QString *error)
{
    if (!report.hasTemplate()) {
        if (error)
            *error = u"没有载入报表格式文件"_s;
        return ReportPdfExport::Outcome::Failed;
    }
    const PdfExportWriter write = pdfExportWriter(report, path);
    QString why;          // written by the worker, read once it is over
    bool written = false; // a 取消 after the last page comes too late: the file is in place
    const BusyOutcome outcome = RunFileWorkWithBusyWindow(
        [&write, &why, &written](FileWorkControl &control) {
            return written = write(
                [&control](int pagesDone) {
                    // Called by the writer with its page count; answering false asks it to stop,
                    // so 取消 takes effect between callbacks.
                    control.setDone(pagesDone);
                    return !control.stopRequested();
                },
                &why);
        },
        parent, u"正在输出"_s, u"已输出 %1 页"_s);
    if (error)
        *error = outcome == BusyOutcome::Failed ? why : QString();
    // Asked before the outcome: with 取消 pressed during the last page, the outcome is Cancelled
    // although the writer answered true.
    if (written)
        return ReportPdfExport::Outcome::Written;
    switch (outcome) {
    case BusyOutcome::Opened:
        return ReportPdfExport::Outcome::Written;
    case BusyOutcome::Cancelled:
        return ReportPdfExport::Outcome::Cancelled;
    default:
        return ReportPdfExport::Outcome::Failed;
    }
}

} // namespace tapbill
