/*
 * Stands between a data set and the controls that show it, in two layers. The source relays the
 * signals of its current data set, holding most of them back while disabled, so listeners keep
 * their connections when the data set is swapped. A link narrows a source to one named field,
 * reports when that field becomes usable or editable, and carries writes back after making sure an
 * edit is running. During a post, links are asked to commit pending text and can stop it through
 * two flags in the data set's private part, which they share.
 */
#include "platform/data/datasource.h"

#include "platform/data/dataset_p.h"

namespace tapbill {

// ---------------------------------------------------------------- DataSource

DataSource::DataSource(QObject *parent)
    : QObject(parent)
{
}

DataSource::DataSource(DataSet *dataSet, QObject *parent)
    : QObject(parent)
{
    setDataSet(dataSet);
}

DataSource::~DataSource() = default;

DataSet *DataSource::dataSet() const
{
    return m_dataSet;
}

void DataSource::setDataSet(DataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    connectDataSet();
    // Sent even while disabled, so followers never keep an old pointer. The new connections
    // already exist here, so signals caused by a listener's reaction are relayed as well. The
    // reset and state that follow are for enabled sources only.
    emit dataSetChanged(dataSet);
    if (m_enabled) {
        emit reset();
        emit stateChanged(state());
    }
}

void DataSource::connectDataSet()
{
    DataSet *ds = m_dataSet;
    if (!ds)
        return;
    // Each relay tests m_enabled when the signal arrives, so enabling and disabling need no
    // reconnecting.
    m_connections << connect(ds, &DataSet::stateChanged, this, [this](DataSet::State s) {
        if (m_enabled)
            emit stateChanged(s);
    });
    m_connections << connect(ds, &DataSet::fieldChanged, this, [this](int f) {
        if (m_enabled)
            emit dataChanged(f);
    });
    m_connections << connect(ds, &DataSet::recordChanged, this, [this] {
        // -1 in place of a field index means that the change is not tied to a single field.
        if (m_enabled)
            emit dataChanged(-1);
    });
    m_connections << connect(ds, &DataSet::rowsChanged, this, [this](int first, int last) {
        // Listeners follow the current record only, so changes elsewhere are dropped: with row 3
        // current, a change of rows 2 to 5 is passed on and one of rows 4 to 5 is not.
        if (m_enabled && m_dataSet && m_dataSet->currentRow() >= first && m_dataSet->currentRow() <= last)
            emit dataChanged(-1);
    });
    m_connections << connect(ds, &DataSet::currentChanged, this, [this](int row, int previous) {
        if (m_enabled)
            emit currentChanged(row, previous);
    });
    m_connections << connect(ds, &DataSet::reset, this, [this] {
        if (m_enabled)
            emit reset();
    });
    m_connections << connect(ds, &DataSet::fieldsChanged, this, [this] {
        if (m_enabled)
            emit fieldsChanged();
    });
    m_connections << connect(ds, &DataSet::aboutToPost, this, [this] {
        if (m_enabled)
            emit aboutToPost();
    });
    // setDataSet() is not involved when the data set dies, so its news is sent from here, whether
    // or not the source is enabled. m_dataSet already reads as null at this point.
    m_connections << connect(ds, &QObject::destroyed, this, [this] {
        m_connections.clear();
        emit dataSetChanged(nullptr);
        emit reset();
    });
}

bool DataSource::autoEdit() const
{
    return m_autoEdit;
}

void DataSource::setAutoEdit(bool on)
{
    m_autoEdit = on;
}

bool DataSource::isEnabled() const
{
    return m_enabled;
}

void DataSource::setEnabled(bool on)
{
    if (m_enabled == on)
        return;
    // Set before the signals, because listeners ask isEnabled() and state() while handling them.
    // The reset also goes out on disabling, when state() reports Inactive, so that controls can
    // clear themselves.
    m_enabled = on;
    emit enabledChanged(on);
    emit reset();
    emit stateChanged(state());
}

DataSet::State DataSource::state() const
{
    if (!m_dataSet || !m_enabled)
        return DataSet::State::Inactive;
    return m_dataSet->state();
}

bool DataSource::edit()
{
    if (!m_dataSet || !m_enabled)
        return false;
    if (m_autoEdit && m_dataSet->state() == DataSet::State::Browse)
        m_dataSet->edit();
    // The answer is the resulting state, not whether this call changed it: an edit already running
    // gives true even with auto-edit off, and an edit that did not start gives false.
    return m_dataSet->isEditing();
}

// ---------------------------------------------------------------- FieldLink

FieldLink::FieldLink(QObject *parent)
    : QObject(parent)
{
}

FieldLink::FieldLink(DataSource *source, const QString &fieldName, QObject *parent)
    : QObject(parent)
    , m_fieldName(fieldName)
{
    setDataSource(source);
}

FieldLink::~FieldLink() = default;

DataSource *FieldLink::dataSource() const
{
    return m_source;
}

void FieldLink::setDataSource(DataSource *source)
{
    if (m_source == source)
        return;
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    if (source) {
        m_connections << connect(source, &DataSource::dataSetChanged, this, [this] { refresh(); });
        m_connections << connect(source, &DataSource::enabledChanged, this, [this] { refresh(); });
        m_connections << connect(source, &DataSource::reset, this, [this] { refresh(); });
        m_connections << connect(source, &DataSource::fieldsChanged, this, [this] { refresh(); });
        // Row moves and value changes go straight to changed(); signals that can alter whether the
        // field is usable or being edited go through refresh() instead.
        m_connections << connect(source, &DataSource::currentChanged, this, [this] { emit changed(); });
        m_connections << connect(source, &DataSource::dataChanged, this, [this](int) { emit changed(); });
        m_connections << connect(source, &DataSource::stateChanged, this, [this] { refresh(); });
        m_connections << connect(source, &DataSource::aboutToPost, this, [this] {
            // After a box has refused its text the post stops there: the boxes after it are not asked.
            if (!isActive() || postStopped())
                return;
            // Raised only while the handlers of commitRequested() run, so stopPost() has an effect
            // only when called from within them.
            m_askedByPost = true;
            emit commitRequested();
            m_askedByPost = false;
        });
        m_connections << connect(source, &QObject::destroyed, this, [this] {
            m_connections.clear();
            // m_source is null by now, so field() finds nothing and a link that was active reports
            // activeChanged(false).
            refresh();
        });
    }
    refresh();
}

QString FieldLink::fieldName() const
{
    return m_fieldName;
}

void FieldLink::setFieldName(const QString &name)
{
    if (m_fieldName == name)
        return;
    m_fieldName = name;
    refresh();
}

DataSet *FieldLink::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

// Looks the field up by name on each call and keeps no pointer, so a rebuilt field list or a
// switched data set cannot leave a stale one. A non-null result also means that source and data
// set exist, which callers rely on.
Field *FieldLink::field() const
{
    if (!m_source || !m_source->isEnabled())
        return nullptr;
    DataSet *ds = m_source->dataSet();
    if (!ds || !ds->isActive())
        return nullptr;
    Field *f = ds->field(m_fieldName);
    return f && f->isBound() ? f : nullptr;
}

bool FieldLink::isActive() const
{
    return field() != nullptr;
}

bool FieldLink::isEditing() const
{
    DataSet *ds = dataSet();
    return isActive() && ds && ds->isEditing();
}

// Answers whether a write could begin, without starting an edit as prepareWrite() does.
bool FieldLink::canModify() const
{
    Field *f = field();
    if (!f || f->isReadOnly())
        return false;
    DataSet *ds = dataSet();
    if (ds->isEditing())
        return true;
    return m_source->autoEdit() && !ds->isReadOnly() && ds->state() == DataSet::State::Browse;
}

int FieldLink::maxLength() const
{
    Field *f = field();
    if (!f || (f->type() != FieldType::String && f->type() != FieldType::Unknown))
        return 0;
    return f->size();
}

QVariant FieldLink::value() const
{
    Field *f = field();
    return f ? f->value() : QVariant();
}

QString FieldLink::displayText() const
{
    Field *f = field();
    return f ? f->displayText() : QString();
}

QString FieldLink::editText() const
{
    Field *f = field();
    return f ? f->editText() : QString();
}

// Starting the edit comes last, so a missing or read-only field is refused without putting the
// data set into edit state.
bool FieldLink::prepareWrite()
{
    m_error.clear();
    Field *f = field();
    if (!f) {
        m_error = QStringLiteral("没有可修改的数据");
        return false;
    }
    if (f->isReadOnly()) {
        // Only the part after the last "|" of a grouped title is shown: "Price|Net" gives "Net".
        m_error = QStringLiteral("“%1”是只读的，不能修改").arg(f->displayLabel().section(u'|', -1));
        return false;
    }
    DataSet *ds = dataSet();
    if (!ds->isEditing() && !m_source->edit()) {
        m_error = ds->lastError().isEmpty() ? QStringLiteral("数据不在编辑状态，不能修改") : ds->lastError();
        return false;
    }
    return true;
}

bool FieldLink::setValue(const QVariant &value)
{
    m_refused.reset();
    Field *f = field();
    if (f) {
        QVariant converted;
        // Compared after conversion, so typed text that means the stored value counts as
        // unchanged. Validity is compared too, which keeps an empty value apart from a stored one
        // even if the two compare as equal.
        if (f->convert(value, &converted) && compareValues(f->type(), converted, f->value(), false) == 0
            && converted.isValid() == f->value().isValid())
            return true; // unchanged: no edit starts
    }
    if (!prepareWrite())
        return false;
    // Starting an edit can run signal handlers, so the field is looked up again instead of reusing
    // the earlier pointer.
    f = field();
    if (!f->setValue(value)) {
        m_error = dataSet()->lastError();
        // Kept so that lastError(caption) can repeat the conversion; the next setValue() clears it
        // first.
        m_refused = value;
        return false;
    }
    return true;
}

bool FieldLink::setText(const QString &text)
{
    Field *f = field();
    // Text left as it was shown is not converted back, so a conversion that loses detail cannot
    // alter the stored value.
    if (f && text == f->editText())
        return true;
    return setValue(text);
}

QString FieldLink::lastError() const
{
    return m_error;
}

QString FieldLink::lastError(const QString &caption) const
{
    const Field *f = field();
    // The caption replaces the field's name only when the field has no label of its own, that is,
    // when its label equals its name.
    if (caption.isEmpty() || !m_refused || !f || f->displayLabel() != f->name())
        return m_error;
    // Converted again only to name the box; a write refused for another reason keeps its own words.
    QVariant converted;
    QString why;
    if (f->convert(*m_refused, &converted, &why, caption))
        return m_error;
    return why;
}

// Returns false and changes nothing unless this link is being asked by a running post. Otherwise
// it sets the flag that postStopped() reads in the other links of the same data set.
bool FieldLink::stopPost()
{
    DataSet *ds = dataSet();
    if (!m_askedByPost || !ds || !ds->d->askingEditors)
        return false;
    ds->d->editorRefused = true;
    return true;
}

bool FieldLink::postStopped() const
{
    const DataSet *ds = dataSet();
    return ds && ds->d->askingEditors && ds->d->editorRefused;
}

// Each cached flag is updated before its signal, so a handler that leads back here does not
// announce the same change twice. Opening a data set without editing it gives activeChanged(true)
// and then changed(), which is sent in every case.
void FieldLink::refresh()
{
    const bool active = isActive();
    const bool editing = isEditing();
    if (active != m_active) {
        m_active = active;
        emit activeChanged(active);
    }
    if (editing != m_editing) {
        m_editing = editing;
        emit editingChanged(editing);
    }
    emit changed();
}

void FieldLink::rebind()
{
    // The field is not cached, so comparing the two flags again is all that rebinding takes.
    refresh();
}

} // namespace tapbill
