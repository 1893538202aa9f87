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

} // namespace formparts
} // namespace tapbill
