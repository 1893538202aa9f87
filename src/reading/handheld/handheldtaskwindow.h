#pragma once

// The one window behind both task downloads to a handheld terminal (the ordinary readings and the large
// meters): the reader, the terminal settings, the build and send steps on the left, the task rows with
// their count on the right, and the task list printed through cbmx.apt. Each download says what builds
// its task and how its rows become the terminal's records.

#include "core/forms/toolwindow.h"
#include "core/windows/busyopen.h"
#include "reading/handheld/terminalbox.h"

#include <QList>
#include <QVariantMap>

#include <functional>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace tapbill {

class DataSet;
class DbLookupComboBox;
class ImageToolButton;

struct HandheldTaskSetup
{
    QString title;
    QString baud;    // the rate the terminal box starts at
    QString runText; // the build step's caption
    QList<GridColumn> columns; // the task grid
    QSize size;
};

class HandheldTaskWindow : public ToolWindow
{
    Q_OBJECT
public:
    HandheldTaskWindow(const HandheldTaskSetup &setup, QWidget *parent = nullptr);

    // Right D020; the terminal at COM1 and the setup's rate; nothing to send before a build; no reader.
    void FormCreate() override;

    virtual void cmd_runClick() = 0;
    virtual void cmd_sendClick() = 0;

    // cbmx.apt with the task rows; false (nothing to print) before a build.
    bool prepareReport() override;

    DbLookupComboBox *cby; // 抄表员
    TerminalSettingsBox terminal;
    QComboBox *&cb_port = terminal.cb_port;
    QComboBox *&cb_baud = terminal.cb_baud;
    QLineEdit *zhs; // 总户数
    QPushButton *cmd_run;
    QPushButton *cmd_send;
    ImageToolButton *SpeedButton1; // 打印预览
    ImageToolButton *SpeedButton2; // 打印
    ImageToolButton *SpeedButton4; // 报表设计
    ImageToolButton *SpeedButton3; // 返回

    DataSet *Tjmda; // the task rows

protected:
    // The report's variables beside the rows (none by default).
    virtual void setReportVariables() {}
    // Puts the terminal box and the two steps at the foot of the side panel, below what the download
    // placed there.
    void finishSidePanel(FormBuilder &side);
    // Adds to the row above the task grid, after 总户数 and what was added before.
    void addToCounterRow(QWidget *widget, int spaceBefore = 0);
    // A read-only counter box for that row.
    QLineEdit *makeCounter(const QString &name);
    QString readerCode() const;

    using TaskRecord = std::function<QVariantMap(const QVariantMap &row, const QString &reader)>;
    // Every task row (whatever a category shows) made a terminal record by `record` for the chosen
    // reader, and the records written by `write`, off the interface thread behind the busy window with
    // 取消. `write` tells its progress through the function it is handed (false: stop) and answers
    // whether the file is complete. Cancelled when the operator stopped it.
    BusyOutcome writeTaskRecords(const TaskRecord &record,
                                 const std::function<bool(const QList<QVariantMap> &records,
                                                          const std::function<bool(qint64)> &progress)> &write);
    // Sends the written task file to the terminal, its outcome in the status line.
    void sendToTerminal(const QString &path);

    DataSet *m_readers;

private:
    QString m_baud;
    QHBoxLayout *m_counters;
};

} // namespace tapbill
