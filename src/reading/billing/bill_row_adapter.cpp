/*
 * Recomputes a bill row when one of its columns changes. triggerOf() maps the changed column,
 * under the rules in force, to the point in the chain of volumes, fees and total where work has to
 * start. runGuarded() then checks that the data set is editing, builds a Reaction, which takes a
 * snapshot of the record, and runs the steps from that point, storing results as they come. Field
 * handlers and direct calls share one BillRowAdapterState: its `writing` flag keeps stored results
 * from starting further reactions, and its `error` holds the first failed assignment.
 */
#include "reading/billing/bill_row_adapter.h"

#include "platform/data/dataset.h"

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// What a field change starts.
enum class Trigger {
    None,
    Reading,         // the whole chain
    EntryVolume,     // manual entry: `ysds`, `jbxf`, `jmsy` give `sysl`
    LedgerVolume,    // unpaid ledger: `ysds`, `jmsy` give `sysl` when either is not 0
    LedgerMinimum,   // unpaid ledger: `jbxf` gives `sysl` by the minimum test
    BilledVolume,    // tiers and fees, sewage fee, total
    WaterFee,        // tiers and fees, total
    SewageFee,       // sewage fee, total
    Total,
    WaterClass,      // `yslb` gives `price`
    SewageClass,     // `pwlb` gives `pwdj`
    SanitationClass, // `wwflb` gives `wwfdj`
};

// Picks the earliest step the field feeds, so that the steps after it run too. The two readings,
// `sysl` and the three fee amounts react under any rules; the other fields need their reaction
// flag. `PWDJ` gives SewageFee when SewagePrice is set and None when it is not.
Trigger triggerOf(const BillRules &rules, const QString &field)
{
    const QString f = field.toLower();
    const BillReactions r = rules.reactions;
    if (f == u"syxzds" || f == u"byxzds")
        return Trigger::Reading;
    if (f == u"sysl")
        return Trigger::BilledVolume;
    // A fee typed by hand is kept: only the total follows, since the fee steps would overwrite the
    // typed amount.
    if (f == u"sfje" || f == u"pwje" || f == u"wwf")
        return Trigger::Total;
    if (r.testFlag(BillReaction::VolumeAdjustment) && (f == u"ysds" || f == u"jmsy" || f == u"jbxf")) {
        // Manual entry puts the three fields into one formula, whichever of them changed. Under
        // the other volume rules `jbxf` goes through the minimum test, which also needs the two
        // readings.
        if (rules.volume == VolumeRule::RollOverAndMinimum)
            return Trigger::EntryVolume;
        return f == u"jbxf" ? Trigger::LedgerMinimum : Trigger::LedgerVolume;
    }
    if ((r.testFlag(BillReaction::WaterPrice) && f == u"price") || (r.testFlag(BillReaction::Persons) && f == u"rs")
        || (r.testFlag(BillReaction::SanitationPrice) && f == u"wwfdj"))
        return Trigger::WaterFee;
    if (r.testFlag(BillReaction::SewagePrice) && f == u"pwdj")
        return Trigger::SewageFee;
    if (r.testFlag(BillReaction::ClassPrices)) {
        if (f == u"yslb")
            return Trigger::WaterClass;
        if (f == u"pwlb")
            return Trigger::SewageClass;
        if (f == u"wwflb")
            return Trigger::SanitationClass;
    }
    if ((r.testFlag(BillReaction::FixedSanitation) && f == u"qt1")
        || (r.testFlag(BillReaction::LateFeeAndFine) && (f == u"cnje" || f == u"wzhk")))
        return Trigger::Total;
    return Trigger::None;
}

// Every field that can react under some rules, in the order reactingFields() lists them.
const QStringList &candidateFields()
{
    // install() and uninstall() reach only the fields named here. A field that triggerOf() maps
    // but this list lacks would still answer react(), yet get no handler.
    static const QStringList fields = {u"syxzds"_s, u"byxzds"_s, u"ysds"_s,  u"jbxf"_s, u"jmsy"_s, u"sysl"_s,
                                       u"yslb"_s,   u"price"_s,  u"rs"_s,    u"wwflb"_s, u"wwfdj"_s, u"pwlb"_s,
                                       u"pwdj"_s,   u"sfje"_s,   u"pwje"_s,  u"wwf"_s,  u"qt1"_s,  u"cnje"_s,
                                       u"wzhk"_s};
    return fields;
}

} // namespace

