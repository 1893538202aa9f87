// A list report written to PDF through the engine (Report::exportPdf: the layout and drawing every
// printout goes through), against the same texts painted at the same places with a bare QPainter loop
// on a QPdfWriter, in the same run. Prints the times and the ratio, for 2,000 rows and for 20,000.

#include "platform/report/report.h"
#include "platform/report/reportcanvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// Odd, so the median is one measured run: with five sorted times, median takes index 5 / 2 = 2.
constexpr int kRuns = 5;

// One printed column, with x and width in millimetres from the left margin. Both sides draw title,
// x, width and align; text holds the bracketed expression that only the engine's template uses.
struct Column
{
    double x;
    double width;
    const char16_t *title;
    const char16_t *text;
    Qt::Alignment align;
};

// Each x is the previous x plus its width, and the last column ends at 161 + 29 = 190 mm, the
// width of A4 less 10 mm on either side. The order must match the texts list in bareLoop, which
// pairs with it by index.
const Column kColumns[] = {
    {0, 22, u"用户编号", u"[code]", Qt::AlignLeft},
    {22, 24, u"户名", u"[hm]", Qt::AlignLeft},
    {46, 70, u"地址", u"[dz]", Qt::AlignLeft},
    {116, 20, u"水量", u"[sysl]", Qt::AlignRight},
    {136, 25, u"水费", u"[sfje:#,##0.00]", Qt::AlignRight},
    {161, 29, u"抄表日期", u"[cbrq:yyyy-mm-dd]", Qt::AlignCenter},
};

// Every value is derived from the row index, so each run and both sides of the comparison work on
// identical data.
std::shared_ptr<MemoryReportTable> makeRows(int rowCount)
{
    static const QStringList surnames{u"王"_s, u"李"_s, u"张"_s, u"刘"_s, u"陈"_s, u"杨"_s, u"赵"_s, u"黄"_s};
    static const QStringList given{u"建国"_s, u"秀英"_s, u"志强"_s, u"桂兰"_s, u"海燕"_s, u"国庆"_s};
    auto t = std::make_shared<MemoryReportTable>(QStringList{u"code"_s, u"hm"_s, u"dz"_s, u"sysl"_s, u"sfje"_s, u"cbrq"_s});
    for (int i = 0; i < rowCount; ++i) {
        const QString name = surnames[i % surnames.size()] + given[i % given.size()];
        // Amounts stay below 100000 cents: row index 1000 gives 137000 % 100000 = 37000, or
        // 370.00. The product is an int, and the largest index used, 19999, gives 2739863.
        t->addRow({QVariant(u"%1"_s.arg(i + 1, 8, 10, QChar(u'0'))), QVariant(name),
                   QVariant(u"城关镇解放路%1号%2单元"_s.arg(i % 300 + 1).arg(i % 6 + 1)), QVariant(qlonglong(i % 57)),
                   QVariant::fromValue(Money::fromCents(i * 137 % 100000)), QVariant(QDate(2024, 3, 1).addDays(i % 28))});
    }
    return t;
}

// Item rectangles are relative to their own band, so each starts at y = 0. Header and detail items
// come from the same kColumns entry, which keeps titles above their values.
ReportTemplate makeTemplate()
{
    ReportTemplate t;
    t.title = u"应收水费明细表"_s;
    t.page.setSize(u"A4"_s);
    ReportBand title{ReportBandKind::Title, 12, {}, false, {}};
    ReportItem heading;
    heading.rect = QRectF(0, 0, 190, 10);
    heading.text = u"应收水费明细表"_s;
    heading.alignment = Qt::AlignCenter;
    heading.font = ReportFont{u"黑体"_s, 16, true};
    title.items.append(heading);
    ReportBand header{ReportBandKind::PageHeader, 6, {}, false, {}};
    ReportBand detail{ReportBandKind::Detail, 5, {}, false, {}};
    for (const Column &c : kColumns) {
        ReportItem h;
        h.rect = QRectF(c.x, 0, c.width, 6);
        h.text = QString::fromUtf16(c.title);
        h.alignment = Qt::AlignCenter;
        h.frame = FrameAll;
        header.items.append(h);
        ReportItem d;
        d.rect = QRectF(c.x, 0, c.width, 5);
        d.text = QString::fromUtf16(c.text);
        d.alignment = c.align | Qt::AlignVCenter;
        detail.items.append(d);
    }
    ReportBand summary{ReportBandKind::Summary, 6, {}, false, {}};
    ReportItem total;
    total.rect = QRectF(0, 0, 190, 6);
    total.text = u"合计 [Count()] 户，水量 [Sum(sysl)]，水费 [Sum(sfje):#,##0.00]"_s;
    summary.items.append(total);
    ReportBand footer{ReportBandKind::PageFooter, 6, {}, false, {}};
    ReportItem pages;
    pages.rect = QRectF(0, 0, 190, 6);
    // The bare loop prints only the current page number, since it paints in one pass without a
    // total.
    pages.text = u"第 [Page()] 页 / 共 [Pages()] 页"_s;
    pages.alignment = Qt::AlignCenter;
    footer.items.append(pages);
    t.bands = {title, header, detail, summary, footer};
    return t;
}

