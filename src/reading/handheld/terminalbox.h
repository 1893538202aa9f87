#pragma once

// The windows' side of the handheld terminals: the group "抄表机通信设置" with its port and rate boxes,
// and a transfer run off the interface thread behind the busy window.

#include "platform/outside/handheldterminal.h"

#include <QString>

class QComboBox;
class QGroupBox;
class QWidget;

namespace tapbill {

class PanelStatusBar;

struct TerminalSettingsBox
{
    QGroupBox *group = nullptr; // "抄表机通信设置"
    QComboBox *cb_port = nullptr; // 通讯口: COM1 ... COM4, preset COM1
    QComboBox *cb_baud = nullptr; // 波特率: 9600 ... 57600, preset `baud`
};
// Both boxes take typed text, as the operator may type a port or a rate.
TerminalSettingsBox makeTerminalSettingsBox(QWidget *parent, const QString &baud);

// Moves `localPath` to or from the terminal as the settings box says. A rate text that is no number
// shows "非法波特率" without calling the terminal. The result's text goes into the status bar's first
// panel and, when not 0, into the information box. Returns the result code.
int runTerminalTransfer(QWidget *window, PanelStatusBar *status, TransferDirection direction,
                        const QString &localPath, const TerminalSettingsBox &settings);

} // namespace tapbill
