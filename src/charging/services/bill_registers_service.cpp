/*
 * Builds the searches of the written-off, voided, correction and single-customer lists, returns a
 * bad debt to unpaid, and puts late-fee estimates into a listed set of bills. Window criteria are
 * first turned into a search structure, then into an UnpaidStatement that holds the SQL and its
 * bound values and is not run here. Only returnBadDebtToUnpaid writes to a table.
 * applySingleCustomerEstimates works on rows already read, taking each figure from
 * singleCustomerEstimate.
 */
#include "charging/services/bill_registers_service.h"

#include "core/rules/reading_sequence.h"
#include "customers/archive/archive_service.h"
#include "charging/rules/exempt_days.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/dialect.h"
#include "platform/data/sqltext.h"

#include <QHash>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// Collects SQL text and parameters together. Parameters are stored by name, so every placeholder
// name must be unique within one statement.
struct StatementBuilder
{
    UnpaidStatement st;
    QString bind(const QString &name, const QVariant &value)
    {
        st.params.insert(name, value);
        return u":"_s + name;
    }
    // An empty upper bound takes the lower one; an upper bound alone covers everything up to it.
    void range(const QString &column, const QString &name, const QString &low, const QString &high)
    {
        // A low of 0000000012 without a high gives >= and <= the same value, an exact match. With
        // both empty no condition is added.
        if (!low.isEmpty())
            st.sql += u" and "_s + column + u" >= "_s + bind(name + u"1"_s, low);
        if (!low.isEmpty() || !high.isEmpty())
            st.sql += u" and "_s + column + u" <= "_s + bind(name + u"2"_s, high.isEmpty() ? low : high);
    }
};

// The ledger and the register share their panel; only the table and the state differ.
UnpaidStatement writtenOffStatement(const QString &from, const WrittenOffSearch &s, const Dialect &dialect)
{
    // Every condition is appended with "and", so the text passed in must already contain a where
    // clause; that is why the register passes "1 = 1".
    StatementBuilder b;
    b.st.sql = from;
    // The month as a range of whole days on the stored date, so the index on `jkrq` serves and a
    // write-off late on the month's last day still counts.
    const QDate first(s.year, s.month, 1);
    // For February 2024 the bounds are 1 February and 1 March, the second excluded. An invalid
    // month makes both bounds the same day, so the search finds nothing.
    const QDate start = first.isValid() ? first : QDate(1, 1, 1);
    const QDate next = first.isValid() ? first.addMonths(1) : start;
    b.st.sql += u" and a.jkrq >= "_s + b.bind(u"month1"_s, start.startOfDay());
    b.st.sql += u" and a.jkrq < "_s + b.bind(u"month2"_s, next.startOfDay());
    if (s.book && !s.book->trimmed().isEmpty()) {
        const QString book = s.book->trimmed();
        // Compares as many leading characters as the book has: book 012 is matched against the
        // first three of zbxh. No pattern is involved, so a % or _ has no special meaning.
        b.st.sql += u" and substr(a.zbxh, 1, %1) = "_s.arg(book.size()) + b.bind(u"book"_s, book);
    }
    b.range(u"a.code"_s, u"code"_s, s.code1, s.code2);
    // An empty bound must stay empty, because range reads that as no bound. A typed 12 is bound as
    // 1200000000.
    const QString zbxh1 = s.zbxh1.isEmpty() ? QString() : SequenceZeroPad(s.zbxh1);
    const QString zbxh2 = s.zbxh2.isEmpty() ? QString() : SequenceZeroPad(s.zbxh2);
    b.range(u"a.zbxh"_s, u"zbxh"_s, zbxh1, zbxh2);
    if (!s.hm.isEmpty())
        b.st.sql += u" and "_s + dialect.containsCondition(u"a.hm"_s, b.bind(u"hm"_s, likeContainsPattern(s.hm)));
    if (!s.dz.isEmpty())
        b.st.sql += u" and "_s + dialect.containsCondition(u"a.dz"_s, b.bind(u"dz"_s, likeContainsPattern(s.dz)));
    if (!s.yslb.isEmpty())
        b.st.sql += u" and a.yslb = "_s + b.bind(u"yslb"_s, s.yslb);
    if (!s.sbxh.isEmpty())
        b.st.sql += u" and a.sbxh = "_s + b.bind(u"sbxh"_s, s.sbxh);
    // Listed and exported in this order.
    b.st.sql += u" order by "_s + dialect.orderByNullsLowest({u"a.code"_s, u"a.cbrq"_s});
    return b.st;
}

} // namespace

WrittenOffSearch writtenOffSearchOf(const SearchCriteria &c)
{
    WrittenOffSearch s;
    // A missing year or month becomes 0, which is no valid date, so writtenOffStatement then
    // returns no rows.
    s.year = c.year.value_or(0);
    s.month = c.month.value_or(0);
    if (const QString book = c.key(u"zbxh"_s); !book.isEmpty())
        s.book = book;
    takeBillCriteria(c, s);
    return s;
}

