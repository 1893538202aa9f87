#pragma once

// Master-meter readings: the list of a month's readings with its generation, the editor of one reading
// and the batch entry of many. Whenever a reading is saved the master meter's current reading follows
// it, only ever forward in date.

#include "core/forms/editform.h"
#include "core/forms/listform.h"
#include "core/forms/toolwindow.h"

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tapbill {

class DataSet;
class DbComboBox;
class DbDateEdit;
class DbEdit;
class DbLookupComboBox;
class DbNumberEdit;

// 总表抄表数据管理 (right D110): the readings found by number, date and month, over its own rows, which
// the editor and the batch entry work on too.
class Tzbcbglfrm : public Tbaseform_one1
{
    Q_OBJECT
public:
    explicit Tzbcbglfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void cmd_newClick() override;
    void cmd_editClick() override;
    void cmd_deleteClick() override;
    void DBGridEh1DblClick() override;

    void getdaClick();
    void code1DblClick();
    void code2DblClick();
    void SpeedButton1Click(); // 生成资料
    void SpeedButton2Click(); // 批量抄表

    // The readings' rules, as the data set's hooks.
    void zbcbjlNewRecord(DataSet &ds);
    void zbcbjlbhChange(DataSet &ds);
    void zbcbjlsyxzdsChange(DataSet &ds);

    DataSet *zbcbjl;
    // --- 查询范围
    QGroupBox *GroupBox1;
    QLineEdit *code1;
    QLineEdit *code2;
    QCheckBox *cxCheckBox2; // 抄表日期：从
    QDateEdit *rq1;
    QDateEdit *rq2;
    QCheckBox *cxCheckBox1; // 所属
    QSpinBox *cyear;
    QSpinBox *cmonth;
    QPushButton *getda;
    QPushButton *SpeedButton2; // 批量抄表
    // --- 生成抄表数据
    QGroupBox *GroupBox2;
    QDateEdit *cbrq;
    QPushButton *SpeedButton1; // 生成资料

    // The month boxes as the procedures and the batch entry take them ("2024", "03").
    QString yearText() const;
    QString monthText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pickInto(QLineEdit *box);
};

// 总表抄表 (right D110): one reading of the list's rows.
class Tzbcbeditfrm : public Tbaseform_one2
{
    Q_OBJECT
public:
    explicit Tzbcbeditfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void UpdateToolbar() override;
    void cmd_newClick() override;
    void cmd_editClick() override;
    void cmd_undoClick() override;
    void cmd_saveClick() override;
    void FormClose(CloseAction &action) override;

    void bhClick();
    void bhDblClick();
    void newDblClick();

    // new_ = bh (总表编号), edit = syxzds (上月行度)
    DbLookupComboBox *bh;
    DbEdit *name;
    DbNumberEdit *cyear;
    DbNumberEdit *cmonth;
    DbNumberEdit *byxzds;
    DbNumberEdit *sysl;
    DbDateEdit *cbrq;
    DbComboBox *cby;
    DbEdit *czy;
    DbEdit *bz;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setPeriodEnabled(bool enabled);
};

// 总表抄表: the batch entry of readings into the list's rows; on closing, the master meters read in the
// list's month take that month's readings.
class Tzbcbplfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tzbcbplfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void FormKeyDown(QKeyEvent *event) override;
    void FormClose(CloseAction &action) override;
    void cmd_saveClick();
    void cmd_exitClick() override;

    QPushButton *cmd_save;
    QPushButton *cmd_exit;

private:
    QString m_year;
    QString m_month;
};

} // namespace tapbill
