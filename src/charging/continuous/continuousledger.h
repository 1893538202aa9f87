#pragma once

// 连续开票数据管理: the bills stamped by continuous printing on the days chosen, either printed but not
// collected or printed and collected; moves them all between the two, returns one bill to unpaid,
// reprints its receipt and drops a bill from the list (only from the list: nothing stored goes).

#include "core/forms/listform.h"
#include "reading/billing/bill_ledger.h"

#include <memory>

class QAction;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tapbill {

class CriteriaPanel;
class DbLookupComboBox;
class LedgerRecalc;

class Tldglfrm : public Tbaseform_one1, public BillLedger
{
    Q_OBJECT
public:
    explicit Tldglfrm(QWidget *parent = nullptr);
    ~Tldglfrm() override;

    void FormCreate() override;
    void LoadRights() override;
    void UpdateToolbar() override;
    void cmd_editClick() override;   // the current row goes into edit state; there is no editor
    void cmd_deleteClick() override; // the question, then the 'D' row, and the bill leaves the list

    void searchClick();      // 查找数据
    void toCollectedClick(); // 全部结转已收款
    void toUncollectedClick(); // 全部结转未收款
    void N_jzwjClick();      // 结转未交()
    void prtClick();         // 票据重打

    // --- BillLedger
    DataSet *ledgerBills() override { return cbzl; }
    LedgerRecalc *ledgerRecalc() override { return m_recalc.get(); }
    void ledgerSearchAgain() override { searchAgain(); }

    DataSet *cbzl;
    DbLookupComboBox *cbch1;
    DbLookupComboBox *cbch2;
    QLineEdit *code1;
    QLineEdit *code2;
    QDateEdit *rq1;
    QDateEdit *rq2;
    QRadioButton *rb_uncollected; // 已打票未收款数据
    QRadioButton *rb_collected;   // 已打票已收款数据
    QPushButton *cmd_search;
    QPushButton *cmd_tocollected;
    QPushButton *cmd_touncollected;
    QAction *N_jzwj = nullptr;
    QAction *prt = nullptr;

private:
    void searchAgain();
    void moveAll(bool toCollected);
    bool hasBill() const;

    CriteriaPanel *m_criteria;
    DataSet *m_books;
    std::unique_ptr<LedgerRecalc> m_recalc;
    bool m_searched = false;
    bool m_listedCollected = false;
    QString m_sql;
    QVariantMap m_params;
};

} // namespace tapbill
