#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/money.h"
#include "support/testdatabase.h"

#include <QSqlQuery>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

class TestDatabaseRoundTrip : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { test::addDialects(); }

    void roundTrip()
    {
        TAPBILL_OPEN_TEST_DB(t);
        Database &db = *t.db();
        const Dialect &d = db.dialect();
        QVERIFY2(db.exec(QStringLiteral("CREATE TABLE rt (id %1, hm %2, je %3, rq %4, bz %5)")
                             .arg(d.columnType(ColumnType::Identity), d.columnType(ColumnType::Text, 50),
                                  d.columnType(ColumnType::Money, 12), d.columnType(ColumnType::Date),
                                  d.columnType(ColumnType::Boolean))),
                 qPrintable(db.error().text));
        const QString name = QStringLiteral("张三's \"房\" 100%");
        const Money amount = Money::parse(u"1234.56").value();
        const QDate day(2012, 2, 29);
        QVERIFY2(db.exec(QStringLiteral("INSERT INTO rt (hm, je, rq, bz) VALUES (:hm, :je, :rq, :bz)"),
                         {{QStringLiteral("hm"), name}, {QStringLiteral("je"), QVariant::fromValue(amount)},
                          {QStringLiteral("rq"), day}, {QStringLiteral("bz"), true}}),
                 qPrintable(db.error().text));
        QSqlQuery q;
        QVERIFY(db.exec(QStringLiteral("SELECT hm, je, rq, bz FROM rt WHERE hm = :hm AND rq = :rq AND bz = 1"),
                        {{QStringLiteral("hm"), name}, {QStringLiteral("rq"), day}}, &q));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), name);
        QCOMPARE(Money::fromVariant(q.value(1)), amount);
        QCOMPARE(Database::readDate(q.value(2)), day);
        QCOMPARE(q.value(3).toInt(), 1);

        // A sum of amounts is exact to the fen on both databases.
        db.exec(QStringLiteral("INSERT INTO rt (hm, je) VALUES ('a', :a), ('b', :b)"),
                {{QStringLiteral("a"), QVariant::fromValue(Money::parse(u"0.1").value())},
                 {QStringLiteral("b"), QVariant::fromValue(Money::parse(u"0.2").value())}});
        QCOMPARE(Money::fromVariant(db.scalar(QStringLiteral("SELECT SUM(je) FROM rt WHERE hm IN ('a','b')"))).toString(2),
                 u"0.30"_s);
        QVERIFY(db.tableExists(QStringLiteral("RT")));
        QVERIFY(!db.tableExists(QStringLiteral("nope")));
    }

    void dateRangeCoversWholeDays()
    {
        TAPBILL_OPEN_TEST_DB(t);
        Database &db = *t.db();
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE d (rq %1)").arg(db.dialect().columnType(ColumnType::DateTime))));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO d VALUES (:a), (:b), (:c)"),
                        {{QStringLiteral("a"), QDateTime(QDate(2024, 3, 5), QTime(13, 4, 5, 678))},
                         {QStringLiteral("b"), QDate(2024, 3, 5)},
                         {QStringLiteral("c"), QDate(2024, 3, 6)}}));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM d WHERE rq >= :d1 AND rq < :d2"),
                           {{QStringLiteral("d1"), QDate(2024, 3, 5)}, {QStringLiteral("d2"), QDate(2024, 3, 6)}})
                     .toInt(),
                 2);
    }

    // Stored dates come back as what was stored, in every form a driver may hand them over; a date of
    // the database's column reads the same through readDate and readDateTime.
    void readingStoredDates_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QDateTime>("expected"); // invalid: no date
        const QDateTime noon(QDate(2012, 2, 29), QTime(12, 30, 5));
        QTest::newRow("stored form") << QVariant(u"2012-02-29 12:30:05"_s) << noon;
        QTest::newRow("day only") << QVariant(u"2012-02-29"_s) << QDate(2012, 2, 29).startOfDay();
        QTest::newRow("blanks around") << QVariant(u" 2012-02-29 12:30:05 "_s) << noon;
        QTest::newRow("ISO with milliseconds") << QVariant(u"2024-03-05T13:04:05.678"_s)
                                               << QDateTime(QDate(2024, 3, 5), QTime(13, 4, 5, 678));
        QTest::newRow("day that does not exist") << QVariant(u"2013-02-29"_s) << QDateTime();
        QTest::newRow("not a date") << QVariant(u"2012-0a-29"_s) << QDateTime();
        QTest::newRow("empty") << QVariant(QString()) << QDateTime();
        QTest::newRow("null") << QVariant() << QDateTime();
        QTest::newRow("date value") << QVariant(QDate(2012, 2, 29)) << QDate(2012, 2, 29).startOfDay();
        QTest::newRow("timestamp value") << QVariant(noon) << noon;
    }
    void readingStoredDates()
    {
        if (test::currentDialect() != Database::Kind::SQLite)
            QSKIP("no database involved");
        QFETCH(QVariant, stored);
        QFETCH(QDateTime, expected);
        QCOMPARE(Database::readDateTime(stored), expected);
        QCOMPARE(Database::readDate(stored), expected.date());
    }

    // What is bound comes back unchanged from a date-and-time column on both databases.
    void storedDatesRoundTrip()
    {
        TAPBILL_OPEN_TEST_DB(t);
        Database &db = *t.db();
        QVERIFY(db.exec(u"CREATE TABLE d (rq %1)"_s.arg(db.dialect().columnType(ColumnType::DateTime))));
        const QDateTime moment(QDate(2012, 12, 31), QTime(23, 59, 59));
        QVERIFY(db.exec(u"INSERT INTO d VALUES (:a)"_s, {{u"a"_s, moment}}));
        const QVariant back = db.scalar(u"SELECT rq FROM d"_s);
        QCOMPARE(Database::readDateTime(back), moment);
        QCOMPARE(Database::readDate(back), moment.date());
    }

    void transactionRollsBackUnlessCommitted()
    {
        TAPBILL_OPEN_TEST_DB(t);
        Database &db = *t.db();
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE k (code VARCHAR(10) NOT NULL PRIMARY KEY)")));
        {
            Transaction tx(&db);
            QVERIFY(tx.isActive());
            QVERIFY(db.exec(QStringLiteral("INSERT INTO k VALUES ('1')")));
            {
                Transaction inner(&db);
                QVERIFY(!db.exec(QStringLiteral("INSERT INTO k VALUES ('1')"))); // duplicate key
                QVERIFY(db.error().isSet());
            }
            QVERIFY(!tx.commit()); // the failed inner step dooms the whole unit
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM k")).toInt(), 0);
        {
            Transaction tx(&db);
            QVERIFY(db.exec(QStringLiteral("INSERT INTO k VALUES ('2')")));
            QVERIFY(tx.commit());
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM k")).toInt(), 1);
        QCOMPARE(db.transactionDepth(), 0);
    }

    // The embedded database keeps a large page cache and maps the file; closing normally leaves the
    // planner statistics of what the session looked up, so the next run picks the right index.
    void embeddedConnectionSettingsAndStatistics()
    {
        if (test::currentDialect() != Database::Kind::SQLite)
            QSKIP("embedded database only");
        TAPBILL_OPEN_TEST_DB(t);
        Database &db = *t.db();
        QCOMPARE(db.scalar(u"PRAGMA cache_size"_s).toLongLong(), -65536);
        QCOMPARE(db.scalar(u"PRAGMA mmap_size"_s).toLongLong(), 268435456);
        QVERIFY(db.exec(u"CREATE TABLE st (a INTEGER, b VARCHAR(4))"_s));
        QVERIFY(db.exec(u"CREATE INDEX st_b ON st (b)"_s));
        QVERIFY(db.exec(u"WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 2000) "
                        "INSERT INTO st SELECT i, CAST(i % 50 AS TEXT) FROM s"_s));
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM st WHERE b = '7'"_s).toInt(), 40);
        db.close();
        QVERIFY(db.open(t.params()));
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM sqlite_stat1 WHERE tbl = 'st'"_s).toInt(), 1);
    }

    void unwritableFolderIsReported()
    {
        if (test::currentDialect() != Database::Kind::SQLite)
            QSKIP("embedded database only");
        Database db;
        ConnectionParams p;
        p.database = QStringLiteral("/nonexistent-folder/x.db");
        QVERIFY(!db.open(p));
        QVERIFY(!db.error().text.isEmpty());
        QVERIFY(!db.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestDatabaseRoundTrip)
#include "test_database.moc"
