// Writing posted rows back to the update table with bound INSERT, UPDATE and DELETE statements.

#include "platform/data/database.h"
#include "platform/data/dataset_p.h"
#include "platform/data/dialect.h"
#include "platform/data/serviceoutcome.h"
#include "platform/data/tablemeta_p.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// A table or column name as the catalog stores it, quoted. Only called once the connection is known.
QString quoted(const DataSetPrivate &d, const QString &name)
{
    return d.database()->dialect().quoteStored(name);
}

// The posted fields grouped by the table column they write (`price` and `price as dj` share one).
struct ColumnGroup
{
    QString column; // as the table names it
    std::vector<int> fields;
};

std::vector<ColumnGroup> postedColumns(const DataSetPrivate &d)
{
    std::vector<ColumnGroup> groups;
    for (const auto &f : d.fields) {
        const FieldPrivate &p = *DataSetPrivate::of(f.get());
        if (!p.posted)
            continue;
        QString column = p.originColumn;
        if (d.updateMeta) {
            if (const ColumnMeta *c = d.updateMeta->column(p.originColumn))
                column = c->name;
        }
        auto it = std::find_if(groups.begin(), groups.end(), [&](const ColumnGroup &g) {
            return g.column.compare(column, Qt::CaseInsensitive) == 0;
        });
        if (it == groups.end())
            groups.push_back({column, {p.index}});
        else
            it->fields.push_back(p.index);
    }
    return groups;
}

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// The field of a group whose value is written: the one changed last, else (for inserts) the first
// that holds a value.
int chosenField(const ColumnGroup &g, const std::vector<QVariant> &values, const std::vector<quint64> *changed,
                bool fallBackToValue)
{
    int best = -1;
    quint64 bestSeq = 0;
    if (changed) {
        for (int f : g.fields) {
            const quint64 seq = size_t(f) < changed->size() ? (*changed)[size_t(f)] : 0;
            if (seq > bestSeq) {
                bestSeq = seq;
                best = f;
            }
        }
    }
    if (best >= 0 || !fallBackToValue)
        return best;
    for (int f : g.fields) {
        if (!isNull(values[size_t(f)]))
            return f;
    }
    return -1;
}

// The row the query stands on, as the database stored it, into the fields of the columns it holds:
// identity keys, defaults, the database's rounding, columns changed elsewhere.
void takeStoredRow(const DataSetPrivate &d, const std::vector<ColumnGroup> &groups, const QSqlQuery &q,
                   std::vector<QVariant> &values)
{
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        const QString name = rec.fieldName(i);
        for (const ColumnGroup &g : groups) {
            if (g.column.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            for (int f : g.fields)
                values[size_t(f)] = fromDatabase(d.fp(f)->type, q.value(i));
        }
    }
}

QString tableName(const DataSetPrivate &d)
{
    return quoted(d, d.updateTable);
}

} // namespace

bool DataSetPrivate::checkWritable(const std::vector<QVariant> &values, const std::vector<quint64> *changedFields)
{
    for (const auto &f : fields) {
        const FieldPrivate &p = *f->d;
        if (!p.posted || p.size <= 0 || (p.type != FieldType::String && p.type != FieldType::Unknown))
            continue;
        if (changedFields && (size_t(p.index) >= changedFields->size() || (*changedFields)[size_t(p.index)] == 0))
            continue;
        const QVariant &v = values[size_t(p.index)];
        if (isNull(v))
            continue;
        const qsizetype length = v.toString().size();
        if (length > p.size) {
            const QString label = (p.label.isEmpty() ? p.name : p.label).section(u'|', -1);
            return fail(QStringLiteral("“%1”最多只能有 %2 个字符（现在是 %3 个），数据没有保存")
                            .arg(label)
                            .arg(p.size)
                            .arg(length));
        }
    }
    return true;
}

void DataSetPrivate::roundForStorage(std::vector<QVariant> &values) const
{
    for (const auto &f : fields) {
        const FieldPrivate &p = *f->d;
        if (!p.posted)
            continue;
        QVariant &v = values[size_t(p.index)];
        if (isNull(v))
            continue;
        if (p.type == FieldType::Money && p.scale >= 0 && p.scale < 4) {
            v = QVariant::fromValue(v.value<Money>().rounded(p.scale));
        } else if (p.type == FieldType::Float && p.scale >= 0 && p.scale <= 15) {
            const long double factor = std::pow(10.0L, p.scale);
            const long double x = static_cast<long double>(v.toDouble()) * factor;
            const long double r = x < 0 ? -std::floor(-x + 0.5L) : std::floor(x + 0.5L);
            v = double(r / factor);
        }
    }
}

Database *DataSetPrivate::writableDatabase()
{
    Database *db = database();
    if (!db || !db->isOpen()) {
        fail(QStringLiteral("数据库没有连接"));
        return nullptr;
    }
    if (!db->storageIntact()) {
        takeDbError();
        return nullptr;
    }
    return db;
}

