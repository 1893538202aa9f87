#pragma once

#include "core/forms/baseform.h"
#include "core/forms/formbuilder.h"

#include <optional>

class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tapbill {

class DbEdit;
class DbLookupComboBox;

// The base of the record editors: a modal dialog showing one row of a shared data set (normally its
// list window's) in data-aware editors. Opened right after the list put the data set into insert or
// edit state, it takes that state over ("N" / "M"); opened on a browsing data set it starts New or
// Edit itself. Save posts (refusing a code that exists when a key field is set), Cancel returns to the
// row the list stood on (SavedRecNo), and with 保存后继续 (chk_cont) ticked it goes on with a further
// new row or the next row. Closing the dialog while a row is being edited discards the row.
//
// A descendant:
//
//     class Tdseditfrm : public Tbaseform_one2
//     {
//         Q_OBJECT // the openers find the window by its class (qobject_cast)
//     public:
//         explicit Tdseditfrm(QWidget *parent = nullptr) : Tbaseform_one2(parent)
//         {
//             setWindowTitle(u"修改水表底度"_s);
//             new_->setDataField(u"code"_s);
//             edit->setDataField(u"hm"_s);
//             FormBuilder &b = editors();          // captions named lbl_ + field: lbl_code, lbl_hm
//             b.setLabelPrefix(u"lbl_"_s).setColumns(2);
//             b.place(u"用户编号："_s, new_);
//             b.place(u"用户名称："_s, edit);
//             dz = b.add<DbEdit>(u"dz"_s, u"地址："_s, 2);
//             chk_cont->setVisible(true); // offers save-and-continue
//         }
//         void FormCreate() override
//         {
//             main_dbf->setDataSet(dsglfrm()->main_dbf->dataSet()); // its list's shared data set
//             RightCode = u"B100"_s;
//             TableName = u"dsjl"_s;   // with KeyFieldName: refuse an existing code on insert
//             KeyFieldName = u"code"_s;
//             Tbaseform_one2::FormCreate();
//         }
//         void cmd_saveClick() override
//         {
//             if (!CheckRequiredFields(1, this, {u"lbl_code"_s, u"lbl_hm"_s}, {u"new"_s, u"edit"_s}))
//                 return;
//             Tbaseform_one2::cmd_saveClick();
//         }
//         DbEdit *dz;
//     };
//
// Customer archive's editor (customers/archive/customereditor.cpp) is the larger example: group boxes in
// two columns, look-up boxes, several controls in one cell.
class Tbaseform_one2 : public Tbaseform
{
    Q_OBJECT
public:
    explicit Tbaseform_one2(QWidget *parent = nullptr);
    ~Tbaseform_one2() override;

    // --- components (member name = object name; `new_` is the editor named "new"); main_dbf is
    // Tbaseform's: bound by the descendant to its list's data set
    QFrame *Panel1; // the button row at the foot
    QToolButton *cmd_prior;
    QToolButton *cmd_next;
    QPushButton *cmd_new;
    QPushButton *cmd_edit;
    QPushButton *cmd_save; // takes cmd_new's place while editing
    QPushButton *cmd_undo; // takes cmd_edit's place while editing
    QPushButton *cmd_exit;
    QCheckBox *chk_cont;   // save and continue; hidden unless the descendant shows it
    QFrame *GroupBox1;     // the rule above the buttons
    DbEdit *new_;          // the key or code; focused for a new row, disabled for an existing one
    DbEdit *edit;          // the first column changed when modifying; focused when editing starts

    // --- what the descendant sets before the inherited FormCreate (and RightCode)
    QString TableName;
    QString KeyFieldName;

    // --- state
    QString EditMode; // "R", "N", "M", "S"; empty when opened on a browsing data set
    int SavedRecordNo = 0;

    // --- the editors' area above the buttons, laid out by a FormBuilder on main_dbf (one caption/editor
    // pair to a row unless told otherwise; captions named only as given):
    //     editors().setLabelPrefix(u"lbl_"_s).setColumns(2);
    //     editors().place(u"用户编号"_s, new_);            // caption lbl_code when new_ shows code
    //     dz = editors().add<DbEdit>(u"dz"_s, u"地址"_s, 2);
    FormBuilder &editors() { return *m_editors; }
    // The same through the older calls: a caption (label `labelName`) and an editor on a row of their
    // own, and a whole row.
    QLabel *addEditorRow(const QString &labelName, const QString &caption, QWidget *editor);
    void addEditorWidget(QWidget *widget);
    QGridLayout *editorLayout() const { return m_editors->layout(); }
    QVBoxLayout *bodyLayout() const { return m_root; }

    // --- operations
    void UpdateToolbar() override;
    virtual void UpdateNavButtons();

    // --- handlers
    void FormCreate() override;
    void FormShow() override;
    virtual void cmd_newClick();
    virtual void cmd_editClick();
    virtual void cmd_saveClick();
    virtual void cmd_undoClick();
    virtual void cmd_priorClick();
    virtual void cmd_nextClick();
    virtual void cmd_firstClick();
    virtual void cmd_lastClick();

protected:
    // What follows a stored record: browse state, or with 保存后继续 the next new record or the next
    // record to modify. Windows that store the record their own way call it after their post.
    void continueAfterSave();
    // New, with `fields` taken over from the current row as it is stored now (read again by its key, so
    // that what another workstation saved meanwhile counts). `readFailure` is shown when that reading
    // fails; the new row starts all the same, without them. True when a new row was started.
    bool newTakingOver(const QStringList &fields, const QString &readFailure);
    // Shows `message` and puts the focus on `box` where it can take it; always false.
    bool refuse(const QString &message, QWidget *box);
    // False, after `message` and with the focus on `box`, when nothing is chosen in the look-up box.
    bool requireChosen(DbLookupComboBox *box, const QString &message);

private:
    void placeUnplacedEditors();
    void discardUnsavedRow();
    QVBoxLayout *m_root;
    QWidget *m_editorArea;
    std::optional<FormBuilder> m_editors;
};

} // namespace tapbill
