#include "platform/data/dialect.h"

#include <QSet>

namespace tapbill {

namespace {
QString numeric(int precision, int scale)
{
    return QStringLiteral("NUMERIC(%1,%2)").arg(precision > 0 ? precision : 18).arg(scale);
}

// Words that one of the two databases refuses as a bare column or table name.
const QSet<QString> &reservedWords()
{
    static const QSet<QString> words = [] {
        const char *const list[] = {
            "abort", "action", "add", "after", "all", "alter", "analyse", "analyze", "and", "any", "array",
            "as", "asc", "asymmetric", "autoincrement", "before", "begin", "between", "both", "by", "cascade",
            "case", "cast", "check", "collate", "column", "commit", "conflict", "constraint", "create",
            "cross", "current_catalog", "current_date", "current_role", "current_time", "current_timestamp",
            "current_user", "database", "default", "deferrable", "deferred", "delete", "desc", "detach",
            "distinct", "do", "drop", "each", "else", "end", "escape", "except", "exclusive", "exists",
            "explain", "fail", "false", "fetch", "for", "foreign", "from", "full", "glob", "grant", "group",
            "having", "if", "ignore", "immediate", "in", "index", "indexed", "initially", "inner", "insert",
            "instead", "intersect", "into", "is", "isnull", "join", "key", "lateral", "leading", "left",
            "like", "limit", "localtime", "localtimestamp", "match", "natural", "no", "not", "notnull",
            "null", "of", "offset", "on", "only", "or", "order", "outer", "placing", "plan", "pragma",
            "primary", "query", "raise", "recursive", "references", "regexp", "reindex", "release",
            "rename", "replace", "restrict", "returning", "right", "rollback", "row", "savepoint", "select",
            "session_user", "set", "some", "symmetric", "table", "temp", "temporary", "then", "to",
            "trailing", "transaction", "trigger", "true", "union", "unique", "update", "user", "using",
            "vacuum", "values", "variadic", "view", "virtual", "when", "where", "window", "with", "without"};
        QSet<QString> set;
        for (const char *w : list)
            set.insert(QLatin1StringView(w));
        return set;
    }();
    return words;
}
} // namespace

QString Dialect::quoteIdentifier(const QString &name)
{
    const QString lower = name.toLower();
    bool plain = !lower.isEmpty() && !lower.front().isDigit();
    for (QChar c : lower) {
        if (!(c.isLetterOrNumber() || c == u'_') || c.unicode() > 0x7f) {
            plain = false;
            break;
        }
    }
    if (plain && !reservedWords().contains(lower))
        return name;
    return u'"' + QString(lower).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString SqliteDialect::columnType(ColumnType type, int size, int scale) const
{
    switch (type) {
    case ColumnType::Text:
        return QStringLiteral("VARCHAR(%1)").arg(size > 0 ? size : 50);
    case ColumnType::Integer:
        return QStringLiteral("INTEGER");
    case ColumnType::BigInt:
        return QStringLiteral("BIGINT");
    case ColumnType::SmallInt:
    case ColumnType::Boolean:
        return QStringLiteral("SMALLINT");
    case ColumnType::Money:
        return numeric(size, scale > 0 ? scale : 2);
    case ColumnType::Price:
        return numeric(size, scale > 0 ? scale : 4);
    case ColumnType::Decimal:
        return numeric(size, scale);
    case ColumnType::Float:
        return QStringLiteral("DOUBLE PRECISION");
    case ColumnType::Date:
        return QStringLiteral("DATE");
    case ColumnType::DateTime:
        return QStringLiteral("DATETIME");
    case ColumnType::Memo:
        return QStringLiteral("TEXT");
    case ColumnType::Blob:
        return QStringLiteral("BLOB");
    case ColumnType::Identity:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    return QStringLiteral("TEXT");
}

QString SqliteDialect::tableExistsSql() const
{
    return QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND lower(name) = :t");
}

QString SqliteDialect::columnsSql() const
{
    return QStringLiteral("SELECT name, type FROM pragma_table_info(:t)");
}

QString SqliteDialect::indexesSql() const
{
    return QStringLiteral("SELECT name FROM pragma_index_list(:t)");
}

QString SqliteDialect::castToText(const QString &expr) const
{
    return QStringLiteral("CAST(%1 AS TEXT)").arg(expr);
}

QString SqliteDialect::castToInteger(const QString &expr) const
{
    return QStringLiteral("CAST(%1 AS INTEGER)").arg(expr);
}

QString PostgresDialect::columnType(ColumnType type, int size, int scale) const
{
    switch (type) {
    case ColumnType::Text:
        return QStringLiteral("VARCHAR(%1)").arg(size > 0 ? size : 50);
    case ColumnType::Integer:
        return QStringLiteral("INTEGER");
    case ColumnType::BigInt:
        return QStringLiteral("BIGINT");
    case ColumnType::SmallInt:
    case ColumnType::Boolean:
        return QStringLiteral("SMALLINT");
    case ColumnType::Money:
        return numeric(size, scale > 0 ? scale : 2);
    case ColumnType::Price:
        return numeric(size, scale > 0 ? scale : 4);
    case ColumnType::Decimal:
        return numeric(size, scale);
    case ColumnType::Float:
        return QStringLiteral("DOUBLE PRECISION");
    case ColumnType::Date:
    case ColumnType::DateTime:
        return QStringLiteral("TIMESTAMP");
    case ColumnType::Memo:
        return QStringLiteral("TEXT");
    case ColumnType::Blob:
        return QStringLiteral("BYTEA");
    case ColumnType::Identity:
        return QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    }
    return QStringLiteral("TEXT");
}

QString PostgresDialect::tableExistsSql() const
{
    return QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() "
                          "AND table_name = :t");
}

QString PostgresDialect::columnsSql() const
{
    return QStringLiteral(
        "SELECT column_name, CASE WHEN data_type = 'character varying' THEN 'VARCHAR(' || "
        "character_maximum_length || ')' WHEN data_type = 'numeric' THEN 'NUMERIC(' || numeric_precision "
        "|| ',' || numeric_scale || ')' ELSE upper(data_type) END FROM information_schema.columns "
        "WHERE table_schema = current_schema() AND table_name = :t ORDER BY ordinal_position");
}

QString PostgresDialect::indexesSql() const
{
    return QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() AND tablename = :t");
}

QString PostgresDialect::castToText(const QString &expr) const
{
    return QStringLiteral("CAST(%1 AS VARCHAR)").arg(expr);
}

QString PostgresDialect::castToInteger(const QString &expr) const
{
    return QStringLiteral("CAST(%1 AS INTEGER)").arg(expr);
}

QString PostgresDialect::insertIgnoreSuffix(const QStringList &keyColumns) const
{
    if (keyColumns.isEmpty())
        return QStringLiteral(" ON CONFLICT DO NOTHING");
    return QStringLiteral(" ON CONFLICT (%1) DO NOTHING").arg(keyColumns.join(u','));
}

} // namespace tapbill
