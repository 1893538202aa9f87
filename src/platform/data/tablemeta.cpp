/*
 * Works out a table's columns, types and primary key and keeps the answer for later calls. A
 * lookup first tries a process-wide cache; on a miss it reads the database catalog, maps each SQL
 * type text to a field type, lets the schema registry's declaration override that, and stores the
 * result. A mutex guards the cache but is not held during the catalog query. Callers get plain
 * pointers to objects the cache owns.
 */
#include "platform/data/tablemeta_p.h"

#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/schema.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <memory>

namespace tapbill {

namespace {

// Shapes are looked up from worker threads too (data sets opened in the background).
QMutex &cacheMutex()
{
    static QMutex m;
    return m;
}

// Hold cacheMutex() for every use of the returned hash. The shapes sit behind shared pointers, so
// they stay at their address when the hash grows.
QHash<QString, std::shared_ptr<TableMeta>> &cache()
{
    static QHash<QString, std::shared_ptr<TableMeta>> c;
    return c;
}

QString cacheKey(const Database &db, const QString &table)
{
    // The table name is lower-cased, so JMDA and jmda share one entry.
    return db.catalogKey() + u'|' + db.params().server + u'|' + db.params().database + u'|' + table.toLower();
}

// Memo leaves the size at 0, which tells lookupTableMeta() to keep the catalog's width. Text
// without a positive size becomes 50.
ColumnMeta fromDeclared(const ColumnDef &c)
{
    ColumnMeta m;
    m.name = c.name;
    switch (c.type) {
    case ColumnType::Text:
        m.type = FieldType::String;
        m.size = c.size > 0 ? c.size : 50;
        break;
    case ColumnType::Memo:
        m.type = FieldType::String;
        break;
    case ColumnType::Integer:
    case ColumnType::SmallInt:
        m.type = FieldType::Integer;
        break;
    case ColumnType::BigInt:
        m.type = FieldType::LargeInt;
        break;
    case ColumnType::Identity:
        m.type = FieldType::LargeInt;
        m.identity = true;
        break;
    case ColumnType::Boolean:
        m.type = FieldType::Boolean;
        break;
    case ColumnType::Money:
        m.type = FieldType::Money;
        m.scale = 2;
        break;
    case ColumnType::Price:
        m.type = FieldType::Money;
        m.scale = 4;
        break;
    case ColumnType::Decimal:
        // Up to 4 decimals count as Money; a scale of 6 gives Float, with the scale kept.
        m.type = c.scale <= 4 ? FieldType::Money : FieldType::Float;
        m.scale = c.scale;
        break;
    case ColumnType::Float:
        m.type = FieldType::Float;
        break;
    case ColumnType::Date:
        m.type = FieldType::Date;
        break;
    case ColumnType::DateTime:
        m.type = FieldType::DateTime;
        break;
    case ColumnType::Blob:
        m.type = FieldType::Unknown;
        break;
    }
    return m;
}

} // namespace

const ColumnMeta *TableMeta::column(const QString &columnName) const
{
    for (const ColumnMeta &c : columns) {
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

ColumnMeta columnMetaFromSqlType(const QString &name, const QString &sqlType)
{
    ColumnMeta m;
    m.name = name;
    const QString t = sqlType.trimmed().toUpper();
    // The pattern has no end anchor, so `TIMESTAMP(6) WITHOUT TIME ZONE` still yields the base
    // TIMESTAMP. `CHARACTER VARYING(50)` yields its two-word base and a = 50.
    static const QRegularExpression sized(QStringLiteral(R"(^([A-Z ]+?)\s*\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))"));
    QString base = t;
    int a = 0;
    int b = -1;
    const auto match = sized.match(t);
    if (match.hasMatch()) {
        base = match.captured(1).trimmed();
        a = match.captured(2).toInt();
        if (!match.captured(3).isEmpty())
            b = match.captured(3).toInt();
    }
    if (base.contains(u"CHAR") || base == u"TEXT" || base.contains(u"CLOB") || base == u"NAME") {
        m.type = FieldType::String;
        m.size = base == u"TEXT" ? 0 : a;
    } else if (base == u"BIGINT" || base == u"INT8" || base == u"BIGSERIAL") {
        m.type = FieldType::LargeInt;
    } else if (base.contains(u"INT") || base == u"SERIAL") {
        m.type = FieldType::Integer;
    } else if (base == u"NUMERIC" || base == u"DECIMAL") {
        // A precision without a scale means no decimals: NUMERIC(10) is Money with scale 0 and
        // NUMERIC(12,2) Money with scale 2. Plain NUMERIC keeps b = -1 and becomes Float with
        // unknown scale.
        if (b < 0 && match.hasMatch())
            b = 0;
        if (b >= 0 && b <= 4) {
            m.type = FieldType::Money;
            m.scale = b;
        } else {
            m.type = FieldType::Float;
            m.scale = b;
        }
    } else if (base.contains(u"DOUBLE") || base == u"REAL" || base == u"FLOAT" || base == u"FLOAT8" || base == u"FLOAT4") {
        m.type = FieldType::Float;
    } else if (base == u"DATE") {
        m.type = FieldType::Date;
    } else if (base.startsWith(u"TIMESTAMP") || base == u"DATETIME") {
        m.type = FieldType::DateTime;
    } else if (base == u"BOOLEAN" || base == u"BOOL") {
        m.type = FieldType::Boolean;
    } else {
        m.type = FieldType::Unknown;
    }
    return m;
}

// The pointer belongs to the cache and is good until clearTableMetaCache(). A closed connection,
// an empty name or a failed catalog read gives nullptr and is not remembered, so a later call
// tries again.
const TableMeta *lookupTableMeta(Database &db, const QString &table)
{
    if (table.isEmpty() || !db.isOpen())
        return nullptr;
    const QString key = cacheKey(db, table);
    {
        // The lock ends with this block, so other threads are not held up while the catalog is
        // read.
        QMutexLocker lock(&cacheMutex());
        auto &c = cache();
        if (auto it = c.constFind(key); it != c.constEnd())
            return it->get();
    }

    auto meta = std::make_shared<TableMeta>();
    meta->name = table;
    QList<CatalogColumn> catalog;
    if (!db.dialect().readColumns(db, table, &catalog))
        return nullptr;
    QList<QPair<int, QString>> pk;
    for (const CatalogColumn &column : std::as_const(catalog)) {
        ColumnMeta m = columnMetaFromSqlType(column.name, column.type);
        m.identity = column.identity;
        if (column.keyPosition > 0)
            pk.append({column.keyPosition, m.name});
        meta->columns.append(m);
    }
    // Puts the key columns in key order, which may differ from the table's column order: positions
    // (2, a) and (1, b) give b, a.
    std::sort(pk.begin(), pk.end());
    for (const auto &p : std::as_const(pk))
        meta->primaryKey.append(p.second);
    if (meta->columns.isEmpty())
        return nullptr; // no such table (yet): ask again next time

    // The declaration knows what the catalog cannot tell (Boolean, Date against DateTime, prices).
    if (const TableDef *def = SchemaRegistry::instance().table(table)) {
        for (ColumnMeta &m : meta->columns) {
            // Only columns the catalog reported are touched: a declared column missing from the
            // database is not added, and an undeclared one keeps its catalog type.
            if (const ColumnDef *c = def->column(m.name)) {
                const ColumnMeta declared = fromDeclared(*c);
                m.type = declared.type;
                if (declared.size > 0)
                    m.size = declared.size;
                m.scale = declared.scale;
                m.identity = m.identity || declared.identity;
            }
        }
        // A declared key replaces the catalog's; with neither, the identity columns serve as the
        // key.
        if (!def->primaryKey.isEmpty())
            meta->primaryKey = def->primaryKey;
        if (meta->primaryKey.isEmpty()) {
            for (const ColumnMeta &m : std::as_const(meta->columns)) {
                if (m.identity)
                    meta->primaryKey.append(m.name);
            }
        }
    }
    QMutexLocker lock(&cacheMutex());
    auto &c = cache();
    // Another thread may have looked the same table up meanwhile: the first answer stays, so that
    // pointers already handed out remain the only ones.
    if (auto it = c.constFind(key); it != c.constEnd())
        return it->get();
    c.insert(key, meta);
    return meta.get();
}

// Frees the cached shapes, so pointers from earlier lookups must not be used after this; look the
// table up again.
void clearTableMetaCache()
{
    QMutexLocker lock(&cacheMutex());
    cache().clear();
}

} // namespace tapbill
