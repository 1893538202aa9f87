#include "platform/widgets/messages.h"

#include <QApplication>

namespace tapbill {

namespace {
MessageHook &hook()
{
    static MessageHook h;
    return h;
}
} // namespace

MessageHook setMessageHook(MessageHook h)
{
    MessageHook previous = std::move(hook());
    hook() = std::move(h);
    return previous;
}

QMessageBox::StandardButton showMessage(QWidget *parent, const MessageRequest &request)
{
    if (hook())
        return hook()(request);
    // Under the test runner nobody is there to press a button: a box no test answers is a fault of
    // the test or of the window, reported at once instead of waiting for the time-out.
    static const bool unattended = qEnvironmentVariableIsSet("TAPBILL_UNATTENDED");
    if (unattended)
        qFatal("Unanswered message box: %s %s", qUtf8Printable(request.text), qUtf8Printable(request.detail));
    QMessageBox box(request.icon, request.title, request.text, request.buttons, parent);
    if (!request.detail.isEmpty())
        box.setInformativeText(request.detail);
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    // A busy cursor must not hide the question from the operator.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
    if (busy)
        QApplication::restoreOverrideCursor();
    return answer;
}

void showInformation(QWidget *parent, const QString &text, const QString &title)
{
    showMessage(parent, {QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok});
}

void showWarning(QWidget *parent, const QString &text, const QString &title)
{
    showMessage(parent, {QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok});
}

void showError(QWidget *parent, const QString &text, const QString &title)
{
    showMessage(parent, {QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok});
}

void showFailure(QWidget *parent, const QString &text, const QString &detail, QMessageBox::Icon icon,
                 const QString &title)
{
    MessageRequest request{icon, title, text, QMessageBox::Ok, QMessageBox::Ok};
    request.detail = detail;
    showMessage(parent, request);
}

bool askYesNo(QWidget *parent, const QString &text, const QString &title, QMessageBox::StandardButton defaultButton)
{
    return showMessage(parent, {QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, defaultButton})
        == QMessageBox::Yes;
}

} // namespace tapbill
