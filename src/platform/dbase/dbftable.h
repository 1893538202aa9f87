#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace tapbill {

// One field of a dBase table as its header declares it.
struct DbfField
{
    QString name;
    char type = 'C'; // C character, N numeric, F float, D date, L logical
    int width = 0;   // bytes in the record
    int decimals = 0;
};

// A dBase III table, as the handheld terminals exchange it. Text is GBK in the file and QString here;
// a text longer than its field is cut after the last whole character that fits (a two-byte character
// is never split) and padded with blanks. A number that does not fit its field, a date or logical that
// is not one, or a field name the table does not have refuses the whole write: nothing of the record
// is changed, and errorText() says why.
//
// Values read: C as QString (trailing blanks dropped), N/F as qint64 without decimals or double with
// them, D as QDate, L as bool; a blank field reads as a null QVariant, and so do the empty values of
// other writers: a number of asterisks only, a date of eight zeros, a logical '?'. Zero bytes count as
// blanks around a number. Values written: null or an invalid QVariant leaves the field blank.
//
// Only files named *.dbf are opened or made. A file that cannot be read as its header claims (a record
// count the file's size does not hold, a header too short for its field list, a record length other
// than the fields' widths, a record that does not begin with its deletion mark or holds in a number,
// date or logical field what none can be, eight digits that name no day) is refused when opened,
// with the file, and the record and field at fault, named in errorText(); what other writers leave
// after the field list or after the records is read past.
//
// Records marked deleted stay in the file but are invisible to visibleRecords(); pack() rewrites the
// file without them.
class DbfTable
{
public:
    enum class Mode {
        Read,      // shared read: other readers may hold the file too
        Write,     // shared write
        Exclusive, // nobody else may hold the file (a window that rewrites it)
    };

    DbfTable();
    ~DbfTable();
    DbfTable(const DbfTable &) = delete;
    DbfTable &operator=(const DbfTable &) = delete;

    // Creates an empty table (dBase III, code page 936 marked in the header). An existing file is
    // replaced. False with errorText() when a field is not one dBase can hold.
    static bool create(const QString &path, const QList<DbfField> &fields, QString *error = nullptr);

    bool open(const QString &path, Mode mode = Mode::Read);
    void close();
    bool isOpen() const;
    QString path() const;
    QString errorText() const { return m_error; }
    // The last open() failed because another program holds the file.
    bool heldElsewhere() const { return m_heldElsewhere; }

    const QList<DbfField> &fields() const;
    // The field's position, by name without regard to case; -1 when the table has none of that name.
    int fieldIndex(const QString &name) const;
    // The code page marked in the header (936 for GBK), 0 when none is.
    int codePage() const;

    // Records in the file, deleted ones included.
    int recordCount() const;
    bool isDeleted(int record) const;
    // The records not marked deleted, in file order.
    QList<int> visibleRecords() const;

    QVariant value(int record, int field) const;
    QVariant value(int record, const QString &field) const;
    // Every field of the record by its name as the header spells it.
    QVariantMap record(int record) const;

    // Changes the named fields of a record in place.
    bool update(int record, const QVariantMap &values);
    // Appends a record with the named fields (the others blank); returns its number or -1.
    int append(const QVariantMap &values);
    bool markDeleted(int record, bool deleted = true);
    // Marks every record deleted.
    bool markAllDeleted();
    // Rewrites the file without its deleted records (written aside, then put in place). Needs the
    // table opened for writing; it stays open.
    bool pack();

    // The bytes `value` takes in a field of this kind, or an error. Exposed for the writers that check
    // a whole batch before they touch a file.
    static bool encode(const DbfField &field, const QVariant &value, QByteArray *bytes, QString *error);

private:
    bool fail(const QString &text) const;
    bool checkRecord(int record) const;
    bool buildRecord(QByteArray &bytes, const QVariantMap &values);

    struct Private;
    std::unique_ptr<Private> d;
    mutable QString m_error;
    bool m_heldElsewhere = false;
};

} // namespace tapbill
