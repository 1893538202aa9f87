#pragma once

#include "platform/sheet/biffwriter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tapbill::sheet {

// Reads the first worksheet of a spreadsheet file as the banks return it: either the bare record
// stream the office's writer makes (texts in the office's code page), or a workbook of the common
// binary format inside its compound-document container (texts in Unicode, shared strings). Only cell
// values are read: numbers, texts and formula results that are numbers; formatting is ignored.
//
// rows[r][c] is the cell at row r, column c (0-based); rows and cells that hold nothing are empty.
struct SheetContent
{
    QList<QList<Cell>> rows;

    Cell cell(int row, int column) const;
    // Every row's cells as text: texts as they are, numbers in their shortest decimal form
    // (20100705, 12.5), nothing as empty text.
    QList<QStringList> texts() const;
};

// The shortest decimal text of a number cell (up to 15 significant digits, no trailing zeros).
QString cellText(const Cell &cell);

// False with *error set (a message for the operator) when the file cannot be opened or is no
// spreadsheet of a known kind.
bool readFirstSheet(const QString &path, SheetContent *content, QString *error = nullptr);
bool readFirstSheetBytes(const QByteArray &bytes, SheetContent *content, QString *error = nullptr);

} // namespace tapbill::sheet
