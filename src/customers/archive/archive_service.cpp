/*
 * Keeps the customer archive consistent when one change touches several rows, and builds the SQL
 * of the archive search. Changes to reading positions run in a Transaction, lock the book's row
 * before positions are counted or rewritten, and are undone when the method returns without a
 * commit. deleteCustomer reaches moveCustomerInBook through the procedure changecbid, so
 * registerArchiveProcedures must have run before a customer is deleted from the middle of a book.
 * renumberCustomer takes no book lock. The search half only assembles text and parameters.
 */
#include "customers/archive/archive_service.h"

#include "core/rules/customer_code.h"

#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/dialect.h"
#include "platform/data/procedure_registry.h"
#include "platform/data/sqltext.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

const QString kNoSuchCustomer = u"此编号的用户档案资料不存在！"_s;

// Returns false in every case, so callers can leave with one return statement. The fallback is
// used only when no database error is set.
bool fail(Database &db, QString *error, const QString &fallback = {})
{
    if (error)
        *error = db.error().isSet() ? db.error().text : fallback;
    return false;
}

// Rows of one book: customers without a book are kept together as the "book" ''.
QString bookCondition(const QString &book)
{
    return book.isEmpty() ? u"COALESCE(cbch, '') = ''"_s : u"cbch = :book"_s;
}

// Takes the book's row lock, so that two workstations numbering one book do it one after the other.
bool lockBook(Database &db, QSqlQuery &q, const QString &book)
{
    if (book.isEmpty())
        return true;
    // Assigning cbid to itself changes nothing, but the UPDATE holds the row until the transaction
    // ends, so this is of use only inside one.
    return db.exec(u"UPDATE cbjda SET cbid = cbid WHERE bh = :book"_s, {{u"book"_s, book}}, &q);
}

// The highest position of a book, 0 for an empty book; -1 when the query failed.
int lastPosition(Database &db, const QString &book)
{
    QSqlQuery q;
    if (!db.exec(u"SELECT MAX(cbid) FROM jmda WHERE "_s + bookCondition(book), {{u"book"_s, book}}, &q))
        return -1;
    // MAX over no rows still returns one row, holding NULL, which toInt turns into 0; the first
    // customer of a book thus gets position 1.
    return q.next() ? q.value(0).toInt() : 0;
}

struct Stored
{
    bool found = false;
    QString book;
    QVariant position;
};

bool readStored(Database &db, const QString &code, Stored &out)
{
    QSqlQuery q;
    if (!db.exec(u"SELECT cbch, cbid FROM jmda WHERE code = :code"_s, {{u"code"_s, code}}, &q))
        return false;
    // Clears what the caller's struct held, so found is false when no row comes back. That case
    // still returns true: false means the query failed.
    out = {};
    if (q.next()) {
        out.found = true;
        out.book = q.value(0).toString().trimmed();
        out.position = q.value(1);
    }
    return true;
}

// Reads where the customer stands and takes his book's lock; false, with the reason in `error`, when he
// is not in the archive or a statement failed.
bool lockStoredCustomer(Database &db, QSqlQuery &q, const QString &code, Stored &s, QString *error)
{
    if (!readStored(db, code, s))
        return fail(db, error);
    if (!s.found) {
        if (error)
            *error = kNoSuchCustomer;
        return false;
    }
    return lockBook(db, q, s.book) || fail(db, error);
}

bool changeCbid(Database &db, const ProcParams &p, ProcResult &result, QString &error)
{
    const QString code = p.value(u"Code"_s).toString().trimmed();
    const QVariant target = p.value(u"Movecbid"_s);
    int to = 0;
    // A given Movecbid decides alone and AdjMode is ignored. Otherwise AdjMode is added to the
    // stored position: 4 with -1 gives 3. The range is left to moveCustomerInBook, which clamps:
    // position 1 with -1 gives 0 and ends as 1.
    if (target.isValid() && !target.isNull()) {
        to = target.toInt();
    } else {
        Stored s;
        if (!readStored(db, code, s))
            return false;
        if (!s.found) {
            error = kNoSuchCustomer;
            return false;
        }
        to = s.position.toInt() + p.value(u"AdjMode"_s).toInt();
    }
    int taken = 0;
    if (!moveCustomerInBook(db, code, to, &error, &taken))
        return false;
    result.columns = {u"cbid"_s};
    result.addRow({taken});
    return true;
}

} // namespace

