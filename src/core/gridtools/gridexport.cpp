/*
 * Writes the contents of a grid to a file as text, CSV, HTML, RTF or an Excel sheet. ExportGrid
 * asks for a file and format and hands over to exportGridToFile, which first fixes the columns,
 * rows and footer in one plan and then runs the writer for the format. The text-based writers push
 * strings through a shared buffer into a QSaveFile, while the Excel writer answers cell requests
 * from the sheet library. Writers return false with a message when cancelled and without one when
 * writing to the file failed, and exportGridToFile relies on that difference to word its error.
 */
#include "core/gridtools/gridexport.h"

#include "platform/data/database.h"
#include "platform/data/valuekind.h"
#include "platform/sheet/biffwriter.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messages.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QProgressDialog>
#include <QSaveFile>
#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// What one export writes: which columns and rows, and whether the footer goes with them.
struct ExportPlan
{
    QList<int> columns;
    QList<int> rows; // empty with allRows
    bool allRows = true;
    int rowCount = 0;
    bool footer = false;
    // Maps the i-th exported row to a grid row. With rows 4 and 7 selected, row(1) is 7; with
    // allRows the two numbers are the same.
    int row(int i) const { return allRows ? i : rows[i]; }
};

// Turns the grid's selection into a plan. No selection exports the same as selecting all, a row
// selection keeps all visible columns, and a column selection keeps all rows and therefore the
// footer too.
ExportPlan planFor(const DataGrid *grid)
{
    ExportPlan p;
    const GridSelection sel = grid->selection();
    p.columns = grid->visibleColumns();
    p.rowCount = grid->dataModel()->rowCount();
    switch (sel.kind) {
    case GridSelection::Kind::None:
    case GridSelection::Kind::All:
        break;
    case GridSelection::Kind::Rows:
        p.allRows = false;
        p.rows = sel.rows;
        break;
    case GridSelection::Kind::Columns:
        p.columns = sel.columns;
        break;
    case GridSelection::Kind::Rect:
        p.allRows = false;
        p.rows = sel.rows;
        p.columns = sel.columns;
        break;
    }
    if (!p.allRows)
        p.rowCount = int(p.rows.size());
    // Sums of all rows under a part of them would mislead: the footer goes only with every row.
    p.footer = grid->isFooterVisible() && p.allRows;
    return p;
}

// Splitting an empty title still yields one empty part, so each column has at least one part,
// which headerRows needs to place a cell for it.
QStringList titleParts(const DataGrid *grid, int column) { return grid->columnTitle(column).split(u'|'); }

// For formats with a single title row: "Amount|Paid" becomes "Amount-Paid".
QString flatTitle(const DataGrid *grid, int column) { return titleParts(grid, column).join(u'-'); }

// An alignment set on the grid column wins; only when none is set does the field's own alignment
// decide. A column without a field then counts as not right-aligned. centred follows the same
// order.
bool rightAligned(const DataGrid *grid, int column)
{
    Qt::Alignment a = grid->column(column).alignment;
    if (!a) {
        if (Field *f = grid->columnField(column))
            a = f->alignment();
    }
    return a & Qt::AlignRight;
}

bool centred(const DataGrid *grid, int column)
{
    Qt::Alignment a = grid->column(column).alignment;
    if (!a) {
        if (Field *f = grid->columnField(column))
            a = f->alignment();
    }
    return a & Qt::AlignHCenter;
}

