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
        if (!db.tableExists(t->name)) {
            out << u"missing "_s + t->name;
            continue;
        }
        QStringList columns = ddl::existingColumns(db, t->name).values();
        columns.sort();
        out << t->name + u": "_s + columns.join(u',');
        QSqlQuery ix;
        db.exec(db.dialect().indexesSql(), {{u"t"_s, t->name.toLower()}}, &ix);
        QStringList indexes;
        while (ix.next())
            indexes << ix.value(0).toString().toLower();
        indexes.sort();
        out << u"  indexes "_s + indexes.join(u',');
        QSqlQuery rows;
        db.exec(u"SELECT * FROM "_s + Dialect::quoteIdentifier(t->name), {}, &rows);
        QStringList lines;
        while (rows.next()) {
            QStringList values;
            for (int i = 0; i < rows.record().count(); ++i)
                values << rows.value(i).toString();
            lines << values.join(u'|');
        }
        lines.sort();
        out << lines;
    }
    return out;
}

QString text(Database &db, const QString &sql, const QVariantMap &params = {})
{
    return db.scalar(sql, params).toString();
}

int count(Database &db, const QString &sql, const QVariantMap &params = {})
{
    return db.scalar(sql, params).toInt();
}

} // namespace

class TestSchemaStep : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { test::registerAllTables(); }
    void initTestCase_data() { test::addDialects(); }

    void quotedIdentifiers_data()
    {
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
        if (dialect != Database::Kind::SQLite)
            QSKIP("no database involved");
        QFETCH(QString, name);
        QFETCH(QString, spelled);
        QCOMPARE(Dialect::quoteIdentifier(name), spelled);
    }

    // A new database gets every declared table, column and index, and can be logged into.
    void emptyDatabaseGetsEverything()
    {
        TAPBILL_OPEN_TEST_DB(t);
        Database &db = *t.db();
        QVERIFY2(RunSchemaStep(db), qPrintable(db.error().text));

        for (const TableDef *table : SchemaRegistry::instance().tables()) {
            QVERIFY2(db.tableExists(table->name), qPrintable(table->name));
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
        QCOMPARE(text(db, u"SELECT COALESCE(pw, '') FROM mmk WHERE dm = '00001'"_s), QString());
        QVERIFY(count(db, u"SELECT COUNT(*) FROM pn"_s) >= 45);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM pn WHERE pename IN ('A010', 'B150', 'C010', 'D030', 'D110')"_s), 5);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM pn p WHERE NOT EXISTS (SELECT 1 FROM useright u WHERE "
                            "u.user_id = '00001' AND u.pename = p.pename AND u.run = 1 AND u.new = 1 AND u.edit = 1 "
                            "AND u.del = 1 AND u.prn = 1 AND u.\"true\" = 1 AND u.untrue = 1 AND u.out = 1)"_s),
                 0);

        // One-row tables hold exactly one row.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM cnjrq"_s), 1);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM syscs WHERE codelen = 8 AND lauto = 1"_s), 1);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM yhlsh WHERE lsh = 1"_s), 1);
        QCOMPARE(text(db, u"SELECT bh FROM dxzh"_s), u"test"_s);

        // Code-table rows the windows rely on.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM sbzt WHERE ztbh BETWEEN '01' AND '09'"_s), 9);
        QCOMPARE(count(db, u"SELECT tbbz FROM sbzt WHERE ztbh = '02'"_s), 1);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM wwflb WHERE bh = 'Z' AND je = 0 AND dj = 0"_s), 1);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM pjgs WHERE bh BETWEEN '01' AND '09' AND report <> ''"_s), 9);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM jffs WHERE d1 IN ('2', '3')"_s), 2);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM cbzq WHERE e01 IN ('1', '2', '3', '4')"_s), 4);
        QVERIFY(count(db, u"SELECT COUNT(*) FROM skfs"_s) > 0);

        // Report kinds: bh is the window's three digits and the kind's two.
        QCOMPARE(text(db, u"SELECT name FROM report WHERE bh = '00106'"_s), QString());
        QCOMPARE(text(db, u"SELECT name FROM report WHERE lb = 5 AND xh = 6"_s), u"欠费户期数统计"_s);
        QCOMPARE(text(db, u"SELECT bh FROM report WHERE lb = 200 AND xh = 2"_s), u"20002"_s);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM report WHERE lb = 12"_s), 3);

        // Rows whose mere presence switches a site feature on are not delivered.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM syscs1 WHERE bh IN ('QVC', 'DSG', 'DUZ')"_s), 0);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM upver WHERE lb = 'P' AND nov = '1.55'"_s), 2);
    }

    void secondRunChangesNothing()
    {
        TAPBILL_OPEN_TEST_DB(t);
        Database &db = *t.db();
        QVERIFY2(RunSchemaStep(db), qPrintable(db.error().text));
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
        QVERIFY(db.exec(u"INSERT INTO mmk (dm, xm, pw) VALUES ('00002', '张三', '')"_s));
        QVERIFY(db.exec(u"DELETE FROM useright WHERE user_id = '00001'"_s));
        QVERIFY(db.exec(u"DELETE FROM mmk WHERE dm = '00001'"_s));
        QVERIFY(db.exec(u"DELETE FROM dxzh"_s));
        QVERIFY(db.exec(u"UPDATE report SET name = '自定义' WHERE bh = '00101'"_s));
        QVERIFY2(RunSchemaStep(db), qPrintable(db.error().text));
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM mmk WHERE dm = '00001'"_s), 0);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM useright WHERE user_id = '00001'"_s), 0);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM dxzh"_s), 0);
        QCOMPARE(text(db, u"SELECT name FROM report WHERE bh = '00101'"_s), u"自定义"_s);
    }

    void procedureVersions_data()
    {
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
        if (stored.isEmpty())
            QVERIFY(db.exec(u"DELETE FROM upver"_s));
        else
            QVERIFY(db.exec(u"UPDATE upver SET nov = :nov"_s, {{u"nov"_s, stored}}));
        QVERIFY2(RunSchemaStep(db), qPrintable(db.error().text));
        for (const QString &name : {u"N_dxcrea"_s, u"N_tzdmx"_s}) {
            const QVariantMap key{{u"bh"_s, name}};
            QCOMPARE(count(db, u"SELECT COUNT(*) FROM upver WHERE bh = :bh AND lb = 'P'"_s, key), 1);
            QCOMPARE(text(db, u"SELECT nov FROM upver WHERE bh = :bh AND lb = 'P'"_s, key), expected);
        }
    }

    // A table whose layout lacks a declared key column stops the step before it changes anything.
    void incompatibleLayoutRefused_data()
    {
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
        QVERIFY2(db.error().text.contains(table) && db.error().text.contains(column), qPrintable(db.error().text));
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
        QVERIFY(db.exec(u"CREATE TABLE jmda (code VARCHAR(10) NOT NULL PRIMARY KEY, hm VARCHAR(50))"_s));
        QVERIFY(db.exec(u"INSERT INTO jmda (code, hm) VALUES ('00000001', '王五')"_s));
        QVERIFY2(RunSchemaStep(db), qPrintable(db.error().text));
        const QSet<QString> columns = ddl::existingColumns(db, u"jmda"_s);
        for (const ColumnDef &c : SchemaRegistry::instance().table(u"jmda"_s)->columns)
            QVERIFY2(columns.contains(c.name.toLower()), qPrintable(c.name));
        QCOMPARE(text(db, u"SELECT hm FROM jmda WHERE code = '00000001'"_s), u"王五"_s);
        QCOMPARE(count(db, u"SELECT shbj FROM jmda WHERE code = '00000001'"_s), 1);
        QCOMPARE(count(db, u"SELECT tbbz FROM jmda WHERE code = '00000001'"_s), 0);
        // The new customer may now be added as the archive window adds one.
        QVERIFY2(db.exec(u"INSERT INTO jmda (code, hm) VALUES ('00000002', '赵六')"_s), qPrintable(db.error().text));
        QCOMPARE(count(db, u"SELECT shbj + tbbz + ytbz FROM jmda WHERE code = '00000002'"_s), 1);
    }

    // A step that fails half-way leaves the database as it found it.
    void failureChangesNothing()
    {
        TAPBILL_OPEN_TEST_DB(t);
        Database &db = *t.db();
        // Two rows of one kind: the unique index of the kinds cannot be built.
        QVERIFY(db.exec(u"CREATE TABLE report (id INTEGER NOT NULL PRIMARY KEY, bh VARCHAR(5) NOT NULL, lb INTEGER, xh INTEGER)"_s));
        QVERIFY(db.exec(u"INSERT INTO report (id, bh, lb, xh) VALUES (1, 'x1', 1, 1), (2, 'x2', 1, 1)"_s));
        QVERIFY(!RunSchemaStep(db));
        QVERIFY(db.error().isSet());
        QVERIFY(!db.tableExists(u"mmk"_s));
        QVERIFY(!db.tableExists(u"cb"_s));
        QCOMPARE(ddl::existingColumns(db, u"report"_s).size(), 4);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM report"_s), 2);
    }
};

QTEST_GUILESS_MAIN(TestSchemaStep)
#include "test_schema_step.moc"
