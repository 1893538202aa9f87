#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <memory>

namespace tapbill {

class Database;
class Money;

// The column kinds a table declares; each dialect names them in its own DDL.
enum class ColumnType {
    Text,      // varchar(size)
    Integer,   // 32-bit
    BigInt,    // 64-bit
    SmallInt,
    Boolean,   // SMALLINT 0/1 in both dialects
    Money,     // NUMERIC(precision, 2); a column may declare other decimals through its scale
    Price,     // NUMERIC(precision, 4); likewise
    Decimal,   // NUMERIC(precision, scale)
    Float,     // double precision
    Date,      // a day: ISO text on SQLite, TIMESTAMP on PostgreSQL
    DateTime,  // a moment, stored like Date
    Memo,      // unbounded text
    Blob,
    Identity,  // 64-bit key filled by the database
};

// One column of a table as the database catalog describes it.
struct CatalogColumn
{
    QString name;     // as the catalog stores it
    QString type;     // declared type text: VARCHAR(10), NUMERIC(12,2), INTEGER, ...
    int keyPosition = 0; // 1-based place in the primary key; 0 when not part of it
    bool identity = false; // the database numbers new rows in it
};

// Stops what one connection is running, from any thread. Made and dropped on the connection's own
// thread (see Dialect::canceller()).
class StatementCanceller
{
public:
    virtual ~StatementCanceller() = default;
    // Stops the statement running now; safe to call at any time, also when none is running.
    virtual void cancel() = 0;
};

// How a value read earlier is compared with what a column holds now, so that a row changed at another
// workstation is noticed: exactly; as money to four decimals; by the day; to the second.
enum class StoredForm { Exact, Money, Day, Moment };

// Everything the SQL of the two databases spells differently. Code outside the data layer asks the
// dialect how to say something; nothing outside it and the connection asks which database it is.
class Dialect
{
public:
    virtual ~Dialect() = default;

    virtual QString name() const = 0;
    // The DDL type of a column (Identity includes its key clause). For Money and Price a scale above 0
    // replaces the usual decimals.
    QString columnType(ColumnType type, int size = 0, int scale = 0) const;
    // An identifier as statements must spell it: plain when it is an ordinary name, else quoted in
    // lower case (so that unquoted references, which PostgreSQL folds to lower case, still find it).
    // Only a few column names need it, such as useright."true".
    static QString quoteIdentifier(const QString &name);
    // A statement answering one row when the table exists (parameter :t, lower-case name).
    virtual QString tableExistsSql() const = 0;
    // A statement listing the columns of a table (parameter :t, lower-case name) in table order: name,
    // declared type, place in the primary key (0 when not part of it), 1 when the database numbers it.
    virtual QString columnsSql() const = 0;
    // The columns of a table as the catalog describes them (none when the table does not exist);
    // false when the catalog could not be read. Leaves the connection's error and transaction alone.
    virtual bool readColumns(Database &db, const QString &table, QList<CatalogColumn> *out) const;
    // A statement listing the indexes of a table (parameter :t): name, then the number of its columns.
    virtual QString indexesSql() const = 0;
    // An unquoted identifier as the catalog stores it (PostgreSQL folds it to lower case).
    virtual QString storedName(const QString &identifier) const = 0;
    // An identifier quoted, spelled as the catalog stores it: finds mixed-case names on both.
    QString quoteStored(const QString &identifier) const;
    // Case-insensitive LIKE operator.
    virtual QString likeOperator() const = 0;
    // `expression` contains the bound pattern `placeholder` (":hm"), made by likeContainsPattern():
    // case-insensitive, with the pattern's escapes honoured.
    QString containsCondition(const QString &expression, const QString &placeholder) const;
    // An office numbers, stamps and prints its documents in the same sequence on either database, and
    // SQLite (like the office's earlier server) takes an empty value (NULL) for the lowest, where
    // PostgreSQL puts it last unless told. Every order that decides such a sequence over a column that
    // may be empty says its terms through this: NULL first ascending, last descending.
    virtual QString orderNullsLowest(const QString &expression, Qt::SortOrder order = Qt::AscendingOrder) const = 0;
    // Several ascending terms so, in their order, parted by commas.
    QString orderByNullsLowest(const QStringList &terms) const;
    // A statement that holds the rows of `table` meeting `condition` (its values bound by the caller) until
    // the transaction ends, so that what the transaction reads next of them stays true until it writes.
    // PostgreSQL locks those rows; SQLite has one write lock for the whole database, which any writing
    // statement takes, even one that writes nothing.
    virtual QString lockRowsSql(const QString &table, const QString &condition) const = 0;
    // Casts an expression to text / to an integer.
    virtual QString castToText(const QString &expr) const = 0;
    virtual QString castToInteger(const QString &expr) const = 0;
    // The whole calendar days from the day of `from` to the day of `to` (negative when `to` is earlier),
    // whatever time of day either holds; NULL when either is NULL.
    virtual QString daysBetween(const QString &from, const QString &to) const = 0;
    // "INSERT ... ON CONFLICT DO NOTHING" spelling for seed rows.
    virtual QString insertIgnorePrefix() const = 0;
    virtual QString insertIgnoreSuffix(const QStringList &keyColumns) const = 0;
    // True when the database sums a long period's rows in a parallel scan of the table rather than from
    // an index holding every column summed: covering columns of an index (IndexDef::coveringFrom) are
    // then left out.
    virtual bool sumsFromTable() const = 0;
    // True when statements may add RETURNING to INSERT/UPDATE (both do; kept for clarity of callers).
    virtual bool supportsReturning() const { return true; }

