/*
 * Keeps the rows of a query, a procedure or a ready result in memory and lets windows walk,
 * filter, sort, edit and save them. Values sit in a record store under store row numbers; `base`
 * lists those rows in natural order, and `order` is the filtered and sorted list on screen that
 * `pos` points into. An edit works on `buffer`; post() sends it to the database, or in batch mode
 * notes it in `pending` for applyUpdates(), and then copies it into the store. Moving the cursor
 * first ends an open edit through checkBrowseMode(), which can refuse the move. Hooks and signals
 * run in between, so state is set before they are called and checked again afterwards.
 */
#include "platform/data/dataset.h"

#include "platform/data/database.h"
#include "platform/data/dataset_p.h"
#include "platform/data/filter_p.h"
#include "platform/data/sqltext.h"
#include "platform/data/tablemeta_p.h"

#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <utility>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {
// The counter is shared by the whole process, so two data sets never draw the same stamp. That
// lets a clone copy its original's stamp: whichever side changes next gets a number that neither
// has used. The first stamp drawn is 1.
quint64 nextStamp()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}
} // namespace

// ---------------------------------------------------------------- DataSetPrivate

DataSetPrivate::DataSetPrivate(DataSet *owner)
    : q(owner)
    , inertField(new Field(owner, QString(), Field::Kind::Data))
    , store(std::make_shared<store::RecordStore>())
{
}

DataSetPrivate::~DataSetPrivate() = default;

// The fallback is looked up at each call, so a data set without a connection of its own follows a
// later Database::setCurrent(). The result can be null, and callers test for that before they use
// it.
Database *DataSetPrivate::database() const
{
    return db ? db.data() : Database::current();
}

// Returns false whatever is passed, so that a failing method can record its reason and leave in
// one statement: return d->fail(...). The code is overwritten too, so no code from an earlier
// database error stays beside the new text.
bool DataSetPrivate::fail(const QString &text, const QString &code)
{
    error = text;
    errorCode = code;
    return false;
}

// Call it straight after the failed operation, because the connection keeps just its latest error.
// When neither the connection nor this data set has a text, a general message is put in, so a
// failure is not reported with an empty text.
void DataSetPrivate::takeDbError()
{
    if (Database *d = database()) {
        error = d->error().text;
        errorCode = d->error().nativeCode;
    }
    if (error.isEmpty())
        error = QStringLiteral("数据库操作失败");
}

// Copy on write: a clone shares the store until one side changes a row, and the side that writes
// gets its own copy here. Code that changes stored values must come through this method, otherwise
// the change would show up in the clone as well. The new stamp makes the lookup indexes built on
// the old values stale.
store::RecordStore &DataSetPrivate::mutableStore()
{
    if (!store)
        store = std::make_shared<store::RecordStore>();
    else if (store.use_count() > 1)
        store = std::make_shared<store::RecordStore>(*store);
    stamp = nextStamp();
    return *store;
}

int DataSetPrivate::indexOf(const QString &name) const
{
    return fieldByName.value(name.toLower(), -1);
}

// When two fields have the same name apart from case, the first keeps the name and the other is
// reached by its index alone: with "id" at 0 and "ID" at 3, indexOf("Id") gives 0. The buffer and
// the change numbers only grow here, so a field added during an edit loses nothing already
// entered.
void DataSetPrivate::reindexFields()
{
    fieldByName.clear();
    for (size_t i = 0; i < fields.size(); ++i) {
        fields[i]->d->index = int(i);
        const QString key = fields[i]->d->name.toLower();
        if (!fieldByName.contains(key))
            fieldByName.insert(key, int(i));
    }
    if (buffer.size() < fields.size())
        buffer.resize(fields.size());
    if (changed.size() < fields.size())
        changed.resize(fields.size(), 0);
}

// The vector owns the fields through pointers, so a Field pointer handed out earlier stays valid
// when the vector grows.
Field *DataSetPrivate::newField(const QString &name, Field::Kind kind)
{
    fields.push_back(std::unique_ptr<Field>(new Field(q, name, kind)));
    reindexFields();
    return fields.back().get();
}

// Takes a store row, not a row on screen, and ignores an edit in progress. A calculator wants a
// screen row, so the row is searched in `order` first; a row that is not listed there, such as one
// the filter hides, has no calculated value.
QVariant DataSetPrivate::storedValue(int storeRow, int field) const
{
    if (storeRow < 0 || field < 0 || field >= int(fields.size()) || !store || storeRow >= store->rows)
        return {};
    const FieldPrivate &f = *fp(field);
    switch (f.kind) {
    case Field::Kind::Data:
        if (!f.bound || f.column < 0)
            return {};
        return store->get(f.column, storeRow);
    case Field::Kind::Lookup:
        return lookupValue(f, storedValue(storeRow, indexOf(f.keyField)));
    case Field::Kind::Calculated: {
        const int row = rowOf(storeRow);
        if (row < 0 || !f.calculator)
            return {};
        return f.calculator(*q, row);
    }
    }
    return {};
}

// Takes a row on screen. For the row being edited the values come from the buffer, and a lookup
// follows the key in the buffer, so its text changes as soon as the key does and not only after
// post(). Calculators get the row number and run again at each read; nothing is cached.
QVariant DataSetPrivate::rowValue(int row, int field) const
{
    if (row < 0 || row >= int(order.size()) || field < 0 || field >= int(fields.size()))
        return {};
    const FieldPrivate &f = *fp(field);
    if (f.kind == Field::Kind::Calculated)
        return f.calculator ? f.calculator(*q, row) : QVariant();
    if (isEditing() && row == pos) {
        if (f.kind == Field::Kind::Data)
            return size_t(field) < buffer.size() ? buffer[size_t(field)] : QVariant();
        return lookupValue(f, rowValue(row, indexOf(f.keyField)));
    }
    return storedValue(order[size_t(row)], field);
}

QVariant DataSetPrivate::currentValue(int field) const
{
    if (state == DataSet::State::Inactive)
        return {};
    return rowValue(pos, field);
}

// The key is first converted to the type of the source's key field, so a key held as the text "7"
// finds the number 7. The search runs over the source's `base`, so a filter on the source hides
// nothing from it, and it reads stored values, so an edit not yet posted there is not seen. A
// closed source, a null key or an unknown key gives an invalid value.
QVariant DataSetPrivate::lookupValue(const FieldPrivate &f, const QVariant &key) const
{
    DataSet *source = f.lookupDataSet;
    if (!source || !source->isActive() || !key.isValid() || key.isNull())
        return {};
    DataSetPrivate *s = source->d.get();
    const int keyIndex = s->indexOf(f.lookupKeyField);
    const int resultIndex = s->indexOf(f.lookupResultField);
    if (keyIndex < 0 || resultIndex < 0)
        return {};
    QVariant converted;
    if (!convertValue(s->fp(keyIndex)->type, key, &converted, nullptr))
        return {};
    const int row = s->lookupRow(f.lookupKeyField, converted);
    if (row < 0)
        return {};
    return s->storedValue(row, resultIndex);
}

