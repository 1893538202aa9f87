#pragma once

// What the base-window tests share: the operator's rights as a table the test fills, a scratch code
// table with Chinese rows, and bringing a window up as the active one.

#include "core/windows/windowregistry.h"
#include "platform/data/database.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace tapbill::formstest {

using namespace Qt::StringLiterals;

// Flags from a list such as "run,new,edit,del,prn,true,untrue,out"; "none" stands for no rights row.
inline RightFlags flags(const QString &list)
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
    f.out = names.contains(u"out"_s);
    return f;
}

inline const QString AllRights = u"run,new,edit,del,prn,true,untrue,out"_s;

// The logged-in operator's rights, by right code, while the object lives.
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

    void set(const QString &code, const QString &list) { m_flags.insert(code, flags(list)); }

private:
    QHash<QString, RightFlags> m_flags;
};

// The water-use kinds of a small office.
inline QList<QPair<QString, QString>> waterUseRows()
{
    return {{u"01"_s, u"居民生活用水"_s}, {u"02"_s, u"行政事业用水"_s}, {u"03"_s, u"工业用水"_s},
            {u"04"_s, u"经营服务用水"_s}, {u"05"_s, u"特种行业用水"_s}};
}

// A code table fmdm (dm key, mc name that the database refuses to be "坏") with the first `count`
// water-use rows.
inline bool createCodeTable(Database &db, int count)
{
    if (!db.exec(u"CREATE TABLE fmdm (dm VARCHAR(8) NOT NULL PRIMARY KEY, mc VARCHAR(20) NOT NULL, "
                 u"bz VARCHAR(20), CHECK (mc <> '坏'))"_s))
        return false;
    const auto rows = waterUseRows();
    for (int i = 0; i < count && i < rows.size(); ++i)
        if (!db.exec(u"INSERT INTO fmdm (dm, mc) VALUES (:dm, :mc)"_s,
                     {{u"dm"_s, rows.at(i).first}, {u"mc"_s, rows.at(i).second}}))
            return false;
    return true;
}

// A customer table fmyh (code key, hm name required, dz address) with `count` customers numbered
// 00000001, 00000002, ...
inline bool createCustomerTable(Database &db, int count)
{
    static const QStringList names{u"张三"_s, u"李四"_s, u"王五"_s, u"赵六"_s, u"钱七"_s, u"孙八"_s, u"周九"_s,
                                   u"吴十"_s, u"郑大明"_s, u"冯小红"_s, u"陈建国"_s, u"褚秀英"_s};
    if (!db.exec(u"CREATE TABLE fmyh (code VARCHAR(10) NOT NULL PRIMARY KEY, hm VARCHAR(20) NOT NULL, "
                 u"dz VARCHAR(40))"_s))
        return false;
    for (int i = 1; i <= count; ++i)
        if (!db.exec(u"INSERT INTO fmyh (code, hm, dz) VALUES (:code, :hm, :dz)"_s,
                     {{u"code"_s, QStringLiteral("%1").arg(i, 8, 10, QChar(u'0'))},
                      {u"hm"_s, names.at((i - 1) % names.size())},
                      {u"dz"_s, u"人民路%1号"_s.arg(i)}}))
            return false;
    return true;
}

inline int rowCount(Database &db, const QString &table)
{
    return db.scalar(u"SELECT COUNT(*) FROM "_s + table).toInt();
}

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

// Shows the window and makes it the active one, so that focus and keys behave as on a desktop.
inline bool activate(QWidget *w)
{
    w->show();
    QApplication::setActiveWindow(w->window());
    return QTest::qWaitForWindowActive(w->window());
}

} // namespace tapbill::formstest
