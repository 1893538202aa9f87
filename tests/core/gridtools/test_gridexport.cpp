/*
 * Exports a small grid of bills as text, CSV, HTML, RTF and spreadsheet, then reads the files back
 * to compare titles, values and footers. A test opens the database for the current dialect, fills
 * a Fixture (data set, source, grid and temporary folder) and calls exportGridToFile on its grid.
 * The row limit is tried on a grid fed from memory instead. The last test goes through ExportGrid,
 * where a replaceable file chooser stands in for the dialog and a recorder catches the messages.
 * It changes the program folder and the chooser, which outlive the test, so it puts both back.
 */
#include "core/gridtools/gridexport.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/sheet/biffwriter.h"
#include "platform/widgets/datagrid.h"

#include "biffrecords.h"
#include "platform/widgets/gridfixture.h"
#include "support/messagerecorder.h"
#include "support/testdatabase.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

// QFETCH takes values out of a QVariant, so the enum has to be known as a metatype.
Q_DECLARE_METATYPE(tapbill::ExportFormat)

namespace {

#define OPEN_GRID_DB(t) TAPBILL_OPEN_TEST_DB(t, u"grid"_s, gridfixture::install)

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty bytes as an empty file; callers notice it
    // as a failed comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString gbk(const QByteArray &bytes)
{
    // GBK is not one of QStringConverter's built-in encodings, so it is asked for by name and
    // needs a Qt build that supports it.
    QStringDecoder d("GBK");
    return d.decode(bytes);
}

// Members are destroyed in reverse order, so the grid goes before the source, and the source
// before the data set it points to. Keep that order when adding members.
struct Fixture
{
    DataSet ds{gridfixture::billSql()};
    DataSource source{&ds};
    DataGrid grid;
    QTemporaryDir dir;

    // Needs a current database, so tests run OPEN_GRID_DB first. Returns false if the query does
    // not open, before the grid is touched.
    bool open()
    {
        if (!ds.open())
            return false;
        grid.setDataSource(&source);
        // Nine columns, of which id is hidden below, so an export has eight. The bar groups two
        // titles under 所属月份: HTML shows one spanning title, while text, CSV and the spreadsheet
        // join the parts with a dash.
        QList<GridColumn> cols{GridColumn(u"code"_s, u"用户编号"_s, 90), GridColumn(u"hm"_s, u"户名"_s, 80),
                               GridColumn(u"cyear"_s, u"所属月份|年"_s, 50), GridColumn(u"cmonth"_s, u"所属月份|月"_s, 40),
                               GridColumn(u"sysl"_s, u"水量"_s, 60), GridColumn(u"sfje"_s, u"水费"_s, 70),
                               GridColumn(u"cbrq"_s, u"抄表日期"_s, 90), GridColumn(u"bz"_s, u"备注"_s, 90),
                               GridColumn(u"id"_s, u"序号"_s)};
        // The indexes are places in the list above (0 code, 4 sysl, 5 sfje, 8 id), so a column
        // inserted there shifts them.
        cols[0].footer = GridFooter::label(u"合计"_s);
        cols[4].footer = GridFooter::sum();
        cols[5].footer = GridFooter::sum({}, u"0.00"_s);
        cols[5].displayFormat = u"0.00"_s;
        cols[8].visible = false;
        grid.setColumns(cols);
        grid.setFooterVisible(true);
        return true;
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    // The lines of a text or CSV export, decoded.
    QStringList lines(const QString &file) const
    {
        QString text = gbk(readAll(file));
        // The line end after the last line would otherwise give split() an empty extra entry and
        // put the line counts in the tests off by one.
        if (text.endsWith(u"\r\n"_s))
            text.chop(2);
        return text.split(u"\r\n"_s);
    }
};

} // namespace

class TestGridExport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { gridfixture::declare(); }
    // Global test data: Qt Test runs each test function once for every dialect added here.
    void initTestCase_data() { test::addDialects(); }

