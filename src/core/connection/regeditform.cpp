/*
 * Lets the operator edit the connection settings, try them on a separate Database and then move
 * the program to it. A successful test is kept in m_tested, which enables 确认; editing a box,
 * testing again or closing drops it. 确认 checks that connection once more, writes System.ini and
 * calls AdoptTestedConnection(), in that order. Accepting and cancelling both end in done(), which
 * runs the hooks that reopen lists closed by the switch. Start-up, the menu and the check for
 * unconnected windows share the one instance.
 */
#include "core/connection/regeditform.h"

#include "core/connection/connection.h"
#include "core/schema/schema_step.h"
#include "core/settings/systemini.h"
#include "core/startup/version.h"
#include "core/windows/windowregistry.h"
#include "platform/widgets/messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tapbill {

QPointer<TRegeditForm> RegeditForm;

namespace {

// A key that is none of the first three gets the password's caption.
QString fieldCaption(const QString &key)
{
    if (key == sysini::KeyServerName)
        return u"服务器名称"_s;
    if (key == sysini::KeyDatabaseName)
        return u"数据库名称"_s;
    if (key == sysini::KeyUserName)
        return u"用户名称"_s;
    return u"密码"_s;
}

} // namespace

TRegeditForm::TRegeditForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"RegeditForm"_s);
    setWindowTitle(u"数据库注册"_s);

    auto makeEdit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1StringView(name));
        // Sends the box's key presses through eventFilter(), which moves the focus on Enter.
        e->installEventFilter(this);
        return e;
    };
    server = makeEdit("server");
    database = makeEdit("database");
    user = makeEdit("user");
    password = makeEdit("password");
    password->setEchoMode(QLineEdit::Password);

    chkSafe = new QCheckBox(u"使用 Windows NT 集成安全设置"_s, this);
    chkSafe->setObjectName(u"chkSafe"_s);
    auto *safeNote = new QLabel(u"（Windows 身份验证方式）"_s, this);

    auto *embeddedNote = new QLabel(u"服务器名称为空时，使用程序目录下的内置数据库文件（数据库名称为文件名，"
                                    u"空则为 tapbill.db）；否则连接 PostgreSQL 服务器：主机名[:端口]。"_s,
                                    this);
    embeddedNote->setWordWrap(true);

    m_reason = new QLabel(this);
    m_reason->setObjectName(u"reasonLabel"_s);
    m_reason->setWordWrap(true);
    m_reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_reason->hide();

    SpdConnect = new QPushButton(u"连接服务器"_s, this);
    SpdConnect->setObjectName(u"SpdConnect"_s);
    SpdConnect->setToolTip(u"连接当前SQL SERVER服务器"_s);
    cmd_run = new QPushButton(u"确认(&R)"_s, this);
    cmd_run->setObjectName(u"cmd_run"_s);
    // Stays disabled until a test succeeds; dropTested() and SpdConnectClick() keep it in step
    // with m_tested.
    cmd_run->setEnabled(false);
    cmd_cancel = new QPushButton(u"取消(&C)"_s, this);
    cmd_cancel->setObjectName(u"cmd_cancel"_s);

    auto *form = new QFormLayout;
    form->addRow(u"服务器名称"_s, server);
    form->addRow(u"数据库名称"_s, database);
    form->addRow(u"用户名称"_s, user);
    form->addRow(u"密码"_s, password);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SpdConnect);
    buttons->addStretch();
    buttons->addWidget(cmd_run);
    buttons->addWidget(cmd_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(chkSafe);
    layout->addWidget(safeNote);
    layout->addWidget(embeddedNote);
    layout->addWidget(m_reason);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    setTabOrder(server, database);
    setTabOrder(database, user);
    setTabOrder(user, password);
    setTabOrder(password, chkSafe);
    setTabOrder(chkSafe, SpdConnect);
    setTabOrder(SpdConnect, cmd_run);
    setTabOrder(cmd_run, cmd_cancel);

    // Before the signals are connected, so filling the boxes does not count as an edit.
    FormCreate();

    connect(SpdConnect, &QPushButton::clicked, this, &TRegeditForm::SpdConnectClick);
    connect(cmd_run, &QPushButton::clicked, this, &TRegeditForm::cmd_runClick);
    connect(cmd_cancel, &QPushButton::clicked, this, &TRegeditForm::cmd_cancelClick);
    for (QLineEdit *e : {server, database, user, password})
        connect(e, &QLineEdit::textChanged, this, &TRegeditForm::settingsEdited);
    connect(chkSafe, &QCheckBox::toggled, this, &TRegeditForm::settingsEdited);
}

TRegeditForm::~TRegeditForm() = default;

// Has a side effect beyond the boxes: the connection globals are read again from System.ini.
// Calling it later with changed texts also drops the last test, through settingsEdited().
void TRegeditForm::FormCreate()
{
    LoadDatabaseSettings();
    server->setText(DbServerName);
    database->setText(DbDatabaseName);
    user->setText(DbUserName);
    password->setText(DbPassword);
    chkSafe->setChecked(DbLoginMode == sysini::IntegratedSecurity);
}

