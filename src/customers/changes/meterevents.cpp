/*
 * Builds the list windows and the register windows of five meter changes from two shared forms.
 * Both pass their ChangeKind on to the base form; one then lays out the grid, the other the entry
 * boxes, with MeterEventLabels supplying captions and options. The concrete classes add no
 * behaviour: their constructors pick the kind and the column arrangement or the labels. The fields
 * syxzds (earlier reading) and byxzds (new reading) serve all five.
 */
#include "customers/changes/meterevents.h"

#include "core/datamodule/datamodule.h"
#include "core/helpers/formhelpers.h"
#include "customers/services/customer_lists.h"
#include "platform/data/dataset.h"
#include "platform/widgets/datagrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tapbill {

using namespace Qt::StringLiterals;

// --- TMeterEventManageForm

TMeterEventManageForm::TMeterEventManageForm(const ChangeKind &kind, bool handlerLast, QWidget *parent)
    : TChangeManageForm(kind, parent)
{
    GridColumns columns;
    columns.tick(u"shbj"_s, u"审核"_s, 36);
    columns.add(u"code"_s, u"用户编号"_s, 80);
    columns.add(u"hm"_s, u"户名"_s, 140);
    columns.add(u"rq"_s, u"日期"_s, 84, u"yyyy-mm-dd"_s);
    // handlerLast changes these two captions and the place of Tjbr, which stands before the reason
    // or at the end. The fields underneath stay the same.
    columns.add(u"syxzds"_s, handlerLast ? u"原底数"_s : u"上月行度"_s, 70);
    columns.add(u"byxzds"_s, handlerLast ? u"改后底数"_s : u"本月行度"_s, 70);
    if (!handlerLast)
        columns.add(u"Tjbr"_s, u"经办人"_s, 70);
    columns.add(u"yy"_s, u"原因"_s, 160);
    columns.add(u"meno"_s, u"备注"_s, 160);
    if (handlerLast)
        columns.add(u"Tjbr"_s, u"经办人"_s, 70);
    DBGridEh1->setColumns(columns);
}

void TMeterEventManageForm::reopenLists()
{
    // Both handler lists are read again, since this form is not told whether its kind takes the
    // handler from cbyk or from login.
    CustomerLists &lists = customerLists();
    ReopenDataSet(lists.cbyk);
    ReopenDataSet(dataform().login);
}

// --- TMeterEventRegisterForm

TMeterEventRegisterForm::TMeterEventRegisterForm(const ChangeKind &kind, const MeterEventLabels &labels,
                                                 QWidget *parent)
    : TChangeRegisterForm(kind, parent)
{
    FormBuilder &b = editors();
    b.setLabelPrefix(u"lbl_"_s).setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter).setLookupWidth(120);
    b.setColumns(2);
    new_->setMaximumWidth(110);
    b.place(u"用户编号"_s, L_len ? b.cell({new_, L_len}) : static_cast<QWidget *>(new_));
    DbEdit *hm = b.add<DbEdit>(u"hm"_s, u"户名"_s);
    hm->setEnabled(false);
    zbxh = b.add<DbEdit>(u"zbxh"_s, u"抄表序号"_s);
    zbxh->setEnabled(false);
    syxzds = b.add<DbNumberEdit>(u"syxzds"_s, labels.before);
    syxzds->setEnabled(false);
    edit->setDataField(u"byxzds"_s);
    b.place(labels.reading, edit);
    yy = b.add<DbEdit>(u"yy"_s, labels.reason);
    rq = b.add<DbDateEdit>(u"rq"_s, u"日期"_s);
    // The choice decides which code lands in jbr: bh of cbyk or dh of login. A stored jbr can
    // therefore be resolved only when the kind of change is known.
    if (labels.readers)
        jbr = b.lookup(u"jbr"_s, u"经办人"_s, customerLists().cbyk, u"bh"_s, u"name"_s);
    else
        jbr = b.lookup(u"jbr"_s, u"经办人"_s, dataform().login, u"dh"_s, u"xm"_s);
    // gcdh stays null for the kinds without this box, so test it before use.
    if (labels.workOrder)
        gcdh = b.add<DbEdit>(u"gcdh"_s, u"派工单号"_s);
    b.nextRow();
    meno = b.add<DbEdit>(u"meno"_s, u"备注"_s, 2);
    resize(std::max(560, sizeHint().width()), sizeHint().height());
}

// --- the five kinds

namespace {

// readers fills both flags: a kind whose handler is a meter reader also gets the gcdh box.
MeterEventLabels eventLabels(const QString &reading, const QString &reason, bool readers)
{
    return MeterEventLabels{reading, u"上月行度"_s, reason, readers, readers};
}

} // namespace

Tcbglfrm::Tcbglfrm(QWidget *parent)
    : TMeterEventManageForm(meterRemovalKind(), false, parent)
{
}

Tcbeditfrm::Tcbeditfrm(QWidget *parent)
    : TMeterEventRegisterForm(meterRemovalKind(), eventLabels(u"本月行度"_s, u"拆表原因"_s, true), parent)
{
}

Tzbglfrm::Tzbglfrm(QWidget *parent)
    : TMeterEventManageForm(reinstallationKind(), false, parent)
{
}

Tzbeditfrm::Tzbeditfrm(QWidget *parent)
    : TMeterEventRegisterForm(reinstallationKind(), eventLabels(u"装表行度"_s, u"装表原因"_s, true), parent)
{
}

Tdsglfrm::Tdsglfrm(QWidget *parent)
    : TMeterEventManageForm(baseReadingKind(), true, parent)
{
}

// Built directly because its caption for syxzds differs. Both flags keep their default of false,
// giving an operator as handler and no gcdh box.
Thdseditfrm::Thdseditfrm(QWidget *parent)
    : TMeterEventRegisterForm(baseReadingKind(), MeterEventLabels{u"改后底数"_s, u"原行度"_s, u"修改原因"_s}, parent)
{
}

Ttbglfrm::Ttbglfrm(QWidget *parent)
    : TMeterEventManageForm(suspensionKind(), false, parent)
{
}

Ttbeditfrm::Ttbeditfrm(QWidget *parent)
    : TMeterEventRegisterForm(suspensionKind(), eventLabels(u"本月行度"_s, u"停表原因"_s, false), parent)
{
}

Tfbglfrm::Tfbglfrm(QWidget *parent)
    : TMeterEventManageForm(resumptionKind(), false, parent)
{
}

Tfbeditfrm::Tfbeditfrm(QWidget *parent)
    : TMeterEventRegisterForm(resumptionKind(), eventLabels(u"本月行度"_s, u"恢复原因"_s, false), parent)
{
}

} // namespace tapbill