// Text is collected in blocks and written through the file as it grows.
class Output
{
public:
    // Does not own the file, which must stay open until the last flush.
    explicit Output(QSaveFile *file, bool gbk)
        : m_file(file)
        , m_gbk(gbk)
        , m_encoder("GBK", QStringConverter::Flag::Stateless)
    {
    }
    // The buffer is flushed only after a whole string was added, so a block never ends inside one,
    // and a character made of two UTF-16 units is not split between two encoder calls.
    void append(const QString &text)
    {
        m_text += text;
        if (m_text.size() > 32768)
            flush();
    }
    // Must be called once at the end, as append leaves up to 32768 characters in the buffer. A
    // failed or short write is remembered: later blocks are dropped and each later call returns
    // false, so writers need to check only the final result.
    bool flush()
    {
        if (m_text.isEmpty())
            return m_ok;
        const QByteArray bytes = m_gbk ? QByteArray(m_encoder.encode(m_text)) : m_text.toUtf8();
        if (m_ok && m_file->write(bytes) != bytes.size())
            m_ok = false;
        m_text.clear();
        return m_ok;
    }
    bool ok() const { return m_ok; }

private:
    QSaveFile *m_file;
    bool m_gbk;
    QStringEncoder m_encoder;
    QString m_text;
    bool m_ok = true;
};

// Quotes a field when it holds a comma, a quote or a line break, or when it starts or ends with
// white space that a reader might trim. Inner quotes are doubled: 5" pipe becomes "5"" pipe".
QString csvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r')
        && text.trimmed() == text)
        return text;
    QString t = text;
    t.replace(u'"', u"\"\""_s);
    return u'"' + t + u'"';
}

// Escapes text for RTF, where backslash and braces are syntax. A line feed becomes a line break
// inside the cell, while carriage returns and tabs turn into spaces.
QString rtfText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += u'\\';
            out += ch;
        } else if (u == u'\n') {
            out += u"\\line "_s;
        } else if (u == u'\r' || u == u'\t') {
            out += u' ';
        } else if (u < 0x80) {
            out += ch;
        } else {
            out += u"\\u"_s + QString::number(qint16(u)) + u'?';
        }
    }
    return out;
}

struct HeaderCell
{
    QString text;
    int colspan = 1;
    int rowspan = 1;
};

// Title rows of grouped titles: a group spans the adjacent columns whose titles start alike; a
// column's last part reaches down to the bottom row.
QList<QList<HeaderCell>> headerRows(const QList<QStringList> &parts)
{
    int levels = 1;
    for (const QStringList &p : parts)
        levels = std::max(levels, int(p.size()));
    // Compares all levels down to the given one, so that "A|S|x" and "B|S|y" do not merge their S
    // cells. Both lists must be longer than level; the size test before the call sees to that.
    auto samePrefix = [](const QStringList &a, const QStringList &b, int level) {
        for (int k = 0; k <= level; ++k) {
            if (a[k] != b[k])
                return false;
        }
        return true;
    };
    QList<QList<HeaderCell>> rows(levels);
    const int n = int(parts.size());
    for (int level = 0; level < levels; ++level) {
        for (int c = 0; c < n;) {
            const QStringList &p = parts[c];
            // This column's last part was placed higher up with a rowspan reaching the bottom, so
            // it adds no cell here.
            if (p.size() <= level) {
                ++c;
                continue;
            }
            if (level < p.size() - 1) {
                int e = c + 1;
                // A neighbour joins the group only if it too has a part below this level; a column
                // titled just "A" next to "A|x" keeps its own cell.
                while (e < n && parts[e].size() > level + 1 && samePrefix(parts[e], p, level))
                    ++e;
                rows[level].append({p[level], e - c, 1});
                c = e;
            } else {
                rows[level].append({p[level], 1, levels - level});
                ++c;
            }
        }
    }
    return rows;
}

// Returns false only when the callback asks to stop. The callback runs for rows 0, 500, 1000 and
// so on, so a cancel takes effect at the next multiple of 500. Without a callback the export
// cannot be cancelled.
bool reportProgress(const ExportProgress &progress, int done, int total)
{
    return !progress || (done % 500 != 0) || progress(done, total);
}

