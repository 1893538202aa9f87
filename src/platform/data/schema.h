#pragma once

#include "platform/data/dialect.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace tapbill {

class Database;

// One column as a table declares it.
struct ColumnDef
{
    QString name;
    ColumnType type = ColumnType::Text;
    int size = 0;  // width of text; precision of numbers (0 = the dialect's default)
    int scale = 0; // decimals of Decimal; for Money and Price a value above 0 replaces 2 and 4
    bool notNull = false;
    QVariant defaultValue; // invalid = no default

    // The decimals the column stores: Money 2, Price 4 (or the declared scale), Decimal its scale,
    // 0 for every other kind.
    int decimals() const;
    // True for the kinds read as an exact fixed-point amount (Money, Price, Decimal with decimals).
    bool isFixedPoint() const;
};

struct IndexDef
{
    QString name; // empty: ix_<table>_<columns>
    QStringList columns;
    bool unique = false;
    // A condition on the table's own columns with constants only: the index then holds only the rows
    // that meet it (both databases use it where a statement's condition says the same, written alike).
    QString where;
    // Where above 0: the columns from this place on are there only so that the reports read the index
    // without the table. A database that sums a long period in a parallel scan of the table
    // (Dialect::sumsFromTable) keeps only the columns before it: it reads from the index only the pairs
    // it counts, and a wider index would only lengthen that walk and cost every write to the bills.
    int coveringFrom = 0;
};

// A table of the office database, declared once by the subsystem that owns it; the schema step
// creates it on both dialects from this declaration, and datasets read their field types from it.
struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    // The columns that identify a row. Empty when the key is the Identity column. A table may have an
    // Identity column and a key of other columns (cbjda: id and bh): the identity is then the
    // physical primary key and the key columns get a unique index, since SQLite numbers a row only
    // in its primary key.
    QStringList primaryKey;
    QList<IndexDef> indexes;
    // Runs once, in the schema step's transaction, right after the table has been created (never for
    // a table that existed already): the rows a new table starts with.
    std::function<bool(Database &)> afterCreate;

    const ColumnDef *column(const QString &name) const; // without regard to case
    const ColumnDef *identityColumn() const;            // nullptr when there is none
    // The columns that identify a row: primaryKey, or else the Identity column.
    QStringList keyColumns() const;
    // Every index the table has besides its primary key, with its name filled in.
    QList<IndexDef> allIndexes() const;
};

// Rows a new database must hold: inserted when missing (by key), never changed when present.
struct SeedRows
{
    QString table;
    // A row is present when a row with the same key values exists. Empty: the rows are added only
    // while the table has no row at all (one-row tables such as syscs).
    QStringList keyColumns;
    QStringList columns;
    QList<QVariantList> rows;
    // When set, the rows are added only while that table has no row at all, judged before any row
    // of the run is added (the first operator and his rights: a deleted supervisor never returns).
    QString onlyWhileEmpty;
};

// All declared tables and seed rows. Each subsystem adds its own from its register function, which the
// program and the tests call before the schema step runs.
class SchemaRegistry
{
public:
    static SchemaRegistry &instance();

    // Adding a table that is already declared replaces its declaration (later declarations may add
    // columns to a table another subsystem declared first: use addColumns for that).
    void addTable(const TableDef &table);
    void addColumns(const QString &table, const QList<ColumnDef> &columns);
    void addIndex(const QString &table, const IndexDef &index);
    // Seeds run in the order they were added. Registering the same rows twice is harmless: a row is
    // inserted only when its key is missing.
    void addSeed(const SeedRows &seed);

    const TableDef *table(const QString &name) const; // without regard to case; nullptr when unknown
    QList<const TableDef *> tables() const;           // in declaration order
    const QList<SeedRows> &seeds() const { return m_seeds; }

private:
    QList<TableDef> m_tables;
    QHash<QString, qsizetype> m_index; // lower-case name → position in m_tables
    QList<SeedRows> m_seeds;
};

// Column declarations in one line each, for the register functions of the subsystems.
namespace col {
ColumnDef text(const QString &name, int width, bool notNull = false);
ColumnDef memo(const QString &name);
ColumnDef integer(const QString &name);
ColumnDef smallInt(const QString &name);
ColumnDef bigInt(const QString &name);
// A flag: SMALLINT 0/1 with default 0; NOT NULL when asked (archive and bill flags).
ColumnDef flag(const QString &name, bool notNull = false, int defaultValue = 0);
ColumnDef money(const QString &name, int precision = 18, int decimals = 2);
ColumnDef price(const QString &name, int precision = 18, int decimals = 4);
ColumnDef decimal(const QString &name, int precision, int scale);
// A whole number as the office stores volumes, readings and counters: NUMERIC(precision, 0).
ColumnDef whole(const QString &name, int precision = 18);
ColumnDef real(const QString &name);
ColumnDef date(const QString &name);
ColumnDef dateTime(const QString &name);
ColumnDef identity(const QString &name = QStringLiteral("id"));
ColumnDef withDefault(ColumnDef c, const QVariant &value);
ColumnDef required(ColumnDef c);
// An index over the columns, named by the schema step (ix_<table>_<columns>).
IndexDef index(QStringList columns, bool unique = false);
// An index of the rows meeting `where` only, under its own name.
IndexDef partialIndex(const QString &name, QStringList columns, const QString &where, int coveringFrom = 0);
} // namespace col

// A value read from the database, converted to the type a declared column gives it: Money for
// fixed-point columns, QDateTime (DateTime) or QDate (Date), int for flags and small integers, qint64
// for BigInt, Identity and whole numbers, double for Float, QString for text. Null stays a null
// QVariant of that type.
QVariant typedValue(const ColumnDef &column, const QVariant &stored);

// Building and checking the database from the declarations (schema_ddl.cpp).
namespace ddl {
// The column clause of CREATE TABLE (name, type, NOT NULL, DEFAULT).
QString columnDefinition(const Dialect &dialect, const ColumnDef &column);
// CREATE TABLE with its primary key; then the unique key index of an identity table and the indexes.
QStringList createTable(const Dialect &dialect, const TableDef &table);
QString createIndex(const Dialect &dialect, const TableDef &table, const IndexDef &index);
QString dropIndex(const Dialect &dialect, const IndexDef &index);
// ALTER TABLE ADD COLUMN. A NOT NULL column without a default is added as nullable: the rows already
// there have no value for it.
QString addColumn(const Dialect &dialect, const TableDef &table, const ColumnDef &column);
// A literal for DDL defaults.
QString literal(const QVariant &value);

// The lower-case column names of an existing table (empty when it does not exist or on failure).
QSet<QString> existingColumns(Database &db, const QString &table);

// Tables that exist but lack a declared key column, described for the operator. On a database
// error returns false and db.error() says why.
bool findIncompatibleTables(Database &db, const SchemaRegistry &registry, QStringList *problems);

// Creates the missing tables (in declaration order), adds missing columns and missing indexes.
// Refuses, before changing anything, when an existing table lacks a key column: db.error() then
// names the table and the column. Runs inside the caller's transaction when there is one.
bool applyTables(Database &db, const SchemaRegistry &registry);
// Inserts every seed row whose key is missing.
bool applySeeds(Database &db, const SchemaRegistry &registry);
// applyTables then applySeeds, in one transaction: either everything or nothing.
bool apply(Database &db, const SchemaRegistry &registry);

// For bulk loads: drops the secondary indexes of a table and creates them again afterwards.
bool dropIndexes(Database &db, const TableDef &table);
bool createIndexes(Database &db, const TableDef &table);
} // namespace ddl

} // namespace tapbill
