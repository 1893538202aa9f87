#pragma once

#include <QPointer>
#include <QTreeWidget>

namespace tapbill {

class DataSet;

// A tree over the rows of a data set: each row is a node captioned by one field, hung below the row
// whose key equals its parent field (rows whose parent is empty, missing or would close a loop stand
// at the top). The tree is built from these links, never from the order of the rows, and is built
// again whenever the rows change; siblings keep the order of the rows. Choosing a node moves the data
// set to its row, and moving the data set chooses the node.
class DbNodeTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit DbNodeTree(QWidget *parent = nullptr);

    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const { return m_dataSet; }
    void setKeyField(const QString &field);
    void setParentField(const QString &field);
    void setCaptionField(const QString &field);
    // A whole number per row choosing the node's picture: 0 a folder (an area), anything else or
    // empty a page (a book).
    void setImageField(const QString &field);

    // The node of the data set's current row, or nullptr.
    QTreeWidgetItem *currentNode() const;
    // The node of a key, or nullptr.
    QTreeWidgetItem *nodeOf(const QString &key) const;
    // The data-set row (0-based, visible rows) a node stands for.
    static int rowOf(const QTreeWidgetItem *item);

public slots:
    void rebuild();

signals:
    void nodeDoubleClicked();

private:
    void showCurrent();
    void onCurrentItemChanged(QTreeWidgetItem *current);
    QString text(int row, const QString &field) const;

    QPointer<DataSet> m_dataSet;
    QList<QMetaObject::Connection> m_connections;
    QString m_keyField;
    QString m_parentField;
    QString m_captionField;
    QString m_imageField;
    QList<QTreeWidgetItem *> m_itemOfRow;
    bool m_syncing = false;
};

} // namespace tapbill
