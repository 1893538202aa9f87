/*
 * Answers questions about declared tables and keeps the registry in which the declarations meet.
 * Columns and indexes are built with the small helpers in col, gathered in a TableDef and handed
 * to the shared SchemaRegistry, which finds tables by lower-case name and keeps them in the order
 * they were first added. A table must be added before columns or indexes can be added to it.
 * TableDef derives what a declaration left unsaid, its key columns and index names, and typedValue
 * uses a column's declared type to convert what a database returned.
 */
#include "platform/data/schema.h"

#include "platform/data/database.h"
#include "platform/data/money.h"

namespace tapbill {

int ColumnDef::decimals() const
{
    switch (type) {
    case ColumnType::Money:
        // A scale of 0 counts as not declared: money(name, 18, 0) still reports 2 decimals here,
        // money(name, 18, 3) reports 3.
        return scale > 0 ? scale : 2;
    case ColumnType::Price:
        return scale > 0 ? scale : 4;
    case ColumnType::Decimal:
        return scale;
    default:
        return 0;
    }
}

bool ColumnDef::isFixedPoint() const
{
    // Decimal without decimals is left out because typedValue turns it into a qlonglong, not a
    // Money. The two conditions must stay in step.
    return type == ColumnType::Money || type == ColumnType::Price
        || (type == ColumnType::Decimal && scale > 0);
}

const ColumnDef *TableDef::column(const QString &columnName) const
{
    for (const ColumnDef &c : columns) {
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const ColumnDef *TableDef::identityColumn() const
{
    for (const ColumnDef &c : columns) {
        if (c.type == ColumnType::Identity)
            return &c;
    }
    return nullptr;
}

QStringList TableDef::keyColumns() const
{
    if (!primaryKey.isEmpty())
        return primaryKey;
    if (const ColumnDef *id = identityColumn())
        return {id->name};
    return {};
}

QList<IndexDef> TableDef::allIndexes() const
{
    QList<IndexDef> out;
    // The Identity column takes the primary key, so a different declared key gets its own unique
    // index: id with key bh on cbjda yields uk_cbjda over bh. A key that is the identity itself
    // needs none.
    if (identityColumn() && !primaryKey.isEmpty()) {
        const bool keyIsIdentity = primaryKey.size() == 1
            && primaryKey.first().compare(identityColumn()->name, Qt::CaseInsensitive) == 0;
        if (!keyIsIdentity)
            out.append(IndexDef{QStringLiteral("uk_") + name.toLower(), primaryKey, true, {}});
    }
    // Each index is copied, so the declaration keeps its empty name. Table T with columns A and B
    // gives ix_t_a_b; uniqueness is not part of the name.
    for (IndexDef ix : indexes) {
        if (ix.name.isEmpty()) {
            QStringList parts{QStringLiteral("ix"), name.toLower()};
            for (const QString &c : std::as_const(ix.columns))
                parts.append(c.toLower());
            ix.name = parts.join(u'_');
        }
        out.append(ix);
    }
    return out;
}

SchemaRegistry &SchemaRegistry::instance()
{
    static SchemaRegistry registry;
    return registry;
}

void SchemaRegistry::addTable(const TableDef &table)
{
    const QString key = table.name.toLower();
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd()) {
        // The new declaration takes the old one's place in the order, and columns or indexes added
        // to the old one go with it.
        m_tables[*it] = table;
        return;
    }
    // The size before the append is the position the new table gets, so this must come first.
    m_index.insert(key, m_tables.size());
    m_tables.append(table);
}

void SchemaRegistry::addColumns(const QString &tableName, const QList<ColumnDef> &columns)
{
    const auto it = m_index.constFind(tableName.toLower());
    if (it == m_index.constEnd())
        return;
    TableDef &t = m_tables[*it];
    for (const ColumnDef &c : columns) {
        // A column already declared wins over the new one. The test also sees columns appended
        // earlier in this loop, so a name given twice is added once.
        if (!t.column(c.name))
            t.columns.append(c);
    }
}

void SchemaRegistry::addIndex(const QString &tableName, const IndexDef &index)
{
    const auto it = m_index.constFind(tableName.toLower());
    if (it == m_index.constEnd())
        return;
    m_tables[*it].indexes.append(index);
}

void SchemaRegistry::addSeed(const SeedRows &seed)
{
    m_seeds.append(seed);
}

const TableDef *SchemaRegistry::table(const QString &name) const
{
    const auto it = m_index.constFind(name.toLower());
    // The pointer leads into m_tables, as do those from tables(). Adding a table may move the
    // list, so fetch them after registration.
    return it == m_index.constEnd() ? nullptr : &m_tables.at(*it);
}

QList<const TableDef *> SchemaRegistry::tables() const
{
    QList<const TableDef *> out;
    out.reserve(m_tables.size());
    for (const TableDef &t : m_tables)
        out.append(&t);
    return out;
}

namespace col {

ColumnDef text(const QString &name, int width, bool notNull)
{
    ColumnDef c{name, ColumnType::Text, width};
    c.notNull = notNull;
    return c;
}

ColumnDef memo(const QString &name)
{
    return ColumnDef{name, ColumnType::Memo};
}

ColumnDef integer(const QString &name)
{
    return ColumnDef{name, ColumnType::Integer};
}

ColumnDef smallInt(const QString &name)
{
    return ColumnDef{name, ColumnType::SmallInt};
}

ColumnDef bigInt(const QString &name)
{
    return ColumnDef{name, ColumnType::BigInt};
}

ColumnDef flag(const QString &name, bool notNull, int defaultValue)
{
    ColumnDef c{name, ColumnType::Boolean};
    c.notNull = notNull;
    // Because a default is set here, addColumn can keep NOT NULL when it adds a required flag to
    // an existing table.
    c.defaultValue = defaultValue;
    return c;
}

ColumnDef money(const QString &name, int precision, int decimals)
{
    return ColumnDef{name, ColumnType::Money, precision, decimals};
}

ColumnDef price(const QString &name, int precision, int decimals)
{
    return ColumnDef{name, ColumnType::Price, precision, decimals};
}

ColumnDef decimal(const QString &name, int precision, int scale)
{
    return ColumnDef{name, ColumnType::Decimal, precision, scale};
}

ColumnDef whole(const QString &name, int precision)
{
    return ColumnDef{name, ColumnType::Decimal, precision, 0};
}

ColumnDef real(const QString &name)
{
    return ColumnDef{name, ColumnType::Float};
}

ColumnDef date(const QString &name)
{
    return ColumnDef{name, ColumnType::Date};
}

ColumnDef dateTime(const QString &name)
{
    return ColumnDef{name, ColumnType::DateTime};
}

ColumnDef identity(const QString &name)
{
    ColumnDef c{name, ColumnType::Identity};
    c.notNull = true;
    return c;
}

// Taking and returning the column by value lets the helpers nest, as in
// required(withDefault(integer(name), 0)).
ColumnDef withDefault(ColumnDef c, const QVariant &value)
{
    c.defaultValue = value;
    return c;
}

ColumnDef required(ColumnDef c)
{
    c.notNull = true;
    return c;
}

IndexDef index(QStringList columns, bool unique)
{
    // The name stays empty for TableDef::allIndexes to fill in.
    return IndexDef{{}, std::move(columns), unique, {}};
}

IndexDef partialIndex(const QString &name, QStringList columns, const QString &where, int coveringFrom)
{
    return IndexDef{name, std::move(columns), false, where, coveringFrom};
}

} // namespace col

QVariant typedValue(const ColumnDef &column, const QVariant &stored)
{
    const bool isNull = !stored.isValid() || stored.isNull();
    switch (column.type) {
    case ColumnType::Money:
    case ColumnType::Price:
        return isNull ? QVariant(QMetaType::fromType<Money>()) : QVariant::fromValue(Money::fromVariant(stored));
    case ColumnType::Decimal:
        if (column.scale > 0)
            return isNull ? QVariant(QMetaType::fromType<Money>()) : QVariant::fromValue(Money::fromVariant(stored));
        // Money counts in units of 1/Money::Scale. After rounding to 0 decimals the division
        // leaves no remainder, so 12.0 and "12" both give 12.
        if (isNull)
            return QVariant(QMetaType::fromType<qlonglong>());
        // Whole numbers may come back as REAL (SQLite) or exact text (PostgreSQL).
        return QVariant(qlonglong(Money::fromVariant(stored).rounded(0).raw() / Money::Scale));
    case ColumnType::Integer:
    case ColumnType::SmallInt:
    case ColumnType::Boolean:
        return isNull ? QVariant(QMetaType::fromType<int>()) : QVariant(stored.toInt());
    case ColumnType::BigInt:
    case ColumnType::Identity:
        return isNull ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(stored.toLongLong());
    case ColumnType::Float:
        return isNull ? QVariant(QMetaType::fromType<double>()) : QVariant(stored.toDouble());
    case ColumnType::Date: {
        // Validity decides here instead of isNull, so a value that yields no valid date becomes a
        // null QDate too.
        const QDate d = Database::readDate(stored);
        return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
    }
    case ColumnType::DateTime: {
        const QDateTime dt = Database::readDateTime(stored);
        return dt.isValid() ? QVariant(dt) : QVariant(QMetaType::fromType<QDateTime>());
    }
    case ColumnType::Blob:
        return isNull ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(stored.toByteArray());
    case ColumnType::Text:
    case ColumnType::Memo:
        return isNull ? QVariant(QMetaType::fromType<QString>()) : QVariant(stored.toString());
    }
    return stored;
}

} // namespace tapbill
