#pragma once

// The two month statistics of the reading office: the master meters' water loss, and the customers
// missed in a month's reading. Both list their result in a grid and print it through a template.

#include "core/forms/toolwindow.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tapbill {

class CriteriaPanel;
class DataSet;
class DbLookupComboBox;
class ImageToolButton;

// 总表水损统计表: each master meter's volume of a month against its customers' (no rights test).
class Tzbsxtjfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tzbsxtjfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void cmd_runClick();

    // Loads the template with the month and the result; false after telling the operator why not.
    bool prepareReport() override;

    DataSet *zbsxtj;
    QGroupBox *GroupBox1; // 所属月份
    QSpinBox *cyear;
    QSpinBox *cmonth;
    QPushButton *cmd_run;
    ImageToolButton *SpeedButton1; // 打印预览
    ImageToolButton *SpeedButton2; // 打印
    ImageToolButton *SpeedButton4; // 报表设计
    ImageToolButton *SpeedButton3; // 返回
};

// 每月检查漏抄无抄用户资料 (right C020): customers without a read bill row of a month.
class Tcb_checkfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tcb_checkfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void cmd_runClick();
    void qhbhChange(); // the book list follows the chosen area
    void cmd_exitClick() override;

    bool prepareReport() override;
    // The window's own view of the reading books (the area box narrows it, not the shared list).
    DataSet *books() const { return m_books; }

    DataSet *temp;
    QSpinBox *Cyear;
    QComboBox *Cmonth;
    QLineEdit *code1;
    QLineEdit *code2;
    DbLookupComboBox *zbbh;
    DbLookupComboBox *qhbh;
    DbLookupComboBox *cbch;
    DbLookupComboBox *yslb;
    DbLookupComboBox *sbxh;
    QCheckBox *CHK_Tbbz;
    QPushButton *cmd_run;
    QPushButton *cmd_exit;
    ImageToolButton *SpeedButton1; // 打印预览
    ImageToolButton *SpeedButton2; // 打印
    ImageToolButton *SpeedButton4; // 报表设计
    ImageToolButton *SpeedButton3; // 返回

private:
    CriteriaPanel *m_criteria;
    DataSet *m_books;
};

} // namespace tapbill
