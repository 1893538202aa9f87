#pragma once

#include "platform/data/dataset.h"
#include "platform/data/datasource.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QSet>

namespace tapbill {

// A data set as a table for grids. Rows are the visible records (row + 1 = record number), columns the
// visible bound fields in field order, or the fields chosen with setColumns().
//
// Roles: DisplayRole the formatted text (display format), EditRole the typed value (Money as
// tapbill::Money, dates as QDate...), CheckStateRole for Boolean columns shown as check boxes
// (setCheckBoxes), TextAlignmentRole the field's alignment, RawValueRole the typed value without the
// edit buffer's formatting, FieldNameRole the field name. Header DisplayRole is the display label with
// "|" turned into a line break; TitleRole gives the label as written (for grids that group titles).
//
// setData() moves the data set to the row (posting a row edited before, as leaving a row does), starts
// editing when allowed (the source's auto-edit, or always without a source) and sets the field; the row
// is posted when the cursor leaves it or by DataSet::post(). Field changes update one row
// (dataChanged), not the whole model. Grids keep their current row in step through currentRow(),
// currentRowChanged() and setCurrentRow().
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Roles {
        RawValueRole = Qt::UserRole + 1,
        FieldNameRole,
        TitleRole,
    };

    explicit DataSetModel(QObject *parent = nullptr);
    explicit DataSetModel(DataSet *dataSet, QObject *parent = nullptr);
    explicit DataSetModel(DataSource *source, QObject *parent = nullptr);
    ~DataSetModel() override;

    DataSet *dataSet() const;
    void setDataSet(DataSet *dataSet);
    DataSource *dataSource() const;
    void setDataSource(DataSource *source); // follows the source's data set and switches

    // Field names shown as columns, in this order (hidden fields too). Empty: visible fields.
    void setColumns(const QStringList &fieldNames);
    QStringList columns() const; // the field names of the columns shown now
    Field *fieldAt(int column) const;
    int columnOf(const QString &fieldName) const; // -1 when not shown

    // Boolean columns give CheckStateRole (all of them, or those named).
    void setCheckBoxes(bool on);
    void setCheckBoxColumns(const QStringList &fieldNames);
    bool isCheckBoxColumn(int column) const;
    void setReadOnly(bool readOnly); // refuses setData
    bool isReadOnly() const;

    int currentRow() const; // the data set's current row, -1 when none
    bool setCurrentRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void currentRowChanged(int row, int previousRow);

private:
    void attach();
    void detach();
    void rebuildColumns();
    void fullReset();
    void onRowsInserted(int row, int count);
    void onRowsRemoved(int row, int count);
    void onRowsChanged(int first, int last);
    void onFieldChanged(int fieldIndex);
    void onRecordChanged();
    void onCurrentChanged(int row, int previous);
    bool active() const;

    QPointer<DataSet> m_dataSet;
    QPointer<DataSource> m_source;
    QStringList m_chosenColumns;
    QList<int> m_columns; // field indexes
    QSet<QString> m_checkColumns; // lower-case field names
    bool m_allCheckBoxes = false;
    bool m_readOnly = false;
    int m_rows = 0; // the row count views know
    QList<QMetaObject::Connection> m_connections;
    QMetaObject::Connection m_sourceConnection;
};

} // namespace tapbill
