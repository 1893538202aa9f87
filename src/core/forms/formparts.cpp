#include "core/forms/formparts_p.h"

#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"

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

QString positionText(const DataSet *dataSet)
{
    return u"当前位置："_s + QString::number(dataSet ? dataSet->recNo() : 0) + u'/'
           + QString::number(dataSet ? dataSet->recordCount() : 0);
}

bool hasNoRows(const DataSet *dataSet)
{
    return !dataSet || !dataSet->isActive() || dataSet->isEmpty();
}

} // namespace tapbill::formparts
