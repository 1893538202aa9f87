#pragma once

#include "platform/data/database.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace tapbill::test {

// The dialect loop. Call addDialects() in a test class's initTestCase_data(): every test function then
// runs once on SQLite and once on PostgreSQL. The PostgreSQL row needs TAPBILL_TEST_PG (a server as
// the connection dialog takes it, such as "/tmp/pgsock:5433"; user from TAPBILL_TEST_PG_USER, default
// "postgres"). Without that variable the PostgreSQL row is skipped; with it, a server that cannot be
// reached fails the test. TAPBILL_TEST_DIALECT=sqlite (or postgresql) keeps that dialect's row alone.
void addDialects();
// The dialect of the running row (QFETCH_GLOBAL of the column "dialect").
Database::Kind currentDialect();
// True when TAPBILL_TEST_PG is set.
bool postgresConfigured();

// A fresh database of one dialect for one test function, made current while it lives and dropped
// afterwards. A template is built once per process and per template key (running `install` on an
// empty database) and copied for every test, so a test starts from the same state quickly.
class TestDatabase
{
public:
    using Installer = std::function<bool(Database &)>;

    // Skips (QSKIP) or fails (QFAIL) through the Qt Test macros, so use it in a test function or init().
    explicit TestDatabase(Database::Kind kind, const QString &templateKey = {}, Installer install = {});
    // The same with a literal key, as in TAPBILL_OPEN_TEST_DB(t, "full", installer).
    TestDatabase(Database::Kind kind, const char *templateKey, Installer install)
        : TestDatabase(kind, QString::fromUtf8(templateKey), std::move(install))
    {
    }
    ~TestDatabase();

    bool isValid() const { return m_db && m_db->isOpen(); }
    QString failure() const { return m_failure; }
    Database *db() const { return m_db.get(); }
    Database *operator->() const { return m_db.get(); }
    // Connection parameters of this database (for code that opens its own connection).
    ConnectionParams params() const { return m_params; }

private:
    std::unique_ptr<Database> m_db;
    ConnectionParams m_params;
    QString m_pgName;
    QString m_failure;
};

// The first column of the statement's first row as a number (a COUNT(*), a flag, a position).
inline int count(Database &db, const QString &sql, const QVariantMap &params = {})
{
    return db.scalar(sql, params).toInt();
}

// How many rows `table` holds (those meeting `where`, when given).
inline int rowCount(Database &db, const QString &table, const QString &where = {}, const QVariantMap &params = {})
{
    return count(db, QStringLiteral("SELECT COUNT(*) FROM ") + table
                         + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                 params);
}

// Makes every `event` (INSERT, UPDATE, DELETE) on `table` fail, as a database refusing a statement in
// the middle of a change would; the database answers "refused".
inline bool refuse(Database &db, const QString &table, const QString &event)
{
    const QString name = QStringLiteral("refuse_") + table + u'_' + event.toLower();
    if (db.kind() == Database::Kind::SQLite)
        return db.exec(QStringLiteral("CREATE TRIGGER ") + name + QStringLiteral(" BEFORE ") + event
                       + QStringLiteral(" ON ") + table + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    return db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION ") + name
                   + QStringLiteral("() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"))
        && db.exec(QStringLiteral("CREATE TRIGGER ") + name + QStringLiteral(" BEFORE ") + event
                   + QStringLiteral(" ON ") + table + QStringLiteral(" FOR EACH ROW EXECUTE FUNCTION ") + name
                   + QStringLiteral("()"));
}

// Opens a TestDatabase for the current dialect row inside a test function; skips or fails as needed.
#define TAPBILL_OPEN_TEST_DB(var, ...)                                                                         \
    if (tapbill::test::currentDialect() == tapbill::Database::Kind::PostgreSQL                                 \
        && !tapbill::test::postgresConfigured())                                                               \
        QSKIP("PostgreSQL not configured (TAPBILL_TEST_PG)");                                                   \
    tapbill::test::TestDatabase var(tapbill::test::currentDialect() __VA_OPT__(, ) __VA_ARGS__);             \
    if (!var.isValid())                                                                                        \
        QFAIL(qPrintable(var.failure()));

} // namespace tapbill::test

Q_DECLARE_METATYPE(tapbill::Database::Kind)
