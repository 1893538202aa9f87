/*
 * Turns what an operator types in a find or filter into filter text for a data set. Both builders
 * share one path: text fields become like patterns, while a value for another kind of field is
 * first converted by the field itself and then written as a quoted literal of its type. A find
 * takes one text and answers a failed conversion with an empty expression; a filter takes a list
 * of conditions and answers it with a message. Date-and-time columns are compared through day
 * ranges. plainText goes the other way, from a stored value to text.
 */
#include "core/gridtools/gridfilter.h"

#include "platform/data/displayformat.h"
#include "platform/data/sqltext.h"
#include "platform/data/valuekind.h"

using namespace Qt::StringLiterals;

namespace tapbill {

QString FieldKindName(const Field *field)
{
    if (!field)
        return {};
    switch (field->type()) {
    case FieldType::Unknown:
        return u"Unk"_s;
    case FieldType::String:
        return u"Str"_s;
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Money:
    case FieldType::Float:
        return u"Int"_s;
    case FieldType::Boolean:
        return u"Bool"_s;
    case FieldType::Date:
    case FieldType::DateTime:
        return u"Date"_s;
    }
    return {};
}

namespace gridfilter {

namespace {

// Unknown counts as text, so such a column takes the like branch and is never converted. The field
// must not be null; both callers test that first.
bool isText(const Field *f)
{
    return f->type() == FieldType::String || f->type() == FieldType::Unknown;
}

QString quoted(const QString &text) { return sqlStringLiteral(text); }

// The typed text is looked for as it stands, whatever signs it holds.
QString containsPattern(const QString &text) { return quoted(likeContainsPattern(text)); }

QString dateLiteral(const QDate &d) { return quoted(d.toString(u"yyyy-MM-dd"_s)); }

// Indexed by the number of a Comparison, so the order must follow that enum: GreaterOrEqual is 2
// and picks ">=".
const char *const Operators[] = {"=", "<>", ">=", "<=", ">", "<"};

QString op(Comparison c) { return QString::fromLatin1(Operators[int(c)]); }

// A date-and-time column compared with a day: the day covers its whole 24 hours.
QString dayCondition(const QString &f, Comparison c, const QDate &day)
{
    // For the 5th, from is the 5th and to is the 6th. "<= the 5th" therefore becomes "< the 6th",
    // which keeps a row stamped 23:59 on the 5th, and "> the 5th" becomes ">= the 6th", which
    // leaves that row out.
    const QString from = dateLiteral(day);
    const QString to = dateLiteral(day.addDays(1));
    switch (c) {
    case Comparison::Equal:
        return u"("_s + f + u" >= "_s + from + u" and "_s + f + u" < "_s + to + u")"_s;
    case Comparison::NotEqual:
        // The two-part tests carry their own brackets because buildExpression strings conditions
        // together without any; a bare "or" here would mix with the connectives around it.
        return u"("_s + f + u" < "_s + from + u" or "_s + f + u" >= "_s + to + u")"_s;
    case Comparison::GreaterOrEqual:
        return f + u" >= "_s + from;
    case Comparison::LessOrEqual:
        return f + u" < "_s + to;
    case Comparison::Greater:
        return f + u" >= "_s + to;
    case Comparison::Less:
        return f + u" < "_s + from;
    }
    return {};
}

// The typed value converted for the field, or an invalid QVariant with *error set.
QVariant typedValue(const Field *f, const QString &text, QString *error)
{
    QVariant out;
    QString why;
    // A conversion that succeeds but yields no value is a failure too, so callers need to test
    // only isValid(). The field's own reason is preferred; the general message fills in when it
    // gives none.
    if (!f->convert(text, &out, &why) || !out.isValid()) {
        if (error)
            *error = why.isEmpty() ? QStringLiteral("“%1”不是“%2”能比较的值！").arg(text, f->displayLabel()) : why;
        return {};
    }
    return out;
}

QDate dayOf(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<QDateTime>() ? v.toDateTime().date() : v.toDate();
}

// Money is formatted as Money and does not pass through a double on the way; what is neither Money
// nor double is written as a whole number.
QString numberLiteral(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Money>())
        return quoted(formatFloat(QString(), v.value<Money>()));
    if (v.metaType().id() == QMetaType::Double)
        return quoted(formatFloat(QString(), v.toDouble()));
    return quoted(QString::number(v.toLongLong()));
}

} // namespace

QString plainText(const Field *field, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (valueKind(value.metaType())) {
    case ValueKind::Money:
        return formatFloat(QString(), value.value<Money>());
    case ValueKind::Real:
        return formatFloat(QString(), value.toDouble());
    case ValueKind::Boolean: {
        // Display texts "是;否" give 是 for true and 否 for false. A null field, or a list that does
        // not split into exactly two texts, falls back to True and False.
        const QStringList texts = field ? field->displayValues().split(u';') : QStringList();
        if (texts.size() == 2)
            return value.toBool() ? texts[0] : texts[1];
        return value.toBool() ? u"True"_s : u"False"_s;
    }
    case ValueKind::Date:
        return value.toDate().toString(u"yyyy-MM-dd"_s);
    case ValueKind::DateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight is taken as "no time", so such a value reads as a date alone; one second later
        // the full form with 00:00:01 is used.
        if (dt.time() == QTime(0, 0))
            return dt.toString(u"yyyy-MM-dd"_s);
        return dt.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    }
    default:
        return value.toString();
    }
}

