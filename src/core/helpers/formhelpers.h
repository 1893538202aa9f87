#pragma once

#include "core/rules/customer_code.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

namespace tapbill {

class DataSet;

// The small shared helpers every window calls: message boxes, reopening a data set, the duplicate-key
// test, the required-field test and the customer-number zero fill. Boxes are titled "提示信息".

// The two message boxes of the office's own names, kept for the windows that call them so; they are
// thin wrappers over the program's one message interface (platform/widgets/messages.h: showMessage,
// showInformation, askYesNo, showFailure, with the test hook), whose arguments run (parent, text).
// `parent` defaults to the active window.
// Information box with OK.
void ShowInfo(const QString &text, QWidget *parent = nullptr);
// Box with the information icon and the given buttons; returns the button pressed.
QMessageBox::StandardButton AskBox(const QString &text, QMessageBox::StandardButtons buttons,
                                   QWidget *parent = nullptr);

// Closes the data set when it is open, opens it and goes to its first row. A failure is reported with
// the database's text through the application's error handler (ReportError) and answers false; the
// data set is then closed. A null data set answers false without a message.
bool ReopenDataSet(DataSet *dataSet);

// The duplicate-key test before a new row is saved: true when `table` already holds a row whose
// `keyField` equals `value` with surrounding blanks removed, after telling the operator
// "此编号以存在！". An empty table or key name answers false (no check). Table and key are the
// program's own names; the value is bound. When the test itself cannot run (a missing table, a lost
// connection) the error is reported and the answer is true, so that nothing is saved unchecked.
bool KeyExists(const QString &table, const QString &keyField, const QVariant &value, QWidget *parent = nullptr);

// The required-field test. The two lists are walked in parallel, as many pairs as there are label
// names; a pair counts only when the label name names a QLabel of `window` and the editor name a
// data-aware text, date, lookup or combo editor (DbEdit, DbDateEdit, DbLookupComboBox, DbComboBox)
// of `window` that is not hidden. Mode 1: the first such editor whose text is blank stops the test: the label's caption up
// to the first ":" (or, failing that, the first "："), followed by "不能为空！", is shown with AskBox,
// the editor gets the focus when it is enabled, and the answer is false. Mode 0: the first such editor
// that is not blank answers false, silently. Otherwise true.
bool CheckRequiredFields(int mode, QWidget *window, const QStringList &labelNames, const QStringList &editorNames);


// The record number at which a list stood when New or Edit was last started in any list; the record
// editor opened next takes it over to return there on Cancel. 0 at start.
extern int SavedRecNo;

} // namespace tapbill
