/*
 * Writes rows to the two bill logs, sfxg for moves and deletions and sfgz for corrections and
 * drops. The public log functions only choose the action text and state code; insertMove and
 * insertCorrection hold the column lists and run the inserts. None of them opens or commits a
 * transaction, so a log row shares the fate of whatever transaction the caller has open.
 * LoggedBill::fromRow supplies the values, and correctionChangesLoggedValues is a separate test
 * that the correction functions do not run themselves.
 */
#include "charging/services/bill_change_log.h"

#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// The day of the change, without its time.
QDateTime today()
{
    // Rows of the same day tie on rq, so their order within the day can only be read from id; the
    // correction log therefore sorts by both.
    return Clock::today().startOfDay();
}

// The action goes into bj, declared with width 12 in sfxg and only 1 in sfgz, so a new action text
// or kind has to fit its table.
bool insertMove(Database &db, const LoggedBill &b, const QString &operatorCode, const QString &action,
                const QString &state)
{
    return db.exec(u"insert into sfxg (code, cbrq, syxzds, byxzds, sysl, sfje, pwje, zje, czy, rq, bj, yjbz, yslb) "
                   "values (:code, :cbrq, :syxzds, :byxzds, :sysl, :sfje, :pwje, :zje, :czy, :rq, :bj, :yjbz, :yslb)"_s,
                   {{u"code"_s, b.code},
                    {u"cbrq"_s, b.cbrq},
                    {u"syxzds"_s, b.syxzds},
                    {u"byxzds"_s, b.byxzds},
                    {u"sysl"_s, b.sysl},
                    {u"sfje"_s, b.sfje},
                    {u"pwje"_s, b.pwje},
                    {u"zje"_s, b.zje},
                    {u"czy"_s, operatorCode.trimmed()},
                    {u"rq"_s, today()},
                    {u"bj"_s, action},
                    {u"yjbz"_s, state},
                    {u"yslb"_s, b.yslb}});
}

bool insertCorrection(Database &db, const LoggedBill &stored, const LoggedBill *saved, const QString &operatorCode,
                      const QString &kind, const QString &state)
{
    // Bound to the three n_ readings and n_zje when there is no saved bill, so a drop differs from
    // a correction that sets the values to 0.
    const QVariant none;
    // The row names the bill by its stored code and cbrq, even when the edit changed them.
    return db.exec(u"insert into sfgz (code, cbrq, o_syxzds, o_byxzds, o_sysl, n_syxzds, n_byxzds, n_sysl, o_zje, "
                   "n_zje, czy, rq, bj, yjbz, yslb) values (:code, :cbrq, :o_syxzds, :o_byxzds, :o_sysl, :n_syxzds, "
                   ":n_byxzds, :n_sysl, :o_zje, :n_zje, :czy, :rq, :bj, :yjbz, :yslb)"_s,
                   {{u"code"_s, stored.code},
                    {u"cbrq"_s, stored.cbrq},
                    {u"o_syxzds"_s, stored.syxzds},
                    {u"o_byxzds"_s, stored.byxzds},
                    {u"o_sysl"_s, stored.sysl},
                    {u"n_syxzds"_s, saved ? saved->syxzds : none},
                    {u"n_byxzds"_s, saved ? saved->byxzds : none},
                    {u"n_sysl"_s, saved ? saved->sysl : none},
                    {u"o_zje"_s, stored.zje},
                    {u"n_zje"_s, saved ? saved->zje : none},
                    {u"czy"_s, operatorCode.trimmed()},
                    {u"rq"_s, today()},
                    {u"bj"_s, kind},
                    {u"yjbz"_s, state},
                    {u"yslb"_s, saved ? saved->yslb : stored.yslb}});
}

bool isEmptyValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

double numberOf(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toDouble();
    return v.toDouble();
}

bool sameNumber(const QVariant &a, const QVariant &b)
{
    // Two empty values are equal, but an empty one and 0 are not: filling in 0 where nothing stood
    // counts as a change.
    if (isEmptyValue(a) || isEmptyValue(b))
        return isEmptyValue(a) == isEmptyValue(b);
    // One Money side is enough to compare both as Money, so a plain number on the other side is
    // converted first.
    if (a.metaType() == QMetaType::fromType<Money>() || b.metaType() == QMetaType::fromType<Money>())
        return Money::fromVariant(a) == Money::fromVariant(b);
    return numberOf(a) == numberOf(b);
}