// The same texts at the same places, painted directly: no layout, no expressions.
void bareLoop(const QString &path, const MemoryReportTable &rows)
{
    const int rowCount = rows.rowCount();
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setPageLayout(reportPageLayout(ReportPageSetup{}));
    QPainter p(&writer);
    // Device units per millimetre: 600 / 25.4 is about 23.6. The resolution has to be set before
    // this is read, or every position would be scaled wrongly.
    const double mm = writer.resolution() / 25.4;
    const QFont body = reportQFont(ReportFont{});
    const QFont big = reportQFont(ReportFont{u"黑体"_s, 16, true});
    const int perPage = int((297 - 20 - 6 - 6) / 5); // rows under the page header, above the footer
    int page = 0;
    for (int r = 0; r < rowCount; ++r) {
        const int onPage = r % perPage;
        if (onPage == 0) {
            // A new writer already stands on its first page, so newPage is called only from the
            // second on. The increment also leaves page as the 1-based number printed below.
            if (page++ > 0)
                writer.newPage();
            if (page == 1) {
                p.setFont(big);
                p.drawText(QRectF(10 * mm, 10 * mm, 190 * mm, 10 * mm), Qt::AlignCenter, u"应收水费明细表"_s);
            }
            // Needed on the first page, where the heading has just left its large font on the
            // painter.
            p.setFont(body);
            for (const Column &c : kColumns) {
                const QRectF cell((10 + c.x) * mm, 22 * mm, c.width * mm, 6 * mm);
                p.drawText(cell, Qt::AlignCenter, QString::fromUtf16(c.title));
                p.drawRect(cell);
            }
            p.drawText(QRectF(10 * mm, 281 * mm, 190 * mm, 6 * mm), Qt::AlignCenter, u"第 %1 页"_s.arg(page));
        }
        // The first row starts at 28 mm, where the 6 mm header cells drawn from 22 mm end.
        const double y = (28 + onPage * 5) * mm;
        const QStringList texts{rows.value(r, 0).toString(), rows.value(r, 1).toString(), rows.value(r, 2).toString(),
                                QString::number(rows.value(r, 3).toLongLong()),
                                rows.value(r, 4).value<Money>().toString(2), rows.value(r, 5).toDate().toString(u"yyyy-MM-dd"_s)};
        // The bound is the length of both kColumns and texts; a column added to one must be added
        // to the other and counted here.
        for (int c = 0; c < 6; ++c) {
            const Column &col = kColumns[c];
            p.drawText(QRectF((10 + col.x) * mm, y, col.width * mm, 5 * mm), int(col.align | Qt::AlignVCenter), texts[c]);
        }
    }
}

// Takes a copy, so sorting leaves the caller's times in order. The list must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Rows, template and report are built before any timer starts, so only painting and export are
// measured. A failed export ends the measurement with false.
bool measure(int rowCount, QTemporaryDir &dir)
{
    const auto rows = makeRows(rowCount);
    Report report;
    report.setTemplate(makeTemplate());
    report.setTable(rows);

    std::vector<double> engine, bare;
    int pages = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        // The writer and painter are local to bareLoop, so finishing the PDF falls inside the
        // measured time.
        bareLoop(dir.filePath(u"bare.pdf"_s), *rows);
        bare.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        const bool ok = report.exportPdf(dir.filePath(u"engine.pdf"_s));
        engine.push_back(t.nsecsElapsed() / 1e6);
        if (!ok) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(report.errorString()));
            return false;
        }
        pages = report.pageCount();
    }
    const double e = median(engine), b = median(bare);
    std::printf("rows %d, pages %d, runs %d (medians)\n", rowCount, pages, kRuns);
    std::printf("bare QPainter loop : %8.1f ms\n", b);
    std::printf("report engine      : %8.1f ms   ratio %.2f\n", e, e / b);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Keeps a platform chosen in the environment and otherwise runs without a display. It must be
    // set before QApplication is constructed, which reads it.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Removes both PDFs when main returns.
    QTemporaryDir dir;
    for (int rows : {2000, 20000})
        if (!measure(rows, dir))
            return 1;
    return 0;
}
