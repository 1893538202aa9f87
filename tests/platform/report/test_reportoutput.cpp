/*
 * Checks what a report finally hands over: PDF files, page pictures and print jobs. PDFs are
 * exported to a temporary folder and read back with the external programs pdftotext and pdfinfo,
 * while a page picture is examined pixel by pixel. Other tests cover refusals, such as a report
 * with no template, a path that cannot be written or a computer with no printer, along with the
 * fonts that stand in for Chinese families.
 */
#include "platform/report/report.h"
#include "platform/report/reportcanvas.h"
#include "support/messagerecorder.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPrinterInfo>
#include <QProcess>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// Builds a one-band form with two items, one plain and one framed. The width and height are for
// the custom size; callers with a named paper leave them at 0. pageImageDrawsInsideTheItems
// repeats these item rectangles in its own figures, so the two must change together.
ReportTemplate receiptTemplate(const QString &size, bool landscape, double w = 0, double h = 0)
{
    ReportTemplate t;
    t.title = u"水费收费单"_s;
    t.page.setSize(size, w, h);
    t.page.landscape = landscape;
    ReportBand detail;
    detail.kind = ReportBandKind::Detail;
    detail.height = 40;
    ReportItem name;
    name.rect = QRectF(10, 5, 60, 8);
    name.text = u"户名：[用户名称]"_s;
    name.font = ReportFont{u"宋体"_s, 12};
    ReportItem amount;
    amount.rect = QRectF(10, 15, 60, 8);
    amount.text = u"金额：[本期水费:0.00]元"_s;
    amount.font = ReportFont{u"黑体"_s, 12};
    amount.frame = FrameAll;
    detail.items = {name, amount};
    t.bands = {detail};
    return t;
}

QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // A program that is not installed, takes longer than 30 seconds or exits with an error gives
    // an empty string, so the caller's check of the output fails.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One "Key: value" line of pdfinfo.
QString infoValue(const QString &info, const QString &key)
{
    for (const QString &line : info.split(u'\n')) {
        // The colon is part of the comparison, so asking for Page does not match the line for
        // Pages or Page size. The spaces that pad the value are trimmed afterwards.
        if (line.startsWith(key + u':'))
            return line.mid(key.size() + 1).trimmed();
    }
    return {};
}

// A list of `rows` customers, one line each under a page header, numbered pages below.
std::shared_ptr<MemoryReportTable> customerRows(int rows)
{
    auto t = std::make_shared<MemoryReportTable>(QStringList{u"code"_s, u"hm"_s, u"sfje"_s});
    for (int i = 0; i < rows; ++i)
        t->addRow({u"%1"_s.arg(i + 1, 8, 10, QChar(u'0')), QString(u"用户"_s + QString::number(i + 1)),
                   QVariant::fromValue(Money::fromCents(100 + i))});
    return t;
}

ReportTemplate listTemplate()
{
    ReportTemplate t;
    t.title = u"应收水费明细表"_s;
    t.page.setSize(u"A4"_s);
    ReportBand header{ReportBandKind::PageHeader, 8, {}, false, {}};
    ReportItem heading;
    heading.rect = QRectF(0, 0, 180, 8);
    heading.text = u"应收水费明细表"_s;
    header.items.append(heading);
    ReportBand detail{ReportBandKind::Detail, 5, {}, false, {}};
    ReportItem line;
    line.rect = QRectF(0, 0, 180, 5);
    line.text = u"[code] [hm] [sfje:0.00]"_s;
    detail.items.append(line);
    ReportBand footer{ReportBandKind::PageFooter, 6, {}, false, {}};
    ReportItem page;
    page.rect = QRectF(0, 0, 180, 6);
    page.text = u"第 [Page()] 页"_s;
    footer.items.append(page);
    t.bands = {header, detail, footer};
    return t;
}

} // namespace

