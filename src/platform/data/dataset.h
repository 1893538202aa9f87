#pragma once

#include "platform/data/field.h"
#include "platform/data/procedure_registry.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace tapbill {

class Database;
struct DataSetPrivate;

// A statement's rows held in memory with a current record, as the office windows work with them.
//
// Statement and parameters
//   setSql() takes a statement with `:name` parameters; setParam() gives them values, which are kept
//   across close/open and across statement changes (a value whose name the statement lacks is simply
//   not bound). Changing the statement closes the data set. open() runs it on database() (default
//   Database::current() at the time of opening), reads every row into memory (a client-side static
//   cursor) and stands on the first row. Failures answer false with lastError() holding the
//   database's own text; the data set stays closed.
//
// Records and navigation
//   Record numbers are 1-based positions among the visible rows (after filter and sort); recNo() is 0
//   when there are none. setRecNo() with a number outside 1..recordCount() leaves the cursor where it is
//   and answers false. bof()/eof() follow the classic rules: first() sets bof, last() sets eof, next()
//   on the last row sets eof without moving, prior() on the first sets bof; any other move clears both.
//   Moving while a row is being edited first posts it when something was changed (and stays when that
//   post fails), or cancels it when nothing was.
//
// Fields
//   One Field per column, typed from the table's declared types (SchemaRegistry first, then the
//   database catalog), never from the driver's guess: NUMERIC(p,2) and NUMERIC(p,4) are Money, a
//   SMALLINT declared Boolean is Boolean, dates are dates on both databases. Columns that are
//   expressions take the type the driver reports (setDataType() before open overrides it). Field
//   names are matched without regard to case (PostgreSQL folds aliases to lower case); a duplicate
//   output name gets "_1", "_2" appended. Lookup and calculated fields come after the data fields.
//
// Editing and posting
//   edit()/append()/insert() start editing (edit() on an empty data set inserts, as the classic
//   platform did); post() writes the row, cancel() drops the changes, deleteRecord() removes the
//   current row. Posting writes to the update table by key with bound INSERT/UPDATE/DELETE: the
//   update table and key fields are derived from a plain single-table SELECT and the table's primary
//   key, or set with setUpdateTable()/setKeyFields(). Only fields whose origin is a column of the
//   update table are written (expressions, joined columns, lookups never are), through aliases
//   (`select dm as dh ...` posts `dh` to `dm`); an UPDATE writes only the changed columns and finds the
//   row by its key as loaded, so a changed key is written correctly. A row changed at another
//   workstation is never overwritten: the UPDATE also asks that each changed column still holds what
//   was read (or already holds what is written), and a DELETE that the whole row is still as read;
//   when no row matches, the post fails with "此记录已被其他用户修改或删除，请刷新后重试！" and nothing
//   is lost. Columns changed only elsewhere are not compared (two operators may change different
//   columns of one row) and come back with the UPDATE, so the record shows what the row holds now.
//   Money is compared as stored (to four decimals), dates by the day, moments to the second, NULL
//   with NULL. An INSERT writes the non-null
//   fields and reads the whole row back (identity keys, database defaults). Before writing, values with
//   more decimals than their column are rounded half away from zero and text longer than its declared
//   width is refused with a message. A post the database refuses leaves the row in edit or insert
//   state with its values and answers false with the database's reason in lastError().
//
// Batch mode
//   With setBatchMode(true) post() and deleteRecord() change only the memory copy; applyUpdates()
//   writes every pending change in one transaction (all or nothing; on failure the changes stay
//   pending) and cancelUpdates() restores the rows as loaded. A batch data set whose updates are never
//   applied serves as an in-memory scratch table.
//
// Filter and sort (client side)
//   setFilter() takes an expression and setFiltered() switches it on or off; the two are kept apart.
//   Grammar: comparisons `field op value` with = <> != >= <= > <, `like` (with * or % as wildcards),
//   `not like`, `is null`, `is not null`; joined with and/or (and binds tighter), `not`, parentheses.
//   Values are quoted texts ('' for a quote), bare numbers or null; they are compared by the field's
//   type (numbers as numbers, dates as dates; texts without regard to case). An expression that cannot
//   be parsed answers false with the reason in lastError() and leaves the previous filter in force.
//   setSort("code, cyear desc") orders the visible rows by one or more fields (stable; nulls first;
//   texts in GBK order without regard to case, which puts Chinese in pinyin order as the office
//   database did). Both keep the current record when it stays visible, else go to the first.
//
// Hooks and signals
//   Hooks are plain functions for the windows' rules (one per kind; setting one replaces the last).
//   Check hooks answer false to stop the action (they may call setError() with the reason). Field
//   change handlers fire on every assignment of the field while editing. Signals tell views what
//   changed; while controls are disabled (disableControls(), counted) no view signal is sent and
//   enableControls() sends one reset() at the end. Hooks run regardless.
//
// Everything runs on the user-interface thread; BackgroundOpen reads the rows on a worker thread and
// hands them over there.
class DataSet : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    enum LocateOption {
        NoLocateOptions = 0x0,
        CaseInsensitive = 0x1, // texts compared without regard to case
        PartialKey = 0x2,      // a text matches when it starts with the value
    };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    // A position that survives sorting and filtering; invalid after close or reopen.
    struct Bookmark
    {
        int row = -1;
        quint64 generation = 0;
        bool isValid() const { return row >= 0; }
    };

    using Handler = std::function<void(DataSet &)>;
    using Check = std::function<bool(DataSet &)>;
    using FieldHandler = std::function<void(Field &)>;
    // Value of a calculated field for visible row `row` (use dataSet.valueAt(row, ...)).
    using Calculator = std::function<QVariant(const DataSet &dataSet, int row)>;

    explicit DataSet(QObject *parent = nullptr);
    explicit DataSet(const QString &sql, QObject *parent = nullptr);
    ~DataSet() override;

    // --- connection
    void setDatabase(Database *db); // nullptr: Database::current() at the time of use
    Database *database() const;

    // --- statement and parameters
    QString sql() const;
    void setSql(const QString &sql); // closes the data set when the text changes
    QStringList paramNames() const;  // the `:name` parameters of the statement, in order
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    QVariantMap params() const;
    void clearParams();

    // --- open and close
    bool open();
    void close(); // cancels an unposted row and drops pending batch changes
    bool reopen();
    bool isActive() const;
    State state() const;
    bool isEditing() const; // edit or insert
    // Calls a procedure of ProcedureRegistry and holds its rows, typed from the values; reopen() calls
    // it again with the same parameters. Nothing is ever written back: rows edited, added or deleted
    // here (windows recompute columns of such lists) change only the memory copy.
    bool openProcedure(const QString &name, const ProcParams &params = {});
    // Holds the given rows as openProcedure() does.
    bool openResult(const ProcResult &result);

    QString lastError() const;
    QString lastErrorCode() const; // SQLSTATE on PostgreSQL, result code on SQLite
    void setError(const QString &text);
    void clearError();

    // --- where posts go
    void setUpdateTable(const QString &table); // empty: derived from a plain single-table statement
    QString updateTable() const;               // effective (after open)
    // Field names (or column names of the update table) that find a row; empty: the primary key.
    void setKeyFields(const QStringList &fields);
    QStringList keyFields() const; // effective field names (after open)
    // Columns of the update table that the stored row must also hold for an UPDATE or DELETE to
    // apply (a bill still unpaid: {"yjbz", "0"}); otherwise the post fails as for a row changed
    // elsewhere. Empty: none.
    void setPostGuard(const QVariantMap &columnValues);
    QVariantMap postGuard() const;
    void setReadOnly(bool readOnly); // refuses edit, insert and delete
    bool isReadOnly() const;
    void setBatchMode(bool batch);
    bool isBatchMode() const;
    // A list that several windows show at the same time (the data module's lists). A window that
    // narrows such a list for itself does so on a clone(), which is never shared itself.
    void setShared(bool shared);
    bool isShared() const;

    // --- fields
    int fieldCount() const;
    Field *field(int index) const;
    Field *field(const QString &name) const; // without regard to case; nullptr when absent
    // As field(), but never null: an absent name gives an inert field that reads null, refuses
    // writes and sets lastError() (so chained calls in window code do not crash).
    Field &fieldByName(const QString &name) const;
    int fieldIndex(const QString &name) const; // -1 when absent
    QList<Field *> fields() const;
    QStringList fieldNames() const;
    // The field of that name, created when absent so that it can be set up before open (type,
    // formats, labels); it stays across statement changes.
    Field *declareField(const QString &name);
    // A display value taken from another data set: for each record, the `lookupResultField` of the
    // row of `lookupDataSet` whose `lookupKeyField` equals this record's `keyField` (null when none
    // or when that data set is closed). Setting it looks the result up and sets `keyField`.
    Field *addLookupField(const QString &name, const QString &keyField, DataSet *lookupDataSet,
                          const QString &lookupKeyField, const QString &lookupResultField);
    Field *addCalculatedField(const QString &name, FieldType type, Calculator calculator);

    // --- values
    QVariant value(const QString &field) const; // of the current record
    bool setValue(const QString &field, const QVariant &value);
    // Any visible row (0-based), as shown: the edit buffer for the row being edited.
    QVariant valueAt(int row, int fieldIndex) const;
    QVariant valueAt(int row, const QString &field) const;
    QString displayTextAt(int row, int fieldIndex) const;

    // --- navigation
    int recordCount() const; // visible rows, including a row being inserted
    bool isEmpty() const;
    int recNo() const;      // 1-based; 0 when there is no current record
    bool setRecNo(int recNo);
    int currentRow() const; // recNo() - 1
    bool first();
    bool last();
    bool next();
    bool prior();
    bool moveBy(int distance);
    bool bof() const;
    bool eof() const;
    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark &bookmark) const; // the row exists and is visible
    bool gotoBookmark(const Bookmark &bookmark);
    // Moves to the first visible row whose fields ("a;b" or "a,b") equal the values.
    bool locate(const QString &fields, const QVariantList &values, LocateOptions options = {});
    bool locate(const QString &field, const QVariant &value, LocateOptions options = {});
    // The row locate() would move to, without moving (-1 when none).
    int findRow(const QString &fields, const QVariantList &values, LocateOptions options = {}) const;
    // The value of `resultField` in that row, without moving.
    QVariant lookup(const QString &keyFields, const QVariantList &keyValues, const QString &resultField) const;

    // --- editing
    bool edit();
    bool append(); // a new row at the end
    bool insert(); // a new row before the current one
    // True without doing anything when not editing. The bound editors are asked for the text they
    // still hold first (commitEditors()); when one refuses it, nothing is written, the row stays in
    // editing and the answer is false with lastError() empty: the editor has told the operator why.
    bool post();
    // Asks the editors bound to the data set, in the order they were bound, to write the text they
    // still hold into the current row. False when one refused its text: it has said why and holds the
    // focus, and the editors after it were not asked (the operator hears of one box at a time).
    bool commitEditors();
    bool cancel();
    bool deleteRecord(); // while inserting: cancels the new row
    bool isModified() const;
    // Posts a changed row or cancels an untouched one; false when the post failed.
    bool checkBrowseMode();
    // Reads the current row again from the update table by its key, so that what a service's own
    // statements (or another workstation) stored shows without reloading the list. Only while browsing;
    // false with the reason in lastError() when the row cannot be read or found by a key. A row deleted
    // elsewhere is taken out of the list (the database is left alone) and the cursor moves as on a delete.
    bool refreshRecord();

    // --- batch mode
    bool applyUpdates();
    void cancelUpdates();
    bool updatesPending() const;

    // --- filter and sort
    bool setFilter(const QString &expression);
    QString filter() const;
    bool setFiltered(bool on);
    bool isFiltered() const;
    bool setSort(const QString &order);
    QString sort() const;

    // --- views
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

    // --- hooks
    void setAfterOpen(Handler handler);
    void setAfterClose(Handler handler);
    void setOnNewRecord(Handler handler); // new-row defaults; not counted as a change
    void setBeforeInsert(Check check);
    void setAfterInsert(Handler handler);
    void setBeforeEdit(Check check);
    void setAfterEdit(Handler handler);
    void setBeforePost(Check check);
    void setAfterPost(Handler handler);
    void setBeforeCancel(Check check);
    void setAfterCancel(Handler handler);
    void setBeforeDelete(Check check);
    void setAfterDelete(Handler handler);
    void setAfterScroll(Handler handler);
    void onFieldChange(const QString &field, FieldHandler handler);
    // Runs the after-cancel hook directly (windows whose Cancel means "discard the batch").
    void runAfterCancel();

    // An independent copy: the same statement, parameters, field settings, lookups and hooks, and
    // (when this one is open) the same rows, with its own cursor, filter, sort and edits. Windows that
    // filter a shared list work on such a copy. Copying is cheap until one side changes a row. Hooks
    // are shared: they must work on the DataSet& / Field& they are given.
    DataSet *clone(QObject *parent = nullptr) const;

signals:
    void stateChanged(tapbill::DataSet::State state);
    void fieldChanged(int fieldIndex);         // a field of the current record was set
    void recordChanged();                      // the current record changed as a whole
    void currentChanged(int row, int previousRow); // the cursor moved (0-based rows, -1 none)
    void rowsInserted(int row, int count);
    void rowsRemoved(int row, int count);
    void rowsChanged(int firstRow, int lastRow);
    void reset();          // after open, close, filter, sort, cancelUpdates, enableControls
    void fieldsChanged();  // labels, formats, visibility or alignment of fields changed
    void aboutToPost();    // editors write their pending text into the record now

private:
    friend class Field;
    friend struct FieldPrivate;
    friend struct DataSetPrivate;
    friend class BackgroundOpen;
    friend class FieldLink;
    std::unique_ptr<DataSetPrivate> d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DataSet::LocateOptions)

} // namespace tapbill
