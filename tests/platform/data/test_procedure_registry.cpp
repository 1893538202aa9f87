/*
 * Calls a small registered procedure in different ways and checks both its result and what it
 * leaves in the database. echo() writes a log row, then fails on request or returns its parameters
 * as one row. Each test opens its own database and creates pr_log first, since echo() inserts
 * there before anything else. Comparing the result row with the number of logged rows shows how
 * parameters were matched and whether the work was kept or undone.
 */
#include "platform/data/database.h"
#include "platform/data/procedure_registry.h"
#include "support/testdatabase.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// A procedure that echoes what it was given and, when asked, writes a row before failing.
bool echo(Database &db, const ProcParams &p, ProcResult &r, QString &error)
{
    // The insert comes before the failure checks, so that a call told to fail has already written
    // something to undo.
    if (!db.exec(u"INSERT INTO pr_log (code) VALUES (:code)"_s, {{u"code"_s, p.value(u"code"_s)}}))
        return false;
    if (p.value(u"fail"_s).toString() == u"message"_s) {
        // The procedure gives its own reason here. In the "statement" case error stays empty and
        // the caller gets the database's message instead.
        error = u"参数有误！"_s;
        return false;
    }
    if (p.value(u"fail"_s).toString() == u"statement"_s)
        return db.exec(u"INSERT INTO no_such_table (x) VALUES (1)"_s);
    // The tests read cells by position, so this order matters: 0 is the code, 2 the outcome of
    // isNullOrEmpty() and 3 the tail.
    r.columns = {u"code"_s, u"fail"_s, u"empty"_s, u"tail"_s};
    r.addRow({p.value(u"code"_s), p.value(u"fail"_s), int(p.isNullOrEmpty(u"code"_s)), p.value(u"tail"_s)});
    return true;
}

// Counts what is in the table at this moment, so 0 after a failed call means that its insert was
// rolled back.
int logged(Database &db)
{
    return db.scalar(u"SELECT COUNT(*) FROM pr_log"_s).toInt();
}

} // namespace