bool moveCustomerInBook(Database &db, const QString &code, int target, QString *error, int *newPosition)
{
    // Statements that write outlive the transaction: a failed one is freed only after the rollback.
    QSqlQuery q;
    QSqlQuery update = db.newQuery();
    Transaction tx(&db);
    Stored s;
    if (!lockStoredCustomer(db, q, code, s, error))
        return false;
    QSqlQuery rows;
    // Customers without a position sort last and equal positions are settled by code, so the
    // numbering below gives every row a definite place.
    if (!db.exec(u"SELECT code, cbid FROM jmda WHERE "_s + bookCondition(s.book)
                     + u" ORDER BY CASE WHEN cbid IS NULL THEN 1 ELSE 0 END, cbid, code"_s,
                 {{u"book"_s, s.book}}, &rows))
        return fail(db, error);
    QStringList codes;
    QList<QVariant> positions;
    while (rows.next()) {
        codes.append(rows.value(0).toString());
        positions.append(rows.value(1));
    }
    rows.finish();
    const int from = int(codes.indexOf(code));
    if (from < 0) {
        if (error)
            *error = kNoSuchCustomer;
        return false;
    }
    // Old positions by code, to write only the rows whose position changes.
    QHash<QString, QVariant> was;
    for (int i = 0; i < codes.size(); ++i)
        was.insert(codes.at(i), positions.at(i));
    // Positions count from 1, list indexes from 0. Of five customers A to E, moving B to 4 gives
    // index 3 and the order A C D B E; a target of 9 is clamped to 5. The list holds at least the
    // customer himself here, so the clamp's bounds are in order.
    const int to = std::clamp(target, 1, int(codes.size())) - 1;
    codes.move(from, to);
    // Every position that changes in one statement (a CASE over the codes), not one per customer.
    QStringList cases;
    QStringList keys;
    QVariantMap params;
    for (int i = 0; i < codes.size(); ++i) {
        const QVariant old = was.value(codes.at(i));
        // In that example A and E keep their places and are skipped; only C, D and B are written,
        // as 2, 3 and 4.
        if (!old.isNull() && old.isValid() && old.toInt() == i + 1)
            continue;
        const QString n = QString::number(cases.size());
        cases.append(u"WHEN :c"_s + n + u" THEN CAST(:p"_s + n + u" AS INTEGER)"_s);
        keys.append(u":c"_s + n);
        params.insert(u"c"_s + n, codes.at(i));
        params.insert(u"p"_s + n, i + 1);
    }
    // The WHERE list must name the same codes as the CASE: without it, every other customer would
    // match no WHEN and get NULL as his position. When no position changes, no UPDATE is sent, as
    // a CASE without a WHEN is not valid SQL.
    if (!cases.isEmpty()
        && !db.exec(u"UPDATE jmda SET cbid = CASE code "_s + cases.join(u' ') + u" END WHERE code IN ("_s
                        + keys.join(u", "_s) + u")"_s,
                    params, &update))
        return fail(db, error);
    if (!tx.commit())
        return fail(db, error);
    if (newPosition)
        *newPosition = to + 1;
    return true;
}

void registerArchiveProcedures()
{
    ProcedureRegistry &registry = ProcedureRegistry::instance();
    if (registry.contains(u"changecbid"_s))
        return;
    registry.add(u"changecbid"_s, {u"Code"_s, u"AdjMode"_s, u"Movecbid"_s}, changeCbid);
}

