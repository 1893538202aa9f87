#pragma once

// "抄表数据管理": bills of any state and period chosen by book and criteria, with their totals; an
// authorised operator corrects a bill in the unpaid-bill editor, which works on this list's current
// row while this window's bill-grid rules recompute it.

#include "core/forms/foldinggroup.h"
#include "core/forms/formbuilder.h"
#include "core/forms/listform.h"
#include "reading/billing/bill_ledger.h"
#include "reading/billing/ledger_recalc.h"
#include "reading/services/reading_data_search.h"

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QSplitter;
class QToolButton;
class QVBoxLayout;

namespace tapbill {

class CriteriaPanel;
class DataSet;
class DbLookupComboBox;
class DbNodeTree;

class Tmycbglfrm : public Tbaseform_one1, public BillLedger
{
    Q_OBJECT
public:
    explicit Tmycbglfrm(QWidget *parent = nullptr);
    ~Tmycbglfrm() override;

    void FormCreate() override;
    void LoadRights() override;
    void UpdateToolbar() override;
    // 修改 puts the current bill into edit and opens the bill editor on it; a double click opens the
    // editor on the current bill, which applies its own rights.
    void cmd_editClick() override;
    void DBGridEh1DblClick() override;

    // The bill-grid rules on the current bill, which must be editing.
    virtual void RecalcWaterFee();
    virtual void RecalcSewageFee();
    void Button1Click(); // reads the tier steps again

    // " 查找数据": the criteria's bills behind the busy window.
    void getdaClick();
    // The criteria the boxes hold now; nullopt (after telling the operator) when one cannot be read.
    std::optional<ReadingDataSearch> criteria();

    // --- BillLedger: the editor's bill row and its recomputation
    DataSet *ledgerBills() override { return cbzl; }
    LedgerRecalc *ledgerRecalc() override { return m_recalc.get(); }
    void ledgerSearchAgain() override { cmd_refreshClick(); }

    // --- components
    DataSet *cbzl;
    DataSet *cbjda; // the window's own areas and books
    QSplitter *Splitter1;
    QWidget *Panel_left;
    QWidget *GroupBox1; // the tree and its two ticks
    QCheckBox *chk_cbch; // 抄表册号查询
    QCheckBox *chk_auto; // 自动显示数据
    DbNodeTree *DBTreeView1;
    FoldingGroup *GroupBox2; // 查询范围
    QLineEdit *code1;
    QLineEdit *code2;
    QCheckBox *CheckBox1; // 抄表日期
    QDateEdit *rq1;
    QDateEdit *rq2;
    QCheckBox *CheckBox2; // 所属
    QSpinBox *cyear;
    QComboBox *cmonth;
    QLineEdit *hm;
    QLineEdit *dz;
    FoldingGroup *GroupBox3; // 其他条件
    QLineEdit *zbxh1;
    QLineEdit *zbxh2;
    QCheckBox *cxCheckBox1; // 用水性质
    DbLookupComboBox *rate;
    QCheckBox *cxCheckBox2; // 水表口经
    DbLookupComboBox *sbKJ;
    DbLookupComboBox *jffs;
    QPushButton *getda;
    QProgressBar *Animate1; // runs while a search does
    QPushButton *Button1;   // hidden

private:
    FormBuilder addGroup(FoldingGroup *&group, const QString &name, const QString &title, bool open);
    void treeMoved();
    void reportRecalc(BillIssues issues);
    bool hasBill() const;
    bool editorAvailable() const;
    void openEditor();

    CriteriaPanel *m_criteria = nullptr;

    std::unique_ptr<LedgerRecalc> m_recalc;
    QVBoxLayout *m_groups;
    bool m_creating = false;
};

} // namespace tapbill
