// The office generator: rows written in bulk arrive exactly as given (or the failure is reported), and a
// small generated office holds the records that reports and benchmarks rely on, consistent with each
// other, with statistics over every row, and answers a year of payments without walking the
// payment-date index.

#include "charging/bank/bank_export_service.h"
#include "charging/bank/bank_file_rules.h"
#include "gendata/bulkinsert.h"
#include "gendata/gendata.h"
#include "platform/data/money.h"
#include "reading/billing/bill_computation.h"
#include "support/testdatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <map>
#include <memory>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// Carries the QString type with no value, so a bulk row can hold a missing text that isNull()
// still recognises.
const QVariant kNullText(QMetaType::fromType<QString>());

// Only id is NOT NULL. That lets bulkFailure provoke a refusal with a null id, while the other
// three columns accept the row of nulls in bulkRows_data. The four decimals of amount match the
// four that bulkRows prints when it compares.
bool createScratchTable(Database &db)
{
    return db.exec(u"CREATE TABLE bulk_t (id INTEGER NOT NULL, txt VARCHAR(100), big BIGINT, amount NUMERIC(18, 4))"_s);
}

// bulkRows and bulkFailure work on one shared table and both leave committed rows behind, so each
// case empties it first; otherwise the counts they expect (three rows, none, one) would depend on
// the cases run before.
bool emptyScratchTable(Database &db)
{
    return db.exec(u"DELETE FROM bulk_t"_s);
}

// The twelve bill months of 2012, paid up to the last day of the year.
bool installOffice(Database &db)
{
    // The row ranges in officeHolds_data are set for 3000 customers, and several checks name 2012
    // outright, so a change to either option has to be carried into them.
    gendata::Options options;
    options.customers = 3000;
    options.until = QDate(2013, 1, 1);
    QString error;
    if (gendata::generate(db, options, {}, &error))
        return true;
    // An installer can only answer yes or no, so the generator's message is handed to the
    // database, where it outlives this function's local string.
    db.setError(error);
    return false;
}

// Runs a query that yields a single value. An invalid result is logged with the SQL and the
// database's error, then passed on unchanged for the caller to convert.
QVariant count(Database &db, const QString &sql)
{
    const QVariant v = db.scalar(sql);
    if (!v.isValid())
        qWarning("%s: %s", qPrintable(sql), qPrintable(db.error().text));
    return v;
}

// Whether the plan of `sql` (with :rq1 and :rq2) reads the payment-date index.
bool walksPaymentDateIndex(Database &db, const QString &sql, const QDate &from, const QDate &to, QString *plan)
{
    // The two dialects need different ways to the same answer: SQLite can explain a statement with
    // bound dates, PostgreSQL gets them as literals. Both deliver the plan as rows of text, which
    // are joined and searched for the index name.
    QSqlQuery q = db.newQuery();
    if (db.kind() == Database::Kind::SQLite) {
        q.prepare(u"EXPLAIN QUERY PLAN "_s + sql);
        db.bind(q, {{u"rq1"_s, from.startOfDay()}, {u"rq2"_s, to.startOfDay()}});
        q.exec();
    } else {
        // PostgreSQL explains no prepared statement: the dates are written in.
        QString text = sql;
        // For example, `jkrq >= :rq1` becomes `jkrq >= '2012-01-01'`. replace() changes each
        // occurrence, so a placeholder may stand in the query more than once.
        text.replace(u":rq1"_s, u"'"_s + from.toString(Qt::ISODate) + u"'"_s)
            .replace(u":rq2"_s, u"'"_s + to.toString(Qt::ISODate) + u"'"_s);
        q.exec(u"EXPLAIN "_s + text);
    }
    // SQLite's plan rows have several columns with the readable step in `detail`; PostgreSQL
    // returns one text column. The record describes the result, so it is read after exec().
    const int column = db.kind() == Database::Kind::SQLite ? q.record().indexOf(u"detail"_s) : 0;
    QStringList lines;
    while (q.next())
        lines.append(q.value(column).toString());
    *plan = lines.join(u" | "_s);
    // The joined plan also goes back through `plan`, so that a failing check can print what the
    // planner chose.
    return plan->contains(u"ix_cb_jkrq"_s, Qt::CaseInsensitive);
}

} // namespace