// The reverse of lookupValue(): from the text chosen to the key behind it. It walks the source's
// rows in natural order without an index and stops at the first match, so where two rows show the
// same text the earlier one supplies the key.
QVariant DataSetPrivate::lookupKeyFor(const FieldPrivate &f, const QVariant &result) const
{
    DataSet *source = f.lookupDataSet;
    if (!source || !source->isActive())
        return {};
    DataSetPrivate *s = source->d.get();
    const int keyIndex = s->indexOf(f.lookupKeyField);
    const int resultIndex = s->indexOf(f.lookupResultField);
    if (keyIndex < 0 || resultIndex < 0)
        return {};
    QVariant wanted;
    if (!convertValue(s->fp(resultIndex)->type, result, &wanted, nullptr))
        return {};
    for (int row : s->base) {
        if (compareValues(s->fp(resultIndex)->type, s->storedValue(row, resultIndex), wanted, false) == 0)
            return s->storedValue(row, keyIndex);
    }
    return {};
}

int DataSetPrivate::lookupRow(const QString &keyField, const QVariant &key) const
{
    const int keyIndex = indexOf(keyField);
    if (keyIndex < 0)
        return -1;
    // One index is kept for each key field and built at the first search after a change of stamp.
    // Whatever changes `base` or the stored values must therefore take a new stamp, or this index
    // would go on naming old rows. Of rows with equal keys the first is kept, and rows with an
    // empty key are left out.
    LookupIndex &index = lookupIndexes[keyField.toLower()];
    if (index.stamp != stamp || index.rows.isEmpty()) {
        index.rows.clear();
        index.rows.reserve(qsizetype(base.size()));
        for (int row : base) {
            const QString k = normalisedKey(storedValue(row, keyIndex));
            if (!k.isEmpty() && !index.rows.contains(k))
                index.rows.insert(k, row);
        }
        index.stamp = stamp;
    }
    return index.rows.value(normalisedKey(key), -1);
}

// The result is indexed by field, not by column. Lookup and calculated fields keep an invalid
// value in their place, so the positions agree with `buffer` and `changed`.
std::vector<QVariant> DataSetPrivate::storedRow(int storeRow) const
{
    std::vector<QVariant> values(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i]->d->kind == Field::Kind::Data)
            values[i] = storedValue(storeRow, int(i));
    }
    return values;
}

// Accepts a row shorter than the field list, as happens when a field was added after the values
// were saved; the further fields then keep what the store has. Fields without a column are passed
// over.
void DataSetPrivate::writeRow(int storeRow, const std::vector<QVariant> &values)
{
    store::RecordStore &s = mutableStore();
    for (size_t i = 0; i < fields.size() && i < values.size(); ++i) {
        const FieldPrivate &f = *fields[i]->d;
        if (f.kind == Field::Kind::Data && f.bound && f.column >= 0)
            s.set(f.column, storeRow, values[i]);
    }
}

// Changes the buffer of the row being edited, never the store. All checks and the conversion come
// before the first assignment, so a refused value leaves the buffer as it was, with the reason in
// the error.
bool DataSetPrivate::setFieldValue(int field, const QVariant &value)
{
    FieldPrivate &f = *fp(field);
    // A label may have several parts divided by "|"; messages use the last one, so
    // "Customer|Phone" is called "Phone".
    const QString label = (f.label.isEmpty() ? f.name : f.label).section(u'|', -1);
    if (f.kind == Field::Kind::Calculated)
        return fail(QStringLiteral("“%1”是计算字段，不能修改").arg(label));
    if (!isEditing())
        return fail(QStringLiteral("数据不在编辑状态，不能修改“%1”").arg(label));
    if (f.readOnly)
        return fail(QStringLiteral("“%1”是只读的，不能修改").arg(label));
    if (f.kind == Field::Kind::Lookup) {
        const int keyIndex = indexOf(f.keyField);
        if (keyIndex < 0)
            return fail(QStringLiteral("字段“%1”不存在").arg(f.keyField));
        QVariant key;
        // An empty text or null clears the key instead of being searched for in the list.
        if (value.isValid() && !value.isNull() && !(value.metaType().id() == QMetaType::QString && value.toString().isEmpty())) {
            key = lookupKeyFor(f, value);
            if (!key.isValid())
                return fail(QStringLiteral("“%1”不在%2的列表中").arg(value.toString(), label));
        }
        // A lookup field stores nothing itself: the key field takes the change. Its own checks
        // apply again, so a read-only key refuses the choice, and the change signal and the
        // handler that run are those of the key field.
        return setFieldValue(keyIndex, key);
    }
    if (!f.bound)
        return fail(QStringLiteral("字段“%1”不存在").arg(f.name));
    QVariant canonical;
    QString why;
    if (!convertValue(f.type, value, &canonical, &why, &f))
        return fail(why);
    if (buffer.size() < fields.size())
        buffer.resize(fields.size());
    if (changed.size() < fields.size())
        changed.resize(fields.size(), 0);
    buffer[size_t(field)] = canonical;
    // The number tells more than that the field changed: a later change has a higher number, and 0
    // means unchanged. Setting a value equal to the old one counts as a change too.
    changed[size_t(field)] = ++sequence;
    modified = true;
    emitFieldChanged(field);
    const QString key = f.name.toLower();
    const auto it = fieldHandlers.constFind(key);
    if (it != fieldHandlers.constEnd() && it.value() && !firing.value(key)) {
        // The handler is copied because it may replace or remove itself through onFieldChange(),
        // which alters the table it is stored in. While it runs, `firing` keeps it from being
        // entered again: if the handler of A sets B, the handler of B runs, and if that one sets
        // A, the value is taken but the handler of A is not started a second time.
        const DataSet::FieldHandler handler = it.value();
        firing.insert(key, true);
        handler(*fields[size_t(field)]);
        firing.remove(key);
    }
    return true;
}

// The new state is in place before the signal goes out, so a listener that asks state() gets the
// new answer.
void DataSetPrivate::setState(DataSet::State s)
{
    if (state == s)
        return;
    state = s;
    if (!quiet())
        emit q->stateChanged(s);
}

int DataSetPrivate::rowOf(int storeRow) const
{
    if (storeRow < 0)
        return -1;
    const auto it = std::find(order.begin(), order.end(), storeRow);
    return it == order.end() ? -1 : int(it - order.begin());
}

// Both the position and the store row are compared, because either can change alone: after a
// delete the same position shows another record, and after a sort the same record stands at
// another position. With `scrollHook` the afterScroll handler runs even if nothing moved. The
// handler does not depend on quiet(), which holds back signals only.
void DataSetPrivate::afterCursorChange(int oldPos, int oldStoreRow, bool scrollHook)
{
    const bool moved = pos != oldPos || currentStoreRow() != oldStoreRow;
    if (moved)
        emitCurrent(pos, oldPos);
    if ((moved || scrollHook) && afterScroll)
        afterScroll(*q);
}

// Moves without asking about an open edit; callers deal with that first. The target is clamped to
// the list, and the caller says whether the move counts as reaching an end, because standing on
// the first or last row does not by itself set bof or eof. An empty list sets both and gives
// false.
bool DataSetPrivate::moveTo(int newPos, bool toFirst, bool toLast, bool forceScrollHook)
{
    const int oldPos = pos;
    const int oldRow = currentStoreRow();
    const int n = int(order.size());
    if (n == 0) {
        pos = -1;
        bof = eof = true;
    } else {
        pos = std::clamp(newPos, 0, n - 1);
        bof = toFirst;
        eof = toLast;
    }
    afterCursorChange(oldPos, oldRow, forceScrollHook);
    return n > 0;
}

