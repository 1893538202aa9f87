/*
 * Turns a handheld terminal's fetched records into notes, counters, staging rows and, at the end,
 * the fees of a carried bill. The signed volume from readVolume() is the common basis:
 * markFetched() shows it, stagingRefusal() judges it and stagedRow() prices it. stagedRow()
 * refuses nothing itself, so a caller has to ask stagingRefusal() about the record first. The
 * functions keep no state between calls; running totals live in the FetchCounts the caller passes
 * in.
 */
#include "reading/upload/rules/upload_rules.h"

#include "reading/handheld/rules/exchange_rules.h"

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

QVariant valueOf(const QVariantMap &record, const QString &name)
{
    // The exact key is tried first because it is a direct lookup; the scan that ignores case runs
    // only when it misses. A missing field gives an invalid value, which textOf() and wholeOf()
    // treat like a null one.
    const auto exact = record.constFind(name);
    if (exact != record.cend())
        return exact.value();
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

QString textOf(const QVariantMap &record, const QString &name)
{
    const QVariant v = valueOf(record, name);
    return v.isNull() ? QString() : v.toString().trimmed();
}

qint64 wholeOf(const QVariantMap &record, const QString &name)
{
    const QVariant v = valueOf(record, name);
    if (v.isNull())
        return 0;
    // Integer division cuts decimals off towards zero: 12.9 becomes 12.
    return Money::fromVariant(v).raw() / Money::Scale;
}

} // namespace

bool isReadFlag(const QString &flag)
{
    const QString f = flag.trimmed();
    return !f.isEmpty() && f != PostFlag::MeterStopped && f != PostFlag::ReadingStopped;
}

ReadVolume readVolume(const FetchedReading &r)
{
    ReadVolume v;
    // With kdjxz 10000, a previous reading of 9990 and a current one of 15, the volume is 10000 -
    // 9990 + 15 = 25. Equal readings are no roll-over and give 0.
    if (r.syxzds > r.byxzds) {
        v.rolledOver = true;
        v.raw = r.kdjxz - r.syxzds + r.byxzds;
    } else {
        v.raw = r.byxzds - r.syxzds;
    }
    // The raise also hides a negative difference: with kdjxz 0, 9990 to 15 gives raw -9975 but
    // volume jbys. Whoever needs to detect that must test raw.
    v.volume = v.raw < r.jbys ? r.jbys : v.raw;
    return v;
}

FetchedMark markFetched(const FetchedReading &r, FetchCounts &counts)
{
    FetchedMark mark;
    ++counts.total;
    const QString flag = r.flag.trimmed();
    if (flag == PostFlag::Read || flag == PostFlag::MeterChanged) {
        ++counts.read;
        if (flag == PostFlag::MeterChanged)
            ++counts.meterChanged;
    } else if (flag.isEmpty()) {
        ++counts.unread;
    } else if (flag == PostFlag::MeterStopped || flag == PostFlag::ReadingStopped) {
        ++counts.stopped;
    }
    if (flag == PostFlag::Read)
        mark.note = ReadingNote::Read;
    else if (flag == PostFlag::MeterChanged)
        mark.note = ReadingNote::MeterChanged;
    else if (flag.isEmpty())
        mark.note = ReadingNote::NotRead;
    // Blank and stopped records leave here with volume 0; a stopped one also has an empty note, so
    // its own is kept.
    if (!isReadFlag(flag))
        return mark;
    const ReadVolume v = readVolume(r);
    // A roll-over replaces the note set above, so a changed meter that also rolled over shows the
    // roll-over yet counts under both.
    if (v.rolledOver) {
        mark.note = ReadingNote::RolledOver;
        ++counts.rolledOver;
    }
    mark.syxd = v.volume;
    return mark;
}

QStringList uploadCategoryNames()
{
    // The order is tied to the case numbers in uploadCategoryFilter(); change both together.
    return {u"全部"_s, u"已抄"_s, u"未抄"_s, u"水表回零"_s, u"换表"_s, u"停抄"_s};
}

QString uploadCategoryFilter(int index)
{
    switch (index) {
    case 1:
        return u"post_flag = '1' or post_flag = '2'"_s;
    case 2:
        return u"post_flag = ' '"_s;
    case 3:
        // A roll-over has no flag of its own, so this category tests the note instead of
        // post_flag.
        return u"bj = '水表回零'"_s;
    case 4:
        return u"post_flag = '2'"_s;
    case 5:
        return u"post_flag = '3' or post_flag = '4'"_s;
    default:
        // Index 0, and any index outside the list such as -1, gives an empty filter.
        return {};
    }
}

StagingRefusal stagingRefusal(const FetchedReading &r)
{
    const QString flag = r.flag.trimmed();
    if (flag.isEmpty())
        return StagingRefusal::NotRead;
    if (!isReadFlag(flag))
        return StagingRefusal::Stopped;
    // Tested before the volume, since a roll-over can mask a negative reading: 10000 - 9990 + (-5)
    // is still 5.
    if (r.byxzds < 0 || r.syxzds < 0)
        return StagingRefusal::NegativeReading;
    if (readVolume(r).raw < 0)
        return StagingRefusal::NegativeVolume;
    return StagingRefusal::None;
}

