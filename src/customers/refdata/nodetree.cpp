/*
 * Keeps a tree and a data set in step in both directions. Changed rows or fields make rebuild
 * throw away the items and create them anew, so an item pointer must not be kept across a rebuild.
 * Each item carries its row number, and m_itemOfRow leads from the row back to the item. A chosen
 * node moves the data set through onCurrentItemChanged, and a moved data set selects its node
 * through showCurrent; m_syncing stops the one from setting off the other.
 */
#include "customers/refdata/nodetree.h"

#include "platform/data/dataset.h"

#include <QHash>
#include <QHeaderView>
#include <QStyle>

namespace tapbill {

DbNodeTree::DbNodeTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setExpandsOnDoubleClick(false);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { onCurrentItemChanged(current); });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item)
            emit nodeDoubleClicked();
    });
}

void DbNodeTree::setDataSet(DataSet *dataSet)
{
    // The old links go first, so that the former data set can no longer rebuild this tree and
    // setting the same one twice does not double them.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        m_connections << connect(dataSet, &DataSet::reset, this, &DbNodeTree::rebuild);
        m_connections << connect(dataSet, &DataSet::rowsInserted, this, &DbNodeTree::rebuild);
        m_connections << connect(dataSet, &DataSet::rowsRemoved, this, &DbNodeTree::rebuild);
        m_connections << connect(dataSet, &DataSet::rowsChanged, this, &DbNodeTree::rebuild);
        m_connections << connect(dataSet, &DataSet::recordChanged, this, &DbNodeTree::rebuild);
        m_connections << connect(dataSet, &DataSet::currentChanged, this, &DbNodeTree::showCurrent);
    }
    rebuild();
}

void DbNodeTree::setKeyField(const QString &field)
{
    m_keyField = field;
    rebuild();
}

void DbNodeTree::setParentField(const QString &field)
{
    m_parentField = field;
    rebuild();
}

void DbNodeTree::setCaptionField(const QString &field)
{
    m_captionField = field;
    rebuild();
}

void DbNodeTree::setImageField(const QString &field)
{
    m_imageField = field;
    rebuild();
}

int DbNodeTree::rowOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

QString DbNodeTree::text(int row, const QString &field) const
{
    if (field.isEmpty())
        return {};
    // Trimmed on both sides of a link, so codes padded with blanks still find their parent.
    return m_dataSet->valueAt(row, field).toString().trimmed();
}

void DbNodeTree::rebuild()
{
    // Set before clear(), which can change the current item and would otherwise move the data set.
    m_syncing = true;
    clear();
    m_itemOfRow.clear();
    if (!m_dataSet || !m_dataSet->isActive() || m_keyField.isEmpty()) {
        m_syncing = false;
        return;
    }
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon page = style()->standardIcon(QStyle::SP_FileIcon);
    const int rows = m_dataSet->recordCount();
    QHash<QString, QTreeWidgetItem *> byKey;
    m_itemOfRow.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        auto *item = new QTreeWidgetItem;
        item->setText(0, text(row, m_captionField));
        item->setData(0, Qt::UserRole, row);
        const QVariant image = m_imageField.isEmpty() ? QVariant() : m_dataSet->valueAt(row, m_imageField);
        item->setIcon(0, image.isValid() && !image.isNull() && image.toInt() == 0 ? folder : page);
        m_itemOfRow.append(item);
        const QString key = text(row, m_keyField);
        // The first row of a duplicate key gets the children. Empty keys are left out, so a row
        // with an empty parent finds none.
        if (!key.isEmpty() && !byKey.contains(key))
            byKey.insert(key, item);
    }
    // Hang every node below its parent, in row order; a node whose parent is unknown, itself or one
    // of its own descendants stays at the top.
    QHash<QTreeWidgetItem *, QTreeWidgetItem *> parentOf;
    // Links are only noted here, and each is checked by walking up from the new parent. If A names
    // B and B names A, A goes below B; for B the walk meets B itself, so B stays at the top.
    // Refusing such links keeps the walk finite.
    for (int row = 0; row < rows; ++row) {
        QTreeWidgetItem *item = m_itemOfRow.at(row);
        QTreeWidgetItem *parent = byKey.value(text(row, m_parentField));
        for (QTreeWidgetItem *up = parent; up; up = parentOf.value(up)) {
            if (up == item) {
                parent = nullptr;
                break;
            }
        }
        if (parent)
            parentOf.insert(item, parent);
    }
    // Hanging the items in a pass of their own lets a child come before its parent in the rows.
    for (int row = 0; row < rows; ++row) {
        QTreeWidgetItem *item = m_itemOfRow.at(row);
        if (QTreeWidgetItem *parent = parentOf.value(item))
            parent->addChild(item);
        else
            addTopLevelItem(item);
    }
    expandAll();
    m_syncing = false;
    showCurrent();
}

QTreeWidgetItem *DbNodeTree::currentNode() const
{
    if (!m_dataSet || !m_dataSet->isActive())
        return nullptr;
    const int row = m_dataSet->currentRow();
    return row >= 0 && row < m_itemOfRow.size() ? m_itemOfRow.at(row) : nullptr;
}

QTreeWidgetItem *DbNodeTree::nodeOf(const QString &key) const
{
    for (int row = 0; row < m_itemOfRow.size(); ++row)
        if (text(row, m_keyField) == key.trimmed())
            return m_itemOfRow.at(row);
    return nullptr;
}

void DbNodeTree::showCurrent()
{
    QTreeWidgetItem *item = currentNode();
    // Leaving early when the node is already current ends the round trip of a click and avoids
    // needless scrolling.
    if (item == currentItem())
        return;
    m_syncing = true;
    setCurrentItem(item);
    if (item)
        scrollToItem(item);
    m_syncing = false;
}

void DbNodeTree::onCurrentItemChanged(QTreeWidgetItem *current)
{
    if (m_syncing || !current || !m_dataSet || !m_dataSet->isActive())
        return;
    // Moving while a node is being added or edited is not the tree's to decide.
    if (m_dataSet->isEditing()) {
        showCurrent();
        return;
    }
    // Rows count from 0 and record numbers from 1: the item of row 0 goes to record 1.
    m_dataSet->setRecNo(rowOf(current) + 1);
}

} // namespace tapbill
