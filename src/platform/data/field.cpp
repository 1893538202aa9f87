/*
 * Converts field values between types, compares and formats them, and gives Field its accessors
 * and settings. Input goes through convertValue, which picks a branch by target type and answers a
 * bad value with false and a message; raw database values go through fromDatabase, which has no
 * way to report one. The typed readers fetch the dataset's current value and convert it, falling
 * back to a default, while display and edit text come from formatValue. A Field holds no value
 * itself: it reaches the dataset by index, and a negative index means it has no place there.
 */
#include "platform/data/field.h"
#include "platform/data/valuekind.h"

#include "platform/data/database.h"
#include "platform/data/dataset_p.h"
#include "platform/data/displayformat.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// Strips the zeros that toString(4) pads with, so 12.5000 reads 12.5. normalisedKey relies on this
// too: equal amounts must give the same text.
QString plainMoney(Money m)
{
    QString s = m.toString(4);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    if (s == u"-0")
        s = u"0"_s;
    return s;
}

// Fifteen significant digits hide binary noise: 0.1 + 0.2 reads 0.3.
QString plainDouble(double d)
{
    QString s = QString::number(d, 'g', 15);
    return s;
}

QString dateText(const QDate &d)
{
    return d.toString(u"yyyy-MM-dd"_s);
}

QString dateTimeText(const QDateTime &dt)
{
    // Midnight shows as the date alone, as the classic date-time text did.
    if (dt.time().msecsSinceStartOfDay() == 0)
        return dateText(dt.date());
    return dt.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// Accepts a year, month and day with separators, optionally followed by a time, or eight digits in
// a row such as 20240305. On failure *out is left as it was.
bool parseDateText(const QString &text, QDateTime *out)
{
    static const QRegularExpression separated(QStringLiteral(
        R"(^(\d{4})\s*[-/.年]\s*(\d{1,2})\s*[-/.月]\s*(\d{1,2})\s*日?(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?)?$)"));
    static const QRegularExpression compact(QStringLiteral(R"(^(\d{4})(\d{2})(\d{2})$)"));
    auto m = separated.match(text);
    if (!m.hasMatch())
        m = compact.match(text);
    if (!m.hasMatch())
        return false;
    // The patterns check only the digit counts; QDate refuses days that don't exist, such as
    // 2024-02-30.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return false;
    QTime time(0, 0);
    // Groups 4 to 7 are hour, minute, second and fraction. The compact pattern has three groups,
    // so its dates stay at midnight.
    if (m.lastCapturedIndex() >= 5 && !m.captured(4).isEmpty()) {
        int ms = 0;
        // The fraction is padded on the right because it is a decimal part: ".5" means 500 ms, not
        // 5.
        if (m.lastCapturedIndex() >= 7 && !m.captured(7).isEmpty())
            ms = m.captured(7).leftJustified(3, u'0').toInt();
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.lastCapturedIndex() >= 6 ? m.captured(6).toInt() : 0, ms);
        if (!time.isValid())
            return false;
    }
    *out = QDateTime(date, time);
    return true;
}

bool isTextType(int id)
{
    return valueKind(id) == ValueKind::Text;
}

bool isIntegerType(int id)
{
    return valueKind(id) == ValueKind::Integer;
}

bool isFloatType(int id)
{
    return valueKind(id) == ValueKind::Real;
}

// Names the field in messages. Of a label with '|' parts only the last is used, so "A|B" reads B.
// Without a field the result is empty and badValue picks its shorter wording.
QString describe(const FieldPrivate *f)
{
    if (!f)
        return {};
    const QString label = f->label.isEmpty() ? f->name : f->label;
    return label.section(u'|', -1);
}

QString badValue(const FieldPrivate *f, const QString &text, const QString &what)
{
    const QString who = describe(f);
    if (who.isEmpty())
        return QStringLiteral("“%1”不是有效的%2").arg(text, what);
    return QStringLiteral("%1的值“%2”不是有效的%3").arg(who, text, what);
}

