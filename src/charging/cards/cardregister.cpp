#include "charging/cards/cardregister.h"

#include "core/windows/busyopen.h"
#include "core/windows/windowregistry.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/dialect.h"
#include "platform/widgets/datagrid.h"

namespace tapbill {

using namespace Qt::StringLiterals;

Tfkcxfrm::Tfkcxfrm(QWidget *parent)
    : Tbaseform_one1(parent)
{
    setWindowTitle(u"发卡资料查询"_s);
    fkzl = new DataSet(this);
    fkzl->setObjectName(u"fkzl"_s);
    fkzl->setReadOnly(true);

    GridColumns columns;
    columns.add(u"code"_s, u"用户编号"_s, 80, GridFooter::label(u"合计"_s));
    columns.add(u"zbxh"_s, u"抄表序号"_s, 84);
    columns.add(u"hm"_s, u"用户名称"_s, 160);
    columns.add(u"rq"_s, u"发卡日期"_s, 84, u"yyyy-mm-dd"_s);
    columns.add(u"lkr"_s, u"领卡人"_s, 80);
    columns.add(u"shz"_s, u"身份证号"_s, 150);
    columns.add(u"jbr"_s, u"发卡人"_s, 80);
    columns.add(u"bz"_s, u"备注"_s, 200);
    DBGridEh1->setColumns(columns);
    DBGridEh1->setFrozenColumns(3);
    DBGridEh1->setFooterVisible(true);
    // A list to read: no pop-up, no rows added, changed or deleted here.
    DBGridEh1->setPopupMenu(nullptr);
    hideEditCommands();

    resize(900, 560);
}

void Tfkcxfrm::FormCreate()
{
    RightCode = u"B140"_s;
    main_dbf->setDataSet(nullptr);
    Tbaseform_one1::FormCreate();
    main_dbf->setDataSet(fkzl);
    // Listed and exported by customer and date; a card without either comes first on either database.
    if (Database *db = Database::current())
        fkzl->setSql(u"select * from fkzl a order by "_s + db->dialect().orderByNullsLowest({u"code"_s, u"rq"_s})
                     + u", id"_s);
    // The register only grows: read off the interface thread with the busy window.
    SearchWithBusyWindow(fkzl, u"发卡资料读取失败，请检查原因！"_s, this);
    UpdateToolbar();
}

void Tfkcxfrm::LoadRights()
{
    Tbaseform_one1::LoadRights();
    CanNew = false;
    CanEdit = false;
    CanDelete = false;
}

void Tfkcxfrm::UpdateToolbar()
{
    Tbaseform_one1::UpdateToolbar();
    hideEditCommands();
}

} // namespace tapbill