// Leaves `pos`, `bof` and `eof` to the caller, who must set them anew since row numbers no longer
// mean the same. A new row that is not yet posted is missing from `base` and would vanish from the
// list, so an insert has to be ended first.
void DataSetPrivate::rebuildOrder()
{
    order.clear();
    order.reserve(base.size());
    const bool filtering = filtered && filterProgram && !filterProgram->isEmpty();
    for (int row : base) {
        if (!filtering || filterProgram->matches(*this, row))
            order.push_back(row);
    }
    if (!sortKeys.empty())
        sortOrder();
}

// The record is followed by its store row, since its place on screen may change. If the filter now
// hides it, the first row becomes current, and -2, which is no store row, makes
// afterCursorChange() report a move even where the position number happens to stay the same. The
// reset goes out first, so that views have the new rows before they are told which one is current.
void DataSetPrivate::reorderKeepingCurrent()
{
    const int keep = currentStoreRow();
    const int oldPos = pos;
    rebuildOrder();
    const int row = rowOf(keep);
    pos = order.empty() ? -1 : std::max(row, 0);
    bof = row < 0; // moved to the first row
    eof = order.empty();
    emitReset();
    afterCursorChange(oldPos, row < 0 ? -2 : keep, false);
}

// The new row stands in `order` but not in `base`, so taking it out of `order` is enough to make
// it disappear. If a clone shares the store, the empty row stays in there unused, because removing
// it would change the clone's store too.
void DataSetPrivate::dropInsertRow()
{
    if (insertRow < 0)
        return;
    const int row = rowOf(insertRow);
    if (row >= 0)
        order.erase(order.begin() + row);
    // The new row is normally the last one stored: give its space back.
    if (store && store.use_count() == 1 && insertRow == store->rows - 1)
        store->popRow();
    insertRow = -1;
    if (row >= 0)
        emitRowsRemoved(row, 1);
}

// A quiet data set drops the signal and does not keep it for later. enableControls() sends one
// reset of its own in place of those missed, so a view has to read everything again on a reset.
void DataSetPrivate::emitReset()
{
    if (quiet())
        return;
    emit q->reset();
}

void DataSetPrivate::emitCurrent(int row, int previous)
{
    if (quiet())
        return;
    emit q->currentChanged(row, previous);
}

void DataSetPrivate::emitFieldChanged(int field)
{
    if (quiet())
        return;
    emit q->fieldChanged(field);
}

void DataSetPrivate::emitRecordChanged()
{
    if (quiet())
        return;
    emit q->recordChanged();
}

void DataSetPrivate::emitRowsInserted(int row, int count)
{
    if (quiet())
        return;
    emit q->rowsInserted(row, count);
}

void DataSetPrivate::emitRowsRemoved(int row, int count)
{
    if (quiet())
        return;
    emit q->rowsRemoved(row, count);
}

// The test for an empty range lets callers pass 0 and the row count minus one without looking: for
// an empty list that is 0 to -1, and nothing is sent.
void DataSetPrivate::emitRowsChanged(int first, int last)
{
    if (quiet() || first > last || first < 0)
        return;
    emit q->rowsChanged(first, last);
}

void DataSetPrivate::emitFieldsChanged()
{
    if (quiet())
        return;
    emit q->fieldsChanged();
}

// ---------------------------------------------------------------- DataSet

DataSet::DataSet(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<DataSetPrivate>(this))
{
}

DataSet::DataSet(const QString &sql, QObject *parent)
    : DataSet(parent)
{
    d->sql = sql;
}

DataSet::~DataSet() = default;

void DataSet::setDatabase(Database *db)
{
    d->db = db;
}

Database *DataSet::database() const
{
    return d->database();
}

QString DataSet::sql() const
{
    return d->sql;
}

// Setting the same text again keeps the open rows. A different text closes the data set and leaves
// it closed; the parameters set before remain.
void DataSet::setSql(const QString &sql)
{
    if (sql == d->sql && d->source == DataSetPrivate::Source::Query)
        return;
    close();
    d->sql = sql;
    d->source = DataSetPrivate::Source::Query;
}

QStringList DataSet::paramNames() const
{
    return sqlParameterNames(d->sql);
}

// The name may come with or without its colon and in any case. The spelling used first is the one
// params() returns: after ":Id" and then "ID" there is one parameter, named "Id", with the second
// value. Rows already loaded are not touched.
void DataSet::setParam(const QString &name, const QVariant &value)
{
    QString n = name;
    if (n.startsWith(u':'))
        n.remove(0, 1);
    const QString key = n.toLower();
    if (!d->params.contains(key))
        d->paramOrder.append(n);
    d->params.insert(key, value);
}

QVariant DataSet::param(const QString &name) const
{
    QString n = name;
    if (n.startsWith(u':'))
        n.remove(0, 1);
    return d->params.value(n.toLower());
}

QVariantMap DataSet::params() const
{
    QVariantMap out;
    for (const QString &n : std::as_const(d->paramOrder))
        out.insert(n, d->params.value(n.toLower()));
    return out;
}

void DataSet::clearParams()
{
    d->params.clear();
    d->paramOrder.clear();
}

// An open data set is left as it is and gives true, so new parameters need reopen() to take
// effect.
bool DataSet::open()
{
    if (isActive())
        return true;
    clearError();
    switch (d->source) {
    case DataSetPrivate::Source::Query:
        return d->openQuery();
    case DataSetPrivate::Source::Procedure: {
        Database *db = d->database();
        if (!db || !db->isOpen())
            return d->fail(QStringLiteral("数据库没有连接"));
        FetchRequest request;
        // Some procedures can be turned into a fetch request for this kind of database and are
        // read like a query; the others are called through the registry. Both ways end with rows
        // in the store.
        if (procedureStatementRequest(d->procName, d->procParams, db->kind(), &request)) {
            FetchedRows rows;
            if (!fetchRows(*db, request, &rows)) {
                d->takeDbError();
                return false;
            }
            asProcedureRows(request, &rows);
            d->installRows(rows);
            return true;
        }
        ProcResult result;
        if (!ProcedureRegistry::instance().call(*db, d->procName, d->procParams, &result)) {
            d->takeDbError();
            return false;
        }
        return d->openRows(result);
    }
    case DataSetPrivate::Source::Result:
        // A ready result is kept, so opening it again shows the same rows without going to the
        // database.
        return d->openRows(d->result);
    }
    return false;
}

// Drops an open edit and unsaved batch changes without asking and without the cancel hooks; a
// caller who wants to keep them posts or applies first. The fields, filter text, sort text and
// parameters stay for the next open().
void DataSet::close()
{
    if (d->state == State::Inactive)
        return;
    d->insertRow = -1;
    d->modified = false;
    d->pending.clear();
    d->buffer.clear();
    d->changed.clear();
    // A fresh store is made and the old one is not emptied, because a clone may still be reading
    // it.
    d->store = std::make_shared<store::RecordStore>();
    d->stamp = nextStamp();
    d->base.clear();
    d->order.clear();
    d->pos = -1;
    d->bof = d->eof = true;
    d->state = State::Inactive;
    d->lookupIndexes.clear();
    if (!d->quiet()) {
        emit stateChanged(State::Inactive);
        emit reset();
    }
    if (d->afterClose)
        d->afterClose(*this);
}

// The cursor does not return to its former record; a caller who needs that notes the key before
// and uses locate() afterwards.
bool DataSet::reopen()
{
    close();
    return open();
}

