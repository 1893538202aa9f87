#pragma once

// 发票资料管理: the paid-bill ledger with the invoice numbers beside the amounts. It searches, edits and
// reprints as the paid ledger does; a deletion logs a correction row instead of a status change, and
// 结转未交 carries the current bill alone back to unpaid on the spot.

#include "charging/paid/paidledger.h"

namespace tapbill {

class Tyjglgsfrm : public Tyjglfrm
{
    Q_OBJECT
public:
    explicit Tyjglgsfrm(QWidget *parent = nullptr);

    void N_jzwjClick(); // 结转未交: the current bill alone

protected:
    LedgerOutcome deleteCurrentBill() override;
};

} // namespace tapbill
