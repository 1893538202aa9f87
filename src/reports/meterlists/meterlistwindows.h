#pragma once

// The meter list prints of 水表统计报表: five small windows, each a set of criteria, a run that fills
// `temp`, and its template to preview, print or redesign. No grid: the rows are for printing.

#include "core/forms/toolwindow.h"
#include "reports/meterlists/meterlist_service.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tapbill {

class DataSet;
class DbDateEdit;
class DbLookupComboBox;

class Tmeterlistform : public ToolWindow
{
    Q_OBJECT
public:
    struct Setup
    {
        QString caption;
        QString dateCaption;    // 换表日期 / 统计日期
        bool range = true;      // 从 … 到 …, or one date
        QString missingDate;    // the message when a date is missing
        QString templateFile;
        bool reasonAndCalibre = false;
        bool installType = false; // 统计类型: 新装户 / 换表户
    };

    Tmeterlistform(MeterListKind kind, const Setup &setup, QWidget *parent = nullptr);

    void FormCreate() override;
    virtual void cmd_runClick(); // 计算(&S)
    // The template is loaded already; there is something to print once a run has read the rows.
    bool prepareReport() override;

    DbDateEdit *rq1 = nullptr;
    DbDateEdit *rq2 = nullptr; // none with one date
    QLineEdit *code1;
    QLineEdit *code2;
    QComboBox *zbxh1;
    QComboBox *zbxh2;
    QLineEdit *zbxh3;
    QLineEdit *zbxh4;
    DbLookupComboBox *yybh = nullptr;
    DbLookupComboBox *sbxh = nullptr;
    QComboBox *lb = nullptr;
    QPushButton *cmd_run;
    QToolButton *cmd_print;
    QPushButton *cmd_exit;

    DataSet *temp;

protected:
    MeterListKind kind() const;

private:
    QString templateFile() const;
    void loadTemplate();

    MeterListKind m_kind;
    Setup m_setup;
    DataSet *m_books;
    DataSet *m_reasons = nullptr;
    DataSet *m_calibres = nullptr;
};

class Ttjafrm : public Tmeterlistform
{
    Q_OBJECT
public:
    explicit Ttjafrm(QWidget *parent = nullptr);
};

class Ttjbfrm : public Tmeterlistform
{
    Q_OBJECT
public:
    explicit Ttjbfrm(QWidget *parent = nullptr);
};

class Ttjcfrm : public Tmeterlistform
{
    Q_OBJECT
public:
    explicit Ttjcfrm(QWidget *parent = nullptr);
};

class Ttjdfrm : public Tmeterlistform
{
    Q_OBJECT
public:
    explicit Ttjdfrm(QWidget *parent = nullptr);
};

class Ttjefrm : public Tmeterlistform
{
    Q_OBJECT
public:
    explicit Ttjefrm(QWidget *parent = nullptr);
};

} // namespace tapbill
