#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tapbill {

class DbLookupComboBox;

// 系统登陆: the operator picks his name, types his password and confirms. A matching password starts
// the session (StartSession) and closes with OK; a wrong one says "密码不对！", and the fourth wrong one
// closes the dialog with Cancel. 取消 and the close box change nothing.
class TloginForm : public QDialog
{
    Q_OBJECT
public:
    explicit TloginForm(QWidget *parent = nullptr);
    ~TloginForm() override;

    DbLookupComboBox *user;  // on dataform().login: key dh, the list shows dh and xm, the box xm
    QLineEdit *password;
    QCheckBox *CheckBox1;    // 记住登陆信息
    QPushButton *ok;
    QPushButton *Cancel;
    DbLookupComboBox *bac01; // department: outside the visible area, only carries the remembered BMID

    void okClick();
    int failedAttempts() const { return m_failures; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_failures = 0;
};

// A new login dialog, shown modally and destroyed afterwards; answers its result (QDialog::Accepted
// when somebody logged in). What start-up and 重新登录 run. After a successful login the open windows
// follow the operator now logged in (ApplyOperatorToOpenWindows); a cancelled one changes nothing.
int RunLoginDialog(QWidget *parent = nullptr);

// The open windows take the rights of the operator now logged in: a window that a checked opener opened
// under a right code whose run right he lacks is closed; every other working window reads his rights
// for its own right code afresh and its commands follow them (Tbaseform::applyRights).
void ApplyOperatorToOpenWindows();

} // namespace tapbill
