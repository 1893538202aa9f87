#pragma once

#include "platform/data/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace tapbill {

class DataSet;
struct FieldPrivate;

// The kinds of values a field holds. Each kind has one canonical QVariant form:
//   String → QString, Integer → int, LargeInt → qlonglong, Money → tapbill::Money,
//   Float → double, Boolean → bool, Date → QDate, DateTime → QDateTime.
// A null value is an invalid QVariant.
enum class FieldType {
    Unknown,  // read as text
    String,
    Integer,  // SMALLINT, INTEGER
    LargeInt, // BIGINT, identity keys
    Money,    // NUMERIC with up to four decimals: amounts (2) and prices (4); exact
    Float,    // double precision, and NUMERIC with more than four decimals
    Boolean,  // SMALLINT 0/1 declared Boolean
    Date,
    DateTime,
};

// One column of a DataSet: its type and origin, how it is shown, and its value in the current record.
//
// Fields belong to their data set and live as long as it does, as long as the statement keeps a column
// of that name (a reopen with the same statement keeps every Field pointer valid). A field declared
// before opening (DataSet::declareField) or configured through a setter is kept even when a later
// statement lacks its column; it then reads as null (isBound() is false) until a statement brings the
// column back.
//
// Value access reads the data set's current record (the edit buffer while editing). Setting a value
// needs the data set in edit or insert state; it converts the value to the field's type (text is
// parsed as an editor would) and answers false with DataSet::lastError() set when it cannot.
class Field
{
public:
    enum class Kind {
        Data,       // a column of the statement
        Lookup,     // a value taken from another data set by key
        Calculated, // computed from the record by a function
    };

    ~Field();
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    DataSet *dataSet() const;
    QString name() const;
    Kind kind() const;
    FieldType type() const;
    int index() const;    // position in DataSet::fields()
    bool isBound() const; // data fields: the open statement has this column

    // --- where the column comes from and whether posting writes it
    QString originTable() const;  // base table of a plain column reference; empty for expressions
    QString originColumn() const; // column in that table (`dj` of `price as dj` → "price")
    bool isPosted() const;        // written back when a row is posted (a column of the update table)
    bool isKey() const;           // one of the key fields used to find the row when posting
    bool isIdentity() const;      // filled by the database on insert and read back

    // --- declared shape
    int size() const;  // declared width of text (0 = unbounded or unknown): the editors' max length
    int scale() const; // declared decimals of Money fields (2 amounts, 4 prices); 4 when unknown
    // Forces the type before open (for expressions whose type the driver reports badly, e.g. sums).
    void setDataType(FieldType type);
    void setSize(int size);

    // --- presentation
    QString displayLabel() const; // the field name unless set; "|" separates two title lines
    void setDisplayLabel(const QString &label);
    // FormatFloat-style pattern for numbers ("0.00", "#,##0.00", ".0.00"; see formatFloat()) or a
    // FormatDateTime-style pattern for dates ("yyyy-mm-dd hh:nn:ss"; m after h is minutes). Empty:
    // the plain form (numbers with no trailing zeros, dates "yyyy-MM-dd", times only when not
    // midnight).
    QString displayFormat() const;
    void setDisplayFormat(const QString &format);
    QString editFormat() const; // the text an editor starts from while editing; empty: plain form
    void setEditFormat(const QString &format);
    bool isVisible() const;
    void setVisible(bool visible);
    Qt::Alignment alignment() const; // numbers right, everything else left unless set
    void setAlignment(Qt::Alignment alignment);
    int displayWidth() const; // width in characters a grid gives the column (0: the grid decides)
    void setDisplayWidth(int characters);
    bool isReadOnly() const; // editors and the model refuse changes (calculated fields always)
    void setReadOnly(bool readOnly);
    // Texts of true and false for Boolean fields, as "True;False" (the default).
    QString displayValues() const;
    void setDisplayValues(const QString &trueAndFalse);

    // --- the value in the current record
    QVariant value() const; // canonical form (see FieldType), invalid when null
    bool setValue(const QVariant &value);
    bool isNull() const;
    bool clear() { return setValue(QVariant()); }

    QString asString() const; // plain text: numbers without format, dates "yyyy-MM-dd"
    int asInteger() const;    // 0 when null
    qlonglong asLargeInt() const;
    Money asMoney() const;
    double asFloat() const;
    bool asBoolean() const;
    QDate asDate() const;
    QDateTime asDateTime() const;

    QString displayText() const; // with the display format: what grids and labels show
    QString editText() const;    // with the edit format: what an editor starts from
    // Parses typed text for the field's type (empty text → null) and sets it.
    bool setText(const QString &text);

    // Formats any value of this field's type as displayText()/editText() would.
    QString formatValue(const QVariant &value, bool forEditing = false) const;
    // Converts a value to this field's canonical form; false (with *error set) when it cannot. The
    // error names the field `name` when one is given, else by its display label.
    bool convert(const QVariant &in, QVariant *out, QString *error = nullptr, const QString &name = {}) const;

    // --- lookup fields: the value of `lookupResultField` in the row of `lookupDataSet` whose
    // `lookupKeyField` equals this record's `keyField`
    QString lookupKeyFieldOfRecord() const; // keyField
    DataSet *lookupDataSet() const;
    QString lookupKeyField() const;
    QString lookupResultField() const;

private:
    friend class DataSet;
    friend struct DataSetPrivate;
    Field(DataSet *dataSet, const QString &name, Kind kind);
    std::unique_ptr<FieldPrivate> d;
};

// Texts of field types for messages and debugging.
QString fieldTypeName(FieldType type);

} // namespace tapbill
