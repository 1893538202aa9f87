#pragma once

#include "platform/data/dialect.h"

#include <QHash>
#include <QList>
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
    int scale = 0; // decimals of ColumnType::Decimal
    bool notNull = false;
    QVariant defaultValue; // invalid = no default
};

struct IndexDef
{
    QString name;
    QStringList columns;
    bool unique = false;
};

// A table of the office database, declared once by the subsystem that owns it; the schema step
// creates it on both dialects from this declaration, and datasets read their field types from it.
struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey; // empty when the key is an Identity column or there is none
    QList<IndexDef> indexes;

    const ColumnDef *column(const QString &name) const; // without regard to case
};

// Rows a new database must hold: inserted when missing (by key), never changed when present.
struct SeedRows
{
    QString table;
    QStringList keyColumns; // a row is present when a row with the same key values exists
    QStringList columns;
    QList<QVariantList> rows;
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
    void addSeed(const SeedRows &seed);

    const TableDef *table(const QString &name) const; // without regard to case; nullptr when unknown
    QList<const TableDef *> tables() const;           // in declaration order
    const QList<SeedRows> &seeds() const { return m_seeds; }

private:
    QList<TableDef> m_tables;
    QHash<QString, qsizetype> m_index; // lower-case name → position in m_tables
    QList<SeedRows> m_seeds;
};

} // namespace tapbill