// Serves both plain text and CSV. CSV quotes a field that contains the separator, whereas plain
// text has no quoting, so a tab inside a cell becomes a space to keep the columns aligned. The
// output is encoded as GBK.
bool writeDelimited(const DataGrid *grid, const ExportPlan &plan, QSaveFile *file, QChar separator, bool csv,
                    const ExportProgress &progress, QString *error)
{
    Output out(file, true);
    auto field = [&](const QString &t) { return csv ? csvField(t) : QString(t).replace(u'\t', u' '); };
    auto line = [&](const QStringList &cells) {
        QString l;
        for (int i = 0; i < cells.size(); ++i) {
            if (i)
                l += separator;
            l += field(cells[i]);
        }
        out.append(l + u"\r\n"_s);
    };
    QStringList cells;
    for (int c : plan.columns)
        cells.append(flatTitle(grid, c));
    line(cells);
    for (int i = 0; i < plan.rowCount; ++i) {
        if (!reportProgress(progress, i, plan.rowCount)) {
            *error = sheet::cancelledMessage();
            return false;
        }
        cells.clear();
        const int r = plan.row(i);
        for (int c : plan.columns)
            cells.append(grid->cellText(r, c));
        line(cells);
    }
    if (plan.footer) {
        cells.clear();
        for (int c : plan.columns)
            cells.append(grid->footerText(c));
        line(cells);
    }
    return out.flush();
}

bool writeHtml(const DataGrid *grid, const ExportPlan &plan, QSaveFile *file, const QString &title,
               const ExportProgress &progress, QString *error)
{
    // The false selects UTF-8 and has to agree with the charset named in the meta tag below.
    Output out(file, false);
    out.append(u"<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"_s);
    out.append(u"<title>"_s + title.toHtmlEscaped() + u"</title>\r\n</head>\r\n<body>\r\n"_s);
    out.append(u"<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" "
               u"style=\"border-collapse:collapse;font-family:宋体,SimSun;font-size:9pt\">\r\n<thead>\r\n"_s);
    QList<QStringList> parts;
    for (int c : plan.columns)
        parts.append(titleParts(grid, c));
    // Only this format shows grouped titles as nested header cells; the others flatten them.
    for (const QList<HeaderCell> &row : headerRows(parts)) {
        out.append(u"<tr bgcolor=\"#D4D0C8\">"_s);
        for (const HeaderCell &cell : row) {
            QString td = u"<th"_s;
            if (cell.colspan > 1)
                td += u" colspan=\""_s + QString::number(cell.colspan) + u'"';
            if (cell.rowspan > 1)
                td += u" rowspan=\""_s + QString::number(cell.rowspan) + u'"';
            out.append(td + u'>' + cell.text.toHtmlEscaped() + u"</th>"_s);
        }
        out.append(u"</tr>\r\n"_s);
    }
    out.append(u"</thead>\r\n<tbody>\r\n"_s);
    auto cellTag = [&](int c) {
        if (rightAligned(grid, c))
            return u"<td align=\"right\">"_s;
        if (centred(grid, c))
            return u"<td align=\"center\">"_s;
        return u"<td>"_s;
    };
    for (int i = 0; i < plan.rowCount; ++i) {
        if (!reportProgress(progress, i, plan.rowCount)) {
            *error = sheet::cancelledMessage();
            return false;
        }
        const int r = plan.row(i);
        QString tr = u"<tr bgcolor=\""_s + grid->rowColor(r).name().toUpper() + u"\">"_s;
        for (int c : plan.columns) {
            const QString text = grid->cellText(r, c);
            // An empty cell gets a non-breaking space so that it still has content to give it a
            // line's height. Other text is escaped, since a cell may hold characters such as < or
            // &.
            tr += cellTag(c) + (text.isEmpty() ? u"&nbsp;"_s : text.toHtmlEscaped()) + u"</td>"_s;
        }
        out.append(tr + u"</tr>\r\n"_s);
    }
    out.append(u"</tbody>\r\n"_s);
    if (plan.footer) {
        QString tr = u"<tfoot>\r\n<tr bgcolor=\"#D4D0C8\">"_s;
        for (int c : plan.columns) {
            const QString text = grid->footerText(c);
            tr += cellTag(c) + (text.isEmpty() ? u"&nbsp;"_s : text.toHtmlEscaped()) + u"</td>"_s;
        }
        out.append(tr + u"</tr>\r\n</tfoot>\r\n"_s);
    }
    out.append(u"</table>\r\n</body>\r\n</html>\r\n"_s);
    return out.flush();
}

