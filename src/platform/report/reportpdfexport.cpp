/*
 * Writes a report to a PDF on a worker thread while the interface goes on. start() copies the
 * report into a PdfExportJob, the worker lays it out and writes it, and a call queued to the
 * application object leads to deliver(), which joins the thread and emits finished(). Meanwhile
 * the two sides share just the job's atomics: a stop flag going in, page counts coming out.
 * pdfExportWriter() offers the same work without a thread, as a function its caller runs.
 */
#include "platform/report/reportpdfexport.h"

#include "platform/report/report.h"
#include "platform/report/reportrenderer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace Qt::StringLiterals;

namespace tapbill {

// What one export works on, copied on the interface thread, and what came of it.
struct PdfExportJob
{
    ReportTemplate tpl;
    ReportVariables variables;
    std::shared_ptr<MemoryReportTable> table; // null: a form filled by variables only
    QString tableName;
    QString folder;
    QString title;
    QString path;

    std::atomic<bool> stop{false};
    std::atomic<int> pagesDone{0};
    std::atomic<int> pages{0};
    // Neither ok nor error is atomic: deliver() reads them after wait() has returned, when the
    // worker can no longer write.
    bool ok = false;      // written by the worker before it ends
    QString error;
    // Made by start() and deleted by deliver() or the destructor, in both cases after wait().
    QThread *thread = nullptr;

    // The page count exists after prepare(), so progress shows 0 of 0 during layout. A stop is
    // noticed after layout and then at each page callback; returning early leaves ok false and
    // error empty, which deliver() reads as cancelled.
    void run()
    {
        ReportRenderer renderer(tpl, variables, table.get(), tableName, folder);
        renderer.prepare();
        pages.store(renderer.pageCount());
        if (stop.load())
            return;
        ok = writeReportPdf(renderer, tpl, title, path,
                            [this](int done) {
                                // Relaxed order is enough, as no other data is read on the
                                // strength of this count.
                                pagesDone.store(done, std::memory_order_relaxed);
                                return !stop.load(std::memory_order_relaxed);
                            },
                            &error);
    }
};

namespace {

// The rows as they stand, typed as the table gives them.
std::shared_ptr<MemoryReportTable> copyRows(const ReportTable &table)
{
    auto copy = std::make_shared<MemoryReportTable>(table.fieldNames());
    const int fields = table.fieldCount();
    const int rows = table.rowCount();
    for (int r = 0; r < rows; ++r) {
        QVariantList values;
        values.reserve(fields);
        for (int f = 0; f < fields; ++f)
            values.append(table.value(r, f));
        copy->addRow(values);
    }
    return copy;
}

// Must run on the thread that owns the report. Without a table job.table stays null, and the
// renderer gets a null pointer for it.
void copyReport(const Report &report, const QString &path, PdfExportJob &job)
{
    job.tpl = report.reportTemplate();
    job.variables = report.variables();
    if (const ReportTable *rows = report.table())
        job.table = copyRows(*rows);
    job.tableName = Report::tableName();
    job.folder = report.templateFolder();
    job.title = report.pdfTitle();
    job.path = path;
}

} // namespace

// The copy is taken here, not when the returned function runs, so later changes to the report
// don't reach the file. Copies of the function share one job.
PdfExportWriter pdfExportWriter(const Report &report, const QString &path)
{
    auto job = std::make_shared<PdfExportJob>();
    copyReport(report, path, *job);
    return [job](const std::function<bool(int)> &onPage, QString *error) {
        ReportRenderer renderer(job->tpl, job->variables, job->table.get(), job->tableName, job->folder);
        renderer.prepare();
        return writeReportPdf(renderer, job->tpl, job->title, job->path, onPage, error);
    };
}

ReportPdfExport::ReportPdfExport(QObject *parent)
    : QObject(parent)
{
}

// Blocks until the worker has seen the stop flag and ended. finished() isn't emitted, and the call
// still queued finds self null.
ReportPdfExport::~ReportPdfExport()
{
    if (m_job) {
        m_job->stop.store(true);
        m_job->thread->wait();
        delete m_job->thread;
    }
}

bool ReportPdfExport::isRunning() const
{
    return m_job != nullptr;
}

bool ReportPdfExport::start(const Report &report, const QString &path)
{
    if (m_job) {
        m_error = u"正在输出，请稍候"_s;
        return false;
    }
    if (!report.hasTemplate()) {
        m_error = u"没有载入报表格式文件"_s;
        return false;
    }
    auto job = std::make_shared<PdfExportJob>();
    copyReport(report, path, *job);
    m_job = job;
    m_error.clear();
    m_pages = 0;

    // Progress is read now and then rather than sent per page: a long export draws pages faster than
    // anyone reads the count.
    auto *poll = new QTimer(this);
    poll->setInterval(100);
    connect(poll, &QTimer::timeout, this, [this, poll, job] {
        // True once deliver() has taken the job, even if a new export has begun; each export has
        // its own timer. Holding job here keeps its address from being reused, so the comparison
        // can't mistake a new job for the old.
        if (m_job != job) {
            poll->deleteLater();
            return;
        }
        emit progress(job->pagesDone.load(), job->pages.load());
    });
    poll->start();

    QPointer<ReportPdfExport> self(this);
    job->thread = QThread::create([job, self] {
        job->run();
        // Heard on the interface thread; a client already gone waited in its destructor instead.
        QMetaObject::invokeMethod(qApp, [self, job] {
            if (self && self->m_job == job)
                self->deliver();
        }, Qt::QueuedConnection);
    });
    job->thread->setObjectName(u"tapbill-pdf"_s);
    job->thread->start();
    return true;
}

// Just asks: isRunning() stays true until the worker ends and finished() reports the outcome.
void ReportPdfExport::cancel()
{
    if (m_job)
        m_job->stop.store(true);
}

void ReportPdfExport::deliver()
{
    // Emptying m_job first lets a slot on finished() start the next export at once.
    std::shared_ptr<PdfExportJob> job = std::move(m_job);
    // The worker queues this call before its thread has quite ended, and deleting a running
    // QThread aborts the program.
    job->thread->wait();
    delete job->thread;
    job->thread = nullptr;
    m_pages = job->pages.load();
    // Success is tested first, so a cancel that comes after the file is complete still counts as
    // Written. A stop together with an error text counts as Failed.
    if (job->ok)
        m_outcome = Outcome::Written;
    else if (job->stop.load() && job->error.isEmpty())
        m_outcome = Outcome::Cancelled;
    else
        m_outcome = Outcome::Failed;
    m_error = job->error;
    emit finished(m_outcome);
}

} // namespace tapbill