bool DataSet::isActive() const
{
    return d->state != State::Inactive;
}

DataSet::State DataSet::state() const
{
    return d->state;
}

bool DataSet::isEditing() const
{
    return d->isEditing();
}

bool DataSet::openProcedure(const QString &name, const ProcParams &params)
{
    close();
    d->source = DataSetPrivate::Source::Procedure;
    d->procName = name;
    d->procParams = params;
    return open();
}

bool DataSet::openResult(const ProcResult &result)
{
    close();
    d->source = DataSetPrivate::Source::Result;
    d->result = result;
    return open();
}

QString DataSet::lastError() const
{
    return d->error;
}

QString DataSet::lastErrorCode() const
{
    return d->errorCode;
}

void DataSet::setError(const QString &text)
{
    d->error = text;
    d->errorCode.clear();
}

void DataSet::clearError()
{
    d->error.clear();
    d->errorCode.clear();
}

// The wish is kept apart from the target in use. For an open data set the target is worked out
// again at once, and updateTable() returns that result rather than the name given here.
void DataSet::setUpdateTable(const QString &table)
{
    d->updateTableSet = table;
    if (isActive())
        d->deriveUpdateTarget(true);
}

QString DataSet::updateTable() const
{
    return d->updateTable;
}

void DataSet::setPostGuard(const QVariantMap &columnValues)
{
    d->postGuard = columnValues;
}

QVariantMap DataSet::postGuard() const
{
    return d->postGuard;
}

void DataSet::setKeyFields(const QStringList &fields)
{
    d->keyFieldsSet = fields;
    if (isActive())
        d->deriveUpdateTarget(true);
}

// Gives the key fields in use, which need not be the list passed to setKeyFields().
QStringList DataSet::keyFields() const
{
    QStringList out;
    for (int i : d->keyFields)
        out.append(d->fp(i)->name);
    return out;
}

void DataSet::setReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
}

bool DataSet::isReadOnly() const
{
    return d->readOnly;
}

void DataSet::setBatchMode(bool batch)
{
    d->batch = batch;
}

bool DataSet::isBatchMode() const
{
    return d->batch;
}

void DataSet::setShared(bool shared)
{
    d->shared = shared;
}

bool DataSet::isShared() const
{
    return d->shared;
}

int DataSet::fieldCount() const
{
    return int(d->fields.size());
}

Field *DataSet::field(int index) const
{
    return d->fieldAt(index);
}

Field *DataSet::field(const QString &name) const
{
    return d->fieldAt(d->indexOf(name));
}

// Never fails outright: for an unknown name the error is set and the one inert field, which
// belongs to no column, is returned. It is shared by all misses of this data set, so a reference
// kept from an earlier miss takes on the name of the next. Use field() where a missing field is an
// expected case.
Field &DataSet::fieldByName(const QString &name) const
{
    if (Field *f = field(name))
        return *f;
    qWarning("tapbill: data set has no field %s", qUtf8Printable(name));
    d->fail(QStringLiteral("字段“%1”不存在").arg(name));
    d->inertField->d->name = name;
    return *d->inertField;
}

int DataSet::fieldIndex(const QString &name) const
{
    return d->indexOf(name);
}

QList<Field *> DataSet::fields() const
{
    QList<Field *> out;
    out.reserve(qsizetype(d->fields.size()));
    for (const auto &f : d->fields)
        out.append(f.get());
    return out;
}

QStringList DataSet::fieldNames() const
{
    QStringList out;
    for (const auto &f : d->fields)
        out.append(f->d->name);
    return out;
}

// Lets a caller set up a field before the data set has been opened. Until the field is bound to a
// column, it reads as an invalid value and setFieldValue() refuses to change it.
Field *DataSet::declareField(const QString &name)
{
    if (Field *f = field(name)) {
        f->d->persistent = true;
        return f;
    }
    Field *f = d->newField(name, Field::Kind::Data);
    f->d->persistent = true;
    return f;
}

// Calling it again for an existing lookup field changes that field in place, so pointers to it
// stay valid.
Field *DataSet::addLookupField(const QString &name, const QString &keyField, DataSet *lookupDataSet,
                               const QString &lookupKeyField, const QString &lookupResultField)
{
    Field *f = field(name);
    if (!f || f->d->kind != Field::Kind::Lookup)
        f = d->newField(name, Field::Kind::Lookup);
    FieldPrivate &p = *f->d;
    p.persistent = true;
    p.keyField = keyField;
    p.lookupDataSet = lookupDataSet;
    p.lookupKeyField = lookupKeyField;
    p.lookupResultField = lookupResultField;
    p.bound = true;
    // The type is taken from the source's result field as it is now. If the source has no such
    // field yet, for example because it was never opened, the field becomes a String.
    if (!p.typeForced) {
        p.type = FieldType::String;
        if (lookupDataSet) {
            if (Field *r = lookupDataSet->field(lookupResultField))
                p.type = r->type() == FieldType::Unknown ? FieldType::String : r->type();
        }
    }
    d->emitFieldsChanged();
    return f;
}

Field *DataSet::addCalculatedField(const QString &name, FieldType type, Calculator calculator)
{
    Field *f = field(name);
    if (!f || f->d->kind != Field::Kind::Calculated)
        f = d->newField(name, Field::Kind::Calculated);
    FieldPrivate &p = *f->d;
    p.persistent = true;
    p.type = type;
    p.typeForced = true;
    p.calculator = std::move(calculator);
    p.bound = true;
    d->emitFieldsChanged();
    return f;
}

// An unknown name gives an invalid value and leaves the error alone, whereas setValue() reports
// it.
QVariant DataSet::value(const QString &field) const
{
    const int i = d->indexOf(field);
    if (i < 0)
        return {};
    return d->currentValue(i);
}

bool DataSet::setValue(const QString &field, const QVariant &value)
{
    const int i = d->indexOf(field);
    if (i < 0)
        return d->fail(QStringLiteral("字段“%1”不存在").arg(field));
    return d->setFieldValue(i, value);
}

QVariant DataSet::valueAt(int row, int fieldIndex) const
{
    return d->rowValue(row, fieldIndex);
}

QVariant DataSet::valueAt(int row, const QString &field) const
{
    return d->rowValue(row, d->indexOf(field));
}

QString DataSet::displayTextAt(int row, int fieldIndex) const
{
    Field *f = d->fieldAt(fieldIndex);
    if (!f)
        return {};
    return f->formatValue(d->rowValue(row, fieldIndex), false);
}

int DataSet::recordCount() const
{
    return int(d->order.size());
}

bool DataSet::isEmpty() const
{
    return d->order.empty();
}

// Counts from 1; without a current row `pos` is -1 and the result is 0.
int DataSet::recNo() const
{
    return d->pos + 1;
}

// Asking for the record that is already current succeeds without ending an edit; any other number
// ends it first.
bool DataSet::setRecNo(int recNo)
{
    if (!isActive())
        return false;
    if (recNo == d->pos + 1 && recNo >= 1)
        return true;
    if (!checkBrowseMode())
        return false;
    // The range is tested after the edit has ended, because cancelling an untouched new row makes
    // the list one shorter.
    if (recNo < 1 || recNo > int(d->order.size()))
        return false;
    return d->moveTo(recNo - 1, false, false, false);
}

int DataSet::currentRow() const
{
    return d->pos;
}

