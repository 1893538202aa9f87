/*
 * Presents the records of a data set to Qt views as table rows and columns, reached either
 * directly or through a source that can switch or disable it. Signals from the data set come in
 * through the connections made in attach() and become model resets, row inserts and removals, or
 * dataChanged ranges. Reads go the other way, from a view column through m_columns to a field
 * index and then to the value. m_rows is the count last announced to views, so it changes only
 * together with a model notification, and active() decides whether there are rows to show.
 */
#include "platform/data/datasetmodel.h"

namespace tapbill {

DataSetModel::DataSetModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent)
{
    setDataSet(dataSet);
}

DataSetModel::DataSetModel(DataSource *source, QObject *parent)
    : QAbstractTableModel(parent)
{
    setDataSource(source);
}

DataSetModel::~DataSetModel() = default;

DataSet *DataSetModel::dataSet() const
{
    return m_dataSet;
}

void DataSetModel::setDataSet(DataSet *dataSet)
{
    // m_dataSet is a QPointer and turns null by itself when its object dies, so equal pointers
    // alone do not prove that nothing is left to do. With no connections held, the reset runs even
    // for the same pointer.
    if (m_dataSet == dataSet && !m_connections.isEmpty())
        return;
    beginResetModel();
    // Old signals are cut before the pointer changes and new ones joined after it, so no handler
    // runs for one data set while the model refers to another.
    detach();
    m_dataSet = dataSet;
    attach();
    rebuildColumns();
    m_rows = active() ? m_dataSet->recordCount() : 0;
    endResetModel();
    emit currentRowChanged(currentRow(), -1);
}

DataSource *DataSetModel::dataSource() const
{
    return m_source;
}

void DataSetModel::setDataSource(DataSource *source)
{
    if (m_sourceConnection)
        disconnect(m_sourceConnection);
    m_source = source;
    if (source) {
        // Later switches of the source's data set take the same path as the direct call below.
        m_sourceConnection = connect(source, &DataSource::dataSetChanged, this, [this](DataSet *ds) { setDataSet(ds); });
        // active() depends on the source being enabled. Disabling it takes the row count to 0,
        // while the columns stay because rebuildColumns() does not ask active().
        connect(source, &DataSource::enabledChanged, this, [this] { fullReset(); });
        setDataSet(source->dataSet());
    } else {
        setDataSet(nullptr);
    }
}

void DataSetModel::attach()
{
    DataSet *ds = m_dataSet;
    if (!ds)
        return;
    m_connections << connect(ds, &DataSet::reset, this, &DataSetModel::fullReset);
    m_connections << connect(ds, &DataSet::fieldsChanged, this, &DataSetModel::fullReset);
    m_connections << connect(ds, &DataSet::rowsInserted, this, &DataSetModel::onRowsInserted);
    m_connections << connect(ds, &DataSet::rowsRemoved, this, &DataSetModel::onRowsRemoved);
    m_connections << connect(ds, &DataSet::rowsChanged, this, &DataSetModel::onRowsChanged);
    m_connections << connect(ds, &DataSet::fieldChanged, this, &DataSetModel::onFieldChanged);
    m_connections << connect(ds, &DataSet::recordChanged, this, &DataSetModel::onRecordChanged);
    m_connections << connect(ds, &DataSet::currentChanged, this, &DataSetModel::onCurrentChanged);
    // By the time destroyed() is emitted the QPointer is already null, so the handler only drops
    // what was derived from the data set. The column indexes must go too, as they have no fields
    // to refer to any more.
    m_connections << connect(ds, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_connections.clear();
        m_columns.clear();
        m_rows = 0;
        endResetModel();
    });
}

void DataSetModel::detach()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
}

bool DataSetModel::active() const
{
    // A model without a source needs only an open data set; a source, when present, can also veto.
    return m_dataSet && m_dataSet->isActive() && (!m_source || m_source->isEnabled());
}