// Typed numbers and text are treated differently: a Money or floating value with a fraction is
// rounded to a whole number, while text with a fraction is refused. *out is written only on
// success.
bool toInteger(const QVariant &in, qlonglong *out, QString *error, const FieldPrivate *f)
{
    const int id = in.metaType().id();
    if (isIntegerType(id)) {
        *out = in.toLongLong();
        return true;
    }
    if (id == QMetaType::Bool) {
        *out = in.toBool() ? 1 : 0;
        return true;
    }
    Money m;
    if (id == moneyTypeId()) {
        m = in.value<Money>();
    } else if (isFloatType(id)) {
        m = Money::fromDouble(in.toDouble());
    } else {
        const QString text = in.toString().trimmed();
        bool ok = false;
        // Plain digits are read directly, so large integers in text don't have to pass through
        // Money and its range.
        const qlonglong v = text.toLongLong(&ok);
        if (ok) {
            *out = v;
            return true;
        }
        const auto parsed = Money::parse(text);
        // Text may have decimals as long as they are zero: "12.00" equals its rounded value and
        // gives 12, "12.5" doesn't and is refused.
        if (!parsed || parsed->rounded(0) != *parsed) {
            if (error)
                *error = badValue(f, text, u"整数"_s);
            return false;
        }
        m = *parsed;
    }
    *out = m.rounded(0).raw() / Money::Scale;
    return true;
}

} // namespace

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Unknown: return u"Unknown"_s;
    case FieldType::String: return u"String"_s;
    case FieldType::Integer: return u"Integer"_s;
    case FieldType::LargeInt: return u"LargeInt"_s;
    case FieldType::Money: return u"Money"_s;
    case FieldType::Float: return u"Float"_s;
    case FieldType::Boolean: return u"Boolean"_s;
    case FieldType::Date: return u"Date"_s;
    case FieldType::DateTime: return u"DateTime"_s;
    }
    return {};
}

namespace {

// Declared ahead so that convertValue can wrap it. MoneyOverflow may leave this function, so call
// it through convertValue.
bool convertValueOf(FieldType type, const QVariant &in, QVariant *out, QString *error, const FieldPrivate *f);

} // namespace

// True with an invalid *out means the input held no value; false means it was refused, with the
// reason in *error unless that is null. f may be null; it supplies the name for messages and the
// texts for true and false. in and out must be different objects, as *out is cleared before in is
// read.
bool convertValue(FieldType type, const QVariant &in, QVariant *out, QString *error, const FieldPrivate *f)
{
    try {
        return convertValueOf(type, in, out, error, f);
    } catch (const MoneyOverflow &) {
        // A number no amount can hold (typed, pasted, or from a spin box): refused like any bad value.
        *out = QVariant();
        if (error) {
            const QString who = describe(f), text = in.toString().trimmed();
            *error = who.isEmpty() ? QStringLiteral("“%1”超出了金额的范围").arg(text)
                                   : QStringLiteral("%1的值“%2”超出了金额的范围").arg(who, text);
        }
        return false;
    }
}

