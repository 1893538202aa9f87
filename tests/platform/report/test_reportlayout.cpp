/*
 * Renders small report templates from in-memory rows onto a recording canvas and checks the page,
 * position and wording of the texts that come out. The templates come from XML or are built in
 * code; a Report then takes the template, its variables and perhaps a table before render is
 * called, and the recorded texts are compared with figures worked out by hand. Further tests cover
 * loading template files, the errors a bad file gives, and writing a template to XML and back.
 * Expected positions are page coordinates in millimetres, so a band's height or a margin in a
 * template cannot change without the sums in the tests.
 */
#include "platform/data/database.h"
#include "platform/report/report.h"
#include "platform/report/reportcanvas.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// A list by reading book on A5: title, page header with page numbers, a group per book with a subtotal,
// a field the table lacks, a summary with the grand total and a page footer with the page's total.
const char16_t kListTemplate[] = uR"(<?xml version="1.0" encoding="UTF-8"?>
<report title="抄表清单">
  <page size="A5" orientation="portrait" left="10" top="10" right="10" bottom="10"/>
  <font family="宋体" size="9"/>
  <band type="title" height="12">
    <text x="0" y="0" width="128" height="8" align="center" font-family="黑体" font-size="14">[标题]</text>
  </band>
  <band type="pageHeader" height="6">
    <text x="0" y="0" width="60" height="6">第[Page()]页 共[Pages()]页</text>
  </band>
  <band type="groupHeader" height="6" group="[cbch]"%NEWPAGE%>
    <text x="0" y="0" width="60" height="6">册号：[cbch]</text>
  </band>
  <band type="detail" height="5">
    <text x="0" y="0" width="30" height="5">[code]</text>
    <text x="30" y="0" width="30" height="5" align="right">[sfje:0.00]</text>
    <text x="60" y="0" width="30" height="5">[nosuchfield]</text>
  </band>
  <band type="groupFooter" height="6" group="[cbch]">
    <text x="0" y="0" width="100" height="6">小计 [Count()] 户 [Sum(sfje):0.00]</text>
  </band>
  <band type="summary" height="6">
    <text x="0" y="0" width="128" height="6">合计 [Count()] 户 [Sum(sfje):#,##0.00] 制单人：[制单人]</text>
  </band>
  <band type="pageFooter" height="6">
    <text x="0" y="0" width="60" height="6">本页 [Sum(sfje):0.00]</text>
  </band>
</report>
)";

// These repeat the top and left margins of the list template. Item positions in the XML are
// relative to the band, so the tests add these margins and the heights of the bands above.
constexpr double kTop = 10;
constexpr double kLeft = 10;
// 210 is the A5 height in portrait, which leaves 194 mm. Ordinary bands have to end there, because
// the page footer takes 194 to 200.
constexpr double kBottomLimit = 210 - 10 - 6; // paper height − bottom margin − page footer

// Fills in the one placeholder of the XML, which sits inside the groupHeader tag. The replacement
// therefore has to bring its own leading space, and with newPage false the tag is left without the
// attribute.
ReportTemplate listTemplate(bool newPage)
{
    QString xml = QString::fromUtf16(kListTemplate);
    xml.replace(u"%NEWPAGE%"_s, newPage ? u" new-page=\"true\""_s : QString());
    auto t = ReportTemplate::fromXml(xml.toUtf8());
    // QVERIFY returns from the calling function without a value, so it cannot be used in a helper
    // that returns a template. qFatal stops the whole run instead.
    if (!t)
        qFatal("test template does not parse");
    // The bands come back in the order of the XML, which xmlRoundTrip relies on when it uses index
    // 2 for the group header and 3 for the detail band.
    return *t;
}

// Books 0101 (20 customers), 0102 (30) and 0103 (5); customer i pays i + 0.5 yuan.
std::shared_ptr<MemoryReportTable> bookRows()
{
    auto table = std::make_shared<MemoryReportTable>(QStringList{u"code"_s, u"cbch"_s, u"sfje"_s});
    int i = 0;
    // The first element spells out std::pair so that the element type of the list can be deduced;
    // the bare braces after it are then converted to that type.
    for (const auto &[book, count] : {std::pair{u"0101"_s, 20}, {u"0102"_s, 30}, {u"0103"_s, 5}}) {
        for (int k = 0; k < count; ++k) {
            // The customer number is not reset between books, so the codes run from A0001 to
            // A0055: book 0102 starts at A0021 and book 0103 at A0051.
            ++i;
            table->addRow({u"A%1"_s.arg(i, 4, 10, QChar(u'0')), book,
                           QVariant::fromValue(Money::fromCents(i * 100 + 50))});
        }
    }
    return table;
}

