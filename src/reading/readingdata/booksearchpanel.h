#pragma once

// The left panel the bill lists share (the reading data and the bill ledgers): the book tree under its
// two ticks, collapsible groups of criteria, the search button with its running bar and a hidden
// Button1, beside the list's grid in a splitter the operator can drag. The windows keep the pointers
// under their own member names.

#include "core/forms/formbuilder.h"

#include <QString>

class QCheckBox;
class QProgressBar;
class QPushButton;
class QSplitter;
class QVBoxLayout;
class QWidget;

namespace tapbill {

class DataSet;
class DbNodeTree;
class FoldingGroup;
class Tbaseform_one1;

struct BookSearchPanel
{
    QWidget *panel = nullptr;           // Panel_left
    QWidget *treeBox = nullptr;         // GroupBox1: the tree and its two ticks
    QCheckBox *byBook = nullptr;        // chk_cbch 抄表册号查询
    QCheckBox *autoShow = nullptr;      // chk_auto 自动显示数据
    DbNodeTree *tree = nullptr;         // DBTreeView1 on the areas and books
    QVBoxLayout *groups = nullptr;      // the groups of criteria, under the tree
    QPushButton *search = nullptr;      // getda
    QProgressBar *running = nullptr;    // Animate1: runs while a search does
    QPushButton *button1 = nullptr;     // Button1, hidden
    QSplitter *splitter = nullptr;      // Splitter1

    // The panel with the tree on `books` (both ticks on) and room for the groups below it.
    static BookSearchPanel begin(Tbaseform_one1 *form, DataSet *books);
    // The search row and Button1 under the groups, and the splitter that puts the panel, `panelWidth`
    // wide, before the form's grid. Called after the groups when their controls come first in the
    // tab order.
    void finish(Tbaseform_one1 *form, int panelWidth);
};

// Adds a group of criteria to `groups`, open or folded at start, and answers the builder of its content.
FormBuilder addCriteriaGroup(QVBoxLayout *groups, const QString &name, const QString &title, bool open,
                             FoldingGroup **made = nullptr);

} // namespace tapbill