struct BillRowAdapterState
{
    BillRules rules;
    BillRowContext context;
    bool writing = false; // the adapter's own assignments start no reaction of it
    QString error;
};

namespace {

// One reaction on the current record: the inputs and computed columns read from it, the steps run, and
// each column a step reaches assigned as soon as the step has computed it.
class Reaction
{
public:
    // The record is read once, here. Later steps work on m_in and m_row, so a step that changes an
    // input must update the copy as well as the field, as classPrice() does.
    Reaction(BillRowAdapterState &state, DataSet &dataSet) : m_state(state), m_ds(dataSet) { read(); }

    BillIssues run(Trigger trigger)
    {
        switch (trigger) {
        case Trigger::None:
            return {};
        case Trigger::Reading:
            return readings();
        case Trigger::EntryVolume:
            if (!hasCustomer())
                return {};
            m_row.sysl = entryBilledVolume(m_row.ysds, m_row.jbxf, m_in.jmsy);
            store(u"sysl"_s, m_row.sysl);
            return billedVolume();
        case Trigger::LedgerVolume: {
            const std::optional<Money> sysl = ledgerBilledVolume(m_row.ysds, m_in.jmsy);
            // No result means the row keeps its `sysl` and no fee is recomputed.
            if (!sysl)
                return {};
            m_row.sysl = *sysl;
            store(u"sysl"_s, m_row.sysl);
            return billedVolume();
        }
        case Trigger::LedgerMinimum: {
            // Empty readings count as 0 here and are not written back. With 120 before and 150
            // now, the minimum test gets a difference of 30. A negative reading ends the reaction
            // before `sysl` is touched.
            const Money previous = m_in.syxzds.value_or(Money());
            const Money current = m_in.byxzds.value_or(Money());
            if (previous.isNegative() || current.isNegative())
                return BillIssue::NegativeReading;
            m_row.sysl = ledgerMinimumVolume(m_row.ysds, m_row.jbxf, current - previous);
            store(u"sysl"_s, m_row.sysl);
            return billedVolume();
        }
        case Trigger::BilledVolume:
            return billedVolume();
        case Trigger::WaterFee:
            return waterFee();
        case Trigger::SewageFee:
            return sewageFee();
        case Trigger::Total:
            total();
            return {};
        case Trigger::WaterClass:
            return classPrice(m_state.context.waterPrice, u"yslb"_s, u"price"_s, BillReaction::WaterPrice);
        case Trigger::SewageClass:
            return classPrice(m_state.context.sewagePrice, u"pwlb"_s, u"pwdj"_s, BillReaction::SewagePrice);
        case Trigger::SanitationClass:
            return classPrice(m_state.context.sanitationPrice, u"wwflb"_s, u"wwfdj"_s, BillReaction::SanitationPrice);
        }
        return {};
    }

    BillIssues waterFee()
    {
        const BillIssues issues = tiersAndFees();
        if (m_feeReached)
            total();
        return issues;
    }

    BillIssues sewageFee()
    {
        const BillIssues issues = sewageOnly();
        if (m_feeReached)
            total();
        return issues;
    }

private:
    Field *field(const QString &name) const { return m_ds.field(name); }

    // Keeps an empty or missing column apart from 0. Without a `price`, `sfje` is not assigned at
    // all, while a price of 0 still lets it be stored.
    std::optional<Money> optionalMoney(const QString &name) const
    {
        const Field *f = field(name);
        if (!f || f->isNull())
            return std::nullopt;
        return f->asMoney();
    }
    Money money(const QString &name) const { return optionalMoney(name).value_or(Money()); }
    QString text(const QString &name) const
    {
        const Field *f = field(name);
        return f ? f->asString() : QString();
    }

