/*
 * Selects paid bank-debit bills, turns each listed row into the structures the documents use, and
 * numbers a bill in the database. The typed criteria go through normaliseDebitCriteria() and then
 * debitBillSelection(), whose column aliases are the names readDebitBillRow() reads, so the two
 * have to change together. The stamps work on the bill's id and check the row count of their
 * update, because a bill may have changed since it was listed. Where a stamp also moves the
 * operator's counters, both changes are committed together or not at all.
 */
#include "charging/debitprint/debit_print_service.h"

#include "charging/services/operator_counters.h"
#include "core/rules/customer_code.h"
#include "core/rules/reading_sequence.h"
#include "customers/archive/archive_service.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/dialect.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// Where the reading dates before and after the price change of August 2010 part; both sides include
// that day.
const QDate kPeriodDay(2010, 8, 5);

// Midnight at the start of the day, the form in which the selection binds its date limits.
QDateTime dayStart(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// A typed range: from the from-box (also when empty) to the to-box, or to the from-box when the to-box
// is empty; nothing when both are empty.
void addRange(QString &where, QVariantMap &params, const QString &column, const QString &name,
              const QString &from, const QString &to)
{
    // The condition starts with AND, so the statement must already have its WHERE. `column` and
    // `name` become part of the SQL text and have to be constants of the code; the typed values
    // travel only as parameters.
    if (from.isEmpty() && to.isEmpty())
        return;
    // Every value is at or above the empty text: an empty from-box needs no condition of its own.
    if (!from.isEmpty()) {
        where += u" AND %1 >= :%2_1"_s.arg(column, name);
        params.insert(name + u"_1"_s, from);
    }
    where += u" AND %1 <= :%2_2"_s.arg(column, name);
    // An empty to-box makes the range a single value: from '00012' alone gives >= '00012' and <=
    // '00012'. With only the to-box filled, just the upper limit is added.
    params.insert(name + u"_2"_s, to.isEmpty() ? from : to);
}

QString textAt(const DataSet &list, int row, const QString &field)
{
    return list.valueAt(row, field).toString();
}

Money moneyAt(const DataSet &list, int row, const QString &field)
{
    return Money::fromVariant(list.valueAt(row, field));
}

// Drops the fraction by going through Money and dividing by its scale, so 12.7 reads as 12.
qint64 wholeAt(const DataSet &list, int row, const QString &field)
{
    return Money::fromVariant(list.valueAt(row, field)).raw() / Money::Scale;
}

// Prefers the database's own message; the fallback keeps the answer from being an empty text.
QString failure(Database &db, const QString &fallback)
{
    return db.error().text.isEmpty() ? fallback : db.error().text;
}

} // namespace

// The ranges compare as text, where '9' sorts after '10'. Filling the values to a common length
// makes text order agree with number order, so this has to run before debitBillSelection(), which
// binds the values as they come.
DebitBillCriteria normaliseDebitCriteria(DebitBillCriteria c, int codelen, bool lauto)
{
    c.code1 = CodeZeroPad(c.code1, codelen, lauto);
    c.code2 = CodeZeroPad(c.code2, codelen, lauto);
    c.zbxh1 = SequenceZeroPad(c.zbxh1);
    c.zbxh2 = SequenceZeroPad(c.zbxh2);
    c.ytbh1 = SequenceZeroPad(c.ytbh1);
    c.ytbh2 = SequenceZeroPad(c.ytbh2);
    return c;
}

