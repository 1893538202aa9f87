#pragma once

#include <QString>
#include <QStringList>

namespace tapbill {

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

// Everything the SQL of the two databases spells differently.
class Dialect
{
public:
    virtual ~Dialect() = default;

    virtual QString name() const = 0;
    // The DDL type of a column (Identity includes its key clause). For Money and Price a scale above 0
    // replaces the usual decimals.
    virtual QString columnType(ColumnType type, int size = 0, int scale = 0) const = 0;
    // An identifier as statements must spell it: plain when it is an ordinary name, else quoted in
    // lower case (so that unquoted references, which PostgreSQL folds to lower case, still find it).
    // Only a few column names need it, such as useright."true".
    static QString quoteIdentifier(const QString &name);
    // A statement answering one row when the table exists (parameter :t, lower-case name).
    virtual QString tableExistsSql() const = 0;
    // A statement listing the columns of a table (parameter :t): name, declared type.
    virtual QString columnsSql() const = 0;
    // A statement listing the indexes of a table (parameter :t): name.
    virtual QString indexesSql() const = 0;
    // Case-insensitive LIKE operator.
    virtual QString likeOperator() const = 0;
    // Casts an expression to text / to an integer.
    virtual QString castToText(const QString &expr) const = 0;
    virtual QString castToInteger(const QString &expr) const = 0;
    // "INSERT ... ON CONFLICT DO NOTHING" spelling for seed rows.
    virtual QString insertIgnorePrefix() const = 0;
    virtual QString insertIgnoreSuffix(const QStringList &keyColumns) const = 0;
    // True when statements may add RETURNING to INSERT/UPDATE (both do; kept for clarity of callers).
    virtual bool supportsReturning() const { return true; }
};

class SqliteDialect final : public Dialect
{
public:
    QString name() const override { return QStringLiteral("SQLite"); }
    QString columnType(ColumnType type, int size, int scale) const override;
    QString tableExistsSql() const override;
    QString columnsSql() const override;
    QString indexesSql() const override;
    QString likeOperator() const override { return QStringLiteral("LIKE"); }
    QString castToText(const QString &expr) const override;
    QString castToInteger(const QString &expr) const override;
    QString insertIgnorePrefix() const override { return QStringLiteral("INSERT OR IGNORE INTO "); }
    QString insertIgnoreSuffix(const QStringList &) const override { return {}; }
};

class PostgresDialect final : public Dialect
{
public:
    QString name() const override { return QStringLiteral("PostgreSQL"); }
    QString columnType(ColumnType type, int size, int scale) const override;
    QString tableExistsSql() const override;
    QString columnsSql() const override;
    QString indexesSql() const override;
    QString likeOperator() const override { return QStringLiteral("ILIKE"); }
    QString castToText(const QString &expr) const override;
    QString castToInteger(const QString &expr) const override;
    QString insertIgnorePrefix() const override { return QStringLiteral("INSERT INTO "); }
    QString insertIgnoreSuffix(const QStringList &keyColumns) const override;
};

} // namespace tapbill
