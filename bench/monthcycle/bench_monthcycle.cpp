// The month cycle and manual reading entry over the generated office (tools/gendata, 200,000 customers
// with the bills of 2012):
//
// 1. crea_cb for January 2013 (through the procedure registry, as the window calls it) against one bare
//    INSERT ... SELECT of the same rows from the archive and tariffs, in its own transaction; then
//    deledb against one bare DELETE of them. Both leave the office as it was.
// 2. One entry cycle of 手工输入抄表数据 (the real window, offscreen: the number loaded, a reading set,
//    saved, the next customer proposed) against the bare indexed look-ups and writes it makes, as
//    prepared statements reused for every customer. Each round runs inside a transaction that is rolled
//    back, so the kept office is not changed.
//
// 3. Postings: the counter's posting service for the owed bills of 300 customers, receipt by receipt,
//    and one set-based posting of every owed bill of a month, as the bank's does. Each round runs
//    inside a transaction that is rolled back.
//
// Ratios against the baseline of the same run, best of the rounds, absolute times beside them. Then the
// indexes the year reports read (a payment or a new bill writes into each of them) are dropped, the
// three parts measured again and the cost of the indexes printed as the ratio of the two runs; the
// indexes are made again at the end. SQLite always; PostgreSQL when TAPBILL_TEST_PG names a server (user
// from TAPBILL_TEST_PG_USER). The office is kept between runs (shared with the other benchmarks).
//
//   bench_monthcycle [customers] [entry cycles per round]

#include "benchsupport/office.h"
#include "benchsupport/keptoffice.h"
#include "benchsupport/postgres.h"

#include "core/datamodule/datamodule.h"
#include "core/login/session_start.h"
#include "core/schema/schema_step.h"
#include "customers/schema_customers.h"
#include "charging/schema_charging.h"
#include "charging/services/receipt_posting_service.h"
#include "platform/data/clock.h"
#include "platform/data/dataset.h"
#include "platform/data/procedure_registry.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"
#include "reading/entry/readingentry.h"
#include "reading/schema_reading.h"
#include "reading/services/archive_fill.h"
#include "reports/schema_reports.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// The rounds also decide which customers are used: entry() and postings() move on to another block
// of customers in each round.
constexpr int kRounds = 3;
constexpr int kYear = 2013;
constexpr int kMonth = 1;
// Customers per round of postings, not in total: three rounds go through the owing customers at
// offsets 0, 300 and 600.
constexpr int kPostedCustomers = 300;
// Used as the operator on the receipts and in the set-based posting. postings() adds a matching
// mmk row when there is none.
const QString kOperator = u"BENCH"_s;

// The indexes over the bills that only the year reports read.
const QStringList kReportIndexes{u"ix_cb_paid_by_class"_s, u"ix_cb_reports_by_month"_s, u"ix_cb_reports_by_class"_s,
                                 u"ix_cb_owed"_s};

// The best times of one run of the three parts, in seconds (the entry per customer).
struct Figures
{
    double bareIn = 0, procIn = 0, bareOut = 0, procOut = 0;
    // These two are milliseconds a customer, converted in entry(); the other fields are seconds
    // for the work of a whole round.
    double bareEntry = 0, entry = 0;
    double receipts = 0, setBased = 0;
};