// The afterScroll handler runs even when the first row was already current, so details that depend
// on the row are filled at the start of a walk. last() does the same.
bool DataSet::first()
{
    if (!isActive() || !checkBrowseMode())
        return false;
    return d->moveTo(0, true, d->order.empty(), true);
}

bool DataSet::last()
{
    if (!isActive() || !checkBrowseMode())
        return false;
    return d->moveTo(int(d->order.size()) - 1, d->order.empty(), true, true);
}

// eof is set by the step beyond the last row, not by arriving on it. With three rows, first() and
// two calls of next() stand on the third with eof still false; the third call sets eof, returns
// false and leaves the cursor there. A loop that runs until eof() thus visits the last row too.
bool DataSet::next()
{
    if (!isActive() || !checkBrowseMode())
        return false;
    const int n = int(d->order.size());
    if (d->pos >= n - 1) {
        d->eof = true;
        if (n == 0)
            d->bof = true;
        return false;
    }
    return d->moveTo(d->pos + 1, false, false, false);
}

bool DataSet::prior()
{
    if (!isActive() || !checkBrowseMode())
        return false;
    if (d->pos <= 0) {
        d->bof = true;
        if (d->order.empty())
            d->eof = true;
        return false;
    }
    return d->moveTo(d->pos - 1, false, false, false);
}

// Overshooting stops at the end of the list and sets its flag. With 10 rows and `pos` 7, moveBy(5)
// aims at 12, stops at 9 with eof set and returns true because the cursor moved; a second
// moveBy(5) returns false. Landing exactly on row 9 leaves eof false.
bool DataSet::moveBy(int distance)
{
    if (!isActive() || !checkBrowseMode())
        return false;
    const int n = int(d->order.size());
    if (n == 0) {
        d->bof = d->eof = true;
        return false;
    }
    const int target = d->pos + distance;
    if (target >= n) {
        const bool moved = d->pos != n - 1;
        d->moveTo(n - 1, false, true, false);
        return moved;
    }
    if (target < 0) {
        const bool moved = d->pos != 0;
        d->moveTo(0, true, false, false);
        return moved;
    }
    return d->moveTo(target, false, false, false);
}

bool DataSet::bof() const
{
    return d->bof;
}

bool DataSet::eof() const
{
    return d->eof;
}

// Holds the store row, so it still finds its record after a sort or a change of filter, as long as
// the record is listed. The generation ties it to this data set: a clone has another one and
// refuses it.
DataSet::Bookmark DataSet::bookmark() const
{
    Bookmark b;
    b.row = d->currentStoreRow();
    b.generation = d->generation;
    return b;
}

bool DataSet::bookmarkValid(const Bookmark &bookmark) const
{
    return isActive() && bookmark.isValid() && bookmark.generation == d->generation && d->rowOf(bookmark.row) >= 0;
}

bool DataSet::gotoBookmark(const Bookmark &bookmark)
{
    if (!bookmarkValid(bookmark) || !checkBrowseMode())
        return false;
    // Searched again because ending the edit may have moved the row or, for an untouched new one,
    // removed it.
    const int row = d->rowOf(bookmark.row);
    if (row < 0)
        return false;
    return d->moveTo(row, false, false, false);
}

// The search comes before the edit is ended, so a record that is not found leaves both the cursor
// and an open edit alone. What is remembered is the store row, since the place on screen can shift
// meanwhile.
bool DataSet::locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    if (!isActive())
        return false;
    clearError();
    const QStringList names = fields.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts);
    const int row = d->find(names, values, options);
    if (row < 0)
        return false;
    const int storeRow = d->order[size_t(row)];
    if (!checkBrowseMode())
        return false;
    const int now = d->rowOf(storeRow); // posting or cancelling may have shifted the rows
    if (now < 0)
        return false;
    return d->moveTo(now, false, false, false);
}

bool DataSet::locate(const QString &field, const QVariant &value, LocateOptions options)
{
    return locate(field, QVariantList{value}, options);
}

// Neither moves the cursor nor ends an edit. Several field names are divided by ";" or ",", and
// the values are given in the same order.
int DataSet::findRow(const QString &fields, const QVariantList &values, LocateOptions options) const
{
    if (!isActive())
        return -1;
    const QStringList names = fields.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts);
    return d->find(names, values, options);
}

QVariant DataSet::lookup(const QString &keyFields, const QVariantList &keyValues, const QString &resultField) const
{
    const int row = findRow(keyFields, keyValues);
    if (row < 0)
        return {};
    return d->rowValue(row, d->indexOf(resultField));
}

// Gives true if an edit or insert is already open and leaves its buffer untouched. The store keeps
// the old values until post(), which is why cancel() has nothing to put back for an edited row.
bool DataSet::edit()
{
    if (!isActive())
        return d->fail(QStringLiteral("数据没有打开"));
    if (d->isEditing())
        return true;
    clearError();
    if (d->readOnly)
        return d->fail(QStringLiteral("数据是只读的，不能修改"));
    if (d->order.empty())
        return insert(); // as the classic platform did: editing nothing starts a new row
    if (d->beforeEdit && !d->beforeEdit(*this))
        return false;
    // The buffer must be filled before the state changes: from that moment rowValue() reads the
    // current row from it, and the listeners of stateChanged may do so at once.
    d->buffer = d->storedRow(d->currentStoreRow());
    d->buffer.resize(d->fields.size());
    d->changed.assign(d->fields.size(), 0);
    d->modified = false;
    d->setState(State::Edit);
    if (d->afterEdit)
        d->afterEdit(*this);
    return true;
}

namespace {
// Common to append() and insert(). With 5 rows and `pos` 2, append puts the new row at 5 and
// insert puts it at 2, moving the former one to 3. The row exists in the store and in `order` but
// enters `base` only when post() succeeds, so lookups into this data set do not find it before
// that.
bool startNewRow(DataSet *q, DataSetPrivate *d, bool atEnd)
{
    if (!q->isActive())
        return d->fail(QStringLiteral("数据没有打开"));
    q->clearError();
    if (d->readOnly)
        return d->fail(QStringLiteral("数据是只读的，不能新增"));
    if (!q->checkBrowseMode())
        return false;
    if (d->beforeInsert && !d->beforeInsert(*q))
        return false;
    const int oldPos = d->pos;
    const int oldRow = d->currentStoreRow();
    store::RecordStore &s = d->mutableStore();
    const int storeRow = s.appendNullRow();
    const int at = atEnd || d->pos < 0 ? int(d->order.size()) : d->pos;
    d->order.insert(d->order.begin() + at, storeRow);
    d->insertRow = storeRow;
    // cancel() uses this to return to the record the operator came from.
    d->rowBeforeInsert = oldRow;
    d->pos = at;
    d->bof = d->eof = false;
    d->buffer.assign(d->fields.size(), QVariant());
    d->changed.assign(d->fields.size(), 0);
    d->modified = false;
    d->emitRowsInserted(at, 1);
    d->setState(DataSet::State::Insert);
    d->emitCurrent(at, oldPos);
    // Runs after the state has become Insert, because setFieldValue() refuses defaults in any
    // other state.
    if (d->onNewRecord)
        d->onNewRecord(*q);
    // Defaults are not a change of the operator's: an untouched new row is dropped, not posted.
    d->modified = false;
    // No default is lost by this: an insert is written from the whole buffer, not from the change
    // numbers.
    d->changed.assign(d->fields.size(), 0);
    d->emitRecordChanged();
    if (d->afterInsert)
        d->afterInsert(*q);
    if (d->afterScroll)
        d->afterScroll(*q);
    return true;
}
} // namespace

