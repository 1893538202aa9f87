#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tapbill {

class DataGrid;

// The five formats of the grid export, numbered as the save dialog lists them.
enum class ExportFormat { Text = 1, Csv = 2, Html = 3, Rtf = 4, Xls = 5 };

// The save dialog's filter list, one entry per format in order.
QStringList exportNameFilters();
QString exportExtension(ExportFormat format); // "txt", "csv", "htm", "rtf", "xls"
// The chosen name with "." and the extension appended unless its last three characters are the
// extension (compared without regard to case): 水费 → 水费.xls, abc.XLS and abcxls stay, abc.csv as
// text → abc.csv.txt.
QString exportFileName(const QString &chosen, ExportFormat format);
// The folder exports start in: Save beside the program.
QString exportFolder();

// Progress of a long export: rows done and the total; answering false stops the export.
using ExportProgress = std::function<bool(int done, int total)>;

// Writes what the grid shows: the rows, columns or block the operator marked, otherwise every row,
// with the titles first and, for whole exports, the footer last. Text and CSV files are written in
// the office's code page (GBK), HTML as UTF-8, RTF with escaped characters, spreadsheets with the
// office's spreadsheet writer (numbers as numbers). The file appears only when complete. On failure
// returns false and sets *error (Chinese).
bool exportGridToFile(const DataGrid *grid, const QString &path, ExportFormat format, QString *error = nullptr,
                      const QString &title = {}, const ExportProgress &progress = {});

// What the operator chose in the save dialog.
struct ExportChoice
{
    QString fileName;
    ExportFormat format = ExportFormat::Text;
};
// Asks for the file; no value when cancelled. Tests install their own in place of the dialog.
using ExportFileChooser =
    std::function<std::optional<ExportChoice>(QWidget *parent, const QString &folder, const QString &proposedName)>;
ExportFileChooser setExportFileChooser(ExportFileChooser chooser); // returns the previous one

// Lets the operator save the grid's content; `window`'s caption is the proposed file name. The save
// dialog starts in the Save folder, which is created when missing. True when a file was written.
bool ExportGrid(DataGrid *grid, QWidget *window);

} // namespace tapbill
