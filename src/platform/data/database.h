#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <atomic>
#include <memory>

namespace tapbill {

class Dialect;

// What is needed to reach the office database. An empty server means the embedded database: a SQLite
// file named by `database`, relative to the program folder. Otherwise PostgreSQL: `server` is
// host[:port] or a socket folder[:port].
struct ConnectionParams
{
    QString server;
    QString database;
    QString user;
    QString password;
    bool integratedSecurity = false; // no password is sent: peer or Kerberos authentication

    bool isEmbedded() const { return server.trimmed().isEmpty(); }
};

// The database error of the last failed operation, in the words of the database.
struct DbError
{
    QString text;
    QString nativeCode; // SQLSTATE on PostgreSQL, the result code on SQLite
    bool isSet() const { return !text.isEmpty(); }
};

// The one connection of a run (tests make several). It hides the two dialects: everything that
// differs between SQLite and PostgreSQL goes through dialect(); code asks the dialect how to say a
// thing, never which database it talks to.
class Database : public QObject
{
    Q_OBJECT
public:
    // For tools and tests that must set a database up differently (through kind() alone).
    enum class Kind { SQLite, PostgreSQL };

    explicit Database(QObject *parent = nullptr);
    ~Database() override;

    // The connection the program works on; windows and datasets use it unless told otherwise.
    static Database *current();
    static void setCurrent(Database *db);

    // The program folder: relative SQLite file names resolve against it.
    static QString programFolder();
    static void setProgramFolder(const QString &folder);

    // Opens (closing any previous connection first). On failure returns false and error() says why;
    // the connection is then closed.
    bool open(const ConnectionParams &params);
    // Closes normally: a long-lived connection first leaves the database what it learnt (statistics).
    void close();
    bool isOpen() const;
    const ConnectionParams &params() const { return m_params; }

    Kind kind() const { return m_kind; }
    const Dialect &dialect() const { return *m_dialect; }
    QSqlDatabase sql() const;
    QString connectionName() const { return m_connectionName; }

    // The connection whose knowledge of table shapes this one shares (itself unless told otherwise).
    QString catalogKey() const { return m_catalogKey.isEmpty() ? m_connectionName : m_catalogKey; }
    // Makes this a short-lived helper beside the connection of that catalog key (a worker's own
    // connection): it reuses what that one knows of the tables and leaves closing work to it.
    void shareCatalogWith(const QString &catalogKey) { m_catalogKey = catalogKey; }
    // While *stop is set, exec() runs nothing and fails (work cancelled from another thread).
    void setStopFlag(const std::atomic<bool> *stop) { m_stop = stop; }

    // A query on this connection with numeric values read exactly.
    QSqlQuery newQuery() const;
    // Prepares `sql` (with :name parameters), binds `params` through toDb(), executes. On failure
    // returns false and sets error(); the query is returned through `out` when given.
    bool exec(const QString &sql, const QVariantMap &params = {}, QSqlQuery *out = nullptr);
    // The first column of the first row, or an invalid QVariant when there is none or on failure.
    QVariant scalar(const QString &sql, const QVariantMap &params = {});
    // Executes several statements one after another (no parameters); stops at the first failure.
    bool execScript(const QStringList &statements);

    const DbError &error() const { return m_error; }
    void setError(const QSqlError &e);
    void setError(const QString &text);
    void clearError() { m_error = {}; }

    // A value ready to bind: Money as an exact number, dates and times in the stored form of the
    // dialect, booleans as 0/1. Other values pass unchanged.
    QVariant toDb(const QVariant &value) const;
    // Binds every parameter of `params` that occurs in the prepared query, through toDb().
    void bind(QSqlQuery &query, const QVariantMap &params) const;

    // Reads a stored date or date-time (ISO text on SQLite, timestamp on PostgreSQL).
    static QDateTime readDateTime(const QVariant &stored);
    static QDate readDate(const QVariant &stored);

    bool tableExists(const QString &table);

    // Transactions nest: only the outermost level talks to the database; an inner rollback dooms
    // the outer one. Prefer the Transaction guard below.
    bool begin();
    bool commit();
    void rollback();
    int transactionDepth() const { return m_txDepth; }

signals:
    void opened();
    void closing();

private:
    QString m_connectionName;
    ConnectionParams m_params;
    Kind m_kind = Kind::SQLite;
    std::unique_ptr<Dialect> m_dialect;
    QString m_catalogKey;
    const std::atomic<bool> *m_stop = nullptr;
    DbError m_error;
    int m_txDepth = 0;
    bool m_txDoomed = false;
};

// Runs a unit of work in one transaction: rolls back on destruction unless commit() succeeded.
class Transaction
{
public:
    explicit Transaction(Database *db = Database::current());
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isActive() const { return m_active; }
    bool commit();
    void rollback();

private:
    Database *m_db;
    bool m_active = false;
};

} // namespace tapbill