// The shortest decimal text that reads back as the same double; empty for no value.
QString shortestText(const QVariant &v)
{
    if (isEmptyValue(v))
        return {};
    // An empty value gives an empty text while a stored 0 gives "0", so these two differ here as
    // well.
    return QString::number(numberOf(v), 'g', QLocale::FloatingPointShortest);
}

} // namespace

// Reads the row the data set stands on, so the caller positions it first. The numbers stay
// variants, which lets a null reach the log as null and not as 0.
LoggedBill LoggedBill::fromRow(const DataSet &bills)
{
    LoggedBill b;
    b.code = bills.value(u"code"_s).toString().trimmed();
    b.cbrq = bills.value(u"cbrq"_s).toDateTime();
    b.syxzds = bills.value(u"syxzds"_s);
    b.byxzds = bills.value(u"byxzds"_s);
    b.sysl = bills.value(u"sysl"_s);
    b.sfje = bills.value(u"sfje"_s);
    b.pwje = bills.value(u"pwje"_s);
    b.zje = bills.value(u"zje"_s);
    b.yslb = bills.value(u"yslb"_s).toString().trimmed();
    return b;
}

bool logPaidWithoutReceipt(Database &db, const LoggedBill &bill, const QString &operatorCode)
{
    return insertMove(db, bill, operatorCode, u"结转已交"_s, u"0"_s);
}

bool logUnpaidWrittenOff(Database &db, const LoggedBill &bill, const QString &operatorCode)
{
    return insertMove(db, bill, operatorCode, u"未交结转呆帐"_s, u"0"_s);
}

bool logUnpaidDeleted(Database &db, const LoggedBill &bill, const QString &operatorCode)
{
    return insertMove(db, bill, operatorCode, u"删除未交资料"_s, u"0"_s);
}

// The logged state is the one the bill leaves: returnBadDebtToUnpaid has already set '0' in cb
// when this writes '9'.
bool logBadDebtReturned(Database &db, const LoggedBill &bill, const QString &operatorCode)
{
    return insertMove(db, bill, operatorCode, u"呆帐结转未交"_s, u"9"_s);
}

bool logContinuousReturned(Database &db, const LoggedBill &bill, const QString &operatorCode)
{
    return insertMove(db, bill, operatorCode, u"结转未交"_s, u"1"_s);
}

bool logPaidDeleted(Database &db, const LoggedBill &bill, const QString &operatorCode)
{
    return insertMove(db, bill, operatorCode, u"删除已交资料"_s, u"0"_s);
}

// Writes the same text and state as logContinuousReturned and logInvoiceReturned, so bj and yjbz
// do not tell which of the three wrote a row.
bool logVoidReturned(Database &db, const LoggedBill &bill, const QString &operatorCode)
{
    return insertMove(db, bill, operatorCode, u"结转未交"_s, u"1"_s);
}

bool logInvoiceReturned(Database &db, const LoggedBill &bill, const QString &operatorCode)
{
    return insertMove(db, bill, operatorCode, u"结转未交"_s, u"1"_s);
}

// A correction that touches only code, cbrq or yslb gives false, since those are not compared.
bool correctionChangesLoggedValues(const BillCorrection &c)
{
    const LoggedBill &o = c.stored;
    const LoggedBill &n = c.saved;
    if (!sameNumber(o.syxzds, n.syxzds) || !sameNumber(o.byxzds, n.byxzds) || !sameNumber(o.sysl, n.sysl))
        return true;
    return shortestText(o.zje) != shortestText(n.zje) || shortestText(o.sfje) != shortestText(n.sfje)
        || shortestText(o.pwje) != shortestText(n.pwje);
}

bool logUnpaidCorrection(Database &db, const BillCorrection &correction, const QString &operatorCode)
{
    return insertCorrection(db, correction.stored, &correction.saved, operatorCode, u"E"_s, u"0"_s);
}

bool logPaidCorrection(Database &db, const BillCorrection &correction, const QString &operatorCode)
{
    return insertCorrection(db, correction.stored, &correction.saved, operatorCode, u"E"_s, u"1"_s);
}

bool logPrintedBillDropped(Database &db, const LoggedBill &bill, const QString &operatorCode)
{
    // With no saved bill, yslb is taken from the dropped bill itself.
    return insertCorrection(db, bill, nullptr, operatorCode, u"D"_s, u"1"_s);
}

} // namespace tapbill
