#pragma once

// The reading order of a book: the customers of the book chosen in a tree of areas and books, in the
// order the meter reader visits them, moved up, down or to a position, or the book renumbered in the
// listed order or by customer number.

#include "core/forms/baseform.h"
#include "core/forms/listform.h"
#include "core/forms/toolwindow.h"

class QAction;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tapbill {

class CriteriaPanel;
class DataSet;
class DataSource;
class DbLookupComboBox;
class DbNodeTree;
class ImageToolButton;

// 调整抄表顺序 (right B010), over the shared customer rows customerLists().jmda. The three moves stand
// in the places of New, Edit and Delete and follow those rights.
class Tcbxhglfrm : public Tbaseform_one1
{
    Q_OBJECT
public:
    // The order of the listed rows: by position, or by customer number while renumbering by number.
    enum class OrderMode { Id, Code };

    explicit Tcbxhglfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void UpdateToolbar() override;
    void cmd_newClick() override;     // 上移
    void cmd_editClick() override;    // 下移
    void cmd_deleteClick() override;  // 移到
    void cmd_refreshClick() override; // the same row number, the book's highest position read again
    void DBGridEh1DblClick() override;

    void getdaClick(); // " 查找数据"
    void cbchChange();
    void renumberListedClick(); // 抄表ID重排(按当前顺序)
    void renumberByCodeClick(); // 抄表ID重排(按用户编号)

    // Moves the current customer to position `target` (changecbid with `mode`), reads the list again and
    // stands on him. What the dialog 调整抄顺序到某个ID号 confirms comes here with mode 0.
    void moveCurrent(int mode, int target);

    // The book of the tree's current node (empty when there is none).
    QString currentBook() const;
    // The highest position of that book, as read after the last search.
    int MaxCbid = 0;
    OrderMode orderMode = OrderMode::Id;

    // --- the book tree
    QCheckBox *chk_cbch; // 抄表册号查询: always on
    QCheckBox *chk_auto; // 自动显示数据
    DbNodeTree *DBTreeView1;
    // --- criteria
    QLineEdit *code1;
    QLineEdit *code2;
    QLineEdit *zbxh1;
    QLineEdit *zbxh2;
    QLineEdit *hm;
    QLineEdit *dz;
    QLineEdit *phone;
    QCheckBox *CheckBox1; // 申报日期查询
    QDateEdit *rq1;
    QDateEdit *rq2;
    QCheckBox *cxCheckBox1; // 用水性质
    DbLookupComboBox *rate;
    QCheckBox *cxCheckBox2; // 水表口经
    DbLookupComboBox *sbKJ;
    QCheckBox *cxCheckBox7; // 用户状态
    DbLookupComboBox *sbzt;
    QCheckBox *chk_syqd; // 使用期已到
    QCheckBox *chk_syqg; // 使用期已过
    QPushButton *getda;
    // --- the renumbering commands
    ImageToolButton *cmd_renumber;     // 抄表ID重排(按当前顺序)
    ImageToolButton *cmd_renumberCode; // 抄表ID重排(按用户编号)
    QAction *N_renumber;
    QAction *N_renumberCode;

private:
    bool search();
    bool readMaxCbid();
    bool renumberListed();

    CriteriaPanel *m_criteria = nullptr;
    DataSet *m_books;
    DataSource *m_booksSource;
    bool m_creating = false;
};

// 调整抄顺序到某个ID号: the position the current customer is to take.
class Tcbxhgonofrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tcbxhgonofrm(QWidget *parent = nullptr);

    QSpinBox *SpinEdit1; // 调整顺序到ID号, 1 to 30000
    QPushButton *cmd_ok; // 确认(&R)
    QPushButton *cmd_exit; // 返回(&X)
};

} // namespace tapbill