bool writeRtf(const DataGrid *grid, const ExportPlan &plan, QSaveFile *file, const QString &title,
              const ExportProgress &progress, QString *error)
{
    Output out(file, false); // every character beyond ASCII is escaped, so the file is plain ASCII
    out.append(u"{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\r\n"
               u"\\viewkind4\\uc1\\pard\\f0\\fs18\r\n"_s);
    if (!title.isEmpty())
        out.append(u"{\\b "_s + rtfText(title) + u"}\\par\r\n"_s);
    // RTF has no table-wide column definition, so this string with borders and cell edges is built
    // once and repeated at the start of each row.
    QString rowStart = u"\\trowd\\trgaph60\\trleft0"_s;
    int right = 0;
    for (int c : plan.columns) {
        // \cellx takes the right edge of a cell measured from the left, not its width, so the
        // widths add up. An inch is 1440 twips, which at 96 dpi makes 15 per pixel: columns of 100
        // and 60 pixels end at 1500 and 2400. The minimum of 8 pixels keeps each edge beyond the
        // one before.
        right += std::max(grid->horizontalHeader()->sectionSize(c), 8) * 15; // pixels to twips
        rowStart += u"\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                    u"\\clbrdrr\\brdrs\\brdrw10\\cellx"_s
            + QString::number(right);
    }
    rowStart += u"\r\n"_s;
    // Expects one text per planned column in plan order, because the index also finds the column
    // for the alignment. Bold rows, meaning the titles and the footer, are centred whatever the
    // column says.
    auto row = [&](const QStringList &cells, bool bold) {
        QString r = rowStart;
        for (int i = 0; i < cells.size(); ++i) {
            const int c = plan.columns[i];
            const QString align = bold ? u"\\qc"_s : rightAligned(grid, c) ? u"\\qr"_s : centred(grid, c) ? u"\\qc"_s : u"\\ql"_s;
            r += u"\\pard\\intbl"_s + align + u' ' + (bold ? u"{\\b "_s + rtfText(cells[i]) + u'}' : rtfText(cells[i]))
                + u"\\cell"_s;
        }
        out.append(r + u"\\row\r\n"_s);
    };
    QStringList cells;
    for (int c : plan.columns)
        cells.append(flatTitle(grid, c));
    row(cells, true);
    for (int i = 0; i < plan.rowCount; ++i) {
        if (!reportProgress(progress, i, plan.rowCount)) {
            *error = sheet::cancelledMessage();
            return false;
        }
        cells.clear();
        const int r = plan.row(i);
        for (int c : plan.columns)
            cells.append(grid->cellText(r, c));
        row(cells, false);
    }
    if (plan.footer) {
        cells.clear();
        for (int c : plan.columns)
            cells.append(grid->footerText(c));
        row(cells, true);
    }
    out.append(u"\\pard\r\n}\r\n"_s);
    return out.flush();
}

// Gives the sheet real numbers for money, integers and reals so that they can be calculated with.
// A null value leaves the cell empty, and other kinds go in as the text the grid shows.
sheet::Cell valueCell(const DataGrid *grid, int row, int column)
{
    const QVariant v = grid->cellValue(row, column);
    if (!v.isValid() || v.isNull())
        return std::monostate{};
    switch (valueKind(v.metaType())) {
    case ValueKind::Money:
        return v.value<Money>().toDouble();
    case ValueKind::Integer:
        return qint64(v.toLongLong());
    case ValueKind::Real:
        return v.toDouble();
    default:
        return grid->cellText(row, column);
    }
}

