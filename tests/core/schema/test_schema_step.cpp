/*
 * Checks RunSchemaStep, the routine that brings a database to the layout and first rows held in
 * SchemaRegistry, against databases that are empty, complete, partly built or unsuitable. The
 * registry is filled once before the tests and then serves as the expected answer: the slots walk
 * its tables, indexes and seeds and look each one up in the database. Each slot that needs data
 * opens its own database, either bare, so that the slot calls RunSchemaStep itself, or with the
 * full schema already installed, so that the slot can alter rows and run the step again. Where a
 * run must change nothing, the state is compared before and after, or the absence of tables such
 * as mmk shows that nothing was created.
 */
#include "core/schema/schema_step.h"
#include "platform/data/database.h"
#include "platform/data/schema.h"
#include "support/fullschema.h"
#include "support/testdatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// Everything a run could change: tables, their columns and indexes, and every row.
QStringList snapshot(Database &db)
{
    QStringList out;
    for (const TableDef *t : SchemaRegistry::instance().tables()) {
        // A table that is absent gets its own line, so one that appears or vanishes between two
        // snapshots shows up as a difference.
        if (!db.tableExists(t->name)) {
            out << u"missing "_s + t->name;
            continue;
        }
        // The columns come from a set, whose order can differ between two calls. Without the sort,
        // two snapshots of the same database could compare unequal.
        QStringList columns = ddl::existingColumns(db, t->name).values();
        columns.sort();
        out << t->name + u": "_s + columns.join(u',');
        QSqlQuery ix;
        db.exec(db.dialect().indexesSql(), {{u"t"_s, t->name.toLower()}}, &ix);
        QStringList indexes;
        while (ix.next())
            indexes << ix.value(0).toString().toLower();
        // Sorted for the same reason as the columns: the comparison must not depend on the order
        // in which the database lists its indexes.
        indexes.sort();
        out << u"  indexes "_s + indexes.join(u',');
        QSqlQuery rows;
        db.exec(u"SELECT * FROM "_s + Dialect::quoteIdentifier(t->name), {}, &rows);
        QStringList lines;
        while (rows.next()) {
            QStringList values;
            // Each row becomes one line, its values joined by a bar. A NULL and an empty string
            // both read as empty here, so the snapshot does not tell them apart.
            for (int i = 0; i < rows.record().count(); ++i)
                values << rows.value(i).toString();
            lines << values.join(u'|');
        }
        // The SELECT has no ORDER BY, so the database may return the rows in any order. Sorting
        // keeps repeated rows as repeated lines, so a row inserted twice by a second run still
        // makes the lists differ.
        lines.sort();
        out << lines;
    }
    return out;
}

// Reads one value as text. A NULL becomes an empty string, so a comparison with QString() accepts
// both.
QString text(Database &db, const QString &sql, const QVariantMap &params = {})
{
    return db.scalar(sql, params).toString();
}