    // Money as a bound parameter.
    virtual QVariant moneyParameter(const Money &value) const = 0;
    // A condition true when `column` still holds the value bound to `placeholder` (":w1", bound through
    // Database::toDb()), compared in `form`: money as stored (SQLite keeps it as REAL), dates whatever
    // text form or fraction of a second they were stored with.
    virtual QString sameAsStored(const QString &column, const QString &placeholder, StoredForm form) const = 0;
    // A condition true when `column` holds nothing that reads as a value of `form` (NULL; on SQLite
    // also date text that no date can be read from, which a data set shows as empty).
    virtual QString holdsNoValue(const QString &column, StoredForm form) const;
    // True when `db` has lost its server (the server restarted or ended the session), judged from the
    // connection and from the error it has just reported.
    virtual bool connectionLost(Database &db) const;
    // Statements a new connection runs first (settings of the session; a failure is not fatal).
    virtual QStringList sessionSetup() const = 0;
    // Statements a long-lived connection runs before the program closes it normally.
    virtual QStringList beforeClose() const { return {}; }
    // Lets another thread stop the statements of `db` (an open connection of this dialect, on the
    // calling thread); `stop` (which outlives the canceller) is set by whoever cancels, so work the
    // database checks on its own also ends. nullptr when the driver gives no way in.
    virtual std::unique_ptr<StatementCanceller> canceller(Database &db, const std::atomic<bool> *stop) const = 0;

protected:
    // The column types the two databases spell differently; every other type is spelled alike.
    struct OwnTypes
    {
        QString date, dateTime, blob, identity;
    };
    virtual const OwnTypes &ownTypes() const = 0;
};

class SqliteDialect final : public Dialect
{
public:
    QString name() const override { return QStringLiteral("SQLite"); }
    QString tableExistsSql() const override;
    QString columnsSql() const override;
    QString indexesSql() const override;
    bool readColumns(Database &db, const QString &table, QList<CatalogColumn> *out) const override;
    QString storedName(const QString &identifier) const override { return identifier; }
    QString likeOperator() const override { return QStringLiteral("LIKE"); }
    QString orderNullsLowest(const QString &expression, Qt::SortOrder order = Qt::AscendingOrder) const override;
    QString lockRowsSql(const QString &table, const QString &condition) const override;
    QString castToText(const QString &expr) const override;
    QString castToInteger(const QString &expr) const override;
    QString daysBetween(const QString &from, const QString &to) const override;
    QString insertIgnorePrefix() const override { return QStringLiteral("INSERT OR IGNORE INTO "); }
    QString insertIgnoreSuffix(const QStringList &) const override { return {}; }
    bool sumsFromTable() const override { return false; }
    QVariant moneyParameter(const Money &value) const override;
    QString sameAsStored(const QString &column, const QString &placeholder, StoredForm form) const override;
    QString holdsNoValue(const QString &column, StoredForm form) const override;
    QStringList sessionSetup() const override;
    QStringList beforeClose() const override;
    std::unique_ptr<StatementCanceller> canceller(Database &db, const std::atomic<bool> *stop) const override;

protected:
    const OwnTypes &ownTypes() const override;
};

class PostgresDialect final : public Dialect
{
public:
    QString name() const override { return QStringLiteral("PostgreSQL"); }
    QString tableExistsSql() const override;
    QString columnsSql() const override;
    QString indexesSql() const override;
    QString storedName(const QString &identifier) const override { return identifier.toLower(); }
    QString likeOperator() const override { return QStringLiteral("ILIKE"); }
    QString orderNullsLowest(const QString &expression, Qt::SortOrder order = Qt::AscendingOrder) const override;
    QString lockRowsSql(const QString &table, const QString &condition) const override;
    QString castToText(const QString &expr) const override;
    QString castToInteger(const QString &expr) const override;
    QString daysBetween(const QString &from, const QString &to) const override;
    QString insertIgnorePrefix() const override { return QStringLiteral("INSERT INTO "); }
    QString insertIgnoreSuffix(const QStringList &keyColumns) const override;
    bool sumsFromTable() const override { return true; }
    QVariant moneyParameter(const Money &value) const override;
    QString sameAsStored(const QString &column, const QString &placeholder, StoredForm form) const override;
    bool connectionLost(Database &db) const override;
    QStringList sessionSetup() const override;
    std::unique_ptr<StatementCanceller> canceller(Database &db, const std::atomic<bool> *stop) const override;

protected:
    const OwnTypes &ownTypes() const override;
};

} // namespace tapbill
