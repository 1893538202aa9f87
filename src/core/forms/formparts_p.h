#pragma once

// Internal to the base windows: the pieces their constructors share.

#include "core/forms/formbuilder.h"
#include "core/forms/formwidgets.h"

#include <QString>
#include <QVBoxLayout>

#include <optional>

class QFrame;
class QWidget;

namespace tapbill {

class DataGrid;
class DbEdit;
class DataSet;
class DataSource;

namespace formparts {

// A tool button named `name` (member and object name), added to `bar`.
ImageToolButton *toolButton(FlatToolBar *bar, const QString &name, const QString &caption, int image);
// The cool bar frame holding the tool bar.
QFrame *coolBar(QWidget *parent, FlatToolBar **toolBar);
// A status bar with the three panels of the tool-bar windows (120, 100, 50).
PanelStatusBar *statusBar(QWidget *parent);
// The grid of a base window on its data source.
DataGrid *grid(QWidget *parent, DataSource *source);

// A data-aware edit box named `name` (member and object name) on `source`.
DbEdit *boundEdit(QWidget *parent, const QString &name, DataSource *source);
// The area of a base window's editors, laid out by `editors` on `source` (captions named only as
// given, left-aligned).
QWidget *editorArea(QWidget *parent, DataSource *source, std::optional<FormBuilder> &editors);

// Cancels the row being edited, the window browsing ("R") after it. When the data set refuses, the mode
// stays as it was and 取消操作失败！ is shown; false then.
bool cancelRow(QWidget *window, DataSet *dataSet, QString &editMode);

// "当前位置：" + record number + "/" + record count.
QString positionText(const DataSet *dataSet);
// Whether the data set is missing, closed or holds no rows.
bool hasNoRows(const DataSet *dataSet);

// The tool buttons of the windows that edit in place (code tables, grid editors).
struct InPlaceTools
{
    ImageToolButton *cmd_new, *cmd_edit, *cmd_delete, *cmd_printer, *cmd_find, *cmd_Filter, *cmd_refresh, *cmd_exit;
};
// The layout of a window that edits in place, with its cool bar on top; the bar's parts are set on the
// window's members of those names: the tool bar, 选中 (hidden until a picker shows it) and the eight tools.
template<class Window>
QVBoxLayout *inPlaceLayout(Window *w)
{
    using namespace Qt::StringLiterals;
    auto *root = new QVBoxLayout(w);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    w->CoolBar1 = coolBar(w, &w->ToolBar2);
    w->ToolBar2->setButtonStyle(Qt::ToolButtonTextUnderIcon);
    w->ToolBar2->setButtonMinimumSize(QSize(43, 35));
    w->TBsel = toolButton(w->ToolBar2, u"TBsel"_s, u"选中"_s, ImgSelect);
    w->TBsel->setVisible(false);
    w->cmd_new = toolButton(w->ToolBar2, u"cmd_new"_s, u"新增&N"_s, ImgNew);
    w->cmd_edit = toolButton(w->ToolBar2, u"cmd_edit"_s, u"修改&E"_s, ImgEdit);
    w->cmd_delete = toolButton(w->ToolBar2, u"cmd_delete"_s, u"删除&D"_s, ImgDelete);
    w->cmd_printer = toolButton(w->ToolBar2, u"cmd_printer"_s, u"打印&P"_s, ImgPrint);
    w->cmd_printer->setPopupMode(QToolButton::MenuButtonPopup);
    w->cmd_find = toolButton(w->ToolBar2, u"cmd_find"_s, u"查找&F"_s, ImgFind);
    w->cmd_Filter = toolButton(w->ToolBar2, u"cmd_Filter"_s, u"过滤"_s, ImgFilter);
    w->cmd_refresh = toolButton(w->ToolBar2, u"cmd_refresh"_s, u"刷新"_s, ImgRefresh);
    w->cmd_exit = toolButton(w->ToolBar2, u"cmd_exit"_s, u"返回&X"_s, ImgReturn);
    root->addWidget(w->CoolBar1);
    return root;
}

template<class Window>
InPlaceTools inPlaceTools(const Window *w)
{
    return {w->cmd_new, w->cmd_edit, w->cmd_delete, w->cmd_printer, w->cmd_find, w->cmd_Filter, w->cmd_refresh, w->cmd_exit};
}

// Browsing: New and Edit read 新增/修改; find, filter, refresh and exit work; New, Edit, Delete and Print
// follow the rights, and without rows Edit, Delete and Print are off.
void showBrowsing(const InPlaceTools &t, bool canNew, bool canEdit, bool canDelete, bool canPrint, bool noRows);
// Editing a row: New stands for 保存&S and Edit for 取消&R; every other tool waits for the row.
void showEditing(const InPlaceTools &t);

} // namespace formparts
} // namespace tapbill