namespace {

bool convertValueOf(FieldType type, const QVariant &in, QVariant *out, QString *error, const FieldPrivate *f)
{
    *out = QVariant();
    if (!in.isValid() || in.isNull())
        return true;
    const int id = in.metaType().id();
    // Text fields are left out because an empty string is a value of its own there.
    if (type != FieldType::String && type != FieldType::Unknown && isTextType(id) && in.toString().trimmed().isEmpty())
        return true; // an empty box means no value
    switch (type) {
    case FieldType::String:
    case FieldType::Unknown:
        if (id == moneyTypeId())
            *out = plainMoney(in.value<Money>());
        else if (id == QMetaType::QDate)
            *out = dateText(in.toDate());
        else if (id == QMetaType::QDateTime)
            *out = dateTimeText(in.toDateTime());
        else if (id == QMetaType::Bool)
            *out = in.toBool() ? (f ? f->trueText : u"True"_s) : (f ? f->falseText : u"False"_s);
        else if (isFloatType(id))
            *out = plainDouble(in.toDouble());
        else
            *out = in.toString();
        return true;
    case FieldType::Integer: {
        qlonglong v = 0;
        if (!toInteger(in, &v, error, f))
            return false;
        // The check is made on the 64-bit number, before narrowing: 3000000000 would otherwise
        // turn into a different int.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            if (error)
                *error = badValue(f, in.toString(), u"整数"_s);
            return false;
        }
        *out = int(v);
        return true;
    }
    case FieldType::LargeInt: {
        qlonglong v = 0;
        if (!toInteger(in, &v, error, f))
            return false;
        *out = v;
        return true;
    }
    case FieldType::Money: {
        Money m;
        if (id == moneyTypeId()) {
            m = in.value<Money>();
        } else if (isIntegerType(id)) {
            m = Money::fromYuan(in.toLongLong());
        } else if (isFloatType(id)) {
            const double d = in.toDouble();
            // NaN and infinity are refused here as bad values, before an amount is made from them.
            if (!std::isfinite(d)) {
                if (error)
                    *error = badValue(f, in.toString(), u"数值"_s);
                return false;
            }
            m = Money::fromDouble(d);
        } else if (id == QMetaType::Bool) {
            m = Money::fromYuan(in.toBool() ? 1 : 0);
        } else {
            const auto parsed = Money::parse(in.toString());
            if (!parsed) {
                if (error)
                    *error = badValue(f, in.toString().trimmed(), u"数值"_s);
                return false;
            }
            m = *parsed;
        }
        *out = QVariant::fromValue(m);
        return true;
    }
    case FieldType::Float: {
        if (id == moneyTypeId()) {
            *out = in.value<Money>().toDouble();
            return true;
        }
        if (isIntegerType(id) || isFloatType(id) || id == QMetaType::Bool) {
            *out = in.toDouble();
            return true;
        }
        QString text = in.toString().trimmed();
        text.remove(u',');
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok || !std::isfinite(d)) {
            if (error)
                *error = badValue(f, in.toString().trimmed(), u"数值"_s);
            return false;
        }
        *out = d;
        return true;
    }
    case FieldType::Boolean: {
        if (id == QMetaType::Bool) {
            *out = in.toBool();
            return true;
        }
        if (isIntegerType(id) || isFloatType(id)) {
            *out = in.toDouble() != 0;
            return true;
        }
        if (id == moneyTypeId()) {
            *out = !in.value<Money>().isZero();
            return true;
        }
        const QString text = in.toString().trimmed();
        // The field's own texts are tried before the general lists and must match exactly, so a
        // field whose true text is "N" reads "N" as true although the list below has it as false.
        if (f && text == f->trueText) {
            *out = true;
            return true;
        }
        if (f && text == f->falseText) {
            *out = false;
            return true;
        }
        static const QStringList yes{u"true"_s, u"t"_s, u"yes"_s, u"y"_s, u"1"_s, u"是"_s, u"-1"_s};
        static const QStringList no{u"false"_s, u"f"_s, u"no"_s, u"n"_s, u"0"_s, u"否"_s};
        if (yes.contains(text, Qt::CaseInsensitive)) {
            *out = true;
            return true;
        }
        if (no.contains(text, Qt::CaseInsensitive)) {
            *out = false;
            return true;
        }
        if (error)
            *error = badValue(f, text, u"逻辑值"_s);
        return false;
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        QDateTime dt;
        if (id == QMetaType::QDate) {
            const QDate d = in.toDate();
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        } else if (id == QMetaType::QDateTime) {
            dt = in.toDateTime();
        } else if (!parseDateText(in.toString().trimmed(), &dt)) {
            if (error)
                *error = badValue(f, in.toString().trimmed(), u"日期"_s);
            return false;
        }
        if (!dt.isValid()) {
            if (id == QMetaType::QDate || id == QMetaType::QDateTime)
                return true; // an invalid date is no date
            if (error)
                *error = badValue(f, in.toString().trimmed(), u"日期"_s);
            return false;
        }
        // Rebuilding from the date and time parts keeps the clock reading and drops any time zone
        // or UTC offset: 08:00 UTC becomes 08:00 local time, not a shifted hour.
        if (type == FieldType::Date)
            *out = dt.date();
        else
            *out = QDateTime(dt.date(), dt.time());
        return true;
    }
    }
    return false;
}

} // namespace

