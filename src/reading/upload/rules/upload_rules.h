#pragma once

// Reading results brought back from a handheld terminal: what each record of the fetched exchange
// table says (its note and the volume it stands for), which records the upload stages and what a
// staged row holds, the tier split of the upload, and the fees a carried bill adds to it.

#include "core/rules/rounding_pair.h"
#include "platform/data/money.h"
#include "reading/billing/bill_computation.h"
#include "reading/handheld/rules/exchange_rules.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace tapbill {

// The readings of one fetched record as the fetch and the upload read them (blank numbers are 0).
struct FetchedReading
{
    QString flag; // POST_FLAG, trimmed
    qint64 syxzds = 0;
    qint64 byxzds = 0;
    qint64 kdjxz = 0; // the calibre's roll-over reading
    qint64 jbys = 0;  // the calibre's minimum volume
};

// A flag the reader set: neither blank nor one of the stopped meters.
bool isReadFlag(const QString &flag);

// The volume a read record stands for: a current reading below the previous one means the meter went
// round at KDJXZ; below JBYS it is raised to JBYS. `raw` receives the volume before the raise (negative
// for a lower reading on a meter without a roll-over reading).
struct ReadVolume
{
    qint64 volume = 0;
    qint64 raw = 0;
    bool rolledOver = false;
};
ReadVolume readVolume(const FetchedReading &r);

// The counters of a fetched table: every record counts, whatever category is shown.
struct FetchCounts
{
    int total = 0;        // 应抄数
    int read = 0;         // 已抄数 ('1' and '2')
    int unread = 0;       // 未抄数 (blank)
    int rolledOver = 0;   // 回零数
    int meterChanged = 0; // 换表数 ('2')
    int stopped = 0;      // 停抄数 ('3' and '4')
};

// What the fetch writes back into a record: the note (empty: the record keeps its own) and the volume
// shown, and how it counts.
struct FetchedMark
{
    QString note;
    qint64 syxd = 0;
};
FetchedMark markFetched(const FetchedReading &r, FetchCounts &counts);

// The category box: its items and the filter each applies to the fetched rows (field names of the
// exchange table; a blank flag is held as one blank).
QStringList uploadCategoryNames();
QString uploadCategoryFilter(int index);

// Why a fetched record is not staged.
enum class StagingRefusal {
    None,
    NotRead,         // blank: the reader did not read it
    Stopped,         // '3' or '4'
    NegativeReading, // a current reading below 0
    NegativeVolume,  // a lower reading on a meter without a roll-over reading
};
StagingRefusal stagingRefusal(const FetchedReading &r);
// The text the upload's closing list shows for a refusal that is listed (empty for those that are not:
// records not read and stopped meters are the counters' business).
QString stagingRefusalText(StagingRefusal refusal);

// What the upload adds to every staged row.
struct StagingContext
{
    int cyear = 0;
    int cmonth = 0;
    QDateTime cbrq;  // the window's reading date, not the record's RQ
    QString shyf;    // the month label; empty: none
    QString cby;     // the chosen reader
    QString jby;     // the operator
};

// The staging row of a fetched record (a map of the exchange table's field names) with the window's
// values, as cbtmp's columns. The water fee is price × volume, unrounded; the archive's columns and the
// tiers are completed in the database.
QVariantMap stagedRow(const QVariantMap &record, const StagingContext &context);

// The exchange table's fields stagedRow() and the staging's refusals read, and the one that names the
// record's customer.
const QStringList &stagedFieldNames();

// The upload's tier split and water fee: bounds scaled to the reading month (÷ yts × cbts, a month
// without days scaling nothing), the allowance for further persons scaled likewise, 0.005 added to
// the tier volumes, which are kept cut to cents with their multipliers; the tiered fee from the values
// kept, price × Σ multiplier × volume rounded half up to one decimal; the untiered fee price × volume.
BillRules handheldUploadRules();

// The fees a carried bill adds to the upload's water fee: the sewage fee (with the class's ratio when
// it has one other than 0, else the plain formula), the volume-based sanitation fee with the bills'
// rounding pair, and the total of the fees with the fixed sanitation amount.
struct CarriedFeeInputs
{
    Money sysl;
    Money sfje;
    std::optional<Money> pwdj;
    std::optional<Money> pwbl;
    Money wwfdj;
    Money qt1;
    RoundingPair rounding;
};
struct CarriedFees
{
    Money pwje;
    Money wwf;
    Money zje;
};
CarriedFees carriedFees(const CarriedFeeInputs &in);

// A carried bill owes when its total is not 0; a total of 0 owes nothing.
QString carriedBillState(Money zje);

} // namespace tapbill