class TestProcedureRegistry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { test::addDialects(); }
    // The procedure is registered once, before the tests run. The order of the names decides which
    // argument goes where in callPositional().
    void initTestCase() { ProcedureRegistry::instance().add(u"t_echo"_s, {u"code"_s, u"fail"_s, u"tail"_s}, echo); }

    // Names are matched without regard to case or a leading '@'; a parameter left out reads as null,
    // and null or blank text counts as no condition.
    void namedParameters_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<int>("empty");
        QTest::newRow("as declared") << u"t_echo"_s << QVariantMap{{u"code"_s, u"00000001"_s}} << QVariant(u"00000001"_s) << 0;
        QTest::newRow("other case and @") << u"T_ECHO"_s << QVariantMap{{u"@CODE"_s, u"00000002"_s}}
                                          << QVariant(u"00000002"_s) << 0;
        QTest::newRow("left out") << u"t_echo"_s << QVariantMap{} << QVariant() << 1;
        // Blank text counts as empty, yet it reaches the procedure unchanged, so the code column
        // still holds two blanks.
        QTest::newRow("blank text") << u"t_echo"_s << QVariantMap{{u"code"_s, u"  "_s}} << QVariant(u"  "_s) << 1;
        QTest::newRow("null") << u"t_echo"_s << QVariantMap{{u"code"_s, QVariant(QMetaType::fromType<QString>())}}
                              << QVariant() << 1;
    }
    void namedParameters()
    {
        QFETCH(QString, procedure);
        QFETCH(QVariantMap, params);
        QFETCH(QVariant, code);
        QFETCH(int, empty);
        TAPBILL_OPEN_TEST_DB(t);
        Database &db = *t.db();
        QVERIFY(db.exec(u"CREATE TABLE pr_log (code VARCHAR(10))"_s));
        ProcResult r;
        QVERIFY2(ProcedureRegistry::instance().call(db, procedure, ProcParams(params), &r), qPrintable(db.error().text));
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.rows.at(0).at(0).toString(), code.toString());
        // A null and an empty text give the same toString(), so the null state is compared
        // separately.
        QCOMPARE(r.rows.at(0).at(0).isNull(), code.isNull());
        QCOMPARE(r.rows.at(0).at(2).toInt(), empty);
        // Result columns are found without regard to case as well.
        QCOMPARE(r.columnIndex(u"CODE"_s), 0);
        // One logged row shows that the call ran the procedure once and that its work was kept.
        QCOMPARE(logged(db), 1);
    }

    // Calls by position fill the declared names in order; trailing arguments may be left out.
    void positionalCall_data()
    {
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("tailNull");
        // The second argument lands in "fail"; a null text there matches neither failure case, so
        // the call succeeds and the third argument becomes the tail.
        QTest::newRow("all given") << QVariantList{u"00000003"_s, QString(), u"尾"_s} << u"00000003"_s << false;
        QTest::newRow("trailing left out") << QVariantList{u"00000004"_s} << u"00000004"_s << true;
    }
    void positionalCall()
    {
        QFETCH(QVariantList, args);
        QFETCH(QString, code);
        QFETCH(bool, tailNull);
        TAPBILL_OPEN_TEST_DB(t);
        Database &db = *t.db();
        QVERIFY(db.exec(u"CREATE TABLE pr_log (code VARCHAR(10))"_s));
        ProcResult r;
        QVERIFY2(ProcedureRegistry::instance().callPositional(db, u"t_echo"_s, args, &r), qPrintable(db.error().text));
        QCOMPARE(r.rows.at(0).at(0).toString(), code);
        QCOMPARE(r.rows.at(0).at(3).isNull(), tailNull);
    }

    // A procedure runs in one transaction: when it fails, what it wrote is undone, no rows come back,
    // and the reason it gave (or the database's) is the error.
    void failureUndoesEverything_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("fail");
        QTest::addColumn<QString>("error"); // empty: any text
        QTest::newRow("reason given") << u"t_echo"_s << u"message"_s << u"参数有误！"_s;
        // The database words this error itself and the wording can differ between dialects, so the
        // test only asks that some error is set.
        QTest::newRow("statement fails") << u"t_echo"_s << u"statement"_s << QString();
        QTest::newRow("unknown procedure") << u"t_none"_s << QString() << u"找不到存储过程 t_none"_s;
    }
    void failureUndoesEverything()
    {
        QFETCH(QString, procedure);
        QFETCH(QString, fail);
        QFETCH(QString, error);
        TAPBILL_OPEN_TEST_DB(t);
        Database &db = *t.db();
        QVERIFY(db.exec(u"CREATE TABLE pr_log (code VARCHAR(10))"_s));
        ProcResult r;
        r.columns = {u"stale"_s};
        QVERIFY(!ProcedureRegistry::instance().call(db, procedure, ProcParams({{u"code"_s, u"x"_s}, {u"fail"_s, fail}}), &r));
        QVERIFY(db.error().isSet());
        if (!error.isEmpty())
            QCOMPARE(db.error().text, error);
        // A depth other than 0 would mean that the failed call left its transaction open, and
        // later work would join it unnoticed.
        QCOMPARE(db.transactionDepth(), 0);
        QCOMPARE(logged(db), 0);
        QVERIFY(r.rows.isEmpty());
        // The connection is usable afterwards.
        QVERIFY2(ProcedureRegistry::instance().call(db, u"t_echo"_s, ProcParams({{u"code"_s, u"y"_s}}), &r),
                 qPrintable(db.error().text));
        // The count is 1 and not 2: the row for "y" is there and the one from the failed call has
        // not come back.
        QCOMPARE(logged(db), 1);
    }

    // Called inside a caller's transaction, a procedure's work goes with the caller's commit or rollback.
    void joinsCallersTransaction()
    {
        TAPBILL_OPEN_TEST_DB(t);
        Database &db = *t.db();
        QVERIFY(db.exec(u"CREATE TABLE pr_log (code VARCHAR(10))"_s));
        {
            // The inner scope ends this transaction object before the next one begins. The call
            // itself succeeds, so the missing row can only be due to the caller's rollback.
            Transaction tx(&db);
            // No result pointer is passed; the returned rows can be left out when just the effect
            // matters.
            QVERIFY(ProcedureRegistry::instance().call(db, u"t_echo"_s, ProcParams({{u"code"_s, u"a"_s}})));
            tx.rollback();
        }
        QCOMPARE(logged(db), 0);
        {
            Transaction tx(&db);
            QVERIFY(ProcedureRegistry::instance().call(db, u"t_echo"_s, ProcParams({{u"code"_s, u"b"_s}})));
            QVERIFY(tx.commit());
        }
        // Only the row for "b" remains: the first call went with the rollback and the second with
        // the commit.
        QCOMPARE(logged(db), 1);
    }
};

QTEST_GUILESS_MAIN(TestProcedureRegistry)
#include "test_procedure_registry.moc"
