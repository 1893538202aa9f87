#pragma once

#include "platform/report/reporttable.h"
#include "platform/report/reporttemplate.h"
#include "platform/report/reportvalue.h"

#include <QImage>
#include <QObject>
#include <QPageLayout>
#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace tapbill {

class DataSet;
class ReportCanvas;
class ReportRenderer;

// The report component of a window: one loaded template, a variable store that outlives template
// loads, and at most one table bound as "数据表". Typical use:
//
//   Report report;                                  // a member of the window
//   if (!report.loadTemplate(u"tzd.apt"_s))         // from reports/ beside the program
//       return showError(this, report.errorString()); // the caller shows it; nothing printed
//   report.variables().setText(u"制单人"_s, OperatorName);
//   report.setDataSet(&list);                       // its visible rows drive the detail band
//   report.preview(this);   // or print(), exportPdf(path), design(this)
//
// Every output prepares the pages anew from the current template, variables and rows.
class Report : public QObject
{
    Q_OBJECT
public:
    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    // The name under which templates know the bound table.
    static QString tableName();
    // Database::programFolder() + "/reports".
    static QString reportsFolder();
    // A relative name is taken inside reportsFolder(); an absolute path as it is.
    static QString templatePath(const QString &fileName);

    // Loads a template. On failure (missing file, unreadable file, not a template) returns false, keeps
    // the template loaded before, and errorString() holds the message for the caller to show.
    bool loadTemplate(const QString &fileName);
    void setTemplate(const ReportTemplate &tpl, const QString &path = {});
    bool hasTemplate() const { return m_hasTemplate; }
    const ReportTemplate &reportTemplate() const { return m_template; }
    QString loadedPath() const { return m_path; }
    QString errorString() const { return m_error; }

    ReportVariables &variables() { return m_variables; }
    const ReportVariables &variables() const { return m_variables; }
    void setVariable(const QString &name, const QVariant &value) { m_variables.set(name, value); }

    // Binds the rows of the detail band ("数据表"). A DataSet is read through its visible rows in order,
    // as they are when the report is output (a window may filter it to one notice and print); it may be
    // closed or destroyed meanwhile, which leaves no rows.
    void setTable(std::shared_ptr<const ReportTable> table);
    void setDataSet(DataSet *dataSet);
    void clearTable();
    const ReportTable *table() const { return m_table.get(); }

    // Lays the pages out; false (with errorString()) when no template is loaded.
    bool prepare();
    int pageCount() const;
    // Draws every page on a canvas, prepared anew.
    bool render(ReportCanvas &canvas);
    // One page (0-based) of the pages as last prepared (prepared first when they are not), so that a
    // preview pages through one layout.
    bool renderPage(int pageIndex, ReportCanvas &canvas);
    QImage renderPageImage(int pageIndex, double dpi = 96); // white paper

    // Writes every page to a PDF file (written aside and moved into place when complete).
    bool exportPdf(const QString &path);
    // Prints to the default printer without a dialog, one job. With no printer installed it says so
    // (a warning box) and returns false; the caller goes on.
    bool print();
    // Prints on a printer the caller has set up (the preview's print dialog).
    bool print(QPrinter &printer);
    // The modal preview with page navigation and zoom, from which the operator may print.
    bool preview(QWidget *parent = nullptr);
    // The modal designer on the loaded template with the current variables and table. When the operator
    // saved, the saved template is the loaded one afterwards. False when no template is loaded.
    bool design(QWidget *parent = nullptr);

    // The page as the template sets it (paper, orientation; the template places everything itself, so
    // the printer's margins are zero).
    QPageLayout pageLayout() const;

    // The PDF document's title: the template's, else its file name.
    QString pdfTitle() const;
    // Where the template's pictures are looked for.
    QString templateFolder() const;

private:
    void invalidate();
    bool ensurePrepared();
    bool fail(const QString &message);

    ReportTemplate m_template;
    bool m_hasTemplate = false;
    QString m_path;
    QString m_error;
    ReportVariables m_variables;
    std::shared_ptr<const ReportTable> m_table;
    std::unique_ptr<ReportRenderer> m_renderer;
};

// The entry point of the print-format window: opens the designer modally on a template file with sample
// variables (and optionally sample rows), as the operator adjusts a pre-printed form. Returns false with
// `error` set when the template cannot be loaded; true when the designer was shown.
bool openReportDesigner(QWidget *parent, const QString &templateFile, const ReportVariables &samples,
                        std::shared_ptr<const ReportTable> sampleTable = {}, QString *error = nullptr);

// The page layout of a template for printers and PDF writers.
QPageLayout reportPageLayout(const ReportPageSetup &page);

} // namespace tapbill