// Needs at least one entry, as the result of min_element is dereferenced without a test. The
// callers add one time per round first.
double best(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

// Reading does not stop the timer, and each call gives the time since the last start().
double seconds(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e9;
}

// Always returns false, so a caller can print the reason and leave in one statement.
bool fail(const char *what, const QString &why)
{
    std::printf("%s: %s\n", what, qUtf8Printable(why));
    return false;
}

// --- 1. the month generation

// The same rows as the generation writes, from the same look-up, without its checks and register.
QString bareInsert()
{
    // Maps each look-up alias to its SQL expression, so that a fill step naming an alias can be
    // written straight into the SELECT list.
    QHash<QString, QString> expressions;
    for (const CustomerLookupColumn &c : customerLookupColumns())
        expressions.insert(c.alias, c.expression);
    // The two lists grow in step: the value at a position fills the column at the same position.
    QStringList columns{u"code"_s};
    QStringList values{u"a.code"_s};
    for (const FillStep &s : archiveFill()) {
        // The column is added before its value is known, so each case below has to add exactly one
        // value. A source without a case would shift every later value by one column.
        columns << s.column;
        switch (s.source) {
        case FillSource::Lookup:
            // An alias that is not in the map yields an empty text, which leaves two commas side
            // by side and makes the database reject the statement.
            values << expressions.value(s.lookup);
            break;
        case FillSource::Constant:
            // Constants depend on the column: '3' for yjbz, NULL for zt, 1 for autoc and 0 for the
            // rest.
            values << (s.column == u"yjbz" ? u"'3'"_s : s.column == u"zt" ? u"NULL"_s : s.column == u"autoc" ? u"1"_s : u"0"_s);
            break;
        case FillSource::Year:
            // Year and month are written as literals because generation() executes this statement
            // with no parameters.
            values << QString::number(kYear);
            break;
        case FillSource::Month:
            values << QString::number(kMonth);
            break;
        }
    }
    // Ten columns beyond the fill steps, matched by the ten values below: eight zeros from ysds to
    // cbbz, then '1' for inputfs and 'T0001' for jby.
    columns << u"ysds"_s << u"jmsy"_s << u"jbxf"_s << u"sfje"_s << u"pwje"_s << u"wwf"_s << u"zje"_s << u"cbbz"_s
            << u"inputfs"_s << u"jby"_s;
    values << u"0"_s << u"0"_s << u"0"_s << u"0"_s << u"0"_s << u"0"_s << u"0"_s << u"0"_s << u"'1'"_s << u"'T0001'"_s;
    // COALESCE keeps customers whose sbztbh is NULL. A plain comparison of NULL with '05' is not
    // true, so they would drop out and the row count would differ from one that keeps them.
    return u"INSERT INTO cb ("_s + columns.join(u", "_s) + u") SELECT "_s + values.join(u", "_s) + u" FROM "_s
        + customerLookupFrom() + u" WHERE a.xhbz = 0 AND COALESCE(a.sbztbh, '') <> '05'"_s;
}

bool generation(Database &db, Figures *f)
{
    // The rounds delete the whole month, so bills already there would be lost, and they would also
    // be counted into the rows crea_cb made. The part therefore starts only on an empty month.
    if (db.scalar(u"SELECT COUNT(*) FROM cb WHERE cyear = :y AND cmonth = :m"_s, {{u"y"_s, kYear}, {u"m"_s, kMonth}})
            .toInt()
        > 0)
        return fail("generation", u"the office already holds bills of January 2013"_s);
    std::vector<double> bareIn, procIn, bareOut, procOut;
    qint64 rows = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        {
            t.start();
            Transaction tx(&db);
            QSqlQuery q;
            if (!db.exec(bareInsert(), {}, &q))
                return fail("bare insert", db.error().text);
            // The count is read while the query is still active; finish() then releases the
            // statement before the commit.
            rows = q.numRowsAffected();
            q.finish();
            if (!tx.commit())
                return fail("bare insert", db.error().text);
            bareIn.push_back(seconds(t));
        }
        {
            t.start();
            Transaction tx(&db);
            // Besides being timed, this empties the month again, so crea_cb starts from the same
            // state as the bare insert did.
            if (!db.exec(u"DELETE FROM cb WHERE cyear = :y AND cmonth = :m"_s, {{u"y"_s, kYear}, {u"m"_s, kMonth}})
                || !tx.commit())
                return fail("bare delete", db.error().text);
            bareOut.push_back(seconds(t));
        }
        ProcedureRegistry &procedures = ProcedureRegistry::instance();
        // The timer restarts here and covers the procedure call alone; the row count that follows
        // is outside the measured time.
        t.start();
        if (!procedures.call(db, u"crea_cb"_s,
                             ProcParams({{u"Mcbrq"_s, QDate(kYear, kMonth, 1)}, {u"cyear"_s, kYear},
                                         {u"cmonth"_s, kMonth}, {u"jbr"_s, u"T0001"_s}})))
            return fail("crea_cb", db.error().text);
        procIn.push_back(seconds(t));
        const qint64 made =
            db.scalar(u"SELECT COUNT(*) FROM cb WHERE cyear = :y AND cmonth = :m"_s, {{u"y"_s, kYear}, {u"m"_s, kMonth}})
                .toLongLong();
        // The ratio means something only if both sides wrote the same amount, so a different
        // number of rows ends the part.
        if (made != rows)
            return fail("crea_cb", u"made %1 rows, the bare insert %2"_s.arg(made).arg(rows));
        t.start();
        // Leaves the month empty for the bare insert of the next round, and after the last round
        // for the entry part, which counts the bills of this month.
        if (!procedures.call(db, u"deledb"_s, ProcParams({{u"year"_s, kYear}, {u"month"_s, kMonth}})))
            return fail("deledb", db.error().text);
        procOut.push_back(seconds(t));
    }
    std::printf("month generation of %lld rows, best of %d rounds\n", rows, kRounds);
    std::printf("  bare INSERT ... SELECT:  %7.2f s\n", best(bareIn));
    std::printf("  crea_cb:                 %7.2f s   ratio %.2f\n", best(procIn), best(procIn) / best(bareIn));
    std::printf("  bare DELETE:             %7.2f s\n", best(bareOut));
    std::printf("  deledb:                  %7.2f s   ratio %.2f\n", best(procOut), best(procOut) / best(bareOut));
    f->bareIn = best(bareIn);
    f->procIn = best(procIn);
    f->bareOut = best(bareOut);
    f->procOut = best(procOut);
    return true;
}