void DataSetModel::rebuildColumns()
{
    m_columns.clear();
    if (!m_dataSet)
        return;
    // Chosen names that are unknown or unbound are skipped, and the given order is kept: for "b",
    // "x", "a" with b at field index 4, a at 1 and no x, m_columns becomes 4, 1. If no name
    // matches, the table has no columns; it does not fall back to the visible fields.
    if (!m_chosenColumns.isEmpty()) {
        for (const QString &name : std::as_const(m_chosenColumns)) {
            const int i = m_dataSet->fieldIndex(name);
            if (i >= 0 && m_dataSet->field(i)->isBound())
                m_columns.append(i);
        }
        return;
    }
    const QList<Field *> fields = m_dataSet->fields();
    for (Field *f : fields) {
        if (f->isVisible() && f->isBound())
            m_columns.append(f->index());
    }
}

void DataSetModel::fullReset()
{
    beginResetModel();
    rebuildColumns();
    m_rows = active() ? m_dataSet->recordCount() : 0;
    endResetModel();
    emit currentRowChanged(currentRow(), -1);
}

void DataSetModel::setColumns(const QStringList &fieldNames)
{
    m_chosenColumns = fieldNames;
    fullReset();
}

QStringList DataSetModel::columns() const
{
    QStringList out;
    for (int i : m_columns) {
        if (Field *f = m_dataSet ? m_dataSet->field(i) : nullptr)
            out.append(f->name());
    }
    return out;
}

// Takes a view column, not a field index: with m_columns 4, 1, column 0 gives field 4.
// Out-of-range columns give null, which callers test for.
Field *DataSetModel::fieldAt(int column) const
{
    if (!m_dataSet || column < 0 || column >= m_columns.size())
        return nullptr;
    return m_dataSet->field(m_columns[column]);
}

// The reverse of fieldAt(): the name gives a field index and its position in m_columns is the
// column. A field that exists but is not shown also gives -1, from indexOf().
int DataSetModel::columnOf(const QString &fieldName) const
{
    if (!m_dataSet)
        return -1;
    const int f = m_dataSet->fieldIndex(fieldName);
    return f < 0 ? -1 : int(m_columns.indexOf(f));
}

void DataSetModel::setCheckBoxes(bool on)
{
    m_allCheckBoxes = on;
    // The named columns are forgotten in both cases, so passing false leaves no check boxes at
    // all.
    m_checkColumns.clear();
    // An empty table has no valid corner indexes to announce, hence the test.
    if (m_rows > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
}

void DataSetModel::setCheckBoxColumns(const QStringList &fieldNames)
{
    m_allCheckBoxes = false;
    m_checkColumns.clear();
    // Stored in lower case and looked up in lower case, so the case of the given names does not
    // matter.
    for (const QString &n : fieldNames)
        m_checkColumns.insert(n.toLower());
    if (m_rows > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
}

bool DataSetModel::isCheckBoxColumn(int column) const
{
    Field *f = fieldAt(column);
    // Naming a column is not enough: fields that are not Boolean stay ordinary text columns.
    if (!f || f->type() != FieldType::Boolean)
        return false;
    return m_allCheckBoxes || m_checkColumns.contains(f->name().toLower());
}

void DataSetModel::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

bool DataSetModel::isReadOnly() const
{
    return m_readOnly;
}

int DataSetModel::currentRow() const
{
    return active() ? m_dataSet->currentRow() : -1;
}

bool DataSetModel::setCurrentRow(int row)
{
    if (!active() || row < 0 || row >= m_dataSet->recordCount())
        return false;
    // Rows count from 0 and record numbers from 1, so row 0 is record 1.
    return m_dataSet->setRecNo(row + 1);
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !active() || index.row() >= m_rows || index.column() >= m_columns.size())
        return {};
    const int row = index.row();
    if (row >= m_dataSet->recordCount())
        return {}; // views not yet told of a change made while controls were disabled
    const int fieldIndex = m_columns[index.column()];
    Field *f = m_dataSet->field(fieldIndex);
    if (!f)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // No text for a check box column, otherwise views would draw the formatted value beside
        // the box.
        if (isCheckBoxColumn(index.column()))
            return {};
        return f->formatValue(m_dataSet->valueAt(row, fieldIndex), false);
    case Qt::EditRole:
    case RawValueRole:
        return m_dataSet->valueAt(row, fieldIndex);
    case Qt::CheckStateRole:
        if (!isCheckBoxColumn(index.column()))
            return {};
        return m_dataSet->valueAt(row, fieldIndex).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (isCheckBoxColumn(index.column()))
            return int(Qt::AlignCenter);
        return int(f->alignment());
    case FieldNameRole:
        return f->name();
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return section + 1;
        return {};
    }
    Field *f = fieldAt(section);
    if (!f)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        QString label = f->displayLabel();
        label.replace(u'|', u'\n');
        return label;
    }
    case TitleRole:
        return f->displayLabel();
    case FieldNameRole:
        return f->name();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    if (!index.isValid() || !active())
        return fl;
    Field *f = fieldAt(index.column());
    // With a source whose auto-edit is off, cells become editable only once the data set is
    // already in edit state. Without a source that last condition does not apply.
    const bool editable = f && !m_readOnly && !f->isReadOnly() && !m_dataSet->isReadOnly()
        && (!m_source || m_source->autoEdit() || m_dataSet->isEditing());
    if (editable) {
        if (isCheckBoxColumn(index.column()))
            fl |= Qt::ItemIsUserCheckable;
        else
            fl |= Qt::ItemIsEditable;
    }
    return fl;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !active() || m_readOnly)
        return false;
    if (role != Qt::EditRole && role != Qt::CheckStateRole && role != RawValueRole)
        return false;
    Field *f = fieldAt(index.column());
    if (!f || f->isReadOnly())
        return false;
    // Field::setValue() takes no row, so the cursor has to be on the edited row before editing
    // starts. If the move fails, nothing is written.
    if (!m_dataSet->setRecNo(index.row() + 1))
        return false;
    if (!m_dataSet->isEditing()) {
        if (m_source) {
            if (!m_source->edit())
                return false;
        } else if (!m_dataSet->edit()) {
            return false;
        }
    }
    QVariant v = value;
    // Only Qt::Checked becomes true; unchecked and partially checked both become false.
    if (role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked;
    // The data set announces the change itself (fieldChanged → dataChanged of the row).
    return f->setValue(v);
}