class TestReportOutput : public QObject
{
    Q_OBJECT
private slots:
    void pdfHoldsTheChineseTextOnTheTemplatesPaper_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QString>("points"); // as pdfinfo reports the page
        // A point is 1/72 inch: 210 mm * 72 / 25.4 is 595.28 and 297 mm gives 841.89, rounded to
        // 595 and 842. The landscape row expects the same two figures swapped.
        QTest::newRow("A4") << u"A4"_s << false << 0.0 << 0.0 << u"595 x 842"_s;
        QTest::newRow("A4 landscape") << u"A4"_s << true << 0.0 << 0.0 << u"842 x 595"_s;
        QTest::newRow("pre-printed receipt") << u"custom"_s << false << 241.0 << 93.5 << u"683 x 265"_s; // PDF pages are whole points
    }
    // Finding the words with pdftotext shows that the PDF holds real characters and not just their
    // shapes. The file name is Chinese as well, so the export has to cope with that too.
    void pdfHoldsTheChineseTextOnTheTemplatesPaper()
    {
        QFETCH(QString, size);
        QFETCH(bool, landscape);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QString, points);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"收费单.pdf"_s);
        Report report;
        report.setTemplate(receiptTemplate(size, landscape, width, height));
        report.variables().setText(u"用户名称"_s, u"王建国"_s);
        // 123450 cents must print as 1234.50 with the format 0.00, which has no thousands
        // separator.
        report.variables().setMoney(u"本期水费"_s, Money::fromCents(123450));
        QVERIFY2(report.exportPdf(path), qPrintable(report.errorString()));
        // The final dash sends the text to standard output, which is where runTool reads it.
        const QString text = runTool(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
        QVERIFY2(text.contains(u"户名：王建国"_s), qPrintable(text));
        QVERIFY2(text.contains(u"金额：1234.50元"_s), qPrintable(text));
        const QString info = runTool(u"pdfinfo"_s, {path});
        QCOMPARE(infoValue(info, u"Pages"_s), u"1"_s);
        // Only the start is compared, because pdfinfo can add the name of the paper after the
        // size.
        QVERIFY2(infoValue(info, u"Page size"_s).startsWith(points + u" pts"_s), qPrintable(info));
        QCOMPARE(infoValue(info, u"Title"_s), u"水费收费单"_s);
    }

    // The folders in the path do not exist and the export must not create them: it has to fail,
    // say so in errorString and leave nothing behind.
    void failedExportLeavesNoFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"no/such/folder/x.pdf"_s);
        Report report;
        report.setTemplate(receiptTemplate(u"A5"_s, false));
        QVERIFY(!report.exportPdf(path));
        QVERIFY(report.errorString().contains(u"不能写入文件"_s));
        QVERIFY(!QFile::exists(path));
    }

    // Each way of using a report has to refuse when no template is set. The reason goes into
    // errorString alone, and the empty recorder shows that no message box was asked for.
    void outputsNeedATemplate()
    {
        test::MessageRecorder messages;
        Report report;
        QVERIFY(!report.prepare());
        QCOMPARE(report.errorString(), u"没有载入报表格式文件"_s);
        QVERIFY(!report.exportPdf(QDir::temp().filePath(u"never.pdf"_s)));
        QVERIFY(!report.preview());
        QVERIFY(!report.design());
        QVERIFY(report.renderPageImage(0).isNull());
        QVERIFY(messages.requests().isEmpty());
    }

    void chineseFontsAreInstalled_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("printedWith");
        // The second column names the font really used, so these rows need both of those fonts on
        // the computer that runs the test.
        QTest::newRow("song") << u"宋体"_s << u"AR PL UMing CN"_s;
        QTest::newRow("hei") << u"黑体"_s << u"WenQuanYi Micro Hei"_s;
        QTest::newRow("simsun") << u"SimSun"_s << u"AR PL UMing CN"_s;
        QTest::newRow("latin family keeps its name") << u"Arial"_s << u"Arial"_s;
    }
    void chineseFontsAreInstalled()
    {
        QFETCH(QString, family);
        QFETCH(QString, printedWith);
        QCOMPARE(reportFontFamily(family), printedWith);
        // Whatever the family, Chinese has glyphs (a Latin family falls back to the CJK fonts).
        const QFontMetrics metrics(reportQFont(ReportFont{family, 10}));
        // The characters all lie in the basic plane, so one QChar is a whole code point and can be
        // passed to inFontUcs4 as it is.
        for (const QChar c : u"水费￥壹贰"_s)
            QVERIFY2(metrics.inFontUcs4(c.unicode()), qPrintable(family));
    }

    // The page picture: ink inside the items' rectangles, white paper elsewhere.
    void pageImageDrawsInsideTheItems()
    {
        Report report;
        report.setTemplate(receiptTemplate(u"A5"_s, false));
        report.variables().setText(u"用户名称"_s, u"王建国"_s);
        report.variables().setMoney(u"本期水费"_s, Money::fromCents(123450));
        const double dpi = 150;
        const QImage image = report.renderPageImage(0, dpi);
        // A5 is 148 by 210 mm, which at 150 dpi makes 874 by 1240 pixels after rounding.
        QCOMPARE(image.size(), QSize(qRound(148 * dpi / 25.4), qRound(210 * dpi / 25.4)));
        // Cuts off the fraction, so an edge may lie up to a pixel too far left or up: 15 mm is
        // 88.58 and becomes 88. The slack in the comparison below makes up for this.
        auto px = [dpi](double mm) { return int(mm * dpi / 25.4); };
        const QRect nameRect(px(20), px(15), px(60), px(8));   // margin 10 + item (10, 5)
        const QRect amountRect(px(20), px(25), px(60), px(8)); // margin 10 + item (10, 15)
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Pixels lighter than the middle grey count as paper, so the pale edges of
                // smoothed letters are ignored.
                if (qGray(image.pixel(x, y)) > 128)
                    continue;
                const QPoint p(x, y);
                // The amount gets one pixel more than the name because its frame is drawn along
                // the edge of the rectangle. The two enlarged areas still do not touch, so ink
                // between the items counts as outside.
                if (nameRect.adjusted(-2, -2, 2, 2).contains(p) || amountRect.adjusted(-3, -3, 3, 3).contains(p))
                    ++inside;
                else
                    ++outside;
            }
        }
        // Without a minimum of dark pixels a blank page would pass, as it has no ink outside
        // either.
        QVERIFY(inside > 200);
        QCOMPARE(outside, 0);
        // Setting this environment variable to a file name keeps the picture for viewing. It is
        // reached only after the checks above have passed.
        if (qEnvironmentVariableIsSet("TAPBILL_REPORT_PNG"))
            image.save(qEnvironmentVariable("TAPBILL_REPORT_PNG"));
    }

    void printingWithoutAPrinterSaysSo()
    {
        // The message can be tested only where no printer exists; elsewhere print would go on past
        // this point, so the test is skipped.
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("a printer is installed here");
        test::MessageRecorder messages;
        Report report;
        report.setTemplate(receiptTemplate(u"A5"_s, false));
        QVERIFY(!report.print());
        // Comparing the whole list also shows that the user is told once and not twice. The same
        // words have to be in errorString for callers that show no box themselves.
        QCOMPARE(messages.texts(), QStringList{u"没有安装打印机，不能打印！"_s});
        QCOMPARE(messages.requests().first().title, u"提示信息"_s);
        QCOMPARE(report.errorString(), u"没有安装打印机，不能打印！"_s);
    }
};

// Provides a main function with a Qt application object, which the fonts and images used by these
// tests need before they can be created.
QTEST_MAIN(TestReportOutput)
#include "test_reportoutput.moc"
