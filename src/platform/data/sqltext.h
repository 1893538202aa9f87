#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace tapbill {

// An SQL expression that left-fills `expr` with `fill` to `width` characters on SQLite and PostgreSQL
// alike (longer values stay as they are); used to order codes such as calibres numerically:
// ORDER BY <leftPadSql("sbxh", 6)> lists "15", "20", "100".
QString leftPadSql(const QString &expr, int width, QChar fill = u'0');

// The `:name` parameters of a statement, each once, in order of first use (quoted text, comments and
// `::type` casts are skipped).
QStringList sqlParameterNames(const QString &sql);

} // namespace tapbill