// A database of the running dialect made once for the whole run and shared by the rows of a table of
// cases: the generated office (only read by the checks), or an empty one for the bulk rows (each case
// empties its table first).
#define OPEN_SHARED(var, key, installer)                                                                        \
    if (test::currentDialect() == Database::Kind::PostgreSQL && !test::postgresConfigured())                  \
        QSKIP("PostgreSQL not configured (TAPBILL_TEST_PG)");                                                   \
    Database *var = shared(key, installer);                                                                    \
    if (!var)                                                                                                  \
        QFAIL(qPrintable(m_sharedFailure));
// The fixed key makes every user of this macro within one dialect share a single office. The
// expansion is several statements, declares `var`, and may leave the function by skipping or
// failing, so it belongs directly in the body of a test slot and not under an unbraced condition.
#define OPEN_OFFICE(var) OPEN_SHARED(var, "gendata-office", installOffice)

// Runs its slots for each dialect that initTestCase_data adds, and within it for each row of the
// slot's own data function. Databases are made on first use through OPEN_SHARED and stay in
// m_shared until cleanupTestCase. The slots that open the office must therefore leave it
// unchanged, whereas the bulk slots may write because they clear their table at the start.
class TestGendata : public QObject
{
    Q_OBJECT
    std::map<std::pair<Database::Kind, QString>, std::unique_ptr<test::TestDatabase>> m_shared;
    // Set by each call of shared(). It is a member because the macro reports the failure after
    // that call has returned only a null pointer.
    QString m_sharedFailure;

    // Returns the database for the running dialect and `key`, or null with the reason in
    // m_sharedFailure. The pointer belongs to the map entry, so callers must not delete it.
    Database *shared(const char *key, const test::TestDatabase::Installer &install)
    {
        // operator[] adds an empty entry for a new key, and the reference lets the next step fill
        // it in place. A database that could not be made keeps its entry too, so later rows report
        // the same reason at once and do not repeat a long generation.
        std::unique_ptr<test::TestDatabase> &t = m_shared[{test::currentDialect(), QString::fromLatin1(key)}];
        if (!t)
            t = std::make_unique<test::TestDatabase>(test::currentDialect(), key, install);
        m_sharedFailure = t->failure();
        return t->isValid() ? t->db() : nullptr;
    }

private slots:
    void initTestCase_data() { test::addDialects(); }
    // Pointers handed out by shared() are dangling from here on.
    void cleanupTestCase() { m_shared.clear(); }

    // The columns are QVariant so that a row can hold typed nulls beside ordinary values. Several
    // texts contain characters with a meaning in PostgreSQL's COPY text format, where a tab ends a
    // field, a line feed ends a row and a backslash starts an escape.
    void bulkRows_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QVariant>("number");
        QTest::addColumn<QVariant>("amount");