// --- 2. one entry cycle

struct Customer
{
    QString code;
    // The archive's byxzds. Both sides of the entry part set the new reading 12 above it.
    qint64 reading = 0;
};

// Customers the entry can bill (category, sewage class and calibre set), in number order, from `offset`.
bool customersFrom(Database &db, int offset, int count, QList<Customer> *out)
{
    QSqlQuery q;
    // The inner joins drop a customer whose class, sewage class or calibre has no matching row.
    // Ordering by number makes the offset dependable, so blocks at different offsets do not
    // overlap.
    if (!db.exec(u"SELECT a.code, a.byxzds FROM jmda a JOIN rate r ON r.yslb = a.yslb JOIN pwlb p ON p.a1 = a.pwlb "
                 "JOIN ratesb s ON s.sbxh = a.sbxh ORDER BY a.code LIMIT :n OFFSET :o"_s,
                 {{u"n"_s, count}, {u"o"_s, offset}}, &q))
        return fail("customers", db.error().text);
    out->clear();
    while (q.next())
        out->append({q.value(0).toString(), q.value(1).toLongLong()});
    return true;
}

// The look-ups and writes of one cycle, bare: prepared once, executed for each customer.
bool bareCycles(Database &db, const QList<Customer> &customers, double *elapsed)
{
    // These columns are filled from the look-up row; those added below get their values from
    // `computed`.
    const QStringList written{u"code"_s, u"hm"_s, u"syxzds"_s, u"scbrq"_s, u"yslb"_s, u"yhlb"_s, u"sbxh"_s,
                              u"price"_s, u"pwlb"_s, u"pwdj"_s, u"tsdm"_s, u"jffs"_s, u"cbzq"_s, u"zbxh"_s,
                              u"wwflb"_s, u"wwfdj"_s, u"jtbh"_s, u"zbbh"_s, u"qhbh"_s, u"cbch"_s, u"sbztbh"_s};
    QSqlQuery lookup = db.newQuery(), unread = db.newQuery(), period = db.newQuery(), insert = db.newQuery(),
              check = db.newQuery(), archive = db.newQuery(), next = db.newQuery();
    QStringList columns = written;
    // The names must agree with the keys of `computed` further down, because a column missing
    // there would have its placeholder left unbound.
    columns << u"cyear"_s << u"cmonth"_s << u"byxzds"_s << u"ysds"_s << u"sysl"_s << u"sfje"_s << u"pwje"_s << u"wwf"_s
            << u"zje"_s << u"qt1"_s << u"cbrq"_s << u"yjbz"_s << u"cbbz"_s << u"autoc"_s << u"jby"_s << u"zt"_s;
    QStringList placeholders;
    for (const QString &c : columns)
        placeholders << u":"_s + c;
    // The chain stops at the first statement that can't be prepared. All of this happens before
    // the timer starts, so preparing is not part of the bare time.
    const bool prepared = lookup.prepare(customerLookupSql())
        && unread.prepare(u"select id from cb where code = :code and cyear = :cyear and cmonth = :cmonth and autoc = 1 "
                          "and cbbz = 0 order by id"_s)
        && period.prepare(u"select * from cb where code = :code and cyear = :cyear and cmonth = :cmonth order by id"_s)
        && insert.prepare(u"INSERT INTO cb ("_s + columns.join(u", "_s) + u") VALUES ("_s + placeholders.join(u", "_s)
                          + u") RETURNING id"_s)
        && check.prepare(u"SELECT code FROM cb WHERE code = :code AND cyear = :cyear AND cmonth = :cmonth AND cbrq = "
                         ":cbrq AND sysl = :sysl AND id = :id"_s)
        && archive.prepare(u"UPDATE jmda SET rysl = :rysl, syxzds = :syxzds, byxzds = :byxzds, syxd = :sysl, cbrq = "
                           ":cbrq, cyear = :cyear, cmonth = :cmonth WHERE code = :code AND (cbrq IS NULL OR cbrq <= :cbrq)"_s)
        && next.prepare(u"select code from jmda where code > :ccode order by code limit 1"_s);
    if (!prepared)
        return fail("bare prepare", db.error().text);
    // Converted once and bound to the insert, the read-back and the archive update. The read-back
    // compares cbrq for equality, so it depends on getting the same value as the insert.
    const QVariant cbrq = db.toDb(QDateTime(QDate(kYear, kMonth, 31), QTime(0, 0)));
    // Copies the driver's error into the database object, since the messages below take their text
    // from db.error().
    const auto run = [&](QSqlQuery &q) {
        if (!q.exec()) {
            db.setError(q.lastError());
            return false;
        }
        return true;
    };
    QElapsedTimer t;
    t.start();
    for (const Customer &c : customers) {
        lookup.bindValue(u":code"_s, c.code);
        if (!run(lookup) || !lookup.next())
            return fail("bare look-up", db.error().text);
        QVariantMap values;
        // The archive's current reading and date become the previous ones of the new bill: an
        // archive byxzds of 350 goes into syxzds, and its cbrq into scbrq. The other columns keep
        // their names.
        for (const QString &column : written)
            values.insert(column, lookup.value(column == u"syxzds" ? u"byxzds"_s : column == u"scbrq" ? u"cbrq"_s : column));
        // The values have been copied out, so the statement can be released for the next customer.
        lookup.finish();
        // Both results are read to the end and the rows dropped, so that fetching them counts
        // towards the bare time.
        for (QSqlQuery *q : {&unread, &period}) {
            q->bindValue(u":code"_s, c.code);
            q->bindValue(u":cyear"_s, kYear);
            q->bindValue(u":cmonth"_s, kMonth);
            if (!run(*q))
                return fail("bare rows of the period", db.error().text);
            while (q->next()) {
            }
        }
        // A fixed volume with fixed amounts, 24.0 + 9.6 = 33.6, in place of a tariff calculation:
        // the bare side measures statements, not billing. An archive reading of 350 gives a new
        // one of 362.
        const qint64 volume = 12;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            insert.bindValue(u":"_s + it.key(), it.value());
        const QVariantMap computed{{u"cyear"_s, kYear}, {u"cmonth"_s, kMonth}, {u"byxzds"_s, c.reading + volume},
                                   {u"ysds"_s, volume}, {u"sysl"_s, volume}, {u"sfje"_s, 24.0}, {u"pwje"_s, 9.6},
                                   {u"wwf"_s, 0}, {u"zje"_s, 33.6}, {u"qt1"_s, 0}, {u"cbrq"_s, cbrq},
                                   {u"yjbz"_s, u"0"_s}, {u"cbbz"_s, 1}, {u"autoc"_s, 0}, {u"jby"_s, u"T0001"_s},
                                   {u"zt"_s, u"已抄"_s}};
        for (auto it = computed.cbegin(); it != computed.cend(); ++it)
            insert.bindValue(u":"_s + it.key(), it.value());
        // The insert ends in RETURNING id, so it delivers a row that has to be fetched before the
        // id can be read.
        if (!run(insert) || !insert.next())
            return fail("bare insert", db.error().text);
        const qint64 id = insert.value(0).toLongLong();
        insert.finish();
        check.bindValue(u":code"_s, c.code);
        check.bindValue(u":cyear"_s, kYear);
        check.bindValue(u":cmonth"_s, kMonth);
        check.bindValue(u":cbrq"_s, cbrq);
        check.bindValue(u":sysl"_s, volume);
        check.bindValue(u":id"_s, id);
        // The row must be found again under its id with the same period, date and volume; finding
        // none counts as a failure.
        if (!run(check) || !check.next())
            return fail("bare read-back", db.error().text);
        check.finish();
        // The readings move on by one period: the old reading goes to syxzds and the new one to
        // byxzds. The statement leaves an archive row with a later cbrq unchanged, and that is not
        // treated as an error here.
        archive.bindValue(u":rysl"_s, 0);
        archive.bindValue(u":syxzds"_s, c.reading);
        archive.bindValue(u":byxzds"_s, c.reading + volume);
        archive.bindValue(u":sysl"_s, volume);
        archive.bindValue(u":cbrq"_s, cbrq);
        archive.bindValue(u":cyear"_s, kYear);
        archive.bindValue(u":cmonth"_s, kMonth);
        archive.bindValue(u":code"_s, c.code);
        if (!run(archive))
            return fail("bare archive", db.error().text);
        next.bindValue(u":ccode"_s, c.code);
        if (!run(next))
            return fail("bare next", db.error().text);
        // The result is not tested, because the customer with the highest number has none after
        // it.
        next.next();
        next.finish();
    }
    *elapsed = seconds(t);
    return true;
}

