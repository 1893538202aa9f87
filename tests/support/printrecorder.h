#pragma once

// The printer and the preview replaced for as long as a recorder lives: every document that would have
// gone out is kept with its template, whether the operator asked to see it first, and the texts its
// pages draw.

#include "platform/report/printhook.h"
#include "platform/report/report.h"
#include "platform/report/reportcanvas.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tapbill::test {

struct PrintedJob
{
    QString templateName;
    bool preview = false;
    QStringList drawn; // empty when the report could not be laid out
};

class PrintRecorder
{
public:
    PrintRecorder()
        : m_hook([this](const PrintJob &job) {
            PrintedJob printed{job.templateName, job.preview, {}};
            RecordingCanvas canvas;
            if (job.report.render(canvas))
                printed.drawn = canvas.textStrings();
            jobs.append(printed);
            return true;
        })
    {
    }

    QList<PrintedJob> jobs;

private:
    ScopedPrintHook m_hook;
};

} // namespace tapbill::test
