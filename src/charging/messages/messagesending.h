#pragma once

// 欠费短信通知: the notice batches of a date range, the notices of the chosen batch, the message each
// notice gets and its sending through the text-message gateway one notice at a time, and the gateway
// account (balance, saving, password change).

#include "core/forms/listform.h"
#include "platform/report/report.h"

#include <functional>

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace tapbill {

class DataGrid;
class DataSet;
class DataSource;
class SmsGateway;

class Tdxdfqjfrm : public Tbaseform_one1
{
    Q_OBJECT
public:
    explicit Tdxdfqjfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void LoadRights() override;
    void FormClose(CloseAction &action) override;
    void DBGridEh1DblClick() override { }
    void cmd_editClick() override { } // 修改(&E) changes nothing

    void getdaClick();      // the batch list for the date range
    void cxButton1Click();  // 全部发送短信
    void cxButton4Click();  // 当前记录开始发送
    void cxButton3Click();  // 单个发送短信
    void cmd_stopClick();   // 暂停
    void cxButton2Click();  // 查询余额
    void cxButton8Click();  // 保存登陆信息
    void cxButton7Click();  // 修改密码
    void cxButton5Click();  // 保存系数
    // The preview of the current notice's message.
    void rebuildPreview();
    // The current notice's message as it would be sent now.
    QString messageText() const;

    DataSet *batches() const { return m_batches; }
    DataSet *notices() const { return m_notices; }
    Report &report() { return m_report; }
    // The key the account's password is stored under.
    static int passwordKey();

    QDateEdit *rq1;
    QDateEdit *rq2;
    QPushButton *getda;
    DataGrid *DBGridEh2; // the batches
    QLineEdit *dxstr_txt;
    QLineEdit *dxend_txt;
    QCheckBox *CHK_dxhm;
    QCheckBox *chk_code;
    QCheckBox *chk_month;
    QPushButton *cxButton5;
    QPlainTextEdit *cxMemo1;
    QLabel *L_dxts;
    QLineEdit *year;
    QLineEdit *month;
    QPushButton *cxButton1;
    QPushButton *cxButton4;
    QPushButton *cmd_stop;
    QPushButton *cxButton3;
    QLabel *Lmess;
    QLineEdit *euid;
    QLineEdit *epwd;
    QLineEdit *enewpwd;
    QLineEdit *ye;
    QPushButton *cxButton8;
    QPushButton *cxButton7;
    QPushButton *cxButton2;
    QLabel *Lerrmess;
    QMenu *PopupMenu_prn;
    QAction *Mu_prev;
    QAction *N_print;
    QAction *N_design;

private:
    void openNotices();
    void readSettings();
    void readAccount();
    void addMissingCodes();
    // The text of a gateway code in the window's list of codes; empty when it is not there.
    QString codeText(const QString &code) const;
    // Runs one gateway call on a worker thread while the window keeps handling its events; empty when
    // the window is already waiting for one.
    QString callGateway(const std::function<QString(SmsGateway &)> &call);
    // Sends the current notice; false when the send failed.
    bool sendCurrent();
    // Sends from the current notice to the last (or the current one alone).
    void sendLoop(bool fromFirst, bool single);
    // The account answer common to the balance and saving: false (after saying why) when it is no balance.
    bool balanceAnswer(const QString &answer, bool boxOnCode);
    void setBusy(bool busy);

    DataSet *m_batches = nullptr;
    DataSet *m_notices = nullptr;
    DataSet *m_codes = nullptr;
    DataSource *m_batchSource = nullptr;
    Report m_report;
    bool m_failed = false;  // the failure mark
    bool m_stopped = false; // the stop mark
    bool m_busy = false;    // a gateway call is running
};

} // namespace tapbill
