#include "platform/data/tablemeta_p.h"

#include "platform/data/database.h"
#include "platform/data/schema.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

#include <memory>

namespace tapbill {

namespace {

QHash<QString, std::shared_ptr<TableMeta>> &cache()
{
    static QHash<QString, std::shared_ptr<TableMeta>> c;
    return c;
}

QString cacheKey(const Database &db, const QString &table)
{
    return db.connectionName() + u'|' + db.params().server + u'|' + db.params().database + u'|' + table.toLower();
}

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

const TableMeta *lookupTableMeta(Database &db, const QString &table)
{
    if (table.isEmpty() || !db.isOpen())
        return nullptr;
    const QString key = cacheKey(db, table);
    auto &c = cache();
    if (auto it = c.constFind(key); it != c.constEnd())
        return it->get();

    auto meta = std::make_shared<TableMeta>();
    meta->name = table;
    const QString lower = table.toLower();
    QSqlQuery q = db.newQuery();
    if (db.isSQLite()) {
        q.prepare(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(:t) ORDER BY cid"));
        q.bindValue(QStringLiteral(":t"), lower);
        if (!q.exec())
            return nullptr;
        QList<QPair<int, QString>> pk;
        while (q.next()) {
            ColumnMeta m = columnMetaFromSqlType(q.value(0).toString(), q.value(1).toString());
            if (q.value(2).toInt() > 0)
                pk.append({q.value(2).toInt(), m.name});
            meta->columns.append(m);
        }
        std::sort(pk.begin(), pk.end());
        for (const auto &p : pk)
            meta->primaryKey.append(p.second);
        // A lone INTEGER primary key is the row id: the database numbers new rows.
        if (meta->primaryKey.size() == 1) {
            for (ColumnMeta &m : meta->columns) {
                if (m.name == meta->primaryKey.first() && m.type == FieldType::Integer) {
                    m.type = FieldType::LargeInt;
                    m.identity = true;
                }
            }
        }
    } else {
        q.prepare(QStringLiteral(
            "SELECT column_name, data_type, character_maximum_length, numeric_scale, is_identity, "
            "column_default FROM information_schema.columns WHERE table_schema = current_schema() "
            "AND table_name = :t ORDER BY ordinal_position"));
        q.bindValue(QStringLiteral(":t"), lower);
        if (!q.exec())
            return nullptr;
        while (q.next()) {
            QString type = q.value(1).toString();
            if (!q.value(2).isNull())
                type += QStringLiteral("(%1)").arg(q.value(2).toInt());
            else if (type.compare(u"numeric", Qt::CaseInsensitive) == 0 && !q.value(3).isNull())
                type += QStringLiteral("(38,%1)").arg(q.value(3).toInt());
            ColumnMeta m = columnMetaFromSqlType(q.value(0).toString(), type);
            m.identity = q.value(4).toString() == u"YES" || q.value(5).toString().startsWith(u"nextval");
            meta->columns.append(m);
        }
        QSqlQuery k = db.newQuery();
        k.prepare(QStringLiteral(
            "SELECT kcu.column_name FROM information_schema.table_constraints tc "
            "JOIN information_schema.key_column_usage kcu ON tc.constraint_name = kcu.constraint_name "
            "AND tc.table_schema = kcu.table_schema AND tc.table_name = kcu.table_name "
            "WHERE tc.constraint_type = 'PRIMARY KEY' AND tc.table_schema = current_schema() "
            "AND tc.table_name = :t ORDER BY kcu.ordinal_position"));
        k.bindValue(QStringLiteral(":t"), lower);
        if (k.exec()) {
            while (k.next())
                meta->primaryKey.append(k.value(0).toString());
        }
    }
    if (meta->columns.isEmpty())
        return nullptr; // no such table (yet): ask again next time

    // The declaration knows what the catalog cannot tell (Boolean, Date against DateTime, prices).
    if (const TableDef *def = SchemaRegistry::instance().table(table)) {
        for (ColumnMeta &m : meta->columns) {
            if (const ColumnDef *c = def->column(m.name)) {
                const ColumnMeta declared = fromDeclared(*c);
                m.type = declared.type;
                if (declared.size > 0)
                    m.size = declared.size;
                m.scale = declared.scale;
                m.identity = m.identity || declared.identity;
            }
        }
        if (!def->primaryKey.isEmpty())
            meta->primaryKey = def->primaryKey;
        if (meta->primaryKey.isEmpty()) {
            for (const ColumnMeta &m : std::as_const(meta->columns)) {
                if (m.identity)
                    meta->primaryKey.append(m.name);
            }
        }
    }
    c.insert(key, meta);
    return meta.get();
}

void clearTableMetaCache()
{
    cache().clear();
}

} // namespace tapbill