void TRegeditForm::settingsEdited()
{
    // What was tested is no longer what the boxes hold.
    dropTested();
}

// Both lines belong together: an enabled 确认 without m_tested would offer a connection that is
// gone.
void TRegeditForm::dropTested()
{
    m_tested.reset();
    cmd_run->setEnabled(false);
}

// Tests in up to two rounds. If the first open fails because the database does not exist and the
// operator agrees to a new one, the same parameters are opened again and the tables are made. The
// earlier test is dropped first, so a failure leaves nothing to confirm.
void TRegeditForm::SpdConnectClick()
{
    dropTested();
    // The texts are trimmed just as cmd_runClick() trims them for saving, so the file gets what
    // was tested.
    const QString pw = password->text().trimmed();
    ConnectionParams params = ConnectionParamsFor(server->text().trimmed(), database->text().trimmed(),
                                                  user->text().trimmed(), pw, chkSafe->isChecked());
    // A connection of the test's own: a slip in the boxes must not end the session the program works in.
    auto tested = std::make_unique<Database>();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = tested->open(params);
    // Restored before a question or message can appear, so the operator does not answer under a
    // wait cursor.
    QApplication::restoreOverrideCursor();
    // May set createIfMissing in `params`, which is why the second open below can succeed with the
    // same object.
    const bool created = !ok && offerNewDatabase(*tested, params);
    if (created) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ok = tested->open(params);
        QApplication::restoreOverrideCursor();
    }
    // A failure here is shown but leaves `ok` true: the connection itself works, and the schema
    // step runs again at start-up.
    if (ok && created)
        fillNewDatabase(*tested);
    if (ok) {
        m_reason->clear();
        m_reason->hide();
        m_tested = std::move(tested);
        showInformation(this, u"恭喜，数据库服务器连接成功。"_s);
    } else {
        m_reason->setText(u"原因："_s + tested->error().text);
        m_reason->show();
        showInformation(this, u"测试连接失败,请重新测试或选用其他的服务器"_s);
    }
    // Covers both branches: after a failure m_tested is still null from dropTested().
    cmd_run->setEnabled(m_tested != nullptr);
}

// For an embedded file this only gives leave to create, and the caller's next open() makes the
// file. For a server the database is created here. The caller shows the error in `tested` when the
// answer is false, so the server branch puts the fitting text there.
bool TRegeditForm::offerNewDatabase(Database &tested, ConnectionParams &params)
{
    if (params.isEmbedded()) {
        // Other failures, such as a file that exists but cannot be opened, must not lead to a new
        // database.
        if (tested.error().nativeCode != Database::MissingFileCode)
            return false;
        const QString file = QDir::toNativeSeparators(Database::embeddedFile(params));
        // No is the default button, so a hasty Enter creates nothing.
        if (!askYesNo(this, u"数据库文件 %1 不存在。\n是否在这里新建一个空的数据库？"_s.arg(file), messageTitle(),
                      QMessageBox::No))
            return false;
        params.createIfMissing = true;
        return true;
    }
    const QString failure = tested.error().text;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ServerDatabase found = CheckServerDatabase(params);
    QApplication::restoreOverrideCursor();
    // Unknown stops here as well: a server that could not be asked keeps its original connection
    // error.
    if (found != ServerDatabase::Missing)
        return false;
    // Under integrated security no user is passed, so the question names the login user instead.
    const QString owner = params.user.isEmpty() ? u"当前登录用户"_s : params.user;
    if (!askYesNo(this,
                  u"服务器 %1 上还没有数据库 %2。\n是否现在新建（UTF-8 编码，属于用户 %3），并建好本系统的数据表？"_s
                      .arg(params.server.trimmed(), params.database.trimmed(), owner),
                  messageTitle(), QMessageBox::No)) {
        // The operator declined, so the reason shown stays the connection failure.
        tested.setError(failure);
        return false;
    }
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool made = CreateServerDatabase(params, &error);
    QApplication::restoreOverrideCursor();
    if (!made) {
        showFailure(this, u"新建数据库 %1 没有成功。"_s.arg(params.database.trimmed()), error);
        // Replaces the earlier "no such database" error, so the reason label tells why the
        // creation failed.
        tested.setError(error);
    }
    return made;
}

void TRegeditForm::fillNewDatabase(Database &db)
{
    // A new database gets its tables and first rows at once, also when the dialog was opened from the
    // menu (start-up runs the same step again, which then finds everything in place).
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = RunSchemaStep(db, AppVersion());
    QApplication::restoreOverrideCursor();
    if (!ok)
        showFailure(this, u"新建的数据库没有建好数据表。"_s, db.error().text);
}