    void fileNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("written");
        // Case is ignored, and only the chosen format's own extension counts: abc.XLS passes for
        // Xls, while abc.csv saved as Text gets .txt added.
        QTest::newRow("spreadsheet gets its extension") << u"水费"_s << ExportFormat::Xls << u"水费.xls"_s;
        QTest::newRow("extension in capitals stays") << u"abc.XLS"_s << ExportFormat::Xls << u"abc.XLS"_s;
        QTest::newRow("another extension is kept and extended") << u"abc.csv"_s << ExportFormat::Text
                                                                << u"abc.csv.txt"_s;
        // Only the last three characters are compared, dot or not.
        QTest::newRow("letters without a dot") << u"统计xls"_s << ExportFormat::Xls << u"统计xls"_s;
        QTest::newRow("abcxls stays") << u"abcxls"_s << ExportFormat::Xls << u"abcxls"_s;
        QTest::newRow("html") << u"/tmp/a.HTM"_s << ExportFormat::Html << u"/tmp/a.HTM"_s;
        QTest::newRow("rtf") << u"a.b"_s << ExportFormat::Rtf << u"a.b.rtf"_s;
        QTest::newRow("csv") << u"a"_s << ExportFormat::Csv << u"a.csv"_s;
    }

    void fileNames()
    {
        QFETCH(QString, chosen);
        QFETCH(ExportFormat, format);
        QFETCH(QString, written);
        QCOMPARE(exportFileName(chosen, format), written);
        QCOMPARE(exportNameFilters().join(u'|'),
                 u"Text files (*.txt)|Comma separated values (*.csv)|HTML file (*.htm)|Rich Text Format (*.rtf)|"
                 u"Microsoft Excel Workbook (*.xls)"_s);
    }

    void wholeGridWithTitlesAndFooter()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open());
        const QString file = f.path(u"all.txt"_s);
        QString error;
        QVERIFY2(exportGridToFile(&f.grid, file, ExportFormat::Text, &error), qPrintable(error));
        const QStringList lines = f.lines(file);
        // One title line, ten bills and the footer line.
        QCOMPARE(lines.size(), 12);
        QCOMPARE(lines.first(), u"用户编号\t户名\t所属月份-年\t所属月份-月\t水量\t水费\t抄表日期\t备注"_s);
        QCOMPARE(lines[1], u"00001023\t张三\t2024\t1\t10\t12.50\t2024-01-15\t正常"_s);
        // Columns without a footer leave an empty field, so the four tabs after the label bring
        // 198 under column 4 (sysl) and 248.45 under column 5 (sfje).
        QCOMPARE(lines.last(), u"合计\t\t\t\t198\t248.45\t\t"_s);
        // Text files are in the office's code page.
        QVERIFY(readAll(file).contains(QByteArray::fromHex("d3c3bba7b1e0bac5"))); // 用户编号
    }

    void markedRowsOnly()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open());
        // Row numbers start at 0, so 1, 3 and 5 are the second, fourth and sixth bills.
        f.grid.selectRows({1, 3, 5});
        const QString file = f.path(u"some.csv"_s);
        QVERIFY(exportGridToFile(&f.grid, file, ExportFormat::Csv));
        const QStringList lines = f.lines(file);
        QCOMPARE(lines.size(), 4); // titles and three rows; no footer for a part of the rows
        QVERIFY(lines[1].startsWith(u"00010230,李四,"_s));
        QVERIFY(lines[2].startsWith(u"00000004,王六,"_s));
        QVERIFY(lines[3].startsWith(u"00000006,钱八,"_s));

        f.grid.setRowSelect(false);
        // The arguments are first row, first column, last row, last column, both ends included:
        // rows 2 to 3 and columns 1 to 4. The title line shrinks to the same four columns.
        f.grid.selectRect(2, 1, 3, 4);
        QVERIFY(exportGridToFile(&f.grid, file, ExportFormat::Csv));
        QCOMPARE(f.lines(file), (QStringList{u"户名,所属月份-年,所属月份-月,水量"_s, u"张'五,2024,2,100"_s,
                                             u"王六,2024,2,0"_s}));
        // Without marks the export falls back to the whole grid, footer included, hence 12 lines
        // again.
        f.grid.clearMarks();
        QVERIFY(exportGridToFile(&f.grid, file, ExportFormat::Csv));
        QCOMPARE(f.lines(file).size(), 12);
    }

    void csvQuotesWhatNeedsIt()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open());
        QVERIFY(f.ds.edit()); // what the grid shows is exported, the edit buffer included
        QVERIFY(f.ds.setValue(u"bz"_s, u"a,\"b\""_s));
        // Spaces at the ends are enough to get a value quoted. An apostrophe is not, as 张'五 in
        // markedRowsOnly shows.
        QVERIFY(f.ds.setValue(u"hm"_s, u" 张 "_s));
        const QString file = f.path(u"q.csv"_s);
        QVERIFY(exportGridToFile(&f.grid, file, ExportFormat::Csv));
        QCOMPARE(f.lines(file).at(1), u"00001023,\" 张 \",2024,1,10,12.50,2024-01-15,\"a,\"\"b\"\"\""_s);
    }

    void htmlHasGroupedTitles()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open());
        QVERIFY(f.ds.edit());
        QVERIFY(f.ds.setValue(u"bz"_s, u"<b>&"_s));
        const QString file = f.path(u"t.htm"_s);
        QVERIFY(exportGridToFile(&f.grid, file, ExportFormat::Html, nullptr, u"抄表资料"_s));
        const QString html = QString::fromUtf8(readAll(file));
        QVERIFY(html.contains(u"charset=utf-8"_s));
        QVERIFY(html.contains(u"<title>抄表资料</title>"_s));
        // Titles without a group span both title rows; the grouped one spans its two columns, and
        // its parts follow in the second row.
        QVERIFY(html.contains(u"<th rowspan=\"2\">用户编号</th><th rowspan=\"2\">户名</th><th colspan=\"2\">所属月份</th>"_s));
        QVERIFY(html.contains(u"<tr bgcolor=\"#D4D0C8\"><th>年</th><th>月</th></tr>"_s));
        QVERIFY(html.contains(u"&lt;b&gt;&amp;"_s));
        QVERIFY(html.contains(u"<tr bgcolor=\"#FFFFE1\">"_s)); // rows keep their colours
        QVERIFY(html.contains(u"<td align=\"right\">248.45</td>"_s));
        // Half of the ten bills have a white background.
        QCOMPARE(html.count(u"<tr bgcolor=\"#FFFFFF\">"_s), 5);
    }

    void rtfEscapesEverything()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open());
        QVERIFY(f.ds.edit());
        QVERIFY(f.ds.setValue(u"bz"_s, u"{a}\\"_s));
        const QString file = f.path(u"t.rtf"_s);
        QVERIFY(exportGridToFile(&f.grid, file, ExportFormat::Rtf));
        const QByteArray rtf = readAll(file);
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QVERIFY(rtf.trimmed().endsWith('}'));
        // The cast matters where char is signed: a byte of 0x80 or above would be negative there
        // and pass the comparison.
        for (char c : rtf)
            QVERIFY(quint8(c) < 0x80); // plain ASCII
        // 张 is U+5F20, which is 24352 in decimal; the question mark is what a reader without
        // Unicode support shows instead.
        QVERIFY(rtf.contains("\\u24352?")); // 张
        QVERIFY(rtf.contains("\\{a\\}\\\\"));
        // Title, ten bills and footer make 12 rows. A \trowd would not be counted, as a t stands
        // between its backslash and "row".
        QCOMPARE(rtf.count("\\row"), 12);
        QCOMPARE(rtf.count("\\cellx"), 12 * 8);
    }

    void spreadsheetKeepsNumbers()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open());
        const QString file = f.path(u"g.xls"_s);
        QVERIFY(exportGridToFile(&f.grid, file, ExportFormat::Xls));
        const QList<biff::Record> cells = biff::cells(readAll(file));
        // Footer cells without a text get no record, so only the label and the two sums add to the
        // 88 cells above them.
        QCOMPARE(cells.size(), 8 /* titles */ + 10 * 8 + 3 /* footer cells with a text */);
        // Looks a cell up by position, with row 0 holding the titles; a position without a record
        // gives a default Record.
        auto at = [&](int row, int column) {
            for (const biff::Record &r : cells) {
                if (r.row == row && r.column == column)
                    return r;
            }
            return biff::Record();
        };
        QCOMPARE(at(0, 2).value.toString(), u"所属月份-年"_s);
        // The code has to stay a text, or its leading zeros would be lost.
        QCOMPARE(at(1, 0).value.toString(), u"00001023"_s);
        // The record type is compared as well as the value, since a number stored as text could
        // still convert to the same number. The whole number and the amount with decimals are
        // expected under different types.
        QCOMPARE(at(1, 4).type, quint16(0x027E));
        QCOMPARE(at(1, 4).value.toLongLong(), 10);
        QCOMPARE(at(1, 5).type, quint16(0x0203));
        QCOMPARE(at(1, 5).value.toDouble(), 12.5);
        QCOMPARE(at(1, 6).value.toString(), u"2024-01-15"_s);
        QCOMPARE(at(11, 0).value.toString(), u"合计"_s);
        QCOMPARE(at(11, 5).value.toDouble(), 248.45);
    }

    void spreadsheetRowLimit()
    {
        // One title row plus 65,535 rows fill the sheet; one more row is refused with nothing written.
        for (const int rows : {65535, 65536}) {
            ProcResult r;
            // The rows come from a result built in memory, so this test opens no database.
            r.columns = {u"n"_s};
            for (int i = 0; i < rows; ++i)
                r.addRow({i});
            DataSet ds;
            QVERIFY(ds.openResult(r));
            DataSource source(&ds);
            DataGrid grid;
            grid.setDataSource(&source);
            QTemporaryDir dir;
            const QString file = dir.filePath(u"big.xls"_s);
            QString error;
            const bool ok = exportGridToFile(&grid, file, ExportFormat::Xls, &error);
            QCOMPARE(ok, rows == 65535);
            if (!ok) {
                // The message counts the title row too: 65,536 rows give 65,537, one more than the
                // sheet holds.
                QCOMPARE(error, sheet::tooManyRowsMessage(rows + 1));
                QVERIFY(!QFile::exists(file));
            }
        }
    }

    void exportThroughTheSaveFolder()
    {
        OPEN_GRID_DB(t);
        test::MessageRecorder messages;
        Fixture f;
        QVERIFY(f.open());
        // Only the program folder is made here. The Save folder below it has to come from
        // ExportGrid.
        const QString program = f.path(u"prog"_s);
        QVERIFY(QDir().mkpath(program));
        const QString before = Database::programFolder();
        Database::setProgramFolder(program);
        QWidget window;
        window.setWindowTitle(u"欠费/明细"_s);
        QString folderSeen, nameSeen;
        // Returns the chooser that was set before, kept to be restored at the end.
        auto previous = setExportFileChooser([&](QWidget *, const QString &folder, const QString &proposed) {
            folderSeen = folder;
            nameSeen = proposed;
            // A bare name, without folder or extension: the file is expected in the Save folder
            // with .xls added.
            return std::optional<ExportChoice>(ExportChoice{u"水费"_s, ExportFormat::Xls});
        });
        QVERIFY(ExportGrid(&f.grid, &window));
        QCOMPARE(folderSeen, program + u"/Save"_s);
        // The proposed name comes from the window title, with the slash replaced because it would
        // separate folders.
        QCOMPARE(nameSeen, u"欠费_明细"_s);
        QVERIFY(QFile::exists(program + u"/Save/水费.xls"_s));
        QVERIFY(messages.requests().isEmpty());

        // Cancelled: nothing written.
        setExportFileChooser([](QWidget *, const QString &, const QString &) { return std::optional<ExportChoice>(); });
        QVERIFY(!ExportGrid(&f.grid, &window));

        // A folder that cannot be written: the operator is told, no partial file.
        const QString blocked = f.path(u"blocked"_s);
        // A plain file stands where the chosen path needs a folder, so blocked/x.csv cannot be
        // created.
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        setExportFileChooser([&](QWidget *, const QString &, const QString &) {
            return std::optional<ExportChoice>(ExportChoice{blocked + u"/x"_s, ExportFormat::Csv});
        });
        QVERIFY(!ExportGrid(&f.grid, &window));
        // Still one message in all, so the cancelled export above reported nothing.
        QCOMPARE(messages.requests().size(), 1);
        QVERIFY(messages.last().startsWith(u"不能写入文件："_s));

        // A Save folder that cannot be made stops before the dialog.
        const QString noFolder = f.path(u"prog2"_s);
        QVERIFY(QDir().mkpath(noFolder));
        // A plain file named Save keeps a folder of that name from being made.
        QFile saveAsFile(noFolder + u"/Save"_s);
        QVERIFY(saveAsFile.open(QIODevice::WriteOnly));
        saveAsFile.close();
        Database::setProgramFolder(noFolder);
        bool asked = false;
        setExportFileChooser([&](QWidget *, const QString &, const QString &) {
            asked = true;
            return std::optional<ExportChoice>();
        });
        QVERIFY(!ExportGrid(&f.grid, &window));
        QVERIFY(!asked);
        QCOMPARE(messages.last(), u"不能新建目录,请手工新建这目录。\n"_s + noFolder + u"/Save"_s);

        // The choosers set above refer to local variables of this function, so none may stay set
        // after it returns.
        setExportFileChooser(previous);
        Database::setProgramFolder(before);
    }
};

QTEST_MAIN(TestGridExport)
#include "test_gridexport.moc"
