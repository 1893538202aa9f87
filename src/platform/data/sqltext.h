#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace tapbill {

// An SQL expression that left-fills `expr` with `fill` to `width` characters on SQLite and PostgreSQL
// alike (longer values stay as they are); used to order codes such as calibres numerically:
// ORDER BY <leftPadSql("sbxh", 6)> lists "15", "20", "100".
QString leftPadSql(const QString &expr, int width, QChar fill = u'0');

// A text as a string literal: in single quotes, a quote inside doubled. Statements and the data sets'
// filter expressions read it alike. A value typed by the operator goes into a statement as a bound
// parameter; this is for expressions that are text themselves (data-set filters, DDL defaults).
QString sqlStringLiteral(const QString &text);

// The LIKE pattern of values that contain `text` exactly as typed: "%" + text + "%", where the
// typed %, _, * and \ are each escaped with a backslash, so that they stand for themselves. Bind it and
// compare with Dialect::containsCondition() (`LIKE ... ESCAPE '\'`); a data set's filter reads the same
// pattern as a literal (`hm like <sqlStringLiteral(pattern)>`, where * and % are wildcards).
QString likeContainsPattern(const QString &text);

// The `:name` parameters of a statement, each once, in order of first use (quoted text, comments and
// `::type` casts are skipped).
QStringList sqlParameterNames(const QString &sql);

// The statement with each `:name` written as PostgreSQL numbers its parameters ($1, $2, ...), one number
// per place (a name used twice takes two, as Qt's drivers bind it, so the server infers each place's
// type from its own context); `names` receives the name of each number in order.
QString numberedParameters(const QString &sql, QStringList *names);

} // namespace tapbill
