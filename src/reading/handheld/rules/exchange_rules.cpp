/*
 * Holds the rules of the exchange with the terminals: the table's fields, the file paths, the
 * making of a record from a task row, and the test that holds back an uploaded reading. The
 * functions keep no state, and the paths are worked out from the program folder on each call.
 * uploadNeedsManualEntry and manualEntryReason belong together: the second words the reason for a
 * reading the first has held back and does not repeat the test.
 */
#include "reading/handheld/rules/exchange_rules.h"

#include "platform/data/database.h"
#include "platform/data/money.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace tapbill {

QList<DbfField> exchangeFields(ExchangeKind kind)
{
    // Only BH and HM depend on the kind: 8 and 26 characters for large meters, 10 and 50 for
    // ordinary customers.
    const bool large = kind == ExchangeKind::LargeMeter;
    return {
        {u"BH"_s, 'C', large ? 8 : 10, 0},
        {u"HM"_s, 'C', large ? 26 : 50, 0},
        {u"SYXZDS"_s, 'N', 10, 0},
        {u"BYXZDS"_s, 'N', 10, 0},
        {u"SYXD"_s, 'N', 10, 0},
        {u"RQ"_s, 'D', 8, 0},
        {u"POST_FLAG"_s, 'C', 1, 0},
        {u"CBYDH"_s, 'C', 2, 0},
        {u"ZJL"_s, 'N', 10, 0},
        {u"DZ"_s, 'C', 34, 0},
        {u"PHONE"_s, 'C', 30, 0},
        {u"KDJXZ"_s, 'N', 10, 0},
        {u"HBRQ"_s, 'D', 8, 0},
        {u"HBBZ"_s, 'L', 1, 0},
        {u"PRICE"_s, 'N', 10, 2},
        {u"PWDJ"_s, 'N', 10, 2},
        {u"SFJE"_s, 'N', 10, 2},
        {u"YSLB"_s, 'C', 1, 0},
        {u"JYBZ"_s, 'C', 1, 0},
        {u"JBYS"_s, 'N', 10, 0},
        {u"SBXH"_s, 'C', 6, 0},
        {u"ZBXH"_s, 'C', 10, 0},
        {u"BJ"_s, 'C', 10, 0},
        {u"CNYS"_s, 'N', 4, 0},
        {u"YHLB"_s, 'C', 10, 0},
    };
}

QString exchangeFolder()
{
    return QDir(Database::programFolder()).filePath(u"cbdata"_s);
}

QString ordinaryTemplatePath()
{
    return QDir(exchangeFolder()).filePath(u"cbtmp.dbf"_s);
}

QString ordinaryTaskPath()
{
    return QDir(exchangeFolder()).filePath(u"cbdata.dbf"_s);
}

QString largeMeterTaskPath()
{
    return QDir(exchangeFolder()).filePath(u"down/cbdata.dbf"_s);
}

QString fetchedTablePath()
{
    return QDir(exchangeFolder()).filePath(u"up/cbdata.dbf"_s);
}

namespace {

QVariant valueOf(const QVariantMap &row, const QString &name)
{
    // Searches the keys one by one because the map's own lookup respects case. A column that is
    // not there gives an invalid value, not an error; of two keys differing only in case, the
    // first in map order wins.
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// Amounts reach the file as plain numbers.
QVariant number(const QVariant &v)
{
    // An empty amount also has the Money type, so it leaves here as the number of a default Money.
    // Values of other types pass unchanged.
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toDouble();
    return v;
}

} // namespace

QVariantMap ordinaryTaskRecord(const QVariantMap &row, const QString &readerCode)
{
    // The shift of readings happens here: a row whose byxzds is 120 gives SYXZDS 120 and BYXZDS 0,
    // and the row's own syxzds is not used. RQ, ZJL, HBRQ, HBBZ, SFJE and JBYS are not set.
    return {
        {u"BH"_s, valueOf(row, u"code"_s)},
        {u"HM"_s, valueOf(row, u"hm"_s)},
        {u"DZ"_s, valueOf(row, u"dz"_s)},
        {u"PHONE"_s, valueOf(row, u"phone"_s)},
        {u"SYXZDS"_s, number(valueOf(row, u"byxzds"_s))},
        {u"BYXZDS"_s, 0},
        {u"SYXD"_s, number(valueOf(row, u"syxd"_s))},
        {u"KDJXZ"_s, number(valueOf(row, u"kdjxz"_s))},
        {u"YSLB"_s, valueOf(row, u"yslb"_s)},
        {u"JYBZ"_s, valueOf(row, u"jybz"_s)},
        {u"SBXH"_s, valueOf(row, u"sbxh"_s)},
        {u"ZBXH"_s, valueOf(row, u"zbxh"_s)},
        {u"PRICE"_s, number(valueOf(row, u"price"_s))},
        {u"PWDJ"_s, number(valueOf(row, u"V_pwdj"_s))},
        {u"BJ"_s, valueOf(row, u"bj"_s)},
        {u"POST_FLAG"_s, valueOf(row, u"post_Flag"_s)},
        {u"CNYS"_s, number(valueOf(row, u"cnys"_s))},
        {u"YHLB"_s, valueOf(row, u"yhlb"_s)},
        {u"CBYDH"_s, readerCode},
    };
}

bool uploadNeedsManualEntry(Money volume, Money lastVolume, bool rolledOver, bool meterChanged)
{
    // An ordinary reading leaves here whatever its volume. For the others, whole numbers keep the
    // bound exact: with a last volume of 10, a volume of 14.9999 compares 299998 with 300000 and
    // passes, while 15 compares 300000 with 300000 and is held back.
    if (!rolledOver && !meterChanged)
        return false;
    // volume < 1.5 × last, in whole ten-thousandths.
    return !(lastVolume.raw() > 0 && volume.raw() * 2 < lastVolume.raw() * 3);
}

QString manualEntryReason(Money volume, Money lastVolume, bool rolledOver, bool meterChanged)
{
    // The meter change comes first, so a reading with both marks is listed as a change of meter.
    if (meterChanged)
        return u"换表，请核实后手工录入"_s;
    if (lastVolume.raw() <= 0)
        return u"水表回零，没有上期水量可比，请核实后手工录入"_s;
    // Not needed for the choice: a held reading that was not a meter change can only be a
    // roll-over.
    Q_UNUSED(rolledOver);
    return u"水表回零，水量 %1 不低于上期水量 %2 的1.5倍，请核实后手工录入"_s.arg(volume.toShortestString(),
                                                                              lastVolume.toShortestString());
}

} // namespace tapbill