BoundStatement debitBillSelection(const DebitBillCriteria &c, const Dialect &dialect)
{
    BoundStatement s;
    // A range of more than about a month is compared on an expression no index serves: SQLite would
    // otherwise walk the posting-date index over most of the table (see the index's declaration).
    const bool wide = c.from.isValid() && c.to.isValid() && c.from.daysTo(c.to) > 31;
    // From 1 March to 1 April is 31 days and keeps the plain column; to 2 April is 32 and takes
    // the expression. Both have the same value, so the choice affects speed, not the rows found.
    const QString jkrq = wide ? u"COALESCE(a.jkrq, a.jkrq)"_s : u"a.jkrq"_s;
    // The customer's archive row is required, and a bill without one is not listed. The other
    // tables are left joins, so a missing mailing record, bank, sanitation class or sewage class
    // leaves nulls in the row. The marker for the date column stands twice in the text, and the
    // one arg() call fills both.
    QString sql = u"SELECT a.*, b.ytbh, c.ytdz, c.ytr, a.byqj AS pwdj1, a.byqj AS pwsl1, a.byqj AS pwje1, "
                  u"a.byqj AS pwdj2, a.byqj AS pwsl2, a.byqj AS pwje2, c.ytbz, c.ytbh AS yzbh, b.jtdtbj, "
                  u"b.qtsf1bz AS qt1bz, b.dz AS dz1, b.yhzh AS jyhzh, d.yhmc AS yhname, w.dw AS wwfdw, w.lx AS wwflx, "
                  u"w.mc AS wwfmc, w.mj AS wwfmj, p.a1 AS pw_a1, p.a5 AS pw_a5, p.dj1 AS pw_dj1, "
                  u"p.bl1 AS pw_bl1, p.dj2 AS pw_dj2 "
                  u"FROM cb a JOIN jmda b ON a.code = b.code "
                  u"LEFT JOIN ytzl c ON c.zbxh = b.ytbh AND c.yhzh = b.yhzh "
                  // A bill that carries no bank of its own was debited from its customer's account.
                  u"LEFT JOIN dkyh d ON d.yhbh = COALESCE(NULLIF(a.yhbh, ''), b.yhbh) "
                  u"LEFT JOIN wwflb w ON w.bh = a.wwflb "
                  u"LEFT JOIN pwlb p ON p.a1 = a.pwlb "
                  u"WHERE a.jffs = '3' AND a.yjbz = '1' AND %1 >= :jkrq1 AND %1 < :jkrq2"_s.arg(jkrq);
    s.params.insert(u"jkrq1"_s, dayStart(c.from));
    // The upper limit is the start of the following day and is excluded: with `to` at 31 March, a
    // bill posted that day at 16:30 is still below 1 April 00:00.
    s.params.insert(u"jkrq2"_s, dayStart(c.to.addDays(1)));
    // A missing fee counts as 0; without COALESCE one null would make the sum null, and the bill
    // would match neither setting. Fees of 5, null and 0 add up to 5 and belong to the ticked
    // choice.
    sql += u" AND (COALESCE(a.pwje, 0) + COALESCE(a.wwf, 0) + COALESCE(a.qt1, 0) %1 0)"_s.arg(
        c.sewageNonZero ? u"<>"_s : u"="_s);
    if (c.vat == 1)
        sql += u" AND b.zjsbj = 1"_s;
    else if (c.vat == 2)
        sql += u" AND b.zjsbj = 0"_s;
    if (c.mailed == 1)
        sql += u" AND c.ytbz = 1"_s;
    else if (c.mailed == 2)
        sql += u" AND c.ytbz = 0"_s;
    // The limits overlap by one day: this branch takes readings before 6 August 00:00, the other
    // from 5 August 00:00, so a reading on 5 August is in both. A bill without a reading date is
    // in neither.
    if (c.period == 1) {
        sql += u" AND a.cbrq < :period"_s;
        s.params.insert(u"period"_s, dayStart(kPeriodDay.addDays(1)));
    } else if (c.period == 2) {
        sql += u" AND a.cbrq >= :period"_s;
        s.params.insert(u"period"_s, dayStart(kPeriodDay));
    }
    // A bill whose column is null fails either limit, so filling a mailing-key box also leaves out
    // customers without a key.
    addRange(sql, s.params, u"a.code"_s, u"code"_s, c.code1, c.code2);
    addRange(sql, s.params, u"a.zbxh"_s, u"zbxh"_s, c.zbxh1, c.zbxh2);
    addRange(sql, s.params, u"b.ytbh"_s, u"ytbh"_s, c.ytbh1, c.ytbh2);
    if (!c.cbch.isEmpty()) {
        sql += u" AND a.cbch = :cbch"_s;
        s.params.insert(u"cbch"_s, c.cbch);
    }
    // The water invoices take the operator's serials in this order.
    sql += u" ORDER BY "_s + dialect.orderByNullsLowest({u"COALESCE(NULLIF(a.yhbh, ''), b.yhbh)"_s, u"b.ytbh"_s})
        + u", a.code, "_s + dialect.orderNullsLowest(u"a.cbrq"_s) + u", a.id"_s;
    s.sql = sql;
    return s;
}

