#pragma once

#include "core/forms/baseform.h"
#include "core/forms/formbuilder.h"
#include "core/forms/formwidgets.h"

#include <optional>

class QFrame;
class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace tapbill {

class DbEdit;
namespace formparts {
class SharedListView;
}

// The base of the code-table windows: a small fixed dialog showing one table in a grid with two
// editors for the current row's code (cxnew) and name (cxedit), maintained through a tool bar whose
// first two buttons toggle between New/Edit and Save/Cancel. Shown modally by the openers; opened
// with a non-zero tag it works as a picker: "选中" (or a double click on the grid) closes it with
// QDialog::Accepted and the opener reads the current row of the shared data set.
//
// A descendant:
//
//     class Tsbkjfrm : public Tbaseform_one
//     {
//         Q_OBJECT // the openers find the window by its class (qobject_cast)
//     public:
//         explicit Tsbkjfrm(QWidget *parent = nullptr) : Tbaseform_one(parent)
//         {
//             setWindowTitle(u"水表口径资料维护"_s);
//             // 1. controls: columns, the editors under the grid, the fields a save requires
//             DBGridEh1->addColumn(u"sbxh"_s, u"口径"_s, 80);
//             DBGridEh1->addColumn(u"sbcd"_s, u"名称"_s, 160);
//             cxnew->setDataField(u"sbxh"_s);
//             cxedit->setDataField(u"sbcd"_s);
//             editors().place(u"口径："_s, cxnew, 1, u"Label1"_s);
//             editors().place(u"名称："_s, cxedit, 1, u"Label2"_s);
//             meno = editors().add<DbMemo>(u"meno"_s, u"备注："_s);
//             setRequiredFields({u"Label1"_s, u"Label2"_s}, {u"cxnew"_s, u"cxedit"_s});
//         }
//         void FormCreate() override
//         {
//             // 2. what the inherited creation needs, then the inherited creation (rights, reopen)
//             RightCode = u"A050"_s;
//             TableName = u"ratesb"_s;
//             KeyFieldName = u"sbxh"_s;
//             main_dbf->setDataSet(customerLists().ratesb);
//             Tbaseform_one::FormCreate();
//         }
//         // 3. rules of its own before the inherited save: override cmd_newClick and test
//         //    cmd_new->imageIndex() == ImgSave (the New button shows Save while editing)
//         DbMemo *meno;
//     };
//
// The opener constructs the window and calls FormCreate() (WindowRegistry, CreateForm<T>()); FormShow()
// runs when it is shown. The instance slot empties itself when the window is freed.
//
// On a shared list (DataSet::isShared(), the data module's lists) main_dbf stays on that list, so a
// saved row is at once what every other user of the list sees. Filter, and Find with its filter tick,
// narrow the rows on a view of the window's own (DataSet::clone()) instead, so that the narrowing does
// not reach the other windows: main_dbf is on the view while the rows are narrowed, what is saved or
// deleted there is read into the shared list again, and once the narrowing is cleared main_dbf is back
// on the shared list, on the same row. 选中 (or a double click) leaves the shared list on the chosen row.
class Tbaseform_one : public Tbaseform
{
    Q_OBJECT
public:
    explicit Tbaseform_one(QWidget *parent = nullptr);

    // --- components (member name = object name); main_dbf, DBGridEh1 and StatusBar1 (panels: position,
    // state name, free) are Tbaseform's
    QFrame *CoolBar1;
    FlatToolBar *ToolBar2;
    ImageToolButton *TBsel;
    ImageToolButton *cmd_new;
    ImageToolButton *cmd_edit;
    ImageToolButton *cmd_delete;
    ImageToolButton *cmd_printer; // drop-down; descendants attach a menu or hide it
    ImageToolButton *cmd_find;
    ImageToolButton *cmd_Filter;
    ImageToolButton *cmd_refresh;
    ImageToolButton *cmd_exit;
    DbEdit *cxnew;  // the code of the current row
    DbEdit *cxedit; // its name

