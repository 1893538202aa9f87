/*
 * Gathers consecutive bill periods of one customer into a single receipt record and decides how
 * many periods belong on it. The constructor fixes what comes from the first period, and add()
 * extends the end labels and the earliest date. Both finish in accumulate(), so periods must
 * arrive oldest first: its plain assignments keep the last period's value, its additions build
 * sums.
 */
#include "charging/rules/receipt_group.h"

#include "core/rules/late_fee_calendar.h"

using namespace Qt::StringLiterals;

namespace tapbill {

QString monthLabel(int cyear, int cmonth, const QDate &cbrq, const MonthLabelStyle &style)
{
    // Takes precedence over withWords and ignores cyear and cmonth altogether.
    if (style.fromReadingDate) {
        const QDate before = SameDayPreviousMonth(cbrq);
        return before.isValid() ? before.toString(u"yyyy年MM月"_s) : QString();
    }
    if (style.withWords)
        return QString::number(cyear) + u"年"_s + QString::number(cmonth) + u"月"_s;
    return QString::number(cyear) + u'.' + QString::number(cmonth);
}

namespace {

qint64 daysBetween(const QDate &from, const QDate &to)
{
    return from.isValid() && to.isValid() ? from.daysTo(to) : 0;
}

} // namespace

ReceiptGroup::ReceiptGroup(const BillPeriod &first, Money multiplier, const MonthLabelStyle &style)
    : m_style(style)
{
    code = first.code;
    hm = first.hm;
    syxzds = first.syxzds;
    scbrq = first.scbrq;
    bs = multiplier;
    wwflb = first.wwflb;
    wwfdj = first.wwfdj;
    qt1bz = first.qt1bz;
    wwfClass = first.wwfClass;
    yfstar = monthLabel(first.cyear, first.cmonth, first.cbrq, style);
    yfstar1 = first.shyf;
    accumulate(first);
}

void ReceiptGroup::add(const BillPeriod &period)
{
    // An empty record has no first-period fields yet, so it is rebuilt through the constructor,
    // carrying over its own multiplier and label style.
    if (m_periods.isEmpty()) {
        *this = ReceiptGroup(period, bs, m_style);
        return;
    }
    // A missing date never replaces a known one.
    if (period.scbrq.isValid() && (!scbrq.isValid() || period.scbrq < scbrq))
        scbrq = period.scbrq;
    yfend = monthLabel(period.cyear, period.cmonth, period.cbrq, m_style);
    yfend1 = period.shyf;
    accumulate(period);
}

void ReceiptGroup::accumulate(const BillPeriod &p)
{
    m_periods.append(p);
    zbxh = p.zbxh;
    dz = p.dz;
    cbrq = p.cbrq;
    // Sums each period's own days, while daysOfUse() spans the whole record: 1 to 31 March plus 5
    // to 30 April gives 30 + 25 = 55 here, but 60 there.
    ysts += daysBetween(p.scbrq, p.cbrq);
    cnjts += p.cnjts;
    lastSyxzds = p.syxzds;
    byxzds = p.byxzds;
    lastJmsy = p.jmsy;
    lastSysl = p.sysl;
    hjsl += p.sysl;
    sysl = p.sysl;
    ysds += p.ysds;
    jmsy += p.jmsy;
    jbxf += p.jbxf;
    bqsfje = p.sfje;
    sfje += p.sfje;
    pwje += p.pwje;
    pwje1 += p.split.pwje1;
    pwje2 += p.split.pwje2;
    pwsl1 += p.split.pwsl1;
    pwsl2 += p.split.pwsl2;
    // Prices are the last period's while volumes and amounts are sums, so price times volume need
    // not equal the amount.
    pwdj1 = p.split.pwdj1;
    pwdj2 = p.split.pwdj2;
    cnje += p.cnje;
    wwf += p.wwf;
    qt1 += p.qt1;
    zje += p.zje;
    wwfhj += p.wwf + p.qt1;
    price = p.price;
    yhlb = p.yhlb;
    sbxh = p.sbxh;
    j1sl = p.j1sl;
    j1bl = p.j1bl;
    j2sl = p.j2sl;
    j2bl = p.j2bl;
    j3sl = p.j3sl;
    j3bl = p.j3bl;
    rs = p.rs;
    qs = int(m_periods.size());
}

QString ReceiptGroup::monthRange() const
{
    // Periods labelled 2010.4 and 2010.6 give 2010.4-2010.6; two bills of the same month give just
    // 2010.4.
    return !yfend.isEmpty() && yfend != yfstar ? yfstar + u'-' + yfend : yfstar;
}

QString ReceiptGroup::monthTextRange() const
{
    return !yfend1.isEmpty() && yfend1 != yfstar1 ? yfstar1 + u'-' + yfend1 : yfstar1;
}

qint64 ReceiptGroup::daysOfUse() const
{
    return daysBetween(scbrq, cbrq);
}

QString groupingPriceText(Money price)
{
    return price.toString(4);
}

namespace {

bool samePrices(const BillPeriod &a, const BillPeriod &b)
{
    return groupingPriceText(a.price) == groupingPriceText(b.price)
        && groupingPriceText(a.pwdj) == groupingPriceText(b.pwdj)
        && groupingPriceText(a.wwfdj) == groupingPriceText(b.wwfdj)
        && groupingPriceText(a.qt1) == groupingPriceText(b.qt1);
}

} // namespace

int receiptGroupSize(const QList<BillPeriod> &periods, bool merge)
{
    if (periods.isEmpty())
        return 0;
    if (!merge)
        return 1;
    int n = 1;
    // Comparing neighbours is enough: equal texts chain back to the head, so the whole group
    // shares one set of prices.
    while (n < periods.size() && periods[n].code == periods[0].code && samePrices(periods[n - 1], periods[n]))
        ++n;
    return n;
}

} // namespace tapbill
