#pragma once

// What every window test needs, whatever it opens: windows fitted to the screen as the program fits
// them, the operator's rights as the test gives them, typing into controls as the operator would,
// bringing a window up as the active one, and a window opened by its registered name. The whole office
// (database, data module, login) is officefixture.h.

#include "core/windows/windowfit.h"
#include "core/windows/windowregistry.h"
#include "platform/widgets/dbeditors.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace tapbill::test {

using namespace Qt::StringLiterals;

// The test's application fits each window of its own to the screen as it shows, as the program's does.
inline void fitWindowsAsTheProgramDoes()
{
    installWindowFit();
}
Q_COREAPP_STARTUP_FUNCTION(fitWindowsAsTheProgramDoes)

// Flags from a list such as "run,new,edit,del,prn,true,untrue,out"; "none" stands for no rights row.
inline RightFlags rightFlags(const QString &list)
{
    RightFlags f;
    if (list == u"none")
        return f;
    f.found = true;
    const QStringList names = list.split(u',', Qt::SkipEmptyParts);
    f.run = names.contains(u"run"_s);
    f.insert = names.contains(u"new"_s);
    f.edit = names.contains(u"edit"_s);
    f.del = names.contains(u"del"_s);
    f.prn = names.contains(u"prn"_s);
    f.audit = names.contains(u"true"_s);
    f.unaudit = names.contains(u"untrue"_s);
    f.logt = names.contains(u"logt"_s);
    f.out = names.contains(u"out"_s);
    return f;
}

inline const QString AllRights = u"run,new,edit,del,prn,true,untrue,out"_s;

// The logged-in operator's rights, by right code, while the object lives (what the session's rights
// lookup answers; a code not set has no rights row).
class Rights
{
public:
    Rights()
    {
        setRightsLookup([this](const QString &code) { return m_flags.value(code); });
    }
    ~Rights() { setRightsLookup({}); }
    Rights(const Rights &) = delete;
    Rights &operator=(const Rights &) = delete;

    void set(const QString &code, const QString &list) { m_flags.insert(code, rightFlags(list)); }
    void clear() { m_flags.clear(); }

private:
    QHash<QString, RightFlags> m_flags;
};

// Types text into a widget key by key, Chinese too (QTest's own typing knows only ASCII). Each key
// travels as a real key press would, through the window's key preview.
inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        const Qt::Key key = ch.unicode() < 0x80 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

// Selects what the editor holds and types over it.
inline void retype(QWidget *editor, const QString &text)
{
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    else
        typeText(editor, text);
}

// Types a value into a text editor, or chooses it in a look-up box.
inline void fill(QWidget *editor, const QString &value)
{
    if (auto *lookup = qobject_cast<DbLookupComboBox *>(editor)) {
        lookup->setKeyValue(value.isEmpty() ? QVariant() : QVariant(value));
        return;
    }
    retype(editor, value);
}

// Takes the focus from a box as the Tab key would, so that what runs on leaving it runs.
inline void tabAway(QWidget *box)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

// Shows the window and makes it the active one, so that focus and keys behave as on a desktop.
inline bool activate(QWidget *w)
{
    w->show();
    QApplication::setActiveWindow(w->window());
    return QTest::qWaitForWindowActive(w->window());
}

// A window made as its menu item makes it (WindowRegistry: construct, then FormCreate), shown and
// active; freed with the holder. Empty when the class is not registered or is not a T.
template<class T = QWidget>
class Opened
{
public:
    explicit Opened(const QString &className)
    {
        w = qobject_cast<T *>(WindowRegistry::instance().ensure(className));
        if (w)
            activate(w);
    }
    Opened(Opened &&other) noexcept
        : w(other.w)
    {
        other.w = nullptr;
    }
    Opened(const Opened &) = delete;
    Opened &operator=(const Opened &) = delete;
    ~Opened()
    {
        delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    T *operator->() const { return w.data(); }
    T *get() const { return w.data(); }
    explicit operator bool() const { return !w.isNull(); }
    // The data set of a base window's data source.
    DataSet *list() const { return w->main_dbf->dataSet(); }

    QPointer<T> w;
};

} // namespace tapbill::test
