/*
 * Lets an operator log in and then brings the windows already open into line with his rights. The
 * dialog rereads the operator list, preselects the remembered operator, and on confirmation finds
 * his row by code and compares the password. Success runs StartSession before the dialog is
 * accepted, so the session is in place when RunLoginDialog goes on to the open windows. That last
 * pass first closes windows he may not run, then refreshes the remaining forms.
 */
#include "core/login/loginform.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/baseform.h"
#include "core/helpers/formhelpers.h"
#include "core/login/session_start.h"
#include "core/settings/registryvalues.h"
#include "core/settings/scrambler.h"
#include "platform/widgets/dbeditors.h"

#include <QPainterPath>
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSet>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

const QString kSongFont = u"AR PL UMing CN"_s;

// The picture of the header: a drop of water over a key.
QPixmap headerPicture()
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath drop;
    drop.moveTo(24, 4);
    drop.cubicTo(34, 18, 40, 26, 40, 32);
    // The arc's box is centred on (24, 31), so it starts at (40, 31), just above the point
    // reached, and the line between them is added by arcTo. A negative sweep runs clockwise in Qt,
    // here through the bottom to (8, 31), where the last curve climbs back to the tip.
    drop.arcTo(QRectF(8, 16, 32, 30), 0, -180);
    drop.cubicTo(8, 26, 14, 18, 24, 4);
    QLinearGradient g(0, 0, 0, 48);
    g.setColorAt(0, QColor(0x8E, 0xC9, 0xF0));
    g.setColorAt(1, QColor(0x1F, 0x5F, 0xA8));
    p.fillPath(drop, g);
    p.setPen(QPen(Qt::white, 2.5));
    p.drawEllipse(QPointF(20, 31), 5, 5);
    p.drawLine(QPointF(25, 31), QPointF(34, 31));
    p.drawLine(QPointF(31, 31), QPointF(31, 35));
    return pm;
}

// The parent owns the label; the pointer is returned so that the caller can set a name, font or
// colour.
QLabel *label(const QString &text, QWidget *parent, const QRect &geometry)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(geometry);
    return l;
}

} // namespace

TloginForm::TloginForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"loginForm"_s);
    setWindowTitle(u"系统登陆"_s);
    setFont(QFont(kSongFont, 9));
    setFixedSize(332, 201);

    auto *header = new QFrame(this);
    header->setObjectName(u"Panel1"_s);
    header->setGeometry(0, 0, 332, 60);
    header->setAutoFillBackground(true);
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, Qt::white);
    header->setPalette(pal);
    auto *picture = new QLabel(header);
    picture->setPixmap(headerPicture());
    picture->setGeometry(14, 6, 48, 48);
    auto *welcome = label(u"欢迎使用Ketova自来水收费管理系统"_s, header, QRect(72, 8, 250, 20));
    welcome->setFont(QFont(kSongFont, 10, QFont::Bold));
    auto *ask = label(u"请登陆系统"_s, header, QRect(72, 32, 200, 20));
    ask->setStyleSheet(u"color: red;"_s);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, 60, 332, 2);

    label(u"用户名"_s, this, QRect(50, 78, 50, 20))->setObjectName(u"Label1"_s);
    user = new DbLookupComboBox(this);
    user->setObjectName(u"user"_s);
    user->setGeometry(104, 76, 170, 22);
    // The operator picks by name, but the box's key is the code dh, which is what okClick looks up
    // and what the registry remembers.
    user->setListDataSet(dataform().login);
    user->setKeyField(u"dh"_s);
    user->setListFields(u"dh;xm"_s);
    user->setDisplayField(u"xm"_s);

    label(u"密码"_s, this, QRect(50, 110, 50, 20))->setObjectName(u"Label2"_s);
    password = new QLineEdit(this);
    password->setObjectName(u"password"_s);
    password->setEchoMode(QLineEdit::Password);
    password->setGeometry(104, 108, 170, 22);

    CheckBox1 = new QCheckBox(u"记住登陆信息"_s, this);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    CheckBox1->setGeometry(104, 136, 170, 20);

    ok = new QPushButton(u"确认(&R)"_s, this);
    ok->setObjectName(u"ok"_s);
    ok->setGeometry(120, 166, 75, 25);
    ok->setDefault(true);
    Cancel = new QPushButton(u"取消(&X)"_s, this);
    Cancel->setObjectName(u"Cancel"_s);
    Cancel->setGeometry(206, 166, 75, 25);

    // Lies beyond the right edge: never seen, never changed, only handed back to the registry.
    bac01 = new DbLookupComboBox(this);
    bac01->setObjectName(u"bac01"_s);
    bac01->setGeometry(400, 76, 100, 22);
    // Disabled, so Tab cannot carry the focus to a box outside the dialog.
    bac01->setEnabled(false);

    setTabOrder(user, password);
    setTabOrder(password, CheckBox1);
    setTabOrder(CheckBox1, ok);
    setTabOrder(ok, Cancel);
    // Both boxes send their key presses through eventFilter, which gives Enter its own meaning
    // there.
    user->installEventFilter(this);
    password->installEventFilter(this);
    connect(ok, &QPushButton::clicked, this, &TloginForm::okClick);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The list is reread for each new dialog, ahead of the preselection below, so the remembered
    // code meets current rows.
    ReopenDataSet(dataform().login);
    bac01->setKeyValue(registry::readString(registry::LoginKey, registry::DepartmentId));
    const QString remembered = registry::readString(registry::LoginKey, registry::UserId);
    // With nothing remembered no key is set, and the operator has to choose one.
    if (!remembered.isEmpty())
        user->setKeyValue(remembered);

    // Centres within the area left free by task bars. The dialog's own centre is (165, 100), so on
    // a free area of 1920 by 1080 at the origin, centre (959, 539), it goes to (794, 439).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TloginForm::~TloginForm() = default;

