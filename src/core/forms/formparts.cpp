/*
 * Builds the widgets that the base windows have in common and switches their tool buttons between
 * browsing and editing. Each widget is created under the parent passed in, which owns it, while
 * placing it in the window's layout is left to the caller. showBrowsing() and showEditing() are a
 * pair working on the same buttons: each sets the enabled state of all eight, and the captions and
 * images of New and Edit, so either can follow the other.
 */
#include "core/forms/formparts_p.h"

#include "core/helpers/formhelpers.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"

#include <QFrame>
#include <QHBoxLayout>

namespace tapbill::formparts {

using namespace Qt::StringLiterals;

ImageToolButton *toolButton(FlatToolBar *bar, const QString &name, const QString &caption, int image)
{
    auto *button = new ImageToolButton(caption, image, bar);
    button->setObjectName(name);
    bar->addWidget(button);
    return button;
}

// Returns the frame and hands the bar inside it out through `toolBar`, which must not be null.
QFrame *coolBar(QWidget *parent, FlatToolBar **toolBar)
{
    auto *cool = new QFrame(parent);
    cool->setObjectName(u"CoolBar1"_s);
    cool->setFrameShape(QFrame::StyledPanel);
    cool->setFrameShadow(QFrame::Raised);
    auto *layout = new QHBoxLayout(cool);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *bar = new FlatToolBar(cool);
    bar->setObjectName(u"ToolBar2"_s);
    layout->addWidget(bar);
    *toolBar = bar;
    return cool;
}

PanelStatusBar *statusBar(QWidget *parent)
{
    auto *bar = new PanelStatusBar(parent);
    bar->setObjectName(u"StatusBar1"_s);
    bar->setPanelWidths({120, 100, 50});
    return bar;
}

DataGrid *grid(QWidget *parent, DataSource *source)
{
    auto *g = new DataGrid(parent);
    g->setObjectName(u"DBGridEh1"_s);
    g->setDataSource(source);
    g->setRowSelect(true);
    g->setReadOnly(true);
    g->setSortOnTitleClick(false);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return g;
}

// Sets the source but no field; the caller has to name the field.
DbEdit *boundEdit(QWidget *parent, const QString &name, DataSource *source)
{
    auto *e = new DbEdit(parent);
    e->setObjectName(name);
    e->setDataSource(source);
    return e;
}

QWidget *editorArea(QWidget *parent, DataSource *source, std::optional<FormBuilder> &editors)
{
    auto *area = new QWidget(parent);
    // Replaces any builder already held. The builder lays out `area`, so it should not be used
    // after that widget is gone.
    editors.emplace(area, source);
    // With an empty prefix captionName() returns an empty string, so a caption has an object name
    // only when one is passed to place().
    editors->setLabelPrefix({}).setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return area;
}

bool cancelRow(QWidget *window, DataSet *dataSet, QString &editMode)
{
    const QString previousMode = editMode;
    // Set before cancel(), so that code reading the mode while the cancel runs already finds
    // browsing. On refusal the old mode is put back before the message is shown.
    editMode = u"R"_s;
    if (dataSet->cancel())
        return true;
    editMode = previousMode;
    ShowInfo(u"取消操作失败！"_s, window);
    return false;
}

// A null data set reads as 0/0.
QString positionText(const DataSet *dataSet)
{
    return u"当前位置："_s + QString::number(dataSet ? dataSet->recNo() : 0) + u'/'
           + QString::number(dataSet ? dataSet->recordCount() : 0);
}

bool hasNoRows(const DataSet *dataSet)
{
    // The order matters: the pointer is checked first, and emptiness is asked only of an open data
    // set.
    return !dataSet || !dataSet->isActive() || dataSet->isEmpty();
}

void showBrowsing(const InPlaceTools &t, bool canNew, bool canEdit, bool canDelete, bool canPrint, bool noRows)
{
    // Undoes the 保存 and 取消 faces that showEditing() gives these two buttons.
    t.cmd_new->setText(u"新增&N"_s);
    t.cmd_new->setImageIndex(ImgNew);
    t.cmd_edit->setText(u"修改&E"_s);
    t.cmd_edit->setImageIndex(ImgEdit);
    t.cmd_find->setEnabled(true);
    t.cmd_Filter->setEnabled(true);
    t.cmd_refresh->setEnabled(true);
    t.cmd_exit->setEnabled(true);
    t.cmd_new->setEnabled(canNew);
    t.cmd_edit->setEnabled(canEdit && !noRows);
    t.cmd_delete->setEnabled(canDelete && !noRows);
    t.cmd_printer->setEnabled(canPrint && !noRows);
}

void showEditing(const InPlaceTools &t)
{
    // Enabled whatever the user's rights or the row count, because they now save and cancel;
    // showBrowsing() applies the rights again.
    t.cmd_new->setEnabled(true);
    t.cmd_edit->setEnabled(true);
    t.cmd_new->setText(u"保存&S"_s);
    t.cmd_new->setImageIndex(ImgSave);
    t.cmd_edit->setText(u"取消&R"_s);
    t.cmd_edit->setImageIndex(ImgCancel);
    t.cmd_delete->setEnabled(false);
    t.cmd_refresh->setEnabled(false);
    t.cmd_find->setEnabled(false);
    t.cmd_Filter->setEnabled(false);
    t.cmd_printer->setEnabled(false);
    t.cmd_exit->setEnabled(false);
}

} // namespace tapbill::formparts