QString findExpression(const Field *field, const QString &text)
{
    if (!field)
        return {};
    const QString t = text.trimmed();
    const QString f = field->name();
    if (isText(field))
        return f + u" like "_s + containsPattern(t);
    const QVariant v = typedValue(field, t, nullptr);
    if (!v.isValid())
        return {};
    switch (field->type()) {
    case FieldType::Date:
        return f + u" = "_s + dateLiteral(dayOf(v));
    case FieldType::DateTime:
        return dayCondition(f, Comparison::Equal, dayOf(v));
    case FieldType::Boolean:
        return f + u" = "_s + quoted(v.toBool() ? u"1"_s : u"0"_s);
    default:
        return f + u" = "_s + numberLiteral(v);
    }
}

bool buildExpression(const DataSet *dataSet, const QList<Condition> &conditions, QString *expression,
                     QString *error)
{
    // Built aside and handed over at the end, so a failure halfway leaves *expression as the
    // caller had it.
    QString e;
    for (const Condition &c : conditions) {
        const QString value = c.value.trimmed();
        // Skipped before the column is looked up: a blank row that names an unknown column raises
        // no error.
        if (value.isEmpty())
            continue;
        const Field *field = dataSet ? dataSet->field(c.fieldName) : nullptr;
        if (!field) {
            if (error)
                *error = QStringLiteral("没有“%1”这一列！").arg(c.fieldName);
            return false;
        }
        const QString f = field->name();
        QString condition;
        if (isText(field)) {
            if (c.comparison == Comparison::Equal)
                condition = f + u" like "_s + containsPattern(value);
            else if (c.comparison == Comparison::NotEqual)
                condition = f + u" not like "_s + containsPattern(value);
            else
                condition = f + u' ' + op(c.comparison) + u' ' + quoted(value);
        } else {
            QString why;
            const QVariant v = typedValue(field, value, &why);
            if (!v.isValid()) {
                if (error)
                    *error = why;
                return false;
            }
            switch (field->type()) {
            case FieldType::Date:
                condition = f + u' ' + op(c.comparison) + u' ' + dateLiteral(dayOf(v));
                break;
            case FieldType::DateTime:
                condition = dayCondition(f, c.comparison, dayOf(v));
                break;
            case FieldType::Boolean:
                condition = f + u' ' + op(c.comparison) + u' ' + quoted(v.toBool() ? u"1"_s : u"0"_s);
                break;
            default:
                condition = f + u' ' + op(c.comparison) + u' ' + numberLiteral(v);
                break;
            }
        }
        // Tests the text built so far, not the row's index: when the first row is blank and the
        // second says Or, the second still opens the expression without "or".
        if (!e.isEmpty())
            e += c.connective == Connective::And ? u" and "_s : u" or "_s;
        e += condition;
    }
    if (expression)
        *expression = e;
    return true;
}

} // namespace gridfilter
} // namespace tapbill