bool postCustomer(DataSet &jmda, QString *error)
{
    Database *db = jmda.database();
    if (!db) {
        if (error)
            *error = u"数据库没有连接"_s;
        return false;
    }
    const bool inserting = jmda.state() == DataSet::State::Insert;
    if (!inserting && jmda.state() != DataSet::State::Edit)
        return true;
    QSqlQuery q;
    Transaction tx(db);
    const QString book = jmda.value(u"cbch"_s).toString().trimmed();
    if (inserting) {
        if (!lockBook(*db, q, book))
            return fail(*db, error);
        const int last = lastPosition(*db, book);
        if (last < 0)
            return fail(*db, error);
        jmda.setValue(u"cbid"_s, last + 1);
    } else {
        Stored s;
        // The data set already holds the edited book, so the old one has to be read from the
        // table.
        if (!readStored(*db, jmda.value(u"code"_s).toString(), s))
            return fail(*db, error);
        if (s.found && s.book != book) {
            // He leaves his old book for the end of the new one; the old book closes the gap.
            if (!lockBook(*db, q, s.book) || !lockBook(*db, q, book))
                return fail(*db, error);
            const int last = lastPosition(*db, book);
            if (last < 0)
                return fail(*db, error);
            // With the customer at 2 of 5, positions 3, 4 and 5 become 2, 3 and 4. His own row is
            // not above :old and stays untouched until the post moves it to the new book. A
            // customer without a position leaves no gap, so nothing shifts.
            if (!s.position.isNull() && s.position.isValid()
                && !db->exec(u"UPDATE jmda SET cbid = cbid - 1 WHERE "_s + bookCondition(s.book)
                                 + u" AND cbid > :old"_s,
                             {{u"book"_s, s.book}, {u"old"_s, s.position.toInt()}}, &q))
                return fail(*db, error);
            jmda.setValue(u"cbid"_s, last + 1);
        }
    }
    if (!jmda.post()) {
        if (error)
            *error = jmda.lastError();
        return false;
    }
    if (!tx.commit())
        return fail(*db, error);
    return true;
}

bool deleteCustomer(Database &db, const QString &code, QString *error)
{
    QSqlQuery q;
    Transaction tx(&db);
    Stored s;
    if (!lockStoredCustomer(db, q, code, s, error))
        return false;
    const int last = lastPosition(db, s.book);
    if (last < 0)
        return fail(db, error);
    // A customer without a book is deleted directly and nobody is renumbered. One who has a book
    // but no position does not count as last and is moved first.
    const bool isLast = s.book.isEmpty() || (!s.position.isNull() && s.position.toInt() == last);
    // For customer 2 of 5 the call moves 3, 4 and 5 to 2, 3 and 4 and him to 5, so the delete
    // leaves 1 to 4. moveCustomerInBook opens its own Transaction on this database while the one
    // here is still open.
    if (!isLast && !ProcedureRegistry::instance().call(db, u"changecbid"_s,
                                                         ProcParams({{u"Code"_s, code},
                                                                     {u"AdjMode"_s, 0},
                                                                     {u"Movecbid"_s, last}})))
        return fail(db, error);
    if (!db.exec(u"DELETE FROM jmda WHERE code = :code"_s, {{u"code"_s, code}}, &q))
        return fail(db, error);
    // No deleted row means the customer went after he was read; leaving without a commit also
    // undoes the move.
    if (q.numRowsAffected() != 1) {
        if (error)
            *error = kNoSuchCustomer;
        return false;
    }
    if (!isLast && !db.exec(u"UPDATE cbjda SET cbid = cbid - 1 WHERE bh = :book"_s, {{u"book"_s, s.book}}, &q))
        return fail(db, error);
    if (!tx.commit())
        return fail(db, error);
    return true;
}

