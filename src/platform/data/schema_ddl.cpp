// Creating the office database from the declarations of the subsystems, on SQLite and PostgreSQL.

#include "platform/data/database.h"
#include "platform/data/money.h"
#include "platform/data/schema.h"
#include "platform/data/sqltext.h"
#include "platform/data/valuekind.h"

#include <QHash>
#include <QSqlQuery>

namespace tapbill::ddl {

namespace {

QString q(const QString &identifier)
{
    return Dialect::quoteIdentifier(identifier);
}

QString columnList(const QStringList &columns)
{
    QStringList out;
    out.reserve(columns.size());
    for (const QString &c : columns)
        out.append(q(c));
    return out.join(QStringLiteral(", "));
}

// The indexes of a table by lower-case name, each with the number of its columns.
QHash<QString, int> existingIndexes(Database &db, const QString &table)
{
    // A failed query also returns an empty hash, which looks like a table without indexes. The
    // caller has to check db.error() before trusting the result.
    QHash<QString, int> out;
    QSqlQuery query;
    if (!db.exec(db.dialect().indexesSql(), {{QStringLiteral("t"), table.toLower()}}, &query))
        return out;
    while (query.next())
        out.insert(query.value(0).toString().toLower(), query.value(1).toInt());
    return out;
}

// Through ok the caller can tell a failed query from an empty table, since both return 0.
qlonglong rowCount(Database &db, const QString &table, bool *ok)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + q(table));
    *ok = v.isValid();
    return v.toLongLong();
}

} // namespace

QString literal(const QVariant &value)
{
    // The kind of the value decides the form, not the column's type. Booleans become 1 or 0
    // because flags are stored as small integers, and kinds without a case of their own, such as
    // text, end up as quoted strings.
    switch (valueKind(value)) {
    case ValueKind::Null:
        return QStringLiteral("NULL");
    case ValueKind::Money:
        return value.value<Money>().toDbValue().toString();
    case ValueKind::Boolean:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case ValueKind::Integer:
        return QString::number(value.toLongLong());
    case ValueKind::Real:
        // 17 significant digits are enough to read back the very same double; 0.1 is written as
        // 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', 17);
    default:
        return sqlStringLiteral(value.toString());
    }
}

QString columnDefinition(const Dialect &dialect, const ColumnDef &column)
{
    QString out = q(column.name) + u' ' + dialect.columnType(column.type, column.size, column.scale);
    if (column.type == ColumnType::Identity)
        return out; // the type carries NOT NULL and the primary key
    if (column.notNull)
        out += QStringLiteral(" NOT NULL");
    // An invalid QVariant means no default, so the clause is left out. A default of 0 or an empty
    // string is valid and is written.
    if (column.defaultValue.isValid())
        out += QStringLiteral(" DEFAULT ") + literal(column.defaultValue);
    return out;
}

QStringList createTable(const Dialect &dialect, const TableDef &table)
{
    QStringList parts;
    // The loop works on copies, so forcing NOT NULL on key columns does not alter the registered
    // declaration.
    for (ColumnDef c : table.columns) {
        // Key columns are never empty (a row without its key could not be found again).
        if (table.primaryKey.contains(c.name, Qt::CaseInsensitive))
            c.notNull = true;
        parts.append(columnDefinition(dialect, c));
    }
    // With an Identity column the primary key already comes with that column's type, and a second
    // PRIMARY KEY clause would be an error. The declared key then reaches the database as the
    // unique index from allIndexes.
    if (!table.identityColumn() && !table.primaryKey.isEmpty())
        parts.append(QStringLiteral("PRIMARY KEY (%1)").arg(columnList(table.primaryKey)));
    // The table statement must stay first in the list, since the index statements after it refer
    // to the table.
    QStringList out{QStringLiteral("CREATE TABLE %1 (%2)").arg(q(table.name), parts.join(QStringLiteral(", ")))};
    for (const IndexDef &ix : table.allIndexes())
        out.append(createIndex(dialect, table, ix));
    return out;
}

// The index as this database holds it: named, and without covering columns it does not read.
IndexDef indexOnDatabase(const Dialect &dialect, const TableDef &table, const IndexDef &index)
{
    IndexDef ix = index;
    // The name has to be found before the columns are cut below: allIndexes lists the full
    // columns, so a shortened list would no longer match, and a generated name is built from all
    // of them.
    if (ix.name.isEmpty()) {
        for (const IndexDef &named : table.allIndexes()) {
            if (named.columns == ix.columns && named.unique == ix.unique) {
                ix.name = named.name;
                break;
            }
        }
    }
    // With four columns and coveringFrom 2, a dialect that sums from the table keeps the first
    // two. Cutting an index that is already cut changes nothing, so applyTables may pass its
    // result on to createIndex.
    if (ix.coveringFrom > 0 && dialect.sumsFromTable())
        ix.columns = ix.columns.mid(0, ix.coveringFrom);
    return ix;
}

