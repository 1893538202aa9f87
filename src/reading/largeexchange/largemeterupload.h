#pragma once

// 大表抄表结果上传到电脑: the large meters' table fetched from a handheld terminal, shown with its notes
// and volumes, and its read records recorded as large-meter readings.

#include "core/forms/toolwindow.h"
#include "platform/dbase/dbftable.h"
#include "reading/handheld/terminalbox.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>

class QComboBox;
class QPushButton;

namespace tapbill {

class DataSet;
class LeftOutList;
class ImageToolButton;

class Tdbcbinfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tdbcbinfrm(QWidget *parent = nullptr);
    ~Tdbcbinfrm() override;

    void FormCreate() override;

    void cmd_runClick();      // 取抄表机数据
    void cmd_sendClick();     // 数据上传服务器

    TerminalSettingsBox terminal;
    QComboBox *&cb_port = terminal.cb_port;
    QComboBox *&cb_baud = terminal.cb_baud;
    QPushButton *cmd_run;
    QPushButton *cmd_send;
    ImageToolButton *SpeedButton3;

    DataSet *Tcb; // the fetched records as shown; the file is never written from here
    // Where the operator reads the rows the last upload did not record (none when it recorded all).
    QPointer<LeftOutList> refusedList;

private:
    DbfTable m_table;            // held exclusively while the window works with it
    QList<QVariantMap> m_records; // the fetched records as the file holds them
    DataSet *m_readers;
};

} // namespace tapbill