RenumberResult renumberCustomer(Database &db, const QString &oldCode, const QString &newCode, QString *error)
{
    if (newCode.trimmed().isEmpty())
        return RenumberResult::NoNumber;
    const QString taken = u"SELECT code FROM jmda WHERE code = :code"_s;
    const QVariantMap codes{{u"new"_s, newCode}, {u"old"_s, oldCode}};
    QSqlQuery q;
    {
        // The new number is checked inside the transaction that takes it, so a number another
        // workstation took meanwhile is refused rather than merged into.
        Transaction tx(&db);
        if (!db.exec(taken, {{u"code"_s, newCode}}, &q)) {
            fail(db, error);
            return RenumberResult::Failed;
        }
        if (q.next())
            return RenumberResult::NumberExists;
        q.finish();
        // A failing statement or commit does not return here but falls through to the check after
        // the block. The number of bills changed is not tested, so a customer without bills
        // passes.
        if (!db.exec(u"UPDATE jmda SET code = :new WHERE code = :old"_s, codes, &q)) {
            fail(db, error);
        } else if (q.numRowsAffected() != 1) {
            if (error)
                *error = kNoSuchCustomer;
            return RenumberResult::Failed;
        } else if (db.exec(u"UPDATE cb SET code = :new WHERE code = :old"_s, codes, &q) && tx.commit()) {
            return RenumberResult::Renumbered;
        } else {
            fail(db, error);
        }
    }
    // Taken by another workstation between the check and the change: the key refused it.
    QSqlQuery again;
    if (db.exec(taken, {{u"code"_s, newCode}}, &again) && again.next())
        return RenumberResult::NumberExists;
    return RenumberResult::Failed;
}

QString normaliseCustomerNumber(const QString &typed, int codelen, bool lauto)
{
    return CodeZeroPad(typed.toUpper(), codelen, lauto);
}

// Fills only what the criteria carry: byBook, book, tiered, lifeDue, lifeOver, pendingOnly,
// sequenceBook and order keep their defaults for the caller to set. The start date alone decides
// byDate. jtbh is copied too, but has effect only once tiered is set.
CustomerSearch customerSearchOf(const SearchCriteria &s)
{
    CustomerSearch c;
    c.code1 = s.code1;
    c.code2 = s.code2;
    c.zbxh1 = s.zbxh1;
    c.zbxh2 = s.zbxh2;
    c.hm = s.text(u"hm"_s);
    c.dz = s.text(u"dz"_s);
    c.phone = s.text(u"phone"_s);
    c.byDate = s.date1.has_value();
    c.rq1 = s.date1.value_or(QDate());
    c.rq2 = s.date2.value_or(QDate());
    c.yslb = s.key(u"rate"_s);
    c.sbxh = s.key(u"sbKJ"_s);
    c.sbztbh = s.key(u"sbzt"_s);
    c.zbbh = s.key(u"zbbh"_s);
    c.qhbh = s.key(u"qhbh"_s);
    c.jtbh = s.key(u"jtbh"_s);
    c.wwflb = s.key(u"wwflb"_s);
    return c;
}

