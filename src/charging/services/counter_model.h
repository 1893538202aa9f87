#pragma once

#include "charging/rules/bill_period.h"
#include "charging/services/operator_counters.h"
#include "core/rules/late_fee_parameters.h"
#include "core/rules/rounding_pair.h"
#include "platform/data/money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// What the cashier's counter holds while customers are gathered for payment: the customers (`Tjmda`),
// their unpaid periods (`tmpcb`), the totals (`Tmphj`) and the operator's counters (`Tmmk`), with every
// operation the counter and its two small dialogs perform on them. Nothing here writes to the database;
// the receipt dialog posts receipts through the posting service and then takes the paid periods off the
// head of the list (takePaidPeriods).
//
// A lookup reads the customer's archive row, his unpaid bills (with their sewage and sanitation classes
// and payment-method names), the late-fee parameter row, the exempt days and the operator's counters,
// each once; the due dates and late fees are computed here.

namespace tapbill {

class Database;

// A customer in the counter's list.
struct CounterCustomer
{
    // From the archive.
    QString code, hm, dz, phone, sbztbh, xtl, hand, yslb, pwlb, cbzq, sbxh, jffs, yhzh, qtsf1bz;
    QDate cbrq; // last reading date
    bool dtbj = false;
    bool fkbz = false;
    bool jtdtbj = false; // town customer at 'QVC' sites
    Money bs;            // meter multiplier
    int lb = 0;
    // Display look-ups: water-use class, state, sewage class and reading-cycle names.
    QString Tyhlb, Tsbzt, Tpwlb, Tccbzq;

    // Sums over his periods in the list.
    Money sfje, pwje, wwf, qt1, cnje, zje;
    int qfqs = 0;       // periods listed
    int sfqs = 0;       // periods to charge (the period dialog's box)
    bool jtys = false;  // his latest period used tier 2 or 3: no merged receipts
    // Prepayment: the balance (0 at the counter), its use and the amount to pay.
    Money qkje, bcyc, bcje;
};

// `Tmphj`: the header totals.
struct CounterTotals
{
    Money sfje, cnje, pwje, wwf, zje, qkje, bcyc, bcje; // wwf: Σ(wwf + qt1)
};

// What the counter needs from the session.
struct CounterSettings
{
    int codelen = 8;        // syscs.codelen
    bool lauto = false;     // syscs.Lauto: zero-fill typed numbers
    QString operatorCode;   // OperatorCode
    RoundingPair lateFeeRounding; // LateFeeRounding
    QDate asOf;             // the day late fees run to; invalid: today
};

// "此编号用户资料不存在！", "此编号已输入！", "此编号无欠交水费！"
QString customerMissingText();
QString customerListedText();
QString noArrearsText();
// Why 收费打单 is off after a customer one of whose bills is paid another way (bank debit): the number
// and the way's name (`jffs` d2, or its code when it has no name).
QString notAtCounterText(const QString &code, const QString &way);

class CounterModel
{
public:
    explicit CounterModel(Database *db = nullptr); // nullptr: Database::current() when used

    void setSettings(const CounterSettings &settings) { m_settings = settings; }
    const CounterSettings &settings() const { return m_settings; }

    // What the counter reads when it opens: the rate `a2`, minimum `a5` and switch `bj` of the late-fee
    // parameters (they stay as read until the next opening; the day `a1` and months `a3` are read at
    // every lookup) and the operator's counters. A message when something could not be read (a missing
    // parameter row is not one: lookups then say so). What could not be read is read again by the next
    // lookup, so that a counter opened while the database was out of reach works once it is back.
    QString open();

