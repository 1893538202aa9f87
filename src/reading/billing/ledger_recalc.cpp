/*
 * Connects a window's bill list with the bill computation. attach() puts a BillRowAdapter on the
 * list, and the look-ups it makes during a reaction are answered here: class prices and ratios
 * from lists the window supplied, tier schemes and month days from queries cached by month. The
 * look-ups are bound to this object, so detach() has to take the handlers off before the object
 * goes. The slot through which a window hands its ledger to the windows it opens is kept here too.
 */
#include "reading/billing/ledger_recalc.h"

#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "reading/billing/bill_ledger.h"

using namespace Qt::StringLiterals;

namespace tapbill {

BillLedger *&BillLedger::slot()
{
    // Returned by reference so that BillLedgerHandover can replace the pointer and later put the
    // previous one back; nested handovers thus unwind in order.
    static BillLedger *current = nullptr;
    return current;
}

BillLedger *BillLedger::handedOver()
{
    return slot();
}

BillRules ledgerRules(LedgerKind kind)
{
    switch (kind) {
    case LedgerKind::Unpaid: return BillRules::unpaidLedger();
    case LedgerKind::Paid:
    case LedgerKind::Invoice: return BillRules::paidLedger();
    case LedgerKind::Continuous: return BillRules::continuousLedger();
    case LedgerKind::ReadingGrid: return BillRules::readingGrid();
    }
    return BillRules::unpaidLedger();
}

namespace {

// The value of `result` in the row of `list` whose `key` is `code` (trailing blanks dropped).
std::optional<Money> classValue(DataSet *list, const QString &key, QStringView code, const QString &result)
{
    if (!list || !list->isActive() || code.trimmed().isEmpty())
        return std::nullopt;
    const QString wanted = code.trimmed().toString();
    for (int row = 0; row < list->recordCount(); ++row) {
        if (list->valueAt(row, key).toString().trimmed() != wanted)
            continue;
        const QVariant v = list->valueAt(row, result);
        // A listed class with an empty value gives 0, which is then used as its price. A class
        // that is not listed gives nothing, and the row keeps its price.
        return Money::fromVariant(v.isNull() ? QVariant(0) : v);
    }
    return std::nullopt;
}

} // namespace

LedgerRecalc::LedgerRecalc(LedgerKind kind, LedgerClassLists lists, Database *db)
    : m_kind(kind)
    , m_rules(ledgerRules(kind))
    , m_lists(lists)
    , m_db(db)
{
}

LedgerRecalc::~LedgerRecalc()
{
    // The handlers on the bill list hold look-ups that capture this object. The list must still
    // exist here, since they are removed through it.
    detach();
}

Database *LedgerRecalc::database() const
{
    return m_db ? m_db : Database::current();
}

BillRowContext LedgerRecalc::context()
{
    // No reading date is supplied, so the row's own `cbrq` counts. m_report is tested at the time
    // of the call, so a report set after attach() is used too.
    BillRowContext c;
    c.rounding = m_rounding;
    c.tiers = [this](QStringView jtbh) { return tiersFor(jtbh); };
    c.monthDays = [this](int year, int month) { return monthDays(year, month); };
    c.sewageRatio = [this](QStringView pwlb) { return classValue(m_lists.pwlb, u"a1"_s, pwlb, u"a5"_s); };
    c.waterPrice = [this](QStringView yslb) { return classValue(m_lists.rate, u"lb"_s, yslb, u"price"_s); };
    c.sewagePrice = [this](QStringView pwlb) { return classValue(m_lists.pwlb, u"a1"_s, pwlb, u"a3"_s); };
    c.sanitationPrice = [this](QStringView wwflb) { return classValue(m_lists.wwflb, u"bh"_s, wwflb, u"dj"_s); };
    c.report = [this](BillIssues issues) {
        if (m_report)
            m_report(issues);
    };
    return c;
}

void LedgerRecalc::setRounding(const RoundingPair &rounding)
{
    m_rounding = rounding;
    // The adapter holds the context it was made with.
    if (m_bills) {
        DataSet *bills = m_bills;
        attach(*bills);
    }
}

void LedgerRecalc::attach(DataSet &bills)
{
    // Takes the handlers off the former list. It also clears m_bills, so the new list can be set
    // only afterwards.
    detach();
    m_bills = &bills;
    m_adapter = std::make_unique<BillRowAdapter>(bills, m_rules, context());
    m_adapter->install();
}

void LedgerRecalc::detach()
{
    if (m_adapter && m_bills)
        m_adapter->uninstall();
    m_adapter.reset();
    m_bills = nullptr;
}

bool LedgerRecalc::reloadTiers()
{
    // Emptied before the queries: if one fails, look-ups meet an empty catalogue, and
    // m_tiersLoaded stays false so that the next look-up tries again.
    m_tiers.clear();
    m_tiersLoaded = false;
    m_days.reset();
    m_daysYear = m_daysMonth = 0;
    DataSet schemes(u"select * from jtlb order by bh"_s);
    DataSet steps(u"select * from jtbhs order by bh, jb"_s);
    schemes.setDatabase(database());
    steps.setDatabase(database());
    if (!schemes.open()) {
        m_error = schemes.lastError();
        return false;
    }
    if (!steps.open()) {
        m_error = steps.lastError();
        return false;
    }
    const auto money = [](const DataSet &ds, int row, const QString &field) {
        const QVariant v = ds.valueAt(row, field);
        return v.isNull() ? Money() : Money::fromVariant(v);
    };
    for (int row = 0; row < schemes.recordCount(); ++row) {
        TierScheme s;
        s.bh = schemes.valueAt(row, u"bh"_s).toString().trimmed();
        s.rs = money(schemes, row, u"rs"_s);
        s.sl = money(schemes, row, u"sl"_s);
        m_tiers.addScheme(s);
    }
    for (int row = 0; row < steps.recordCount(); ++row) {
        TierStep s;
        s.bh = steps.valueAt(row, u"bh"_s).toString().trimmed();
        s.jb = int(money(steps, row, u"jb"_s).toDouble());
        s.st = money(steps, row, u"st"_s);
        s.ed = money(steps, row, u"ed"_s);
        s.bl = money(steps, row, u"bl"_s);
        m_tiers.addStep(s);
    }
    m_tiersLoaded = true;
    m_error.clear();
    return true;
}

TierLookup LedgerRecalc::tiersFor(QStringView jtbh)
{
    // The steps are read afresh for a bill of another month than the last one.
    const QDate date = m_bills ? m_bills->value(u"cbrq"_s).toDate() : QDate();
    const int year = date.isValid() ? date.year() : 0;
    const int month = date.isValid() ? date.month() : 0;
    // Bills of 2024-03-05 and 2024-03-20 share one load; one of 2024-04-01 causes another. A row
    // without a valid date counts as year 0, month 0.
    if (!m_tiersLoaded || year != m_tiersYear || month != m_tiersMonth) {
        if (reloadTiers()) {
            m_tiersYear = year;
            m_tiersMonth = month;
        }
    }
    return m_tiers.lookup(jtbh);
}

std::optional<ReadingMonthDays> LedgerRecalc::monthDays(int year, int month)
{
    // The answer that a month has no usable row is remembered as well, so repeated reactions on
    // such a month do not query again.
    if (year == m_daysYear && month == m_daysMonth)
        return m_days;
    DataSet days(u"select * from cbts where cyear = :cyear and cmonth = :cmonth"_s);
    days.setDatabase(database());
    days.setParam(u"cyear"_s, year);
    days.setParam(u"cmonth"_s, month);
    m_days.reset();
    if (!days.open()) {
        m_error = days.lastError();
        return std::nullopt;
    }
    m_daysYear = year;
    m_daysMonth = month;
    if (!days.isEmpty()) {
        ReadingMonthDays d;
        d.yts = int(Money::fromVariant(days.value(u"yts"_s)).toDouble());
        d.cbts = int(Money::fromVariant(days.value(u"cbts"_s)).toDouble());
        // A month of no days scales nothing.
        if (d.scales())
            m_days = d;
    }
    return m_days;
}

BillIssues LedgerRecalc::RecalcWaterFee()
{
    // Without an attached list nothing is computed and m_error stays. Otherwise the adapter works
    // on the list's current row, which must be editing.
    if (!m_adapter)
        return {};
    const BillIssues issues = m_adapter->recomputeWaterFee();
    m_error = m_adapter->lastError();
    return issues;
}

BillIssues LedgerRecalc::RecalcSewageFee()
{
    if (!m_adapter)
        return {};
    const BillIssues issues = m_adapter->recomputeSewageFee();
    m_error = m_adapter->lastError();
    return issues;
}

} // namespace tapbill