void TRegeditForm::cmd_runClick()
{
    // Only a connection that tested well replaces the program's: boxes not tested yet are tested first.
    if (!m_tested) {
        // Shows its own message for success or failure, so the return below needs none.
        SpdConnectClick();
        if (!m_tested)
            return;
    }
    // A server gone since the test must not cost the program the connection it works on.
    if (!m_tested->scalar(u"SELECT 1"_s).isValid()) {
        // The text must be read before dropTested() destroys the Database that holds it.
        m_reason->setText(u"原因："_s + m_tested->error().text);
        m_reason->show();
        dropTested();
        showInformation(this, u"测试连接失败,请重新测试或选用其他的服务器"_s);
        return;
    }
    DatabaseSettings s;
    s.server = server->text().trimmed();
    s.database = database->text().trimmed();
    s.user = user->text().trimmed();
    s.password = password->text().trimmed();
    s.integratedSecurity = chkSafe->isChecked();
    QString field;
    // Saving comes before the switch, so a failed write leaves the program on its old connection.
    // Both failure cases keep m_tested: after a failed write 确认 can be pressed again without a new
    // test, while correcting a box drops the test.
    switch (SaveDatabaseSettings(s, &field)) {
    case SaveResult::Saved:
        break;
    case SaveResult::NotStorable:
        showInformation(this, fieldCaption(field) + u"中含有不能保存到 System.ini 的字符，请修改后重新测试！"_s);
        return;
    case SaveResult::WriteFailed:
        showInformation(this, u"不能写入 %1，连接设置没有保存！"_s.arg(QDir::toNativeSeparators(SystemIniPath)));
        return;
    }
    QString why;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool adopted = AdoptTestedConnection(*m_tested, &why);
    QApplication::restoreOverrideCursor();
    // Dropped in either case, because AdoptTestedConnection() has closed it. After a failure the
    // dialog stays open, 确认 is disabled, and System.ini already holds the new settings.
    dropTested();
    if (!adopted) {
        showFailure(this, u"连接设置已保存，但程序没能改用这个数据库，请重新测试！"_s, why, QMessageBox::Information);
        return;
    }
    // Reaches done(), where the hooks find the new connection open.
    accept();
}

void TRegeditForm::cmd_cancelClick()
{
    reject();
}

// QDialog routes accept(), reject() and the window's close button here. The hooks run last, when
// the dialog is hidden and its result is set.
void TRegeditForm::done(int result)
{
    // A test not confirmed leaves nothing behind.
    dropTested();
    QDialog::done(result);
    runConnectionDialogClosedHooks();
}

bool TRegeditForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            if (watched == server) {
                database->setFocus();
                // Swallows the key; otherwise QDialog would take Enter as a press of its default
                // button.
                return true;
            }
            if (watched == database) {
                user->setFocus();
                return true;
            }
            if (watched == user) {
                password->setFocus();
                return true;
            }
            if (watched == password) {
                // 确认 is only offered after a successful test; until then the test is the next step.
                if (cmd_run->isEnabled())
                    cmd_run->setFocus();
                else
                    SpdConnect->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

TRegeditForm *ensureRegeditForm()
{
    if (!RegeditForm) {
        RegeditForm = new TRegeditForm;
        // Closing only hides the dialog, which keeps its texts and the pointer valid for the next
        // opening.
        RegeditForm->setAttribute(Qt::WA_DeleteOnClose, false);
        WindowRegistry::instance().setWindow(u"TRegeditForm"_s, RegeditForm);
    }
    return RegeditForm;
}

namespace {

// Without a connection no operator's rights can be read: a window asked for then says so and offers the
// connection dialog, never a missing right. True when the program is connected (again).
bool connectionForWindow(const QString &className)
{
    const Database *db = Database::current();
    if (db && db->isOpen())
        return true;
    if (className == u"TRegeditForm"_s) {
        // 服务器连接设置 itself: the dialog is what the operator asked for.
        RunConnectionDialog();
        // False even if the dialog connected the program: the request has been met by showing the
        // dialog, and it should not open a second time.
        return false;
    }
    if (!askYesNo(QApplication::activeWindow(), u"数据库没有连接，是否设置服务器连接？"_s))
        return false;
    return RunConnectionDialog().connected;
}

} // namespace

// The factory runs when the window is asked for, so registering creates no dialog.
void registerConnectionWindows()
{
    WindowRegistry::instance().add(u"TRegeditForm"_s, [] { return static_cast<QWidget *>(ensureRegeditForm()); });
    setConnectionCheck(connectionForWindow);
}

// Blocks until the dialog closes. The two results are independent: cancelling while the old
// connection is open gives accepted false and connected true.
ConnectionDialogOutcome RunConnectionDialog()
{
    TRegeditForm *form = ensureRegeditForm();
    form->setWindowModality(Qt::ApplicationModal);
    ConnectionDialogOutcome outcome;
    outcome.accepted = form->exec() == QDialog::Accepted;
    outcome.connected = IsConnected();
    return outcome;
}

} // namespace tapbill
