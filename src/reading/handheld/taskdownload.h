#pragma once

// 抄表任务下载到抄表机: a month's reading task of ticked books or of a range of customer numbers, shown,
// counted and printed, written into the exchange table and sent to a handheld terminal.

#include "core/forms/baseform.h"
#include "platform/report/report.h"
#include "reading/handheld/terminalbox.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tapbill {

class DataSet;
class DataSource;
class DbLookupComboBox;
class ImageToolButton;

class Tcboutfrm : public Tbaseform
{
    Q_OBJECT
public:
    explicit Tcboutfrm(QWidget *parent = nullptr);

    void FormCreate() override;

    void cbyPropertiesChange(); // the reader chosen: his books in the book grid
    void cbch1Exit();           // leaving a book box: the reader of the first book
    void RD_cbchClick();        // any of the four radio buttons
    void SpeedButton6Click();   // 全选
    void cmd_undoClick();       // 取销
    void cmd_runClick();        // 生成抄表数据
    void lbClick();             // the category
    void SpeedButton1Click();   // 打印预览
    void SpeedButton2Click();   // 打印
    void SpeedButton4Click();   // 报表设计
    void cmd_sendClick();       // 数据发送到抄表机
    void SpeedButton3Click();   // 返回

    // --- 所属月份
    QSpinBox *cyear;
    QComboBox *cmonth;
    // --- 抄表顺序排列方式
    QRadioButton *RDB_id;
    QRadioButton *RDB_code;
    // --- 生成数据方式
    QRadioButton *RD_cbch;
    QRadioButton *RD_code;
    DbLookupComboBox *cby;
    QPushButton *SpeedButton6; // 全选
    QPushButton *cmd_undo;     // 取销
    DataGrid *DBGridEh2;       // the books with their ticks
    DbLookupComboBox *cbch1;
    DbLookupComboBox *cbch2;
    QLineEdit *code1;
    QLineEdit *code2;
    TerminalSettingsBox terminal;
    QComboBox *&cb_port = terminal.cb_port;
    QComboBox *&cb_baud = terminal.cb_baud;
    // --- counters and category
    QLineEdit *zhs;
    QLineEdit *ych;
    QLineEdit *tch;
    QLineEdit *tbh;
    QComboBox *lb;
    QPushButton *cmd_run;
    QPushButton *cmd_send;
    // --- the top bar
    ImageToolButton *SpeedButton1;
    ImageToolButton *SpeedButton2;
    ImageToolButton *SpeedButton4;
    ImageToolButton *SpeedButton3;

    // Loads cbmx.apt with the month, the first book and the task rows; false (nothing to print) before
    // a build.
    bool prepareReport();

    DataSet *cbch;   // the books, the window's own view
    DataSet *Tjmda;  // the task rows
    Report report;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reopenBooks(bool tickAll);
    void applyCategory();
    QString readerCode() const;

    DataSource *m_booksSource;
    DataSet *m_readers;
    DataSet *m_bookList; // for the two book boxes and the reader of a book
};

} // namespace tapbill
