// The indexes the year-wide reports read instead of the bills: created on an office that lacks them,
// holding every column their statements read on SQLite, and the owed bills' index holding those bills only.

#include "platform/data/database.h"
#include "platform/data/procedure_registry.h"
#include "platform/data/schema.h"
#include "reports/annual/annual_procedures.h"
#include "reports/arrears/arrears_procedures.h"
#include "reports/receivable/receivable_procedures.h"
#include "reports/received/received_procedures.h"
#include "support/fullschema.h"
#include "support/testdatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

const QStringList kReportIndexes{u"ix_cb_paid_by_class"_s, u"ix_cb_reports_by_month"_s, u"ix_cb_reports_by_class"_s,
                                 u"ix_cb_owed"_s};

QSet<QString> indexesOfBills(Database &db)
{
    QSet<QString> out;
    QSqlQuery q;
    if (!db.exec(db.dialect().indexesSql(), {{u"t"_s, u"cb"_s}}, &q))
        return out;
    while (q.next())
        out.insert(q.value(0).toString().toLower());
    return out;
}

bool addBill(Database &db, const QString &code, int month, const QString &yjbz)
{
    return db.exec(u"INSERT INTO cb (code, hm, yslb, cyear, cmonth, cbrq, yjbz, sysl, sfje, zje) VALUES (:c, '张三', "
                   "'A', 2024, :m, :rq, :y, 10, 20, 20)"_s,
                   {{u"c"_s, code}, {u"m"_s, month}, {u"rq"_s, QDateTime(QDate(2024, month, 5), QTime(9, 0))},
                    {u"y"_s, yjbz}});
}

// SQLite's plan of a registered procedure's statement, one line per step.
QStringList sqlitePlan(Database &db, const QString &procedure, const QVariantList &args)
{
    const ProcParams p = ProcedureRegistry::instance().positionalParams(procedure, args);
    ProcedureRegistry::Statement st;
    QString error;
    if (!ProcedureRegistry::instance().statementOf(procedure)(p, Database::Kind::SQLite, st, error))
        return {u"<no statement> "_s + error};
    QSqlQuery q;
    if (!db.exec(u"EXPLAIN QUERY PLAN "_s + st.sql, st.params, &q))
        return {u"<no plan> "_s + db.error().text};
    QStringList out;
    while (q.next())
        out << q.value(q.record().indexOf(u"detail"_s)).toString();
    return out;
}

} // namespace

