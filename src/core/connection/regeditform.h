#pragma once

#include "core/connection/connection_service.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tapbill {

// 数据库注册: tests the connection the boxes describe on a connection of its own, beside the program's,
// and saves the connection settings to System.ini (scrambled). The program's connection changes only on
// 确认, to the connection that tested well; a failed test and 取消 leave it as it was. Created once and
// kept: closing hides it, and the next opening shows the same texts. 确认 is offered only after a
// successful test and only while nothing was changed since, so what is saved is what was tested.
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
    // After a failed test on `tested`: when the database is simply not there (an embedded file that is
    // missing, a server without a database of that name), asks whether to make it new and makes it.
    // True when it was made; `params` then opens it.
    bool offerNewDatabase(Database &tested, ConnectionParams &params);
    // Runs the schema step on a database just made; a failure is shown.
    void fillNewDatabase(Database &db);
    // Forgets the connection of the last test (the boxes no longer hold it, or the dialog closes).
    void dropTested();
    QLabel *m_reason;
    // The connection of the last test while it stands: what 确认 makes the program's connection.
    std::unique_ptr<Database> m_tested;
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
    bool connected = false; // the program's connection is open now (after 确认, or as it was before)
};
// Shows the dialog modally (start-up, when connecting with the saved settings failed).
ConnectionDialogOutcome RunConnectionDialog();

} // namespace tapbill