    // --- what the descendant sets before the inherited FormCreate (and RightCode)
    QString TableName;    // table checked for a duplicate code on saving a new row
    QString KeyFieldName; // its key column as the database names it; empty: no duplicate check

    // --- state
    QString EditMode; // "R" browse, "N" new, "M" modify, "S" saved; empty before the first show
    int SavedRecordNo = 0;

    // --- the editors under the grid, laid out by a FormBuilder on main_dbf (one caption/editor pair to a
    // row unless told otherwise; captions named only as given):
    //     editors().setColumns(2);
    //     editors().place(u"口径："_s, cxnew, 1, u"Label1"_s);
    //     meno = editors().add<DbMemo>(u"meno"_s, u"备注："_s);
    FormBuilder &editors() { return *m_editors; }
    // The same through the older calls: a caption (label `labelName`) and an editor in the next pair
    // (without either: the editor takes the whole pair), a whole row, the pairs to a row.
    QLabel *addEditorRow(const QString &labelName, const QString &caption, QWidget *editor);
    void addEditorWidget(QWidget *widget);
    void setEditorColumns(int columns);
    int editorColumns() const { return m_editors->columns(); }
    QGridLayout *editorLayout() const { return m_editors->layout(); }
    QVBoxLayout *bodyLayout() const { return m_body; }

    // A further data-aware editor of kind E (DbEdit, DbNumberEdit, DbMemo, DbComboBox, DbCheckBox,
    // DbDateEdit, DbLookupComboBox, ...) named `name` (member and object name), bound to `field` of
    // main_dbf and placed under the grid with its label when a caption is given:
    //     auto *meno = addBoundEditor<DbMemo>(u"meno"_s, u"meno"_s, u"Label5"_s, u"备注："_s);
    template<class E>
    E *addBoundEditor(const QString &name, const QString &field, const QString &labelName = {},
                      const QString &caption = {})
    {
        E *editor = m_editors->make<E>(name, field);
        addEditorRow(labelName, caption, editor);
        return editor;
    }

    // The fields a save requires, as label and editor names in the order they are checked: while the
    // New button shows its save state, cmd_newClick runs CheckRequiredFields (mode 1) over them before
    // the duplicate test and the post. A descendant with rules of its own overrides cmd_newClick.
    void setRequiredFields(const QStringList &labelNames, const QStringList &editorNames);
    QStringList requiredLabels() const { return m_requiredLabels; }
    QStringList requiredEditors() const { return m_requiredEditors; }

    // --- operations
    void UpdateToolbar() override;

    // --- handlers
    void FormCreate() override;
    void FormShow() override;
    virtual void cmd_newClick();
    virtual void cmd_editClick();
    void cmd_deleteClick() override;  // then UpdateToolbar
    void cmd_findClick() override;    // narrowing on the window's own view of a shared list
    void cmd_FilterClick() override;  // likewise
    void cmd_refreshClick() override; // a shared list is read again with it
    virtual void TBselClick();
    virtual void DBGridEh1DblClick();

protected:
    void showEvent(QShowEvent *event) override;
    // Values a row added with New gets beyond its list's own new-row defaults (a window on a shared
    // list cannot give the list defaults for itself alone); the row is in insert state.
    virtual void setNewRowValues(DataSet &row) { Q_UNUSED(row); }

private:
    void placeUnplacedEditors();
    formparts::SharedListView *m_sharedList;
    QVBoxLayout *m_body;
    QWidget *m_editorArea;
    std::optional<FormBuilder> m_editors;
    QStringList m_requiredLabels;
    QStringList m_requiredEditors;
    bool m_sizeFixed = false;
};

// Opens a code-table window as a picker (tag 1, shown modally without a rights test) and returns the
// value of `fieldName` in the row chosen with 选中 or a double click; an invalid QVariant when the window
// was closed without a choice or could not be opened.
QVariant PickFromCodeTable(const QString &className, const QString &fieldName);

} // namespace tapbill
