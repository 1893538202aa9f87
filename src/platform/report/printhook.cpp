/*
 * Routes a document to the one program-wide hook, or to the report's own preview or print when
 * none is set.
 */
#include "platform/report/printhook.h"

#include "platform/report/report.h"

#include <QFileInfo>

namespace tapbill {

namespace {

PrintHook &installedHook()
{
    static PrintHook hook;
    return hook;
}

} // namespace

PrintJob printJobOf(Report &report, bool preview)
{
    // The job only refers to the report, which must outlive it.
    return {report, QFileInfo(report.loadedPath()).fileName(), preview};
}

void setPrintHook(PrintHook hook)
{
    installedHook() = std::move(hook);
}

bool printDocument(const PrintJob &job, QWidget *parent)
{
    if (const PrintHook &hook = installedHook())
        return hook(job);
    return job.preview ? job.report.preview(parent) : job.report.print();
}

} // namespace tapbill