    enum class LookupOutcome {
        Ignored,       // nothing typed
        Added,         // the customer and his periods are in the lists
        NotFound,      // customerMissingText()
        AlreadyListed, // customerListedText()
        NoArrears,     // noArrearsText()
        BadParameters, // the late-fee parameters cannot be used (message in `message`)
        Failed,        // the database failed (its text in `message`)
    };
    struct LookupResult
    {
        LookupOutcome outcome = LookupOutcome::Ignored;
        QString code;    // the number looked up (zero-filled)
        QString message; // for the operator; empty for Added and Ignored
        // Added: why the customer cannot be charged here, when one of his bills is not paid at the
        // counter (notAtCounterText()); empty otherwise.
        QString notice;
    };
    // Adds the customer with number `number` (zero-filled by the settings; upper-casing is the caller's,
    // as only typed numbers get it) with every unpaid bill, oldest first.
    LookupResult lookup(const QString &number);

    const QList<CounterCustomer> &customers() const { return m_customers; }
    const QList<BillPeriod> &periods() const { return m_periods; }
    const CounterTotals &totals() const { return m_totals; }
    const OperatorCounters &operatorCounters() const { return m_operator; }
    // Re-reads the operator's counters; false (counters kept) when that fails.
    bool reloadOperatorCounters();
    // A listed bill is not paid at the counter (`jffs` not '2'): 收费打单 stays off until clear().
    bool printingBlocked() const { return m_printingBlocked; }

    int customerIndex(const QString &code) const; // -1 when not listed
    QList<int> periodIndexes(const QString &code) const;

    // 取消: both lists and the totals emptied, printing no longer blocked.
    void clear();
    // 取消收款: the customer and his periods leave the lists; totals follow.
    void removeCustomer(const QString &code);
    // 设置收款期数: keeps the customer's oldest `sfqs` periods when 0 < sfqs ≤ qfqs (false otherwise,
    // nothing changed); his sums lose the others; totals and prepayment follow.
    bool setPeriodsToCharge(const QString &code, int sfqs);
    // A period's late fee as typed (the dialog refuses what it may not take); its total follows. The
    // customer's sums follow when the dialog closes (settleLateFees).
    void setPeriodLateFee(int periodIndex, Money fee);
    // 全部取消 in the late-fee dialog: every period of the customer without late fee, fixed ones too.
    void zeroPeriodLateFees(const QString &code);
    // When the late-fee dialog closes: the customer's late fee is the sum of his periods', his total
    // follows, then totals and prepayment.
    void settleLateFees(const QString &code);
    // 取消此编号全部迟纳金: the customer and each of his periods lose their late fee; totals follow.
    void cancelLateFees(const QString &code);

    // The prepayment split of every customer (syqj, sjje of the periods; bcyc, bcje of the customer).
    void splitPrepayment();
    // Tmphj from the lists.
    void recomputeTotals();

    // The line on the customer display for the customer at `customerIndex` (the grid's current row):
    // "共:" + customers + "户           户名:" + name + " 金额:" + grand total + "元~".
    QString displayText(int customerIndex) const;

    // The receipt dialog: the first `count` periods were paid and leave the list (sums and totals stay
    // as they were until recomputeAfterPayment).
    void takePaidPeriods(int count);
    // After the receipt dialog closed with periods left: each customer's sums and period count from his
    // periods still listed; customers with none are dropped; totals and prepayment follow. With nothing
    // left the header keeps the amounts just taken and the customers go.
    void recomputeAfterPayment();

private:
    Database &db() const;
    bool readOpeningParameters();
    void recomputeCustomer(CounterCustomer &c) const;
    LookupResult fail(LookupOutcome outcome, const QString &code, const QString &message) const;

    Database *m_db = nullptr;
    CounterSettings m_settings;
    std::optional<LateFeeParameters> m_openingParameters; // a2, a5, bj as read at opening
    bool m_parametersRead = false; // the parameter row was asked for (it may be missing)
    bool m_countersRead = false;   // the operator's counters were read once
    QList<CounterCustomer> m_customers;
    QList<BillPeriod> m_periods;
    CounterTotals m_totals;
    OperatorCounters m_operator;
    bool m_printingBlocked = false;
};

} // namespace tapbill