UnpaidStatement badDebtStatement(const WrittenOffSearch &search, const Dialect &dialect)
{
    return writtenOffStatement(u"select a.* from cb a where a.yjbz = '9'"_s, search, dialect);
}

UnpaidStatement voidedReceiptStatement(const WrittenOffSearch &search, const Dialect &dialect)
{
    return writtenOffStatement(u"select a.* from cbzf a where 1 = 1"_s, search, dialect);
}

LedgerOutcome returnBadDebtToUnpaid(Database &db, const ListedBill &bill, const QString &operatorCode)
{
    // The update and its log row belong to one transaction; every early return below leaves before
    // the commit.
    Transaction tx(&db);
    if (!tx.isActive())
        return LedgerOutcome::failed(db);
    QSqlQuery q;
    // The test on yjbz makes this a guarded change: a bill that another workstation has already
    // moved matches no row and is left alone.
    if (!db.exec(u"update cb set yjbz = '0', jkrq = null, sky = '' where id = :id and code = :code and yjbz = '9'"_s,
                 {{u"id"_s, bill.id}, {u"code"_s, bill.logged.code}}, &q))
        return LedgerOutcome::failed(db);
    // The statement succeeded but changed nothing, so this is reported as a moved bill and not as
    // a database error, and no log row is written.
    if (q.numRowsAffected() == 0)
        return LedgerOutcome::of(LedgerOutcome::Kind::MovedElsewhere, movedElsewhereText());
    if (!logBadDebtReturned(db, bill.logged, operatorCode) || !tx.commit())
        return LedgerOutcome::failed(db);
    return LedgerOutcome::of(LedgerOutcome::Kind::Done);
}

UnpaidStatement correctionLogStatement(const CorrectionLogSearch &s, const Dialect &dialect)
{
    StatementBuilder b;
    // The outer joins keep log rows whose customer or operator no longer exists. Searching by name
    // drops rows without a customer, as a null name matches nothing.
    b.st.sql = u"select a.*, b.hm, c.xm from sfgz a left outer join jmda b on b.code = a.code "
               "left outer join mmk c on a.czy = c.dm where a.rq >= "_s
        + b.bind(u"rq1"_s, s.rq1.startOfDay());
    // With rq2 on 31 March the bound is before 1 April, so the last day counts in full.
    b.st.sql += u" and a.rq < "_s + b.bind(u"rq2"_s, s.rq2.addDays(1).startOfDay());
    b.range(u"a.code"_s, u"code"_s, s.code1, s.code2);
    if (!s.hm.isEmpty())
        b.st.sql += u" and "_s + dialect.containsCondition(u"b.hm"_s, b.bind(u"hm"_s, likeContainsPattern(s.hm)));
    b.st.sql += u" order by a.rq, a.id"_s;
    return b.st;
}

// Meant to be asked before singleCustomerStatement, which adds no customer condition when all
// three are empty and would then select the bills of every customer.
QString singleCustomerProblem(const SingleCustomerSearch &s)
{
    if (s.code.trimmed().isEmpty() && s.hm.trimmed().isEmpty() && s.zbxh.trimmed().isEmpty())
        return u"请输入用户编号或抄表序号或户名！"_s;
    return {};
}

SingleCustomerSearch singleCustomerSearchOf(const SearchCriteria &c)
{
    SingleCustomerSearch s;
    s.code = c.code1;
    s.hm = c.text(u"hm"_s);
    s.zbxh = c.zbxh1;
    s.rq1 = c.date1.value_or(QDate());
    s.rq2 = c.date2.value_or(QDate());
    return s;
}

UnpaidStatement singleCustomerStatement(const SingleCustomerSearch &s, const Dialect &dialect)
{
    StatementBuilder b;
    b.st.sql = u"select a.* from cb a where "_s;
    // Each kind writes the first condition directly after "where"; the later ones start with
    // "and", so a new kind must supply a condition too.
    switch (s.kind) {
    case BillQueryKind::Readings:
        b.st.sql += u"a.cbrq >= "_s + b.bind(u"rq1"_s, s.rq1.startOfDay());
        b.st.sql += u" and a.cbrq < "_s + b.bind(u"rq2"_s, s.rq2.addDays(1).startOfDay());
        break;
    case BillQueryKind::Unpaid:
        b.st.sql += u"a.yjbz = '0'"_s;
        break;
    case BillQueryKind::Paid: {
        // The years of the reading date, as a range of whole days.
        const QDate from(s.cyear1, 1, 1);
        // The second year is included: 2022 to 2023 reads from 1 January 2022 up to, but not
        // including, 1 January 2024.
        const QDate to(s.cyear2 + 1, 1, 1);
        b.st.sql += u"a.yjbz = '1' and a.cbrq >= "_s + b.bind(u"year1"_s, from.startOfDay());
        b.st.sql += u" and a.cbrq < "_s + b.bind(u"year2"_s, to.startOfDay());
        break;
    }
    }
    if (!s.code.isEmpty())
        b.st.sql += u" and a.code = "_s + b.bind(u"code"_s, s.code);
    if (!s.zbxh.isEmpty())
        b.st.sql += u" and a.zbxh = "_s + b.bind(u"zbxh"_s, SequenceZeroPad(s.zbxh));
    if (!s.hm.isEmpty())
        b.st.sql += u" and "_s + dialect.containsCondition(u"a.hm"_s, b.bind(u"hm"_s, likeContainsPattern(s.hm)));
    // The query prints its bills in this order.
    b.st.sql += u" order by "_s + dialect.orderByNullsLowest({u"a.code"_s, u"a.cyear"_s, u"a.cmonth"_s});
    return b.st;
}