bool windowCycles(Database &db, const QList<Customer> &customers, double *elapsed)
{
    // One window serves all customers and is made before the timer starts, just as the bare
    // statements are prepared beforehand.
    auto *w = CreateForm<Thandfrm>();
    int saved = 0;
    QElapsedTimer t;
    t.start();
    for (const Customer &c : customers) {
        w->code->setText(c.code);
        // The exit handler is called directly after the text is set, and it has to bring the
        // window to state N before a reading can be entered.
        w->codeExit();
        if (w->entryState() != u"N")
            return fail("entry", u"customer %1 was not prepared (state %2)"_s.arg(c.code, w->entryState()));
        // The same 12 units as the volume in bareCycles(), so both sides record equal readings.
        w->tmpcb->setValue(u"byxzds"_s, c.reading + 12);
        w->cmd_saveClick();
        // A save counts only when the state is T and the window already shows another customer, so
        // the cycle includes proposing the next one.
        if (w->entryState() == u"T" && w->tmpcb->value(u"code"_s).toString() != c.code)
            ++saved;
    }
    *elapsed = seconds(t);
    delete w;
    if (saved != customers.size())
        return fail("entry", u"%1 of %2 readings saved"_s.arg(saved).arg(customers.size()));
    // Checks the table itself, apart from what the window reported. The count covers the whole
    // month, which works because generation() left it empty and earlier rounds were rolled back.
    // It runs within the caller's transaction and so sees the rows not yet committed.
    const int rows = db.scalar(u"SELECT COUNT(*) FROM cb WHERE cyear = :y AND cmonth = :m AND cbbz = 1"_s,
                               {{u"y"_s, kYear}, {u"m"_s, kMonth}})
                         .toInt();
    if (rows != customers.size())
        return fail("entry", u"%1 bill rows for %2 readings"_s.arg(rows).arg(customers.size()));
    return true;
}