void DataSetModel::sort(int column, Qt::SortOrder order)
{
    Field *f = fieldAt(column);
    if (!f || !m_dataSet)
        return;
    // The order is passed as text: a field named "a" gives "a" when ascending and "a desc" when
    // descending. The model's own rows are not reordered here.
    m_dataSet->setSort(f->name() + (order == Qt::DescendingOrder ? QStringLiteral(" desc") : QString()));
}

void DataSetModel::onRowsInserted(int row, int count)
{
    if (!active())
        return;
    // Qt wants an inclusive last row, so 2 rows inserted at 3 are announced as 3 to 4. The count
    // grows between begin and end, as views expect.
    beginInsertRows({}, row, row + count - 1);
    m_rows += count;
    endInsertRows();
}

void DataSetModel::onRowsRemoved(int row, int count)
{
    // A range reaching past the rows views know cannot be announced as a removal: with m_rows 5,
    // removing 2 at row 4 would need 6. A reset brings both sides back into agreement.
    if (!active() || row + count > m_rows) {
        fullReset();
        return;
    }
    beginRemoveRows({}, row, row + count - 1);
    m_rows -= count;
    endRemoveRows();
}

void DataSetModel::onRowsChanged(int first, int last)
{
    if (!active() || m_columns.isEmpty() || m_rows == 0)
        return;
    // The range is cut to the known rows, so -1 to 9 with 5 rows becomes 0 to 4. With no current
    // row the callers below pass -1 twice, which becomes 0 to -1 and is dropped by the next test.
    first = std::max(first, 0);
    last = std::min(last, m_rows - 1);
    if (first > last)
        return;
    emit dataChanged(index(first, 0), index(last, int(m_columns.size()) - 1));
}

void DataSetModel::onFieldChanged(int)
{
    // Lookup and calculated columns follow their keys: the whole row, still one row.
    const int row = currentRow();
    onRowsChanged(row, row);
}

void DataSetModel::onRecordChanged()
{
    const int row = currentRow();
    onRowsChanged(row, row);
}

void DataSetModel::onCurrentChanged(int row, int previous)
{
    emit currentRowChanged(row, previous);
}

} // namespace tapbill