// Expects a row of debitBillSelection(), since it reads that statement's aliases as well as the
// bill's own columns. It only copies and converts; nothing is written back.
DebitBillRow readDebitBillRow(const DataSet &list, int row)
{
    DebitBillRow r;
    BillPeriod &p = r.bill;
    p.id = list.valueAt(row, u"id"_s).toLongLong();
    p.code = textAt(list, row, u"code"_s).trimmed();
    p.hm = textAt(list, row, u"hm"_s);
    // The address is the one in the customer's archive, selected as `dz1`; the document context
    // below reuses it.
    p.dz = textAt(list, row, u"dz1"_s);
    p.zbxh = textAt(list, row, u"zbxh"_s);
    p.sbxh = textAt(list, row, u"sbxh"_s);
    p.yslb = textAt(list, row, u"yslb"_s);
    p.yhlb = textAt(list, row, u"yhlb"_s);
    p.jffs = textAt(list, row, u"jffs"_s);
    p.cyear = list.valueAt(row, u"cyear"_s).toInt();
    p.cmonth = list.valueAt(row, u"cmonth"_s).toInt();
    p.cbrq = Database::readDate(list.valueAt(row, u"cbrq"_s));
    p.scbrq = Database::readDate(list.valueAt(row, u"scbrq"_s));
    p.shyf = textAt(list, row, u"shyf"_s);
    p.syxzds = wholeAt(list, row, u"syxzds"_s);
    p.byxzds = wholeAt(list, row, u"byxzds"_s);
    p.ysds = wholeAt(list, row, u"ysds"_s);
    p.jmsy = wholeAt(list, row, u"jmsy"_s);
    p.jbxf = wholeAt(list, row, u"jbxf"_s);
    p.sysl = wholeAt(list, row, u"sysl"_s);
    p.price = moneyAt(list, row, u"price"_s);
    p.sfje = moneyAt(list, row, u"sfje"_s);
    p.pwlb = textAt(list, row, u"pwlb"_s);
    p.pwdj = moneyAt(list, row, u"pwdj"_s);
    p.pwje = moneyAt(list, row, u"pwje"_s);
    p.wwflb = textAt(list, row, u"wwflb"_s);
    p.wwfdj = moneyAt(list, row, u"wwfdj"_s);
    p.wwf = moneyAt(list, row, u"wwf"_s);
    p.qt1 = moneyAt(list, row, u"qt1"_s);
    p.qt1bz = textAt(list, row, u"qt1bz"_s);
    p.wwfClass = {textAt(list, row, u"wwfmc"_s), textAt(list, row, u"wwfdw"_s), textAt(list, row, u"wwflx"_s),
                  textAt(list, row, u"wwfmj"_s)};
    p.jtbj = list.valueAt(row, u"jtbj"_s).toInt() != 0;
    p.jtbh = textAt(list, row, u"jtbh"_s);
    p.rs = wholeAt(list, row, u"rs"_s);
    p.j1sl = moneyAt(list, row, u"j1sl"_s);
    p.j1bl = moneyAt(list, row, u"j1bl"_s);
    p.j2sl = moneyAt(list, row, u"j2sl"_s);
    p.j2bl = moneyAt(list, row, u"j2bl"_s);
    p.j3sl = moneyAt(list, row, u"j3sl"_s);
    p.j3bl = moneyAt(list, row, u"j3bl"_s);
    p.cnj = list.valueAt(row, u"cnj"_s).toInt() != 0;
    // Each row is one bill of one month, so the period count is fixed at 1.
    p.qs = 1;
    p.cnjts = list.valueAt(row, u"cnjts"_s).toInt();
    p.cnje = moneyAt(list, row, u"cnje"_s);
    p.zje = moneyAt(list, row, u"zje"_s);
    p.split = {moneyAt(list, row, u"pwdj1"_s), moneyAt(list, row, u"pwsl1"_s), moneyAt(list, row, u"pwje1"_s),
               moneyAt(list, row, u"pwdj2"_s), moneyAt(list, row, u"pwsl2"_s), moneyAt(list, row, u"pwje2"_s)};
    // The class comes from a left join: without a match `pw_a1` is null and sewageClass stays
    // unset, which tells a bill without a class from one whose class has zero rates.
    if (!list.valueAt(row, u"pw_a1"_s).isNull() && !textAt(list, row, u"pw_a1"_s).isEmpty())
        r.sewageClass = SewageClassSplit{moneyAt(list, row, u"pw_a5"_s), moneyAt(list, row, u"pw_dj1"_s),
                                         moneyAt(list, row, u"pw_bl1"_s), moneyAt(list, row, u"pw_dj2"_s)};

    DebitBillContext &c = r.context;
    c.address = p.dz;
    c.paymentDate = Database::readDate(list.valueAt(row, u"jkrq"_s));
    c.bankName = textAt(list, row, u"yhname"_s);
    // The bill's own account number comes first; if it is empty or only blanks, the number in the
    // customer's archive is used.
    c.account = textAt(list, row, u"yhzh"_s).trimmed();
    if (c.account.isEmpty())
        c.account = textAt(list, row, u"jyhzh"_s);
    c.mailed = list.valueAt(row, u"ytbz"_s).toInt() != 0;
    c.tsdm = textAt(list, row, u"tsdm"_s);

    // Two columns called `ytbh` meet here: the mailing record's arrives under the alias `yzbh` as
    // the postal code, the archive's keeps its name and is the mailing key.
    r.label.postalCode = textAt(list, row, u"yzbh"_s);
    r.label.address = textAt(list, row, u"ytdz"_s);
    r.label.addressee = textAt(list, row, u"ytr"_s);
    r.label.serial = textAt(list, row, u"lsh"_s);
    r.label.mailingKey = textAt(list, row, u"ytbh"_s);
    return r;
}

