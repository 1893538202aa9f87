#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include <functional>

namespace tapbill {

class Report;
struct PdfExportJob;

// What an export of the report would write now (template, variables, its rows as they stand), copied,
// and the writing of it to `path`: the answer may run on any thread, once. It hears each page drawn
// (answering false stops it, leaving no file) and answers false with the reason, empty when stopped.
using PdfExportWriter = std::function<bool(const std::function<bool(int pagesDone)> &onPage, QString *error)>;
PdfExportWriter pdfExportWriter(const Report &report, const QString &path);

// Writes a report to a PDF file on a thread of its own, so that the interface keeps painting and
// answering while the pages are laid out and drawn (a long list runs to hundreds of pages). start()
// copies what the report would print now (template, variables, and its rows as they stand), so the
// window may go on with its data set meanwhile. Like Report::exportPdf() the file is written aside and
// moved into place only when complete: a cancelled or failed export leaves no file behind.
class ReportPdfExport : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Written, Failed, Cancelled };
    Q_ENUM(Outcome)

    explicit ReportPdfExport(QObject *parent = nullptr);
    // An export still running is stopped and waited for; its file is not written.
    ~ReportPdfExport() override;

    // False (with errorString()) when no template is loaded or an export is running.
    bool start(const Report &report, const QString &path);
    // Stops after the page being drawn; finished(Cancelled) follows.
    void cancel();
    bool isRunning() const;

    Outcome outcome() const { return m_outcome; }
    QString errorString() const { return m_error; }
    int pageCount() const { return m_pages; }

signals:
    // Pages drawn so far of `pages` (0 until the layout is known).
    void progress(int pagesDone, int pages);
    void finished(tapbill::ReportPdfExport::Outcome outcome);

private:
    void deliver();

    std::shared_ptr<PdfExportJob> m_job;
    Outcome m_outcome = Outcome::Cancelled;
    QString m_error;
    int m_pages = 0;
};

} // namespace tapbill