bool DataSetPrivate::writeInsert(std::vector<QVariant> &values)
{
    Database *db = writableDatabase();
    if (!db)
        return false;
    const std::vector<ColumnGroup> groups = postedColumns(*this);
    QStringList columns;
    QStringList holders;
    QVariantMap bound;
    const std::vector<quint64> *seq = state == DataSet::State::Insert ? &changed : nullptr;
    for (const ColumnGroup &g : groups) {
        const int f = chosenField(g, values, seq, true);
        if (f < 0 || isNull(values[size_t(f)]))
            continue; // left to the column's default (identity keys included)
        const QString holder = QStringLiteral("p%1").arg(columns.size());
        columns.append(quoted(*this, g.column));
        holders.append(u':' + holder);
        bound.insert(holder, values[size_t(f)]);
    }
    const QString sql = columns.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING *").arg(tableName(*this))
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING *")
              .arg(tableName(*this), columns.join(u", "), holders.join(u", "));
    QSqlQuery q;
    if (!db->exec(sql, bound, &q)) {
        takeDbError();
        return false;
    }
    // What the database made of the row: identity keys, defaults, its own rounding.
    if (q.next())
        takeStoredRow(*this, groups, q, values);
    return true;
}

namespace {

const QString kRowChangedElsewhere = QStringLiteral("此记录已被其他用户修改或删除，请刷新后重试！");

// The conditions that find the row to change or delete, with their bound values.
class RowConditions
{
public:
    RowConditions(const DataSetPrivate &d, QVariantMap *bound)
        : m_d(d)
        , m_bound(bound)
    {
    }

    // `column` holds `value` exactly (a key as loaded).
    QString equals(const QString &column, const QVariant &value)
    {
        if (isNull(value))
            return quoted(m_d, column) + u" IS NULL"_s;
        return quoted(m_d, column) + u" = "_s + bind(value);
    }

    // `column` still holds `value` as it was read, compared the way the column stores it; empty for
    // values that cannot be compared (binary and other unknown kinds).
    QString holds(const QString &column, FieldType type, const QVariant &value)
    {
        const QString c = quoted(m_d, column);
        const Dialect &dialect = m_d.database()->dialect();
        if (isNull(value)) {
            if (type == FieldType::Date)
                return dialect.holdsNoValue(c, StoredForm::Day);
            if (type == FieldType::DateTime)
                return dialect.holdsNoValue(c, StoredForm::Moment);
            return c + u" IS NULL"_s;
        }
        switch (type) {
        case FieldType::Unknown:
            return {};
        case FieldType::Float: {
            // Doubles come back as written, but a last digit printed differently must not count.
            const double v = value.toDouble();
            const double tolerance = std::max(1.0, std::fabs(v)) * 1e-9;
            return u"ABS(%1 - %2) <= %3"_s.arg(c, bind(v), bind(tolerance));
        }
        case FieldType::Money:
            return dialect.sameAsStored(c, bind(value), StoredForm::Money);
        case FieldType::Date:
            return dialect.sameAsStored(c, bind(value), StoredForm::Day);
        case FieldType::DateTime:
            return dialect.sameAsStored(c, bind(value), StoredForm::Moment);
        case FieldType::String:
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Boolean:
            break;
        }
        return dialect.sameAsStored(c, bind(value), StoredForm::Exact);
    }

    void add(const QString &condition)
    {
        if (!condition.isEmpty())
            m_parts.append(condition);
    }
    bool isEmpty() const { return m_parts.isEmpty(); }
    QString sql() const { return m_parts.join(u" AND "); }

private:
    QString bind(const QVariant &value)
    {
        const QString holder = QStringLiteral("w%1").arg(m_bound->size());
        m_bound->insert(holder, value);
        return u':' + holder;
    }

