#pragma once

#include "core/forms/baseform.h"
#include "core/forms/formwidgets.h"

class QFrame;
class QVBoxLayout;

namespace tapbill {

// The base of the grid editors: the grid itself becomes editable between Edit and Save/Cancel; the
// tool bar looks and toggles like a code table's. Meant for batch data sets whose after-cancel
// handling discards the whole batch, so that Cancel drops every unsaved change of the grid.
//
// A descendant:
//
//     class Trightfrm : public Tbaseform_one3
//     {
//         Q_OBJECT // the openers find the window by its class (qobject_cast)
//     public:
//         explicit Trightfrm(QWidget *parent = nullptr) : Tbaseform_one3(parent)
//         {
//             setWindowTitle(u"权限管理"_s);
//             DBGridEh1->addColumn(u"pcname"_s, u"名称"_s, 160);
//             cmd_delete->setVisible(false);
//         }
//         void FormCreate() override
//         {
//             RightCode = u"A020"_s;
//             main_dbf->setDataSet(rightsOfOperator); // a batch data set
//             Tbaseform_one3::FormCreate();
//         }
//         void cmd_newClick() override   // Save sends the batch
//         {
//             if (cmd_new->imageIndex() == ImgSave) { ... applyUpdates() ...; UpdateToolbar(); return; }
//         }
//         void UpdateToolbar() override
//         {
//             Tbaseform_one3::UpdateToolbar();
//             ...
//         }
//     };
class Tbaseform_one3 : public Tbaseform
{
    Q_OBJECT
public:
    explicit Tbaseform_one3(QWidget *parent = nullptr);

    // --- components (member name = object name); main_dbf, DBGridEh1 (Enter moves to the next cell)
    // and StatusBar1 are Tbaseform's
    QFrame *CoolBar1;
    FlatToolBar *ToolBar2;
    ImageToolButton *TBsel; // hidden, no handler
    ImageToolButton *cmd_new;
    ImageToolButton *cmd_edit;
    ImageToolButton *cmd_delete;
    ImageToolButton *cmd_printer; // drop-down, no handler
    ImageToolButton *cmd_find;
    ImageToolButton *cmd_Filter;
    ImageToolButton *cmd_refresh;
    ImageToolButton *cmd_exit;

    QVBoxLayout *bodyLayout() const { return m_body; }

    // --- operations
    void UpdateToolbar() override;

    // --- handlers
    void FormCreate() override;
    void FormShow() override;
    virtual void cmd_newClick();
    virtual void cmd_editClick();
    virtual void cmd_saveClick();    // not bound in the base
    virtual void cmd_restoreClick(); // not bound in the base
    void cmd_deleteClick() override;  // then UpdateToolbar
    void cmd_refreshClick() override; // unlike the other bases, back to the first row

private:
    QVBoxLayout *m_body;
};

} // namespace tapbill
