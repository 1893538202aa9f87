#pragma once

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace tapbill {

// The folder picker ("文件路径") of the bank and invoice exports: a list of drives (the mounted
// volumes and the home folder) above the folder tree of the chosen one. On OK the caller reads
// directory().
class TFrmDirPath : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDirPath(QWidget *parent = nullptr);

    QString directory() const; // the current folder of the tree
    void setDirectory(const QString &path);

    QComboBox *DriveComboBox1;
    QTreeView *DirectoryListBox1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

public slots:
    void DriveComboBox1Change();

private:
    QFileSystemModel *m_model;
};

} // namespace tapbill
