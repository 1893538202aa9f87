/*
 * Gathers customers and their unpaid bills in memory for payment, works out the late fees and
 * keeps the amounts in step at three levels: period, customer and grand total. lookup() is the way
 * in: it reads, checks and computes first and appends to the lists only when nothing failed. Later
 * operations change the periods, bring the customer's sums in line, then run splitPrepayment() and
 * recomputeTotals() in that order. setPeriodLateFee() and zeroPeriodLateFees() leave the upper
 * levels behind until settleLateFees(), as takePaidPeriods() does until recomputeAfterPayment().
 */
#include "charging/services/counter_model.h"

#include "charging/rules/late_fee.h"
#include "charging/rules/receipt_documents.h"
#include "charging/rules/sewage_split.h"
#include "charging/services/bill_periods.h"
#include "core/rules/customer_code.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dialect.h"

#include <QMap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tapbill {

QString customerMissingText()
{
    return u"此编号用户资料不存在！"_s;
}

QString customerListedText()
{
    return u"此编号已输入！"_s;
}

QString noArrearsText()
{
    return u"此编号无欠交水费！"_s;
}

QString notAtCounterText(const QString &code, const QString &way)
{
    // A blank way gives the wording that no payment method is set; otherwise the way is quoted.
    const QString how = way.trimmed().isEmpty() ? u"没有设定交费方式"_s : u"的水费交费方式为“"_s + way.trimmed() + u"”"_s;
    return u"编号"_s + code + how + u"，不能在营业厅收款，收费打单已停用；请按“取消”后重新输入！"_s;
}

namespace {

// readCustomer() takes these columns by position, so both must change together. The look-up tables
// are LEFT JOINed so that a customer whose class, state or cycle code has no match is still found.
const QString kArchiveRow =
    u"SELECT j.code, j.hm, j.dz, j.phone, j.sbztbh, j.xtl, j.hand, j.yslb, j.pwlb, j.cbzq, j.sbxh, j.jffs, "
    u"j.yhzh, j.qtsf1bz, j.cbrq, j.dtbj, j.fkbz, j.jtdtbj, j.bs, j.lb, r.yhlb, s.ztmc, p.a2, z.e02 "
    u"FROM jmda j LEFT JOIN rate r ON r.yslb = j.yslb LEFT JOIN sbzt s ON s.ztbh = j.sbztbh "
    u"LEFT JOIN pwlb p ON p.a1 = j.pwlb LEFT JOIN cbzq z ON z.e01 = j.cbzq WHERE j.code = :code"_s;

CounterCustomer readCustomer(const QSqlQuery &q)
{
    CounterCustomer c;
    int i = 0;
    // Each call takes the next column and moves the index on; the date, flag and number columns
    // below advance the same index, so the assignments must stay in this order.
    const auto text = [&q, &i] { return q.value(i++).toString(); };
    c.code = text();
    c.hm = text();
    c.dz = text();
    c.phone = text();
    c.sbztbh = text();
    c.xtl = text();
    c.hand = text();
    c.yslb = text();
    c.pwlb = text();
    c.cbzq = text();
    c.sbxh = text();
    c.jffs = text();
    c.yhzh = text();
    c.qtsf1bz = text();
    c.cbrq = Database::readDate(q.value(i++));
    c.dtbj = q.value(i++).toInt() != 0;
    c.fkbz = q.value(i++).toInt() != 0;
    c.jtdtbj = q.value(i++).toInt() != 0;
    c.bs = Money::fromVariant(q.value(i++));
    c.lb = q.value(i++).toInt();
    c.Tyhlb = text();
    c.Tsbzt = text();
    c.Tpwlb = text();
    c.Tccbzq = text();
    return c;
}

// The exempt days per reading month: every row of cnjts from the earliest reading month on, read once;
// a bill counts the rows of its own reading month and later.
class ExemptDays
{
public:
    // Rows are appended, so one object serves one read.
    bool read(Database &db, const QString &fromMonth)
    {
        QSqlQuery q;
        if (!db.exec(u"SELECT cny, ts FROM cnjts WHERE cny >= :cny"_s, {{u"cny"_s, fromMonth}}, &q))
            return false;
        while (q.next())
            m_days.append({q.value(0).toString(), q.value(1).toLongLong()});
        return true;
    }
    // The days of the rows whose month is `month` or later (as text); a bill without a reading date
    // counts every row, as an empty month always did.
    int from(const QString &month) const
    {
        qint64 sum = 0;
        // With rows 202401 of 3 days and 202402 of 2, a bill read in 202402 counts 2 days and one
        // read in 202401 counts 5.
        for (const auto &row : m_days)
            if (row.first >= month)
                sum += row.second;
        return int(sum);
    }

private:
    QList<QPair<QString, qint64>> m_days;
};

// The fixed width of yyyyMM makes text order the same as date order, which the comparisons of
// months rely on.
QString readingMonth(const QDate &cbrq)
{
    return cbrq.isValid() ? cbrq.toString(u"yyyyMM"_s) : QString();
}

} // namespace