SqlStatement customerSearchStatement(const CustomerSearch &c, const Dialect &dialect)
{
    SqlStatement st;
    QString &sql = st.sql;
    QVariantMap &p = st.params;
    // The condition that holds for every row lets each one added below begin with " and ",
    // whichever comes first.
    sql = u"select a.* from jmda a where 1 = 1"_s;
    if (c.pendingOnly)
        sql += u" and a.shbj = 0"_s;
    if (!c.sequenceBook.trimmed().isEmpty()) {
        // The contains pattern without its leading '%': the number begins with the code, signs typed
        // in it standing for themselves.
        sql += u" and "_s + dialect.containsCondition(u"a.zbxh"_s, u":zbxhbook"_s);
        p.insert(u"zbxhbook"_s, likeContainsPattern(c.sequenceBook.trimmed()).mid(1));
    }
    if (c.byBook) {
        sql += u" and a.cbch = :cbch"_s;
        p.insert(u"cbch"_s, c.book);
    }
    const auto range = [&](const QString &column, const QString &from, const QString &to) {
        const QString low = from.trimmed();
        // A lone lower bound means just that number: "0010" gives >= 0010 and <= 0010. A lone
        // upper bound gives only the <= part. Once both being empty is ruled out, high is never
        // empty, so the upper condition needs no test of its own.
        const QString high = to.trimmed().isEmpty() ? low : to.trimmed();
        if (low.isEmpty() && high.isEmpty())
            return;
        if (!low.isEmpty()) {
            sql += u" and a."_s + column + u" >= :"_s + column + u"1"_s;
            p.insert(column + u"1"_s, low);
        }
        sql += u" and a."_s + column + u" <= :"_s + column + u"2"_s;
        p.insert(column + u"2"_s, high);
    };
    range(u"code"_s, c.code1, c.code2);
    range(u"zbxh"_s, c.zbxh1, c.zbxh2);
    for (const auto &[column, text] : {std::pair{u"hm"_s, c.hm}, std::pair{u"dz"_s, c.dz},
                                       std::pair{u"phone"_s, c.phone}}) {
        if (text.trimmed().isEmpty())
            continue;
        sql += u" and "_s + dialect.containsCondition(u"a."_s + column, u":"_s + column);
        p.insert(column, likeContainsPattern(text.trimmed()));
    }
    if (c.byDate) {
        // The whole last day counts, whatever the time of day stored with the date.
        sql += u" and a.czrq >= :rq1 and a.czrq < :rq2"_s;
        p.insert(u"rq1"_s, c.rq1);
        p.insert(u"rq2"_s, c.rq2.addDays(1));
    }
    for (const auto &[column, key] : {std::pair{u"yslb"_s, c.yslb}, std::pair{u"sbxh"_s, c.sbxh},
                                      std::pair{u"sbztbh"_s, c.sbztbh}, std::pair{u"zbbh"_s, c.zbbh},
                                      std::pair{u"qhbh"_s, c.qhbh}}) {
        if (key.isEmpty())
            continue;
        sql += u" and a."_s + column + u" = :"_s + column;
        p.insert(column, key);
    }
    if (c.tiered) {
        sql += u" and a.jtbz = 1"_s;
        if (!c.jtbh.isEmpty()) {
            sql += u" and a.jtbh = :jtbh"_s;
            p.insert(u"jtbh"_s, c.jtbh);
        }
    }
    if (!c.wwflb.isEmpty()) {
        sql += u" and a.wwflb = :wwflb"_s;
        p.insert(u"wwflb"_s, c.wwflb);
    }
    // The first four characters of xyrq as text are taken as its year. With 2015 there and xyqx
    // 10, a customer is due when ryear is 2025 and over from 2026 on; xyqx 0 never matches.
    if (c.lifeDue || c.lifeOver) {
        const QString fitted = dialect.castToInteger(u"SUBSTR("_s + dialect.castToText(u"a.xyrq"_s) + u", 1, 4)"_s);
        if (c.lifeDue)
            sql += u" and :ryear - "_s + fitted + u" = a.xyqx and a.xyqx <> 0"_s;
        if (c.lifeOver)
            sql += u" and :ryear - "_s + fitted + u" > a.xyqx and a.xyqx <> 0"_s;
        // rq1 supplies the year even when byDate is off. An invalid date binds 0, and 0 - 2015
        // neither equals nor exceeds a positive xyqx, so nobody is found.
        p.insert(u"ryear"_s, c.rq1.isValid() ? c.rq1.year() : 0);
    }
    // The list prints in this order, and the reading-order window numbers the positions of a book in it:
    // a customer without a book or position comes first.
    switch (c.order) {
    case CustomerOrder::Code:
        sql += u" order by a.code"_s;
        break;
    case CustomerOrder::BookPosition:
        // The code comes last so that rows sharing a book and position keep a fixed order.
        sql += u" order by "_s + dialect.orderByNullsLowest({u"a.cbch"_s, u"a.cbid"_s}) + u", a.code"_s;
        break;
    case CustomerOrder::BookCode:
        sql += u" order by "_s + dialect.orderNullsLowest(u"a.cbch"_s) + u", a.code"_s;
        break;
    }
    return st;
}

} // namespace tapbill
