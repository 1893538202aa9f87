/*
 * Fills the renumbering window from the current row of the shared customer list and, on saving,
 * passes the normalised new number to renumberCustomer. The base window builds the boxes and
 * reports the outcome; this class supplies the texts and the service call. The row is read once,
 * in FormCreate, so the customer must be current by then. After a success the list is reopened
 * before the window accepts.
 */
#include "customers/archive/renumberdialog.h"

#include "core/datamodule/datamodule.h"
#include "core/helpers/formhelpers.h"
#include "customers/archive/archive_service.h"
#include "platform/data/database.h"
#include "platform/widgets/messages.h"
#include "customers/services/customer_lists.h"

#include <QLineEdit>

namespace tapbill {

using namespace Qt::StringLiterals;

// The indexes given to shownBox follow the order of the shown entries above: swapping those
// entries would swap code and hm.
Tdnchgbhfrm::Tdnchgbhfrm(QWidget *parent)
    : RenumberWindow({u"修改用户编号"_s,
                      {{u"code"_s, u"旧编号"_s}, {u"hm"_s, u"用户名称"_s}},
                      {u"code1"_s, u"新编号"_s},
                      u"请输入新的用户编号！"_s,
                      u"新的用户编号资料已存在！"_s,
                      QSize(320, 150)},
                     parent)
    , code(shownBox(0))
    , hm(shownBox(1))
    , code1(typedBox())
{
}

void Tdnchgbhfrm::FormCreate()
{
    RenumberWindow::FormCreate();
    Tdataform &dm = dataform();
    // A configured length of zero or less sets no limit on the box.
    if (const int codelen = dm.syscscodelen(); codelen > 0)
        code1->setMaxLength(codelen);
    const DataSet *ds = customerLists().jmda;
    if (ds->isActive() && !ds->isEmpty()) {
        code->setText(ds->value(u"code"_s).toString());
        hm->setText(ds->value(u"hm"_s).toString());
    }
}

void Tdnchgbhfrm::cmd_saveClick()
{
    Tdataform &dm = dataform();
    // The new number is written as every other entry point writes one, so searches and the counter find it.
    const QString newCode = normaliseCustomerNumber(code1->text(), dm.syscscodelen(), dm.syscsLauto());
    Database *db = dm.ADOConnection1();
    QString error;
    const RenumberResult result = db ? renumberCustomer(*db, code->text(), newCode, &error) : RenumberResult::Failed;
    const RenumberStep step = result == RenumberResult::NoNumber       ? RenumberStep::NoKey
                              : result == RenumberResult::NumberExists ? RenumberStep::KeyTaken
                              : result == RenumberResult::Failed       ? RenumberStep::Failed
                                                                       : RenumberStep::Renumbered;
    // Without a connection error is still empty, so the reason is supplied here. Any outcome but
    // success leaves the window open for another try.
    if (!renumbered(step, db ? error : u"数据库没有连接。"_s))
        return;
    // The list shows the customer under his new number.
    DataSet *ds = customerLists().jmda;
    if (ds->isActive()) {
        const int recNo = ds->recNo();
        // The reopened list may not contain the new number. The cursor then goes back to its
        // former position, held within the list: row 7 of a list now 6 long becomes row 6.
        if (ds->reopen() && !ds->locate(u"code"_s, newCode))
            ds->setRecNo(std::min(std::max(recNo, 1), ds->recordCount()));
    }
    ShowInfo(u"更改成功！"_s, this);
    accept();
}

} // namespace tapbill
