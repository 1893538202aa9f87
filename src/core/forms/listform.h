#pragma once

#include "core/forms/baseform.h"
#include "core/forms/formwidgets.h"

class QAction;
class QFrame;
class QMenu;
class QVBoxLayout;

namespace tapbill {

// The base of the list windows: many rows of one shared data set in a read-only grid, searched,
// filtered and exported, with the operator's rights for the window's right code. The list does not
// edit in place: New and Edit put the shared data set into insert or edit state (recording the row in
// SavedRecNo), and the descendant then opens its record editor (a Tbaseform_one2) modally on the same
// data set. Most lists are MDI children (maximised); some are shown modally, and opened with a
// non-zero tag a list works as a picker ("选中" closes it with QDialog::Accepted).
//
// A descendant:
//
//     class Tdsglfrm : public Tbaseform_one1
//     {
//         Q_OBJECT // the openers find the window by its class (qobject_cast)
//     public:
//         explicit Tdsglfrm(QWidget *parent = nullptr) : Tbaseform_one1(parent)
//         {
//             setWindowTitle(u"修改水表底度管理"_s);
//             DBGridEh1->addColumn(u"code"_s, u"用户编号"_s, 80);
//             DBGridEh1->addColumn(u"hm"_s, u"用户名称"_s, 160);
//         }
//         void FormCreate() override
//         {
//             RightCode = u"B100"_s;          // before the inherited creation ...
//             main_dbf->setDataSet(m_list);   // ... which loads the rights and reopens this list
//             Tbaseform_one1::FormCreate();
//             CanUnaudit = false;             // flags may be overruled afterwards
//         }
//         void cmd_newClick() override
//         {
//             Tbaseform_one1::cmd_newClick();  // the shared data set is now appending
//             ShowModalForm(u"Tdseditfrm"_s); // its editor works on the same data set
//             UpdateToolbar();
//         }
//         void cmd_editClick() override
//         {
//             Tbaseform_one1::cmd_editClick();
//             ShowModalForm(u"Tdseditfrm"_s);
//             UpdateToolbar();
//         }
//         void DBGridEh1DblClick() override { cmd_editClick(); }
//     };
//
// A list built from a search the operator runs later leaves main_dbf without a data set until after
// the inherited FormCreate. Descendants call UpdateToolbar() whenever they have reopened or changed
// their data set.
class Tbaseform_one1 : public Tbaseform
{
    Q_OBJECT
public:
    explicit Tbaseform_one1(QWidget *parent = nullptr);

    // --- components (member name = object name); main_dbf, DBGridEh1 and StatusBar1 are Tbaseform's
    QFrame *CoolBar1;
    FlatToolBar *ToolBar2;
    ImageToolButton *cmd_sele;
    ImageToolButton *cmd_new;
    ImageToolButton *cmd_edit;
    ImageToolButton *cmd_delete;
    ImageToolButton *cmd_printer; // no handler in the base
    ImageToolButton *Cmd_out;
    ImageToolButton *cmd_find;
    ImageToolButton *cmd_Filter;
    ImageToolButton *cmd_refresh;
    ImageToolButton *cmd_exit;
    QFrame *Panel1; // holds the grid
    QMenu *PopupMenu1;
    QAction *N_new;
    QAction *N_edit;
    QAction *N_delete;
    QAction *N_true;   // 审核: hidden; lists that approve show it and override N_trueClick
    QAction *N_untrue; // 反审核: likewise with N_untrueClick

    // --- state
    // "R" when shown, "N" after New, "M" after Edit (a list itself stays browsing; see the header).
    QString EditMode;

    // The form's column of widgets: the cool bar, Panel1 with the grid, the status bar. Descendants
    // insert their criteria panels here.
    QVBoxLayout *bodyLayout() const { return m_root; }

    // --- operations
    void UpdateToolbar() override;
    // For a list that is only read: 新增, 修改 and 删除 are not shown.
    void hideEditCommands();

    // --- handlers
    void FormCreate() override;
    void FormShow() override;
    virtual void cmd_newClick();
    virtual void cmd_editClick();
    virtual void Cmd_outClick();
    virtual void cmd_seleClick();
    virtual void DBGridEh1DblClick(); // nothing in the base; lists open their editor
    virtual void N_trueClick();       // nothing in the base
    virtual void N_untrueClick();     // nothing in the base
    // A list's panels keep their last text while its data set is closed.
    void main_dbfDataChange() override;
    void main_dbfStateChange() override;

private:
    QVBoxLayout *m_root;
};

} // namespace tapbill
