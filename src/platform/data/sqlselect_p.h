#pragma once

// Internal to the data layer: what a SELECT statement says about where its columns come from.

#include <QList>
#include <QString>

namespace tapbill::sqlparse {

struct Token
{
    enum Type { Word, QuotedName, Text, Number, Parameter, Symbol };
    Type type = Symbol;
    QString text; // words and names as written (quotes removed); symbols as one or two characters
    qsizetype at = 0, end = 0; // where it stands in the statement: [at, end)
    bool is(const char *keyword) const; // a word, without regard to case
    bool isSymbol(const char *symbol) const;
};

QList<Token> tokenize(const QString &sql);

struct SelectItem
{
    bool star = false;   // "*" or "q.*"
    QString qualifier;   // table name or alias before the dot
    QString column;      // a plain column reference: its name
    QString alias;       // "AS alias" or a trailing name
    bool isColumn() const { return !star && !column.isEmpty(); }
    QString outputName() const { return !alias.isEmpty() ? alias : column; }
};

struct TableRef
{
    QString name;  // empty for a subquery
    QString alias;
    bool matches(const QString &qualifier) const;
};

struct SelectInfo
{
    bool parsed = false;      // a SELECT whose list and FROM clause were understood
    bool singleTable = false; // one table, no join, grouping, DISTINCT or set operation
    QList<SelectItem> items;
    QList<TableRef> tables;
    // The table a qualifier names (or the only table for an unqualified reference); nullptr otherwise.
    const TableRef *table(const QString &qualifier) const;
};

SelectInfo parseSelect(const QString &sql);

} // namespace tapbill::sqlparse
