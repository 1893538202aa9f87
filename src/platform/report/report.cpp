/*
 * Turns a template, variables and an optional table into laid-out pages and sends them to a
 * canvas, image, PDF file, printer or preview. prepare() builds the renderer that holds the
 * layout, and the outputs draw from it page by page. Whole-document outputs prepare anew, while
 * the single-page ones reuse the layout that is there. Replacing the template or table drops the
 * layout. Failures with a message go through fail(), which stores the text for errorString().
 */
#include "platform/report/report.h"

#include "platform/data/database.h"
#include "platform/report/reportcanvas.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportpreview.h"
#include "platform/report/reportrenderer.h"
#include "platform/widgets/messages.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace tapbill {

Report::Report(QObject *parent)
    : QObject(parent)
{
}

Report::~Report() = default;

QString Report::tableName()
{
    return u"数据表"_s;
}

QString Report::reportsFolder()
{
    return QDir(Database::programFolder()).filePath(u"reports"_s);
}

QString Report::templatePath(const QString &fileName)
{
    if (QDir::isAbsolutePath(fileName))
        return QDir::cleanPath(fileName);
    // Names written the Windows way and with the folder ("reports\\tzd.apt") find the same file.
    QString name = fileName;
    name.replace(u'\\', u'/');
    // The 8 is the length of "reports/": "Reports\tzd.apt" becomes "Reports/tzd.apt", then
    // "tzd.apt", and so does not look for a second reports folder inside the first.
    if (name.startsWith(u"reports/"_s, Qt::CaseInsensitive))
        name = name.mid(8);
    return QDir::cleanPath(QDir(reportsFolder()).filePath(name));
}

void Report::invalidate()
{
    m_renderer.reset();
}

bool Report::fail(const QString &message)
{
    m_error = message;
    return false;
}

bool Report::loadTemplate(const QString &fileName)
{
    const QString path = templatePath(fileName);
    QString error;
    // Loaded into a local first, so a failure leaves the current template, path and layout
    // untouched.
    auto t = ReportTemplate::load(path, &error);
    if (!t)
        return fail(error);
    setTemplate(*t, path);
    return true;
}

void Report::setTemplate(const ReportTemplate &tpl, const QString &path)
{
    invalidate();
    m_template = tpl;
    m_path = path;
    m_hasTemplate = true;
    m_error.clear();
}

void Report::setTable(std::shared_ptr<const ReportTable> table)
{
    // The renderer was given a bare pointer to the old table, so it has to go before the table may
    // be freed.
    invalidate();
    m_table = std::move(table);
}

void Report::clearTable()
{
    setTable({});
}

bool Report::prepare()
{
    // Dropping the old layout first means a failed prepare leaves no stale pages: pageCount() is
    // then 0.
    invalidate();
    if (!m_hasTemplate)
        return fail(u"没有载入报表格式文件"_s);
    m_renderer = std::make_unique<ReportRenderer>(m_template, m_variables, m_table.get(), tableName(), templateFolder());
    m_renderer->prepare();
    return true;
}

// Setting a variable does not drop the layout, so single pages keep the one they have until
// prepare() runs again.
bool Report::ensurePrepared()
{
    return m_renderer || prepare();
}

int Report::pageCount() const
{
    return m_renderer ? m_renderer->pageCount() : 0;
}

bool Report::render(ReportCanvas &canvas)
{
    if (!prepare())
        return false;
    m_renderer->render(canvas);
    return true;
}

bool Report::renderPage(int pageIndex, ReportCanvas &canvas)
{
    if (!ensurePrepared())
        return false;
    if (pageIndex < 0 || pageIndex >= m_renderer->pageCount())
        return false;
    m_renderer->renderPage(pageIndex, canvas);
    return true;
}

QImage Report::renderPageImage(int pageIndex, double dpi)
{
    if (!ensurePrepared() || pageIndex < 0 || pageIndex >= m_renderer->pageCount())
        return {};
    const QSizeF paper = m_template.page.paperSize();
    // Millimetres to pixels: a paper 210 mm wide at 96 dpi gives 210 * 96 / 25.4 = 793.7, so 794
    // pixels. The lower bound of 1 keeps a tiny paper or dpi from giving a null image.
    const QSize size(qMax(1, qRound(paper.width() * dpi / 25.4)), qMax(1, qRound(paper.height() * dpi / 25.4)));
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    // A new QImage holds undefined pixels, so it is filled before anything is drawn.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    PainterCanvas canvas(&painter, dpi);
    m_renderer->renderPage(pageIndex, canvas);
    return image;
}

