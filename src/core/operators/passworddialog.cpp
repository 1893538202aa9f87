/*
 * Lets the logged-in operator replace his own password. The constructor builds the dialog with its
 * boxes disabled, FormCreate reads his row and enables them, and okClick checks the old password
 * against that row before writing the new one through the same data set. m_query therefore has to
 * stay open between the two, and FormCreate must run before the dialog is of any use.
 */
#include "core/operators/passworddialog.h"

#include "core/helpers/formhelpers.h"
#include "core/operators/operatorrules.h"
#include "core/settings/systemini.h" // OperatorCode
#include "platform/data/dataset.h"
#include "platform/widgets/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

Tchangepwfrm::Tchangepwfrm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"changepwfrm"_s);
    setWindowTitle(u"修改密码"_s);
    setFont(QFont(u"AR PL UMing CN"_s, 9));
    // Freed when closed; its instance slot empties itself.
    setAttribute(Qt::WA_DeleteOnClose, true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // One row at most is expected, chosen by the parameter aa, which FormCreate fills from
    // OperatorCode.
    m_query = new DataSet(u"select dm, xm, pw from mmk where dm = :aa"_s, this);

    auto *root = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    const auto row = [this, grid](int r, const QString &labelName, const QString &caption, const QString &name) {
        auto *label = new QLabel(caption, this);
        label->setObjectName(labelName);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        label->setBuddy(edit);
        grid->addWidget(label, r, 0);
        grid->addWidget(edit, r, 1);
        return edit;
    };
    xm = row(0, u"Label1"_s, u"操作员名称:"_s, u"xm"_s);
    xm->setReadOnly(true);
    xm->setFocusPolicy(Qt::NoFocus);
    ma1 = row(1, u"Label2"_s, u"旧密码"_s, u"ma1"_s);
    ma2 = row(2, u"Label3"_s, u"新密码"_s, u"ma2"_s);
    ma3 = row(3, u"Label4"_s, u"确认新密码"_s, u"ma3"_s);
    for (QLineEdit *e : {ma1, ma2, ma3}) {
        e->setEchoMode(QLineEdit::Password);
        e->setStyleSheet(u"lineedit-password-character: 42;"_s); // typed characters show as "*"
        // Disabled until FormCreate has found the operator's row, so nothing can be typed while
        // there is no password to compare with.
        e->setEnabled(false);
        e->installEventFilter(this);
    }
    root->addLayout(grid);

    ok = new QPushButton(u"确认(&R)"_s, this);
    ok->setObjectName(u"ok"_s);
    ok->setEnabled(false);
    // Buttons in a dialog are auto-default otherwise, and Enter could press one of them. Here
    // Enter is meant to step through the boxes, see eventFilter.
    ok->setAutoDefault(false);
    Cancel = new QPushButton(u"取消(&X)"_s, this);
    Cancel->setObjectName(u"Cancel"_s);
    Cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(Cancel);
    root->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &Tchangepwfrm::okClick);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(300, 190);
}

Tchangepwfrm::~Tchangepwfrm() = default;

void Tchangepwfrm::FormCreate()
{
    ma1->clear();
    ma2->clear();
    ma3->clear();
    // Closed before the parameter is set, so that the query runs afresh for the operator logged in
    // now.
    m_query->close();
    m_query->setParam(u"aa"_s, OperatorCode);
    if (!m_query->open()) {
        ReportFailed(u"操作员资料读取失败，请检查原因！"_s, m_query->lastError(), this);
        return;
    }
    if (m_query->isEmpty())
        return; // nobody to change: the boxes stay disabled
    // Enabling comes before setFocus below, because a disabled box cannot take the focus.
    for (QWidget *w : {static_cast<QWidget *>(ma1), static_cast<QWidget *>(ma2), static_cast<QWidget *>(ma3),
                       static_cast<QWidget *>(ok)})
        w->setEnabled(true);
    xm->setText(m_query->value(u"xm"_s).toString());
    ma1->setFocus();
}

bool Tchangepwfrm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter leads from the old password to the new one, to its confirmation and then to the
    // confirm button. Returning true consumes the key, so the dialog does not act on it as well;
    // other keys pass through.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ma1) {
                ma2->setFocus();
                return true;
            }
            if (watched == ma2) {
                ma3->setFocus();
                return true;
            }
            if (watched == ma3) {
                ok->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tchangepwfrm::okClick()
{
    // Nothing happens without a loaded row, since there would be neither a password to check nor a
    // record to write.
    if (!m_query->isActive() || m_query->isEmpty())
        return;
    // The old password is checked first, so a wrong one is reported before the new ones are
    // compared. Both refusals leave the dialog open with the focus on the box to correct.
    if (!PasswordMatches(m_query->value(u"pw"_s).toString(), ma1->text())) {
        ShowInfo(u"密码不对！"_s, this);
        ma1->setFocus();
        return;
    }
    // Spaces at either end do not count in this comparison: "ab " and "ab" are taken as equal.
    if (ma2->text().trimmed() != ma3->text().trimmed()) {
        ShowInfo(u"新密码与确认新密码不匹配！"_s, this);
        ma2->setFocus();
        return;
    }
    const QString stored = StoredPassword(ma2->text());
    // The chain stops at the first step that fails, so post runs only when the record is in edit
    // mode and the value was accepted.
    const bool saved = m_query->edit() && m_query->setValue(u"pw"_s, stored) && m_query->post();
    if (saved) {
        showInformation(this, u"密码修改成功！"_s);
        accept();
        return;
    }
    // Drops the unfinished edit, so the record is not left in edit mode with the new value. Unlike
    // a wrong entry, a failed write closes the dialog.
    m_query->cancel();
    showInformation(this, u"密码修改失败！"_s);
    reject();
}

} // namespace tapbill