// Unlike convertValue this reports no error: text that isn't a number gives 0 in the Integer,
// LargeInt and Float branches, as Qt's conversions do. Null stays null for each type.
QVariant fromDatabase(FieldType type, const QVariant &raw)
{
    if (!raw.isValid() || raw.isNull())
        return {};
    switch (type) {
    case FieldType::String:
    case FieldType::Unknown:
        return raw.toString();
    case FieldType::Integer:
        return raw.toInt();
    case FieldType::LargeInt:
        return raw.toLongLong();
    case FieldType::Money:
        return QVariant::fromValue(Money::fromVariant(raw));
    case FieldType::Float:
        return raw.toDouble();
    case FieldType::Boolean:
        if (raw.metaType().id() == QMetaType::Bool)
            return raw.toBool();
        // Text needs its own test because toInt would read "t" and "true" as 0. Text other than
        // the three forms below is false.
        if (isTextType(raw.metaType().id())) {
            const QString t = raw.toString().trimmed();
            return t == u"1" || t.compare(u"t", Qt::CaseInsensitive) == 0 || t.compare(u"true", Qt::CaseInsensitive) == 0;
        }
        return raw.toInt() != 0;
    case FieldType::Date: {
        const QDate d = Database::readDate(raw);
        // An invalid date becomes a null variant, so later null checks treat it as no value.
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::DateTime: {
        const QDateTime dt = Database::readDateTime(raw);
        // Takes the date and time parts alone, as convertValueOf does, so both ways in give
        // date-times of the same kind.
        return dt.isValid() ? QVariant(QDateTime(dt.date(), dt.time())) : QVariant();
    }
    }
    return {};
}

// Orders two values of one field type. Null sorts before a value and equals another null. Only the
// sign of the result counts, since the string branch may return numbers other than -1 and 1. The
// Money branch reads amounts straight from the variants, so convert both sides first.
int compareValues(FieldType type, const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    // Compares instead of subtracting, because the difference of two 64-bit numbers can overflow.
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (type) {
    case FieldType::String:
    case FieldType::Unknown:
        return QString::compare(a.toString(), b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    case FieldType::Integer:
    case FieldType::LargeInt:
        return cmp(a.toLongLong(), b.toLongLong());
    case FieldType::Money:
        return cmp(a.value<Money>().raw(), b.value<Money>().raw());
    case FieldType::Float:
        return cmp(a.toDouble(), b.toDouble());
    case FieldType::Boolean:
        return cmp(int(a.toBool()), int(b.toBool()));
    case FieldType::Date:
        return cmp(a.toDate().toJulianDay(), b.toDate().toJulianDay());
    case FieldType::DateTime:
        return cmp(store::RecordStore::toInt64(FieldType::DateTime, a), store::RecordStore::toInt64(FieldType::DateTime, b));
    }
    return 0;
}

// Gives values of different types one text, so that equal keys match as strings. Integer 5, amount
// 5.00 and double 5.0 all give "n:5", and true gives "n:1". The prefix keeps kinds apart: the text
// "5" is "s:5" and doesn't match the number, nor does a date match a date-time. Null gives an
// empty string, while an empty text still gives "s:".
QString normalisedKey(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    const int id = v.metaType().id();
    if (id == moneyTypeId())
        return u"n:"_s + plainMoney(v.value<Money>());
    if (isIntegerType(id))
        return u"n:"_s + QString::number(v.toLongLong());
    // Going through Money gives doubles the same spelling as amounts; differences too small for
    // Money to hold are lost.
    if (isFloatType(id))
        return u"n:"_s + plainMoney(Money::fromDouble(v.toDouble()));
    if (id == QMetaType::Bool)
        return v.toBool() ? u"n:1"_s : u"n:0"_s;
    if (id == QMetaType::QDate)
        return u"d:"_s + QString::number(v.toDate().toJulianDay());
    if (id == QMetaType::QDateTime)
        return u"t:"_s + QString::number(store::RecordStore::toInt64(FieldType::DateTime, v));
    return u"s:"_s + v.toString();
}

// --- FieldPrivate

void FieldPrivate::copySettings(const FieldPrivate &o)
{
    // Copies what can be configured and leaves identity and state alone, such as name, kind,
    // dataset, index and bound. Nothing is announced to the dataset.
    persistent = o.persistent;
    typeForced = o.typeForced;
    // Type and size are taken over only when they were set explicitly on the other field;
    // otherwise this field keeps its own.
    if (typeForced)
        type = o.type;
    sizeForced = o.sizeForced;
    if (sizeForced)
        size = o.size;
    label = o.label;
    displayFormat = o.displayFormat;
    editFormat = o.editFormat;
    visible = o.visible;
    alignmentSet = o.alignmentSet;
    alignment = o.alignment;
    displayWidth = o.displayWidth;
    readOnly = o.readOnly;
    trueText = o.trueText;
    falseText = o.falseText;
    keyField = o.keyField;
    lookupDataSet = o.lookupDataSet;
    lookupKeyField = o.lookupKeyField;
    lookupResultField = o.lookupResultField;
    calculator = o.calculator;
}

// --- Field

Field::Field(DataSet *dataSet, const QString &name, Kind kind)
    : d(std::make_unique<FieldPrivate>())
{
    // The dataset is only referred to, not owned; the field owns nothing but its FieldPrivate.
    d->dataSet = dataSet;
    d->name = name;
    d->kind = kind;
}

// Defined here because unique_ptr needs the complete FieldPrivate to delete it.
Field::~Field() = default;

DataSet *Field::dataSet() const { return d->dataSet; }
QString Field::name() const { return d->name; }
Field::Kind Field::kind() const { return d->kind; }
FieldType Field::type() const { return d->type; }
int Field::index() const { return d->index; }
// Only data fields have to be bound; for the other kinds the flag isn't consulted.
bool Field::isBound() const { return d->kind != Kind::Data || d->bound; }
QString Field::originTable() const { return d->originTable; }
QString Field::originColumn() const { return d->originColumn; }
bool Field::isPosted() const { return d->posted; }
bool Field::isKey() const { return d->key; }
bool Field::isIdentity() const { return d->identity; }
int Field::size() const { return d->size; }

int Field::scale() const
{
    if (d->type == FieldType::Money)
        return d->scale >= 0 && d->scale <= 4 ? d->scale : 4;
    return d->scale;
}

// Marks the type as forced, which is what lets copySettings carry it over. A value already held is
// not converted here, and no change is announced, unlike in the setters that end in
// settingsChanged.
void Field::setDataType(FieldType type)
{
    d->type = type;
    d->typeForced = true;
    d->persistent = true;
}

void Field::setSize(int size)
{
    d->size = size;
    d->sizeForced = true;
    d->persistent = true;
}

QString Field::displayLabel() const { return d->label.isEmpty() ? d->name : d->label; }

// Called after the new setting is stored, so that whoever reacts to the change reads the new
// state. A field without a dataset or index stays silent, so it can be set up beforehand without
// notifications. Setting the same value again still announces a change.
void FieldPrivate::settingsChanged()
{
    persistent = true;
    if (dataSet && index >= 0)
        dataSet->d->emitFieldsChanged();
}

void Field::setDisplayLabel(const QString &label)
{
    d->label = label;
    d->settingsChanged();
}

QString Field::displayFormat() const { return d->displayFormat; }

void Field::setDisplayFormat(const QString &format)
{
    d->displayFormat = format;
    d->settingsChanged();
}

QString Field::editFormat() const { return d->editFormat; }

void Field::setEditFormat(const QString &format)
{
    d->editFormat = format;
    d->settingsChanged();
}

bool Field::isVisible() const { return d->visible; }

void Field::setVisible(bool visible)
{
    d->visible = visible;
    d->settingsChanged();
}

// An alignment set explicitly wins. Otherwise it follows the current type on each call, so numbers
// move to the right once the type is known.
Qt::Alignment Field::alignment() const
{
    if (d->alignmentSet)
        return d->alignment;
    switch (d->type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Money:
    case FieldType::Float:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

void Field::setAlignment(Qt::Alignment alignment)
{
    d->alignment = alignment;
    d->alignmentSet = true;
    d->settingsChanged();
}

int Field::displayWidth() const { return d->displayWidth; }

void Field::setDisplayWidth(int characters)
{
    d->displayWidth = characters;
    d->settingsChanged();
}

// A calculated field stays read-only whatever setReadOnly was given.
bool Field::isReadOnly() const { return d->readOnly || d->kind == Kind::Calculated; }

void Field::setReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
    d->settingsChanged();
}

QString Field::displayValues() const { return d->trueText + u';' + d->falseText; }

// Takes "true text;false text". Without a semicolon the false text becomes empty, and anything
// after a second one is dropped. The texts also steer input, as convertValueOf matches typed text
// against them.
void Field::setDisplayValues(const QString &trueAndFalse)
{
    d->trueText = trueAndFalse.section(u';', 0, 0);
    d->falseText = trueAndFalse.section(u';', 1, 1);
    d->settingsChanged();
}

// A field with no dataset or index reads as null, so the typed readers below return their defaults
// for it.
QVariant Field::value() const
{
    if (!d->dataSet || d->index < 0)
        return {};
    return d->dataSet->d->currentValue(d->index);
}

// Without a dataset there is nowhere to report to, so the result is just false; a field missing
// from its dataset is reported through the dataset's fail.
bool Field::setValue(const QVariant &value)
{
    if (!d->dataSet)
        return false;
    if (d->index < 0)
        return d->dataSet->d->fail(QStringLiteral("字段“%1”不存在").arg(d->name));
    return d->dataSet->d->setFieldValue(d->index, value);
}

bool Field::isNull() const
{
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    QVariant s;
    convertValue(FieldType::String, v, &s, nullptr, d.get());
    return s.toString();
}

int Field::asInteger() const
{
    return int(asLargeInt());
}

qlonglong Field::asLargeInt() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return 0;
    QVariant out;
    // Reached for text such as "12.5", which the integer conversion refuses. Read as Money and
    // rounded it gives 13; text that is no number at all gives 0.
    if (!convertValue(FieldType::LargeInt, v, &out, nullptr, d.get())) {
        // Fractions are rounded half away from zero rather than refused when read.
        QVariant m;
        if (convertValue(FieldType::Money, v, &m, nullptr, d.get()))
            return m.value<Money>().rounded(0).raw() / Money::Scale;
        return 0;
    }
    return out.toLongLong();
}

Money Field::asMoney() const
{
    const QVariant v = value();
    QVariant out;
    // Both tests are needed: conversion fails on bad text, but succeeds with an invalid result for
    // null or blank text. The caller gets a default amount in either case, and the readers below
    // work the same way.
    if (!convertValue(FieldType::Money, v, &out, nullptr, d.get()) || !out.isValid())
        return {};
    return out.value<Money>();
}

double Field::asFloat() const
{
    const QVariant v = value();
    QVariant out;
    if (!convertValue(FieldType::Float, v, &out, nullptr, d.get()) || !out.isValid())
        return 0;
    return out.toDouble();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    QVariant out;
    if (!convertValue(FieldType::Boolean, v, &out, nullptr, d.get()) || !out.isValid())
        return false;
    return out.toBool();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    QVariant out;
    if (!convertValue(FieldType::Date, v, &out, nullptr, d.get()) || !out.isValid())
        return {};
    return out.toDate();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    QVariant out;
    if (!convertValue(FieldType::DateTime, v, &out, nullptr, d.get()) || !out.isValid())
        return {};
    return out.toDateTime();
}

QString Field::displayText() const { return formatValue(value(), false); }
QString Field::editText() const { return formatValue(value(), true); }

bool Field::setText(const QString &text)
{
    return setValue(text);
}

// Formats any value handed in, not just the current one, by the field's type and not the
// variant's. Null gives empty text. String, Unknown and Boolean fields ignore the pattern.
QString Field::formatValue(const QVariant &v, bool forEditing) const
{
    if (!v.isValid() || v.isNull())
        return {};
    const QString format = forEditing ? d->editFormat : d->displayFormat;
    switch (d->type) {
    case FieldType::String:
    case FieldType::Unknown:
        return v.toString();
    case FieldType::Integer:
    case FieldType::LargeInt:
        if (format.isEmpty())
            return QString::number(v.toLongLong());
        return formatFloat(format, qlonglong(v.toLongLong()));
    case FieldType::Money: {
        // Accepts a value that isn't stored as Money yet, so a raw number can be formatted as an
        // amount too.
        const Money m = v.metaType().id() == moneyTypeId() ? v.value<Money>() : Money::fromVariant(v);
        if (format.isEmpty())
            return plainMoney(m);
        return formatFloat(format, m);
    }
    case FieldType::Float:
        if (format.isEmpty())
            return plainDouble(v.toDouble());
        return formatFloat(format, v.toDouble());
    case FieldType::Boolean:
        return v.toBool() ? d->trueText : d->falseText;
    case FieldType::Date: {
        // A date-time shown in a date field loses its time part.
        const QDate date = v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        if (format.isEmpty())
            return dateText(date);
        return formatDateTime(format, QDateTime(date, QTime(0, 0)));
    }
    case FieldType::DateTime: {
        // A bare date is given midnight, which dateTimeText then shows as the date alone.
        const QDateTime dt = v.metaType().id() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        if (format.isEmpty())
            return dateTimeText(dt);
        return formatDateTime(format, dt);
    }
    }
    return v.toString();
}

// Converts without storing anything. A given name replaces the field's label in messages, which
// suits a value that the user knows under another caption.
bool Field::convert(const QVariant &in, QVariant *out, QString *error, const QString &name) const
{
    if (name.isEmpty())
        return convertValue(d->type, in, out, error, d.get());
    // Renamed for the message alone: the field itself keeps its label.
    FieldPrivate named;
    named.name = name;
    named.trueText = d->trueText;
    named.falseText = d->falseText;
    return convertValue(d->type, in, out, error, &named);
}

QString Field::lookupKeyFieldOfRecord() const { return d->keyField; }
DataSet *Field::lookupDataSet() const { return d->lookupDataSet; }
QString Field::lookupKeyField() const { return d->lookupKeyField; }
QString Field::lookupResultField() const { return d->lookupResultField; }

} // namespace tapbill