// Reads one value as a number. Besides COUNT(*), it is used to fetch a single flag or a sum of
// flags, so an expected 1 can mean a column value and not a number of rows.
int count(Database &db, const QString &sql, const QVariantMap &params = {})
{
    return db.scalar(sql, params).toInt();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot it is named after. A failed QVERIFY or QCOMPARE returns from the slot at once, so
// later lines may rely on earlier checks having passed.
class TestSchemaStep : public QObject
{
    Q_OBJECT
private slots:
    // Runs before the test slots. With an empty registry, the loops over its tables and seeds
    // would check nothing and still pass.
    void initTestCase() { test::registerAllTables(); }
    // Rows added here are global data: every test slot runs once per global row, combined with
    // each of its own data rows. The column named dialect is read back with QFETCH_GLOBAL.
    void initTestCase_data() { test::addDialects(); }

    void quotedIdentifiers_data()
    {
        // An ordinary name is returned unchanged, capitals included. A reserved word is both
        // quoted and lower-cased, so Order becomes "order" in quotes, while a name with a space is
        // only quoted.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spelled");
        QTest::newRow("plain") << u"sfje"_s << u"sfje"_s;
        QTest::newRow("mixed case stays") << u"Nbyxzds"_s << u"Nbyxzds"_s;
        QTest::newRow("reserved word") << u"true"_s << u"\"true\""_s;
        QTest::newRow("reserved, any case") << u"Order"_s << u"\"order\""_s;
        QTest::newRow("not an identifier") << u"a b"_s << u"\"a b\""_s;
    }
    void quotedIdentifiers()
    {
        QFETCH_GLOBAL(Database::Kind, dialect);
        // quoteIdentifier is static and takes nothing but the name, so repeating it for the other
        // dialects would prove nothing more.
        if (dialect != Database::Kind::SQLite)
            QSKIP("no database involved");
        QFETCH(QString, name);
        QFETCH(QString, spelled);
        QCOMPARE(Dialect::quoteIdentifier(name), spelled);
    }

    // A new database gets every declared table, column and index, and can be logged into.
    void emptyDatabaseGetsEverything()
    {
        // Opened without an installer, so the call to RunSchemaStep below has to create
        // everything.
        TAPBILL_OPEN_TEST_DB(t);
        Database &db = *t.db();
        QVERIFY2(RunSchemaStep(db), qPrintable(db.error().text));

        for (const TableDef *table : SchemaRegistry::instance().tables()) {
            QVERIFY2(db.tableExists(table->name), qPrintable(table->name));
            // The set holds lower-case names, so a declared name must be lowered before the
            // lookup. The index names below are lowered on both sides for the same reason.
            const QSet<QString> columns = ddl::existingColumns(db, table->name);
            for (const ColumnDef &c : table->columns)
                QVERIFY2(columns.contains(c.name.toLower()), qPrintable(table->name + u'.' + c.name));
            QSqlQuery ix;
            QVERIFY(db.exec(db.dialect().indexesSql(), {{u"t"_s, table->name.toLower()}}, &ix));
            QSet<QString> indexes;
            while (ix.next())
                indexes.insert(ix.value(0).toString().toLower());
            for (const IndexDef &i : table->allIndexes())
                QVERIFY2(indexes.contains(i.name.toLower()), qPrintable(table->name + u' ' + i.name));
        }

        // The first supervisor logs in with an empty password and holds every right the menus test.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM mmk"_s), 1);
        // COALESCE lets the password be either NULL or an empty string.
        QCOMPARE(text(db, u"SELECT COALESCE(pw, '') FROM mmk WHERE dm = '00001'"_s), QString());
        // This lower bound also gives the next two checks their meaning: the NOT EXISTS query
        // would return 0 for an empty pn as well.
        QVERIFY(count(db, u"SELECT COUNT(*) FROM pn"_s) >= 45);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM pn WHERE pename IN ('A010', 'B150', 'C010', 'D030', 'D110')"_s), 5);
        // Counts the entries of pn for which operator 00001 lacks a useright row with all eight
        // flags set. A missing row and a single flag at 0 both add one to the count, so 0 means
        // that every entry is granted in full.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM pn p WHERE NOT EXISTS (SELECT 1 FROM useright u WHERE "
                            "u.user_id = '00001' AND u.pename = p.pename AND u.run = 1 AND u.new = 1 AND u.edit = 1 "
                            "AND u.del = 1 AND u.prn = 1 AND u.\"true\" = 1 AND u.untrue = 1 AND u.out = 1)"_s),
                 0);

        // One-row tables hold exactly one row.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM cnjrq"_s), 1);
        // The condition carries the expected values, so a row with another codelen or lauto gives
        // 0 and fails.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM syscs WHERE codelen = 8 AND lauto = 1"_s), 1);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM yhlsh WHERE lsh = 1"_s), 1);
        QCOMPARE(text(db, u"SELECT bh FROM dxzh"_s), u"test"_s);

        // Code-table rows the windows rely on.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM sbzt WHERE ztbh BETWEEN '01' AND '09'"_s), 9);
        // Reads the flag itself and does not count rows: tbbz must be 1 for code 02.
        QCOMPARE(count(db, u"SELECT tbbz FROM sbzt WHERE ztbh = '02'"_s), 1);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM wwflb WHERE bh = 'Z' AND je = 0 AND dj = 0"_s), 1);
        // A NULL report is left out too, because NULL <> '' is not true. Nine therefore means that
        // nine rows each carry some report content.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM pjgs WHERE bh BETWEEN '01' AND '09' AND report <> ''"_s), 9);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM jffs WHERE d1 IN ('2', '3')"_s), 2);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM cbzq WHERE e01 IN ('1', '2', '3', '4')"_s), 4);
        QVERIFY(count(db, u"SELECT COUNT(*) FROM skfs"_s) > 0);

        // Report kinds: bh is the window's three digits and the kind's two.
        QCOMPARE(text(db, u"SELECT name FROM report WHERE bh = '00106'"_s), QString());
        QCOMPARE(text(db, u"SELECT name FROM report WHERE lb = 5 AND xh = 6"_s), u"欠费户期数统计"_s);
        // The worked case of the rule: lb 200 gives 200, xh 2 gives 02, together 20002. A smaller
        // lb is padded, so lb 1 and xh 1 give 00101.
        QCOMPARE(text(db, u"SELECT bh FROM report WHERE lb = 200 AND xh = 2"_s), u"20002"_s);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM report WHERE lb = 12"_s), 3);

        // Rows whose mere presence switches a site feature on are not delivered.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM syscs1 WHERE bh IN ('QVC', 'DSG', 'DUZ')"_s), 0);
        // The two rows are those of N_dxcrea and N_tzdmx, which procedureVersions follows through
        // later runs.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM upver WHERE lb = 'P' AND nov = '1.55'"_s), 2);
    }

    // Every first row that a subsystem declares is in a new database, with the values declared.
    void everySeedRowPresent()
    {
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Database &db = *t.db();
        for (const SeedRows &seed : SchemaRegistry::instance().seeds()) {
            const TableDef *table = SchemaRegistry::instance().table(seed.table);
            // Stops here if a seed names a table that was never declared, before the pointer is
            // used below.
            QVERIFY2(table, qPrintable(seed.table));
            for (const QVariantList &row : seed.rows) {
                // Each seed row is turned into one WHERE clause with a condition per column. For
                // columns a and b with the values 1 and empty, the clause is a = :p0 AND
                // COALESCE(b, '') = '', and only p0 is bound.
                QStringList conditions;
                QVariantMap params;
                for (int i = 0; i < seed.columns.size(); ++i) {
                    // Parameters are named by column position, which keeps them unique and free of
                    // characters a column name might contain.
                    const QString p = u"p%1"_s.arg(i);
                    const ColumnDef *c = table->column(seed.columns.at(i));
                    QVERIFY2(c, qPrintable(seed.table + u'.' + seed.columns.at(i)));
                    const QString column = Dialect::quoteIdentifier(c->name);
                    // An empty value needs its own condition, because a comparison with NULL is
                    // never true. NULL and the empty string count as the same here, and no
                    // parameter is added for them.
                    if (row.at(i).isNull() || (row.at(i).metaType().id() == QMetaType::QString && row.at(i).toString().isEmpty())) {
                        conditions << u"COALESCE(%1, '') = ''"_s.arg(column);
                        continue;
                    }
                    conditions << u"%1 = :%2"_s.arg(column, p);
                    params.insert(p, row.at(i));
                }
                const QString sql = u"SELECT COUNT(*) FROM %1 WHERE %2"_s.arg(Dialect::quoteIdentifier(seed.table),
                                                                             conditions.join(u" AND "_s));
                // Exactly one: 0 means the row is absent or one of its values differs, and 2 or
                // more means it was inserted repeatedly.
                QVERIFY2(count(db, sql, params) == 1,
                         qPrintable(seed.table + u": "_s + row.first().toString() + u" / "_s + db.error().text));
            }
        }
        // The report kinds of every report window, and the kinds left out.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM report"_s), 58);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM report WHERE (lb = 12 AND xh IN (2, 3, 4)) OR (lb = 6 AND xh = 5) "
                            "OR (lb = 200 AND xh > 2)"_s),
                 0);
    }

    // Widths, types and kinds that the rulings fix, as the database reports them.
    void rulingColumnTypes_data()
    {
        // Types are written in upper case without spaces, the form the slot brings the database's
        // answer into. Table names are in lower case because they are passed to the catalog query
        // as they stand.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        QTest::newRow("operator name") << u"mmk"_s << u"xm"_s << u"VARCHAR(14)"_s;
        QTest::newRow("operator code") << u"mmk"_s << u"dm"_s << u"VARCHAR(5)"_s;
        QTest::newRow("cashier in bills") << u"cb"_s << u"sky"_s << u"VARCHAR(5)"_s;
        QTest::newRow("minimum late fee is money") << u"cnjrq"_s << u"a5"_s << u"NUMERIC(18,2)"_s;
        QTest::newRow("archive period year") << u"jmda"_s << u"cyear"_s << u"SMALLINT"_s;
        QTest::newRow("archive period month") << u"jmda"_s << u"cmonth"_s << u"SMALLINT"_s;
        QTest::newRow("flags are small integers") << u"jmda"_s << u"tbbz"_s << u"SMALLINT"_s;
        QTest::newRow("bill flag") << u"cb"_s << u"cnj"_s << u"SMALLINT"_s;
        QTest::newRow("bill money") << u"cb"_s << u"sfje"_s << u"NUMERIC(18,2)"_s;
        QTest::newRow("old name copy") << u"dnhmjl"_s << u"oldhm"_s << u"VARCHAR(50)"_s;
        QTest::newRow("new name copy") << u"dnhmjl"_s << u"newhm"_s << u"VARCHAR(50)"_s;
        QTest::newRow("meter-change address copy") << u"hbjl"_s << u"dz"_s << u"VARCHAR(50)"_s;
        QTest::newRow("meter-change name copy") << u"hbjl"_s << u"hm"_s << u"VARCHAR(50)"_s;
        QTest::newRow("customer bank") << u"jmda"_s << u"yhbh"_s << u"VARCHAR(6)"_s;
        QTest::newRow("mailing bank") << u"ytzl"_s << u"yhbh"_s << u"VARCHAR(6)"_s;
        QTest::newRow("old bank") << u"dnyhzhjl"_s << u"old_yhbh"_s << u"VARCHAR(6)"_s;
        QTest::newRow("new bank") << u"dnyhzhjl"_s << u"new_yhbh"_s << u"VARCHAR(6)"_s;
        QTest::newRow("bank code") << u"dkyh"_s << u"yhbh"_s << u"VARCHAR(6)"_s;
        QTest::newRow("archive account") << u"jmda"_s << u"yhzh"_s << u"VARCHAR(30)"_s;
        QTest::newRow("message number") << u"jmda"_s << u"xtl"_s << u"VARCHAR(30)"_s;
        QTest::newRow("report kind code") << u"report"_s << u"bh"_s << u"VARCHAR(5)"_s;
        QTest::newRow("report kind name") << u"report"_s << u"name"_s << u"VARCHAR(40)"_s;
        QTest::newRow("message detail flag") << u"dxtzmx"_s << u"dtbj"_s << u"SMALLINT"_s;
        QTest::newRow("message log number") << u"dxjl"_s << u"dh"_s << u"VARCHAR(12)"_s;
        QTest::newRow("version object") << u"upver"_s << u"bh"_s << u"VARCHAR(20)"_s;
        QTest::newRow("gateway code text") << u"dxdm"_s << u"mess"_s << u"VARCHAR(100)"_s;
    }
    void rulingColumnTypes()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, type);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Database &db = *t.db();
        QSqlQuery q;
        QVERIFY(db.exec(db.dialect().columnsSql(), {{u"t"_s, table}}, &q));
        QString found;
        while (q.next()) {
            // The catalog query yields the name first and the type second. The type is normalised
            // before comparing: numeric(18, 2) becomes NUMERIC(18,2).
            if (q.value(0).toString().compare(column, Qt::CaseInsensitive) == 0)
                found = q.value(1).toString().toUpper().remove(u' ');
        }
        // If the column was not listed, found is still empty and the comparison fails, so no
        // separate check for its existence is needed.
        QCOMPARE(found, type);
    }

    // Key columns never hold NULL (a row without its key could not be found again), and the flags of
    // the archive, the bills and the other tables a rule tests start at their defaults.
    void keysAndDefaults_data()
    {
        QTest::addColumn<QString>("insert");    // a row that names only what it must
        QTest::addColumn<QString>("nullKey");   // the same with the key left NULL: refused
        QTest::addColumn<QString>("check");     // the defaults, as one number
        QTest::addColumn<int>("expected");
        // Weighting shbj by 100 lets one number check twelve columns: shbj at 1 and the other
        // eleven at 0 give 100, while a stray tbbz of 1 would give 101. A NULL in any of them
        // makes the whole sum NULL, which does not read as 100.
        QTest::newRow("customer") << u"INSERT INTO jmda (code) VALUES ('00000009')"_s
                                  << u"INSERT INTO jmda (code, hm) VALUES (NULL, 'x')"_s
                                  << u"SELECT shbj * 100 + tbbz + cbbz + fbbz + xhbz + hbbz + fkbz + zjsbj + jtbz + jtdtbj "
                                     "+ ytbz + dtbj FROM jmda WHERE code = '00000009'"_s
                                  << 100;
        // yjbz is compared as text, so it contributes 10 when it holds '0', and the four numeric
        // flags must add nothing.
        QTest::newRow("bill") << u"INSERT INTO cb (code) VALUES ('00000009')"_s << QString()
                              << u"SELECT autoc + cbbz + cnj + jtbj + CASE WHEN yjbz = '0' THEN 10 ELSE 0 END FROM cb "
                                 "WHERE code = '00000009'"_s
                              << 10;
        QTest::newRow("operator") << u"INSERT INTO mmk (dm, xm) VALUES ('00009', '新人')"_s
                                  << u"INSERT INTO mmk (dm, xm) VALUES (NULL, '新人')"_s
                                  << u"SELECT lsh * 100 + sf_no + wf_no FROM mmk WHERE dm = '00009'"_s << 100;
        QTest::newRow("bank lock") << u"INSERT INTO dkyh (yhbh, yhmc) VALUES ('9', '银行')"_s
                                   << u"INSERT INTO dkyh (yhbh, yhmc) VALUES (NULL, '银行')"_s
                                   << u"SELECT lock FROM dkyh WHERE yhbh = '9'"_s << 0;
        QTest::newRow("parameter row") << u"INSERT INTO syscs1 (bh, cs) VALUES ('ZZZ', 1)"_s
                                       << u"INSERT INTO syscs1 (bh, cs) VALUES (NULL, 1)"_s
                                       << u"SELECT cs FROM syscs1 WHERE bh = 'ZZZ'"_s << 1;
        // Only pename is NULL in the refused row, although user_id is given: each part of the key
        // has to be filled. The message detail and tier step rows test their second key part in
        // the same way.
        QTest::newRow("right") << u"INSERT INTO useright (user_id, pename) VALUES ('00009', 'A010')"_s
                               << u"INSERT INTO useright (user_id, pename) VALUES ('00009', NULL)"_s
                               << u"SELECT run + new + edit + del + prn + out FROM useright WHERE user_id = '00009'"_s << 0;
        // The count has no condition, so 1 also shows that the table held no rows before the
        // insert.
        QTest::newRow("message detail") << u"INSERT INTO dxtzmx (dh, code) VALUES ('1', '00000009')"_s
                                        << u"INSERT INTO dxtzmx (dh, code) VALUES ('1', NULL)"_s
                                        << u"SELECT COUNT(*) FROM dxtzmx"_s << 1;
        QTest::newRow("book") << u"INSERT INTO cbjda (bh, lb) VALUES ('9999', 1)"_s
                              << u"INSERT INTO cbjda (bh, lb) VALUES (NULL, 1)"_s
                              << u"SELECT COUNT(*) FROM cbjda WHERE bh = '9999'"_s << 1;
        QTest::newRow("tier step") << u"INSERT INTO jtbhs (bh, jb) VALUES ('09', 1)"_s
                                   << u"INSERT INTO jtbhs (bh, jb) VALUES ('09', NULL)"_s
                                   << u"SELECT Hst + Hed FROM jtbhs WHERE bh = '09'"_s << 0;
        QTest::newRow("bank stage") << u"INSERT INTO tmpyhin (wsid, code) VALUES ('ws', '00000009')"_s << QString()
                                    << u"SELECT bj FROM tmpyhin WHERE code = '00000009'"_s << 0;
    }
    void keysAndDefaults()
    {
        QFETCH(QString, insert);
        QFETCH(QString, nullKey);
        QFETCH(QString, check);
        QFETCH(int, expected);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Database &db = *t.db();
        QVERIFY2(db.exec(insert), qPrintable(db.error().text));
        QCOMPARE(count(db, check), expected);
        // The bill and bank stage rows leave nullKey empty, so no refusal is tried for them. For
        // the others, the insert above has already succeeded, so the table is known to accept
        // rows.
        if (!nullKey.isEmpty())
            QVERIFY(!db.exec(nullKey));
    }

    void secondRunChangesNothing()
    {
        TAPBILL_OPEN_TEST_DB(t);
        Database &db = *t.db();
        QVERIFY2(RunSchemaStep(db), qPrintable(db.error().text));
        // Taken after the first run, so only what the second run does can make a difference.
        const QStringList before = snapshot(db);
        QVERIFY2(RunSchemaStep(db), qPrintable(db.error().text));
        QCOMPARE(snapshot(db), before);
    }

    // What the office removed on purpose stays removed: the supervisor (once other operators exist)
    // and the 'test' account of the message gateway, which only a new table receives.
    void removedRowsDoNotReturn()
    {
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Database &db = *t.db();
        // Must come before the delete below: the supervisor stays away only while mmk holds some
        // other operator.
        QVERIFY(db.exec(u"INSERT INTO mmk (dm, xm, pw) VALUES ('00002', '张三', '')"_s));
        QVERIFY(db.exec(u"DELETE FROM useright WHERE user_id = '00001'"_s));
        QVERIFY(db.exec(u"DELETE FROM mmk WHERE dm = '00001'"_s));
        // The table is emptied but not dropped, so the step finds it existing and must not treat
        // it as new.
        QVERIFY(db.exec(u"DELETE FROM dxzh"_s));
        // The row is kept and only renamed, which checks that a delivered row already present is
        // not overwritten with its declared name.
        QVERIFY(db.exec(u"UPDATE report SET name = '自定义' WHERE bh = '00101'"_s));
        QVERIFY2(RunSchemaStep(db), qPrintable(db.error().text));
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM mmk WHERE dm = '00001'"_s), 0);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM useright WHERE user_id = '00001'"_s), 0);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM dxzh"_s), 0);
        QCOMPARE(text(db, u"SELECT name FROM report WHERE bh = '00101'"_s), u"自定义"_s);
    }

    void procedureVersions_data()
    {
        // Versions are compared as text, character by character. 1.6 beats 1.55 because 6 is above
        // 5, 1.100 loses because 1 is below 5, and 1.5 loses because it is a shorter beginning of
        // 1.55.
        QTest::addColumn<QString>("stored"); // empty: no row
        QTest::addColumn<QString>("expected");
        QTest::newRow("no row") << QString() << u"1.55"_s;
        QTest::newRow("same") << u"1.55"_s << u"1.55"_s;
        QTest::newRow("1.6 is not older as text") << u"1.6"_s << u"1.6"_s;
        QTest::newRow("older") << u"1.5"_s << u"1.55"_s;
        QTest::newRow("1.100 is older as text") << u"1.100"_s << u"1.55"_s;
    }
    void procedureVersions()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Database &db = *t.db();
        // An empty value clears the whole table, so the step has to insert the rows anew.
        // Otherwise every row is set to the stored version.
        if (stored.isEmpty())
            QVERIFY(db.exec(u"DELETE FROM upver"_s));
        else
            QVERIFY(db.exec(u"UPDATE upver SET nov = :nov"_s, {{u"nov"_s, stored}}));
        QVERIFY2(RunSchemaStep(db), qPrintable(db.error().text));
        for (const QString &name : {u"N_dxcrea"_s, u"N_tzdmx"_s}) {
            const QVariantMap key{{u"bh"_s, name}};
            // One row, not two: a newer version must replace the stored one and not be added
            // beside it.
            QCOMPARE(count(db, u"SELECT COUNT(*) FROM upver WHERE bh = :bh AND lb = 'P'"_s, key), 1);
            QCOMPARE(text(db, u"SELECT nov FROM upver WHERE bh = :bh AND lb = 'P'"_s, key), expected);
        }
    }

    // A table whose layout lacks a declared key column stops the step before it changes anything.
    void incompatibleLayoutRefused_data()
    {
        // Each statement must create exactly two columns, since the slot checks at the end that
        // the table still has two.
        QTest::addColumn<QString>("create");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("key column missing") << u"CREATE TABLE syscs1 (name VARCHAR(50), cs SMALLINT)"_s << u"syscs1"_s
                                            << u"bh"_s;
        QTest::newRow("identity missing") << u"CREATE TABLE cb (code VARCHAR(10), sfje NUMERIC(18,2))"_s << u"cb"_s
                                          << u"id"_s;
    }
    void incompatibleLayoutRefused()
    {
        QFETCH(QString, create);
        QFETCH(QString, table);
        QFETCH(QString, column);
        TAPBILL_OPEN_TEST_DB(t);
        Database &db = *t.db();
        QVERIFY(db.exec(create));
        QVERIFY(!RunSchemaStep(db));
        // The message has to name both the table and the column, so that the reader knows which
        // layout was refused.
        QVERIFY2(db.error().text.contains(table) && db.error().text.contains(column), qPrintable(db.error().text));
        // mmk and upver are declared tables unrelated to the refused one. Their absence shows that
        // the step stopped before creating them.
        QVERIFY(!db.tableExists(u"mmk"_s));
        QVERIFY(!db.tableExists(u"upver"_s));
        QCOMPARE(ddl::existingColumns(db, table).size(), 2);
    }

    // A table that exists with fewer columns gets the missing ones; its rows stay, and a column with a
    // default gives them that value.
    void missingColumnsAdded()
    {
        TAPBILL_OPEN_TEST_DB(t);
        Database &db = *t.db();
        // The key column code is present, so this layout can be completed, unlike the ones in
        // incompatibleLayoutRefused.
        QVERIFY(db.exec(u"CREATE TABLE jmda (code VARCHAR(10) NOT NULL PRIMARY KEY, hm VARCHAR(50))"_s));
        QVERIFY(db.exec(u"INSERT INTO jmda (code, hm) VALUES ('00000001', '王五')"_s));
        QVERIFY2(RunSchemaStep(db), qPrintable(db.error().text));
        const QSet<QString> columns = ddl::existingColumns(db, u"jmda"_s);
        for (const ColumnDef &c : SchemaRegistry::instance().table(u"jmda"_s)->columns)
            QVERIFY2(columns.contains(c.name.toLower()), qPrintable(c.name));
        QCOMPARE(text(db, u"SELECT hm FROM jmda WHERE code = '00000001'"_s), u"王五"_s);
        // The customer was inserted before shbj existed, so the 1 can only come from the default
        // given when the column was added. tbbz gets 0 in the same way.
        QCOMPARE(count(db, u"SELECT shbj FROM jmda WHERE code = '00000001'"_s), 1);
        QCOMPARE(count(db, u"SELECT tbbz FROM jmda WHERE code = '00000001'"_s), 0);
        // The new customer may now be added as the archive window adds one.
        QVERIFY2(db.exec(u"INSERT INTO jmda (code, hm) VALUES ('00000002', '赵六')"_s), qPrintable(db.error().text));
        // shbj 1 plus tbbz 0 plus ytbz 0 gives 1, so the defaults apply to later inserts as well
        // as to old rows.
        QCOMPARE(count(db, u"SELECT shbj + tbbz + ytbz FROM jmda WHERE code = '00000002'"_s), 1);
    }

    // A step that fails half-way leaves the database as it found it.
    void failureChangesNothing()
    {
        TAPBILL_OPEN_TEST_DB(t);
        Database &db = *t.db();
        // Two rows of one kind: the unique index of the kinds cannot be built.
        QVERIFY(db.exec(u"CREATE TABLE report (id INTEGER NOT NULL PRIMARY KEY, bh VARCHAR(5) NOT NULL, lb INTEGER, xh INTEGER)"_s));
        // The rows differ in id and bh and share only lb 1 and xh 1, so that pair is what the
        // unique index trips over.
        QVERIFY(db.exec(u"INSERT INTO report (id, bh, lb, xh) VALUES (1, 'x1', 1, 1), (2, 'x2', 1, 1)"_s));
        QVERIFY(!RunSchemaStep(db));
        QVERIFY(db.error().isSet());
        QVERIFY(!db.tableExists(u"mmk"_s));
        QVERIFY(!db.tableExists(u"cb"_s));
        // Still the four columns created above: declared ones such as name were not left behind by
        // the failed run.
        QCOMPARE(ddl::existingColumns(db, u"report"_s).size(), 4);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM report"_s), 2);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The class with Q_OBJECT is
// declared in a source file and not in a header, which is why the moc output has to be included
// after it.
QTEST_GUILESS_MAIN(TestSchemaStep)
#include "test_schema_step.moc"
