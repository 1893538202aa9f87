#pragma once

// Internal to the data layer: the state behind DataSet and Field.

#include "platform/data/dataset.h"
#include "platform/data/recordstore_p.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace tapbill {

class Database;
struct TableMeta;
struct ColumnMeta;
class FilterProgram;

struct FieldPrivate
{
    DataSet *dataSet = nullptr;
    QString name;
    Field::Kind kind = Field::Kind::Data;
    int index = -1;
    int column = -1; // store column of a bound data field
    bool persistent = false;
    bool bound = false;

    FieldType type = FieldType::Unknown;
    bool typeForced = false;
    int size = 0;
    bool sizeForced = false;
    int scale = -1;

    QString originTable;
    QString originColumn;
    bool posted = false;
    bool key = false;
    bool identity = false;

    QString label;
    QString displayFormat;
    QString editFormat;
    bool visible = true;
    bool alignmentSet = false;
    Qt::Alignment alignment;
    int displayWidth = 0;
    bool readOnly = false;
    QString trueText = QStringLiteral("True");
    QString falseText = QStringLiteral("False");

    QString keyField;
    QPointer<DataSet> lookupDataSet;
    QString lookupKeyField;
    QString lookupResultField;
    DataSet::Calculator calculator;

    // Copies the settings (not the binding) of another field.
    void copySettings(const FieldPrivate &o);
    // A setting changed: keep the field across statements and tell the views.
    void settingsChanged();
};

// A row changed in batch mode and not yet written.
struct PendingRow
{
    enum Status { Modified, Inserted, Deleted };
    Status status = Modified;
    std::vector<QVariant> original; // data field values as loaded (Modified, Deleted)
    std::vector<quint64> changed;   // per field: sequence of its last change (0 = unchanged)
};

struct SortKey
{
    int field = -1;
    bool descending = false;
};

// A column of a result, with its origin when it is a plain column of a table.
struct ResultColumn
{
    QString name;
    QString table;  // origin table, empty for expressions
    QString column; // origin column
    const ColumnMeta *meta = nullptr;
    FieldType driverType = FieldType::Unknown;
    int driverScale = -1;
};

// What running a data set's statement needs, taken from the data set on the interface thread so that
// the statement can run on any thread.
struct FetchRequest
{
    QString sql;
    QHash<QString, QVariant> params;        // lower-case name → value
    QString updateTable;                    // set by the window: its shape is looked up too
    QHash<QString, FieldType> forcedTypes;  // lower-case field name → type the window set
};

// A statement's rows read into a store, ready for a data set to hold.
struct FetchedRows
{
    std::vector<ResultColumn> columns;
    std::shared_ptr<store::RecordStore> store;
    bool parsed = false;  // the select list was understood
    QString singleTable;  // the one table of a plain single-table statement
};

// Runs the statement on `db` and reads every row, typed as the data set will type its fields. Works on
// any thread with a connection of that thread. `onRows`, when given, hears the rows read so far now and
// then; answering false stops the reading (the answer is then false). On failure the reason is in
// db.error().
bool fetchRows(Database &db, const FetchRequest &request, FetchedRows *out,
               const std::function<bool(qint64 rows)> &onRows = {});

// The request that reads the rows of a procedure registered with its statement form, when it has one
// and these parameters make it; after fetchRows, asProcedureRows() makes the rows look as the
// procedure's own answer would (columns typed as it types them, bound to no table).
bool procedureStatementRequest(const QString &procedure, const ProcParams &params, Database::Kind kind,
                               FetchRequest *out);
void asProcedureRows(const FetchRequest &request, FetchedRows *rows);

struct LookupIndex
{
    quint64 stamp = 0;
    QHash<QString, int> rows; // normalised key → store row
};

struct DataSetPrivate
{
    explicit DataSetPrivate(DataSet *q);
    ~DataSetPrivate();

    DataSet *q;
    QPointer<Database> db;
    QString sql;
    QHash<QString, QVariant> params; // lower-case name → value
    QStringList paramOrder;          // names as first given

    enum class Source { Query, Procedure, Result };
    Source source = Source::Query;
    QString procName;
    ProcParams procParams;
    ProcResult result;

    DataSet::State state = DataSet::State::Inactive;
    QString error;
    QString errorCode;

    QString updateTableSet;
    QStringList keyFieldsSet;
    QVariantMap postGuard;
    bool readOnly = false;
    bool batch = false;
    bool shared = false;

    QString sqlTable;       // the one table of a plain single-table statement
    bool sqlParsed = false; // the statement's select list was understood
    QString updateTable;    // effective
    const TableMeta *updateMeta = nullptr;
    std::vector<int> keyFields; // field indexes

    std::vector<std::unique_ptr<Field>> fields;
    QHash<QString, int> fieldByName; // lower-case name → index
    std::unique_ptr<Field> inertField;

    std::shared_ptr<store::RecordStore> store;
    std::vector<int> base;  // live rows in natural order
    std::vector<int> order; // visible rows
    int pos = -1;
    bool bof = true;
    bool eof = true;
    quint64 generation = 0;
    quint64 stamp = 0; // changes whenever stored values change (lookup indexes follow it)

