#include "platform/data/dialect.h"

#include "platform/data/database.h"
#include "platform/data/money.h"
#include "platform/data/pgrows_p.h"
#include "platform/data/tablemeta_p.h"

#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>

#include <libpq-fe.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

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

QString Dialect::columnType(ColumnType type, int size, int scale) const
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
        return ownTypes().date;
    case ColumnType::DateTime:
        return ownTypes().dateTime;
    case ColumnType::Memo:
        return QStringLiteral("TEXT");
    case ColumnType::Blob:
        return ownTypes().blob;
    case ColumnType::Identity:
        return ownTypes().identity;
    }
    return QStringLiteral("TEXT");
}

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

QString Dialect::quoteStored(const QString &identifier) const
{
    return u'"' + QString(storedName(identifier)).replace(u'"', u"\"\""_s) + u'"';
}

QString Dialect::orderByNullsLowest(const QStringList &terms) const
{
    QStringList said;
    for (const QString &term : terms)
        said.append(orderNullsLowest(term));
    return said.join(u", "_s);
}

QString Dialect::containsCondition(const QString &expression, const QString &placeholder) const
{
    return expression + u' ' + likeOperator() + u' ' + placeholder + u" ESCAPE '\\'"_s;
}

bool Dialect::readColumns(Database &db, const QString &table, QList<CatalogColumn> *out) const
{
    out->clear();
    // Asked on the side of other work (even inside a transaction): a failure here changes neither
    // the connection's error nor its transaction.
    QSqlQuery q = db.newQuery();
    q.setForwardOnly(true);
    if (!q.prepare(columnsSql()))
        return false;
    q.bindValue(u":t"_s, table.toLower());
    if (!q.exec())
        return false;
    while (q.next())
        out->append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt() != 0});
    return true;
}

bool Dialect::connectionLost(Database &) const
{
    return false;
}

QString Dialect::holdsNoValue(const QString &column, StoredForm) const
{
    return column + u" IS NULL"_s;
}

namespace {

// The handle of the driver under a connection, or nullptr when it is another driver. `typeName` is
// the name the driver registered for the handle's type.
template <typename Handle>
Handle *driverHandle(Database &db, const char *typeName)
{
    const QVariant h = db.sql().driver() ? db.sql().driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), typeName) != 0)
        return nullptr;
    return *static_cast<Handle *const *>(h.constData());
}

// SQLite: the connection is interrupted at once, and a progress handler stops any statement that
// starts after the stop flag was set (an interrupt reaches only statements already running).
class SqliteCanceller final : public StatementCanceller
{
public:
    SqliteCanceller(sqlite3 *handle, const std::atomic<bool> *stop)
        : m_handle(handle)
    {
        sqlite3_progress_handler(m_handle, 4096, &SqliteCanceller::check, const_cast<std::atomic<bool> *>(stop));
    }
    ~SqliteCanceller() override { sqlite3_progress_handler(m_handle, 0, nullptr, nullptr); }
    void cancel() override { sqlite3_interrupt(m_handle); }

private:
    static int check(void *stop) { return static_cast<std::atomic<bool> *>(stop)->load(std::memory_order_relaxed) ? 1 : 0; }
    sqlite3 *m_handle;
};

// PostgreSQL: the server is asked, over a connection of its own, to cancel what the session runs.
class PostgresCanceller final : public StatementCanceller
{
public:
    explicit PostgresCanceller(PGcancel *cancel)
        : m_cancel(cancel)
    {
    }
    ~PostgresCanceller() override { PQfreeCancel(m_cancel); }
    void cancel() override
    {
        char error[256];
        PQcancel(m_cancel, error, int(sizeof error));
    }

private:
    PGcancel *m_cancel;
};

} // namespace

const Dialect::OwnTypes &SqliteDialect::ownTypes() const
{
    static const OwnTypes types{u"DATE"_s, u"DATETIME"_s, u"BLOB"_s, u"INTEGER PRIMARY KEY AUTOINCREMENT"_s};
    return types;
}

QString SqliteDialect::daysBetween(const QString &from, const QString &to) const
{
    // Dates are stored as text in more than one form ("2024-03-05", "2024-03-05 13:04:05",
    // "2024-03-05T13:04:05.678"): the first ten characters are the day in each.
    return u"CAST(julianday(substr(%2, 1, 10)) - julianday(substr(%1, 1, 10)) AS INTEGER)"_s.arg(from, to);
}

QString SqliteDialect::tableExistsSql() const
{
    return QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND lower(name) = :t");
}

QString SqliteDialect::columnsSql() const
{
    return QStringLiteral("SELECT name, type, pk, 0 FROM pragma_table_info(:t) ORDER BY cid");
}