QString createIndex(const Dialect &dialect, const TableDef &table, const IndexDef &index)
{
    const IndexDef ix = indexOnDatabase(dialect, table, index);
    // All arguments go in at once, so a percent sign in the where condition is not taken for a
    // placeholder. IF NOT EXISTS leaves an index of the same name as it is, which is why
    // applyTables drops a differing one first.
    return QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)%5")
        .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), q(ix.name), q(table.name), columnList(ix.columns),
             ix.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + ix.where);
}

QString dropIndex(const Dialect &, const IndexDef &index)
{
    // The index must already carry its name, as those from allIndexes and indexOnDatabase do; an
    // empty name is not filled in here.
    return QStringLiteral("DROP INDEX IF EXISTS %1").arg(q(index.name));
}

QString addColumn(const Dialect &dialect, const TableDef &table, const ColumnDef &column)
{
    ColumnDef c = column;
    // A required column with a default keeps NOT NULL, because the existing rows take the default
    // as their value.
    if (c.notNull && !c.defaultValue.isValid())
        c.notNull = false;
    if (c.type == ColumnType::Identity)
        c.type = ColumnType::BigInt; // neither database adds a numbering key to a filled table
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(q(table.name), columnDefinition(dialect, c));
}

QSet<QString> existingColumns(Database &db, const QString &table)
{
    QSet<QString> out;
    QSqlQuery query;
    // On failure the set is empty, as for a table that does not exist, so callers look at
    // db.error() before they take columns for missing.
    if (!db.exec(db.dialect().columnsSql(), {{QStringLiteral("t"), table.toLower()}}, &query))
        return out;
    while (query.next())
        out.insert(query.value(0).toString().toLower());
    return out;
}

bool findIncompatibleTables(Database &db, const SchemaRegistry &registry, QStringList *problems)
{
    for (const TableDef *t : registry.tables()) {
        // False can mean absent or failed, and the error tells them apart. An absent table is no
        // problem, since applyTables will create it whole.
        if (!db.tableExists(t->name)) {
            if (db.error().isSet())
                return false;
            continue;
        }
        const QSet<QString> have = existingColumns(db, t->name);
        if (db.error().isSet())
            return false;
        QStringList missing;
        QStringList keys = t->keyColumns();
        // keyColumns leaves out the identity when another key is declared, so it is added here:
        // for cbjda both id and bh must exist.
        if (const ColumnDef *id = t->identityColumn(); id && !keys.contains(id->name, Qt::CaseInsensitive))
            keys.prepend(id->name);
        for (const QString &k : std::as_const(keys)) {
            if (!have.contains(k.toLower()))
                missing.append(k);
        }
        if (!missing.isEmpty())
            problems->append(QStringLiteral("数据表 %1 缺少关键字段 %2").arg(t->name, missing.join(QStringLiteral("、"))));
    }
    // True means only that the check could be carried out. Whether the tables fit is told by the
    // problems list, to which entries are appended.
    return true;
}

bool applyTables(Database &db, const SchemaRegistry &registry)
{
    QStringList problems;
    // All tables are checked before the first one is touched, so a misfit in the last table still
    // leaves the others unchanged.
    if (!findIncompatibleTables(db, registry, &problems))
        return false;
    if (!problems.isEmpty()) {
        db.setError(QStringLiteral("数据库中的数据表与本程序不符，未作任何修改：") + problems.join(QStringLiteral("；"))
                    + QStringLiteral("。请检查数据库。"));
        return false;
    }
    const Dialect &dialect = db.dialect();
    for (const TableDef *t : registry.tables()) {
        if (!db.tableExists(t->name)) {
            if (db.error().isSet())
                return false;
            if (!db.execScript(createTable(dialect, *t)))
                return false;
            // The table has its indexes by now, but tables declared later may not exist yet, so
            // the callback can count only on those declared earlier.
            if (t->afterCreate && !t->afterCreate(db)) {
                if (!db.error().isSet())
                    db.setError(QStringLiteral("数据表 %1 的初始资料写入失败").arg(t->name));
                return false;
            }
            // A table just created already has its columns and indexes, so the comparison below is
            // for tables that existed before.
            continue;
        }
        const QSet<QString> have = existingColumns(db, t->name);
        if (db.error().isSet())
            return false;
        // Columns come before indexes because a declared index may use a column that is added only
        // now. Existing columns are matched by name and not altered.
        for (const ColumnDef &c : t->columns) {
            if (!have.contains(c.name.toLower()) && !db.exec(addColumn(dialect, *t, c)))
                return false;
        }
        const QHash<QString, int> indexes = existingIndexes(db, t->name);
        if (db.error().isSet())
            return false;
        for (const IndexDef &declared : t->allIndexes()) {
            // The comparison needs the index as this database holds it. With the full declared
            // columns, a shortened covering index would differ in count on each run and be rebuilt
            // each time.
            const IndexDef ix = indexOnDatabase(dialect, *t, declared);
            const auto found = indexes.constFind(ix.name.toLower());
            // Name and number of columns decide whether the index is kept. If five columns are
            // stored and two are wanted, it is dropped and created again.
            if (found != indexes.cend() && *found == ix.columns.size())
                continue;
            // An index kept under its name with other columns (declared wider or narrower since) is
            // made again as declared.
            if (found != indexes.cend() && !db.exec(dropIndex(dialect, ix)))
                return false;
            if (!db.exec(createIndex(dialect, *t, ix)))
                return false;
        }
    }
    return true;
}

