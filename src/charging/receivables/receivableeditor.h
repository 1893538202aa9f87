#pragma once

// The entry dialog of the other receivables: one entry of the list's rows, registered or changed.

#include "core/forms/editform.h"
#include "platform/widgets/dbeditors.h"

namespace tapbill {

// 其他应收款登记 (right B120) on the current row of the other-receivables list.
class Tqtyseditfrm : public Tbaseform_one2
{
    Q_OBJECT
public:
    explicit Tqtyseditfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void cmd_editClick() override;
    void cmd_saveClick() override;
    void FormClose(CloseAction &action) override;

    // Leaving the customer number: filled to eight characters, the customer's name taken from the
    // archive, or the operator told that no such customer exists.
    void newExit();

    // new_ = code (用户编号), edit = je (应收金额)
    DbEdit *oldhm;             // 户名, shown only
    DbDateEdit *rq;            // 日期
    DbLookupComboBox *jbr;     // 经办人 (jby)
    DbEdit *meno;              // 备注
    DbLookupComboBox *xmmc;    // 应收项目 (bh)

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Fills the number and copies the name; false when the archive has no such customer.
    bool takeCustomer(bool *known);
    QString m_reported; // the number last reported missing: told once, not at every leaving
};

} // namespace tapbill