QString stagingRefusalText(StagingRefusal refusal)
{
    switch (refusal) {
    case StagingRefusal::NegativeReading:
        return u"行度小于零"_s;
    case StagingRefusal::NegativeVolume:
        return u"本月行度小于上期行度，水量为负"_s;
    default:
        return {};
    }
}

const QStringList &stagedFieldNames()
{
    // Keep in step with the field names stagedRow() reads. Being static, the list outlives the
    // call that returns a reference to it.
    static const QStringList names{u"POST_FLAG"_s, u"SYXZDS"_s, u"BYXZDS"_s, u"KDJXZ"_s, u"JBYS"_s,
                                   u"PRICE"_s,     u"PWDJ"_s,   u"BH"_s,     u"HM"_s,    u"DZ"_s,
                                   u"YSLB"_s,      u"SBXH"_s,   u"ZBXH"_s,   u"YHLB"_s};
    return names;
}

QVariantMap stagedRow(const QVariantMap &record, const StagingContext &context)
{
    FetchedReading r;
    r.flag = textOf(record, u"POST_FLAG"_s);
    r.syxzds = wholeOf(record, u"SYXZDS"_s);
    r.byxzds = wholeOf(record, u"BYXZDS"_s);
    r.kdjxz = wholeOf(record, u"KDJXZ"_s);
    r.jbys = wholeOf(record, u"JBYS"_s);
    const Money sysl = Money::fromYuan(readVolume(r).volume);
    const Money price = Money::fromVariant(valueOf(record, u"PRICE"_s));
    // A null price stays null in the row instead of becoming 0, because the carrying falls back on
    // the bill's or archive's price only where the staged value is lacking.
    const QVariant pwdj = valueOf(record, u"PWDJ"_s);
    QVariantMap row{
        {u"code"_s, textOf(record, u"BH"_s)},
        {u"hm"_s, textOf(record, u"HM"_s)},
        {u"dz"_s, textOf(record, u"DZ"_s)},
        {u"syxzds"_s, r.syxzds},
        {u"byxzds"_s, r.byxzds},
        {u"sysl"_s, QVariant::fromValue(sysl)},
        {u"yslb"_s, textOf(record, u"YSLB"_s)},
        {u"sbxh"_s, textOf(record, u"SBXH"_s)},
        {u"zbxh"_s, textOf(record, u"ZBXH"_s)},
        {u"yhlb"_s, textOf(record, u"YHLB"_s)},
        {u"price"_s, QVariant::fromValue(price)},
        {u"pwdj"_s, pwdj.isNull() ? QVariant(QMetaType::fromType<Money>()) : QVariant::fromValue(Money::fromVariant(pwdj))},
        {u"zt"_s, r.flag == PostFlag::MeterChanged ? ReadingNote::MeterChanged : QString()},
        {u"sfje"_s, QVariant::fromValue(fixedProduct(price, sysl))},
        {u"cbrq"_s, context.cbrq},
        {u"cyear"_s, context.cyear},
        {u"cmonth"_s, context.cmonth},
        {u"cby"_s, context.cby},
        {u"jby"_s, context.jby},
    };
    // The key is left out entirely when the label is blank.
    if (!context.shyf.trimmed().isEmpty())
        row.insert(u"shyf"_s, context.shyf.trimmed());
    return row;
}

BillRules handheldUploadRules()
{
    BillRules r;
    r.volume = VolumeRule::DifferenceToBilled; // the volume comes staged; nothing recomputes it
    r.checkPeriod = false;
    r.tiers = TierRule::MonthScaledWithAllowance;
    r.scaleBoundsByMonth = true;
    r.tierStorage = TierStorage::CutToCents;
    r.waterFee = WaterFeeRule::OneDecimalGrid;
    // The volume-based sanitation fee is left to carriedFees().
    r.sanitationFee = false;
    r.sewage = SewageBranch::RatioNonZero;
    r.totalWithFixedSanitation = true;
    r.totalWithLateFeeAndFine = false;
    r.reactions = {};
    return r;
}

CarriedFees carriedFees(const CarriedFeeInputs &in)
{
    BillRules rules = BillRules::manualEntry(false);
    BillInputs inputs;
    inputs.pwdj = in.pwdj;
    inputs.pwbl = in.pwbl;
    inputs.qt1 = in.qt1;
    inputs.wwfdj = in.wwfdj;
    inputs.rounding = in.rounding;
    BillRow row;
    row.sysl = in.sysl;
    row.sfje = in.sfje;
    // The sewage and sanitation fees go into the row before computeTotal() is given it.
    computeSewageFee(inputs, rules, row);
    row.wwf = in.rounding.roundProduct(in.sysl, in.wwfdj);
    computeTotal(inputs, rules, row);
    return {row.pwje, row.wwf, row.zje};
}

QString carriedBillState(Money zje)
{
    // Only an exact zero gives "3"; a negative total gives "0" like a positive one.
    return zje.isZero() ? u"3"_s : u"0"_s;
}

} // namespace tapbill