Checked<std::optional<BillEstimate>> singleCustomerEstimate(const LateFeeBill &bill, bool unpaid,
                                                            const LateFeeParameters &parameters,
                                                            const QDate &today, int exemptDays)
{
    // An empty optional is a success with nothing to show, distinct from the failure returned when
    // the calculation itself fails.
    if (!unpaid || bill.cnj)
        return std::optional<BillEstimate>();
    // The query rounds to one decimal whatever the login's pair says.
    const Checked<LateFeeResult> r =
        lateFeeForBill(bill, parameters, RoundingPair{}, LateFeePolicy::singleCustomerQuery(), today, exemptDays);
    if (!r)
        return Checked<std::optional<BillEstimate>>::failure(r.error());
    return std::optional<BillEstimate>(BillEstimate{r->cnje, r->zje});
}

// Works in three passes: look for a row that needs an estimate, compute all of them, then write
// them into the data set. An empty result means success.
QString applySingleCustomerEstimates(Database &db, DataSet &bills, const std::optional<LateFeeParameters> &parameters,
                                     const QDate &today)
{
    const auto needsEstimate = [&bills](int row) {
        return bills.valueAt(row, u"yjbz"_s).toString().trimmed() == u"0" && bills.valueAt(row, u"cnj"_s).toInt() == 0;
    };
    bool any = false;
    for (int row = 0; row < bills.recordCount() && !any; ++row)
        any = needsEstimate(row);
    // Decided before the parameters are checked, so a list of paid or fixed bills is shown even
    // when the late-fee parameters are unusable.
    if (!any)
        return {};
    if (!parameters || !parameters->isUsable())
        return lateFeeParameterErrorText();

    // Every row is computed before any is changed, so a failure leaves the list as read.
    struct Change
    {
        int row;
        BillEstimate estimate;
    };
    QList<Change> changes;
    // Exempt days are read once per month key: twenty bills spread over three months cost three
    // reads.
    QHash<QString, int> exemptByMonth;
    for (int row = 0; row < bills.recordCount(); ++row) {
        if (!needsEstimate(row))
            continue;
        // cnj is not copied, since needsEstimate has let through only rows where it is 0.
        LateFeeBill bill;
        bill.cyear = bills.valueAt(row, u"cyear"_s).toInt();
        bill.cmonth = bills.valueAt(row, u"cmonth"_s).toInt();
        bill.cbrq = Database::readDate(bills.valueAt(row, u"cbrq"_s));
        bill.sfje = Money::fromVariant(bills.valueAt(row, u"sfje"_s));
        bill.pwje = Money::fromVariant(bills.valueAt(row, u"pwje"_s));
        bill.wwf = Money::fromVariant(bills.valueAt(row, u"wwf"_s));
        bill.qt1 = Money::fromVariant(bills.valueAt(row, u"qt1"_s));
        const QString month = exemptDaysMonth(bill.cbrq);
        if (!exemptByMonth.contains(month)) {
            const Checked<int> days = readExemptDays(db, bill.cbrq);
            if (!days)
                return days.error();
            exemptByMonth.insert(month, *days);
        }
        const auto estimate = singleCustomerEstimate(bill, true, *parameters, today, exemptByMonth.value(month));
        if (!estimate)
            return estimate.error();
        if (estimate->has_value())
            changes.append({row, **estimate});
    }
    const int current = bills.recNo();
    // Every way out below must call enableControls again, or the grid would stay frozen.
    bills.disableControls();
    for (const Change &c : changes) {
        // Record numbers count from 1 and the rows of valueAt from 0, so row 0 is record 1.
        bills.setRecNo(c.row + 1);
        if (!bills.edit() || !bills.setValue(u"cnje"_s, QVariant::fromValue(c.estimate.cnje))
            || !bills.setValue(u"zje"_s, QVariant::fromValue(c.estimate.zje)) || !bills.post()) {
            // The text is taken before cancel so that the later calls cannot replace it. An empty
            // text would read as success to the caller, hence the general message.
            const QString error = bills.lastError();
            bills.cancel();
            bills.enableControls();
            return error.isEmpty() ? u"数据库操作失败"_s : error;
        }
    }
    // Puts the user back on the record that was current before the rows were filled.
    bills.setRecNo(current);
    bills.enableControls();
    return {};
}

} // namespace tapbill
