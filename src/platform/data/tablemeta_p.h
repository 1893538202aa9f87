#pragma once

// Internal to the data layer: the declared shape of a table, from the schema registry where it
// declares the table, completed from the database catalog.

#include "platform/data/field.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tapbill {

class Database;

struct ColumnMeta
{
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;   // text width
    int scale = -1; // decimals of numbers, -1 unknown
    bool identity = false;
};

struct TableMeta
{
    QString name;
    QList<ColumnMeta> columns; // in the table's column order
    QStringList primaryKey;    // column names
    const ColumnMeta *column(const QString &name) const;
};

// The table's shape, or nullptr when the table does not exist. Cached per connection.
const TableMeta *lookupTableMeta(Database &db, const QString &table);
void clearTableMetaCache();

// The field type of a declared SQL type text ("VARCHAR(10)", "NUMERIC(12,2)", "SMALLINT" ...).
ColumnMeta columnMetaFromSqlType(const QString &name, const QString &sqlType);

} // namespace tapbill