    void read()
    {
        const BillRowContext &c = m_state.context;
        m_in.syxzds = optionalMoney(u"syxzds"_s);
        m_in.byxzds = optionalMoney(u"byxzds"_s);
        m_in.jmsy = money(u"jmsy"_s);
        m_in.price = optionalMoney(u"price"_s);
        const Field *jtbj = field(u"jtbj"_s);
        m_in.jtbj = jtbj && jtbj->asBoolean();
        m_in.rs = money(u"rs"_s);
        if (const Field *f = field(u"scbrq"_s))
            m_in.scbrq = f->asDateTime();
        // A reading date supplied by the window wins over the row's `cbrq`, even when it is
        // invalid.
        if (c.readingDate)
            m_in.cbrq = c.readingDate();
        else if (const Field *f = field(u"cbrq"_s))
            m_in.cbrq = f->asDateTime();
        m_in.pwdj = optionalMoney(u"pwdj"_s);
        m_in.wwfdj = money(u"wwfdj"_s);
        m_in.qt1 = money(u"qt1"_s);
        m_in.cnje = money(u"cnje"_s);
        m_in.wzhk = money(u"wzhk"_s);
        m_in.rounding = c.rounding;

        m_row.ysds = money(u"ysds"_s);
        m_row.jbxf = money(u"jbxf"_s);
        m_row.sysl = money(u"sysl"_s);
        m_row.bs = money(u"bs"_s);
        m_row.j1sl = money(u"j1sl"_s);
        m_row.j1bl = money(u"j1bl"_s);
        m_row.j2sl = money(u"j2sl"_s);
        m_row.j2bl = money(u"j2bl"_s);
        m_row.j3sl = money(u"j3sl"_s);
        m_row.j3bl = money(u"j3bl"_s);
        m_row.sfje = money(u"sfje"_s);
        m_row.pwje = money(u"pwje"_s);
        m_row.wwf = money(u"wwf"_s);
        m_row.zje = money(u"zje"_s);
    }

    // What the window's look-ups give, asked for only by the steps that read it.
    void lookUpMeter()
    {
        const BillRowContext &c = m_state.context;
        if (m_state.rules.volume != VolumeRule::RollOverAndMinimum || !c.meter)
            return;
        const MeterTerms meter = c.meter();
        m_in.kdjxz = meter.kdjxz;
        m_in.minimumVolume = meter.minimumVolume;
        m_in.jtdtbj = meter.jtdtbj;
    }
    void lookUpTiers()
    {
        const BillRowContext &c = m_state.context;
        const BillRules &rules = m_state.rules;
        // At most one look-up is made per Reaction, and none for a row whose `jtbj` is not set;
        // m_in.tiers then keeps its default.
        if (!m_in.jtbj || m_tiersLookedUp)
            return;
        m_tiersLookedUp = true;
        if (c.tiers)
            m_in.tiers = c.tiers(text(u"jtbh"_s));
        const bool byMonth = rules.scaleBoundsByMonth || rules.tiers == TierRule::MonthScaledWithAllowance;
        // A `cbrq` of 2024-03-15 asks for year 2024, month 3. Without a valid date m_in.month
        // keeps its default.
        if (byMonth && c.monthDays && m_in.cbrq.isValid())
            m_in.month = c.monthDays(m_in.cbrq.date().year(), m_in.cbrq.date().month());
    }
    void lookUpSewageRatio()
    {
        const BillRowContext &c = m_state.context;
        if (m_in.pwdj && c.sewageRatio)
            m_in.pwbl = c.sewageRatio(text(u"pwlb"_s));
    }

    // Manual entry computes the billed volume only on a row that has a customer: the new-row defaults
    // of an empty row start no fee computation.
    bool hasCustomer() const
    {
        const Field *code = field(u"code"_s);
        // A data set without a `code` column counts as having a customer; where the column exists
        // it must not be blank.
        return !code || !code->asString().trimmed().isEmpty();
    }

    // Assigns a column at its scale; `value` becomes what the record holds, which later steps read.
    void store(const QString &name, Money &value)
    {
        Field *f = field(name);
        if (!f) {
            fail(QStringLiteral("字段“%1”不存在").arg(name));
            return;
        }
        switch (f->type()) {
        case FieldType::Money:
            // Rounding happens in the caller's variable, so later steps build on the stored
            // figure: at scale 2, 12.346 goes in as 12.35 and is carried on as 12.35. A scale
            // above 4 is treated as 4, a negative one as 0.
            value = value.rounded(qBound(0, f->scale(), 4));
            break;
        case FieldType::Integer:
        case FieldType::LargeInt:
            value = value.rounded(0);
            break;
        default:
            break;
        }
        // A refused assignment does not stop the chain: the message is noted and the remaining
        // steps go on with the computed value.
        if (!f->setValue(QVariant::fromValue(value)))
            fail(m_ds.lastError());
    }

