#pragma once

#include "platform/data/money.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tapbill {

// The named variables a window hands to a report ("用户编号", "起始日期", ...). The store belongs to the
// report object, not to a template: loading another template keeps every value, and a variable a
// window does not set again keeps its last value. Names are matched without regard to case.
class ReportVariables
{
public:
    void setText(const QString &name, const QString &value) { set(name, value); }
    void setInteger(const QString &name, qint64 value) { set(name, QVariant::fromValue<qlonglong>(value)); }
    void setMoney(const QString &name, Money value) { set(name, QVariant::fromValue(value)); }
    void setDate(const QString &name, const QDate &value) { set(name, value); }
    void setDateTime(const QString &name, const QDateTime &value) { set(name, value); }
    // Any value; numbers should arrive as qlonglong or Money, texts as QString, dates as QDate/QDateTime.
    void set(const QString &name, const QVariant &value);

    bool contains(const QString &name) const;
    // An invalid QVariant when the variable was never set.
    QVariant value(const QString &name) const;
    void remove(const QString &name);
    void clear();
    // Names in the order they were first set.
    QStringList names() const { return m_order; }
    int size() const { return int(m_order.size()); }
    bool isEmpty() const { return m_order.isEmpty(); }

    // Copies every variable of `other` over this store (later values win).
    void merge(const ReportVariables &other);

private:
    static QString key(const QString &name) { return name.toCaseFolded(); }
    QHash<QString, QVariant> m_values; // by folded name
    QStringList m_order;               // display names
};

namespace report {

// What kind of value a variant holds, for arithmetic, comparison and formatting.
enum class ValueKind { Null, Text, Integer, Money, Real, Date, DateTime, Boolean };
ValueKind kindOf(const QVariant &v);
bool isNumber(const QVariant &v);
// Numbers: exact where possible. Texts that read as numbers count as numbers here.
Money toMoney(const QVariant &v, bool *ok = nullptr);
long double toReal(const QVariant &v, bool *ok = nullptr);
QDateTime toDateTime(const QVariant &v, bool *ok = nullptr);
bool toBool(const QVariant &v);

// The text of a value as a report prints it. Without a format: texts as they are, whole numbers and
// money amounts in their shortest decimal form ("1000", "0.7"), dates as yyyy-MM-dd (with the time when
// there is one), booleans as 是/否, null as empty text. With a format: numbers follow the FormatFloat
// patterns of the office's templates ("0.00", "#,##0.00", ",0.00", "0.000;-0.000;''", "￥0.00元"),
// dates the date pattern (y, m/M month, d, h, n minutes, s; "yyyy年mm月dd日"); texts stay as they are.
QString formatValue(const QVariant &v, const QString &format = {});
QString formatNumber(const QVariant &number, const QString &format);
QString formatDateTime(const QDateTime &value, const QString &format);
// Shortest exact decimal text of a money amount ("12.5", "-3", "0.0001").
QString shortestText(Money m);

} // namespace report
} // namespace tapbill
