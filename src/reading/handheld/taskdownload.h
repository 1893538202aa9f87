#pragma once

// 抄表任务下载到抄表机: a month's reading task of ticked books or of a range of customer numbers, shown,
// counted and printed, written into the exchange table and sent to a handheld terminal.

#include "reading/handheld/handheldtaskwindow.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tapbill {

class DataSet;
class DataSource;
class DbLookupComboBox;

class Tcboutfrm : public HandheldTaskWindow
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
    void cmd_runClick() override;  // 生成抄表数据
    void lbClick();             // the category
    void cmd_sendClick() override; // 数据发送到抄表机

    // --- 所属月份
    QSpinBox *cyear;
    QComboBox *cmonth;
    // --- 抄表顺序排列方式
    QRadioButton *RDB_id;
    QRadioButton *RDB_code;
    // --- 生成数据方式
    QRadioButton *RD_cbch;
    QRadioButton *RD_code;
    QPushButton *SpeedButton6; // 全选
    QPushButton *cmd_undo;     // 取销
    DataGrid *DBGridEh2;       // the books with their ticks
    DbLookupComboBox *cbch1;
    DbLookupComboBox *cbch2;
    QLineEdit *code1;
    QLineEdit *code2;
    // --- counters and category (beside 总户数)
    QLineEdit *ych;
    QLineEdit *tch;
    QLineEdit *tbh;
    QComboBox *lb;

    DataSet *cbch;   // the books, the window's own view

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The month and the first book beside the task rows.
    void setReportVariables() override;

private:
    void reopenBooks(bool tickAll);
    void applyCategory();

    DataSource *m_booksSource;
    DataSet *m_bookList; // for the two book boxes and the reader of a book
};

} // namespace tapbill
