/*
 * Keeps procedures in one table shared by the process and runs each call inside a transaction.
 * Procedure and parameter names pass through normalName() both when stored and when looked up, so
 * differing spellings meet at one key. callPositional() turns a list into named parameters and
 * ends in call(), which begins the transaction, runs the function and then commits or rolls back.
 */
#include "platform/data/procedure_registry.h"

#include "platform/data/database.h"

namespace tapbill {

namespace {
// Trims before looking for the prefix and removes one prefix character at most: " @OrderId "
// becomes "orderid".
QString normalName(QString name)
{
    name = name.trimmed();
    if (name.startsWith(u'@') || name.startsWith(u':'))
        name.remove(0, 1);
    return name.toLower();
}
} // namespace

int ProcResult::columnIndex(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Keys that normalise alike overwrite each other in map order: with "@Id" and "id", the value of
// "id" stays.
ProcParams::ProcParams(const QVariantMap &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        set(it.key(), it.value());
}

QVariant ProcParams::value(const QString &name) const
{
    return m_values.value(normalName(name));
}

// Only text is checked for blanks; a zero or a false counts as a value.
bool ProcParams::isNullOrEmpty(const QString &name) const
{
    const QVariant v = value(name);
    if (!v.isValid() || v.isNull())
        return true;
    if (v.metaType().id() == QMetaType::QString)
        return v.toString().trimmed().isEmpty();
    return false;
}

void ProcParams::set(const QString &name, const QVariant &value)
{
    m_values.insert(normalName(name), value);
}

ProcedureRegistry &ProcedureRegistry::instance()
{
    static ProcedureRegistry registry;
    return registry;
}

// Adding a name again replaces its entry, including any statement form.
void ProcedureRegistry::add(const QString &name, const QStringList &parameters, Procedure procedure)
{
    QStringList params;
    for (const QString &p : parameters)
        params.append(normalName(p));
    m_entries.insert(normalName(name), Entry{name, params, std::move(procedure), {}});
}

void ProcedureRegistry::add(const QString &name, const QStringList &parameters, Procedure procedure,
                            StatementBuilder statement)
{
    // This must come first, as it stores a new entry with an empty statement.
    add(name, parameters, std::move(procedure));
    m_entries[normalName(name)].statement = std::move(statement);
}

ProcedureRegistry::StatementBuilder ProcedureRegistry::statementOf(const QString &name) const
{
    // An unknown name yields a default entry, hence an empty function.
    return m_entries.value(normalName(name)).statement;
}

bool ProcedureRegistry::contains(const QString &name) const
{
    return m_entries.contains(normalName(name));
}

QStringList ProcedureRegistry::parameters(const QString &name) const
{
    return m_entries.value(normalName(name)).parameters;
}

bool ProcedureRegistry::call(Database &db, const QString &name, const ProcParams &params, ProcResult *result)
{
    const auto it = m_entries.constFind(normalName(name));
    if (it == m_entries.constEnd()) {
        db.setError(QStringLiteral("找不到存储过程 %1").arg(name));
        return false;
    }
    ProcResult local;
    ProcResult &out = result ? *result : local;
    // Rows from an earlier call must not mix with this one's.
    out = {};
    QString error;
    Transaction tx(&db);
    if (!tx.isActive()) {
        if (!db.error().isSet())
            db.setError(QStringLiteral("不能开始事务"));
        return false;
    }
    bool ok = false;
    // A standard exception becomes an ordinary failure, so it takes the same rollback path.
    try {
        ok = it->procedure(db, params, out, error);
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
        ok = false;
    }
    if (!ok) {
        tx.rollback();
        // The procedure's own message wins, then the database's, then a general one.
        if (error.isEmpty())
            error = db.error().isSet() ? db.error().text : QStringLiteral("存储过程 %1 执行失败").arg(name);
        db.setError(error);
        out = {};
        return false;
    }
    if (!tx.commit()) {
        // Rows are dropped when their transaction did not commit.
        out = {};
        return false;
    }
    return true;
}

ProcParams ProcedureRegistry::positionalParams(const QString &name, const QVariantList &args) const
{
    const QStringList names = parameters(name);
    ProcParams params;
    for (qsizetype i = 0; i < names.size() && i < args.size(); ++i)
        params.set(names.at(i), args.at(i));
    return params;
}

bool ProcedureRegistry::callPositional(Database &db, const QString &name, const QVariantList &args, ProcResult *result)
{
    const auto it = m_entries.constFind(normalName(name));
    if (it == m_entries.constEnd()) {
        db.setError(QStringLiteral("找不到存储过程 %1").arg(name));
        return false;
    }
    ProcParams params;
    // Sets every declared parameter, unlike positionalParams(): with three parameters and two
    // arguments, the third is present here as an invalid QVariant.
    for (int i = 0; i < it->parameters.size(); ++i)
        params.set(it->parameters.at(i), i < args.size() ? args.at(i) : QVariant());
    return call(db, name, params, result);
}

} // namespace tapbill
