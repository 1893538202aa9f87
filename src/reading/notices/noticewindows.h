#pragma once

// The payment notices: a list of what each customer owes for the month chosen and before, with late fees
// counted up to a chosen day, printed one notice per row from the template tzd.apt. Two menu items open
// the same window over two procedures: N_tzd (one notice per customer) and N_tzdmx (one per unpaid bill).
// The windows only read and print.

#include "core/forms/listform.h"
#include "platform/report/report.h"

#include <QStringList>
#include <QVariantList>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;

namespace tapbill {

class CriteriaPanel;
class DataSet;
class DbLookupComboBox;

// 打印通知单管理 (right C020) over the rows of N_tzd.
class Ttzdfrm : public Tbaseform_one1
{
    Q_OBJECT
public:
    explicit Ttzdfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void UpdateToolbar() override;
    void DBGridEh1DblClick() override; // nothing: the notices are not edited

    // The search: the list opened behind the busy window, the id list rebuilt in list order.
    void getdaClick();
    // One print job per notice of the last search, straight to the printer.
    void printAllClick();
    // The current notice in the preview, or its template in the designer; back on that row afterwards.
    void previewClick();
    void designClick();
    // The template's variables from the current notice; false when the list is not open.
    bool SetNoticeVariables();

    // The procedure's fifteen arguments in its order, as the boxes give them now.
    QVariantList noticeArguments() const;
    QString procedureName() const { return m_procedure; }
    DataSet *tzd1() const { return m_list; }
    // The ids of the last search, in list order (empty before the first search).
    QStringList noticeIds() const { return m_ids; }
    Report &report() { return m_report; }

    QLineEdit *code1;
    QLineEdit *code2;
    QCheckBox *chk_cbrq;
    QDateEdit *cbrq1;
    QDateEdit *cbrq2;
    QLineEdit *hm;
    QLineEdit *dz;
    DbLookupComboBox *jffs;
    DbLookupComboBox *zbbh;
    DbLookupComboBox *qhbh;
    DbLookupComboBox *cbch;
    QCheckBox *chk_ny;
    QSpinBox *cyear;
    QComboBox *cmonth;
    QDateEdit *rq;
    QLineEdit *zbxh1;
    QLineEdit *zbxh2;
    QCheckBox *cxCheckBox1; // 用水性质
    DbLookupComboBox *rate;
    QCheckBox *cxCheckBox2; // 水表口经
    DbLookupComboBox *sbKJ;
    QPushButton *getda;
    QLabel *Label_hint;
    QMenu *PopupMenu_prn;
    QAction *Mu_prev;
    QAction *N_print;
    QAction *N_design;

protected:
    Ttzdfrm(const QString &procedure, QWidget *parent);

private:
    void build();
    // Opens the list with these arguments; a failure or a missing column is told.
    bool openList(const QVariantList &arguments, bool busy);
    // Shows the notice of `id` alone, runs `output`, then returns to the row the operator stood on.
    void onOneNotice(const std::function<void()> &output);

    CriteriaPanel *m_criteria = nullptr;
    QString m_procedure;
    DataSet *m_list = nullptr;
    DataSet *m_books = nullptr; // this window's own view of the reading books
    QVariantList m_arguments;   // of the last open
    QStringList m_ids;
    Report m_report;
};

// 打印通知单管理 over the rows of N_tzdmx: one notice per unpaid bill.
class Ttzdmxfrm : public Ttzdfrm
{
    Q_OBJECT
public:
    explicit Ttzdmxfrm(QWidget *parent = nullptr);
};

} // namespace tapbill