bool DataSet::append()
{
    return startNewRow(this, d.get(), true);
}

bool DataSet::insert()
{
    return startNewRow(this, d.get(), false);
}

// Without an open edit there is nothing to do and the result is true. On failure the data set
// stays in its editing state with the buffer intact, so the operator can correct the entry and
// post again.
bool DataSet::post()
{
    if (!d->isEditing())
        return true;
    clearError();
    if (!commitEditors())
        return false;
    // A listener or hook may itself have posted or cancelled, so the state is asked again after
    // both calls. Going on without an open edit would write a row that is no longer being edited.
    if (!d->isEditing())
        return true;
    if (d->beforePost && !d->beforePost(*this))
        return false;
    if (!d->isEditing())
        return d->error.isEmpty();
    const bool inserting = d->state == State::Insert;
    const int storeRow = d->currentStoreRow();
    // The work is done on a copy, so values rounded for storage do not reach the buffer when the
    // write fails.
    std::vector<QVariant> values = d->buffer;
    values.resize(d->fields.size());
    const bool query = d->source == DataSetPrivate::Source::Query;
    if (query && !d->batch) {
        if (d->updateTable.isEmpty())
            return d->fail(QStringLiteral("不能确定要保存到哪个数据表，数据没有保存"));
        if (!d->checkWritable(values, inserting ? nullptr : &d->changed))
            return false;
        d->roundForStorage(values);
        if (inserting) {
            if (!d->writeInsert(values))
                return false;
        } else {
            const std::vector<QVariant> original = d->storedRow(storeRow);
            if (!d->writeUpdate(original, values, d->changed))
                return false;
        }
    } else if (query && d->batch) {
        if (inserting) {
            PendingRow p;
            p.status = PendingRow::Inserted;
            d->pending.insert(storeRow, p);
        } else {
            // The first edit of a row saves its original values; later ones leave them alone,
            // since both the update and cancelUpdates() need the row as it was loaded. Change
            // numbers are merged by taking the higher: 4 and then 9 gives 9, and 5 in a field
            // untouched the second time stays 5. A row added in this batch keeps the status
            // Inserted.
            auto it = d->pending.find(storeRow);
            if (it == d->pending.end()) {
                PendingRow p;
                p.status = PendingRow::Modified;
                p.original = d->storedRow(storeRow);
                p.changed = d->changed;
                d->pending.insert(storeRow, p);
            } else {
                it->changed.resize(std::max(it->changed.size(), d->changed.size()), 0);
                for (size_t i = 0; i < d->changed.size(); ++i)
                    it->changed[i] = std::max(it->changed[i], d->changed[i]);
            }
        }
    }
    // Reached only once the database has accepted the row or the batch has noted it; for
    // procedures and ready results this is the whole of saving. The new stamp taken here also
    // covers the change of `base` below, as no hook or signal runs in between.
    d->writeRow(storeRow, values);
    if (inserting) {
        // Place the new row in the natural order before the row that follows it on screen.
        const int row = d->pos;
        // Example: `base` is 0 1 2 3, shown in reverse as 3 2 1 0, and store row 4 was inserted
        // before 1. `base` becomes 0 4 1 2 3. A row that is last on screen goes to the end. The
        // list is not filtered or sorted again here, so the row stays where the operator entered
        // it.
        auto where = d->base.end();
        if (row + 1 < int(d->order.size())) {
            const int nextRow = d->order[size_t(row + 1)];
            where = std::find(d->base.begin(), d->base.end(), nextRow);
        }
        d->base.insert(where, storeRow);
        d->insertRow = -1;
    }
    d->modified = false;
    d->changed.assign(d->fields.size(), 0);
    d->setState(State::Browse);
    d->emitRowsChanged(d->pos, d->pos);
    d->emitRecordChanged();
    if (d->afterPost)
        d->afterPost(*this);
    return true;
}

// Asks the editors to hand over text still being typed. The signal does not pass through quiet(),
// so it goes out with controls disabled too. An editor has to answer before emit returns; a queued
// connection would be too late.
bool DataSet::commitEditors()
{
    // Asked again inside a refusal's message (another box losing the focus), the answer stays no.
    if (d->askingEditors)
        return !d->editorRefused;
    d->askingEditors = true;
    d->editorRefused = false;
    emit aboutToPost();
    d->askingEditors = false;
    if (!std::exchange(d->editorRefused, false))
        return true;
    // The editor's own message names the box; a second one from the caller would only repeat it.
    clearError();
    return false;
}

// Works only while browsing a query outside batch mode, because reading the row again would
// overwrite changes that are not saved yet. False means either that the read failed or that the
// record is gone and has left the list.
bool DataSet::refreshRecord()
{
    clearError();
    const int storeRow = d->currentStoreRow();
    if (d->state != State::Browse || storeRow < 0 || d->batch || d->source != DataSetPrivate::Source::Query)
        return d->fail(QStringLiteral("没有可以重新读取的记录"));
    switch (d->readBack(storeRow)) {
    case DataSetPrivate::ReadBack::Read:
        d->emitRowsChanged(d->pos, d->pos);
        d->emitRecordChanged();
        return true;
    case DataSetPrivate::ReadBack::Gone:
        // Deleted elsewhere: the list stops showing what no longer exists.
        d->removeFromList(d->pos, storeRow);
        if (d->afterScroll)
            d->afterScroll(*this);
        return false;
    case DataSetPrivate::ReadBack::Failed:
        break;
    }
    return false;
}

// For an edited row, going back to Browse is enough, because the buffer is then no longer read. In
// batch mode only the edit in progress is dropped; changes posted earlier stay pending.
bool DataSet::cancel()
{
    if (!d->isEditing())
        return true;
    clearError();
    if (d->beforeCancel && !d->beforeCancel(*this))
        return false;
    const int oldPos = d->pos;
    const int oldRow = d->currentStoreRow();
    const bool inserting = d->state == State::Insert;
    d->modified = false;
    d->changed.assign(d->fields.size(), 0);
    if (inserting) {
        d->dropInsertRow();
        // Goes back to the record that was current before the insert. If that one is no longer
        // listed, the cursor stays as near as it can: a new row at 5 in a list that now has 5 rows
        // leads to row 4.
        int back = d->rowOf(d->rowBeforeInsert);
        if (back < 0)
            back = std::min(oldPos, int(d->order.size()) - 1);
        d->pos = d->order.empty() ? -1 : std::max(back, 0);
        d->bof = d->eof = d->order.empty();
    }
    d->setState(State::Browse);
    if (inserting) {
        d->afterCursorChange(oldPos, oldRow, false);
    } else {
        d->emitRecordChanged();
    }
    if (d->afterCancel)
        d->afterCancel(*this);
    return true;
}

// The cursor keeps its position number and so comes to the next record: removing row 1 of 5 shows
// the former row 2, and removing row 4 falls back to 3. The values stay in the store, where
// cancelUpdates() can list them again. A new stamp is needed because `base` changed although the
// store did not. The afterScroll handler is left to the callers, so that it runs after
// afterDelete.
void DataSetPrivate::removeFromList(int row, int storeRow)
{
    order.erase(order.begin() + row);
    base.erase(std::remove(base.begin(), base.end(), storeRow), base.end());
    stamp = nextStamp();
    const int n = int(order.size());
    pos = n == 0 ? -1 : std::min(row, n - 1);
    bof = n == 0;
    eof = n == 0;
    emitRowsRemoved(row, 1);
    emitCurrent(pos, row);
}

