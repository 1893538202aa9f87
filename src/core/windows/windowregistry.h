#pragma once

#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace tapbill {

// Windows are made in two steps: the opener constructs the window, lets it set what its creation
// needs (table, key, right code, data source), then calls FormCreate(); FormShow() runs whenever the
// window is shown. Windows that need neither simply do not implement this interface.
class FormLifecycle
{
public:
    virtual ~FormLifecycle() = default;
    virtual void FormCreate() {}
    // The value the opener hands over (non-zero asks a code table to work as a picker).
    virtual void setTag(int tag) { m_tag = tag; }
    virtual int tag() const { return m_tag; }
    // Whether the last close freed the window (it is gone once control is back in the event loop).
    virtual bool closedForGood() const { return false; }

private:
    int m_tag = 0;
};

// The logged-in operator's flags for one right code (a row of his rights list).
struct RightFlags
{
    bool found = false; // a rights row exists for the code
    bool run = false;
    bool insert = false; // the "new" flag
    bool edit = false;
    bool del = false;
    bool prn = false;
    bool audit = false;   // the "true" flag: approve
    bool unaudit = false; // the "untrue" flag: withdraw an approval
    bool logt = false;
    bool out = false;     // export
};

// Where the rights come from: the session installs a lookup over the operator's rights list. Without
// one every code reads as not set.
using RightsLookup = std::function<RightFlags(const QString &rightCode)>;
void setRightsLookup(RightsLookup lookup);
RightFlags LookupRights(const QString &rightCode);

// The outcome of the rights test for one right code of the logged-in operator.
enum class RightCheck {
    Allowed,
    NotSet, // no rights row for this code
    Denied, // a row whose run flag is off
};

// Every window class the menus and other windows can open, with its factory and its instance slot
// (the one global reference per window class, empty while no such window exists). Subsystems
// register their windows at start-up; a menu item whose window is not registered is disabled.
class WindowRegistry : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<QWidget *()>;
    // Puts a non-modal window on screen (the main window's MDI area); the default shows it top-level.
    using ChildHost = std::function<void(QWidget *)>;

    static WindowRegistry &instance();

    // className as the window class is named ("Tqtsffrm"); the instance name drops the leading T.
    void add(const QString &className, Factory factory);
    bool isRegistered(const QString &className) const;
    QStringList registeredClasses() const;
    static QString instanceName(const QString &className);

    // The window in the instance slot, or nullptr when none exists.
    QWidget *window(const QString &className) const;
    template<class T>
    T *windowAs(const QString &className) const
    {
        return qobject_cast<T *>(window(className));
    }
    // Creates the window when the slot is empty (construct, then FormCreate) and returns it; nullptr
    // when the class is unknown or creating it failed (the failure has been reported).
    QWidget *ensure(const QString &className);
    // Puts an existing window into a slot (for windows made elsewhere, such as at start-up).
    void setWindow(const QString &className, QWidget *window);
    // The right code whose run right a checked opener tested for the window now in the slot; empty when
    // the slot is empty or the window was opened without a test. The window is open only as long as the
    // operator holds that right: after 重新登录 as another operator it is closed when he does not.
    QString openedUnderRight(const QString &className) const;
    void setOpenedUnderRight(const QString &className, const QString &rightCode);

    void setChildHost(ChildHost host) { m_childHost = std::move(host); }
    void showChild(QWidget *window);
    // The run-right test of the checked openers, from LookupRights().
    RightCheck checkRight(const QString &rightCode) const;

signals:
    void registrationChanged(const QString &className);

private:
    struct Entry
    {
        Factory factory;
        QPointer<QWidget> window;
        QString rightCode; // tested by the checked opener that opened or raised `window`
    };
    QHash<QString, Entry> m_entries;
    QStringList m_order;
    ChildHost m_childHost;
};

// The rights test of the checked openers: shows the refusal and answers false when not allowed.
bool TestRight(const QString &rightCode, QWidget *parent = nullptr);

// What the checked openers ask before the rights test: whether the program has the connection the
// rights are read from (true: go on to the rights test). The connection dialog installs one that, without
// a connection, says so and offers the dialog. Without one every window goes on to the rights test.
using ConnectionCheck = std::function<bool(const QString &className)>;
void setConnectionCheck(ConnectionCheck check);

// The four openers. A window is created only when its slot is empty; an open child window is brought
// to the front. The checked ones test the operator's run right on every call.
bool ShowChildForm(const QString &className);
bool ShowChildFormChecked(const QString &className, const QString &rightCode);
int ShowModalForm(const QString &className);
// Returns the modal result (QDialog::Accepted when a picker's row was chosen), Rejected when refused.
int ShowModalFormChecked(const QString &className, int tag, const QString &rightCode);

// Constructs a window outside the registry with the same two-step creation.
template<class T, class... Args>
T *CreateForm(Args &&...args)
{
    T *w = new T(std::forward<Args>(args)...);
    if (auto *life = dynamic_cast<FormLifecycle *>(static_cast<QWidget *>(w)))
        life->FormCreate();
    return w;
}

// The application's default error handler: an error box with the text, through the message interface
// (platform/widgets/messages.h). `parent` defaults to the active window. A text in the database's own
// words (an error passed on unchanged) is shown as ReportDatabaseFailure shows it, under the sentence
// "数据库操作失败，请检查原因！".
void ReportError(const QString &text, QWidget *parent = nullptr);
// The same in two parts: what failed, in the office's words, and below it what the database answered
// (ReportDatabaseFailure with the error icon).
void ReportError(const QString &text, const QString &detail, QWidget *parent = nullptr);

// A failure the database answered: `text` says in the office's words what did not happen; below it, as
// the detail, the cause in the office's words when the answer shows one the operator can act on (a
// read-only or missing database file, named; a lost connection; a full disk; a lock held elsewhere ...)
// and the database's own text. `parent` defaults to the active window.
void ReportDatabaseFailure(QWidget *parent, const QString &text, const QString &databaseText,
                           QMessageBox::Icon icon = QMessageBox::Critical);
// An error handed on from a data set, a query or the database after `failed` did not happen: a text in
// the office's words (a rule's refusal) is shown as it is (ReportError); one in the database's words as
// ReportDatabaseFailure shows it, under `failed`.
void ReportFailed(const QString &failed, const QString &error, QWidget *parent = nullptr);
// The file of the embedded database the program works on (Database::current()); empty on a server.
QString embeddedDatabaseFile();

} // namespace tapbill