QPageLayout reportPageLayout(const ReportPageSetup &page)
{
    QPageSize size;
    if (page.sizeName == u"A3")
        size = QPageSize(QPageSize::A3);
    else if (page.sizeName == u"A4")
        size = QPageSize(QPageSize::A4);
    else if (page.sizeName == u"A5")
        size = QPageSize(QPageSize::A5);
    else if (page.sizeName == u"B5")
        size = QPageSize(QPageSize::B5);
    else if (page.sizeName == u"Letter")
        size = QPageSize(QPageSize::Letter);
    else
        size = QPageSize(QSizeF(page.width, page.height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

QPageLayout Report::pageLayout() const
{
    return reportPageLayout(m_template.page);
}

namespace {

// The pages a renderer laid out, written to a PDF file aside and moved into place when complete.
bool writeReportPdf(const ReportRenderer &renderer, const ReportTemplate &tpl, const QString &title,
                    const QString &path, QString *error)
{
    auto failed = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(u"不能写入文件：%1（%2）"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
    {
        // The inner block destroys the writer before commit(), so nothing is still writing to the
        // file when it is moved into place.
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setPageLayout(reportPageLayout(tpl.page));
        writer.setTitle(title);
        writer.setCreator(u"tapbill"_s);
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            return failed(u"不能生成PDF文件：%1"_s.arg(QDir::toNativeSeparators(path)));
        }
        PainterCanvas canvas(&painter, writer.resolution());
        for (int i = 0; i < renderer.pageCount(); ++i) {
            // The writer already stands on its first page; a page break before page 0 would put a
            // blank sheet in front.
            if (i > 0)
                writer.newPage();
            renderer.renderPage(i, canvas);
        }
        painter.end();
    }
    if (!file.commit())
        return failed(u"不能写入文件：%1（%2）"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
    return true;
}

} // namespace

bool Report::exportPdf(const QString &path)
{
    if (!prepare())
        return false;
    QString error;
    if (!writeReportPdf(*m_renderer, m_template, pdfTitle(), path, &error))
        return fail(error);
    return true;
}

// A template without a title gives its file name less the last suffix, "tzd.apt" becoming "tzd";
// the print job's name keeps the suffix.
QString Report::pdfTitle() const
{
    return m_template.title.isEmpty() ? QFileInfo(m_path).completeBaseName() : m_template.title;
}

// A template set without a path has no folder of its own, so the reports folder stands in.
QString Report::templateFolder() const
{
    return m_path.isEmpty() ? reportsFolder() : QFileInfo(m_path).absolutePath();
}


bool Report::print()
{
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const auto all = QPrinterInfo::availablePrinters();
        // Without a default printer the first one installed is taken; only an empty list counts as
        // no printer.
        if (!all.isEmpty())
            info = all.first();
    }
    if (info.isNull()) {
        const QString text = u"没有安装打印机，不能打印！"_s;
        showWarning(nullptr, text);
        return fail(text);
    }
    QPrinter printer(info, QPrinter::HighResolution);
    return print(printer);
}

bool Report::print(QPrinter &printer)
{
    if (!prepare())
        return false;
    // Full page puts the origin at the paper's corner rather than at the printable area, which the
    // template's own positions count from. Both settings must come before the painter begins.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout());
    printer.setDocName(m_template.title.isEmpty() ? QFileInfo(m_path).fileName() : m_template.title);
    QPainter painter;
    if (!painter.begin(&printer)) {
        const QString text = u"打印失败，请检查打印机！"_s;
        showWarning(nullptr, text);
        return fail(text);
    }
    PainterCanvas canvas(&painter, printer.resolution());
    int first = 0;
    int last = m_renderer->pageCount() - 1;
    // Printer pages count from 1 and are held inside the document: of 5 pages, a range of 2 to 9
    // gives indexes 1 to 4. An end before the start prints the start page alone. A fromPage() of 0
    // means no range was set.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = qMin(last, printer.fromPage() - 1);
        last = qMax(first, qMin(last, printer.toPage() - 1));
    }
    for (int i = first; i <= last; ++i) {
        if (i > first)
            printer.newPage();
        m_renderer->renderPage(i, canvas);
    }
    painter.end();
    return true;
}

bool Report::preview(QWidget *parent)
{
    if (!prepare())
        return false;
    // The dialog works on this report, so the report must live until exec() returns.
    ReportPreviewDialog dialog(this, parent);
    dialog.exec();
    return true;
}

bool Report::design(QWidget *parent)
{
    if (!m_hasTemplate)
        return fail(u"没有载入报表格式文件"_s);
    ReportDesigner designer(m_template, m_path, m_variables, m_table, parent);
    designer.exec();
    // Without a save the loaded template stays as it was, and the answer is still true: it says
    // the designer was shown, not that anything changed.
    if (designer.wasSaved())
        setTemplate(designer.reportTemplate(), m_path);
    return true;
}

bool openReportDesigner(QWidget *parent, const QString &templateFile, const ReportVariables &samples,
                        std::shared_ptr<const ReportTable> sampleTable, QString *error)
{
    // This report lives only for the call, which is enough because the designer is modal; the
    // caller's own reports are not touched and must load the template again to see a saved change.
    Report report;
    if (!report.loadTemplate(templateFile)) {
        if (error)
            *error = report.errorString();
        return false;
    }
    report.variables().merge(samples);
    report.setTable(std::move(sampleTable));
    return report.design(parent);
}

} // namespace tapbill
