#pragma once

// The base of the bill ledgers (unpaid, paid, invoice): a resizable left panel with the book tree and
// collapsible groups of criteria above the search button, the bill list `cbzl` (every column of `cb`,
// a copy in memory that posts back by `id`) in the grid, and the ledger's recomputation attached to it.

#include "charging/services/unpaid_ledger_service.h"
#include "core/forms/formbuilder.h"
#include "core/forms/listform.h"
#include "reading/billing/bill_ledger.h"
#include "reading/billing/ledger_recalc.h"

#include <QVariantMap>

#include <memory>
#include <optional>

class QCheckBox;
class QProgressBar;
class QPushButton;
class QSplitter;
class QToolButton;
class QVBoxLayout;

namespace tapbill {

class DataSet;
class DbNodeTree;

class Tledgerbaseform : public Tbaseform_one1, public BillLedger
{
    Q_OBJECT
public:
    explicit Tledgerbaseform(LedgerKind kind, QWidget *parent = nullptr);
    ~Tledgerbaseform() override;

    void FormCreate() override;
    // 修改 and a double click open the ledger's bill editor on the current bill; 删除 asks, then
    // deletes it with its log row and searches again.
    void cmd_editClick() override;
    void DBGridEh1DblClick() override;
    void cmd_deleteClick() override;

    // --- BillLedger
    DataSet *ledgerBills() override { return cbzl; }
    LedgerRecalc *ledgerRecalc() override { return m_recalc.get(); }
    void ledgerSearchAgain() override { getdaClick(); }

    // The ledger's operations on the current bill, which must be editing.
    void RecalcWaterFee();
    void RecalcSewageFee();
    void Button1Click(); // reads the tier steps again
    void Button2Click(); // RecalcWaterFee

    // The search (" 查找数据"): the descendant's statement, behind the busy window.
    void getdaClick();
    // The book chosen in the tree when 抄表册号查询 is ticked (an area's code selects nothing).
    std::optional<QString> chosenBook() const;

    // --- components
    DataSet *cbzl;
    DataSet *cbjda; // the window's own areas and books
    QSplitter *Splitter1;
    QWidget *Panel_left;
    QWidget *GroupBox1; // the tree and its two ticks
    QCheckBox *chk_cbch;  // 抄表册号查询
    QCheckBox *chk_auto;  // 自动显示数据
    DbNodeTree *DBTreeView1;
    QPushButton *getda;
    QProgressBar *Animate1; // runs while a search does
    QPushButton *Button1;   // hidden
    QPushButton *Button2;   // hidden

protected:
    struct Statement
    {
        QString sql;
        QVariantMap params;
    };
    // The statement for the criteria the boxes hold now (filling the typed numbers into the boxes).
    virtual Statement searchStatement() = 0;
    // A group of criteria under the tree, open or folded at start.
    FormBuilder addGroup(const QString &name, const QString &title, bool open);
    // Shows what a recomputation reports.
    virtual void reportRecalc(BillIssues issues);
    // The registered name of the ledger's bill editor.
    virtual QString editorName() const = 0;
    // Deletes the current bill with its log row, guarded by the ledger's state.
    virtual LedgerOutcome deleteCurrentBill() = 0;
    bool hasBill() const;
    void openEditor();

private:
    void treeMoved();
    std::unique_ptr<LedgerRecalc> m_recalc;
    QVBoxLayout *m_groups;
    bool m_creating = false;
};

} // namespace tapbill
