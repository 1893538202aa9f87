#pragma once

#include "core/connection/connection_service.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tapbill {

// 数据库注册: tests a connection on the program's one connection and saves the connection settings to
// System.ini (scrambled). Created once and kept: closing hides it, and the next opening shows the same
// texts. 确认 is offered only after a successful test and only while nothing was changed since, so what
// is saved is what was tested.
class TRegeditForm : public QDialog
{
    Q_OBJECT
public:
    explicit TRegeditForm(QWidget *parent = nullptr);
    ~TRegeditForm() override;

    QLineEdit *server;
    QLineEdit *database;
    QLineEdit *user;
    QLineEdit *password;
    QCheckBox *chkSafe;
    QPushButton *SpdConnect;
    QPushButton *cmd_run;
    QPushButton *cmd_cancel;

    // Re-reads the Database section into the connection globals and puts them into the boxes.
    void FormCreate();

    void SpdConnectClick();
    void cmd_runClick();
    void cmd_cancelClick();

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void settingsEdited();
    // After a failed test: when the database is simply not there (an embedded file that is missing, a
    // server without a database of that name), asks whether to make it new and makes it. True when it
    // was made; `params` then opens it.
    bool offerNewDatabase(ConnectionParams &params);
    // Runs the schema step on a database just made; a failure is shown.
    void fillNewDatabase();
    QLabel *m_reason;
};

// The dialog's instance variable: empty until the dialog is first needed.
extern QPointer<TRegeditForm> RegeditForm;
// The one instance (created, loaded and put into the window registry's slot on first use).
TRegeditForm *ensureRegeditForm();
// Adds TRegeditForm to the window registry, for the menu item 服务器连接设置.
void registerConnectionWindows();

struct ConnectionDialogOutcome
{
    bool accepted = false;  // closed with 确认 (the settings were saved after a successful test)
    bool connected = false; // the program's connection is open now (also after a test and Cancel)
};
// Shows the dialog modally (start-up, when connecting with the saved settings failed).
ConnectionDialogOutcome RunConnectionDialog();

} // namespace tapbill
