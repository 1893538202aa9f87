#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/dialect.h"
#include "platform/data/money.h"
#include "support/testdatabase.h"

#include <QDeadlineTimer>
#include <cstdio>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

const QString kFileGone = u"已被移走、删除或替换"_s;
const QString kNotDone = u"与数据库的连接已断开，这次操作没有完成，可以重新操作。"_s;

// Ends the session of `db` from another connection, as a server restart or an administrator would,
// and waits until it is gone.
bool endSession(Database &db, const ConnectionParams &params)
{
    const QVariant pid = db.scalar(u"SELECT pg_backend_pid()"_s);
    Database admin;
    if (!pid.isValid() || !admin.open(params) || !admin.exec(u"SELECT pg_terminate_backend(:p)"_s, {{u"p"_s, pid}}))
        return false;
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (admin.scalar(u"SELECT COUNT(*) FROM pg_stat_activity WHERE pid = :p"_s, {{u"p"_s, pid}}).toInt() == 0)
            return true;
        QThread::msleep(20);
    }
    return false;
}

} // namespace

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

    // Days of use count calendar days: the time of day of either reading, a month's or a leap year's
    // end and a day-only value change nothing; a missing date gives no count.
    void daysBetween_data()
    {
        QTest::addColumn<QVariant>("from");
        QTest::addColumn<QVariant>("to");
        QTest::addColumn<QVariant>("days"); // invalid: NULL
        const auto at = [](int y, int m, int d, int h = 0, int min = 0) { return QVariant(QDateTime(QDate(y, m, d), QTime(h, min))); };
        QTest::newRow("same day, evening to morning") << at(2024, 3, 5, 23, 59) << at(2024, 3, 5, 0, 1) << QVariant(0);
        QTest::newRow("late evening to early morning") << at(2024, 3, 4, 23, 59) << at(2024, 3, 5, 0, 1) << QVariant(1);
        QTest::newRow("over a leap day") << at(2024, 2, 28, 12) << at(2024, 3, 1, 8) << QVariant(2);
        QTest::newRow("over a year's end") << QVariant(QDate(2023, 12, 1)) << at(2024, 1, 5, 9) << QVariant(35);
        QTest::newRow("backwards") << at(2024, 3, 5) << at(2024, 3, 1, 18) << QVariant(-4);
        QTest::newRow("no previous date") << QVariant() << at(2024, 3, 5) << QVariant();
    }
    void daysBetween()
    {
        QFETCH(QVariant, from);
        QFETCH(QVariant, to);
        QFETCH(QVariant, days);
        TAPBILL_OPEN_TEST_DB(t);
        Database &db = *t.db();
        QVERIFY(db.exec(u"CREATE TABLE d (a %1, b %1)"_s.arg(db.dialect().columnType(ColumnType::DateTime))));
        QVERIFY(db.exec(u"INSERT INTO d VALUES (:a, :b)"_s, {{u"a"_s, from}, {u"b"_s, to}}));
        const QVariant answer = db.scalar(u"SELECT "_s + db.dialect().daysBetween(u"a"_s, u"b"_s) + u" FROM d"_s);
        QCOMPARE(answer.isNull(), days.isNull());
        if (!days.isNull())
            QCOMPARE(answer.toInt(), days.toInt());
    }

    // An empty value is the lowest of every kind: first ascending, last descending, below negative
    // numbers and the empty text, and also where the term is an expression that makes it.
    void orderNullsLowest_data()
    {
        QTest::addColumn<ColumnType>("type");
        QTest::addColumn<QVariantList>("values"); // rows 1, 2, ...; an invalid QVariant is NULL
        QTest::addColumn<QString>("expression");
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::addColumn<QList<int>>("rows");
        const QVariant null;
        const QVariantList texts{u"b"_s, null, u""_s, u"a"_s, null};
        QTest::newRow("text ascending") << ColumnType::Text << texts << u"v"_s << Qt::AscendingOrder
                                        << QList<int>{2, 5, 3, 4, 1};
        QTest::newRow("text descending") << ColumnType::Text << texts << u"v"_s << Qt::DescendingOrder
                                         << QList<int>{1, 4, 3, 2, 5};
        QTest::newRow("empty text made empty") << ColumnType::Text << texts << u"NULLIF(v, '')"_s
                                               << Qt::AscendingOrder << QList<int>{2, 3, 5, 4, 1};
        const QVariantList numbers{5, null, -3, 0};
        QTest::newRow("numbers ascending") << ColumnType::Integer << numbers << u"v"_s << Qt::AscendingOrder
                                           << QList<int>{2, 3, 4, 1};
        QTest::newRow("numbers descending") << ColumnType::Integer << numbers << u"v"_s << Qt::DescendingOrder
                                            << QList<int>{1, 4, 3, 2};
        const QVariantList moments{QDateTime(QDate(2024, 3, 5), QTime(9, 0)), null,
                                   QDateTime(QDate(1900, 1, 1), QTime(0, 0))};
        QTest::newRow("dates ascending") << ColumnType::DateTime << moments << u"v"_s << Qt::AscendingOrder
                                         << QList<int>{2, 3, 1};
        QTest::newRow("dates descending") << ColumnType::DateTime << moments << u"v"_s << Qt::DescendingOrder
                                          << QList<int>{1, 3, 2};
    }
    void orderNullsLowest()
    {
        QFETCH(ColumnType, type);
        QFETCH(QVariantList, values);
        QFETCH(QString, expression);
        QFETCH(Qt::SortOrder, order);
        QFETCH(QList<int>, rows);
        TAPBILL_OPEN_TEST_DB(t);
        Database &db = *t.db();
        const Dialect &d = db.dialect();
        QVERIFY(db.exec(u"CREATE TABLE n (r INTEGER, v %1)"_s.arg(d.columnType(type, 10))));
        for (int i = 0; i < values.size(); ++i)
            QVERIFY2(db.exec(u"INSERT INTO n (r, v) VALUES (:r, :v)"_s,
                             {{u"r"_s, i + 1}, {u"v"_s, values.at(i)}}),
                     qPrintable(db.error().text));
        QSqlQuery q;
        QVERIFY2(db.exec(u"SELECT r FROM n ORDER BY "_s + d.orderNullsLowest(expression, order) + u", r"_s, {}, &q),
                 qPrintable(db.error().text));
        QList<int> listed;
        while (q.next())
            listed << q.value(0).toInt();
        QCOMPARE(listed, rows);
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

    // The embedded database keeps a large page cache and does not map its file; closing normally leaves the
    // planner statistics of what the session looked up, so the next run picks the right index.
    void embeddedConnectionSettingsAndStatistics()
    {
        if (test::currentDialect() != Database::Kind::SQLite)
            QSKIP("embedded database only");
        TAPBILL_OPEN_TEST_DB(t);
        Database &db = *t.db();
        QCOMPARE(db.scalar(u"PRAGMA cache_size"_s).toLongLong(), -65536);
        // Never mapped: a page of a mapped file cut or overwritten underfoot ends the process.
        QCOMPARE(db.scalar(u"PRAGMA mmap_size"_s).toLongLong(), 0);
        QVERIFY(db.exec(u"CREATE TABLE st (a INTEGER, b VARCHAR(4))"_s));
        QVERIFY(db.exec(u"CREATE INDEX st_b ON st (b)"_s));
        QVERIFY(db.exec(u"WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 2000) "
                        "INSERT INTO st SELECT i, CAST(i % 50 AS TEXT) FROM s"_s));
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM st WHERE b = '7'"_s).toInt(), 40);
        db.close();
        QVERIFY(db.open(t.params()));
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM sqlite_stat1 WHERE tbl = 'st'"_s).toInt(), 1);
    }

    // The program makes an embedded database only when told to; a second connection made from an open
    // one never makes the file again.
    void missingFileIsMadeOnlyWhenAsked()
    {
        if (test::currentDialect() != Database::Kind::SQLite)
            QSKIP("embedded database only");
        QTemporaryDir dir;
        ConnectionParams p;
        p.database = dir.filePath(u"office.db"_s);
        p.createIfMissing = false;
        Database db;
        QVERIFY(!db.open(p));
        QCOMPARE(db.error().nativeCode, Database::MissingFileCode);
        QVERIFY(db.error().text.contains(QDir::toNativeSeparators(p.database)));
        QVERIFY(!QFile::exists(p.database));
        p.createIfMissing = true;
        QVERIFY2(db.open(p), qPrintable(db.error().text));
        QVERIFY(QFile::exists(p.database));
        QVERIFY(!db.params().createIfMissing);
    }

    // A file removed or replaced while the program runs is never written into: statements that change
    // data, transactions and data set posts fail with a message naming the file, and nothing appears
    // at its place.
    void removedOrReplacedFileRefusesWrites_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("removed") << u"removed"_s;
        QTest::newRow("moved away") << u"moved"_s;
        QTest::newRow("replaced by another file") << u"replaced"_s;
    }
    void removedOrReplacedFileRefusesWrites()
    {
        QFETCH(QString, how);
        if (test::currentDialect() != Database::Kind::SQLite)
            QSKIP("embedded database only");
        QTemporaryDir dir;
        const QString file = dir.filePath(u"office.db"_s);
        ConnectionParams p;
        p.database = file;
        Database db;
        QVERIFY(db.open(p));
        QVERIFY(db.exec(u"CREATE TABLE t (k INTEGER PRIMARY KEY, v VARCHAR(10))"_s));
        QVERIFY(db.exec(u"INSERT INTO t VALUES (1, 'a')"_s));
        QVERIFY(db.storageIntact());
        DataSet ds(u"select * from t"_s);
        ds.setDatabase(&db);
        QVERIFY(ds.open());
        QVERIFY(ds.edit());
        QVERIFY(ds.setValue(u"v"_s, u"b"_s));

        if (how == u"removed"_s) {
            QVERIFY(QFile::remove(file));
        } else if (how == u"moved"_s) {
            QVERIFY(QFile::rename(file, dir.filePath(u"away.db"_s)));
        } else {
            const QString other = dir.filePath(u"other.db"_s);
            {
                Database o;
                ConnectionParams op;
                op.database = other;
                QVERIFY(o.open(op));
                QVERIFY(o.exec(u"CREATE TABLE t (k INTEGER PRIMARY KEY, v VARCHAR(10))"_s));
                QVERIFY(o.exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s));
            }
            QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()) == 0);
        }
        QVERIFY(!db.storageIntact());
        QVERIFY(!db.exec(u"INSERT INTO t VALUES (2, 'c')"_s));
        QVERIFY2(db.error().text.contains(kFileGone) && db.error().text.contains(QDir::toNativeSeparators(file)),
                 qPrintable(db.error().text));
        QVERIFY(!db.begin());
        QVERIFY(db.error().text.contains(kFileGone));
        QVERIFY(!ds.post());
        QVERIFY(ds.lastError().contains(kFileGone));
        QCOMPARE(ds.state(), DataSet::State::Edit);
        QCOMPARE(ds.value(u"v"_s).toString(), u"b"_s);
        QVERIFY(db.scalar(u"SELECT COUNT(*) FROM t"_s).isValid()); // reading what was open goes on
        db.close();
        if (how == u"replaced"_s) {
            // The file now at the path is untouched by what was written into the old one.
            QVERIFY(db.open(p));
            QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM t"_s).toInt(), 0);
        } else {
            QVERIFY(!QFile::exists(file));
        }
        if (how == u"moved"_s) {
            // The moved file keeps every change made before it went, and only those.
            ConnectionParams moved;
            moved.database = dir.filePath(u"away.db"_s);
            QVERIFY(db.open(moved));
            QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM t"_s).toInt(), 1);
            QCOMPARE(db.scalar(u"SELECT v FROM t"_s).toString(), u"a"_s);
        }
    }

    // The office file cut or overwritten in place (a backup copied over it) while a statement reads it:
    // the office is damaged, and the statement says so with the database's error; the program goes on
    // (a mapped file would end it with a bus error the moment a page it maps is gone).
    void fileCutUnderAReadFailsTheStatement_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cut to a quarter") << u"quarter"_s;
        QTest::newRow("cut to nothing") << u"nothing"_s;
        QTest::newRow("a backup copied over it") << u"backup"_s;
    }
    void fileCutUnderAReadFailsTheStatement()
    {
        QFETCH(QString, how);
        if (test::currentDialect() != Database::Kind::SQLite)
            QSKIP("embedded database only");
        QTemporaryDir dir;
        const QString file = dir.filePath(u"office.db"_s);
        const QString backup = dir.filePath(u"backup.db"_s);
        ConnectionParams p;
        p.database = file;
        Database db;
        QVERIFY(db.open(p));
        QVERIFY(db.exec(u"CREATE TABLE t (k INTEGER PRIMARY KEY, v VARCHAR(300))"_s));
        QVERIFY(db.exec(u"INSERT INTO t VALUES (1, 'a')"_s));
        QVERIFY(db.exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s));
        QVERIFY(QFile::copy(file, backup));
        // About 12 MB of rows, read from the file itself rather than from the write-ahead log.
        QVERIFY(db.exec(u"WITH RECURSIVE s(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM s WHERE i < 40000) "
                        "INSERT INTO t SELECT i, printf('%0300d', i) FROM s"_s));
        QVERIFY(db.exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s));
        db.close();
        QVERIFY(db.open(p));
        const qint64 size = QFileInfo(file).size();
        QVERIFY(size > 10'000'000);

        QSqlQuery q = db.newQuery();
        q.setForwardOnly(true);
        QVERIFY(db.exec(u"SELECT k, v FROM t ORDER BY k"_s, {}, &q));
        int read = 0;
        while (read < 100 && q.next())
            ++read;
        QCOMPARE(read, 100);
        {
            QFile office(file);
            if (how == u"backup"_s) {
                QFile earlier(backup);
                QVERIFY(earlier.open(QIODevice::ReadOnly));
                QVERIFY(office.open(QIODevice::WriteOnly | QIODevice::Truncate));
                QVERIFY(office.write(earlier.readAll()) > 0);
            } else {
                QVERIFY(office.resize(how == u"quarter"_s ? size / 4 : 0));
            }
        }
        while (q.next())
            ++read;
        QVERIFY2(q.lastError().isValid(), qPrintable(QString::number(read)));
        QVERIFY(read < 40000);
        db.setError(q.lastError());
        QVERIFY2(db.error().text.contains(u"malformed"_s) || db.error().text.contains(u"I/O"_s, Qt::CaseInsensitive),
                 qPrintable(db.error().text));
    }

    // The server ends the session between two actions: the action that finds it fails with the
    // message that it did not happen, the connection is made again with the same settings, nothing
    // is repeated on its own, and the next action succeeds.
    void lostServerConnectionIsMadeAgain_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("a statement") << u"statement"_s;
        QTest::newRow("a unit of work") << u"transaction"_s;
        QTest::newRow("reading a data set") << u"read"_s;
        // Its table not read before: the driver finds the connection gone while the columns are asked
        // for, and refuses the statement without a word of its own.
        QTest::newRow("reading a data set of another table") << u"readOther"_s;
        QTest::newRow("saving a data set") << u"post"_s;
    }
    void lostServerConnectionIsMadeAgain()
    {
        QFETCH(QString, action);
        if (test::currentDialect() != Database::Kind::PostgreSQL)
            QSKIP("a server connection only");
        TAPBILL_OPEN_TEST_DB(t);
        Database &db = *t.db();
        QVERIFY(db.exec(u"CREATE TABLE lc (k INTEGER PRIMARY KEY, v VARCHAR(10))"_s));
        QVERIFY(db.exec(u"INSERT INTO lc VALUES (1, 'a')"_s));
        QVERIFY(db.exec(u"CREATE TABLE lc_other (k INTEGER PRIMARY KEY)"_s));
        DataSet ds(u"select * from lc order by k"_s);
        ds.setDatabase(&db);
        QVERIFY(ds.open());
        DataSet otherTable(u"select * from lc_other order by k"_s);
        otherTable.setDatabase(&db);
        Database other;
        QVERIFY(other.open(t.params()));
        auto rows = [&other](const QString &where) {
            return other.scalar(u"SELECT COUNT(*) FROM lc WHERE "_s + where).toInt();
        };

        if (action == u"transaction"_s) {
            Transaction tx(&db);
            QVERIFY(tx.isActive());
            QVERIFY(db.exec(u"INSERT INTO lc VALUES (2, 'b')"_s));
            QVERIFY(endSession(db, t.params()));
            QVERIFY(!db.exec(u"INSERT INTO lc VALUES (3, 'c')"_s));
            // The rest of the unit of work must not run on its own on a new session.
            QVERIFY(!db.exec(u"INSERT INTO lc VALUES (4, 'd')"_s));
            QVERIFY(!tx.commit());
            QVERIFY2(db.error().text.startsWith(kNotDone), qPrintable(db.error().text));
            QCOMPARE(rows(u"k > 1"_s), 0);
            Transaction again(&db);
            QVERIFY(db.exec(u"INSERT INTO lc VALUES (2, 'b')"_s));
            QVERIFY(db.exec(u"INSERT INTO lc VALUES (3, 'c')"_s));
            QVERIFY2(again.commit(), qPrintable(db.error().text));
            QCOMPARE(rows(u"k > 1"_s), 2);
        } else {
            if (action == u"post"_s) {
                QVERIFY(ds.edit());
                QVERIFY(ds.setValue(u"v"_s, u"z"_s));
            }
            QVERIFY(endSession(db, t.params()));
            auto act = [&]() -> bool {
                if (action == u"statement"_s)
                    return db.exec(u"INSERT INTO lc VALUES (2, 'b')"_s);
                if (action == u"read"_s)
                    return ds.reopen();
                if (action == u"readOther"_s)
                    return otherTable.isActive() ? otherTable.reopen() : otherTable.open();
                return ds.post();
            };
            QVERIFY(!act());
            const QString said = action == u"statement"_s ? db.error().text
                : action == u"readOther"_s                 ? otherTable.lastError()
                                                           : ds.lastError();
            QVERIFY2(said.startsWith(kNotDone), qPrintable(said));
            // Only what is true: no line saying that the error is unknown.
            QVERIFY2(!said.contains(u"未知的数据库错误"_s), qPrintable(said));
            if (action == u"readOther"_s)
                QCOMPARE(said, kNotDone);
            QCOMPARE(rows(u"k = 2 OR v = 'z'"_s), 0);
            if (action == u"post"_s) {
                QCOMPARE(ds.state(), DataSet::State::Edit);
                QCOMPARE(ds.value(u"v"_s).toString(), u"z"_s);
            }
            QVERIFY2(act(), qPrintable(db.error().text + ds.lastError()));
            QCOMPARE(rows(u"k = 2 OR v = 'z'"_s), action.startsWith(u"read"_s) ? 0 : 1);
        }
        QCOMPARE(db.reconnections(), 1);
        QVERIFY(db.isOpen());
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
