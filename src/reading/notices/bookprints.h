#pragma once

// The reading books: every customer of a book (or of a master meter) with his last reading, a blank for
// the new one, his category, calibre and unpaid periods, printed for the reader's walk. Two windows fetch
// the customers of a range of books or master meters for a month and print them one book (master meter)
// at a time. They only read and print.

#include "core/forms/toolwindow.h"

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tapbill {

class DataSet;
class DbLookupComboBox;

// 打印抄表册 (right C010): by reading-book number, over N_getcbzl.
class Tcbcprnfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tcbcprnfrm(QWidget *parent = nullptr);

    void FormCreate() override;

    // 计算(&S): the rows of the chosen range and month, behind the busy window.
    void cmd_runClick();
    void cmd_previewClick();
    void cmd_printClick();
    void cmd_designClick();
    // Sets 年份 and 月份 and loads the template; false (nothing more to do) when the rows are not read
    // or the template cannot be loaded.
    bool PrepareReport();
    bool prepareReport() override { return PrepareReport(); }

    DataSet *Tjmda() const { return m_rows; }
    bool byMasterMeter() const { return m_byMasterMeter; }

    using Output = ReportOutput;

    DbLookupComboBox *cbch1;
    DbLookupComboBox *cbch2;
    QSpinBox *cyear;
    QComboBox *cmonth;
    QPushButton *cmd_run;
    QPushButton *cmd_preview;
    QPushButton *cmd_print;
    QPushButton *cmd_design;
    QPushButton *cmd_exit;

protected:
    Tcbcprnfrm(bool byMasterMeter, QWidget *parent);
    // The template variables of the book (master meter) the walk stands on.
    virtual void setUnitVariables();
    // The window's own view of the whole book (master-meter) list, walked in its order.
    DataSet *m_units = nullptr;
    QGroupBox *RadioGroup1 = nullptr; // master-meter window only
    QRadioButton *rb_portrait = nullptr;
    QRadioButton *rb_landscape = nullptr;

private:
    void build();
    QString keyField() const;
    QString first() const;
    QString last() const;
    // Each book (master meter) of the chosen range in turn, the rows narrowed to it, then `output`.
    void walk(Output output);
    bool emitOutput(Output output);

    bool m_byMasterMeter = false;
    DataSet *m_rows = nullptr;
};

// 打印抄表册(按总表) (right C010): by master meter, over N_getcbzlzb, with the meter's figures.
class Tcbcprn1frm : public Tcbcprnfrm
{
    Q_OBJECT
public:
    explicit Tcbcprn1frm(QWidget *parent = nullptr);

    // The hidden button's handler: the master-meter variables from the meter the walk stands on.
    void cmd_repocsClick();
    QRadioButton *portrait() const { return rb_portrait; }
    QRadioButton *landscape() const { return rb_landscape; }

protected:
    void setUnitVariables() override;

public:
    QPushButton *cmd_repocs;
};

} // namespace tapbill