CounterModel::CounterModel(Database *db)
    : m_db(db)
{
}

// Without a database of its own the model needs Database::current() to exist whenever it reads.
Database &CounterModel::db() const
{
    return m_db ? *m_db : *Database::current();
}

// Stops at the first failure. The flags are cleared beforehand, so the next lookup knows what is
// still to be read. Customers already gathered are not touched.
QString CounterModel::open()
{
    m_openingParameters.reset();
    m_parametersRead = false;
    m_countersRead = false;
    if (!readOpeningParameters())
        return db().error().text;
    if (!reloadOperatorCounters())
        return db().error().text;
    return {};
}

bool CounterModel::readOpeningParameters()
{
    QSqlQuery q;
    if (!db().exec(u"SELECT a1, a2, a3, a5, bj FROM cnjrq LIMIT 1"_s, {}, &q))
        return false;
    m_openingParameters.reset();
    if (q.next()) {
        LateFeeParameters p;
        p.a1 = q.value(0).toString();
        p.a2 = Money::fromVariant(q.value(1));
        p.a3 = q.value(2).toInt();
        p.a5 = Money::fromVariant(q.value(3));
        p.bj = q.value(4).toInt() != 0;
        m_openingParameters = p;
    }
    // Set even when no row came back: lookups then report unusable parameters, and the opening
    // values are not read again until the next open().
    m_parametersRead = true;
    return true;
}

bool CounterModel::reloadOperatorCounters()
{
    const Checked<OperatorCounters> c = readOperatorCounters(db(), m_settings.operatorCode);
    if (!c)
        return false;
    // Assigned only after a good read, so a failure leaves the former counters in place.
    m_operator = *c;
    m_countersRead = true;
    return true;
}

CounterModel::LookupResult CounterModel::fail(LookupOutcome outcome, const QString &code, const QString &message) const
{
    return {outcome, code, message};
}

