#pragma once

#include "platform/data/dataset.h"
#include "platform/data/field.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace tapbill {

// The kind of a field as the find and filter dialogs tell them apart: "Str", "Int" (every number),
// "Bool", "Date" (dates and times), "Unk" (type not known; its values are read as text).
QString FieldKindName(const Field *field);

namespace gridfilter {

// The comparisons of the filter dialog, in the order of its list.
enum class Comparison { Equal, NotEqual, GreaterOrEqual, LessOrEqual, Greater, Less };
enum class Connective { And, Or };

// The plain text of a value of `field` (numbers without format, dates yyyy-MM-dd), as the find
// compares it.
QString plainText(const Field *field, const QVariant &value);

// The filter that narrows a data set to the rows a find for `text` in `field` can match: texts that
// contain it, or numbers, dates and truth values equal to it. Empty when nothing can be said in the
// filter grammar (a partial date, a letter in a number column): the find then scans every row.
QString findExpression(const Field *field, const QString &text);

// One row of the filter dialog.
struct Condition
{
    QString fieldName;
    Comparison comparison = Comparison::Equal;
    QString value; // as typed (dates as yyyy-MM-dd)
    Connective connective = Connective::And; // to the rows before; ignored on the first used row
};

// Builds the filter expression of the conditions whose value is not blank, in order; the first such
// condition has no connective. Texts compare "等于" as "contains" and "不等于" as "does not contain";
// other comparisons, numbers, dates and truth values compare as their type, a date-and-time column
// by whole days. Values are literals: quotes are doubled. Returns false with a message (Chinese) when
// a field is unknown or a value does not suit its column.
bool buildExpression(const DataSet *dataSet, const QList<Condition> &conditions, QString *expression,
                     QString *error);

} // namespace gridfilter
} // namespace tapbill
