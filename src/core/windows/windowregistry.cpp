/*
 * Keeps one slot per window class name, fills it through the registered factory when an opener
 * asks, and puts the window on screen as a child or modal window. A checked opener passes the
 * connection check, then the rights test, then ensure(), records the right code and only then
 * shows the window; an unchecked one starts at ensure(). The registry, the rights lookup and the
 * connection check are process-wide, and a class needs a factory before it can be opened. The
 * reporting functions at the end sort error texts into office wording, shown as it is, and
 * database wording, shown as detail under a sentence.
 */
#include "core/windows/windowregistry.h"

#include "core/rules/database_errors.h"
#include "platform/data/database.h"
#include "platform/widgets/messages.h"

#include <QFileInfo>

#include <QMdiArea>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>

namespace tapbill {

WindowRegistry &WindowRegistry::instance()
{
    static WindowRegistry registry;
    return registry;
}

void WindowRegistry::add(const QString &className, Factory factory)
{
    // Adding a name again replaces the factory but keeps its place in the order and the window
    // already in its slot.
    if (!m_entries.contains(className))
        m_order.append(className);
    m_entries[className].factory = std::move(factory);
    emit registrationChanged(className);
}

bool WindowRegistry::isRegistered(const QString &className) const
{
    const auto it = m_entries.constFind(className);
    // An entry made by setWindow() alone has no factory and does not count here, though
    // registeredClasses() lists it.
    return it != m_entries.constEnd() && it->factory;
}

QStringList WindowRegistry::registeredClasses() const
{
    return m_order;
}

QString WindowRegistry::instanceName(const QString &className)
{
    // One capital T is cut: "Tgxhfrm" becomes "gxhfrm", while a name starting otherwise comes back
    // whole.
    return className.startsWith(u'T') ? className.mid(1) : className;
}

QWidget *WindowRegistry::window(const QString &className) const
{
    const auto it = m_entries.constFind(className);
    return it == m_entries.constEnd() ? nullptr : it->window.data();
}

QWidget *WindowRegistry::ensure(const QString &className)
{
    auto it = m_entries.find(className);
    if (it == m_entries.end() || !it->factory) {
        ReportError(QStringLiteral("窗口 %1 尚未提供").arg(className));
        return nullptr;
    }
    // A live window is handed back as it stands: FormCreate() does not run again and its recorded
    // right code stays.
    if (it->window)
        return it->window;
    QWidget *w = it->factory();
    if (!w)
        return nullptr;
    if (w->objectName().isEmpty())
        w->setObjectName(instanceName(className));
    // The slot empties itself when the window is destroyed (QPointer).
    m_entries[className].window = w;
    // The entry is looked up by name again, not through `it`: a factory that adds entries may make
    // the hash grow, which invalidates iterators. The code is cleared so that a new window does
    // not inherit the right its predecessor was opened under.
    m_entries[className].rightCode.clear();
    // Runs with the slot already filled, so FormCreate() can find its own window through the
    // registry.
    if (auto *life = dynamic_cast<FormLifecycle *>(w))
        life->FormCreate();
    // Read from the slot, not from `w`: should FormCreate() destroy the window, the caller gets
    // nullptr instead of a dangling pointer.
    return m_entries[className].window;
}

void WindowRegistry::setWindow(const QString &className, QWidget *window)
{
    if (!m_entries.contains(className))
        m_order.append(className);
    // A null window empties the slot and leaves the factory, so the next ensure() builds a new
    // one; execModal() relies on this.
    m_entries[className].window = window;
    m_entries[className].rightCode.clear();
}

QString WindowRegistry::openedUnderRight(const QString &className) const
{
    const auto it = m_entries.constFind(className);
    // The code stays in the entry when the window is destroyed, so it counts only while the slot
    // holds a window.
    return it == m_entries.constEnd() || !it->window ? QString() : it->rightCode;
}

void WindowRegistry::setOpenedUnderRight(const QString &className, const QString &rightCode)
{
    // With an empty slot the code is dropped, so openers call this after ensure().
    const auto it = m_entries.find(className);
    if (it != m_entries.end() && it->window)
        it->rightCode = rightCode;
}

void WindowRegistry::showChild(QWidget *window)
{
    if (!window)
        return;
    // A window already in an MDI area has its sub-window as parent; showNormal() also brings a
    // minimised one back.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
        sub->showNormal();
        sub->raise();
        if (auto *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        window->setFocus();
        return;
    }
    // A small window of its own, owned by the main window but outside its MDI area.
    if (window->property("tapbillOwnWindow").toBool()) {
        if (!window->parentWidget()) {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                // The window may itself be a QMainWindow, and must not become its own parent.
                if (auto *main = qobject_cast<QMainWindow *>(top); main && main != window) {
                    // Qt::Window keeps it a top-level window despite the parent. setParent() hides
                    // a widget, so the show() below has to come after it.
                    window->setParent(main, window->windowFlags() | Qt::Window);
                    break;
                }
            }
        }
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    if (m_childHost) {
        m_childHost(window);
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

namespace {
RightsLookup &rightsLookup()
{
    static RightsLookup lookup;
    return lookup;
}
} // namespace

void setRightsLookup(RightsLookup lookup)
{
    rightsLookup() = std::move(lookup);
}

RightFlags LookupRights(const QString &rightCode)
{
    // Calling an empty std::function throws; the default flags have `found` false, which
    // checkRight() turns into NotSet.
    if (!rightsLookup())
        return {};
    return rightsLookup()(rightCode);
}

RightCheck WindowRegistry::checkRight(const QString &rightCode) const
{
    const RightFlags flags = LookupRights(rightCode);
    if (!flags.found)
        return RightCheck::NotSet;
    return flags.run ? RightCheck::Allowed : RightCheck::Denied;
}

bool TestRight(const QString &rightCode, QWidget *parent)
{
    switch (WindowRegistry::instance().checkRight(rightCode)) {
    case RightCheck::Allowed:
        return true;
    case RightCheck::NotSet:
        showWarning(parent, QStringLiteral("您无权执行该功能（没设置）。"));
        return false;
    case RightCheck::Denied:
        showWarning(parent, QStringLiteral("您无权执行该功能。"));
        return false;
    }
    return false;
}

namespace {
ConnectionCheck &connectionCheck()
{
    static ConnectionCheck check;
    return check;
}

bool connectionReady(const QString &className)
{
    return !connectionCheck() || connectionCheck()(className);
}
} // namespace

void setConnectionCheck(ConnectionCheck check)
{
    connectionCheck() = std::move(check);
}

bool ShowChildForm(const QString &className)
{
    QWidget *w = WindowRegistry::instance().ensure(className);
    if (!w)
        return false;
    WindowRegistry::instance().showChild(w);
    return true;
}

bool ShowChildFormChecked(const QString &className, const QString &rightCode)
{
    // Asked first, since without a connection the rights test would have nothing to read. A false
    // answer ends the call with no message from here.
    if (!connectionReady(className))
        return false;
    if (!TestRight(rightCode, QApplication::activeWindow()))
        return false;
    WindowRegistry &registry = WindowRegistry::instance();
    QWidget *w = registry.ensure(className);
    if (!w)
        return false;
    // Comes after ensure(), which clears the code of a new window. A window already open takes
    // over the code of the latest call.
    registry.setOpenedUnderRight(className, rightCode);
    registry.showChild(w);
    return true;
}

namespace {
int execModal(const QString &className, QWidget *w)
{
    if (auto *dialog = qobject_cast<QDialog *>(w)) {
        dialog->setWindowModality(Qt::ApplicationModal);
        // exec() itself deletes a dialog that has Qt::WA_DeleteOnClose before it returns, so
        // afterwards only the guard may be asked, not `dialog`.
        QPointer<QDialog> guard(dialog);
        const int result = dialog->exec();
        // A dialog that frees itself on close is only deleted when control returns to the event loop;
        // a caller that opens it again before then must get a new one, not the closed instance.
        WindowRegistry &registry = WindowRegistry::instance();
        const auto *life = dynamic_cast<FormLifecycle *>(guard.data());
        // A dialog that still exists is taken out of the slot only if it closed for good and the
        // slot still holds it; one that was merely hidden stays for reuse.
        if (!guard || (life && life->closedForGood() && registry.window(className) == guard))
            registry.setWindow(className, nullptr);
        return result;
    }
    // A window that is not a dialog is shown modally until it closes.
    QEventLoop loop;
    // The wait ends when the window is destroyed, so it depends on WA_DeleteOnClose below: without
    // it, closing would only hide the window and the loop would run on. Such a window has no
    // result, hence Rejected.
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    w->setWindowModality(Qt::ApplicationModal);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    loop.exec();
    return QDialog::Rejected;
}
} // namespace

int ShowModalForm(const QString &className)
{
    QWidget *w = WindowRegistry::instance().ensure(className);
    if (!w)
        return QDialog::Rejected;
    return execModal(className, w);
}

int ShowModalFormChecked(const QString &className, int tag, const QString &rightCode)
{
    if (!connectionReady(className))
        return QDialog::Rejected;
    if (!TestRight(rightCode, QApplication::activeWindow()))
        return QDialog::Rejected;
    WindowRegistry &registry = WindowRegistry::instance();
    QWidget *w = registry.ensure(className);
    if (!w)
        return QDialog::Rejected;
    registry.setOpenedUnderRight(className, rightCode);
    // The tag arrives after ensure(), so a new window's FormCreate() has already run without it.
    if (auto *life = dynamic_cast<FormLifecycle *>(w))
        life->setTag(tag);
    return execModal(className, w);
}

void ReportError(const QString &text, QWidget *parent)
{
    // A blank text skips the database wording and goes straight to the plain error box.
    if (!text.trimmed().isEmpty() && !isOfficeText(text)) {
        ReportDatabaseFailure(parent, QStringLiteral("数据库操作失败，请检查原因！"), text);
        return;
    }
    showError(parent ? parent : QApplication::activeWindow(), text);
}

void ReportError(const QString &text, const QString &detail, QWidget *parent)
{
    ReportDatabaseFailure(parent, text, detail, QMessageBox::Critical);
}

void ReportDatabaseFailure(QWidget *parent, const QString &text, const QString &databaseText, QMessageBox::Icon icon)
{
    showFailure(parent ? parent : QApplication::activeWindow(), text,
                databaseErrorDetail(databaseText, embeddedDatabaseFile()), icon);
}

void ReportFailed(const QString &failed, const QString &error, QWidget *parent)
{
    if (isOfficeText(error))
        ReportError(error, parent);
    else
        ReportDatabaseFailure(parent, failed, error);
}

QString embeddedDatabaseFile()
{
    const Database *db = Database::current();
    // Without a current database, or with one that is not SQLite, there is no file to name.
    if (!db || !(db->kind() == Database::Kind::SQLite))
        return {};
    const QString file = db->sql().databaseName();
    return file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
}

} // namespace tapbill