// Serves both as the answer when a stamp finds no matching bill and as the fallback when the
// database gives no message of its own.
QString debitBillGoneText()
{
    return u"该单据已不是银行代扣的已缴单据，请重新检索数据！"_s;
}

DebitPrintService::DebitPrintService(Database &db)
    : m_db(db)
{
}

// The serial is taken first because the update writes it into the bill. Each return before the
// commit leaves the transaction uncommitted, so a bill that cannot be stamped does not use up a
// serial or an invoice number.
Checked<qint64> DebitPrintService::stampWaterInvoice(qint64 billId, qint64 number, const QString &operatorCode,
                                                     const QString &collectionWay)
{
    Transaction tx(&m_db);
    if (!tx.isActive())
        return Checked<qint64>::failure(failure(m_db, u"无法开始事务"_s));
    UsedDocumentNumbers used;
    used.waterInvoice = number;
    const Checked<qint64> serial = takeReceiptSerial(m_db, operatorCode, used);
    if (!serial)
        return serial;
    QSqlQuery q = m_db.newQuery();
    // The conditions on `yjbz` and `jffs` repeat those of the selection inside the update itself,
    // so no change can slip in between a check and the write.
    if (!m_db.exec(u"UPDATE cb SET sf_no = :sf_no, pr_sf = 1, lsh = :lsh, sky = :sky, skfsbh = :skfs "
                   u"WHERE id = :id AND yjbz = '1' AND jffs = '3'"_s,
                   {{u"sf_no"_s, documentNumberText(number)}, {u"lsh"_s, documentNumberText(*serial)},
                    {u"sky"_s, operatorCode}, {u"skfs"_s, collectionWay}, {u"id"_s, billId}},
                   &q))
        return Checked<qint64>::failure(failure(m_db, debitBillGoneText()));
    // No error is not enough: an update that matches nothing also succeeds. Zero rows means the
    // bill is gone or no longer a paid bank-debit bill.
    if (q.numRowsAffected() != 1)
        return Checked<qint64>::failure(debitBillGoneText());
    if (!tx.commit())
        return Checked<qint64>::failure(failure(m_db, debitBillGoneText()));
    return serial;
}