CounterModel::LookupResult CounterModel::lookup(const QString &number)
{
    if (number.trimmed().isEmpty())
        return {};
    const QString code = CodeZeroPad(number, m_settings.codelen, m_settings.lauto);
    Database &d = db();
    // Counters the database could not give yet would number receipts from 0; once read, a failed
    // re-read keeps them.
    if (!reloadOperatorCounters() && !m_countersRead && d.error().isSet())
        return fail(LookupOutcome::Failed, code, d.error().text);

    QSqlQuery archive;
    if (!d.exec(kArchiveRow, {{u"code"_s, code}}, &archive))
        return fail(LookupOutcome::Failed, code, d.error().text);
    if (!archive.next())
        return fail(LookupOutcome::NotFound, code, customerMissingText());
    CounterCustomer customer = readCustomer(archive);
    // Compared by the code as the archive stores it, which is what the lists hold, not by the
    // number typed.
    if (customerIndex(customer.code) >= 0)
        return fail(LookupOutcome::AlreadyListed, code, customerListedText());

    // The periods are numbered (qs) and printed on the receipt in this order.
    const Dialect &dialect = d.dialect();
    // cb.id settles ties, so that bills of the same month and reading date keep a fixed order and
    // with it a fixed number.
    QSqlQuery bills;
    if (!d.exec(billPeriodSelect() + u" WHERE cb.code = :code AND cb.yjbz = '0' ORDER BY "_s
                    + dialect.orderByNullsLowest({u"cb.cyear"_s, u"cb.cmonth"_s, u"cb.cbrq"_s}) + u", cb.id"_s,
                {{u"code"_s, customer.code}}, &bills))
        return fail(LookupOutcome::Failed, code, d.error().text);
    QList<BillPeriod> added;
    // Runs index for index with `added`; the loop that computes the fees pairs the two by i.
    QList<std::optional<SewageClassSplit>> classes;
    QString earliestMonth;
    // The flag is needed because the empty month of a bill without a reading date is itself the
    // lowest value and cannot also mean that no bill was seen yet.
    bool first = true;
    while (bills.next()) {
        added.append(readBillPeriod(bills));
        classes.append(readSewageClass(bills));
        const QString month = readingMonth(added.last().cbrq);
        if (first || month < earliestMonth)
            earliestMonth = month;
        first = false;
    }
    if (added.isEmpty())
        return fail(LookupOutcome::NoArrears, code, noArrearsText());

    // The day and months of the parameter row as they stand now; the rate and minimum as read when the
    // counter opened, or now when the opening could not read them.
    if (!m_parametersRead && !readOpeningParameters())
        return fail(LookupOutcome::Failed, code, d.error().text);
    QSqlQuery row;
    if (!d.exec(u"SELECT a1, a3 FROM cnjrq LIMIT 1"_s, {}, &row))
        return fail(LookupOutcome::Failed, code, d.error().text);
    if (!row.next() || !m_openingParameters)
        return fail(LookupOutcome::BadParameters, code, lateFeeParameterErrorText());
    // A copy, so that the day and months read now do not alter the values kept from the opening.
    LateFeeParameters parameters = *m_openingParameters;
    parameters.a1 = row.value(0).toString();
    parameters.a3 = row.value(1).toInt();
    if (!parameters.isUsable())
        return fail(LookupOutcome::BadParameters, code, lateFeeParameterErrorText());

    // Reading from the earliest month on covers all the bills with one query; from() then narrows
    // the rows for each bill.
    ExemptDays exempt;
    if (!exempt.read(d, earliestMonth))
        return fail(LookupOutcome::Failed, code, d.error().text);

    // Taken once before the loop, so that the customer's bills all run to the same day even when
    // midnight passes meanwhile.
    const QDate asOf = m_settings.asOf.isValid() ? m_settings.asOf : Clock::today();
    QString notice; // why the list cannot be charged here, from the first bill paid another way
    for (int i = 0; i < added.size(); ++i) {
        BillPeriod &p = added[i];
        p.qs = i + 1;
        p.dz = customer.dz;
        p.qt1bz = customer.qtsf1bz;
        // One such bill is enough to block printing, yet the customer is still added with all his
        // unpaid bills. The notice names the way, or gives its code when the name is blank.
        if (p.jffs != u"2" && notice.isEmpty())
            notice = notAtCounterText(customer.code, p.cjffs.trimmed().isEmpty() ? p.jffs : p.cjffs.trimmed());
        p.split = SplitSewageFee({Money::fromYuan(p.sysl), p.pwdj, p.pwje, p.cbrq}, classes[i]);
        // Built from the late-fee values stored with the bill, before the results overwrite them
        // below. The fields go in by position.
        const LateFeeBill bill{p.cyear, p.cmonth, p.cbrq, p.sfje, p.pwje, p.wwf, p.qt1, p.cnj, p.cnjts, p.cnje, p.zje};
        const Checked<LateFeeResult> fee = lateFeeForBill(bill, parameters, m_settings.lateFeeRounding,
                                                          LateFeePolicy::counter(), asOf,
                                                          exempt.from(readingMonth(p.cbrq)));
        if (!fee)
            return fail(LookupOutcome::BadParameters, code, fee.error());
        p.cnjts = fee->cnjts;
        p.cnje = fee->cnje;
        p.zje = fee->zje;
        // Starting values only: splitPrepayment() sets both again once the customer is listed.
        p.syqj = Money();
        p.sjje = p.zje;
    }

    // With a zero balance splitPrepayment() leaves bcyc at its initial zero, so the customer's
    // whole total falls due as bcje.
    customer.qkje = Money();
    customer.jtys = added.last().usesUpperTiers();
    m_customers.append(customer);
    m_periods.append(added);
    // Needs the periods in m_periods already, since the customer's sums are taken from there.
    recomputeCustomer(m_customers.last());
    if (!notice.isEmpty())
        m_printingBlocked = true;
    // The split comes first: the totals add up the customers' bcyc and bcje, which it sets.
    splitPrepayment();
    recomputeTotals();
    return {LookupOutcome::Added, code, {}, notice};
}

