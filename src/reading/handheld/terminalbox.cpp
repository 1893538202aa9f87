/*
 * Builds the port and rate boxes and runs one transfer with what they hold. The transfer runs on a
 * pool thread while a local event loop keeps the interface thread serving events. Both ways out go
 * through one reporting step, which hands the code back to the caller.
 */
#include "reading/handheld/terminalbox.h"

#include "core/forms/formwidgets.h"
#include "core/windows/waitform.h"
#include "platform/widgets/messages.h"
#include "reading/handheld/rules/exchange_rules.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QGroupBox>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace tapbill {

TerminalSettingsBox makeTerminalSettingsBox(QWidget *parent, const QString &baud)
{
    TerminalSettingsBox box;
    box.group = new QGroupBox(u"抄表机通信设置"_s, parent);
    box.group->setObjectName(u"GroupBox_port"_s);
    auto *form = new QFormLayout(box.group);
    form->setContentsMargins(6, 4, 6, 4);
    box.cb_port = new QComboBox(box.group);
    box.cb_port->setObjectName(u"cb_port"_s);
    box.cb_port->setEditable(true);
    box.cb_port->addItems({u"COM1"_s, u"COM2"_s, u"COM3"_s, u"COM4"_s});
    box.cb_port->setCurrentText(u"COM1"_s);
    box.cb_baud = new QComboBox(box.group);
    box.cb_baud->setObjectName(u"cb_baud"_s);
    box.cb_baud->setEditable(true);
    box.cb_baud->addItems(terminalBaudTexts());
    // An editable box takes this text even when it is not among the offered rates.
    box.cb_baud->setCurrentText(baud);
    form->addRow(u"通讯口"_s, box.cb_port);
    form->addRow(u"波特率"_s, box.cb_baud);
    return box;
}

int runTerminalTransfer(QWidget *window, PanelStatusBar *status, TransferDirection direction,
                        const QString &localPath, const TerminalSettingsBox &settings)
{
    auto report = [&](int code, const QString &detail) {
        const QString text = transferResultText(code);
        if (status)
            status->setPanelText(0, text);
        if (code != TransferCode::Ok)
            showInformation(window, detail.isEmpty() ? text : text + u"\n"_s + detail);
        return code;
    };
    int baud = 0;
    if (!terminalBaud(settings.cb_baud->currentText(), &baud))
        return report(TransferCode::InvalidBaud, {});
    // The boxes are read here, on the interface thread, and the worker gets a copy of the values,
    // since widgets may not be used from another thread.
    const TransferCall call{direction, localPath, kTerminalTableName, terminalPortIndex(settings.cb_port->currentText()),
                            baud};
    // The terminal holds the port until the transfer ends; the window keeps painting meanwhile.
    std::shared_ptr<HandheldTerminal> terminal = openHandheldTerminal();
    Twaitform *busy = ensureWaitform();
    busy->setCancellable(false);
    busy->Show();
    QFutureWatcher<int> watcher;
    QEventLoop loop;
    // Connected before the future is set, so the end of a very short transfer is not missed.
    QObject::connect(&watcher, &QFutureWatcher<int>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([terminal, call] { return terminal->transfer(call); }));
    // The watcher learns of the end through a queued event, so a transfer ending between this
    // check and exec() still quits the loop.
    if (!watcher.isFinished())
        loop.exec();
    busy->Hide();
    // The detail is read only once the worker has ended, so the two threads do not use the
    // terminal at the same time.
    return report(watcher.result(), terminal->detail());
}

} // namespace tapbill