    void fail(const QString &why)
    {
        if (m_state.error.isEmpty())
            m_state.error = why;
    }

    BillIssues readings()
    {
        const BillRules &rules = m_state.rules;
        lookUpMeter();
        // The volumes are computed before the first store, so an issue found here leaves the
        // record untouched.
        const BillIssues issues = computeVolumes(m_in, rules, m_row);
        if (issues)
            return issues;
        switch (rules.volume) {
        case VolumeRule::RollOverAndMinimum: {
            // An empty reading is set to 0 before anything else, the previous one first.
            Money zero;
            if (!m_in.syxzds)
                store(u"syxzds"_s, zero);
            if (!m_in.byxzds)
                store(u"byxzds"_s, zero);
            store(u"jbxf"_s, m_row.jbxf);
            store(u"ysds"_s, m_row.ysds);
            // Without a customer the row still gets `jbxf` and `ysds`, but `sysl`, the fees and
            // the total stay as they were.
            if (!hasCustomer())
                return {};
            break;
        }
        case VolumeRule::LedgerMinimum:
        case VolumeRule::DifferenceToBoth:
            store(u"ysds"_s, m_row.ysds);
            break;
        case VolumeRule::DifferenceToBilled:
            break;
        }
        store(u"sysl"_s, m_row.sysl);
        return billedVolume();
    }

    BillIssues billedVolume()
    {
        // A tier fault does not stop the sewage step, so `pwje` can still be assigned. The total
        // comes once, after both steps, so that it adds up the new amounts of both.
        BillIssues issues = tiersAndFees();
        issues |= sewageOnly();
        if (m_feeReached)
            total();
        return issues;
    }

    BillIssues tiersAndFees()
    {
        const BillRules &rules = m_state.rules;
        lookUpTiers();
        // Must be read before CalcTiersAndFees(), which gets m_row to change; afterwards a
        // corrected multiplier could not be told from one that was positive all along. A `bs` of 0
        // sets the flag, a `bs` of 1 does not.
        const bool correctsMultiplier = rules.waterFee == WaterFeeRule::RoundingPair && m_row.bs.raw() <= 0;
        const BillIssues issues = CalcTiersAndFees(m_in, rules, m_row);
        // The tier columns are always reached: they are cleared first.
        store(u"j1bl"_s, m_row.j1bl);
        store(u"j1sl"_s, m_row.j1sl);
        store(u"j2bl"_s, m_row.j2bl);
        store(u"j2sl"_s, m_row.j2sl);
        store(u"j3bl"_s, m_row.j3bl);
        store(u"j3sl"_s, m_row.j3sl);
        // With either fault the tier columns are already stored, but `bs`, `sfje` and `wwf` keep
        // their values in the record. m_feeReached is not set here, so waterFee() leaves `zje`
        // alone too.
        if (issues & (BillIssue::PeriodNotPositive | BillIssue::TierSetupFault))
            return issues;
        if (correctsMultiplier)
            store(u"bs"_s, m_row.bs);
        if (m_in.price) {
            store(u"sfje"_s, m_row.sfje);
            m_feeReached = true;
        }
        if (rules.sanitationFee) {
            store(u"wwf"_s, m_row.wwf);
            m_feeReached = true;
        }
        return issues;
    }

    BillIssues sewageOnly()
    {
        lookUpSewageRatio();
        const BillIssues issues = computeSewageFee(m_in, m_state.rules, m_row);
        // Only a missing sewage price keeps `pwje` from being assigned; with other issues the
        // amount is stored and the issues are still returned.
        if (!issues.testFlag(BillIssue::SewagePriceMissing)) {
            store(u"pwje"_s, m_row.pwje);
            m_feeReached = true;
        }
        return issues;
    }

    void total()
    {
        computeTotal(m_in, m_state.rules, m_row);
        store(u"zje"_s, m_row.zje);
    }

