// Scrolling, sorting and exporting a 200,000-row grid, each timed against writing the same rows with a
// bare loop in the same run.
//
//   bench_grid [rows]      (QT_QPA_PLATFORM=offscreen is set when no display is given)

#include "core/gridtools/exports.h"
#include "core/gridtools/gridexport.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// Builds the table every timing reads. The values are worked out from the row number alone, so two
// runs of the same size hold identical data. Returns false at the first statement that fails,
// before the commit is reached; with zero rows it commits an empty table.
bool fill(Database &db, int rows)
{
    if (!db.exec(u"CREATE TABLE benchbill (id INTEGER PRIMARY KEY, code VARCHAR(10), hm VARCHAR(20), "
                 u"dz VARCHAR(40), cyear INTEGER, cmonth INTEGER, sysl INTEGER, sfje NUMERIC(12,2), "
                 u"pwje NUMERIC(12,2), cbrq VARCHAR(19), yslb VARCHAR(4))"_s))
        return false;
    const QStringList names{u"张"_s, u"李"_s, u"王"_s, u"赵"_s, u"钱"_s, u"孙"_s, u"周"_s, u"吴"_s};
    // One transaction spans all the inserts; without it SQLite would commit each row on its own,
    // and building the table would take far longer.
    Transaction tx(&db);
    QSqlQuery q = db.newQuery();
    // The insert names no columns, so bind positions 0 to 10 must follow the column order of the
    // CREATE TABLE above.
    q.prepare(u"INSERT INTO benchbill VALUES (?,?,?,?,?,?,?,?,?,?,?)"_s);
    for (int i = 1; i <= rows; ++i) {
        q.bindValue(0, i);
        q.bindValue(1, QString::number(i).rightJustified(8, u'0'));
        // 8 names and 997 numbers give 7,976 different texts, so at 200,000 rows each occurs about
        // 25 times and the sort on this column meets many equal values. Row 1000 gets names[0]
        // followed by 3.
        q.bindValue(2, QString(names[i % names.size()] + QString::number(i % 997)));
        q.bindValue(3, u"城关镇第%1街%2号"_s.arg(i % 300).arg(i % 91));
        q.bindValue(4, 2020 + i % 5);
        q.bindValue(5, 1 + i % 12);
        q.bindValue(6, (i * 37) % 250);
        // The remainder is taken before the multiplication, so both amounts follow sysl: row 7 has
        // 259 % 250 = 9, which gives 25.65 here and 7.20 in pwje.
        q.bindValue(7, QString::number((i * 37) % 250 * 2.85, 'f', 2));
        q.bindValue(8, QString::number((i * 37) % 250 * 0.8, 'f', 2));
        q.bindValue(9, QDate(2020, 1, 1).addDays(i % 1800).toString(u"yyyy-MM-dd 00:00:00"_s));
        q.bindValue(10, u"0%1"_s.arg(1 + i % 4));
        if (!q.exec())
            return false;
    }
    return tx.commit();
}

// The baseline: the same rows and columns written as comma-separated text by a plain loop.
qint64 bareLoop(const DataSet &ds, int rows, const QString &path)
{
    // Started before the file is opened, so creating it counts towards the baseline.
    QElapsedTimer t;
    t.start();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return -1;
    QTextStream out(&f);
    const int fields = ds.fieldCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < fields; ++c) {
            if (c)
                out << u',';
            out << ds.valueAt(r, c).toString();
        }
        out << "\r\n";
    }
    // Pushes out the buffered text while the clock still runs; otherwise the destructors would
    // write it after the time had been read.
    out.flush();
    return t.elapsed();
}