// Works out a row's amount again from its printed code, so that page totals can be checked from
// the canvas alone. A0021 gives 21 and thus 2150 cents, or 21.50. The formula must stay the same
// as the one in bookRows.
Money rowAmount(const QString &code)
{
    const int i = code.mid(1).toInt();
    return Money::fromCents(i * 100 + 50);
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it supplies the rows for the slot of the same name, which runs once for each row with a fresh
// Report and canvas.
class TestReportLayout : public QObject
{
    Q_OBJECT
private slots:
    void listOverSeveralPages_data()
    {
        QTest::addColumn<bool>("newPage");
        QTest::newRow("groups run on") << false;
        QTest::newRow("each group on a new page") << true;
    }
    // Renders the 55 customers once and then checks the recorded pages from top to bottom: title,
    // page headers, first group, rows with page totals, subtotals and grand total. The checks hold
    // for both data rows, except the last block, which applies when groups start new pages.
    void listOverSeveralPages()
    {
        QFETCH(bool, newPage);
        Report report;
        report.setTemplate(listTemplate(newPage));
        // The text must be set before rendering, since the title band holds nothing but this
        // variable and the checks below search for its value.
        report.variables().setText(u"标题"_s, u"二〇二四年三月抄表清单"_s);
        report.variables().setText(u"制单人"_s, u"张会计"_s);
        report.setTable(bookRows());
        RecordingCanvas canvas;
        QVERIFY(report.render(canvas));
        const int pages = canvas.pageCount();
        QCOMPARE(pages, report.pageCount());
        // With a single page the checks on repeated headers, page totals and the position of the
        // grand total would prove little.
        QVERIFY(pages >= 2);

        // The title once, on page 1, centred in the content width.
        const auto *title = canvas.findText(u"二〇二四年三月抄表清单"_s);
        QVERIFY(title);
        QCOMPARE(title->page, 1);
        // The item lies at 0, 0 in the first band, so its rectangle starts at the margins. The
        // width of 128 is the A5 width of 148 less 10 on either side.
        QCOMPARE(title->rect, QRectF(kLeft, kTop, 128, 8));
        QVERIFY(title->flags & Qt::AlignHCenter);
        QCOMPARE(title->font.family, u"黑体"_s);
        QCOMPARE(canvas.textStrings().count(u"二〇二四年三月抄表清单"_s), 1);

        // Every page: its header under the title (page 1) or at the top margin, and the page count.
        for (int p = 1; p <= pages; ++p) {
            // The total is expected on page 1 already, so the number of pages has to be known
            // before the first header is drawn.
            const auto *header = canvas.findText(u"第%1页 共%2页"_s.arg(p).arg(pages), p);
            QVERIFY2(header, qPrintable(u"page %1"_s.arg(p)));
            // The title band is 12 high, so the header is at 22 on page 1 and at 10 on the pages
            // after it.
            QCOMPARE(header->rect.top(), p == 1 ? kTop + 12 : kTop);
        }

        // The first book's header, then its first customer right under it.
        const auto *book1 = canvas.findText(u"册号：0101"_s);
        QVERIFY(book1);
        // Margin 10, title 12 and page header 6 put the group header at 28; its own height of 6
        // then puts the first detail row at 34.
        QCOMPARE(book1->rect.topLeft(), QPointF(kLeft, kTop + 12 + 6));
        const auto *first = canvas.findText(u"A0001"_s);
        QVERIFY(first);
        QCOMPARE(first->rect.topLeft(), QPointF(kLeft, kTop + 12 + 6 + 6));
        const auto *firstAmount = canvas.findText(u"1.50"_s, 1);
        QVERIFY(firstAmount);
        // The amount is the second item of the detail band, 30 to the right of the code and on the
        // same line. Customer 1 pays 1.50.
        QCOMPARE(firstAmount->rect.left(), kLeft + 30);
        QCOMPARE(firstAmount->rect.top(), first->rect.top());
        QVERIFY(firstAmount->flags & Qt::AlignRight);

        // Every customer exactly once, in order; nothing but the page footer below the printable limit;
        // each page's footer shows the sum of that page's rows; a field the table lacks prints empty.
        QStringList codes;
        for (int p = 1; p <= pages; ++p) {
            // Declared inside the loop so that the sum starts again on each page, just as the
            // footer's Sum(sfje) is expected to do, while codes collects across all the pages.
            Money pageSum;
            int emptyTexts = 0;
            int rowsOnPage = 0;
            for (const auto &e : canvas.texts(p)) {
                if (e.text.startsWith(u"本页"_s)) {
                    // The footer keeps its place at 194 even on a page that is not full. It is
                    // skipped after this check because it would fail the limit that applies to the
                    // other texts.
                    QCOMPARE(e.rect.top(), 210.0 - 10 - 6);
                    continue;
                }
                // The small tolerance absorbs rounding from adding up band heights; a band that
                // really ran over would miss the limit by far more.
                QVERIFY2(e.rect.bottom() <= kBottomLimit + 0.001, qPrintable(e.text));
                // A letter A and a length of five pick out the customer codes. The other texts on
                // these pages start with a digit or a Chinese character, or are empty.
                if (e.text.startsWith(u'A') && e.text.size() == 5) {
                    codes.append(e.text);
                    pageSum += rowAmount(e.text);
                    ++rowsOnPage;
                }
                // The field missing from the table is the third item of the detail band, at 10 +
                // 60. Checking the left edge keeps an empty text elsewhere from being counted.
                if (e.text.isEmpty() && qFuzzyCompare(e.rect.left(), kLeft + 60))
                    ++emptyTexts;
            }
            // One empty text for each row shows that the unknown field still yields an item with
            // no text, rather than an error message or its own name.
            QCOMPARE(emptyTexts, rowsOnPage);
            QVERIFY2(canvas.findText(u"本页 "_s + pageSum.toString(2), p), qPrintable(u"page %1"_s.arg(p)));
        }
        QStringList expected;
        for (int i = 1; i <= 55; ++i)
            expected.append(u"A%1"_s.arg(i, 4, 10, QChar(u'0')));
        // Comparing the whole list finds a row lost or repeated at a page break as well as a wrong
        // order, which a count of 55 would not.
        QCOMPARE(codes, expected);

        // Subtotals per book and the grand total on the last page.
        QVERIFY(canvas.findText(u"小计 20 户 220.00"_s));   // 1.5 + ... + 20.5
        QVERIFY(canvas.findText(u"小计 30 户 1080.00"_s));  // 21.5 + ... + 50.5
        QVERIFY(canvas.findText(u"小计 5 户 267.50"_s));    // 51.5 + ... + 55.5
        // The three subtotals add up to 1567.50. The summary's format asks for a thousands
        // separator, unlike the one for the subtotals, hence the comma.
        const auto *total = canvas.findText(u"合计 55 户 1,567.50 制单人：张会计"_s);
        QVERIFY(total);
        QCOMPARE(total->page, pages);

        if (newPage) {
            // Each book starts a page of its own, right under the page header.
            for (const auto &book : {u"册号：0102"_s, u"册号：0103"_s}) {
                // These pages have no title, so the book header comes straight after the page
                // header, at 10 + 6 = 16.
                const auto *h = canvas.findText(book);
                QVERIFY(h);
                QCOMPARE(h->rect.top(), kTop + 6);
                QVERIFY(!canvas.findText(u"小计"_s, h->page));
            }
        }
    }

    void pageBreakContinuesUnderTheHeader()
    {
        // Uses the run-on form of the list, where the break falls wherever the page is full and
        // not at a change of book.
        Report report;
        report.setTemplate(listTemplate(false));
        report.setTable(bookRows());
        RecordingCanvas canvas;
        QVERIFY(report.render(canvas));
        // The first row of page 2 (whatever band precedes it) starts right under the page header.
        const auto page2 = canvas.texts(2);
        QVERIFY(page2.size() > 1);
        // The texts of a page are taken in the order they were drawn, so index 0 is the page
        // header and index 1 belongs to the first band after it.
        QVERIFY(page2[0].text.startsWith(u"第2页"_s));
        QCOMPARE(page2[1].rect.top(), kTop + 6);
    }

    void nestedGroupsCloseInnerFirst()
    {
        // The group headers are declared outer first and the footers inner first, the order in
        // which they are expected to print. Zero margins and the absence of page bands leave only
        // group and detail texts to compare.
        const QByteArray xml = uR"(<report>
  <page size="A4" left="0" top="0" right="0" bottom="0"/>
  <band type="groupHeader" height="5" group="[qh]"><text x="0" y="0" width="50" height="5">区 [qh]</text></band>
  <band type="groupHeader" height="5" group="[cbch]"><text x="0" y="0" width="50" height="5">册 [cbch]</text></band>
  <band type="detail" height="5"><text x="0" y="0" width="50" height="5">[code]</text></band>
  <band type="groupFooter" height="5" group="[cbch]"><text x="0" y="0" width="50" height="5">册计 [cbch] [Count()]</text></band>
  <band type="groupFooter" height="5" group="[qh]"><text x="0" y="0" width="50" height="5">区计 [qh] [Count()]</text></band>
</report>)"_s.toUtf8();
        auto tpl = ReportTemplate::fromXml(xml);
        QVERIFY(tpl);
        auto rows = std::make_shared<MemoryReportTable>(QStringList{u"qh"_s, u"cbch"_s, u"code"_s});
        rows->addRow({u"01"_s, u"0101"_s, u"c1"_s});
        rows->addRow({u"01"_s, u"0101"_s, u"c2"_s});
        rows->addRow({u"01"_s, u"0102"_s, u"c3"_s});
        rows->addRow({u"02"_s, u"0102"_s, u"c4"_s}); // same book code in another area: both groups break
        Report report;
        report.setTemplate(*tpl);
        report.setTable(rows);
        RecordingCanvas canvas;
        QVERIFY(report.render(canvas));
        // The full sequence fixes several rules at once. Footers print the key of the group that
        // ends, not of the row that follows: 0101 still appears after c2. Each level keeps its own
        // count, so area 01 reaches 3 while its books have 2 and 1. The last row closes both
        // groups, again inner first.
        QCOMPARE(canvas.textStrings(),
                 (QStringList{u"区 01"_s, u"册 0101"_s, u"c1"_s, u"c2"_s, u"册计 0101 2"_s, u"册 0102"_s, u"c3"_s,
                              u"册计 0102 1"_s, u"区计 01 3"_s, u"区 02"_s, u"册 0102"_s, u"c4"_s, u"册计 0102 1"_s,
                              u"区计 02 1"_s}));
    }

    // Forms filled by variables alone print their detail band once; a bound but empty table prints none.
    void formsAndEmptyTables_data()
    {
        QTest::addColumn<bool>("bindTable");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("no table: one form") << false << QStringList{u"用户：00000008"_s, u"合计 0 户"_s};
        QTest::newRow("empty table: no rows") << true << QStringList{u"合计 0 户"_s};
    }
    // Telling the two cases apart depends on whether setTable was called, not on the number of
    // rows. Count() is 0 either way, even though the form prints its detail band once.
    void formsAndEmptyTables()
    {
        QFETCH(bool, bindTable);
        QFETCH(QStringList, texts);
        ReportTemplate tpl;
        ReportBand detail;
        detail.kind = ReportBandKind::Detail;
        detail.height = 20;
        ReportItem item;
        item.rect = QRectF(5, 3, 60, 6);
        item.text = u"用户：[用户编号]"_s;
        detail.items.append(item);
        ReportBand summary;
        summary.kind = ReportBandKind::Summary;
        summary.height = 6;
        // The detail band already holds its own copy of the item, so changing the text here
        // affects only the summary.
        item.text = u"合计 [Count()] 户"_s;
        summary.items.append(item);
        tpl.bands = {detail, summary};
        Report report;
        report.setTemplate(tpl);
        report.variables().setText(u"用户编号"_s, u"00000008"_s);
        // This table has a column but no rows. It still has to give one page with the summary on
        // it.
        if (bindTable)
            report.setTable(std::make_shared<MemoryReportTable>(QStringList{u"code"_s}));
        RecordingCanvas canvas;
        QVERIFY(report.render(canvas));
        QCOMPARE(canvas.pageCount(), 1);
        QCOMPARE(canvas.textStrings(), texts);
        // The template sets no page margins, so the two tens are the defaults, added to the item's
        // offset of 5 and 3 in its band.
        if (!bindTable)
            QCOMPARE(canvas.texts().first().rect.topLeft(), QPointF(10 + 5, 10 + 3));
    }

    void loadingTemplates_data()
    {
        // Missing means a null string here: the test asks isNull, so an empty but non-null string
        // would create an empty file.
        QTest::addColumn<QString>("content"); // empty: no file at all
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << QString() << u"报表格式文件不存在"_s;
        QTest::newRow("not xml") << u"TPF0 binary"_s << u"不是报表格式文件"_s;
        QTest::newRow("other xml") << u"<html/>"_s << u"不是报表格式文件"_s;
        // The root element is right but the markup breaks off, so the message differs from the one
        // for files that are no report at all.
        QTest::newRow("broken xml") << u"<report><band type=\"detail\">"_s << u"报表格式文件有误"_s;
        // An unknown band type or paper size has to fail the load instead of being skipped or
        // replaced by a default.
        QTest::newRow("unknown band") << u"<report><band type=\"footnote\"/></report>"_s << u"报表带类型有误"_s;
        QTest::newRow("unknown paper") << u"<report><page size=\"B9\"/></report>"_s << u"纸张大小有误"_s;
    }
    void loadingTemplates()
    {
        QFETCH(QString, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"tzd.apt"_s);
        if (!content.isNull()) {
            // The file object lives only in this block. Its destructor flushes and closes the
            // file, so the content is on disk before loadTemplate reads it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content.toUtf8());
        }
        Report report;
        // Gives the report a template and a variable first, so that there is something a failed
        // load could damage.
        ReportTemplate before;
        before.title = u"之前的格式"_s;
        report.setTemplate(before, u"/x/before.apt"_s);
        report.variables().setText(u"制单人"_s, u"张会计"_s);
        QVERIFY(!report.loadTemplate(path));
        // Only part of the message is compared, since the text also has to name the file, which is
        // checked next.
        QVERIFY2(report.errorString().contains(message), qPrintable(report.errorString()));
        QVERIFY(report.errorString().contains(u"tzd.apt"_s));
        // A failed load changes nothing: the earlier template and the variables stay.
        QCOMPARE(report.reportTemplate().title, u"之前的格式"_s);
        QCOMPARE(report.variables().value(u"制单人"_s).toString(), u"张会计"_s);
    }

    void templatesComeFromTheReportsFolder()
    {
        QTemporaryDir dir;
        // This is a static setting, not one of the report, so it applies to the whole process
        // until it is changed again at the end of the test.
        Database::setProgramFolder(dir.path());
        QVERIFY(QDir(dir.path()).mkpath(u"reports"_s));
        ReportTemplate tpl;
        tpl.title = u"通知单"_s;
        QVERIFY(tpl.save(dir.filePath(u"reports/tzd.apt"_s)));
        Report report;
        report.variables().setText(u"制单人"_s, u"张会计"_s);
        // A bare file name is looked up in the reports folder below the program folder, not in the
        // current directory.
        QVERIFY2(report.loadTemplate(u"tzd.apt"_s), qPrintable(report.errorString()));
        QCOMPARE(report.reportTemplate().title, u"通知单"_s);
        // Names written the Windows way, with the folder, find the same file.
        QVERIFY2(report.loadTemplate(u"reports\\tzd.apt"_s), qPrintable(report.errorString()));
        // The variables outlive template loads.
        QCOMPARE(report.variables().value(u"制单人"_s).toString(), u"张会计"_s);
        Database::setProgramFolder(QString());
    }

    // One template serving two lists: the bands that name a variable are used only by the list that
    // sets it, the others by the list that does not; the choice survives a round trip through the file.
    void bandsChosenByVariable_data()
    {
        QTest::addColumn<bool>("setVariable");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("variable set") << true << QStringList{u"甲清单"_s, u"A0001 甲"_s, u"A0002 甲"_s};
        QTest::newRow("variable not set") << false << QStringList{u"乙清单"_s, u"A0001 乙"_s, u"A0002 乙"_s};
    }
    void bandsChosenByVariable()
    {
        QFETCH(bool, setVariable);
        QFETCH(QStringList, expected);
        // Two title and two detail bands share one file. Those with if-variable come first, and
        // the XML comment between the elements must not disturb the parser.
        const QByteArray xml = uR"(<report>
  <page size="A4" left="0" top="0" right="0" bottom="0"/>
  <!-- the first list's bands -->
  <band type="title" height="6" if-variable="制单人"><text x="0" y="0" width="50" height="6">甲清单</text></band>
  <band type="detail" height="5" if-variable="制单人"><text x="0" y="0" width="50" height="5">[code] 甲</text></band>
  <band type="title" height="6"><text x="0" y="0" width="50" height="6">乙清单</text></band>
  <band type="detail" height="5"><text x="0" y="0" width="50" height="5">[code] 乙</text></band>
</report>)"_s.toUtf8();
        auto tpl = ReportTemplate::fromXml(xml);
        QVERIFY(tpl);
        // The report gets the copy that was written out and read again, so an if-variable lost by
        // toXml would make both sets of bands print and fail the comparison.
        auto back = ReportTemplate::fromXml(tpl->toXml());
        QVERIFY(back);
        Report report;
        report.setTemplate(*back);
        auto table = std::make_shared<MemoryReportTable>(QStringList{u"code"_s});
        table->addRow({u"A0001"_s});
        table->addRow({u"A0002"_s});
        report.setTable(table);
        // The variable is set to an empty text on purpose: what counts is that it exists, not what
        // it holds.
        if (setVariable)
            report.variables().setText(u"制单人"_s, QString());
        RecordingCanvas canvas;
        QVERIFY(report.render(canvas));
        QStringList texts;
        for (const RecordingCanvas::Element &e : canvas.texts())
            texts << e.text;
        QCOMPARE(texts, expected);
    }

    // Adds items with values that are easily lost in writing to a parsed template, then writes it
    // and reads it back. Comparing the two XML texts alone would miss a property that toXml leaves
    // out, so the values are also compared one by one.
    void xmlRoundTrip()
    {
        ReportTemplate tpl = listTemplate(true);
        tpl.page.setSize(u"custom"_s, 241, 93.5);
        // The custom paper is wider than it is high without being landscape, so paperSize has to
        // return 241 by 93.5 as given.
        tpl.page.landscape = false;
        ReportItem line;
        line.kind = ReportItemKind::Line;
        // The negative height makes the line rise from (0, 5) to (120, 3). Normalising the
        // rectangle would turn the slope round, so the sign must survive.
        line.rect = QRectF(0, 5, 120, -2);
        line.lineWidth = 0.5;
        ReportItem box;
        box.kind = ReportItemKind::Box;
        box.rect = QRectF(1, 2, 3, 4);
        box.fill = QColor(u"#eeeeee"_s);
        ReportItem text;
        text.rect = QRectF(1.25, 2, 30, 5);
        // Contains the angle brackets, ampersand and quotes that XML has to escape, besides a
        // format with a comma and a hash sign.
        text.text = u"金额：[sfje:#,##0.00] <&> \"引号\""_s;
        text.frame = FrameLeft | FrameBottom;
        text.wordWrap = true;
        text.alignment = Qt::AlignRight | Qt::AlignBottom;
        text.font = ReportFont{u"楷体"_s, 11.5, true, false, true};
        // Index 3 is the detail band, which already has three items. The line thus becomes item 3,
        // the box item 4 and the text the last one.
        tpl.bands[3].items.append(line);
        tpl.bands[3].items.append(box);
        tpl.bands[3].items.append(text);
        const auto back = ReportTemplate::fromXml(tpl.toXml());
        QVERIFY(back);
        QCOMPARE(back->toXml(), tpl.toXml());
        QCOMPARE(back->page.paperSize(), QSizeF(241, 93.5));
        QCOMPARE(back->bands.size(), tpl.bands.size());
        QCOMPARE(back->bands[2].newPage, true);
        const ReportItem &t = back->bands[3].items.last();
        QCOMPARE(t.text, text.text);
        QCOMPARE(t.rect, text.rect);
        QCOMPARE(t.frame, text.frame);
        QCOMPARE(t.alignment, text.alignment);
        QCOMPARE(t.font, text.font);
        QCOMPARE(back->bands[3].items[3].rect, line.rect);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the definition.
QTEST_MAIN(TestReportLayout)
#include "test_reportlayout.moc"
