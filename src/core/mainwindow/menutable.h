#pragma once

#include <QList>
#include <QString>

namespace tapbill {

// How a menu item opens its window.
enum class MenuOpener {
    ChildChecked, // ShowChildFormChecked
    Child,        // ShowChildForm
    ModalChecked, // ShowModalFormChecked with tag 0
    Modal,        // ShowModalForm
    Action,       // handled by the main window itself (log in again, exit, window menu)
    Nothing,      // present, opens nothing
};

struct MenuItemDef
{
    QString text;
    QString className; // the window it opens, or the action's name for MenuOpener::Action
    MenuOpener opener = MenuOpener::Nothing;
    QString rightCode;
    bool hidden = false;
    bool separatorBefore = false;
};

struct MenuDef
{
    QString title;
    QList<MenuItemDef> items;
};

// The whole main menu in its order, with the hidden items.
const QList<MenuDef> &mainMenuDefinition();

// Names of the main window's own actions.
namespace MenuAction {
inline QString relogin() { return QStringLiteral("relogin"); }
inline QString exit() { return QStringLiteral("exit"); }
inline QString toolbar() { return QStringLiteral("toolbar"); }
inline QString statusbar() { return QStringLiteral("statusbar"); }
inline QString cascade() { return QStringLiteral("cascade"); }
inline QString tile() { return QStringLiteral("tile"); }
} // namespace MenuAction

} // namespace tapbill
