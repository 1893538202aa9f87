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
    // Embedded only: a missing file is made new. Tools and tests rely on that; the program says when
    // it may (a first start, or the operator agreed), so an office's database never silently turns
    // into an empty one. params() of an open connection always says false: a second connection to
    // the same database never makes the file again.
    bool createIfMissing = true;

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
    // the connection is then closed. An embedded file that is missing gives MissingFileCode as the
    // error's code unless params.createIfMissing.
    bool open(const ConnectionParams &params);
    static inline const QString MissingFileCode = QStringLiteral("missing-file");
    // The embedded database's file as open() resolves `params` (empty for a server).
    static QString embeddedFile(const ConnectionParams &params);

    // Embedded: whether the file this connection opened is still the one at its path. A file removed
    // or replaced while the program runs is refused with a message rather than written into: begin()
    // and every writing statement outside a transaction check it. Always true for a server.
    bool storageIntact();

    // A server connection that is lost (server restart, session ended) is made again at once with the
    // same settings, or else at the start of the next statement; the statement that found the loss
    // fails with a message saying that it did not happen and may be done again. Nothing is repeated on
    // its own. Inside a transaction every further statement fails until the outermost level ends,
    // and the connection is made again then. Counts the connections made again (for diagnostics).
    int reconnections() const { return m_reconnections; }
    // Makes a lost connection again before a statement (exec() and begin() call it; code that runs
    // its own QSqlQuery calls it first). False, with the reason in error(), when it cannot be.
    bool readyForStatement();
    // Closes normally: a long-lived connection first leaves the database what it learnt (statistics).
    void close();
    bool isOpen() const;
    const ConnectionParams &params() const { return m_params; }

    Kind kind() const { return m_kind; }
    const Dialect &dialect() const { return *m_dialect; }
    // The dialect of a database of that kind, for statements built from a kind alone (the statement
    // forms of the procedures).
    static const Dialect &dialectOf(Kind kind);
    QSqlDatabase sql() const;
    QString connectionName() const { return m_connectionName; }

    // The connection whose knowledge of table shapes this one shares (itself unless told otherwise).
    QString catalogKey() const { return m_catalogKey.isEmpty() ? m_connectionName : m_catalogKey; }
    // Makes this a short-lived helper beside the connection of that catalog key (a worker's own
    // connection): it reuses what that one knows of the tables and leaves closing work to it.
    void shareCatalogWith(const QString &catalogKey) { m_catalogKey = catalogKey; }
    // While *stop is set, exec() runs nothing and fails (work cancelled from another thread).
    void setStopFlag(const std::atomic<bool> *stop) { m_stop = stop; }
    // Whether the work on this connection has been asked to stop.
    bool stopRequested() const { return m_stop && m_stop->load(); }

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

    // The current row of a query, each column under its name in lower case (PostgreSQL folds the names
    // of unquoted columns and aliases, SQLite keeps them as written).
    static QVariantMap rowOf(const QSqlQuery &query);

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
    // embedded: the identity of the file opened (device and inode on this system)
    QString m_file;
    quint64 m_fileDevice = 0;
    quint64 m_fileInode = 0;
    bool m_fileKnown = false;
    // server: the connection broke and is to be made again
    bool m_connected = false; // open() succeeded and close() has not run since
    bool m_lost = false;
    bool m_reconnecting = false;
    int m_reconnections = 0;
    QString m_lostSaid; // what the database said when the connection broke

    bool sameFileAtPath() const; // embedded: the file opened is still the one at its path
    // `driverSaid`: the failed statement came with the driver's words (not when the driver refused it
    // for a connection already closed).
    void noticeLostConnection(bool driverSaid);
    // The sentence about the lost connection, with what the database said when it broke below it.
    QString lostConnectionText(const QString &sentence) const;
    bool reconnect();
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