// Leaves the bill's `lsh` and `skfsbh` untouched. As no serial has to be written into the bill,
// the update can come first and the operator's counter is moved only once the bill has matched.
Checked<bool> DebitPrintService::stampSewageVoucher(qint64 billId, qint64 number, const QString &operatorCode)
{
    Transaction tx(&m_db);
    if (!tx.isActive())
        return Checked<bool>::failure(failure(m_db, u"无法开始事务"_s));
    QSqlQuery q = m_db.newQuery();
    if (!m_db.exec(u"UPDATE cb SET wf_no = :wf_no, sky = :sky, pr_pw = 1 WHERE id = :id AND yjbz = '1' "
                   u"AND jffs = '3'"_s,
                   {{u"wf_no"_s, documentNumberText(number)}, {u"sky"_s, operatorCode}, {u"id"_s, billId}}, &q))
        return Checked<bool>::failure(failure(m_db, debitBillGoneText()));
    if (q.numRowsAffected() != 1)
        return Checked<bool>::failure(debitBillGoneText());
    UsedDocumentNumbers used;
    // Only the voucher number is filled in; the water invoice number stays unset in `used`.
    used.sewageVoucher = number;
    const Checked<bool> moved = setDocumentNumbers(m_db, operatorCode, used);
    if (!moved)
        return moved;
    if (!tx.commit())
        return Checked<bool>::failure(failure(m_db, debitBillGoneText()));
    return true;
}

// Does the work of the two stamps above in one transaction. Calling them one after the other could
// leave a bill with its invoice number but no voucher number if the second one failed.
Checked<qint64> DebitPrintService::stampBoth(qint64 billId, qint64 waterNumber, qint64 sewageNumber,
                                             const QString &operatorCode, const QString &collectionWay)
{
    Transaction tx(&m_db);
    if (!tx.isActive())
        return Checked<qint64>::failure(failure(m_db, u"无法开始事务"_s));
    UsedDocumentNumbers used;
    used.waterInvoice = waterNumber;
    used.sewageVoucher = sewageNumber;
    // Both numbers go in with one call, so the operator's counters for invoice and voucher move
    // together with the single serial.
    const Checked<qint64> serial = takeReceiptSerial(m_db, operatorCode, used);
    if (!serial)
        return serial;
    QSqlQuery q = m_db.newQuery();
    if (!m_db.exec(u"UPDATE cb SET sf_no = :sf_no, pr_sf = 1, lsh = :lsh, sky = :sky, skfsbh = :skfs, "
                   u"wf_no = :wf_no, pr_pw = 1 WHERE id = :id AND yjbz = '1' AND jffs = '3'"_s,
                   {{u"sf_no"_s, documentNumberText(waterNumber)}, {u"lsh"_s, documentNumberText(*serial)},
                    {u"sky"_s, operatorCode}, {u"skfs"_s, collectionWay},
                    {u"wf_no"_s, documentNumberText(sewageNumber)}, {u"id"_s, billId}},
                   &q))
        return Checked<qint64>::failure(failure(m_db, debitBillGoneText()));
    if (q.numRowsAffected() != 1)
        return Checked<qint64>::failure(debitBillGoneText());
    if (!tx.commit())
        return Checked<qint64>::failure(failure(m_db, debitBillGoneText()));
    return serial;
}

// One statement on one row, with no counter to keep in step, so it opens no transaction of its
// own. The bill is matched by its id alone, and stamping it again just sets the same mark.
Checked<bool> DebitPrintService::stampLabel(qint64 billId)
{
    QSqlQuery q = m_db.newQuery();
    if (!m_db.exec(u"UPDATE cb SET pr_yt = 1 WHERE id = :id"_s, {{u"id"_s, billId}}, &q))
        return Checked<bool>::failure(failure(m_db, debitBillGoneText()));
    if (q.numRowsAffected() != 1)
        return Checked<bool>::failure(debitBillGoneText());
    return true;
}

} // namespace tapbill