bool writeXls(const DataGrid *grid, const ExportPlan &plan, const QString &path, const ExportProgress &progress,
              QString *error)
{
    // Sheet row 0 holds the titles, so grid data starts at row 1. With 3 data rows and a footer
    // the sheet has 5 rows and the footer is row 4; without a footer, -1 matches no row.
    const int footerRow = plan.footer ? 1 + plan.rowCount : -1;
    sheet::SheetSource source;
    source.rowCount = 1 + plan.rowCount + (plan.footer ? 1 : 0);
    source.columnCount = int(plan.columns.size());
    source.cell = [&](int r, int i) -> sheet::Cell {
        const int c = plan.columns[i];
        if (r == 0)
            return flatTitle(grid, c);
        if (r == footerRow) {
            const QString text = grid->footerText(c);
            if (text.isEmpty())
                return std::monostate{};
            const GridFooter f = grid->column(c).footer;
            if (f.kind == GridFooter::Kind::Sum || f.kind == GridFooter::Kind::Count) {
                // Sums and counts are stored as numbers when their shown text can be parsed, and
                // otherwise stay text like the other footer kinds.
                if (const auto m = Money::parse(text))
                    return m->toDouble();
            }
            return text;
        }
        return valueCell(grid, plan.row(r - 1), c);
    };
    // Row 0 is let through unreported; after that r - 1 gives the count of data rows already
    // written, as in the other writers.
    source.beforeRow = [&](int r) { return r == 0 || reportProgress(progress, r - 1, plan.rowCount); };
    return sheet::writeSheetFile(path, source, error);
}

// Holds the replaceable file chooser. While it is empty, ExportGrid opens the standard dialog.
ExportFileChooser &chooser()
{
    static ExportFileChooser c;
    return c;
}

std::optional<ExportChoice> askForFile(QWidget *parent, const QString &folder, const QString &proposedName)
{
    QFileDialog dialog(parent, u"另存为"_s, folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(exportNameFilters());
    dialog.selectNameFilter(exportNameFilters().first());
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const int entry = int(exportNameFilters().indexOf(dialog.selectedNameFilter()));
    // The position of the chosen filter plus one is cast to ExportFormat, so exportNameFilters
    // must list its entries in the order of the enum's values. An unknown filter gives -1 + 1 = 0,
    // which the clamp raises to 1.
    return ExportChoice{dialog.selectedFiles().first(), ExportFormat(std::clamp(entry + 1, 1, 5))};
}

} // namespace

QStringList exportNameFilters()
{
    return {u"Text files (*.txt)"_s, u"Comma separated values (*.csv)"_s, u"HTML file (*.htm)"_s,
            u"Rich Text Format (*.rtf)"_s, u"Microsoft Excel Workbook (*.xls)"_s};
}

QString exportExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Text:
        return u"txt"_s;
    case ExportFormat::Csv:
        return u"csv"_s;
    case ExportFormat::Html:
        return u"htm"_s;
    case ExportFormat::Rtf:
        return u"rtf"_s;
    case ExportFormat::Xls:
        return u"xls"_s;
    }
    return u"txt"_s;
}

