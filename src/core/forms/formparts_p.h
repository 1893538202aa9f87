#pragma once

// Internal to the base windows: the pieces their constructors share.

#include "core/forms/formwidgets.h"

#include <QString>

class QFrame;
class QWidget;

namespace tapbill {

class DataGrid;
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

// "当前位置：" + record number + "/" + record count.
QString positionText(const DataSet *dataSet);
// Whether the data set is missing, closed or holds no rows.
bool hasNoRows(const DataSet *dataSet);

// The tool buttons of the windows that edit in place (code tables, grid editors).
struct InPlaceTools
{
    ImageToolButton *cmd_new, *cmd_edit, *cmd_delete, *cmd_printer, *cmd_find, *cmd_Filter, *cmd_refresh, *cmd_exit;
};
// Browsing: New and Edit read 新增/修改; find, filter, refresh and exit work; New, Edit, Delete and Print
// follow the rights, and without rows Edit, Delete and Print are off.
void showBrowsing(const InPlaceTools &t, bool canNew, bool canEdit, bool canDelete, bool canPrint, bool noRows);
// Editing a row: New stands for 保存&S and Edit for 取消&R; every other tool waits for the row.
void showEditing(const InPlaceTools &t);

} // namespace formparts
} // namespace tapbill