    // A class taken from its list gives its price, which then reacts as a typed price would.
    BillIssues classPrice(const std::function<std::optional<Money>(QStringView)> &lookup, const QString &classField,
                          const QString &priceField, BillReaction reaction)
    {
        if (!lookup)
            return {};
        const std::optional<Money> found = lookup(text(classField));
        if (!found)
            return {};
        Money price = *found;
        // store() rounds its argument in place, so the price passed on below is the one the column
        // holds.
        store(priceField, price);
        // Under rules that do not react to the price itself, a class change fills in the price and
        // stops there.
        if (!m_state.rules.reactions.testFlag(reaction))
            return {};
        // The price was stored while `writing` was set, so its own handler did nothing. The fee
        // step therefore has to be called from here.
        if (reaction == BillReaction::SewagePrice) {
            m_in.pwdj = price;
            return sewageFee();
        }
        if (reaction == BillReaction::WaterPrice)
            m_in.price = price;
        else
            m_in.wwfdj = price;
        return waterFee();
    }

    BillRowAdapterState &m_state;
    DataSet &m_ds;
    BillInputs m_in;
    BillRow m_row;
    // Set once a fee amount has been stored in this reaction; without it the fee steps leave `zje`
    // as it is.
    bool m_feeReached = false;
    bool m_tiersLookedUp = false;
};

template<typename Step>
BillIssues runGuarded(BillRowAdapterState &state, DataSet *ds, Step step)
{
    // This test comes before `error` is cleared, so a nested call caused by the reaction's own
    // assignment cannot wipe a message already noted.
    if (state.writing)
        return {};
    state.error.clear();
    // Here the caller gets an empty issue set and the report is not called; only lastError() tells
    // that nothing was computed.
    if (!ds || !ds->isEditing()) {
        state.error = u"数据不在编辑状态，不能计算水费"_s;
        return {};
    }
    state.writing = true;
    Reaction reaction(state, *ds);
    const BillIssues issues = step(reaction);
    // The guard is lifted before the report, so an assignment the window makes there starts a
    // reaction of its own.
    state.writing = false;
    if (issues && state.context.report)
        state.context.report(issues);
    return issues;
}

} // namespace

BillRowAdapter::BillRowAdapter(DataSet &dataSet, const BillRules &rules, BillRowContext context)
    : m_state(std::make_shared<BillRowAdapterState>()), m_dataSet(&dataSet)
{
    m_state->rules = rules;
    m_state->context = std::move(context);
}

BillRowAdapter::~BillRowAdapter() = default;

const BillRules &BillRowAdapter::rules() const
{
    return m_state->rules;
}

QStringList BillRowAdapter::reactingFields(const BillRules &rules)
{
    QStringList fields;
    for (const QString &f : candidateFields()) {
        if (triggerOf(rules, f) != Trigger::None)
            fields.append(f);
    }
    return fields;
}

QStringList BillRowAdapter::reactingFields() const
{
    return reactingFields(m_state->rules);
}

void BillRowAdapter::install()
{
    // The handlers capture this shared pointer and take the data set from the changed field. They
    // do not capture `this`, which may be gone when they fire.
    const std::shared_ptr<BillRowAdapterState> state = m_state;
    for (const QString &name : reactingFields()) {
        m_dataSet->onFieldChange(name, [state](Field &field) {
            const Trigger trigger = triggerOf(state->rules, field.name());
            runGuarded(*state, field.dataSet(), [trigger](Reaction &r) { return r.run(trigger); });
        });
    }
}

void BillRowAdapter::uninstall()
{
    // Removes whatever handler these fields have by now, including one the window set after
    // install().
    for (const QString &name : reactingFields())
        m_dataSet->onFieldChange(name, {});
}

BillIssues BillRowAdapter::react(const QString &field)
{
    const Trigger trigger = triggerOf(m_state->rules, field);
    // Returns before runGuarded(), so lastError() still speaks of the reaction before this one.
    if (trigger == Trigger::None)
        return {};
    return runGuarded(*m_state, m_dataSet, [trigger](Reaction &r) { return r.run(trigger); });
}

BillIssues BillRowAdapter::recomputeWaterFee()
{
    // Enters the chain where a changed price does: `pwje` is not recomputed, and the total uses
    // the amount read from the row.
    return runGuarded(*m_state, m_dataSet, [](Reaction &r) { return r.waterFee(); });
}

BillIssues BillRowAdapter::recomputeSewageFee()
{
    return runGuarded(*m_state, m_dataSet, [](Reaction &r) { return r.sewageFee(); });
}

QString BillRowAdapter::lastError() const
{
    return m_state->error;
}

} // namespace tapbill