class TestReportIndexes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { addDialects(); }
    void initTestCase() { registerAllTables(); }

    // An office made before the reports had their indexes gets them from the schema step; its bills
    // stay, and the owed bills' index holds the unpaid bills only.
    void schemaStepAddsThemToAnExistingOffice()
    {
        TAPBILL_OPEN_TEST_DB(t, "full", installFullSchema);
        Database &db = *t.db();
        QVERIFY(addBill(db, u"00000001"_s, 1, u"1"_s) && addBill(db, u"00000001"_s, 2, u"0"_s)
                && addBill(db, u"00000002"_s, 2, u"3"_s));
        for (const QString &ix : kReportIndexes)
            QVERIFY2(db.exec(u"DROP INDEX "_s + ix), qPrintable(db.error().text));
        QVERIFY(!indexesOfBills(db).contains(u"ix_cb_owed"_s));

        QVERIFY2(ddl::applyTables(db, SchemaRegistry::instance()), qPrintable(db.error().text));
        const QSet<QString> indexes = indexesOfBills(db);
        for (const QString &ix : kReportIndexes)
            QVERIFY2(indexes.contains(ix), qPrintable(ix));
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM cb"_s).toInt(), 3);
        if (db.kind() == Database::Kind::SQLite) {
            QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM cb INDEXED BY ix_cb_owed WHERE yjbz = '0'"_s).toInt(), 1);
        } else {
            const QString definition =
                db.scalar(u"SELECT indexdef FROM pg_indexes WHERE indexname = 'ix_cb_owed'"_s).toString();
            QVERIFY2(definition.contains(u"WHERE"_s) && definition.contains(u"'0'"_s), qPrintable(definition));
        }
        // SQLite reads a year's sums from the three wide indexes alone; PostgreSQL sums from the table
        // and keeps only the four leading columns the pairs it counts are read from. An index kept
        // under the name with other columns (made by an earlier version) is made again as declared.
        QVERIFY(db.exec(u"DROP INDEX ix_cb_paid_by_class"_s)
                && db.exec(u"CREATE INDEX ix_cb_paid_by_class ON cb (yslb, code) WHERE yjbz = '1'"_s));
        QVERIFY(db.exec(u"DROP INDEX ix_cb_reports_by_class"_s)
                && db.exec(u"CREATE INDEX ix_cb_reports_by_class ON cb (cyear, yslb, code, yjbz, sysl, sfje, pwje)"_s));
        QVERIFY2(ddl::applyTables(db, SchemaRegistry::instance()), qPrintable(db.error().text));
        for (const QString &ix : kReportIndexes.mid(0, 3)) {
            const int columns = db.kind() == Database::Kind::SQLite
                ? db.scalar(u"SELECT COUNT(*) FROM pragma_index_info('%1')"_s.arg(ix)).toInt()
                : db.scalar(u"SELECT indnatts FROM pg_index WHERE indexrelid = '%1'::regclass"_s.arg(ix)).toInt();
            if (db.kind() == Database::Kind::SQLite)
                QVERIFY2(columns > 15, qPrintable(ix));
            else
                QCOMPARE(columns, 4);
        }
    }

    // Each year-wide report reads one index alone: it holds every column the statement reads, so SQLite
    // never fetches the bills from the table one by one (which would be slower than reading the table).
    void yearWideReportsReadTheirIndexAlone_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("index");
        const QVariant n;
        const QVariantList year{n, n, QDate(2024, 1, 1), QDate(2024, 12, 31)};
        const QVariantList annual{n, n, 2024, 3};
        const QString byClass = u"ix_cb_paid_by_class"_s;
        const QString byMonth = u"ix_cb_reports_by_month"_s;
        QTest::newRow("received by class, a year") << u"N_rsrate"_s << year << byClass;
        const QVariantList criteria{u"1"_s,  u"01"_s, QDate(2024, 1, 1), QDate(2024, 12, 31), u"0001"_s,
                                    u"0009"_s, u"01"_s, u"0101"_s, u"T0001"_s, u"A"_s, u"15"_s, u"1"_s, u"Z1"_s,
                                    u"0001"_s, u"0009"_s};
        QTest::newRow("received by class, a year, every criterion") << u"N_rsrate"_s << criteria << byClass;
        QTest::newRow("received by collection way, a year") << u"N_rsrskfs"_s << year << byClass;
        QTest::newRow("receivable by class, a month") << u"N_ysyrate"_s << annual << byMonth;
        QTest::newRow("receivable by calibre, a month") << u"N_ysytjsbkj"_s << annual << byMonth;
        QTest::newRow("receivable by book, a month") << u"N_ysytjcbch"_s << annual << byMonth;
    }

    // The annual report reads its index alone, in its order: the year's bills are neither sorted nor
    // kept aside to be summed by month or class and to count the households. With every criterion the
    // index still holds all the statement reads.
    void annualReadsItsIndexAlone_data()
    {
        QTest::addColumn<bool>("byClass");
        QTest::addColumn<bool>("withMoney");
        QTest::addColumn<bool>("criteria");
        QTest::addColumn<QString>("index");
        const QString byMonth = u"ix_cb_reports_by_month"_s;
        const QString byClass = u"ix_cb_reports_by_class"_s;
        QTest::newRow("by month, money") << false << true << false << byMonth;
        QTest::newRow("by month, volume") << false << false << false << byMonth;
        QTest::newRow("by class, money") << true << true << false << byClass;
        QTest::newRow("by class, volume") << true << false << false << byClass;
        QTest::newRow("by class, every criterion") << true << true << true << byClass;
    }

    void annualReadsItsIndexAlone()
    {
        QFETCH(bool, byClass);
        QFETCH(bool, withMoney);
        QFETCH(bool, criteria);
        QFETCH(QString, index);
        if (currentDialect() != Database::Kind::SQLite)
            QSKIP("PostgreSQL chooses by its statistics");
        TAPBILL_OPEN_TEST_DB(t, "full", installFullSchema);
        ProcParams p;
        p.set(u"cyear"_s, 2024);
        if (criteria) {
            const QStringList names{u"jffs"_s, u"cby"_s,  u"bh1"_s, u"bh2"_s,  u"qhbh"_s,
                                    u"cbch"_s, u"sky"_s, u"yslb"_s, u"sbxh"_s, u"zbbh"_s};
            for (const QString &name : names)
                p.set(name, u"01"_s);
        }
        QString sql;
        QVariantMap bound;
        QString error;
        QVERIFY2(annualReportStatement(p, byClass, withMoney, Database::Kind::SQLite, &sql, &bound, &error),
                 qPrintable(error));
        QSqlQuery q;
        QVERIFY2(t->exec(u"EXPLAIN QUERY PLAN "_s + sql, bound, &q), qPrintable(t->error().text));
        QStringList plan;
        while (q.next())
            plan << q.value(q.record().indexOf(u"detail"_s)).toString();
        const QString shown = plan.join(u"\n"_s);
        QVERIFY2(plan.filter(u"COVERING INDEX "_s + index).size() >= 1, qPrintable(shown));
        for (const QString &step : plan) {
            const bool readsBills = step.contains(u"SCAN b"_s) || step.contains(u"SEARCH b"_s);
            QVERIFY2(!readsBills || step.contains(u"COVERING INDEX"_s), qPrintable(shown));
        }
        // The bills come in the order they are summed in: what is sorted is the groups' figures at most,
        // never the bills.
        for (int i = 0; i + 1 < plan.size(); ++i) {
            const bool readsBills = plan.at(i).contains(u"SCAN b"_s) || plan.at(i).contains(u"SEARCH b"_s);
            QVERIFY2(!readsBills || !plan.at(i + 1).contains(u"TEMP B-TREE FOR GROUP BY"_s), qPrintable(shown));
        }
    }

    void yearWideReportsReadTheirIndexAlone()
    {
        QFETCH(QString, procedure);
        QFETCH(QVariantList, args);
        QFETCH(QString, index);
        if (currentDialect() != Database::Kind::SQLite)
            QSKIP("PostgreSQL chooses by its statistics");
        TAPBILL_OPEN_TEST_DB(t, "full", installFullSchema);
        registerReceivableProcedures();
        registerReceivedProcedures();
        const QStringList plan = sqlitePlan(*t.db(), procedure, args);
        bool covered = false;
        for (const QString &step : plan) {
            const bool readsBills = step.startsWith(u"SCAN b"_s) || step.startsWith(u"SEARCH b"_s);
            QVERIFY2(!readsBills || step.contains(u"COVERING INDEX"_s), qPrintable(plan.join(u"\n"_s)));
            covered = covered || step.contains(u"COVERING INDEX "_s + index);
        }
        QVERIFY2(covered, qPrintable(plan.join(u"\n"_s)));
    }
};

QTEST_GUILESS_MAIN(TestReportIndexes)
#include "test_report_indexes.moc"