bool SqliteDialect::readColumns(Database &db, const QString &table, QList<CatalogColumn> *out) const
{
    if (!Dialect::readColumns(db, table, out))
        return false;
    // A lone whole-number key is the row id: a 64-bit number the database gives new rows.
    int keys = 0;
    CatalogColumn *key = nullptr;
    for (CatalogColumn &c : *out) {
        if (c.keyPosition > 0) {
            ++keys;
            key = &c;
        }
    }
    if (keys == 1 && columnMetaFromSqlType(key->name, key->type).type == FieldType::Integer) {
        key->type = u"BIGINT"_s;
        key->identity = true;
    }
    return true;
}

QVariant SqliteDialect::moneyParameter(const Money &value) const
{
    return value.toDouble(); // the column's affinity stores REAL whatever is bound
}

QString SqliteDialect::sameAsStored(const QString &column, const QString &placeholder, StoredForm form) const
{
    switch (form) {
    case StoredForm::Money:
        // REAL keeps 0.1 + 0.2 as 0.30000000000000004, which reads as 0.3000.
        return u"ROUND(%1, 4) = ROUND(%2, 4)"_s.arg(column, placeholder);
    case StoredForm::Day:
        // Stored as "2024-03-05", "2024-03-05 00:00:00" or "2024-03-05T13:04:05.678" alike.
        return u"date(%1) = date(%2)"_s.arg(column, placeholder);
    case StoredForm::Moment:
        return u"datetime(%1) = datetime(%2)"_s.arg(column, placeholder);
    case StoredForm::Exact:
        break;
    }
    return u"%1 = %2"_s.arg(column, placeholder);
}

QStringList SqliteDialect::sessionSetup() const
{
    return {u"PRAGMA foreign_keys = OFF"_s, u"PRAGMA journal_mode = WAL"_s, u"PRAGMA synchronous = NORMAL"_s,
            // One workstation writing while another reads must not fail at once.
            u"PRAGMA busy_timeout = 10000"_s,
            // The customer and bill tables run to hundreds of megabytes: a 64 MB page cache. The file
            // is never mapped into memory, whatever the library's default: a mapped page that vanishes
            // (the file cut, or a backup copied over the open office) ends the process with a bus
            // error, where a read fails the statement with "database disk image is malformed" and the
            // operator is told. Mapping spared the big reports a copy of each page; without it they
            // stay within their goals.
            u"PRAGMA cache_size = -65536"_s, u"PRAGMA mmap_size = 0"_s};
}

QStringList SqliteDialect::beforeClose() const
{
    // Statistics for the tables this session used, so that the planner picks the right index.
    return {u"PRAGMA optimize"_s};
}

std::unique_ptr<StatementCanceller> SqliteDialect::canceller(Database &db, const std::atomic<bool> *stop) const
{
    sqlite3 *handle = driverHandle<sqlite3>(db, "sqlite3*");
    if (!handle)
        return nullptr;
    return std::make_unique<SqliteCanceller>(handle, stop);
}

QString SqliteDialect::indexesSql() const
{
    return QStringLiteral("SELECT l.name, (SELECT COUNT(*) FROM pragma_index_info(l.name)) FROM pragma_index_list(:t) l");
}

QString SqliteDialect::orderNullsLowest(const QString &expression, Qt::SortOrder order) const
{
    return order == Qt::DescendingOrder ? expression + u" DESC"_s : expression;
}

QString SqliteDialect::lockRowsSql(const QString &table, const QString &condition) const
{
    // The condition stays in the statement for the values bound to it.
    return u"UPDATE "_s + table + u" SET rowid = rowid WHERE 1 = 0 AND ("_s + condition + u')';
}

QString SqliteDialect::castToText(const QString &expr) const
{
    return QStringLiteral("CAST(%1 AS TEXT)").arg(expr);
}

QString SqliteDialect::castToInteger(const QString &expr) const
{
    return QStringLiteral("CAST(%1 AS INTEGER)").arg(expr);
}

const Dialect::OwnTypes &PostgresDialect::ownTypes() const
{
    // A day is kept as a moment at midnight, as the office's data has always been.
    static const OwnTypes types{u"TIMESTAMP"_s, u"TIMESTAMP"_s, u"BYTEA"_s,
                                u"BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"_s};
    return types;
}

QString PostgresDialect::daysBetween(const QString &from, const QString &to) const
{
    return u"(CAST(%2 AS DATE) - CAST(%1 AS DATE))"_s.arg(from, to);
}

QString PostgresDialect::tableExistsSql() const
{
    return QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() "
                          "AND table_name = :t");
}