bool DataSet::deleteRecord()
{
    if (!isActive())
        return d->fail(QStringLiteral("数据没有打开"));
    // A new row was never saved, so deleting it is the same as cancelling it, with the cancel
    // hooks and not the delete hooks.
    if (d->state == State::Insert)
        return cancel();
    clearError();
    if (d->readOnly)
        return d->fail(QStringLiteral("数据是只读的，不能删除"));
    if (d->order.empty())
        return d->fail(QStringLiteral("没有可删除的记录"));
    // The open edit is dropped before beforeDelete is asked and without the cancel hooks, so the
    // hook sees the stored values and not the buffer.
    if (d->state == State::Edit) {
        d->modified = false;
        d->setState(State::Browse);
        d->emitRecordChanged();
    }
    if (d->beforeDelete && !d->beforeDelete(*this))
        return false;
    const int row = d->pos;
    const int storeRow = d->currentStoreRow();
    const bool query = d->source == DataSetPrivate::Source::Query;
    if (query && !d->batch) {
        if (d->updateTable.isEmpty())
            return d->fail(QStringLiteral("不能确定要从哪个数据表删除，数据没有删除"));
        if (!d->writeDelete(d->storedRow(storeRow)))
            return false;
    } else if (query && d->batch) {
        auto it = d->pending.find(storeRow);
        if (it != d->pending.end() && it->status == PendingRow::Inserted) {
            d->pending.erase(it); // never written: nothing to delete
        } else if (it != d->pending.end()) {
            // The saved original stays as it was before the first change; the delete and
            // cancelUpdates() both work from it.
            it->status = PendingRow::Deleted;
        } else {
            PendingRow p;
            p.status = PendingRow::Deleted;
            p.original = d->storedRow(storeRow);
            d->pending.insert(storeRow, p);
        }
    }
    d->removeFromList(row, storeRow);
    if (d->afterDelete)
        d->afterDelete(*this);
    if (d->afterScroll)
        d->afterScroll(*this);
    return true;
}

bool DataSet::isModified() const
{
    return d->isEditing() && d->modified;
}

// Must succeed before the cursor moves or the list is rebuilt. An edit with changes is posted and
// an untouched one cancelled, so merely opening a new row leaves nothing behind. On false the edit
// is still open and the caller has to stay where it is.
bool DataSet::checkBrowseMode()
{
    if (!d->isEditing())
        return true;
    if (d->modified)
        return post();
    return cancel();
}

// Writes all batch changes in one transaction. If one of them fails, the early return destroys the
// guard, which rolls back, and `pending` and the store are as before, so the call can be repeated
// once the cause is removed.
bool DataSet::applyUpdates()
{
    if (!isActive())
        return d->fail(QStringLiteral("数据没有打开"));
    clearError();
    if (!checkBrowseMode())
        return false;
    if (d->pending.isEmpty())
        return true;
    if (d->source != DataSetPrivate::Source::Query || d->updateTable.isEmpty())
        return d->fail(QStringLiteral("不能确定要保存到哪个数据表，数据没有保存"));
    Database *db = d->database();
    if (!db || !db->isOpen())
        return d->fail(QStringLiteral("数据库没有连接"));

    QList<int> rows = d->pending.keys();
    // In order of store rows, new records are written in the order in which they were added.
    std::sort(rows.begin(), rows.end());
    struct Written
    {
        int row;
        std::vector<QVariant> values;
    };
    // Collects the rows as they were written. They go into the store after the commit, because a
    // rollback must not leave rounded values behind.
    std::vector<Written> written;
    {
        Transaction tx(db);
        if (!tx.isActive()) {
            d->takeDbError();
            return false;
        }
        // Deletes go first so that their keys are free again: a record with code A1 can be deleted
        // and a new one with A1 entered in the same batch without the two colliding.
        for (const PendingRow::Status pass : {PendingRow::Deleted, PendingRow::Modified, PendingRow::Inserted}) {
            for (int row : std::as_const(rows)) {
                const PendingRow &p = d->pending[row];
                if (p.status != pass)
                    continue;
                if (pass == PendingRow::Deleted) {
                    if (!d->writeDelete(p.original))
                        return false;
                    continue;
                }
                std::vector<QVariant> values = d->storedRow(row);
                std::vector<quint64> changed = p.changed;
                changed.resize(d->fields.size(), 0);
                if (!d->checkWritable(values, pass == PendingRow::Modified ? &changed : nullptr))
                    return false;
                d->roundForStorage(values);
                const bool ok = pass == PendingRow::Modified ? d->writeUpdate(p.original, values, changed)
                                                             : d->writeInsert(values);
                if (!ok)
                    return false;
                written.push_back({row, std::move(values)});
            }
        }
        if (!tx.commit()) {
            d->takeDbError();
            return false;
        }
    }
    for (const Written &w : written)
        d->writeRow(w.row, w.values);
    d->pending.clear();
    d->emitRowsChanged(0, int(d->order.size()) - 1);
    d->emitRecordChanged();
    return true;
}

// Puts the rows back as they were before the batch, without touching the database. Changed and
// deleted rows get their originals, and added rows leave `base` though their space in the store
// remains. With `base` 0 2 3 7, where 1 was deleted and 7 added, the result is 0 1 2 3.
void DataSet::cancelUpdates()
{
    if (!isActive())
        return;
    if (d->isEditing())
        cancel();
    if (d->pending.isEmpty())
        return;
    const int keep = d->currentStoreRow();
    for (auto it = d->pending.cbegin(); it != d->pending.cend(); ++it) {
        switch (it->status) {
        case PendingRow::Modified:
            d->writeRow(it.key(), it->original);
            break;
        case PendingRow::Inserted:
            d->base.erase(std::remove(d->base.begin(), d->base.end(), it.key()), d->base.end());
            break;
        case PendingRow::Deleted:
            d->writeRow(it.key(), it->original);
            d->base.push_back(it.key());
            break;
        }
    }
    d->pending.clear();
    // Rows as loaded come back in their loaded order.
    std::sort(d->base.begin(), d->base.end());
    // Needed even though writeRow() takes stamps: removing an added row changes only `base`.
    d->stamp = nextStamp();
    const int oldPos = d->pos;
    d->rebuildOrder();
    int row = d->rowOf(keep);
    if (row < 0)
        row = 0;
    d->pos = d->order.empty() ? -1 : row;
    d->bof = d->eof = d->order.empty();
    d->emitReset();
    d->afterCursorChange(oldPos, -2, false);
}

// Counts posted batch changes only; an edit still open is reported by isModified().
bool DataSet::updatesPending() const
{
    return !d->pending.isEmpty();
}

