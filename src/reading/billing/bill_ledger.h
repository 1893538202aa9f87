#pragma once

// What a window that lists bills hands to the bill editor and to the payment-without-receipt dialog:
// its bill list (the editor works on the list's current row), the recomputation that runs on it, and
// a way to search again after a change. The unpaid ledger of charging and the reading-data window of
// reading both open those two windows on their own list this way.
//
//     BillLedgerHandover handover(this);   // this: a BillLedger
//     ShowModalForm(u"Twjeditfrm"_s);
//
// The opened window takes BillLedger::handedOver() when it is created; without a ledger it shows no bill.

namespace tapbill {

class DataSet;
class LedgerRecalc;

class BillLedger
{
public:
    virtual ~BillLedger() = default;
    virtual DataSet *ledgerBills() = 0;
    virtual LedgerRecalc *ledgerRecalc() = 0;
    virtual void ledgerSearchAgain() = 0;

    // The ledger whose window is being opened now; nullptr when none.
    static BillLedger *handedOver();

private:
    friend class BillLedgerHandover;
    static BillLedger *&slot();
};

// Hands a ledger to the windows opened while it lives.
class BillLedgerHandover
{
public:
    explicit BillLedgerHandover(BillLedger *ledger)
        : m_previous(BillLedger::slot())
    {
        BillLedger::slot() = ledger;
    }
    ~BillLedgerHandover() { BillLedger::slot() = m_previous; }
    BillLedgerHandover(const BillLedgerHandover &) = delete;
    BillLedgerHandover &operator=(const BillLedgerHandover &) = delete;

private:
    BillLedger *m_previous;
};

} // namespace tapbill
