#pragma once

#include "charging/rules/sewage_split.h"
#include "platform/data/money.h"

#include <QDate>
#include <QString>

// One bill as the receipts see it: the columns of its row in `cb` that a receipt prints or posts, the
// customer's texts that go with it, and what the counter computes for it (sewage split, late fee,
// prepayment share). The counter fills it for every unpaid bill it lists; the reprint, the void and the
// printing runs fill it from stored bills (readBillPeriod in charging/services/bill_periods.h) and hand
// it to the same receipt group (receipt_group.h).

namespace tapbill {

// The sanitation class of a bill as printed (`wwflb` by the bill's class).
struct SanitationClass
{
    QString mc; // name
    QString dw; // unit
    QString lx; // shop type
    QString mj; // area
};

struct BillPeriod
{
    qint64 id = 0; // the bill's key (the counter's `o_id`)

    // Identity and place.
    QString code;
    QString hm;
    QString dz;   // the customer's present address (the archive's, not the bill's)
    QString zbxh;
    QString sbxh;
    QString yslb;
    QString yhlb; // water-use class name
    QString jffs; // payment method: '2' at the counter
    QString cjffs; // the payment method's name

    // Period and readings.
    int cyear = 0;
    int cmonth = 0;
    QDate cbrq;  // reading date
    QDate scbrq; // previous reading date
    QString shyf; // the bill's month text
    qint64 syxzds = 0;
    qint64 byxzds = 0;
    qint64 ysds = 0; // metered volume
    qint64 jmsy = 0; // volume deducted
    qint64 jbxf = 0; // basic consumption
    qint64 sysl = 0; // billed volume

    // Prices and fees.
    Money price;
    Money sfje;
    QString pwlb;
    Money pwdj;
    Money pwje;
    QString wwflb;
    Money wwfdj;
    Money wwf; // volume-based sanitation fee
    Money qt1; // fixed sanitation fee
    QString qt1bz; // the customer's note on the fixed charge (`jmda.qtsf1bz`)
    SanitationClass wwfClass;

    // Tiers.
    bool jtbj = false;
    QString jtbh;
    qint64 rs = 0;
    Money j1sl, j1bl, j2sl, j2bl, j3sl, j3bl;

    // The stored late fee is fixed (not computed).
    bool cnj = false;

    // Computed for the receipt (or, for a stored bill, as stored).
    int qs = 0;           // the period's place within its customer, 1 = oldest
    SewageSplit split;    // pwdj1 … pwje2
    int cnjts = 0;        // late-fee days
    Money cnje;           // late fee
    Money zje;            // total with the late fee
    Money syqj;           // prepayment share
    Money sjje;           // amount to pay

    // `sfje` + `pwje` + `wwf` + `qt1`: the total without late fee.
    Money fees() const { return sfje + pwje + wwf + qt1; }
    // Whether the latest tier volumes were used (tier 2 or 3 of a tiered bill).
    bool usesUpperTiers() const { return jtbj && (!j2sl.isZero() || !j3sl.isZero()); }
};

} // namespace tapbill