    // editing
    std::vector<QVariant> buffer;
    std::vector<quint64> changed;
    quint64 sequence = 0;
    bool modified = false;
    int insertRow = -1;       // store row of the unposted new row
    int rowBeforeInsert = -1; // store row current before it
    // While commitEditors() asks the editors: whether one has refused its text.
    bool askingEditors = false;
    bool editorRefused = false;
    QHash<int, PendingRow> pending;

    // filter and sort
    QString filterText;
    bool filtered = false;
    std::unique_ptr<FilterProgram> filterProgram;
    QString sortText;
    std::vector<SortKey> sortKeys;

    int disableCount = 0;

    // hooks
    DataSet::Handler afterOpen, afterClose, onNewRecord, afterInsert, afterEdit, afterPost, afterCancel,
        afterDelete, afterScroll;
    DataSet::Check beforeInsert, beforeEdit, beforePost, beforeCancel, beforeDelete;
    QHash<QString, DataSet::FieldHandler> fieldHandlers; // lower-case field name
    QHash<QString, bool> firing;                         // handlers running now (no re-entry)

    mutable QHash<QString, LookupIndex> lookupIndexes; // this data set as a lookup source

    // --- helpers
    Database *database() const;
    bool fail(const QString &text, const QString &code = {});
    void takeDbError();
    bool isEditing() const { return state == DataSet::State::Edit || state == DataSet::State::Insert; }
    bool quiet() const { return disableCount > 0; }
    int currentStoreRow() const { return pos >= 0 && pos < int(order.size()) ? order[size_t(pos)] : -1; }
    store::RecordStore &mutableStore();
    Field *fieldAt(int i) const { return i >= 0 && i < int(fields.size()) ? fields[size_t(i)].get() : nullptr; }
    FieldPrivate *fp(int i) const { return fields[size_t(i)]->d.get(); }
    static FieldPrivate *of(const Field *f) { return f->d.get(); }
    int indexOf(const QString &name) const;
    void reindexFields();
    Field *newField(const QString &name, Field::Kind kind);

    // values
    QVariant storedValue(int storeRow, int field) const; // ignores the edit buffer
    QVariant rowValue(int row, int field) const;         // visible row, edit buffer for the current one
    QVariant currentValue(int field) const;
    QVariant lookupValue(const FieldPrivate &f, const QVariant &key) const;
    QVariant lookupKeyFor(const FieldPrivate &f, const QVariant &result) const;
    int lookupRow(const QString &keyField, const QVariant &key) const; // this data set as a source
    std::vector<QVariant> storedRow(int storeRow) const;
    void writeRow(int storeRow, const std::vector<QVariant> &values);
    bool setFieldValue(int field, const QVariant &value);

    // open
    bool openQuery();
    FetchRequest fetchRequest() const;
    // Holds rows read by fetchRows() for this data set's statement, as open() does.
    void installRows(FetchedRows &rows);
    void bindFields(const std::vector<ResultColumn> &columns);
    std::vector<FieldType> storeTypes(size_t columns) const;
    bool openRows(const ProcResult &rows);
    void finishOpen();
    void deriveUpdateTarget(bool parsed);

    // cursor
    void setState(DataSet::State s);
    // After the filter or the sort changed: rebuilds the visible rows and stays on
    // the current record when it is still visible, else goes to the first.
    void reorderKeepingCurrent();
    bool moveTo(int newPos, bool toFirst, bool toLast, bool forceScrollHook);
    void afterCursorChange(int oldPos, int oldStoreRow, bool scrollHook);
    void rebuildOrder();
    int rowOf(int storeRow) const;
    void dropInsertRow();

    // posting (dataset_post.cpp)
    // The connection to post on; nullptr (with the reason in `error`) when there is none or its
    // embedded file has gone.
    Database *writableDatabase();
    bool checkWritable(const std::vector<QVariant> &values, const std::vector<quint64> *changed);
    void roundForStorage(std::vector<QVariant> &values) const;
    bool writeInsert(std::vector<QVariant> &values);
    bool writeUpdate(const std::vector<QVariant> &original, std::vector<QVariant> &values,
                     const std::vector<quint64> &changed);
    bool writeDelete(const std::vector<QVariant> &original);
    // Reads the row of the update table by its key again into the stored row.
    enum class ReadBack { Read, Gone, Failed };
    ReadBack readBack(int storeRow);
    // Takes list row `row` (stored as `storeRow`) out of the list, leaving the database alone.
    void removeFromList(int row, int storeRow);

    // filter, sort, locate (dataset_filter.cpp)
    bool compileSort(const QString &order, std::vector<SortKey> *keys);
    void sortOrder();
    int find(const QStringList &names, const QVariantList &values, DataSet::LocateOptions options) const;

    // signals
    void emitReset();
    void emitCurrent(int row, int previous);
    void emitFieldChanged(int field);
    void emitRecordChanged();
    void emitRowsInserted(int row, int count);
    void emitRowsRemoved(int row, int count);
    void emitRowsChanged(int first, int last);
    void emitFieldsChanged();
};

// Field values for equality and ordering in filters, sorting, locate and lookups.
int compareValues(FieldType type, const QVariant &a, const QVariant &b, bool caseInsensitive = true);
QString normalisedKey(const QVariant &canonical);
bool convertValue(FieldType type, const QVariant &in, QVariant *out, QString *error, const FieldPrivate *field = nullptr);
// A value read from the database (driver form) in the canonical form of the field type.
QVariant fromDatabase(FieldType type, const QVariant &raw);

} // namespace tapbill
