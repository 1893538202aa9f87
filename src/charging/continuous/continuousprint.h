#pragma once

// 连续打印收费单: unpaid bills selected by month, customer and book range, printed one water-fee invoice
// per bill on continuous invoice paper. Each printed bill is stamped (serial, invoice number, collection
// date, collector, collection method, `skbj` 'C') before its invoice prints, and optionally marked
// collected. The two dialogs 打印水费票据 and 打印污水处理费票据 start the same water-invoice run.

#include "core/forms/toolwindow.h"

#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tapbill {

class CriteriaPanel;
class DbLookupComboBox;
class ImageToolButton;
class Report;
class Tldprndialog;

class Tldprnfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tldprnfrm(QWidget *parent = nullptr);
    ~Tldprnfrm() override;

    void FormCreate() override;

    void cmd_outdataClick(); // 检索数据
    void cmd_psfClick();     // 打印水费单
    void SpeedButton2Click(); // 打印污处费单

    // What a dialog's 打印 hands to the run.
    struct RunSettings
    {
        QString way;      // the key of 收款方式
        QString wayText;  // its shown text
        qint64 invoice = 0; // the first invoice number
        qint64 end = 0;     // 终止票号; 0: no end
        bool collected = false; // 打印后结转已收款
    };
    // The water-invoice run from the list's current row. `dialog` is told of each advance of the
    // operator's counters and is kept responsive between bills.
    void runWaterInvoices(const RunSettings &settings, Tldprndialog *dialog = nullptr);
    // 暂停打印: the run stops before its next bill.
    void requestStop() { m_stop = true; }
    bool isRunning() const { return m_running; }


    DataSet *tmphj; // the list, in memory only
    // --- 生成打印数据
    QLineEdit *code1;
    QLineEdit *code2;
    QCheckBox *CHK_shyf;
    QSpinBox *cyear;
    QComboBox *cmonth;
    QDateEdit *jkrq;
    QDateEdit *rq1;
    QDateEdit *rq2;
    DbLookupComboBox *cbch1;
    DbLookupComboBox *cbch2;
    QCheckBox *chk_cnj;
    QPushButton *cmd_outdata;
    // --- tool bar
    ImageToolButton *cmd_psf;
    ImageToolButton *SpeedButton2;
    ImageToolButton *SpeedButton4; // 打印邮寄地址: no command
    ImageToolButton *cmd_preview;  // 打印预览: no command
    ImageToolButton *cmd_exit;

    // The collection date typed, or nothing while the box is empty.
    std::optional<QDate> collectionDate() const;

private:
    bool search();
    bool recomputeLateFees();
    bool printCurrent(Report &report, const RunSettings &settings, bool preview, qint64 serial);

    CriteriaPanel *m_criteria;
    DataSet *m_books;
    bool m_stop = false;
    bool m_running = false;
    QString m_sql;
    QVariantMap m_params;
};

// The two run dialogs: 起始票号 shows the operator's water-fee invoice counter (打印水费票据) or the
// sewage-fee voucher counter (打印污水处理费票据, shown only); both print water-fee invoices.
class Tldprndialog : public ToolWindow
{
    Q_OBJECT
public:
    Tldprndialog(Tldprnfrm *list, bool sewage, QWidget *parent = nullptr);

    void FormCreate() override;
    void cmd_printClick(); // 打印
    void cmd_stopClick();  // 暂停打印
    // Shows the operator's counters as they are now.
    void showCounters();

    DbLookupComboBox *skfs; // 收款方式
    QLineEdit *lsh;         // 电脑流水号
    QLineEdit *start;       // 起始票号 (object name sf_no or wf_no)
    QSpinBox *sf_end;       // 终止票号
    QCheckBox *CHK_YJ;      // 打印后结转已收款
    QPushButton *cmd_print;
    QPushButton *cmd_stop;
    QPushButton *cmd_exit;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Tldprnfrm *m_list;
    bool m_sewage;
    DataSet *m_ways;
};

class Tldprn1frm : public Tldprndialog
{
    Q_OBJECT
public:
    explicit Tldprn1frm(Tldprnfrm *list, QWidget *parent = nullptr) : Tldprndialog(list, false, parent) {}
};

class Tldprn2frm : public Tldprndialog
{
    Q_OBJECT
public:
    explicit Tldprn2frm(Tldprnfrm *list, QWidget *parent = nullptr) : Tldprndialog(list, true, parent) {}
};

} // namespace tapbill
