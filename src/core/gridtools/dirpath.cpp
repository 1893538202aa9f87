/*
 * Lets the operator pick a folder from a tree that shows one drive at a time. The constructor
 * fills the drive box and runs DriveComboBox1Change() once, which roots the tree at the first
 * entry; each later choice in the box runs it again. The tree's current index holds the selection:
 * setDirectory() moves it and directory() reads it back through the file system model.
 */
#include "core/gridtools/dirpath.h"

#include "platform/widgets/messages.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tapbill {

TFrmDirPath::TFrmDirPath(QWidget *parent)
    : QDialog(parent)
    , m_model(new QFileSystemModel(this))
{
    setWindowTitle(u"文件路径"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(u"DriveComboBox1"_s);
    // The home folder comes first and so is the entry shown at the start. A volume mounted at that
    // same path is not listed twice.
    QStringList drives{QDir::homePath()};
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && !drives.contains(volume.rootPath()))
            drives.append(volume.rootPath());
    }
    DriveComboBox1->addItems(drives);

    // Only folders are let into the model, so the index that directory() reads does not stand for
    // a plain file.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QString());
    DirectoryListBox1 = new QTreeView(this);
    DirectoryListBox1->setObjectName(u"DirectoryListBox1"_s);
    DirectoryListBox1->setModel(m_model);
    // Column 0 is the name; the others are hidden, which needs the model set on the view first.
    for (int c = 1; c < m_model->columnCount(); ++c)
        DirectoryListBox1->hideColumn(c);
    DirectoryListBox1->header()->hide();
    DirectoryListBox1->setMinimumSize(320, 280);

    BitBtn1 = new QPushButton(u"确定"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(u"取消"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *main = new QVBoxLayout(this);
    main->addWidget(DriveComboBox1);
    main->addWidget(DirectoryListBox1, 1);
    main->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // activated is emitted for the operator's choice only, not when code fills the box, hence the
    // direct call below for the first entry.
    connect(DriveComboBox1, &QComboBox::activated, this, &TFrmDirPath::DriveComboBox1Change);
    DriveComboBox1Change();
}

QString TFrmDirPath::directory() const
{
    const QModelIndex current = DirectoryListBox1->currentIndex();
    if (current.isValid())
        return m_model->filePath(current);
    // With no current folder the answer is the folder the tree is rooted at.
    return m_model->filePath(DirectoryListBox1->rootIndex());
}

// Moves only the selection in the tree; the drive box and the tree's root stay as they are. A path
// the model cannot find changes nothing.
void TFrmDirPath::setDirectory(const QString &path)
{
    const QModelIndex index = m_model->index(path);
    if (!index.isValid())
        return;
    DirectoryListBox1->setCurrentIndex(index);
    DirectoryListBox1->scrollTo(index);
}

void TFrmDirPath::DriveComboBox1Change()
{
    const QString drive = DriveComboBox1->currentText();
    // The list was read once in the constructor, so a volume may have gone or become unreadable
    // since then.
    const QFileInfo info(drive);
    if (!info.isDir() || !info.isReadable()) {
        // The drive list keeps the choice; the folder tree stays where it was.
        showMessage(this, {QMessageBox::Warning, u"错误"_s, u"驱动器错误！"_s, QMessageBox::Ok, QMessageBox::Ok});
        return;
    }
    const QModelIndex root = m_model->index(drive);
    DirectoryListBox1->setRootIndex(root);
    // Making the root current as well lets directory() answer the new drive at once, instead of a
    // folder selected under the previous one.
    DirectoryListBox1->setCurrentIndex(root);
}

} // namespace tapbill
