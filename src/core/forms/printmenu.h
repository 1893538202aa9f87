#pragma once

// The menu under the arrow of a list's 打印 button in the windows that print their rows through a
// template: 打印预览, 打印 and 报表修改.

class QAction;
class QMenu;
class QToolButton;
class QWidget;

namespace tapbill {

struct PrintMenu
{
    QMenu *menu = nullptr;      // PopupMenu_prn
    QAction *preview = nullptr; // Mu_prev 打印预览
    QAction *print = nullptr;   // N_print 打印
    QAction *design = nullptr;  // N_design 报表修改
};

// Makes the menu, owned by `owner`, and hangs it under `printer`'s arrow.
PrintMenu attachPrintMenu(QToolButton *printer, QWidget *owner);

} // namespace tapbill