// "report.v2" exported as CSV becomes "report.v2.csv", since an ending that differs from the
// format's is kept as part of the name.
QString exportFileName(const QString &chosen, ExportFormat format)
{
    const QString ext = exportExtension(format);
    // Only the last three characters count: "abc.XLS" and "abcxls" both stay as they are.
    if (chosen.right(3).compare(ext, Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen + u'.' + ext;
}

QString exportFolder()
{
    return QDir(Database::programFolder().trimmed()).filePath(u"Save"_s);
}

// The error pointer may be null, but the writers set theirs unconditionally and therefore get the
// local string. The message returned is ready to show to the user.
bool exportGridToFile(const DataGrid *grid, const QString &path, ExportFormat format, QString *error,
                      const QString &title, const ExportProgress &progress)
{
    QString why;
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (!grid)
        return fail(QStringLiteral("没有可输出的数据！"));
    const ExportPlan plan = planFor(grid);
    // Handled before the QSaveFile is opened, because the sheet writer takes the path and creates
    // the file itself.
    if (format == ExportFormat::Xls) {
        if (!writeXls(grid, plan, path, progress, &why))
            return fail(why);
        return true;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a cancelled
    // or failed export leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("不能写入文件：%1\n%2").arg(QFileInfo(path).absoluteFilePath(), file.errorString()));
    bool ok = false;
    switch (format) {
    case ExportFormat::Text:
        ok = writeDelimited(grid, plan, &file, u'\t', false, progress, &why);
        break;
    case ExportFormat::Csv:
        ok = writeDelimited(grid, plan, &file, u',', true, progress, &why);
        break;
    case ExportFormat::Html:
        ok = writeHtml(grid, plan, &file, title, progress, &why);
        break;
    case ExportFormat::Rtf:
        ok = writeRtf(grid, plan, &file, title, progress, &why);
        break;
    case ExportFormat::Xls:
        break;
    }
    // commit is not attempted when the writer failed. An empty message means the file itself
    // failed, so its error text is fetched before writing is cancelled.
    if (!ok || !file.commit()) {
        const QString reason = why.isEmpty() ? file.errorString() : why;
        file.cancelWriting();
        if (!why.isEmpty())
            return fail(why);
        return fail(QStringLiteral("不能写入文件：%1\n%2").arg(QFileInfo(path).absoluteFilePath(), reason));
    }
    return true;
}

// Returns the chooser that was in force so that a caller can put it back later; passing an empty
// one brings back the standard dialog.
ExportFileChooser setExportFileChooser(ExportFileChooser c)
{
    ExportFileChooser previous = std::move(chooser());
    chooser() = std::move(c);
    return previous;
}

bool ExportGrid(DataGrid *grid, QWidget *window)
{
    const QString folder = exportFolder();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        showError(window, u"不能新建目录,请手工新建这目录。"_s + u'\n' + folder);
        return false;
    }
    QString proposed = window ? window->windowTitle() : QString();
    // Slashes in a window title would be read as folder separators in the proposed name.
    proposed.replace(u'/', u'_').replace(u'\\', u'_');
    const std::optional<ExportChoice> choice =
        chooser() ? chooser()(window, folder, proposed) : askForFile(window, folder, proposed);
    if (!choice || choice->fileName.trimmed().isEmpty())
        return false;
    // The extension is completed first; a name without a full path then lands in the export folder
    // and not in the process's working directory.
    QString path = exportFileName(choice->fileName, choice->format);
    if (QFileInfo(path).isRelative())
        path = QDir(folder).filePath(path);

    const int total = grid ? grid->dataModel()->rowCount() : 0;
    std::unique_ptr<QProgressDialog> busy;
    ExportProgress progress;
    // Up to 5000 grid rows the callback stays empty, so smaller exports run without a progress
    // window and cannot be cancelled.
    if (total > 5000) {
        busy = std::make_unique<QProgressDialog>(u"正在输出数据……"_s, u"取消"_s, 0, total, window);
        busy->setWindowTitle(messageTitle());
        busy->setWindowModality(Qt::WindowModal);
        busy->setMinimumDuration(500);
        progress = [&busy](int done, int) {
            // On a window-modal progress dialog setValue also processes events, which is what lets
            // a click on the cancel button be noticed before the next line asks for it.
            busy->setValue(done);
            return !busy->wasCanceled();
        };
    }
    QString error;
    const bool ok = exportGridToFile(grid, path, choice->format, &error, window ? window->windowTitle() : QString(),
                                     progress);
    // The progress window has to go before an error box opens. The callback refers to it, so the
    // export must be finished by now.
    busy.reset();
    if (!ok) {
        // Cancelling was the user's own choice and brings up no error box, though the result is
        // still false.
        if (error != sheet::cancelledMessage())
            showError(window, error);
        return false;
    }
    return true;
}

} // namespace tapbill
