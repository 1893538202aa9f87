/*
 * Selects unpaid bills for continuous printing, settles the late fee each one shows and stamps a
 * bill with its serial. Stamping takes the next number from yhlsh, writes it to the bill in cb and
 * then advances the operator's own counter. All three belong to one transaction, so a failure at
 * any step uses up no number.
 */
#include "charging/services/continuous_print_service.h"

#include "charging/services/operator_counters.h"
#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/serviceoutcome.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

StampOutcome stampOutcome(StampOutcome::Kind kind, const QString &error = {})
{
    StampOutcome o;
    o.kind = kind;
    o.error = error;
    return o;
}

// Reported when the serial update returns no row, which means that yhlsh is empty.
QString noSerialRowText()
{
    return u"连续打印流水号表没有数据，请检查！"_s;
}

} // namespace

UnpaidStatement continuousPrintStatement(const ContinuousPrintSearch &s, const Dialect &dialect)
{
    UnpaidStatement st;
    const auto bind = [&st](const QString &name, const QVariant &value) -> QString {
        st.params.insert(name, value);
        return u":"_s + name;
    };
    st.sql = u"select a.* from cb a where a.yjbz = '0'"_s;
    // The month filter needs both values; a year or a month alone is ignored.
    if (s.year && s.month) {
        st.sql += u" and a.cyear = "_s + bind(u"cyear"_s, *s.year);
        st.sql += u" and a.cmonth = "_s + bind(u"cmonth"_s, *s.month);
    }
    if (!s.code1.isEmpty() || !s.code2.isEmpty()) {
        // "到" alone compares from the empty text, as the empty box says.
        st.sql += u" and a.code >= "_s + bind(u"code1"_s, s.code1.isNull() ? u""_s : s.code1);
        // A lower number alone serves as both limits and selects one customer; the book range
        // below works the same way.
        st.sql += u" and a.code <= "_s + bind(u"code2"_s, s.code2.isEmpty() ? s.code1 : s.code2);
    }
    if (!s.book1.isEmpty() || !s.book2.isEmpty()) {
        st.sql += u" and a.cbch >= "_s + bind(u"cbch1"_s, s.book1.isNull() ? u""_s : s.book1);
        st.sql += u" and a.cbch <= "_s + bind(u"cbch2"_s, s.book2.isEmpty() ? s.book1 : s.book2);
    }
    // The bills take the shared continuous serial in this order.
    st.sql += u" order by "_s + dialect.orderByNullsLowest({u"a.code"_s, u"a.cyear"_s, u"a.cmonth"_s, u"a.cbrq"_s});
    return st;
}

ContinuousPrintSearch continuousPrintSearchOf(const SearchCriteria &c, bool byMonth)
{
    ContinuousPrintSearch s;
    // Otherwise year and month stay unset and the search covers unpaid bills of every month.
    if (byMonth) {
        s.year = c.year;
        s.month = c.month;
    }
    s.code1 = c.code1;
    s.code2 = c.code2;
    s.book1 = c.key(u"cbch1"_s);
    s.book2 = c.key(u"cbch2"_s);
    return s;
}

Checked<LateFeeResult> continuousLateFee(const LateFeeBill &bill, const LateFeeParameters &parameters,
                                         const RoundingPair &pair, const QDate &today)
{
    // The parameters, the rounding and today's date have no effect on a fixed fee.
    if (bill.cnj) {
        // A fixed fee is shown and printed as stored.
        LateFeeResult kept;
        kept.cnjts = bill.cnjts;
        kept.cnje = bill.cnje;
        kept.zje = bill.zje;
        return kept;
    }
    return lateFeeForBill(bill, parameters, pair, LateFeePolicy::continuousPrinting(), today, 0);
}

// False means that the read failed; true with an empty optional means that cnjrq has no row. The
// optional is reset first so that an earlier value cannot pass for a fresh one, and only the first
// row is used.
bool readLateFeeParameterRow(Database &db, std::optional<LateFeeParameters> *parameters)
{
    parameters->reset();
    QSqlQuery q;
    if (!db.exec(u"SELECT a1, a2, a3, a5, bj FROM cnjrq"_s, {}, &q))
        return false;
    if (q.next()) {
        LateFeeParameters p;
        p.a1 = q.value(0).toString();
        p.a2 = Money::fromVariant(q.value(1));
        p.a3 = q.value(2).toInt();
        // Column 3 is a5, since a4 is not selected; the positions follow the SELECT.
        p.a5 = Money::fromVariant(q.value(3));
        p.bj = q.value(4).toInt() != 0;
        *parameters = p;
    }
    return true;
}

StampOutcome stampContinuousBill(Database &db, const ContinuousStamp &stamp)
{
    Transaction tx(&db);
    if (!tx.isActive())
        return failedOutcome<StampOutcome>(db);
    // The serial advances in the database: a second workstation waits for this transaction and then
    // takes the next one.
    QSqlQuery serialQuery;
    // RETURNING sees the row after the update: with lsh at 120 the table moves on to 121, and lsh
    // - 1 gives 120, the serial of this bill.
    if (!db.exec(u"UPDATE yhlsh SET lsh = lsh + 1 RETURNING lsh - 1"_s, {}, &serialQuery))
        return failedOutcome<StampOutcome>(db);
    if (!serialQuery.next())
        return stampOutcome(StampOutcome::Kind::Failed, noSerialRowText());
    const qint64 serial = serialQuery.value(0).toLongLong();
    // The serial is copied out first because finish() discards the result. Ending the statement
    // here keeps its open result from standing in the way of the later commit.
    serialQuery.finish();

    QSqlQuery bill;
    // Only an unpaid bill is stamped. When it is not collected, yjbz stays '0', so it can be
    // stamped again and then takes a new serial. The payment date is written in both cases, and
    // the continuous ledger searches by it.
    if (!db.exec(u"UPDATE cb SET pr_sf = 1, lsh = :lsh, sky = :sky, sf_no = :sf_no, jkrq = :jkrq, yjbz = :yjbz, "
                 "skbj = 'C', skfsbh = :skfsbh WHERE id = :id AND yjbz = '0'"_s,
                 {{u"lsh"_s, documentNumberText(serial)},
                  {u"sky"_s, stamp.operatorCode.trimmed()},
                  {u"sf_no"_s, documentNumberText(stamp.invoiceNumber)},
                  {u"jkrq"_s, stamp.paymentDate.startOfDay()},
                  {u"yjbz"_s, stamp.collected ? u"1"_s : u"0"_s},
                  {u"skfsbh"_s, stamp.collectionWay.trimmed()},
                  {u"id"_s, stamp.id}},
                 &bill))
        return failedOutcome<StampOutcome>(db);
    if (bill.numRowsAffected() != 1)
        return stampOutcome(StampOutcome::Kind::MovedElsewhere, movedElsewhereText()); // the serial goes back
    UsedDocumentNumbers used;
    used.waterInvoice = stamp.invoiceNumber;
    // The operator's counter is separate from the shared serial. Its value is not passed on, but a
    // failure here also undoes the stamp and the shared serial.
    const Checked<qint64> operatorSerial = takeReceiptSerial(db, stamp.operatorCode.trimmed(), used);
    if (!operatorSerial)
        return stampOutcome(StampOutcome::Kind::Failed, operatorSerial.error());
    if (!tx.commit())
        return failedOutcome<StampOutcome>(db);
    StampOutcome done = stampOutcome(StampOutcome::Kind::Done);
    // Set only after the commit, so a caller gets a serial only for a bill that really carries it.
    done.serial = serial;
    return done;
}

} // namespace tapbill
