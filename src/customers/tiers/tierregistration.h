#pragma once

// Tier registration: a customer's scheme and household persons, checked against his consumption, and the
// household survey form.

#include "core/forms/toolwindow.h"
#include "platform/report/report.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tapbill {

class DataSet;
class DataSource;
class DbEdit;
class DbLookupComboBox;
class DbNumberEdit;
class FieldLink;

// 阶梯计费用户资料登记 (right B160). One customer at a time, found by his number (`code`) or reading
// sequence number (`zbxh`); his scheme (`jtbh`) and persons (`jtysrl`) are edited in place. "计算" shows
// the scheme's steps as they apply to his household and his average consumption over the year `cyear`;
// "存盘" is offered only after that, for the values shown.
class Tjttcbfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tjttcbfrm(QWidget *parent = nullptr);
    ~Tjttcbfrm() override;

    void FormCreate() override;
    void FormShow() override;
    void codeExit();
    void zbxhExit();
    void cmd_calcClick(); // 计算
    void cmd_saveClick(); // 存盘
    void cmd_printClick(); // 打印登记表

    // The survey form of the loaded customer; false when there is none (or no template).
    bool prepareReport() override;
    Report &surveyReport() { return report(); }
    // The customer loaded (his row of jmda), empty when none is.
    DataSet *customer() const { return m_customer; }
    DataSet *steps() const { return m_steps; }

    QLineEdit *code;
    QLineEdit *zbxh;
    DbEdit *hm;
    DbEdit *dz;
    DbLookupComboBox *jtbh; // the scheme, by name
    DbEdit *bh;             // the scheme's number, shown
    DbNumberEdit *jtysrl;   // 核定人数
    QSpinBox *cyear;        // 用水量年份
    QSpinBox *dbcs;         // 参数 (per cent of the first step)
    QLineEdit *pjysl;       // 月均用水量
    QLabel *lbl_check;      // "请核对用户人数"
    QPushButton *cmd_calc;
    QPushButton *cmd_save;
    QPushButton *cmd_print;
    QPushButton *cmd_exit;

private:
    bool loadCustomer(const QString &code);
    void showNoCustomer();
    bool customerLoaded() const;
    void loadSteps();
    void schemeOrPersonsChanged();

    QObject *m_codeWatcher;
    QObject *m_zbxhWatcher;
    DataSet *m_customer;
    DataSet *m_steps; // the scheme's steps as shown; adjusted for the household, never written
    DataSource *m_stepsSource;
    FieldLink *m_schemeLink;
    FieldLink *m_personsLink;
    QString m_loadedScheme;
};

} // namespace tapbill
