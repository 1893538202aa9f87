/*
 * Converts single records between task row, terminal file and staged reading, and decides which
 * readings are refused, without touching a file or the database. Display and staging use the same
 * flag test and the same volume, so they agree on which records were read; only the display raises
 * the volume to a minimum. The refusal and the daily volume work on values their caller has
 * already gathered.
 */
#include "reading/largeexchange/rules/largeexchange_rules.h"

#include "platform/data/money.h"
#include "reading/handheld/rules/exchange_rules.h"
#include "reading/largemeters/largemeter_rules.h"

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// Walks the map because QMap's own lookup minds case: "sysl" has to find "SYSL" too. An absent
// name gives an invalid value, which wholeOf() treats as blank.
QVariant valueOf(const QVariantMap &row, const QString &name)
{
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// Nothing comes back for a blank or unreadable value, so that callers can tell it from a real 0; a
// fraction is rounded, 12.5 to 13.
std::optional<qint64> wholeOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Money>())
        return qRound64(v.value<Money>().toDouble());
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return qRound64(d);
}

QString flagOf(const QVariantMap &record)
{
    return valueOf(record, u"POST_FLAG"_s).toString().trimmed();
}

// Decides by exclusion: a mark that is not known here counts as read, so a new flag for unread
// meters would have to be added.
bool isReadFlag(const QString &flag)
{
    return !flag.isEmpty() && flag != PostFlag::MeterStopped && flag != PostFlag::ReadingStopped;
}

} // namespace

QVariantMap largeMeterTaskRecord(const QVariantMap &taskRow, const QString &readerCode)
{
    QVariantMap record = ordinaryTaskRecord(taskRow, readerCode);
    const QVariant volume = valueOf(taskRow, u"sysl"_s);
    // Money is turned into a plain number before it goes into the record; a volume of another type
    // passes as it is.
    record.insert(u"SYXD"_s, volume.metaType() == QMetaType::fromType<Money>() ? QVariant(volume.value<Money>().toDouble())
                                                                               : volume);
    // Has to go, because writeLargeMeterTaskFile() refuses a record with a key that is no field of
    // the file.
    record.remove(u"CNYS"_s);
    return record;
}

qint64 fetchedVolume(const QVariant &previous, const QVariant &current, const QVariant &rollOver)
{
    const qint64 before = wholeOf(previous).value_or(0);
    const qint64 now = wholeOf(current).value_or(0);
    return manualEntryVolume(before, now, wholeOf(rollOver).value_or(0));
}

QVariantMap shownFetchedRecord(const QVariantMap &record)
{
    QVariantMap shown = record;
    // Overwrites the value under the file's own spelling. A plain insert of "BJ" beside an
    // existing "bj" would make a second key and leave the old note on display.
    const auto set = [&](const QString &name, const QVariant &value) {
        for (auto it = shown.begin(); it != shown.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                it.value() = value;
                return;
            }
        shown.insert(name, value);
    };
    const QString flag = flagOf(record);
    if (flag == PostFlag::Read)
        set(u"BJ"_s, u"已抄"_s);
    else if (flag == PostFlag::MeterChanged)
        set(u"BJ"_s, u"换表"_s);
    else if (flag.isEmpty())
        set(u"BJ"_s, u"未抄"_s);
    qint64 volume = 0;
    if (isReadFlag(flag)) {
        volume = fetchedVolume(valueOf(record, u"SYXZDS"_s), valueOf(record, u"BYXZDS"_s), valueOf(record, u"KDJXZ"_s));
        // With a volume of 5 and a JBYS of 10 the window shows 10, while stagedReading() keeps 5.
        // A blank JBYS counts as 0.
        volume = std::max(volume, wholeOf(valueOf(record, u"JBYS"_s)).value_or(0));
    }
    set(u"SYXD"_s, volume);
    return shown;
}

std::optional<StagedReading> stagedReading(const QVariantMap &record)
{
    if (!isReadFlag(flagOf(record)))
        return std::nullopt;
    // A read record without a current reading holds nothing to record.
    const std::optional<qint64> current = wholeOf(valueOf(record, u"BYXZDS"_s));
    // A current reading of 0 is kept; only a blank, unreadable or negative one drops the record.
    if (!current || *current < 0)
        return std::nullopt;
    StagedReading r;
    r.code = valueOf(record, u"BH"_s).toString().trimmed();
    // A missing date does not drop the record: it is staged without one, so that it can come back
    // with its reason instead of vanishing.
    r.cbrq = valueOf(record, u"RQ"_s).toDate();
    r.syxzds = wholeOf(valueOf(record, u"SYXZDS"_s)).value_or(0);
    r.byxzds = *current;
    r.sysl = fetchedVolume(valueOf(record, u"SYXZDS"_s), valueOf(record, u"BYXZDS"_s), valueOf(record, u"KDJXZ"_s));
    r.zbxh = valueOf(record, u"ZBXH"_s).toString().trimmed();
    r.sbxh = valueOf(record, u"SBXH"_s).toString().trimmed();
    r.meterChanged = flagOf(record) == PostFlag::MeterChanged;
    return r;
}

std::optional<QString> stagedReadingRefusal(const StagedCheck &check)
{
    // Only the first reason that applies is returned, so the order decides what the operator
    // reads.
    if (!check.inRegister)
        return u"编号不在大表档案中"_s;
    if (!check.day.isValid())
        return u"没有抄表日期"_s;
    if (check.dayAlreadyRead)
        return u"当日已有抄表记录"_s;
    const Money volume = Money::fromYuan(check.volume), lastVolume = Money::fromYuan(check.lastVolume);
    // After a roll-over, with a last volume of 100, a volume of 149 is recorded and 150 is
    // refused. With a last volume of 0 no volume is below the limit.
    if (uploadNeedsManualEntry(volume, lastVolume, check.rolledOver, check.meterChanged))
        return manualEntryReason(volume, lastVolume, check.rolledOver, check.meterChanged);
    return std::nullopt;
}

qint64 stagedDailyVolume(qint64 volume, const QDate &registerDate, const QDate &day)
{
    // Leaves at least one day to divide by. A volume of 25 over 10 days then gives 2.5, rounded to
    // 3.
    if (!registerDate.isValid() || !day.isValid() || registerDate >= day)
        return 0;
    return dailyVolume(volume, registerDate, day).value_or(0);
}

} // namespace tapbill
