#pragma once

// 抄表结果上传到电脑: a handheld terminal's readings fetched into the exchange table, shown with their
// notes, volumes and counters, and uploaded into the month's bills.

#include "core/forms/toolwindow.h"
#include "reading/handheld/terminalbox.h"
#include "reading/upload/upload_service.h"

#include <QPointer>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tapbill {

class DataSet;
class DbLookupComboBox;
class LeftOutList;
class ImageToolButton;
class ReadingDateEdit;

class Tcbinfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tcbinfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void LoadRights() override;

    void cmd_runClick();      // 取抄表机数据
    void lbClick();           // the category
    void cmd_delClick();      // 删除
    void cmd_upClick();       // 数据上传服务器

    // --- 所属月份
    QSpinBox *cyear;
    QComboBox *cmonth;
    DbLookupComboBox *cby;
    ReadingDateEdit *cbrq;
    TerminalSettingsBox terminal;
    QComboBox *&cb_port = terminal.cb_port;
    QComboBox *&cb_baud = terminal.cb_baud;
    // --- counters
    QLineEdit *zhs; // 应抄数
    QLineEdit *ych; // 已抄数
    QLineEdit *mch; // 未抄数
    QLineEdit *dxh; // 回零数
    QLineEdit *hbh; // 换表数
    QLineEdit *tch; // 停抄数
    QComboBox *lb;
    QLineEdit *shyf;
    QPushButton *cmd_run;
    QPushButton *cmd_up;
    // --- the tool bar
    ImageToolButton *cmd_del;
    ImageToolButton *SpeedButton3; // 返回

    // The fetched table's records (RECNO: the record's number in the file).
    DataSet *Tcb;
    // What the last upload did not take: records not staged and staged rows not carried, with the reason.
    QList<LeftOutRow> lastLeftOut;
    // Where the operator reads them (none when the upload took every record).
    QPointer<LeftOutList> leftOutList;

private:
    bool fetchSucceeded() const { return m_fetched; }
    void updateDelete();

    DataSet *m_readers;
    bool m_fetched = false;

};

} // namespace tapbill