int CounterModel::customerIndex(const QString &code) const
{
    for (int i = 0; i < m_customers.size(); ++i)
        if (m_customers[i].code == code)
            return i;
    return -1;
}

QList<int> CounterModel::periodIndexes(const QString &code) const
{
    QList<int> list;
    for (int i = 0; i < m_periods.size(); ++i)
        if (m_periods[i].code == code)
            list.append(i);
    return list;
}

// Starts from zero, so that repeated calls do not count a period twice. The prepayment fields are
// left alone, so callers must run splitPrepayment() afterwards.
void CounterModel::recomputeCustomer(CounterCustomer &c) const
{
    c.sfje = c.pwje = c.wwf = c.qt1 = c.cnje = c.zje = Money();
    c.qfqs = 0;
    for (const BillPeriod &p : m_periods) {
        if (p.code != c.code)
            continue;
        c.sfje += p.sfje;
        c.pwje += p.pwje;
        c.wwf += p.wwf;
        c.qt1 += p.qt1;
        c.cnje += p.cnje;
        c.zje += p.zje;
        ++c.qfqs;
    }
}

// The late-fee parameters and the operator's counters stay, so the next lookup works without
// another open().
void CounterModel::clear()
{
    m_customers.clear();
    m_periods.clear();
    m_totals = {};
    m_printingBlocked = false;
}

void CounterModel::removeCustomer(const QString &code)
{
    const int i = customerIndex(code);
    if (i < 0)
        return;
    m_customers.removeAt(i);
    // The other customers' sums cover only their own periods, so none of them has to be rebuilt.
    m_periods.removeIf([&code](const BillPeriod &p) { return p.code == code; });
    splitPrepayment();
    recomputeTotals();
}

// Periods dropped here come back only through a new lookup, after the customer has left the list.
bool CounterModel::setPeriodsToCharge(const QString &code, int sfqs)
{
    const int i = customerIndex(code);
    if (i < 0)
        return false;
    CounterCustomer &c = m_customers[i];
    c.sfqs = sfqs;
    if (sfqs <= 0 || sfqs > c.qfqs)
        return false;
    // Goes backwards so that a removal does not shift the entries still to visit. With periods
    // numbered 1 to 4 and sfqs 2, numbers 4 and 3 go and qfqs falls from 4 to 2.
    for (int k = int(m_periods.size()) - 1; k >= 0; --k) {
        const BillPeriod &p = m_periods[k];
        if (p.code != code || p.qs <= sfqs)
            continue;
        // `p` refers into the list, so its amounts must be subtracted before removeAt() takes the
        // entry away.
        c.sfje -= p.sfje;
        c.pwje -= p.pwje;
        c.wwf -= p.wwf;
        c.qt1 -= p.qt1;
        c.cnje -= p.cnje;
        c.zje -= p.zje;
        --c.qfqs;
        m_periods.removeAt(k);
    }
    splitPrepayment();
    recomputeTotals();
    return true;
}

// The index runs through m_periods across all customers, as periodIndexes() gives it; one out of
// range is ignored. The total is rebuilt from fees(), so typing again does not add up: with fees
// of 80, a late fee of 3 and then 5 gives 85.
void CounterModel::setPeriodLateFee(int periodIndex, Money fee)
{
    if (periodIndex < 0 || periodIndex >= m_periods.size())
        return;
    BillPeriod &p = m_periods[periodIndex];
    p.cnje = fee;
    p.zje = p.fees() + fee;
}

