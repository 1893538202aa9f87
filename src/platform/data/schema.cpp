#include "platform/data/schema.h"

namespace tapbill {

const ColumnDef *TableDef::column(const QString &columnName) const
{
    for (const ColumnDef &c : columns) {
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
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
        m_tables[*it] = table;
        return;
    }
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

} // namespace tapbill