// The expression is compiled before anything is replaced, so a faulty one leaves the present
// filter at work. Setting a filter does not switch it on; setFiltered() does. An empty expression
// lets all rows through.
bool DataSet::setFilter(const QString &expression)
{
    clearError();
    if (!isActive()) {
        // Checked against the fields when the data set opens.
        d->filterText = expression;
        d->filterProgram.reset();
        return true;
    }
    std::unique_ptr<FilterProgram> program;
    if (!expression.trimmed().isEmpty()) {
        program = std::make_unique<FilterProgram>();
        QString why;
        if (!program->compile(expression, *d, &why))
            return d->fail(QStringLiteral("过滤条件有误：%1").arg(why));
    }
    if (d->filtered && isActive() && !checkBrowseMode())
        return false;
    d->filterText = expression;
    d->filterProgram = std::move(program);
    if (d->filtered && isActive())
        d->reorderKeepingCurrent();
    return true;
}

QString DataSet::filter() const
{
    return d->filterText;
}

bool DataSet::setFiltered(bool on)
{
    clearError();
    if (on == d->filtered)
        return true;
    if (isActive() && !checkBrowseMode())
        return false;
    // A text set while the data set was closed has not been compiled yet. If it turns out faulty,
    // filtering stays off.
    if (on && isActive() && !d->filterText.trimmed().isEmpty() && !d->filterProgram) {
        auto program = std::make_unique<FilterProgram>();
        QString why;
        if (!program->compile(d->filterText, *d, &why))
            return d->fail(QStringLiteral("过滤条件有误：%1").arg(why));
        d->filterProgram = std::move(program);
    }
    d->filtered = on;
    if (isActive())
        d->reorderKeepingCurrent();
    return true;
}

bool DataSet::isFiltered() const
{
    return d->filtered;
}

// While closed only the text is kept, as the names in it need the fields of an open data set.
// While open, an order that cannot be compiled leaves the present sorting unchanged and the edit
// open.
bool DataSet::setSort(const QString &order)
{
    clearError();
    std::vector<SortKey> keys;
    if (isActive() && !d->compileSort(order, &keys))
        return false;
    if (isActive() && !checkBrowseMode())
        return false;
    d->sortText = order;
    d->sortKeys = std::move(keys);
    if (isActive())
        d->reorderKeepingCurrent();
    return true;
}

QString DataSet::sort() const
{
    return d->sortText;
}

// Calls nest, and each needs its enableControls(). The hooks go on running meanwhile; only signals
// that ask quiet() are held back.
void DataSet::disableControls()
{
    ++d->disableCount;
}

// Only the outermost call tells the views, with a reset and the present state, since moves and
// changes made meanwhile were not announced. A call too many is ignored and does not make the
// count negative.
void DataSet::enableControls()
{
    if (d->disableCount <= 0)
        return;
    if (--d->disableCount > 0)
        return;
    emit reset();
    emit stateChanged(d->state);
}

bool DataSet::controlsDisabled() const
{
    return d->disableCount > 0;
}

// There is one place for each hook: setting it again replaces the former one, and an empty
// function removes it. The hooks run on the caller's thread in the middle of the operation, also
// while controls are disabled.
void DataSet::setAfterOpen(Handler handler) { d->afterOpen = std::move(handler); }
void DataSet::setAfterClose(Handler handler) { d->afterClose = std::move(handler); }
void DataSet::setOnNewRecord(Handler handler) { d->onNewRecord = std::move(handler); }
// A check that gives false stops the operation. The error has been cleared by then, so the check
// can explain its refusal with setError() and the caller finds the text in lastError().
void DataSet::setBeforeInsert(Check check) { d->beforeInsert = std::move(check); }
void DataSet::setAfterInsert(Handler handler) { d->afterInsert = std::move(handler); }
void DataSet::setBeforeEdit(Check check) { d->beforeEdit = std::move(check); }
void DataSet::setAfterEdit(Handler handler) { d->afterEdit = std::move(handler); }
void DataSet::setBeforePost(Check check) { d->beforePost = std::move(check); }
void DataSet::setAfterPost(Handler handler) { d->afterPost = std::move(handler); }
void DataSet::setBeforeCancel(Check check) { d->beforeCancel = std::move(check); }
void DataSet::setAfterCancel(Handler handler) { d->afterCancel = std::move(handler); }
void DataSet::setBeforeDelete(Check check) { d->beforeDelete = std::move(check); }
void DataSet::setAfterDelete(Handler handler) { d->afterDelete = std::move(handler); }
void DataSet::setAfterScroll(Handler handler) { d->afterScroll = std::move(handler); }

// The field need not exist yet, since the handler is found by name when a value is set. An empty
// handler removes the one before.
void DataSet::onFieldChange(const QString &field, FieldHandler handler)
{
    if (handler)
        d->fieldHandlers.insert(field.toLower(), std::move(handler));
    else
        d->fieldHandlers.remove(field.toLower());
}

void DataSet::runAfterCancel()
{
    if (d->afterCancel)
        d->afterCancel(*this);
}

// Makes an independent second view of the same rows. Filter and sort are not taken over, so the
// clone lists all rows in natural order and starts at the first. Batch changes show in its values
// but stay pending with the original alone, and a new row not yet posted is missing. The hooks are
// copied with what they captured, so a hook meant for both should use the data set it is passed.
DataSet *DataSet::clone(QObject *parent) const
{
    auto *c = new DataSet(parent);
    DataSetPrivate &o = *c->d;
    o.db = d->db;
    o.sql = d->sql;
    o.params = d->params;
    o.paramOrder = d->paramOrder;
    o.source = d->source;
    o.procName = d->procName;
    o.procParams = d->procParams;
    o.result = d->result;
    o.updateTableSet = d->updateTableSet;
    o.keyFieldsSet = d->keyFieldsSet;
    o.postGuard = d->postGuard;
    o.readOnly = d->readOnly;
    o.batch = d->batch;
    o.afterOpen = d->afterOpen;
    o.afterClose = d->afterClose;
    o.onNewRecord = d->onNewRecord;
    o.afterInsert = d->afterInsert;
    o.afterEdit = d->afterEdit;
    o.afterPost = d->afterPost;
    o.afterCancel = d->afterCancel;
    o.afterDelete = d->afterDelete;
    o.afterScroll = d->afterScroll;
    o.beforeInsert = d->beforeInsert;
    o.beforeEdit = d->beforeEdit;
    o.beforePost = d->beforePost;
    o.beforeCancel = d->beforeCancel;
    o.beforeDelete = d->beforeDelete;
    o.fieldHandlers = d->fieldHandlers;
    for (const auto &f : d->fields) {
        Field *copy = o.newField(f->d->name, f->d->kind);
        FieldPrivate &p = *copy->d;
        p.copySettings(*f->d);
        p.column = f->d->column;
        p.bound = f->d->bound;
        p.type = f->d->type;
        p.size = f->d->size;
        p.scale = f->d->scale;
        p.originTable = f->d->originTable;
        p.originColumn = f->d->originColumn;
        p.posted = f->d->posted;
        p.key = f->d->key;
        p.identity = f->d->identity;
    }
    if (isActive()) {
        o.store = d->store; // shared until one side changes a row
        o.stamp = d->stamp;
        o.base = d->base;
        o.updateTable = d->updateTable;
        o.updateMeta = d->updateMeta;
        o.keyFields = d->keyFields;
        // A generation of its own keeps bookmarks of the two from being mixed up, as their lists
        // can drift apart.
        o.generation = nextStamp();
        o.state = State::Browse;
        o.rebuildOrder();
        o.pos = o.order.empty() ? -1 : 0;
        o.bof = true;
        o.eof = o.order.empty();
    }
    return c;
}

} // namespace tapbill