// Prints a time and its multiple of the baseline: 300 ms against 200 ms shows 1.50. A baseline of
// 0 ms, or the -1 of a failed bare loop, shows 0.00 instead of being divided by.
void report(const char *what, qint64 ms, qint64 baseline)
{
    std::printf("%-44s %8lld ms   %6.2f x baseline\n", what, static_cast<long long>(ms),
                baseline > 0 ? double(ms) / double(baseline) : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform plugin when constructed. A
    // platform the caller has set is kept.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200000;
    const int sheetRows = std::min(rows, 65535);

    // Declared before the database, so it is destroyed after it: the connection goes first, then
    // the folder with the database and the exported files.
    QTemporaryDir dir;
    Database db;
    ConnectionParams params;
    params.database = dir.filePath(u"bench.db"_s);
    if (!db.open(params) || !fill(db, rows)) {
        std::fprintf(stderr, "cannot build the bench database: %s\n", qPrintable(db.error().text));
        return 1;
    }
    // The data set below is given only its SQL, so the current database must be set first.
    Database::setCurrent(&db);
    DataSet ds(u"select * from benchbill order by id"_s);
    if (!ds.open()) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(ds.lastError()));
        return 1;
    }
    std::printf("%d rows, %d fields\n\n", ds.recordCount(), ds.fieldCount());

    const qint64 baseline = bareLoop(ds, ds.recordCount(), dir.filePath(u"bare.csv"_s));
    const qint64 sheetBaseline = bareLoop(ds, sheetRows, dir.filePath(u"bare2.csv"_s));
    report("baseline: bare loop, all rows", baseline, baseline);
    report("baseline: bare loop, sheet rows", sheetBaseline, sheetBaseline);

    DataSource source(&ds);
    DataGrid grid;
    QElapsedTimer t;
    t.start();
    grid.setDataSource(&source);
    // Columns are added in field order, so the fixed indexes below match the table: 1 is code, 6
    // is sysl and 7 is sfje.
    QList<GridColumn> cols;
    for (Field *f : ds.fields())
        cols.append(GridColumn(f->name()));
    cols[1].footer = GridFooter::label(u"合计"_s);
    cols[6].footer = GridFooter::sum();
    cols[7].footer = GridFooter::sum({}, u"0.00"_s);
    grid.setColumns(cols);
    grid.setFooterVisible(true);
    grid.setFrozenColumns(2);
    grid.resize(1200, 700);
    grid.show();
    app.processEvents();
    // repaint() paints before it returns, where update() would only queue the work and leave it
    // out of the measured time.
    grid.viewport()->repaint();
    report("attach and first paint (with footer sums)", t.elapsed(), baseline);

    // Scrolling: 400 pages spread over the whole data, each painted.
    t.restart();
    QScrollBar *bar = grid.verticalScrollBar();
    const int pages = 400;
    for (int i = 0; i <= pages; ++i) {
        // Runs from the top (i = 0) to the very end (i = 400). The product is taken in 64 bits
        // because an int would overflow once the maximum passes about 5.3 million.
        bar->setValue(int(qint64(bar->maximum()) * i / pages));
        grid.viewport()->repaint();
    }
    report("scroll: 400 painted pages", t.elapsed(), baseline);

    {
        // For comparison: Qt's own table over the same model, without zebra rows, footer or frozen part.
        DataSetModel plainModel(&source);
        QTableView plain;
        plain.setModel(&plainModel);
        plain.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // Same row height and window size as the grid, so both tables paint a similar number of
        // rows per page.
        plain.verticalHeader()->setDefaultSectionSize(grid.verticalHeader()->defaultSectionSize());
        plain.resize(grid.size());
        plain.show();
        app.processEvents();
        // Restarted after the first show, so only the scrolling is compared.
        t.restart();
        QScrollBar *plainBar = plain.verticalScrollBar();
        for (int i = 0; i <= pages; ++i) {
            plainBar->setValue(int(qint64(plainBar->maximum()) * i / pages));
            plain.viewport()->repaint();
        }
        report("  reference: plain QTableView, 400 pages", t.elapsed(), baseline);
    }

    t.restart();
    for (int i = 0; i < 200; ++i) {
        // Record numbers start at 1: with 200,000 rows, i = 0 gives 1, i = 1 gives 1006 and i =
        // 199 gives 200,000.
        ds.setRecNo(1 + int(qint64(ds.recordCount() - 1) * i / 199));
        grid.viewport()->repaint();
    }
    report("current row moved 200 times (grid follows)", t.elapsed(), baseline);

    // Sorting through the titles, with the footer summed again afterwards.
    auto clickTitle = [&](const QString &field) {
        const int logical = grid.dataModel()->columnOf(field);
        // Emits the header's own signal in place of a mouse click.
        emit grid.horizontalHeader()->sectionClicked(logical);
        grid.footerText(6);
        grid.viewport()->repaint();
    };
    t.restart();
    clickTitle(u"hm"_s);
    report("sort by a text column (title click)", t.elapsed(), baseline);
    t.restart();
    // Must directly follow the click on the same title, since the reversed order depends on the
    // sort that one left.
    clickTitle(u"hm"_s);
    report("sort the other way", t.elapsed(), baseline);
    t.restart();
    clickTitle(u"sfje"_s);
    report("sort by a money column", t.elapsed(), baseline);
    ds.setSort(QString());

    QString error;
    t.restart();
    if (!exportGridToFile(&grid, dir.filePath(u"grid.csv"_s), ExportFormat::Csv, &error))
        std::fprintf(stderr, "%s\n", qPrintable(error));
    report("grid export to CSV, all rows", t.elapsed(), baseline);

    t.restart();
    if (!exportGridToFile(&grid, dir.filePath(u"grid.txt"_s), ExportFormat::Text, &error))
        std::fprintf(stderr, "%s\n", qPrintable(error));
    report("grid export to text, all rows", t.elapsed(), baseline);

    // The spreadsheet addresses 65,536 rows: the sheet-sized part of the data, marked in the grid.
    QList<int> marked;
    // The list is built and marked before the clock restarts, so only the export is timed.
    for (int r = 0; r < sheetRows; ++r)
        marked.append(r);
    grid.selectRows(marked);
    t.restart();
    if (!exportGridToFile(&grid, dir.filePath(u"grid.xls"_s), ExportFormat::Xls, &error))
        std::fprintf(stderr, "%s\n", qPrintable(error));
    report("grid export to spreadsheet, sheet rows", t.elapsed(), sheetBaseline);
    grid.clearMarks();

    // Ids run from 1 without gaps, so this selects exactly sheetRows records, the number the sheet
    // baseline wrote. It is opened before the clock restarts, which keeps the query out of the
    // result.
    DataSet part(u"select * from benchbill where id <= :n order by id"_s);
    part.setParam(u"n"_s, sheetRows);
    part.open();
    t.restart();
    if (!GlobalExports.ExportDataSet(dir.filePath(u"bank.xls"_s), QString(), &part))
        std::fprintf(stderr, "%s\n", qPrintable(GlobalExports.lastError()));
    report("data set to spreadsheet, sheet rows", t.elapsed(), sheetBaseline);
    return 0;
}
