#pragma once

// The archive editor: one customer of the shared customer rows (customerLists().jmda) in every box of the
// archive, opened modally by the customer list (New, Edit, double click) and by the reading-order window.

#include "core/forms/editform.h"
#include "platform/widgets/dbeditors.h"

#include <QTimer>

class QFrame;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace tapbill {

class DataSet;
class FieldLink;

// A lookup box that also answers a double click (a picker opens on it). A single click opens the list
// only once it is clear that no second click follows.
class PickerLookupBox : public DbLookupComboBox
{
    Q_OBJECT
public:
    explicit PickerLookupBox(QWidget *parent = nullptr);

signals:
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QTimer m_popupDelay;
};

// The head every customer editor opens with (this one and the new installations'): the title, 保存后继续
// offered, captions named lbl_ + field (the required-field test finds them so) right of centre, and on a
// row of three columns the number (code, at most `codeWidth` wide) and the name (hm). The look-up boxes
// are at least `lookupWidth` wide. Returns the editors' builder for the rest of the row and below.
FormBuilder &layOutCustomerEditorHead(Tbaseform_one2 &editor, int lookupWidth, int codeWidth,
                                      const QString &codeCaption, const QString &nameCaption);

// 用户档案资料维护 (right B010). Which boxes show depends on the syscs1 rows '001' (倍数), '002' (水费户 /
// 电费户), 'QVC' (镇水厂户, 卫生费编号) and 'DUZ' (基本消费).
class Tdneditfrm : public Tbaseform_one2
{
    Q_OBJECT
public:
    explicit Tdneditfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void cmd_newClick() override;
    void cmd_editClick() override;
    void cmd_saveClick() override;

    void cbchEnter();
    void cbchExit();
    void cbchDblClick();
    void zbbhDblClick();
    void main_dbfStateChange() override;

    // The fields a new customer takes over from the customer current when New is pressed here.
    static QStringList copiedFields();
    // Label and editor names of the required fields, in the order they are tested.
    static QStringList requiredLabels();
    static QStringList requiredEditors();

    // --- top (new_ = code, edit = hm)
    DbLookupComboBox *jffs;
    // --- 用户基本资料
    QGroupBox *GroupBox_jbzl;
    DbEdit *dz;
    DbEdit *phone;
    DbEdit *hand;
    DbEdit *xtl;
    DbEdit *mail;
    DbDateEdit *czrq;
    DbLookupComboBox *sbztbh;
    DbLookupComboBox *jybz;
    DbLookupComboBox *odl;
    DbCheckBox *zjsbj;
    DbEdit *bj;
    // --- 计费标准
    QGroupBox *GroupBox_jfbz;
    DbLookupComboBox *yslb;
    DbLookupComboBox *pwlb;
    DbLookupComboBox *wwflb;
    DbNumberEdit *qtsf1;
    DbEdit *qtsf1bz;
    DbCheckBox *jtbz;
    DbLookupComboBox *jtbh;
    DbNumberEdit *jtysrl;
    // --- 水表资料
    QGroupBox *GroupBox_sbzl;
    PickerLookupBox *zbbh;
    DbLookupComboBox *sbxh;
    DbLookupComboBox *lxbh;
    DbDateEdit *gsrq;
    DbEdit *sbno;
    DbCheckBox *fbbz; // 检
    DbNumberEdit *xyqx;
    DbNumberEdit *bs;
    DbCheckBox *jtdtbj; // 基本消费, with 'DUZ'
    // --- 抄表信息
    QGroupBox *GroupBox_cbxx;
    DbLookupComboBox *qhbh;
    PickerLookupBox *cbch;
    DbEdit *zbxh;
    DbLookupComboBox *cbzq;
    DbDateEdit *cbrq;
    DbNumberEdit *byxzds;
    DbNumberEdit *cbid;
    // --- 其他信息
    QGroupBox *GroupBox_qtxx;
    DbLookupComboBox *yhbh;
    DbDateEdit *kfrq;
    DbEdit *yhzh;
    DbEdit *kfmc;
    QFrame *lb; // the two kinds 水费户 / 电费户
    QRadioButton *lb0;
    QRadioButton *lb1;
    QFrame *Panel_QVC;
    DbCheckBox *jtdtbj2; // 镇水厂户, with 'QVC'
    DbEdit *qtsf4bz;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshKind();
    void applySiteSwitches();

    DataSet *m_books = nullptr; // this window's view of the book list, filtered by area while choosing
    FieldLink *m_kindLink = nullptr;
    QLabel *m_bsLabel = nullptr;
};

} // namespace tapbill