        // Amounts are parsed from text so that a value such as -0.005 is exact and never passes
        // through a double. The literal has to parse, since the result is taken without a check.
        const auto money = [](const char *text) { return QVariant::fromValue(Money::parse(QString::fromLatin1(text)).value()); };
        QTest::newRow("Chinese text") << QVariant(u"城关区人民路12号"_s) << QVariant(qint64(7)) << money("12.34");
        // The letter ü and the signs ± and ° each take two bytes in UTF-8, so the byte length
        // differs from the character count.
        QTest::newRow("two-byte characters") << QVariant(u"Müller ±5°"_s) << QVariant(qint64(8)) << money("-0.005");
        // The character 𠮷 is a surrogate pair, two units, in a QString and four bytes in UTF-8;
        // converting unit by unit would damage it.
        QTest::newRow("a character beyond the basic plane") << QVariant(u"吉野𠮷家"_s) << QVariant(qint64(9)) << money("0");
        QTest::newRow("empty text is not null") << QVariant(QString(u""_s)) << QVariant(qint64(0)) << money("-7");
        QTest::newRow("null text, number and amount")
            << kNullText << QVariant(QMetaType::fromType<qint64>()) << QVariant(QMetaType::fromType<Money>());
        QTest::newRow("tab") << QVariant(u"a\tb"_s) << QVariant(qint64(-1)) << money("1.5");
        QTest::newRow("line breaks") << QVariant(u"first\nsecond\r\nthird"_s) << QVariant(qint64(1)) << money("0.0001");
        QTest::newRow("backslashes") << QVariant(u"C:\\temp\\n\\"_s) << QVariant(qint64(2)) << money("99999999.9999");
        // The text is a backslash and a capital N, which COPY reads as null by default. It has to
        // come back as those two characters.
        QTest::newRow("the null marker as text") << QVariant(u"\\N"_s) << QVariant(qint64(3)) << money("-123.4");
        QTest::newRow("quotes and commas") << QVariant(u"O'Brien, \"A\"; 1"_s) << QVariant(qint64(4)) << money("10");
        // 9007199254740993 is 2^53 + 1, the first positive integer a double cannot hold; a detour
        // through double would return 9007199254740992.
        QTest::newRow("a number beyond double precision")
            << QVariant(u"x"_s) << QVariant(qint64(9007199254740993LL)) << money("0.25");
    }

    // Each value travels between two plain rows, so a value that broke the row or field boundaries
    // would show in its neighbours too.
    void bulkRows()
    {
        QFETCH(QVariant, text);
        QFETCH(QVariant, number);
        QFETCH(QVariant, amount);
        OPEN_SHARED(db, "gendata-scratch", createScratchTable);
        QVERIFY(emptyScratchTable(*db));
        QVERIFY(db->begin());
        {
            // The braces end the writer's life before commit() runs. flush() has to come inside
            // them, while its result can still be checked and the transaction is still open.
            gendata::BulkInsert insert(*db, u"bulk_t"_s, {u"id"_s, u"txt"_s, u"big"_s, u"amount"_s});
            QVERIFY(insert.add({1, u"before"_s, qint64(10), QVariant::fromValue(Money::fromYuan(1))}));
            QVERIFY2(insert.add({2, text, number, amount}), qPrintable(db->error().text));
            QVERIFY(insert.add({3, u"after"_s, qint64(30), QVariant::fromValue(Money::fromYuan(3))}));
            // A refusal may surface here and not in add(), so both results are checked.
            QVERIFY2(insert.flush(), qPrintable(db->error().text));
        }
        QVERIFY(db->commit());
        QSqlQuery q = db->newQuery();
        // Without ORDER BY the rows could arrive in any order, and rows[1] has to be the one under
        // test.
        QVERIFY(q.exec(u"SELECT id, txt, big, amount FROM bulk_t ORDER BY id"_s));
        QList<QVariantList> rows;
        while (q.next())
            rows.append({q.value(0).toInt(), q.value(1), q.value(2), q.value(3)});
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].at(1).toString(), u"before"_s);
        QCOMPARE(rows[2].at(1).toString(), u"after"_s);
        QCOMPARE(rows[2].at(2).toLongLong(), 30);
        QCOMPARE(Money::fromVariant(rows[2].at(3)).toString(4), u"3.0000"_s);
        // Nullness is compared apart from the value, because a null converts to an empty string or
        // to 0 and would pass for a real one in the value comparison alone.
        QCOMPARE(rows[1].at(1).isNull(), text.isNull());
        QCOMPARE(rows[1].at(1).toString(), text.toString());
        QCOMPARE(rows[1].at(2).isNull(), number.isNull());
        QCOMPARE(rows[1].at(2).toLongLong(), number.toLongLong());
        QCOMPARE(rows[1].at(3).isNull(), amount.isNull());
        // Both sides are printed with four decimals, so -7 and -7.0000 agree however the driver
        // delivers the number.
        QCOMPARE(Money::fromVariant(rows[1].at(3)).toString(4), amount.value<Money>().toString(4));
    }

    void bulkFailure_data()
    {
        // With `finish` true the write is driven to a refusal; with false the writer is destroyed
        // holding an added row that was never flushed.
        QTest::addColumn<bool>("finish");
        QTest::newRow("a row the table refuses") << true;
        QTest::newRow("given up before the end") << false;
    }

    // A refused row fails the whole write with the database's reason; rows given up half-way leave the
    // connection fit for the rollback and the next statement.
    void bulkFailure()
    {
        QFETCH(bool, finish);
        OPEN_SHARED(db, "gendata-scratch", createScratchTable);
        QVERIFY(emptyScratchTable(*db));
        QVERIFY(db->begin());
        {
            // The scope matters in both cases: the writer is gone before rollback() uses the same
            // connection.
            gendata::BulkInsert insert(*db, u"bulk_t"_s, {u"id"_s, u"txt"_s, u"big"_s, u"amount"_s});
            QVERIFY(insert.add({1, u"kept?"_s, qint64(1), QVariant::fromValue(Money::fromYuan(1))}));
            if (finish) {
                // The null id breaks the NOT NULL rule. The refusal may show in add() or only in
                // flush(), so either one returning false counts, and flush() is not called once
                // add() has failed.
                const bool written =
                    insert.add({QVariant(QMetaType::fromType<int>()), u"no id"_s, qint64(2), QVariant::fromValue(Money())})
                    && insert.flush();
                QVERIFY(!written);
                QVERIFY(db->error().isSet());
            }
        }
        db->rollback();
        // Zero shows that the first row, which was acceptable by itself, did not survive the
        // rollback.
        QCOMPARE(count(*db, u"SELECT COUNT(*) FROM bulk_t"_s).toInt(), 0);
        // An ordinary statement has to work straight after the rollback, which it would not if the
        // connection were still in the middle of a bulk write. The count of 1 below is this row.
        QVERIFY(db->exec(u"INSERT INTO bulk_t (id, txt) VALUES (5, 'next')"_s));
        QCOMPARE(count(*db, u"SELECT COUNT(*) FROM bulk_t"_s).toInt(), 1);
    }

    // Each query counts the records that break the rule named by its row, so the expected result
    // is 0 throughout. A new rule has to be written the same way, as a count of its breaches, in
    // SQL that both dialects accept.
    void officeIsConsistent_data()
    {
        QTest::addColumn<QString>("violations");

        // Bills and meter changes.
        QTest::newRow("billed volume is the metered volume plus the old meter's part")
            << u"SELECT COUNT(*) FROM cb WHERE sysl <> ysds + jmsy"_s;
        // The change must lie strictly between the bill's previous reading date scbrq and its own
        // date cbrq, and the bill must start at the new meter's reading. This check goes from
        // bills to changes; the next goes from changes to bills.
        QTest::newRow("a bill with an old meter's part follows an approved change")
            << u"SELECT COUNT(*) FROM cb b WHERE b.jmsy <> 0 AND NOT EXISTS (SELECT 1 FROM hbjl h WHERE h.code = b.code "
               "AND h.shbj = 1 AND h.hbrq > b.scbrq AND h.hbrq < b.cbrq AND h.Nbyxzds = b.syxzds)"_s;
        // An approved change that no bill spans is counted as well, so every approved change needs
        // a later bill.
        QTest::newRow("an approved change starts the next bill at the new meter's reading")
            << u"SELECT COUNT(*) FROM hbjl h WHERE h.shbj = 1 AND NOT EXISTS (SELECT 1 FROM cb b WHERE b.code = h.code "
               "AND h.hbrq > b.scbrq AND h.hbrq < b.cbrq AND b.syxzds = h.Nbyxzds)"_s;
        // p is the bill read on the day from which b runs on. A customer's first bill has no such
        // partner and drops out of the join.
        QTest::newRow("readings run on from bill to bill unless the meter was changed")
            << u"SELECT COUNT(*) FROM cb b JOIN cb p ON p.code = b.code AND p.cbrq = b.scbrq WHERE b.syxzds <> p.byxzds "
               "AND NOT EXISTS (SELECT 1 FROM hbjl h WHERE h.code = b.code AND h.shbj = 1 AND h.hbrq > p.cbrq "
               "AND h.hbrq < b.cbrq)"_s;
        // MAX restricts the comparison to the last approved change; the meters of earlier ones
        // have rightly left the archive.
        QTest::newRow("the archive shows the meter of the last approved change")
            << u"SELECT COUNT(*) FROM jmda j JOIN hbjl h ON h.code = j.code AND h.shbj = 1 WHERE h.hbrq = (SELECT MAX(x.hbrq) "
               "FROM hbjl x WHERE x.code = j.code AND x.shbj = 1) AND (j.sbno <> h.sbno OR j.sbxh <> h.sbxh "
               "OR j.hbbz <> 1 OR j.hbrq <> h.hbrq OR j.gsrq <> h.zbrq)"_s;
        QTest::newRow("changes waiting for approval came after the last reading")
            << u"SELECT COUNT(*) FROM hbjl h JOIN jmda j ON j.code = h.code WHERE h.shbj = 0 AND h.hbrq <= j.cbrq"_s;
        QTest::newRow("the archive's reading is its last bill's")
            << u"SELECT COUNT(*) FROM jmda j JOIN cb b ON b.code = j.code AND b.cbrq = j.cbrq WHERE j.byxzds <> b.byxzds"_s;
        // NULL <> 'B' yields NULL and not true, so a missing mark has to be asked for separately
        // or it would go uncounted.
        QTest::newRow("bills carry their customer's town mark")
            << u"SELECT COUNT(*) FROM cb b JOIN jmda j ON j.code = b.code WHERE b.tsdm IS NULL OR b.tsdm <> j.tsdm"_s;

        // Payments and their numbers.
        QTest::newRow("counter payments carry the receipt and the invoices their fees ask for")
            << u"SELECT COUNT(*) FROM cb WHERE yjbz = '1' AND skbj IS NULL AND (lsh IS NULL OR jkrq IS NULL OR sky IS NULL "
               "OR (sfje <> 0) <> (sf_no IS NOT NULL) OR (pwje <> 0 OR wwf <> 0) <> (wf_no IS NOT NULL) "
               "OR pr_sf <> (CASE WHEN sf_no IS NULL THEN 0 ELSE 1 END) "
               "OR pr_pw <> (CASE WHEN wf_no IS NULL THEN 0 ELSE 1 END))"_s;
        // Continuously printed bills, skbj = 'C', are left out because they carry serial, invoice
        // and date even while uncollected, as the next check demands.
        QTest::newRow("unpaid bills carry no payment")
            << u"SELECT COUNT(*) FROM cb WHERE yjbz <> '1' AND skbj IS NULL AND (jkrq IS NOT NULL OR lsh IS NOT NULL "
               "OR sf_no IS NOT NULL OR wf_no IS NOT NULL OR sky IS NOT NULL)"_s;
        QTest::newRow("continuous printing stamps serial, invoice and date on every bill it prints")
            << u"SELECT COUNT(*) FROM cb WHERE skbj = 'C' AND (lsh IS NULL OR sf_no IS NULL OR jkrq IS NULL OR pr_sf <> 1 "
               "OR wf_no IS NOT NULL OR yjbz NOT IN ('0', '1'))"_s;
        // Continuously printed bills are excluded because their serials follow the separate
        // counter in yhlsh, as the check of the next numbers below shows.
        QTest::newRow("no receipt number twice for one operator")
            << u"SELECT COUNT(*) FROM (SELECT sky, lsh FROM cb WHERE lsh IS NOT NULL AND skbj IS NULL "
               "GROUP BY sky, lsh HAVING COUNT(*) > 1) d"_s;
        // Unlike receipt numbers, water-fee invoice numbers must be unique per operator across
        // counter and continuously printed bills together, hence no condition on skbj.
        QTest::newRow("no water-fee invoice twice for one operator")
            << u"SELECT COUNT(*) FROM (SELECT sky, sf_no FROM cb WHERE sf_no IS NOT NULL GROUP BY sky, sf_no "
               "HAVING COUNT(*) > 1) d"_s;
        // The counters hold the next unused number: if 120 was the last one used, 121 is right and
        // 120 is already a breach, hence >=. CAST compares numbers, since as text "99" would sort
        // after "100". A bill without a number yields NULL and is not counted.
        QTest::newRow("the operators' next numbers follow the numbers used")
            << u"SELECT COUNT(*) FROM cb b JOIN mmk m ON m.dm = b.sky WHERE (b.skbj IS NULL AND CAST(b.lsh AS INTEGER) >= m.lsh) "
               "OR CAST(b.sf_no AS INTEGER) >= m.sf_no OR CAST(b.wf_no AS INTEGER) >= m.wf_no "
               "OR (b.skbj = 'C' AND CAST(b.lsh AS INTEGER) >= (SELECT lsh FROM yhlsh))"_s;

        // Customers and their bank mailing records.
        QTest::newRow("tax numbers belong to the value-added-tax businesses")
            << u"SELECT COUNT(*) FROM jmda WHERE (zjsbj = 1) <> (zjsh IS NOT NULL) "
               "OR (zjsbj = 1 AND (yslb = '1' OR LENGTH(zjsh) <> 18))"_s;
        // Key, account and posting mark must all match, because the key alone does not identify a
        // record; the next check makes the pair of key and account unique.
        QTest::newRow("a mailing key names a record of the customer's account")
            << u"SELECT COUNT(*) FROM jmda j WHERE j.ytbh IS NOT NULL AND (j.jffs <> '3' OR NOT EXISTS (SELECT 1 FROM ytzl y "
               "WHERE y.zbxh = j.ytbh AND y.yhzh = j.yhzh AND y.ytbz = j.ytbz))"_s;
        QTest::newRow("one mailing record per key and account")
            << u"SELECT COUNT(*) FROM (SELECT zbxh, yhzh FROM ytzl GROUP BY zbxh, yhzh HAVING COUNT(*) > 1) d"_s;
        QTest::newRow("a posted mailing record has its delivery address")
            << u"SELECT COUNT(*) FROM ytzl WHERE ytbz = 1 AND (ytbh IS NULL OR ytdz IS NULL OR ytr IS NULL)"_s;

        // Large meters and master meters.
        QTest::newRow("daily readings meet the bills on reading days")
            << u"SELECT COUNT(*) FROM cb_db d JOIN cb b ON b.code = d.code AND b.cbrq = d.cbrq WHERE d.byxzds <> b.byxzds"_s;
        QTest::newRow("a daily reading's volume is the difference of its readings")
            << u"SELECT COUNT(*) FROM cb_db WHERE sysl < 0 OR sysl <> byxzds - syxzds"_s;
        QTest::newRow("daily readings run on unless the meter was changed")
            << u"SELECT COUNT(*) FROM cb_db d JOIN cb_db p ON p.code = d.code AND p.cbrq = d.scbrq WHERE p.byxzds <> d.syxzds "
               "AND NOT EXISTS (SELECT 1 FROM hbjl h WHERE h.code = d.code AND h.shbj = 1 AND h.hbrq > p.cbrq "
               "AND h.hbrq < d.cbrq)"_s;
        // The first condition fixes the date and the second the figures. A register row without
        // any daily reading gives NULL in the first, but the NOT EXISTS still counts it.
        QTest::newRow("the large-meter register holds the latest reading")
            << u"SELECT COUNT(*) FROM jmda_db r WHERE r.cbrq <> (SELECT MAX(d.cbrq) FROM cb_db d WHERE d.code = r.code) "
               "OR NOT EXISTS (SELECT 1 FROM cb_db d WHERE d.code = r.code AND d.cbrq = r.cbrq AND d.byxzds = r.byxzds "
               "AND d.syxzds = r.syxzds AND d.sysl = r.sysl AND d.rysl = r.rysl)"_s;
        // For a master volume of 1000 the customers' bills may add up to between 750 and 1100. A
        // month in which the meter has no bills forms no group and is not judged.
        QTest::newRow("a master meter measures its customers and a loss of a few per cent")
            << u"SELECT COUNT(*) FROM zbcbjl c WHERE c.sysl <> c.byxzds - c.syxzds OR EXISTS (SELECT 1 FROM cb b "
               "WHERE b.zbbh = c.bh AND b.cyear = c.cyear AND b.cmonth = c.cmonth GROUP BY b.zbbh "
               "HAVING SUM(b.sysl) < c.sysl * 0.75 OR SUM(b.sysl) > c.sysl * 1.1)"_s;
        // The inner query is compared as a single value, so it relies on one December reading per
        // meter.
        QTest::newRow("the master meter list shows each meter's December reading")
            << u"SELECT COUNT(*) FROM zbzl z WHERE z.byxzds IS NULL OR z.byxzds <> (SELECT c.byxzds FROM zbcbjl c "
               "WHERE c.bh = z.zbbh AND c.cyear = 2012 AND c.cmonth = 12)"_s;
    }

    void officeIsConsistent()
    {
        QFETCH(QString, violations);
        OPEN_OFFICE(db);
        QCOMPARE(count(*db, violations).toLongLong(), 0);
    }

    // The consistency checks also pass on empty tables, so these counts prove that there are
    // records for them to judge. The limits are inclusive and wide: 2% of 3000 customers is 60
    // meter changes, and 30 to 120 are accepted.
    void officeHolds_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("least");
        QTest::addColumn<int>("most");

        QTest::newRow("meter changes: about 2% of the customers in a year")
            << u"SELECT COUNT(*) FROM hbjl"_s << 30 << 120;
        QTest::newRow("meter changes waiting for approval") << u"SELECT COUNT(*) FROM hbjl WHERE shbj = 0"_s << 1 << 30;
        QTest::newRow("meter changes captured on the handheld") << u"SELECT COUNT(*) FROM hbjl WHERE auto = 1"_s << 1 << 60;
        QTest::newRow("value-added-tax customers: a few per cent")
            << u"SELECT COUNT(*) FROM jmda WHERE zjsbj = 1"_s << 30 << 240;
        QTest::newRow("village customers") << u"SELECT COUNT(*) FROM jmda WHERE tsdm = 'B'"_s << 1 << 3000;
        QTest::newRow("debit customers with a mailing key")
            << u"SELECT COUNT(*) FROM jmda WHERE ytbh IS NOT NULL"_s << 50 << 360;
        QTest::newRow("mailing records posting the bills") << u"SELECT COUNT(*) FROM ytzl WHERE ytbz = 1"_s << 1 << 360;
        // Counts the shared records and not their customers: three meters on one record add 1.
        QTest::newRow("mailing records shared by several meters")
            << u"SELECT COUNT(*) FROM (SELECT ytbh FROM jmda WHERE ytbh IS NOT NULL GROUP BY ytbh, yhzh "
               "HAVING COUNT(*) > 1) d"_s
            << 1 << 50;
        QTest::newRow("large meters") << u"SELECT COUNT(*) FROM jmda_db"_s << 1 << 20;
        // Guards the join used by the check that daily readings meet the bills, which would
        // otherwise hold with no matching days at all.
        QTest::newRow("daily readings on the bills' reading days")
            << u"SELECT COUNT(*) FROM cb_db d JOIN cb b ON b.code = d.code AND b.cbrq = d.cbrq"_s << 10 << 300;
        // Equal limits make this one exact: at one reading a month, 480 over the twelve bill
        // months means 40 master meters.
        QTest::newRow("a month of readings for every master meter") << u"SELECT COUNT(*) FROM zbcbjl"_s << 480 << 480;
        QTest::newRow("continuously printed bills collected")
            << u"SELECT COUNT(*) FROM cb WHERE skbj = 'C' AND yjbz = '1'"_s << 1 << 10000;
        QTest::newRow("continuously printed bills not yet collected")
            << u"SELECT COUNT(*) FROM cb WHERE skbj = 'C' AND yjbz = '0'"_s << 1 << 10000;
        QTest::newRow("paid bills with a sewage-fee invoice")
            << u"SELECT COUNT(*) FROM cb WHERE yjbz = '1' AND wf_no IS NOT NULL"_s << 1000 << 40000;
        // A closing reading below the opening one is how a roll-over shows in a bill;
        // rolledOverBillsAgreeWithTheComputation selects its bills by the same condition.
        QTest::newRow("bills of meters that went past their highest reading")
            << u"SELECT COUNT(*) FROM cb WHERE byxzds < syxzds"_s << 1 << 1000;
    }

    void officeHolds()
    {
        QFETCH(QString, sql);
        QFETCH(int, least);
        QFETCH(int, most);
        OPEN_OFFICE(db);
        const qlonglong n = count(*db, sql).toLongLong();
        QVERIFY2(n >= least && n <= most, qPrintable(u"%1 rows"_s.arg(n)));
    }

    // The office reads and writes bank files without a hand-made site code: its site has layouts for
    // both.
    void bankFilesHaveASite()
    {
        OPEN_OFFICE(db);
        BankExportService service(db);
        QString code, error;
        bool present = false;
        QVERIFY2(service.readSiteCode(&code, &present, &error), qPrintable(error));
        // Reading without an error does not yet mean that a code is stored, so its presence is
        // asserted before its value.
        QVERIFY(present);
        QCOMPARE(code, u"QVA"_s);
        QVERIFY(siteReadsResultFiles(bankSiteOf(code)));
        QVERIFY(siteWritesCollectionText(bankSiteOf(code)));
    }

    // A meter that went past its highest reading: the bill computation finds from the bill's two
    // readings the metered volume the bill was generated with, so generated and computed bills agree.
    void rolledOverBillsAgreeWithTheComputation()
    {
        OPEN_OFFICE(db);
        QSqlQuery q = db->newQuery();
        // kdjxz, the meter's highest reading, is joined in from the rates table because the two
        // readings alone cannot tell how far the meter ran before it started again.
        QVERIFY(db->exec(u"SELECT b.id, b.syxzds, b.byxzds, b.ysds, r.kdjxz FROM cb b JOIN ratesb r ON r.sbxh = b.sbxh "
                         "WHERE b.byxzds < b.syxzds ORDER BY b.id"_s,
                         {}, &q));
        // Counted so that an empty result fails below and does not pass as a loop with nothing to
        // compare.
        int rolledOver = 0;
        const BillRules rules = BillRules::manualEntry(false);
        while (q.next()) {
            ++rolledOver;
            BillInputs in;
            in.syxzds = Money::fromVariant(q.value(1));
            in.byxzds = Money::fromVariant(q.value(2));
            in.kdjxz = Money::fromVariant(q.value(4));
            BillRow row;
            const BillIssues issues = computeVolumes(in, rules, row);
            const QString bill = u"bill %1: %2 after %3 past %4"_s.arg(q.value(0).toString(), q.value(2).toString(),
                                                                      q.value(1).toString(), q.value(4).toString());
            QVERIFY2(!issues, qPrintable(bill));
            // ysds is the metered volume alone. sysl would not do here, since it also includes the
            // old meter's part jmsy. Both sides are compared as whole numbers.
            const QString generated = Money::fromVariant(q.value(3)).toString(0);
            QVERIFY2(row.ysds.toString(0) == generated,
                     qPrintable(bill + u": computed "_s + row.ysds.toString(0) + u", generated "_s + generated));
        }
        QVERIFY(rolledOver > 0);
    }

    // The statistics count every row: a sampled analysis claims several times the rows there are.
    void statisticsCoverEveryRow()
    {
        OPEN_OFFICE(db);
        const qlonglong bills = count(*db, u"SELECT COUNT(*) FROM cb"_s).toLongLong();
        // 3000 customers billed monthly for a year give at most 36000 bills, so the limit leaves
        // room for customers without a full year.
        QVERIFY(bills > 30000);
        if (db->kind() == Database::Kind::SQLite) {
            // The stat text starts with the number of rows in the index, followed by average rows
            // per key: from "35000 110" section() takes 35000.
            const QString stat = count(*db, u"SELECT stat FROM sqlite_stat1 WHERE idx = 'ix_cb_jkrq'"_s).toString();
            QCOMPARE(stat.section(u' ', 0, 0).toLongLong(), bills);
        } else {
            // reltuples is a single-precision number, exact for whole numbers up to 2^24, so at
            // this size it can be compared for equality.
            QCOMPARE(qRound64(count(*db, u"SELECT reltuples FROM pg_class WHERE relname = 'cb'"_s).toDouble()), bills);
            // pg_stats has a row for a column only once it has been analysed.
            QCOMPARE(count(*db, u"SELECT COUNT(*) FROM pg_stats WHERE tablename = 'cb' AND attname = 'jkrq'"_s).toInt(), 1);
        }
    }

    void paymentDateRanges_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("walksIndex");

        // A year of payments, grouped as the received reports group it.
        const QString received = u"SELECT yslb, SUM(sysl), SUM(sfje), SUM(pwje), SUM(wwf), SUM(cnje), SUM(zje), "
                                 "COUNT(DISTINCT code) FROM cb WHERE yjbz = '1' AND %1 >= :rq1 AND %1 < :rq2 "
                                 "GROUP BY yslb"_s;
        // COALESCE(jkrq, jkrq) has the same value as jkrq, but it is an expression, so an index on
        // the plain column does not apply to it. arg() fills both places of %1.
        QTest::newRow("a year, written as a wide range is") << received.arg(u"COALESCE(jkrq, jkrq)"_s) << QDate(2012, 1, 1)
                                                            << QDate(2013, 1, 1) << false;
        // The upper date is exclusive, so this covers the seven days from 1 to 7 June.
        QTest::newRow("a week keeps the index") << received.arg(u"jkrq"_s) << QDate(2012, 6, 1) << QDate(2012, 6, 8) << true;
    }

    // Over a year of payments walking the payment-date index reads the bills in a scattered order and
    // takes three times as long as reading the table; a few days of payments are found through it.
    void paymentDateRanges()
    {
        QFETCH(QString, sql);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, walksIndex);
        OPEN_OFFICE(db);
        QString plan;
        // Compared for equality, so a scan where the index is due fails just as an index walk over
        // the year does.
        QVERIFY2(walksPaymentDateIndex(*db, sql, from, to, &plan) == walksIndex, qPrintable(plan));
    }
};

QTEST_GUILESS_MAIN(TestGendata)
#include "test_gendata.moc"
