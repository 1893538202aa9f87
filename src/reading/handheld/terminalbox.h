#pragma once

// The windows' side of the handheld terminals: the group "抄表机通信设置" with its port and rate boxes,
// and a transfer run off the interface thread behind the busy window.

#include "platform/outside/handheldterminal.h"

#include <QList>
#include <QString>
#include <QVariantList>

class QComboBox;
class QGroupBox;
class QWidget;

namespace tapbill {

class DataSet;
class FlatToolBar;
class ImageToolButton;
class PanelStatusBar;

struct TerminalSettingsBox
{
    QGroupBox *group = nullptr; // "抄表机通信设置"
    QComboBox *cb_port = nullptr; // 通讯口: COM1 ... COM4, preset COM1
    QComboBox *cb_baud = nullptr; // 波特率: 9600 ... 57600, preset `baud`
};
// Both boxes take typed text, as the operator may type a port or a rate.
TerminalSettingsBox makeTerminalSettingsBox(QWidget *parent, const QString &baud);

// The tool bar of the windows that send a task to the terminal: 打印预览, 打印 and 报表设计 for the
// task list, then 返回(&H) after a separator.
struct TaskToolBar
{
    FlatToolBar *bar = nullptr;          // ToolBar1
    ImageToolButton *preview = nullptr;  // SpeedButton1
    ImageToolButton *print = nullptr;    // SpeedButton2
    ImageToolButton *design = nullptr;   // SpeedButton4
    ImageToolButton *back = nullptr;     // SpeedButton3
};
TaskToolBar makeTaskToolBar(QWidget *parent);

// Every row `rows` shows, its values in its field order: a task's rows taken whole on the interface
// thread, so that its file can be made off it.
QList<QVariantList> taskRowValues(const DataSet *rows);

// Moves `localPath` to or from the terminal as the settings box says. A rate text that is no number
// shows "非法波特率" without calling the terminal. The result's text goes into the status bar's first
// panel and, when not 0, into the information box. Returns the result code.
int runTerminalTransfer(QWidget *window, PanelStatusBar *status, TransferDirection direction,
                        const QString &localPath, const TerminalSettingsBox &settings);

} // namespace tapbill