// Focus goes to the operator box at each show, even when a remembered operator is already filled
// in; one Enter then leads on to the password.
void TloginForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    user->setFocus();
}

bool TloginForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter steps from operator to password to the confirm button. Returning true swallows the
        // key; passed on, it would press the dialog's default button and try to log in before the
        // password is typed.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == user) {
                password->setFocus();
                return true;
            }
            if (watched == password) {
                ok->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TloginForm::okClick()
{
    DataSet *operators = dataform().login;
    const QVariant code = user->keyValue();
    // Row 0 is a valid find, so -1 stands for every reason not to go on: list closed, nothing
    // chosen, or a code not in the list.
    const int row = operators->isActive() && code.isValid() && !code.toString().isEmpty()
        ? operators->findRow(u"dh"_s, {code})
        : -1;
    if (row < 0) {
        ShowInfo(u"请选择操作员！"_s, this);
        return;
    }
    if (user->displayText().trimmed().isEmpty()) {
        user->setFocus();
        return;
    }
    if (!PasswordMatches(operators->valueAt(row, u"pw"_s).toString(), password->text())) {
        ++m_failures;
        // The count belongs to this dialog object and starts at 0 with a new one. Attempts one to
        // three leave the dialog open. On the fourth, reject() hides it and sets the result but
        // does not leave this method, so the message still appears; the return below keeps
        // accept() from being reached.
        if (m_failures >= 4)
            reject();
        ShowInfo(u"密码不对！"_s, this);
        password->setFocus();
        return;
    }

    const QString dh = operators->valueAt(row, u"dh"_s).toString();
    const QString xm = operators->valueAt(row, u"xm"_s).toString();
    const Money cnje = operators->valueAt(row, u"cnje"_s).value<Money>();
    // Runs while the dialog is still open, before accept(), so whoever sees Accepted can rely on
    // the operator and parameters being set.
    StartSession(dh, xm, cnje);
    // Left unchecked, the values remembered earlier stay in the registry as they are.
    if (CheckBox1->isChecked()) {
        // A registry that cannot be written is passed over: the login itself succeeded.
        const QVariant department = bac01->keyValue();
        registry::writeString(registry::LoginKey, registry::DepartmentId,
                              department.isValid() ? department.toString() : QString());
        registry::writeString(registry::LoginKey, registry::UserId, dh);
    }
    accept();
}

int RunLoginDialog(QWidget *parent)
{
    int result = QDialog::Rejected;
    {
        // The inner block destroys the dialog before the open windows are closed or refreshed.
        TloginForm form(parent);
        form.setWindowModality(Qt::ApplicationModal);
        result = form.exec();
    }
    if (result == QDialog::Accepted)
        ApplyOperatorToOpenWindows();
    return result;
}

void ApplyOperatorToOpenWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    QSet<QWidget *> closed;
    const QStringList classes = registry.registeredClasses();
    for (const QString &className : classes) {
        // Closing may delete a window, so it is held by a QPointer, which turns null in that case.
        QPointer<QWidget> w = registry.window(className);
        const QString rightCode = registry.openedUnderRight(className);
        // Windows opened without a right code are left to the second pass. Any answer other than
        // Allowed leads to closing.
        if (!w || rightCode.isEmpty() || registry.checkRight(rightCode) == RightCheck::Allowed)
            continue;
        // A window that refuses to close (it asks first, or is busy) keeps what the rights below allow.
        if (w->close() || !w || !w->isVisible())
            closed.insert(w.data());
    }
    const QList<QWidget *> widgets = QApplication::allWidgets();
    QList<QPointer<Tbaseform>> forms;
    for (QWidget *w : widgets)
        if (auto *form = qobject_cast<Tbaseform *>(w); form && !closed.contains(form))
            forms.append(form);
    // Guarded pointers again: should applyRights on one form delete another, the deleted one is
    // skipped.
    for (const QPointer<Tbaseform> &form : std::as_const(forms))
        if (form)
            form->applyRights();
}

} // namespace tapbill
