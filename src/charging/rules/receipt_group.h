#pragma once

#include "charging/rules/bill_period.h"

#include <QList>

// A receipt: one or more periods of one customer, gathered into one record from which the receipt
// documents take their values. The counter's receipt dialog builds it from the head of the counter's
// period list; the reprint and the void build it from the stored bills of a receipt. Sums are exact
// four-decimal additions.

namespace tapbill {

// How the billing month of a period is written on a receipt (`syscs1` '012' and 'DSG').
struct MonthLabelStyle
{
    bool withWords = false;       // '012' `cs` not 0: 2010年4月; otherwise 2010.4
    bool fromReadingDate = false; // a 'DSG' row: the month before the reading date, 2010年02月
};

// The label of the billing month `cyear`/`cmonth` read on `cbrq`. With fromReadingDate the label is
// the four-digit year and two-digit month of SameDayPreviousMonth(cbrq) (read on 2010-03-31: 2010年02月;
// no reading date: empty).
QString monthLabel(int cyear, int cmonth, const QDate &cbrq, const MonthLabelStyle &style);

// The record of one receipt. First, last, sum and earliest refer to its periods in the order added
// (oldest first).
class ReceiptGroup
{
public:
    ReceiptGroup() = default;
    // Starts the record with the group's first period; `bs` is the customer's meter multiplier.
    ReceiptGroup(const BillPeriod &first, Money bs, const MonthLabelStyle &style);
    // Adds the next period (of the same customer).
    void add(const BillPeriod &period);

    bool isEmpty() const { return m_periods.isEmpty(); }
    const QList<BillPeriod> &periods() const { return m_periods; }
    const BillPeriod &first() const { return m_periods.first(); }
    const BillPeriod &last() const { return m_periods.last(); }

    // --- the record's fields
    QString code, hm;
    QString zbxh, dz;         // last period's
    QDate scbrq;              // earliest previous reading date
    QDate cbrq;               // last period's reading date
    qint64 ysts = 0;          // sum of the periods' days of use (cbrq − scbrq)
    int cnjts = 0;            // sum of the late-fee days
    qint64 syxzds = 0;        // first period's previous reading
    qint64 lastSyxzds = 0;    // last period's previous reading
    qint64 byxzds = 0;        // last period's current reading
    qint64 lastJmsy = 0;      // last period's volume deducted
    qint64 lastSysl = 0;      // last period's billed volume
    qint64 hjsl = 0;          // sum of the billed volumes
    qint64 sysl = 0;          // last period's billed volume
    qint64 ysds = 0, jmsy = 0, jbxf = 0; // sums
    Money bqsfje;             // last period's water fee
    Money sfje, pwje, cnje, wwf, qt1, zje; // sums
    Money pwje1, pwje2, pwsl1, pwsl2;      // sums of the split
    Money pwdj1, pwdj2;       // last period's split prices
    Money wwfhj;              // sum of wwf + qt1
    Money price;              // last period's values from here
    QString yhlb, sbxh;
    Money j1sl, j1bl, j2sl, j2bl, j3sl, j3bl;
    qint64 rs = 0;
    int qs = 0;               // number of periods
    Money bs;                 // the customer's multiplier
    QString wwflb;            // first period's sanitation class, price and note
    Money wwfdj;
    QString qt1bz;
    SanitationClass wwfClass; // wwfmc, wwfdw, wwflx, wwfmj of the first period's class
    QString yfstar, yfend;    // month labels of the first and last period (yfend empty for one period)
    QString yfstar1, yfend1;  // the month texts shyf of the first and last period, likewise

    // `yfstar`, or `yfstar`-`yfend` when the receipt spans months (所属月份).
    QString monthRange() const;
    // The same of the month texts (所属月份1).
    QString monthTextRange() const;
    // `cbrq` − `scbrq` of the record in days (用水天数); 0 without both dates.
    qint64 daysOfUse() const;
    // Whether the receipt carries water fee or late fee: it takes a water-fee invoice number.
    bool takesWaterNumber() const { return !sfje.isZero() || !cnje.isZero(); }
    // Whether it carries sewage fee or volume-based sanitation fee: it takes a sewage-fee voucher number
    // (the fixed sanitation fee alone takes none).
    bool takesSewageNumber() const { return !pwje.isZero() || !wwf.isZero(); }

private:
    void accumulate(const BillPeriod &p);

    QList<BillPeriod> m_periods;
    MonthLabelStyle m_style;
};

// A price written as the receipt grouping compares it: four decimals ("1.2000").
QString groupingPriceText(Money price);

// How many periods from the head of `periods` go on the next receipt. One customer per receipt. When
// `merge` is allowed (合单打印 ticked and the customer's latest period did not use tiers 2 or 3),
// following periods join while they belong to the same customer and have the same water price, sewage
// price, sanitation price and fixed sanitation fee as the period before them (compared as
// groupingPriceText). 0 for an empty list.
int receiptGroupSize(const QList<BillPeriod> &periods, bool merge);

} // namespace tapbill
