/*
 * Builds a three-entry print menu for a tool button; the entries come back unconnected, for the
 * caller to wire up.
 */
#include "core/forms/printmenu.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace tapbill {

using namespace Qt::StringLiterals;

PrintMenu attachPrintMenu(QToolButton *printer, QWidget *owner)
{
    PrintMenu m;
    m.menu = new QMenu(owner);
    m.menu->setObjectName(u"PopupMenu_prn"_s);
    m.preview = m.menu->addAction(u"打印预览"_s);
    m.preview->setObjectName(u"Mu_prev"_s);
    m.print = m.menu->addAction(u"打印"_s);
    m.print->setObjectName(u"N_print"_s);
    m.design = m.menu->addAction(u"报表修改"_s);
    m.design->setObjectName(u"N_design"_s);
    // setMenu takes no ownership; the menu lives as long as `owner`.
    printer->setMenu(m.menu);
    // A click beside the arrow still emits clicked().
    printer->setPopupMode(QToolButton::MenuButtonPopup);
    return m;
}

} // namespace tapbill
