#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "platform/data/database.h"
#include "platform/data/field.h"

#include <functional>

namespace tapbill {

class Database;

// The rows a procedure answers. Values carry their types (Money as QVariant::fromValue(Money),
// dates as QDate/QDateTime, flags as int), so a dataset over them gets typed fields.
struct ProcResult
{
    QStringList columns;
    QList<QVariantList> rows;

    int columnIndex(const QString &name) const; // without regard to case; -1 when absent
    void addRow(QVariantList values) { rows.append(std::move(values)); }
};

// The parameters of one call, by name without the leading '@' and without regard to case. A name
// the caller left out reads as a null QVariant, which procedures treat as "no condition" where their
// contract says so.
class ProcParams
{
public:
    ProcParams() = default;
    ProcParams(const QVariantMap &values);

    QVariant value(const QString &name) const;
    bool isNullOrEmpty(const QString &name) const; // null, invalid or empty/blank text
    void set(const QString &name, const QVariant &value);
    const QVariantMap &values() const { return m_values; }

private:
    QVariantMap m_values; // keys in lower case
};

// Stored procedures as C++ functions registered by name. Each call runs in one transaction on the given
// connection: a procedure that fails (returns false) leaves nothing changed, and Database::error()
// holds the reason it gave.
class ProcedureRegistry
{
public:
    // Returns false on failure, after setting `error` (shown to the operator as it stands).
    using Procedure = std::function<bool(Database &db, const ProcParams &params, ProcResult &result, QString &error)>;

    // A procedure that is one SELECT whose values already come out as its rows answer them: its
    // statement, bound parameters and the type of each column by name. A data set opened on such a
    // procedure reads the rows straight into its own store as it does a statement's, instead of
    // through a list of values the size of the result (a month's detail report holds ~200,000 rows).
    struct Statement
    {
        QString sql;
        QVariantMap params;
        QHash<QString, FieldType> types; // lower-case column name → type
    };
    // Returns false with `error` set when the parameters make no statement. `kind` is the database it
    // will run on: the two planners read some conditions differently.
    using StatementBuilder =
        std::function<bool(const ProcParams &params, Database::Kind kind, Statement &out, QString &error)>;

    static ProcedureRegistry &instance();

    // `parameters` lists the parameter names in declaration order (for calls by position).
    void add(const QString &name, const QStringList &parameters, Procedure procedure);
    // A procedure that also has its statement form; `procedure` must answer the same rows, typed.
    void add(const QString &name, const QStringList &parameters, Procedure procedure, StatementBuilder statement);
    // The statement form of a procedure registered with one, else null.
    StatementBuilder statementOf(const QString &name) const;
    bool contains(const QString &name) const;
    QStringList parameters(const QString &name) const;
    // The arguments by position under the procedure's parameter names, as a window hands them on:
    // arguments past its last parameter are dropped, parameters past the last argument left unset.
    ProcParams positionalParams(const QString &name, const QVariantList &args) const;

    // Calls by name. Unknown procedure: false with an error naming it.
    bool call(Database &db, const QString &name, const ProcParams &params, ProcResult *result = nullptr);
    // Calls by position; missing trailing arguments are null.
    bool callPositional(Database &db, const QString &name, const QVariantList &args, ProcResult *result = nullptr);

private:
    struct Entry
    {
        QString name;
        QStringList parameters;
        Procedure procedure;
        StatementBuilder statement;
    };
    QHash<QString, Entry> m_entries; // key: lower-case name
};

} // namespace tapbill