QString PostgresDialect::columnsSql() const
{
    return QStringLiteral(
        "SELECT c.column_name, CASE "
        "WHEN c.data_type = 'character varying' AND c.character_maximum_length IS NOT NULL "
        "THEN 'VARCHAR(' || c.character_maximum_length || ')' "
        "WHEN c.data_type = 'character' AND c.character_maximum_length IS NOT NULL "
        "THEN 'CHAR(' || c.character_maximum_length || ')' "
        "WHEN c.data_type = 'numeric' AND c.numeric_precision IS NOT NULL "
        "THEN 'NUMERIC(' || c.numeric_precision || ',' || c.numeric_scale || ')' "
        "ELSE upper(c.data_type) END, COALESCE(k.ordinal_position, 0), "
        "CASE WHEN c.is_identity = 'YES' OR c.column_default LIKE 'nextval%' THEN 1 ELSE 0 END "
        "FROM information_schema.columns c LEFT JOIN ("
        "SELECT kcu.column_name, kcu.ordinal_position FROM information_schema.table_constraints tc "
        "JOIN information_schema.key_column_usage kcu ON tc.constraint_name = kcu.constraint_name "
        "AND tc.table_schema = kcu.table_schema AND tc.table_name = kcu.table_name "
        "WHERE tc.constraint_type = 'PRIMARY KEY' AND tc.table_schema = current_schema() AND tc.table_name = :t"
        ") k ON k.column_name = c.column_name "
        "WHERE c.table_schema = current_schema() AND c.table_name = :t ORDER BY c.ordinal_position");
}

QVariant PostgresDialect::moneyParameter(const Money &value) const
{
    return value.toDbValue(); // exact text; the server reads it as numeric
}

QString SqliteDialect::holdsNoValue(const QString &column, StoredForm form) const
{
    switch (form) {
    case StoredForm::Day:
        return u"date(%1) IS NULL"_s.arg(column);
    case StoredForm::Moment:
        return u"datetime(%1) IS NULL"_s.arg(column);
    case StoredForm::Money:
    case StoredForm::Exact:
        break;
    }
    return Dialect::holdsNoValue(column, form);
}

QString PostgresDialect::sameAsStored(const QString &column, const QString &placeholder, StoredForm form) const
{
    switch (form) {
    case StoredForm::Day:
        return u"CAST(%1 AS DATE) = CAST(%2 AS DATE)"_s.arg(column, placeholder);
    case StoredForm::Moment:
        // Read to the millisecond and bound to the second; the server keeps microseconds.
        return u"date_trunc('second', %1) = CAST(%2 AS TIMESTAMP)"_s.arg(column, placeholder);
    case StoredForm::Money: // numeric compares exactly
    case StoredForm::Exact:
        break;
    }
    return u"%1 = %2"_s.arg(column, placeholder);
}

bool PostgresDialect::connectionLost(Database &db) const
{
    // The server's last words before it ends a session (terminated, shutting down, crashed) arrive
    // before the connection reads as broken; a connection failure (class 08) is the same loss.
    const QString code = db.error().nativeCode;
    if (code.startsWith(u"08"_s) || code == u"57P01"_s || code == u"57P02"_s || code == u"57P03"_s)
        return true;
    PGconn *connection = postgresConnection(db);
    return connection && PQstatus(connection) == CONNECTION_BAD;
}

QStringList PostgresDialect::sessionSetup() const
{
    // No compiling of statements to machine code: the office's statements run for a second or two at
    // most, and compiling a year's report took longer than running it (measured: 1.3 s without, 2 to
    // 3 s with). A server older than the setting refuses it, and the session goes on without it.
    return {u"SET client_encoding = 'UTF8'"_s, u"SET datestyle = 'ISO, YMD'"_s, u"SET jit = off"_s};
}

std::unique_ptr<StatementCanceller> PostgresDialect::canceller(Database &db, const std::atomic<bool> *) const
{
    PGconn *connection = postgresConnection(db);
    PGcancel *cancel = connection ? PQgetCancel(connection) : nullptr;
    if (!cancel)
        return nullptr;
    return std::make_unique<PostgresCanceller>(cancel);
}

QString PostgresDialect::indexesSql() const
{
    return QStringLiteral("SELECT ci.relname, i.indnatts FROM pg_index i JOIN pg_class ci ON ci.oid = i.indexrelid "
                          "JOIN pg_class ct ON ct.oid = i.indrelid "
                          "WHERE ct.relnamespace = CAST(current_schema() AS regnamespace) AND ct.relname = :t");
}

QString PostgresDialect::orderNullsLowest(const QString &expression, Qt::SortOrder order) const
{
    return expression + (order == Qt::DescendingOrder ? u" DESC NULLS LAST"_s : u" NULLS FIRST"_s);
}

QString PostgresDialect::lockRowsSql(const QString &table, const QString &condition) const
{
    return u"SELECT 1 FROM "_s + table + u" WHERE "_s + condition + u" FOR UPDATE"_s;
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