    const DataSetPrivate &m_d;
    QVariantMap *m_bound;
    QStringList m_parts;
};

// The table column a key field writes, spelled as its group spells it.
QString keyColumn(const DataSetPrivate &d, const std::vector<ColumnGroup> &groups, int keyField)
{
    QString column = d.fp(keyField)->originColumn;
    for (const ColumnGroup &g : groups) {
        if (g.column.compare(column, Qt::CaseInsensitive) == 0)
            column = g.column;
    }
    return column;
}

bool isKeyColumn(const DataSetPrivate &d, const std::vector<ColumnGroup> &groups, const QString &column)
{
    for (int k : d.keyFields) {
        if (keyColumn(d, groups, k).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The row as loaded: by its key; without a key, by every posted column that can be compared.
void findRow(const DataSetPrivate &d, const std::vector<ColumnGroup> &groups, const std::vector<QVariant> &original,
             RowConditions &where)
{
    // The guard holds whichever way the row is found.
    for (auto it = d.postGuard.cbegin(); it != d.postGuard.cend(); ++it)
        where.add(where.equals(it.key(), it.value()));
    if (!d.keyFields.empty()) {
        for (int k : d.keyFields)
            where.add(where.equals(keyColumn(d, groups, k), original[size_t(k)]));
        return;
    }
    for (const ColumnGroup &g : groups) {
        const int f = g.fields.front();
        where.add(where.holds(g.column, d.fp(f)->type, original[size_t(f)]));
    }
}

} // namespace

bool DataSetPrivate::writeUpdate(const std::vector<QVariant> &original, std::vector<QVariant> &values,
                                 const std::vector<quint64> &changedFields)
{
    Database *db = writableDatabase();
    if (!db)
        return false;
    const std::vector<ColumnGroup> groups = postedColumns(*this);
    QStringList sets;
    QVariantMap bound;
    std::vector<std::pair<const ColumnGroup *, int>> written;
    for (const ColumnGroup &g : groups) {
        const int f = chosenField(g, values, &changedFields, false);
        if (f < 0)
            continue;
        const QString holder = QStringLiteral("s%1").arg(sets.size());
        sets.append(quoted(*this, g.column) + u" = :"_s + holder);
        bound.insert(holder, values[size_t(f)]);
        written.emplace_back(&g, f);
    }
    if (sets.isEmpty())
        return true; // nothing of the table changed
    RowConditions where(*this, &bound);
    findRow(*this, groups, original, where);
    if (where.isEmpty())
        return fail(QStringLiteral("不能确定要修改的记录，数据没有保存"));
    // A column changed here must still hold what was read, unless it already holds what is written
    // now: a change made at another workstation in between is never overwritten. Columns not changed
    // here are not compared, so two operators may change different columns of one row.
    for (const auto &[g, f] : written) {
        if (!keyFields.empty() && isKeyColumn(*this, groups, g->column))
            continue;
        const FieldType type = fp(f)->type;
        const QString asRead = where.holds(g->column, type, original[size_t(f)]);
        const QString asWritten = where.holds(g->column, type, values[size_t(f)]);
        if (!asRead.isEmpty() && !asWritten.isEmpty())
            where.add(u'(' + asRead + u" OR "_s + asWritten + u')');
    }
    Transaction tx(db);
    if (!tx.isActive()) {
        takeDbError();
        return false;
    }
    QSqlQuery q;
    if (!db->exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING *").arg(tableName(*this), sets.join(u", "), where.sql()),
                  bound, &q)) {
        takeDbError();
        return false;
    }
    // What the row holds now, also in the columns changed elsewhere that were not compared.
    int affected = 0;
    std::vector<QVariant> stored = values;
    while (q.next()) {
        if (++affected > 1)
            continue;
        takeStoredRow(*this, groups, q, stored);
    }
    if (q.lastError().isValid()) {
        db->setError(q.lastError());
        takeDbError();
        return false;
    }
    q.finish();
    if (affected == 0)
        return fail(kRowChangedElsewhere);
    if (affected > 1)
        return fail(QStringLiteral("找到多条相同的记录，不能确定要修改哪一条，数据没有保存"));
    if (!tx.commit()) {
        takeDbError();
        return false;
    }
    values = std::move(stored);
    return true;
}

DataSetPrivate::ReadBack DataSetPrivate::readBack(int storeRow)
{
    Database *db = writableDatabase();
    if (!db)
        return ReadBack::Failed;
    if (updateTable.isEmpty() || keyFields.empty()) {
        fail(QStringLiteral("不能确定要重新读取的记录"));
        return ReadBack::Failed;
    }
    const std::vector<ColumnGroup> groups = postedColumns(*this);
    std::vector<QVariant> values = storedRow(storeRow);
    QVariantMap bound;
    RowConditions where(*this, &bound);
    for (int k : keyFields)
        where.add(where.equals(keyColumn(*this, groups, k), values[size_t(k)]));
    QSqlQuery q;
    if (!db->exec(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(tableName(*this), where.sql()), bound, &q)) {
        takeDbError();
        return ReadBack::Failed;
    }
    if (!q.next()) {
        fail(recordGoneText());
        return ReadBack::Gone;
    }
    takeStoredRow(*this, groups, q, values);
    writeRow(storeRow, values);
    return ReadBack::Read;
}

bool DataSetPrivate::writeDelete(const std::vector<QVariant> &original)
{
    Database *db = writableDatabase();
    if (!db)
        return false;
    const std::vector<ColumnGroup> groups = postedColumns(*this);
    QVariantMap bound;
    RowConditions where(*this, &bound);
    findRow(*this, groups, original, where);
    if (where.isEmpty())
        return fail(QStringLiteral("不能确定要删除的记录，数据没有删除"));
    // Only the row as it was read goes: one changed elsewhere since is kept for the operator to see.
    if (!keyFields.empty()) {
        for (const ColumnGroup &g : groups) {
            if (!isKeyColumn(*this, groups, g.column))
                where.add(where.holds(g.column, fp(g.fields.front())->type, original[size_t(g.fields.front())]));
        }
    }
    Transaction tx(db);
    if (!tx.isActive()) {
        takeDbError();
        return false;
    }
    QSqlQuery q;
    if (!db->exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(tableName(*this), where.sql()), bound, &q)) {
        takeDbError();
        return false;
    }
    const int affected = q.numRowsAffected();
    if (affected == 0)
        return fail(kRowChangedElsewhere);
    if (affected > 1)
        return fail(QStringLiteral("找到多条相同的记录，不能确定要删除哪一条，数据没有删除"));
    if (!tx.commit()) {
        takeDbError();
        return false;
    }
    return true;
}

} // namespace tapbill
