#include "reading/handheld/terminalbox.h"

#include "core/forms/formwidgets.h"
#include "core/windows/waitform.h"
#include "platform/data/dataset.h"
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
    box.cb_baud->setCurrentText(baud);
    form->addRow(u"通讯口"_s, box.cb_port);
    form->addRow(u"波特率"_s, box.cb_baud);
    return box;
}

TaskToolBar makeTaskToolBar(QWidget *parent)
{
    TaskToolBar t;
    t.bar = new FlatToolBar(parent);
    t.bar->setObjectName(u"ToolBar1"_s);
    t.bar->setButtonStyle(Qt::ToolButtonTextBesideIcon);
    t.preview = new ImageToolButton(u"打印预览"_s, ImgFind, t.bar);
    t.print = new ImageToolButton(u"打印"_s, ImgPrint, t.bar);
    t.design = new ImageToolButton(u"报表设计"_s, ImgEdit, t.bar);
    t.back = new ImageToolButton(u"返回(&H)"_s, ImgReturn, t.bar);
    t.preview->setObjectName(u"SpeedButton1"_s);
    t.print->setObjectName(u"SpeedButton2"_s);
    t.design->setObjectName(u"SpeedButton4"_s);
    t.back->setObjectName(u"SpeedButton3"_s);
    for (ImageToolButton *b : {t.preview, t.print, t.design})
        t.bar->addWidget(b);
    t.bar->addSeparator();
    t.bar->addWidget(t.back);
    return t;
}

QList<QVariantList> taskRowValues(const DataSet *rows)
{
    QList<QVariantList> values;
    const int fields = rows->fieldCount();
    values.reserve(rows->recordCount());
    for (int row = 0; row < rows->recordCount(); ++row) {
        QVariantList v;
        v.reserve(fields);
        for (int f = 0; f < fields; ++f)
            v.append(rows->valueAt(row, f));
        values.append(std::move(v));
    }
    return values;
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
    const TransferCall call{direction, localPath, kTerminalTableName, terminalPortIndex(settings.cb_port->currentText()),
                            baud};
    // The terminal holds the port until the transfer ends; the window keeps painting meanwhile.
    std::shared_ptr<HandheldTerminal> terminal = openHandheldTerminal();
    Twaitform *busy = ensureWaitform();
    busy->setCancellable(false);
    busy->Show();
    QFutureWatcher<int> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<int>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([terminal, call] { return terminal->transfer(call); }));
    if (!watcher.isFinished())
        loop.exec();
    busy->Hide();
    return report(watcher.result(), terminal->detail());
}

} // namespace tapbill
