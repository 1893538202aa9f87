/*
 * Carries out the checks and messages that windows share before they load or save data. The
 * message helpers settle the parent window and pass on to the program's message interface. The
 * checks tell the operator the reason themselves, so a caller needs only the bool; the exceptions
 * are the silent mode 0 of the required-field test and a null data set. The meaning of true
 * differs: from KeyExists it means "do not save", from the others "go on".
 */
#include "core/helpers/formhelpers.h"

#include "core/windows/windowregistry.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/dialect.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"

#include <QApplication>
#include <QLabel>

namespace tapbill {

using namespace Qt::StringLiterals;

int SavedRecNo = 0;

namespace {
// With no parent given and no active window the result is still null, so the box then has no
// owner.
QWidget *boxParent(QWidget *parent)
{
    return parent ? parent : QApplication::activeWindow();
}
} // namespace

void ShowInfo(const QString &text, QWidget *parent)
{
    showInformation(boxParent(parent), text);
}

QMessageBox::StandardButton AskBox(const QString &text, QMessageBox::StandardButtons buttons, QWidget *parent)
{
    MessageRequest request;
    request.icon = QMessageBox::Information;
    request.title = messageTitle();
    request.text = text;
    request.buttons = buttons;
    return showMessage(boxParent(parent), request);
}

bool ReopenDataSet(DataSet *dataSet)
{
    if (!dataSet)
        return false;
    // Closed first so that open() runs the query again; first() then drops any earlier position,
    // so a caller that wants to return to a row must note it beforehand.
    if (dataSet->isActive())
        dataSet->close();
    if (!dataSet->open()) {
        ReportFailed(u"数据读取失败，请检查原因！"_s, dataSet->lastError());
        return false;
    }
    dataSet->first();
    return true;
}

bool KeyExists(const QString &table, const QString &keyField, const QVariant &value, QWidget *parent)
{
    if (table.trimmed().isEmpty() || keyField.trimmed().isEmpty())
        return false;
    Database *db = Database::current();
    if (!db || !db->isOpen()) {
        ReportError(u"数据库没有连接，不能检查编号是否重复。"_s, parent);
        return true;
    }
    // Names cannot be bound as parameters, so table and key are quoted as identifiers, while the
    // value goes in through :aa.
    const QString key = Dialect::quoteIdentifier(keyField.trimmed());
    DataSet check(u"select "_s + key + u" from "_s + Dialect::quoteIdentifier(table.trimmed()) + u" where "_s
                  + key + u" = :aa"_s);
    check.setDatabase(db);
    check.setReadOnly(true);
    // Only strings are trimmed; a number or date is bound in its own type. " 0012 " is looked up
    // as "0012".
    const QVariant bound = value.typeId() == QMetaType::QString ? QVariant(value.toString().trimmed()) : value;
    check.setParam(u"aa"_s, bound);
    if (!check.open()) {
        ReportFailed(u"不能检查编号是否重复，请检查原因！"_s, check.lastError(), parent);
        return true;
    }
    if (check.isEmpty())
        return false;
    ShowInfo(u"此编号以存在！"_s, parent);
    return true;
}

namespace {

// The text a required editor holds, or a null string when the widget is not one of the kinds tested.
QString requiredEditorText(QWidget *editor, bool *isEditor)
{
    *isEditor = true;
    // An editor of another kind leaves *isEditor false, which lets the caller tell "not to be
    // tested" from "blank"; the returned text alone would look the same.
    if (auto *edit = qobject_cast<DbEdit *>(editor))
        return edit->text();
    // Emptiness is asked of the date editor itself, so whatever its text shows for a null date
    // does not count as filled in.
    if (auto *date = qobject_cast<DbDateEdit *>(editor))
        return date->isNull() ? QString() : date->text();
    if (auto *lookup = qobject_cast<DbLookupComboBox *>(editor))
        return lookup->displayText();
    if (auto *combo = qobject_cast<DbComboBox *>(editor))
        return combo->currentText();
    *isEditor = false;
    return {};
}

// The ASCII colon is looked for first wherever it stands: "编号：" gives "编号", but "a：b:c" gives
// "a：b". A caption with neither colon is used whole.
QString captionBeforeColon(const QString &caption)
{
    int cut = caption.indexOf(u':');
    if (cut < 0)
        cut = caption.indexOf(u'：');
    return cut < 0 ? caption : caption.left(cut);
}

} // namespace

bool CheckRequiredFields(int mode, QWidget *window, const QStringList &labelNames, const QStringList &editorNames)
{
    if (!window)
        return true;
    for (int i = 0; i < labelNames.size(); ++i) {
        const QString labelName = labelNames.at(i).trimmed();
        // A shorter editor list gives blank names for the rest, and those pairs are skipped: three
        // labels with two editors test two pairs at most.
        const QString editorName = i < editorNames.size() ? editorNames.at(i).trimmed() : QString();
        if (labelName.isEmpty() || editorName.isEmpty())
            continue;
        auto *label = window->findChild<QLabel *>(labelName);
        auto *editor = window->findChild<QWidget *>(editorName);
        // A name that finds nothing is passed over without a message, so renaming a widget
        // silently ends its check. isVisibleTo asks whether the editor would show along with the
        // window, so the test also works before the window is on screen.
        if (!label || !editor || !editor->isVisibleTo(window))
            continue;
        bool isEditor = false;
        const QString text = requiredEditorText(editor, &isEditor).trimmed();
        if (!isEditor)
            continue;
        // Mode 1 demands that the editors are filled, mode 0 that they are blank. Another mode
        // tests nothing and ends in true.
        if (mode == 1) {
            if (text.isEmpty()) {
                AskBox(captionBeforeColon(label->text()) + u"不能为空！"_s, QMessageBox::Ok, window);
                if (editor->isEnabled())
                    editor->setFocus();
                return false;
            }
        } else if (mode == 0) {
            if (!text.isEmpty())
                return false;
        }
    }
    return true;
}

} // namespace tapbill