bool entry(Database &db, int cycles, Figures *f)
{
    // The window is given no database by windowCycles(), so the current database, the data module,
    // the session and the clock are set up here before it is created.
    Database::setCurrent(&db);
    Tdataform dm(&db);
    setDataform(&dm);
    StartSession(u"T0001"_s, u"测试员"_s, Money());
    // The fixed time lies in the month that windowCycles() counts and on the same day as the bare
    // bills, 31 January 2013.
    Clock::setFixed(QDateTime(QDate(kYear, kMonth, 31), QTime(9, 0)));
    // The plausibility questions are answered Yes, as a clerk keying on would.
    setMessageHook([](const MessageRequest &r) {
        // A message that offers no Yes button is answered Ok, so no dialog waits for a person.
        return (r.buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    });
    std::vector<double> bareTimes, windowTimes;
    for (int round = 0; round < kRounds; ++round) {
        QList<Customer> customers;
        // With 300 cycles the rounds begin at offsets 1000, 1300 and 1600. Each block is new, and
        // within a round both sides get the same customers.
        if (!customersFrom(db, 1000 + round * cycles, cycles, &customers))
            return false;
        double b = 0;
        double w = 0;
        {
            Transaction tx(&db);
            if (!bareCycles(db, customers, &b))
                return false;
            // The rollback has to come before the window's turn, since both sides bill the same
            // customers for the same month.
            tx.rollback();
        }
        {
            Transaction tx(&db);
            if (!windowCycles(db, customers, &w))
                return false;
            tx.rollback();
        }
        bareTimes.push_back(b);
        windowTimes.push_back(w);
    }
    // Hook, clock and data module are global and would otherwise carry over into the postings that
    // follow; dm is local and ends with this function.
    setMessageHook({});
    Clock::setFixed({});
    setDataform(nullptr);
    // Seconds for a round become milliseconds a customer: 0.6 s for 300 customers gives 2 ms.
    const double b = best(bareTimes) / cycles * 1000;
    const double w = best(windowTimes) / cycles * 1000;
    std::printf("entry cycle (load, reading, save, next), %d customers a round, best of %d rounds\n", cycles, kRounds);
    std::printf("  bare look-ups and writes: %7.2f ms a customer\n", b);
    std::printf("  手工输入抄表数据:          %7.2f ms a customer   ratio %.2f\n", w, w / b);
    f->bareEntry = b;
    f->entry = w;
    return true;
}

// --- 3. postings

// The owed bills of `count` customers from `offset` in number order, each customer's as one receipt.
bool owedReceipts(Database &db, int offset, int count, QList<ReceiptPosting> *out)
{
    QSqlQuery q;
    // The inner SELECT picks a block of customers who owe, and the outer one lists all their owed
    // bills. LIMIT therefore counts customers and not bills.
    if (!db.exec(u"SELECT b.code, b.id, b.zje FROM cb b JOIN (SELECT code FROM cb WHERE yjbz = '0' GROUP BY code "
                 "ORDER BY code LIMIT :n OFFSET :o) c ON c.code = b.code WHERE b.yjbz = '0' ORDER BY b.code, b.id"_s,
                 {{u"n"_s, count}, {u"o"_s, offset}}, &q))
        return fail("owed bills", db.error().text);
    out->clear();
    while (q.next()) {
        const QString code = q.value(0).toString();
        // A new receipt starts whenever the customer code changes. This relies on the rows being
        // ordered by code; otherwise one customer would be split over several receipts.
        if (out->isEmpty() || out->last().customerCode != code) {
            ReceiptPosting r;
            r.customerCode = code;
            r.operatorCode = kOperator;
            r.paymentDate = QDate(kYear, kMonth, 15);
            r.collectionWay = u"001"_s;
            out->append(r);
        }
        PostedBill b;
        b.id = q.value(1).toLongLong();
        b.zje = Money::fromVariant(q.value(2));
        // Each bill is paid in full: the amount received equals the amount owed.
        b.sjje = b.zje;
        out->last().bills.append(b);
    }
    return true;
}

bool postings(Database &db, Figures *f)
{
    std::vector<double> receipts, setBased;
    qint64 bills = 0;
    qint64 monthBills = 0;
    for (int round = 0; round < kRounds; ++round) {
        QList<ReceiptPosting> owed;
        // The receipts are gathered before the transaction and the timer start, so finding the
        // owed bills is not part of the posting time.
        if (!owedReceipts(db, round * kPostedCustomers, kPostedCustomers, &owed))
            return false;
        bills = 0;
        for (const ReceiptPosting &r : std::as_const(owed))
            bills += r.bills.size();
        {
            Transaction tx(&db);
            // The operator's row is added only if absent, before the timer starts, and it
            // disappears again with the rollback.
            if (!db.scalar(u"SELECT 1 FROM mmk WHERE dm = :dm"_s, {{u"dm"_s, kOperator}}).isValid()
                && !db.exec(u"INSERT INTO mmk (dm, xm, pw, cnje, lsh, sf_no, wf_no) VALUES (:dm, '测试', '', 0, 1, 1000, 500)"_s,
                            {{u"dm"_s, kOperator}}))
                return fail("operator", db.error().text);
            QElapsedTimer t;
            t.start();
            for (const ReceiptPosting &r : std::as_const(owed)) {
                const PostingOutcome o = postReceipt(db, r);
                // The first receipt that is not posted ends the part, because a time for fewer
                // postings could not be compared.
                if (!o.posted())
                    return fail("posting", o.error);
            }
            // Taken before the rollback, so neither undoing the work nor a commit is in the
            // figure. The set-based posting is timed the same way.
            receipts.push_back(seconds(t));
            tx.rollback();
        }
        {
            Transaction tx(&db);
            QElapsedTimer t;
            t.start();
            QSqlQuery q;
            // Marks every owed bill of December 2012 as paid in full. As each round is rolled
            // back, the next one finds the same bills still owed.
            if (!db.exec(u"UPDATE cb SET yjbz = '1', jkrq = :d, sky = :op, skfsbh = '001', sjje = zje "
                         "WHERE yjbz = '0' AND cyear = 2012 AND cmonth = 12"_s,
                         {{u"d"_s, db.toDb(QDateTime(QDate(kYear, kMonth, 15), QTime(10, 0)))}, {u"op"_s, kOperator}},
                         &q))
                return fail("set-based posting", db.error().text);
            // Read before finish(), while the query still holds its count.
            monthBills = q.numRowsAffected();
            q.finish();
            setBased.push_back(seconds(t));
            tx.rollback();
        }
    }
    // No ratio is printed here, since the two lines post different sets of bills. Their times are
    // compared later, each with and without the indexes.
    std::printf("postings, best of %d rounds\n", kRounds);
    std::printf("  %d customers' receipts (%lld bills): %7.2f s\n", kPostedCustomers, bills, best(receipts));
    std::printf("  one UPDATE of a month's %lld owed bills: %7.2f s\n", monthBills, best(setBased));
    f->receipts = best(receipts);
    f->setBased = best(setBased);
    return true;
}

bool dropReportIndexes(Database &db)
{
    // DROP INDEX without IF EXISTS fails on a missing index, so this relies on run() having
    // applied the schema beforehand.
    for (const QString &name : kReportIndexes)
        if (!db.exec(u"DROP INDEX "_s + name))
            return fail("dropping the report indexes", db.error().text);
    return true;
}

void printCost(const char *what, double with, double without)
{
    // A ratio above 1 is the price of the indexes: 1.2 with and 1.0 without prints 1.20. A time of
    // zero without them prints 0.00 instead of dividing by it.
    std::printf("  %-34s %8.3f / %8.3f   ratio %.2f\n", what, with, without, without > 0 ? with / without : 0.0);
}

bool run(const char *label, Database &db, int customers, int cycles)
{
    std::printf("\n== %s, %d customers\n", label, customers);
    if (!bench::ensureOffice(db, bench::officeOptions(customers)))
        return false;
    // Indexes this version declares that an office made earlier lacks.
    if (!ddl::applyTables(db, SchemaRegistry::instance()))
        return fail("schema", db.error().text);
    std::printf("bills %lld\n", db.scalar(u"SELECT COUNT(*) FROM cb"_s).toLongLong());
    Figures with, without;
    // The order matters: the generation tests that the month is empty and leaves it so, and the
    // other two roll back what they write. The first part that fails skips the rest.
    if (!generation(db, &with) || !entry(db, cycles, &with) || !postings(db, &with))
        return false;
    std::printf("-- without %s\n", qUtf8Printable(kReportIndexes.join(u", "_s)));
    if (!dropReportIndexes(db))
        return false;
    // The result is kept instead of returned at once, so a failed part does not skip making the
    // indexes again.
    const bool ok = generation(db, &without) && entry(db, cycles, &without) && postings(db, &without);
    // Made again as the schema declares them, also after a failure, so the kept office stays whole.
    QElapsedTimer t;
    t.start();
    if (!ddl::applyTables(db, SchemaRegistry::instance()))
        return fail("making the report indexes again", db.error().text);
    std::printf("report indexes made again in %.1f s\n", seconds(t));
    // The comparison needs both sets of figures, so it is printed only when the second pass was
    // complete.
    if (!ok)
        return false;
    std::printf("cost of the report indexes: with / without (s; the entry ms a customer)\n");
    printCost("crea_cb", with.procIn, without.procIn);
    printCost("bare INSERT ... SELECT", with.bareIn, without.bareIn);
    printCost("deledb", with.procOut, without.procOut);
    // The only line in milliseconds; the other five are in seconds.
    printCost("手工输入抄表数据 (entry)", with.entry, without.entry);
    printCost("receipts at the counter", with.receipts, without.receipts);
    printCost("set-based posting of a month", with.setBased, without.setBased);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is constructed, because the platform plugin is chosen there. A value
    // already in the environment is kept, so the window can also be run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int customers = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;
    // Entry cycles per round, at least 1. The lower limit also protects the division by cycles in
    // entry().
    const int cycles = argc > 2 ? std::max(1, atoi(argv[2])) : 300;
    bench::registerAllTables();
    return bench::runOnKeptOffices(u"tapbill_bench_office_%1"_s.arg(customers),
                                   [&](Database &db) { return run(bench::dialectName(db), db, customers, cycles); });
}