// Changes the periods only; settleLateFees() has to follow, whereas cancelLateFees() brings every
// level in line by itself.
void CounterModel::zeroPeriodLateFees(const QString &code)
{
    for (BillPeriod &p : m_periods)
        if (p.code == code) {
            p.cnje = Money();
            p.zje = p.fees();
        }
}

void CounterModel::settleLateFees(const QString &code)
{
    const int i = customerIndex(code);
    if (i < 0)
        return;
    CounterCustomer &c = m_customers[i];
    c.cnje = Money();
    for (const BillPeriod &p : m_periods)
        if (p.code == code)
            c.cnje += p.cnje;
    // The other four sums are used as they stand, because editing late fees does not change them.
    c.zje = c.sfje + c.pwje + c.cnje + c.wwf + c.qt1;
    recomputeTotals();
    // The split needs the new c.zje and changes bcyc and bcje in turn, so the totals are taken
    // again after it.
    splitPrepayment();
    recomputeTotals();
}

void CounterModel::cancelLateFees(const QString &code)
{
    const int i = customerIndex(code);
    if (i < 0)
        return;
    CounterCustomer &c = m_customers[i];
    // The fee has to leave the total before it is zeroed: 103 with a late fee of 3 becomes 100. In
    // the reverse order nothing would be subtracted. The same holds for the periods below.
    c.zje -= c.cnje;
    c.cnje = Money();
    for (BillPeriod &p : m_periods)
        if (p.code == code) {
            p.zje -= p.cnje;
            p.cnje = Money();
        }
    splitPrepayment();
    recomputeTotals();
}

// Uses the balance up on the customer's periods in list order. With qkje 50 and periods of 30 and
// 40, bcyc is 50 and bcje 20; the first period takes 30 and owes 0, the second takes the remaining
// 20 and owes 20, so the sjje add up to bcje.
void CounterModel::splitPrepayment()
{
    for (CounterCustomer &c : m_customers) {
        if (!c.qkje.isZero())
            c.bcyc = std::min(c.qkje, c.zje);
        c.bcje = c.zje - c.bcyc;
        Money left = c.bcyc;
        for (BillPeriod &p : m_periods) {
            if (p.code != c.code)
                continue;
            p.syqj = std::min(p.zje, left);
            left -= p.syqj;
            p.sjje = p.zje - p.syqj;
        }
    }
}

// Fees are summed from the periods, but bcyc and bcje from the customers, so these two are only as
// fresh as the last splitPrepayment().
void CounterModel::recomputeTotals()
{
    CounterTotals t;
    for (const BillPeriod &p : m_periods) {
        t.sfje += p.sfje;
        t.cnje += p.cnje;
        t.pwje += p.pwje;
        t.wwf += p.wwf + p.qt1;
        t.zje += p.zje;
    }
    for (const CounterCustomer &c : m_customers) {
        t.bcyc += c.bcyc;
        t.bcje += c.bcje;
    }
    m_totals = t;
}

// Names one customer, while the count and the amount are those of the whole list; an index outside
// the list leaves the name empty.
QString CounterModel::displayText(int customerIndex) const
{
    const QString name = customerIndex >= 0 && customerIndex < m_customers.size()
        ? m_customers[customerIndex].hm.trimmed()
        : QString();
    return u"共:"_s + QString::number(m_customers.size()) + u"户           户名:"_s + name + u" 金额:"_s
        + m_totals.zje.toShortestString() + u"元~"_s;
}

// Takes periods from the head whichever customer they belong to, so they must have been paid in
// list order. A count beyond the list takes them all.
void CounterModel::takePaidPeriods(int count)
{
    const int n = std::min<int>(count, int(m_periods.size()));
    m_periods.remove(0, n);
}

void CounterModel::recomputeAfterPayment()
{
    // Returning before recomputeTotals() is what keeps the amounts just taken in m_totals.
    if (m_periods.isEmpty()) {
        m_customers.clear();
        return;
    }
    // Must run before customers are dropped: until then qfqs still counts the periods already
    // paid.
    for (CounterCustomer &c : m_customers)
        recomputeCustomer(c);
    m_customers.removeIf([](const CounterCustomer &c) { return c.qfqs == 0; });
    splitPrepayment();
    recomputeTotals();
}

} // namespace tapbill
