/*
 * Finds one customer by number or by reading sequence number, lets the contact fields be changed
 * and saves them. Leaving either number box runs a lookup that reopens Tjmda with the matching
 * statement, puts the row into edit and fills in the other number. Saving posts that row and then
 * opens Tjmda on a number nobody has, which blanks the bound boxes for the next customer.
 */
#include "customers/queries/contactedit.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/rules/reading_sequence.h"
#include "core/windows/windowregistry.h"
#include "customers/archive/archive_service.h"
#include "customers/queries/boxexit.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/commandbutton.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

const QString kByCode = u"select * from jmda where code=:code"_s;
const QString kBySequence = u"select * from jmda where zbxh=:zbxh order by code"_s;
// A number no customer has: the boxes go blank after a save.
const QString kNobody = u"A----"_s;

} // namespace

Tdcdjbfrm::Tdcdjbfrm(QWidget *parent)
    : ToolWindow(parent)
{
    setWindowTitle(u"用户基本资料修改"_s);

    Tjmda = new DataSet(kByCode, this);
    Tjmda->setObjectName(u"Tjmda"_s);
    // The row is found again by the values the operator saw: a customer whose contact details were
    // changed at another workstation meanwhile is not overwritten (the save is refused instead).
    Tjmda->setKeyFields({u"code"_s, u"hm"_s, u"dz"_s, u"phone"_s, u"xtl"_s, u"hand"_s, u"zjsh"_s});
    main_dbf->setDataSet(Tjmda);

    QVBoxLayout *root = rootLayout();
    root->setContentsMargins(14, 12, 14, 10);
    auto *area = new QWidget(this);
    FormBuilder b(area, main_dbf, 2);
    b.layout()->setContentsMargins(0, 0, 0, 0);
    code = b.add<QLineEdit>(u"code"_s, u"用户编号"_s);
    zbxh = b.add<QLineEdit>(u"zbxh"_s, u"抄表序号"_s);
    // Reached by a click: Tab goes from the number straight to the customer's boxes.
    zbxh->setFocusPolicy(Qt::ClickFocus);
    hm = b.add<DbEdit>(u"hm"_s, u"用户名称"_s, 2);
    hm->setEnabled(false);
    dz = b.add<DbEdit>(u"dz"_s, u"用水地址"_s, 2);
    phone = b.add<DbEdit>(u"phone"_s, u"固定电话"_s);
    xtl = b.add<DbEdit>(u"xtl"_s, u"小灵通"_s);
    hand = b.add<DbEdit>(u"hand"_s, u"手机"_s);
    zjsh = b.add<DbEdit>(u"zjsh"_s, u"增值税号"_s);
    root->addWidget(area);

    cmd_save = commandButton(this, u"cmd_save"_s, u"存盘"_s);
    cmd_exit = commandButton(this, u"cmd_exit"_s, u"返回(&X)"_s);
    root->addSpacing(6);
    addCommandRow({cmd_save, cmd_exit});

    // A BoxExit is a child of its box and is deleted with it, so no pointer to it is kept.
    new BoxExit(code, [this] { codeExit(); });
    new BoxExit(zbxh, [this] { zbxhExit(); });
    connect(cmd_save, &QPushButton::clicked, this, [this] { cmd_saveClick(); });
    bindClose(cmd_exit);
    setEscapeCloses(true);

    resize(460, 230);
}

// The right code has to be set before LoadRights uses it, and UpdateToolbar comes afterwards
// because the save button follows CanEdit. A code length of zero leaves the number box with its
// default limit.
void Tdcdjbfrm::FormCreate()
{
    RightCode = u"B012"_s;
    ToolWindow::FormCreate();
    LoadRights();
    if (const int codelen = dataform().syscscodelen(); codelen > 0)
        code->setMaxLength(codelen);
    zbxh->setMaxLength(10);
    UpdateToolbar();
}

void Tdcdjbfrm::FormShow()
{
    ToolWindow::FormShow();
    code->setFocus();
}

void Tdcdjbfrm::UpdateToolbar()
{
    cmd_save->setEnabled(CanEdit);
}

// The two statements name different parameters, so the old one is cleared before the new one is
// set. Success means the statement ran; the callers still have to test for an empty result.
bool Tdcdjbfrm::openCustomer(const QString &sql, const QString &param, const QString &value)
{
    Tjmda->close();
    Tjmda->setSql(sql);
    Tjmda->clearParams();
    Tjmda->setParam(param, value);
    if (!Tjmda->open()) {
        ReportFailed(u"数据读取失败，请检查原因！"_s, Tjmda->lastError(), this);
        return false;
    }
    return true;
}

void Tdcdjbfrm::codeExit()
{
    Tdataform &dm = dataform();
    const QString number = CodeZeroPad(code->text(), dm.syscscodelen(), dm.syscsLauto());
    if (number.isEmpty())
        return;
    code->setText(number);
    // The customer is already loaded. Reading him again would throw away what has been typed in
    // the other boxes, merely because the focus passed through this one.
    if (Tjmda->isActive() && !Tjmda->isEmpty() && Tjmda->value(u"code"_s).toString() == number)
        return;
    if (!openCustomer(kByCode, u"code"_s, number))
        return;
    if (Tjmda->isEmpty()) {
        ShowInfo(u"此编号用户资料不存在！"_s, this);
        // The set is now empty, so the check above does not hold and the same number is looked up
        // again at the next exit.
        code->setFocus();
        return;
    }
    // The row goes into edit at once, so the later save has an open edit to post.
    Tjmda->edit();
    zbxh->setText(Tjmda->value(u"zbxh"_s).toString());
}

// Customers may share a sequence number; the rows come ordered by code and the first is the one
// shown and edited. An empty box starts no lookup, so passing through it leaves the loaded
// customer in place.
void Tdcdjbfrm::zbxhExit()
{
    const QString number = SequenceZeroPad(zbxh->text());
    if (number.isEmpty())
        return;
    zbxh->setText(number);
    if (!openCustomer(kBySequence, u"zbxh"_s, number))
        return;
    if (Tjmda->isEmpty()) {
        ShowInfo(u"此编号用户资料不存在！"_s, this);
        zbxh->clear();
        zbxh->setFocus();
        return;
    }
    Tjmda->edit();
    // With the number filled in to match the loaded row, codeExit recognises the customer and does
    // not read him again.
    code->setText(Tjmda->value(u"code"_s).toString());
}

// A failed post returns before anything is cleared, so the typed values stay for another try.
void Tdcdjbfrm::cmd_saveClick()
{
    if (code->text().trimmed().isEmpty() || !cmd_save->isEnabled())
        return;
    if (!Tjmda->isActive() || Tjmda->isEmpty())
        return;
    if (!Tjmda->post()) {
        reportSaveFailure(Tjmda->lastError());
        return;
    }
    code->clear();
    zbxh->clear();
    // This also makes codeExit forget the saved customer: the same number typed again is read
    // afresh from the database.
    openCustomer(kByCode, u"code"_s, kNobody);
    code->setFocus();
}

} // namespace tapbill
