/*
 * Rewrites the positions of one book's customers in a single transaction and reads the highest
 * position a book holds. The rewrite reads the present order, puts the listed codes before the
 * others and sends back the rows whose number differs, in batches. The registered procedure hands
 * its parameters to the same function, so both ways in follow the same rules.
 */
#include "reading/order/readingorder_service.h"

#include "platform/data/database.h"
#include "platform/data/procedure_registry.h"
#include "platform/data/serviceoutcome.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// Rows written by one statement: two parameters each, well below every driver's limit.
constexpr int kRowsPerStatement = 250;

} // namespace

int highestPosition(Database &db, const QString &book, QString *error)
{
    QSqlQuery q;
    // MAX over a book without rows still returns one row, holding NULL, and toInt makes that 0.
    if (!db.exec(u"SELECT MAX(cbid) AS cbid FROM jmda WHERE cbch = :cbch"_s, {{u"cbch"_s, book}}, &q)) {
        failWith(db, error);
        return -1;
    }
    return q.next() ? q.value(0).toInt() : 0;
}

bool renumberBook(Database &db, const QString &book, const QStringList &listed, QString *error)
{
    if (book.trimmed().isEmpty()) {
        if (error)
            *error = u"没有选定抄表册"_s;
        return false;
    }
    // Statements that write outlive the transaction: a failed one is freed only after the rollback.
    QSqlQuery lock = db.newQuery();
    QSqlQuery update = db.newQuery();
    Transaction tx(&db);
    if (!tx.isActive())
        return failWith(db, error);
    // The book's row is locked first, as every change of a book's positions does.
    if (!db.exec(u"UPDATE cbjda SET cbid = cbid WHERE bh = :book"_s, {{u"book"_s, book}}, &lock))
        return failWith(db, error);
    QSqlQuery rows;
    // Customers without a position come last, and equal positions fall back to the code, so ties
    // are not left to the database.
    if (!db.exec(u"SELECT code, cbid FROM jmda WHERE cbch = :book"
                 u" ORDER BY CASE WHEN cbid IS NULL THEN 1 ELSE 0 END, cbid, code"_s,
                 {{u"book"_s, book}}, &rows))
        return failWith(db, error);
    QStringList present;
    QHash<QString, QVariant> was;
    while (rows.next()) {
        const QString code = rows.value(0).toString();
        present.append(code);
        was.insert(code, rows.value(1));
    }
    rows.finish();

    QStringList order;
    order.reserve(present.size());
    QSet<QString> placed;
    // With A, B and C in the book and B, X, B, A listed, this loop yields B, A: X is not in the
    // book and the second B is already placed. The loop after it appends C.
    for (const QString &code : listed) {
        if (was.contains(code) && !placed.contains(code)) {
            order.append(code);
            placed.insert(code);
        }
    }
    for (const QString &code : std::as_const(present))
        if (!placed.contains(code))
            order.append(code);

    // Only the rows whose position changes are written, many to a statement (a CASE over the codes).
    QStringList cases;
    QStringList keys;
    QVariantMap params;
    // An empty batch succeeds without a statement, so a book already in order just commits.
    const auto flush = [&]() -> bool {
        if (cases.isEmpty())
            return true;
        params.insert(u"book"_s, book);
        const bool ok = db.exec(u"UPDATE jmda SET cbid = CASE code "_s + cases.join(u' ') + u" END WHERE cbch = :book"
                                u" AND code IN ("_s + keys.join(u", "_s) + u")"_s,
                                params, &update);
        cases.clear();
        keys.clear();
        params.clear();
        return ok;
    };
    for (int i = 0; i < order.size(); ++i) {
        // Index 0 stands for position 1. If A, B, C hold 1, 2, 3 and the new order is A, C, B,
        // then A is skipped and two rows are written.
        const QVariant old = was.value(order.at(i));
        if (old.isValid() && !old.isNull() && old.toInt() == i + 1)
            continue;
        const QString n = QString::number(cases.size());
        cases.append(u"WHEN :c"_s + n + u" THEN CAST(:p"_s + n + u" AS INTEGER)"_s);
        keys.append(u":c"_s + n);
        params.insert(u"c"_s + n, order.at(i));
        params.insert(u"p"_s + n, i + 1);
        // 600 changed rows go out as 250, 250 and 100, the last by the flush after the loop.
        if (cases.size() == kRowsPerStatement && !flush())
            return failWith(db, error);
    }
    if (!flush() || !tx.commit())
        return failWith(db, error);
    return true;
}

void registerReadingOrderProcedures()
{
    ProcedureRegistry &registry = ProcedureRegistry::instance();
    if (registry.contains(u"cbid_renumber"_s))
        return;
    // Book is trimmed here because renumberBook trims just for its blank test and queries with the
    // text as given.
    registry.add(u"cbid_renumber"_s, {u"Book"_s, u"Codes"_s},
                 [](Database &db, const ProcParams &p, ProcResult &, QString &error) {
                     return renumberBook(db, p.value(u"Book"_s).toString().trimmed(),
                                         p.value(u"Codes"_s).toStringList(), &error);
                 });
}

} // namespace tapbill
