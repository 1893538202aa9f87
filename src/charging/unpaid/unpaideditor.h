#pragma once

// 未交数据维护: corrects the readings, classes, prices and amounts of the current bill of the window
// that opened it (the unpaid ledger, or the reading-data window), recomputed by that window's rules,
// logs the correction, and switches the customer's automatic late fee on or off.

#include "charging/services/bill_change_log.h"
#include "core/forms/editform.h"

class QLineEdit;
class QPushButton;

namespace tapbill {

class BillLedger;
class DbCheckBox;
class DbDateEdit;
class DbLookupComboBox;
class DbSpinEdit;
class DataSet;

class Twjeditfrm : public Tbaseform_one2
{
    Q_OBJECT
public:
    explicit Twjeditfrm(QWidget *parent = nullptr);
    ~Twjeditfrm() override;

    void FormCreate() override;
    void LoadRights() override;
    void UpdateToolbar() override;
    void cmd_editClick() override;
    void cmd_saveClick() override;
    void cmd_undoClick() override;
    void cmd_jtcsClick();  // 阶梯重算
    void cmd_scnjClick();  // 收违约金
    void cmd_bscnjClick(); // 不收违约金

    BillLedger *ledger() const { return m_ledger; }

    DbEdit *syxzds;
    DbEdit *byxzds;
    DbEdit *ysds;
    DbEdit *jmsy;
    DbEdit *jbxf;
    DbEdit *sysl;
    DbEdit *bs;
    DbLookupComboBox *yslb;
    DbEdit *price;
    DbEdit *sfje;
    DbLookupComboBox *pwlb;
    DbEdit *pwdj;
    DbEdit *pwje;
    DbLookupComboBox *wwflb;
    DbEdit *wwfdj;
    DbEdit *wwf;
    DbEdit *qt1;
    DbEdit *cnje;
    DbEdit *zje;
    DbLookupComboBox *jffs;
    DbEdit *rs;
    QPushButton *cmd_jtcs;
    DbCheckBox *cnj;
    DbLookupComboBox *cby;
    DbDateEdit *scbrq;
    DbDateEdit *cbrq;
    QLineEdit *ts; // days of the period, red
    DbEdit *bj;
    DbEdit *shyf;
    DbEdit *cyear;
    DbSpinEdit *cmonth;
    DbEdit *j1sl;
    DbEdit *j2sl;
    DbEdit *j3sl;
    DbCheckBox *jtbj;
    QPushButton *cmd_scnj = nullptr;
    QPushButton *cmd_bscnj;

private:
    // The tests before an edit: a bank that has the bill's data refuses it; the stored bill is read.
    bool beginEdit();
    void showDays();
    void lateFee(bool waive);
    DataSet *bills() const;

    BillLedger *m_ledger = nullptr;
    LoggedBill m_old;
};

} // namespace tapbill
