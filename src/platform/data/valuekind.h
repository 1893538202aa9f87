#pragma once

#include "platform/data/money.h"

#include <QMetaType>
#include <QVariant>

namespace tapbill {

// What a value holds, whatever Qt type carries it. Drivers, procedures and widgets hand the same kind
// of value over in several Qt types (a whole number as int, qlonglong or qulonglong, a text as QString
// or QByteArray); this is the one place that sorts Qt's type ids, so every reader agrees.
enum class ValueKind {
    Null,     // an invalid or null value (only from the QVariant overload)
    Text,     // QString, QByteArray, QChar
    Integer,  // every whole-number type
    Real,     // double, float
    Money,
    Boolean,
    Date,
    DateTime,
    Other,
};

inline int moneyTypeId()
{
    static const int id = qMetaTypeId<Money>();
    return id;
}

inline ValueKind valueKind(int typeId)
{
    switch (typeId) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        return ValueKind::Text;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return ValueKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return ValueKind::Real;
    case QMetaType::Bool:
        return ValueKind::Boolean;
    case QMetaType::QDate:
        return ValueKind::Date;
    case QMetaType::QDateTime:
        return ValueKind::DateTime;
    default:
        return typeId == moneyTypeId() ? ValueKind::Money : ValueKind::Other;
    }
}

inline ValueKind valueKind(QMetaType type)
{
    return valueKind(type.id());
}

inline ValueKind valueKind(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return ValueKind::Null;
    return valueKind(value.typeId());
}

} // namespace tapbill
