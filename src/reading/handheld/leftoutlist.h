#pragma once

// The readings an upload from the terminals did not take, shown whole in a window of their own beside
// the upload: the operator keeps it open while entering them by hand, saves it to a file or prints it.
// A message box would cut a long list or run off the screen.

#include "core/forms/toolwindow.h"
#include "reading/handheld/rules/exchange_rules.h"

#include <QList>
#include <QString>

namespace tapbill {

class DataSet;
class ImageToolButton;

class LeftOutList : public ToolWindow
{
    Q_OBJECT
public:
    // `heading` names what the rows are ("以下记录没有上传"), as caption, printed title and file name.
    LeftOutList(const QString &heading, const QList<LeftOutRow> &rows, QWidget *parent = nullptr);

    bool prepareReport() override;

    ImageToolButton *cmd_save;     // 保存: the list to a file in a format of the grid export
    ImageToolButton *SpeedButton1; // 打印预览
    ImageToolButton *SpeedButton2; // 打印
    ImageToolButton *SpeedButton3; // 返回
    DataSet *rows;
};

// Opens the list as a window of its own over `parent`'s main window, not modal, and answers it (it
// frees itself when closed); nothing when `rows` is empty.
LeftOutList *showLeftOutList(QWidget *parent, const QString &heading, const QList<LeftOutRow> &rows);

} // namespace tapbill
