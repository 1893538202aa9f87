#include "core/windows/busyexport.h"

#include "core/windows/waitform.h"

#include <QEventLoop>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace tapbill {

ReportPdfExport::Outcome ExportPdfWithBusyWindow(const Report &report, const QString &path, QWidget *parent,
                                                 QString *error)
{
    ReportPdfExport job;
    if (!job.start(report, path)) {
        if (error)
            *error = job.errorString();
        return ReportPdfExport::Outcome::Failed;
    }
    QEventLoop loop;
    QObject::connect(&job, &ReportPdfExport::finished, &loop, [&loop] { loop.quit(); });

    Twaitform busy(parent ? parent->window() : nullptr);
    busy.setCancellable(true);
    busy.setWindowModality(Qt::ApplicationModal);
    busy.setProgressText(u"正在输出"_s);
    QObject::connect(&busy, &Twaitform::cancelRequested, &job, [&job, &busy] {
        busy.setProgressText(u"正在取消"_s);
        job.cancel();
    });
    QObject::connect(&job, &ReportPdfExport::progress, &busy, [&busy](int done, int pages) {
        if (pages > 0)
            busy.setProgressText(u"已输出 %1 / %2 页"_s.arg(done).arg(pages));
    });
    busy.Show();
    if (const QWidget *w = parent ? parent->window() : nullptr; w && w->isVisible())
        busy.move(w->geometry().center() - busy.rect().center());
    loop.exec();
    busy.Hide();
    if (error)
        *error = job.errorString();
    return job.outcome();
}

} // namespace tapbill
