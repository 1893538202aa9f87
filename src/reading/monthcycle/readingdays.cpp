#include "reading/monthcycle/readingdays.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/dbspinedit.h"
#include "core/helpers/formhelpers.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "reading/services/reading_lists.h"

#include <QEvent>

namespace tapbill {

using namespace Qt::StringLiterals;

Tcbtsfrm::Tcbtsfrm(QWidget *parent)
    : Tbaseform_one(parent)
{
    setWindowTitle(u"抄表天数设定"_s);
    DBGridEh1->addColumn(u"cyear"_s, u"年份"_s, 90);
    DBGridEh1->addColumn(u"cmonth"_s, u"月份"_s, 90);

    // The months of the list, kept here.
    ProcResult months;
    months.columns = {u"m"_s};
    for (int m = 1; m <= 12; ++m)
        months.addRow({m});
    m_months = new DataSet(this);
    m_months->setObjectName(u"months"_s);
    m_months->openResult(months);

    setEditorColumns(2);
    cyear = addBoundEditor<DbSpinEdit>(u"cyear"_s, u"cyear"_s, u"Label1"_s, u"所属年份："_s);
    cyear->setRange(1900, 2050);
    cmonth = editors().makeLookup(u"cmonth"_s, m_months, u"m"_s, u"m"_s);
    addEditorRow(u"Label2"_s, u"所属月份："_s, cmonth);
    yts = addBoundEditor<DbNumberEdit>(u"yts"_s, u"yts"_s, u"Label3"_s, u"本月天数："_s);
    cbts = addBoundEditor<DbNumberEdit>(u"cbts"_s, u"cbts"_s, u"Label4"_s, u"抄表天数："_s);

    // The base's code and name boxes have no column here: entering the code box goes on to the year,
    // and the name box is not shown.
    auto *relay = new QWidget(this);
    relay->setFixedSize(0, 0);
    cxnew->setParent(relay);
    cxnew->show();
    cxnew->installEventFilter(this);
    cxedit->setVisible(false);
    resize(360, 380);
}

void Tcbtsfrm::FormCreate()
{
    RightCode = u"C090"_s;
    TableName = u"cbts"_s;
    KeyFieldName.clear(); // no code to test: the save tests the month itself
    main_dbf->setDataSet(readingLists().cbts);
    Tbaseform_one::FormCreate();
}

void Tcbtsfrm::UpdateToolbar()
{
    Tbaseform_one::UpdateToolbar();
    if (main_dbf->dataSet() && main_dbf->dataSet()->isEditing())
        cyear->setFocus();
}

bool Tcbtsfrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxnew && event->type() == QEvent::FocusIn)
        cyear->setFocus();
    return Tbaseform_one::eventFilter(watched, event);
}

void Tcbtsfrm::cmd_newClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (ds && ds->isEditing() && cmd_new->imageIndex() == ImgSave) {
        if (!ds->commitEditors())
            return;
        if (!CheckRequiredFields(1, this, {u"Label1"_s, u"Label2"_s}, {u"cyear"_s, u"cmonth"_s}))
            return;
        // Another row of the same month; a new row has no id yet and so excludes none.
        DataSet *check = dataform().chk_data;
        check->close();
        check->setSql(u"select * from cbts where cyear=:cyear and cmonth =:cMonth and id <>:id"_s);
        check->setParam(u"cyear"_s, ds->value(u"cyear"_s));
        check->setParam(u"cMonth"_s, ds->value(u"cmonth"_s));
        const QVariant id = ds->value(u"id"_s);
        check->setParam(u"id"_s, id.isValid() && !id.isNull() ? id.toLongLong() : -1);
        if (!check->open()) {
            ReportError(check->lastError(), this);
            return;
        }
        const bool exists = !check->isEmpty();
        check->close();
        if (exists) {
            ShowInfo(u"此月份资料已存在！"_s, this);
            return; // the row stays in editing
        }
    }
    Tbaseform_one::cmd_newClick();
}

} // namespace tapbill
