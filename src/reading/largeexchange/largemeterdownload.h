#pragma once

// 大表抄表任务下载到抄表机: the task of every large meter, shown, counted and printed, written into the
// prepared large meters' file and sent to a handheld terminal.

#include "core/forms/baseform.h"
#include "platform/report/report.h"
#include "reading/handheld/terminalbox.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tapbill {

class DataSet;
class DbLookupComboBox;
class ImageToolButton;

class Tdbcboutfrm : public Tbaseform
{
    Q_OBJECT
public:
    explicit Tdbcboutfrm(QWidget *parent = nullptr);

    void FormCreate() override;

    void cmd_runClick();      // 生成大表抄表数据
    void cmd_sendClick();     // 数据发送到抄表机
    void SpeedButton1Click(); // 打印预览
    void SpeedButton2Click(); // 打印
    void SpeedButton4Click(); // 报表设计
    void SpeedButton3Click(); // 返回

    // Loads cbmx.apt with the task rows as "数据表"; false (nothing to print) before a build.
    bool prepareReport();

    DbLookupComboBox *cby;
    TerminalSettingsBox terminal;
    QComboBox *&cb_port = terminal.cb_port;
    QComboBox *&cb_baud = terminal.cb_baud;
    QLineEdit *zhs;
    QPushButton *cmd_run;
    QPushButton *cmd_send;
    ImageToolButton *SpeedButton1;
    ImageToolButton *SpeedButton2;
    ImageToolButton *SpeedButton4;
    ImageToolButton *SpeedButton3;

    DataSet *Tjmda; // the task rows
    Report report;

private:
    QString readerCode() const;

    DataSet *m_readers;
};

} // namespace tapbill
