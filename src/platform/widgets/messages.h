#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

namespace tapbill {

// The program's one message interface. Every message box goes through showMessage(), so that tests can
// record the texts and answer the questions without a modal box blocking them; the helpers below (and
// the given-name ones of the windows: ShowInfo, AskBox, ReportError) are short ways to fill a request.
// Arguments run (parent, text, ...) throughout.
struct MessageRequest
{
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // What the database or a service answered, shown below the text in smaller print; empty for none.
    QString detail;
};

// Answers a request in place of the modal box; returns the button "pressed".
using MessageHook = std::function<QMessageBox::StandardButton(const MessageRequest &)>;
// Installs a hook (an empty one restores the real boxes); returns the previous hook.
MessageHook setMessageHook(MessageHook hook);

// The title every box of the office system carries.
inline QString messageTitle() { return QStringLiteral("提示信息"); }

QMessageBox::StandardButton showMessage(QWidget *parent, const MessageRequest &request);

// Information box with OK.
void showInformation(QWidget *parent, const QString &text, const QString &title = messageTitle());
// Warning box with OK (refusals, such as missing rights).
void showWarning(QWidget *parent, const QString &text, const QString &title = messageTitle());
// Error box with OK (database errors reaching the default handler).
void showError(QWidget *parent, const QString &text, const QString &title = messageTitle());
// A failure in two parts: `text` says in the office's words what did not happen, `detail` is what the
// database or a service answered (shown below it, so that nothing the operator could act on is lost).
// An empty detail shows the text alone.
void showFailure(QWidget *parent, const QString &text, const QString &detail,
                 QMessageBox::Icon icon = QMessageBox::Critical, const QString &title = messageTitle());
// Yes/No question; true on Yes.
bool askYesNo(QWidget *parent, const QString &text, const QString &title = messageTitle(),
              QMessageBox::StandardButton defaultButton = QMessageBox::Yes);

} // namespace tapbill