bool applySeeds(Database &db, const SchemaRegistry &registry)
{
    // Which tables were empty before this run added anything.
    QHash<QString, bool> emptyAtStart;
    // Emptiness is recorded before any insert. If two seeds depend on the same empty table and the
    // first one fills it, the second must still be added.
    for (const SeedRows &seed : registry.seeds()) {
        if (seed.onlyWhileEmpty.isEmpty() || emptyAtStart.contains(seed.onlyWhileEmpty.toLower()))
            continue;
        bool ok = false;
        const qlonglong n = rowCount(db, seed.onlyWhileEmpty, &ok);
        if (!ok)
            return false;
        emptyAtStart.insert(seed.onlyWhileEmpty.toLower(), n == 0);
    }

    for (const SeedRows &seed : registry.seeds()) {
        if (!seed.onlyWhileEmpty.isEmpty() && !emptyAtStart.value(seed.onlyWhileEmpty.toLower()))
            continue;
        if (seed.keyColumns.isEmpty()) {
            bool ok = false;
            // The call fills ok before the right-hand side reads it. The count is taken once for
            // the whole seed, so all its rows go in together, while a later seed without keys
            // finds the table filled and is skipped.
            if (rowCount(db, seed.table, &ok) > 0 || !ok) {
                if (!ok)
                    return false;
                continue;
            }
        }
        QStringList names;
        QStringList placeholders;
        for (int i = 0; i < seed.columns.size(); ++i) {
            names.append(q(seed.columns.at(i)));
            placeholders.append(QStringLiteral(":v%1").arg(i));
        }
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(q(seed.table), names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
        QStringList conditions;
        QList<int> keyPositions;
        for (int k = 0; k < seed.keyColumns.size(); ++k) {
            // Each key column must also be among the inserted columns, spelled alike, because its
            // value is taken from the row at that position. With columns a, b, c and key c,
            // position 2 supplies :k0.
            const int pos = seed.columns.indexOf(seed.keyColumns.at(k));
            if (pos < 0) {
                db.setError(QStringLiteral("初始资料 %1 缺少关键字段 %2").arg(seed.table, seed.keyColumns.at(k)));
                return false;
            }
            keyPositions.append(pos);
            conditions.append(QStringLiteral("%1 = :k%2").arg(q(seed.keyColumns.at(k))).arg(k));
        }
        // Without key columns the condition is empty, but the probe is then not run.
        const QString probe = QStringLiteral("SELECT 1 FROM %1 WHERE %2")
                                  .arg(q(seed.table), conditions.join(QStringLiteral(" AND ")));
        for (const QVariantList &row : seed.rows) {
            if (!seed.keyColumns.isEmpty()) {
                QVariantMap keyParams;
                for (int k = 0; k < keyPositions.size(); ++k)
                    keyParams.insert(QStringLiteral("k%1").arg(k), row.value(keyPositions.at(k)));
                QSqlQuery found;
                if (!db.exec(probe, keyParams, &found))
                    return false;
                // The probe runs right before each insert, so it also finds rows added earlier in
                // this run, and a key listed twice is inserted once.
                if (found.next())
                    continue;
            }
            QVariantMap params;
            for (int i = 0; i < seed.columns.size(); ++i)
                params.insert(QStringLiteral("v%1").arg(i), row.value(i));
            if (!db.exec(insert, params))
                return false;
        }
    }
    return true;
}

bool apply(Database &db, const SchemaRegistry &registry)
{
    Transaction tx(&db);
    if (!tx.isActive())
        return false;
    if (!applyTables(db, registry) || !applySeeds(db, registry)) {
        // The error is copied before the rollback, which may replace it, and its text is set again
        // afterwards so that the caller sees the original cause.
        const DbError error = db.error();
        tx.rollback();
        db.setError(error.text);
        return false;
    }
    return tx.commit();
}

bool dropIndexes(Database &db, const TableDef &table)
{
    for (const IndexDef &ix : table.allIndexes()) {
        // Unique indexes stay in place, so duplicate keys are still refused during the load.
        if (!ix.unique && !db.exec(dropIndex(db.dialect(), ix)))
            return false;
    }
    return true;
}

bool createIndexes(Database &db, const TableDef &table)
{
    for (const IndexDef &ix : table.allIndexes()) {
        // All indexes are requested, including the unique ones dropIndexes kept; IF NOT EXISTS
        // makes those statements do nothing. The first failure ends the loop, and indexes created
        // before it are not removed here.
        if (!db.exec(createIndex(db.dialect(), table, ix)))
            return false;
    }
    return true;
}

} // namespace tapbill::ddl
