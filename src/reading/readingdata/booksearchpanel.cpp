/*
 * Builds the search panel at the left of a list form in two steps, so that the caller can add its
 * criteria groups in between. begin makes the book tree and an empty layout for the groups,
 * addCriteriaGroup fills that layout, and finish appends the search row and moves the panel and
 * the form's grid into a splitter. The caller connects the signals and shows the running bar
 * itself.
 */
#include "reading/readingdata/booksearchpanel.h"

#include "core/forms/foldinggroup.h"
#include "core/forms/listform.h"
#include "customers/refdata/nodetree.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

// Returning the struct by value copies pointers, not widgets, which belong to their Qt parents.
// The members search, running, button1 and splitter stay null until finish.
BookSearchPanel BookSearchPanel::begin(Tbaseform_one1 *form, DataSet *books)
{
    BookSearchPanel p;
    p.panel = new QWidget(form);
    p.panel->setObjectName(u"Panel_left"_s);
    auto *left = new QVBoxLayout(p.panel);
    left->setContentsMargins(2, 2, 2, 2);
    left->setSpacing(3);

    p.treeBox = new QWidget(p.panel);
    p.treeBox->setObjectName(u"GroupBox1"_s);
    auto *first = new QVBoxLayout(p.treeBox);
    first->setContentsMargins(0, 0, 0, 0);
    auto *ticks = new QHBoxLayout;
    p.byBook = new QCheckBox(u"抄表册号查询"_s, p.treeBox);
    p.byBook->setObjectName(u"chk_cbch"_s);
    p.autoShow = new QCheckBox(u"自动显示数据"_s, p.treeBox);
    p.autoShow->setObjectName(u"chk_auto"_s);
    p.byBook->setChecked(true);
    p.autoShow->setChecked(true);
    ticks->addWidget(p.byBook);
    ticks->addWidget(p.autoShow);
    ticks->addStretch();
    first->addLayout(ticks);
    p.tree = new DbNodeTree(p.treeBox);
    p.tree->setObjectName(u"DBTreeView1"_s);
    p.tree->setKeyField(u"bh"_s);
    p.tree->setParentField(u"parent"_s);
    p.tree->setCaptionField(u"name"_s);
    p.tree->setImageField(u"bmpid"_s);
    p.tree->setDataSet(books);
    first->addWidget(p.tree, 1);
    // The tree takes what the criteria leave of the panel's height.
    left->addWidget(p.treeBox, 1);

    p.groups = new QVBoxLayout;
    p.groups->setContentsMargins(0, 0, 0, 0);
    p.groups->setSpacing(2);
    // Nesting the layout here gives it the panel as parent widget, which addCriteriaGroup asks for
    // when it creates a group.
    left->addLayout(p.groups);
    return p;
}

void BookSearchPanel::finish(Tbaseform_one1 *form, int panelWidth)
{
    auto *left = static_cast<QVBoxLayout *>(panel->layout());
    auto *searchRow = new QHBoxLayout;
    search = new QPushButton(u" 查找数据"_s, panel);
    search->setObjectName(u"getda"_s);
    search->setIcon(form->cmd_find->icon());
    search->setMinimumHeight(30);
    running = new QProgressBar(panel);
    running->setObjectName(u"Animate1"_s);
    // A range of 0 to 0 makes the bar a busy indicator without a percentage.
    running->setRange(0, 0);
    running->setTextVisible(false);
    running->setFixedSize(40, 12);
    running->setVisible(false);
    searchRow->addWidget(search, 1);
    searchRow->addWidget(running);
    left->addLayout(searchRow);

    button1 = new QPushButton(u"Button1"_s, panel);
    button1->setObjectName(u"Button1"_s);
    button1->setVisible(false);

    splitter = new QSplitter(Qt::Horizontal, form);
    splitter->setObjectName(u"Splitter1"_s);
    // The splitter takes Panel1's place in the form's layout while Panel1 is still there to be
    // found; after that Panel1 can move into the splitter. The panel is added first and so stands
    // on the left.
    form->bodyLayout()->replaceWidget(form->Panel1, splitter);
    splitter->addWidget(panel);
    splitter->addWidget(form->Panel1);
    // Stretch 0 against 1 gives the extra width of a growing window to the grid.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({panelWidth, 900});
}

FormBuilder addCriteriaGroup(QVBoxLayout *groups, const QString &name, const QString &title, bool open,
                             FoldingGroup **made)
{
    auto *group = new FoldingGroup(name, title, groups->parentWidget());
    group->setOpen(open);
    groups->addWidget(group);
    if (made)
        *made = group;
    FormBuilder b(group->content());
    b.layout()->setContentsMargins(6, 2, 4, 2);
    b.layout()->setVerticalSpacing(3);
    return b;
}

} // namespace tapbill
