/*
 * Finds one customer by number or sequence number, shows him in read-only boxes and previews his
 * registration form. Both boxes lead to showCustomer, which searches with Tjmda1 and then reopens
 * Tjmda by the number found; Tjmda alone feeds the boxes and the report variables. Printing first
 * repeats the number look-up, then asks, fills the variables, loads the template and sends the
 * report to the preview. The cycle and category names come from shared lists, which FormShow opens
 * beforehand.
 */
#include "customers/queries/surveyform.h"

#include "core/datamodule/datamodule.h"
#include "core/datamodule/sharedlists.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/rules/reading_sequence.h"
#include "core/windows/windowregistry.h"
#include "customers/archive/archive_service.h"
#include "customers/queries/boxexit.h"
#include "customers/services/customer_lists.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/commandbutton.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// Ends in "where " because showCustomer appends the column and the comparison.
const QString kLookupColumns = u"select code,hm,zbxh,dz,phone,hand,xtl,mail,dtbj from jmda where "_s;

} // namespace

Ttcdjbfrm::Ttcdjbfrm(QWidget *parent)
    : ToolWindow(parent)
{
    setWindowTitle(u"打印调查登记表"_s);
    CustomerLists &lists = customerLists();

    Tjmda = new DataSet(u"select code,hm,zbxh,dz,phone,hand,xtl,mail,dtbj,cbzq,yslb,sbxh from jmda where code=:code"_s,
                        this);
    Tjmda->setObjectName(u"Tjmda"_s);
    Tjmda->setReadOnly(true);
    // Adds two look-up fields to Tjmda: Tccbzq is the e02 of the cbzq row whose e01 equals the
    // customer's cbzq, and Tyhlb is found likewise in the rate list through lb. The report reads
    // both by these names.
    lists::lookup(Tjmda, u"Tccbzq"_s, u"cbzq"_s, lists.cbzq, u"e01"_s, u"e02"_s);
    lists::lookup(Tjmda, u"Tyhlb"_s, u"yslb"_s, lists.rate, u"lb"_s, u"yhlb"_s);
    Tjmda1 = new DataSet(this);
    Tjmda1->setObjectName(u"Tjmda1"_s);
    Tjmda1->setReadOnly(true);
    main_dbf->setDataSet(Tjmda);

    QVBoxLayout *root = rootLayout();
    root->setContentsMargins(14, 12, 14, 10);
    auto *area = new QWidget(this);
    FormBuilder b(area, main_dbf, 2);
    b.layout()->setContentsMargins(0, 0, 0, 0);
    // code and zbxh are plain boxes for typing a search; the others below are bound to Tjmda and
    // only display it.
    code = b.add<QLineEdit>(u"code"_s, u"用户编号"_s);
    zbxh = b.add<QLineEdit>(u"zbxh"_s, u"抄表序号"_s);
    zbxh->setMaxLength(10);
    hm = b.add<DbEdit>(u"hm"_s, u"用户名称"_s, 2);
    dz = b.add<DbEdit>(u"dz"_s, u"用水地址"_s, 2);
    phone = b.add<DbEdit>(u"phone"_s, u"固定电话"_s);
    hand = b.add<DbEdit>(u"hand"_s, u"手机"_s);
    mail = b.add<DbEdit>(u"mail"_s, u"电子邮箱"_s);
    xtl = b.add<DbEdit>(u"xtl"_s, u"小灵通"_s);
    dtbj = b.check(u"dtbj"_s, u"调查登记表已交"_s);
    // Without focus these boxes are skipped by Tab, which leaves the two search boxes and the
    // buttons.
    for (DbEdit *shown : {hm, dz, phone, hand, mail, xtl}) {
        shown->setForcedReadOnly(true);
        shown->setFocusPolicy(Qt::NoFocus);
    }
    dtbj->setForcedReadOnly(true);
    dtbj->setFocusPolicy(Qt::NoFocus);
    root->addWidget(area);

    cmd_prn = commandButton(this, u"cmd_prn"_s, u"打印登记表(&P)"_s);
    cmd_exit = commandButton(this, u"cmd_exit"_s, u"返回(&X)"_s);
    root->addSpacing(6);
    addCommandRow({cmd_prn, cmd_exit});

    new BoxExit(code, [this] { codeExit(); });
    new BoxExit(zbxh, [this] { zbxhExit(); });
    connect(cmd_prn, &QPushButton::clicked, this, [this] { cmd_prnClick(); });
    bindClose(cmd_exit);
    setEscapeCloses(true);

    resize(460, 240);
}

void Ttcdjbfrm::FormShow()
{
    ToolWindow::FormShow();
    CustomerLists &lists = customerLists();
    // Tccbzq and Tyhlb draw their names from these lists, so they are opened before a customer can
    // be looked up.
    EnsureOpen(lists.cbzq);
    EnsureOpen(lists.rate);
    code->setFocus();
}

// The column becomes part of the SQL text, so callers pass a fixed name, never typed text. The
// parameter is called :code for either column: a search by sequence number ends in "where
// zbxh=:code order by code". If several customers match, the first row is taken.
Ttcdjbfrm::Found Ttcdjbfrm::showCustomer(const QString &column, const QString &value)
{
    Tjmda1->close();
    Tjmda1->setSql(kLookupColumns + column + u"=:code order by code"_s);
    Tjmda1->clearParams();
    Tjmda1->setParam(u"code"_s, value);
    if (!Tjmda1->open()) {
        ReportFailed(u"数据读取失败，请检查原因！"_s, Tjmda1->lastError(), this);
        return Found::Failed;
    }
    if (Tjmda1->isEmpty()) {
        // Nobody shown rather than the customer before: the form never prints someone else.
        Tjmda->close();
        return Found::No;
    }
    const QString number = Tjmda1->value(u"code"_s).toString();
    // Both boxes are filled from the row found, so typing either number completes the other, and a
    // later codeExit recognises the customer without a new query.
    code->setText(number);
    zbxh->setText(Tjmda1->value(u"zbxh"_s).toString());
    Tjmda->close();
    Tjmda->setParam(u"code"_s, number);
    if (!Tjmda->open()) {
        ReportFailed(u"数据读取失败，请检查原因！"_s, Tjmda->lastError(), this);
        return Found::Failed;
    }
    return Found::Yes;
}

void Ttcdjbfrm::codeExit()
{
    QString number = code->text().trimmed();
    if (number.isEmpty())
        return;
    // The form fills the number whatever the office's fill setting says.
    number = CodeZeroPad(number, dataform().syscscodelen(), true);
    code->setText(number);
    // The customer already shown is not read again, so cmd_prnClick can call this method each time
    // at no cost.
    if (Tjmda->isActive() && !Tjmda->isEmpty() && Tjmda->value(u"code"_s).toString() == number)
        return;
    // Only Found::No is handled here; on Found::Failed showCustomer has already shown its message
    // and the typed number stays for another try.
    if (showCustomer(u"code"_s, number) == Found::No) {
        zbxh->clear();
        ShowInfo(u"此编号用户资料不存在！"_s, this);
        code->setFocus();
    }
}

// Mirrors codeExit for the sequence number: pads it, skips the customer already shown, and empties
// the number box when nobody is found.
void Ttcdjbfrm::zbxhExit()
{
    const QString number = SequenceZeroPad(zbxh->text());
    if (number.isEmpty())
        return;
    zbxh->setText(number);
    if (Tjmda->isActive() && !Tjmda->isEmpty() && Tjmda->value(u"zbxh"_s).toString() == number)
        return;
    if (showCustomer(u"zbxh"_s, number) == Found::No) {
        code->clear();
        ShowInfo(u"此编号用户资料不存在！"_s, this);
        zbxh->setFocus();
    }
}

// Reads the current row of Tjmda, so a customer must be shown first. Of the telephone fields only
// phone goes to the form, not hand or xtl.
void Ttcdjbfrm::setReportVariables()
{
    const auto text = [this](const QString &field) { return Tjmda->value(field).toString(); };
    report().setVariable(u"用户编号"_s, text(u"code"_s));
    report().setVariable(u"抄表序号"_s, text(u"zbxh"_s));
    report().setVariable(u"用户名称"_s, text(u"hm"_s));
    report().setVariable(u"用户地址"_s, text(u"dz"_s));
    report().setVariable(u"电话"_s, text(u"phone"_s));
    report().setVariable(u"抄表周期"_s, text(u"Tccbzq"_s));
    report().setVariable(u"用水性质"_s, text(u"Tyhlb"_s));
    report().setVariable(u"水表口径"_s, text(u"sbxh"_s));
}

bool Ttcdjbfrm::prepareReport()
{
    setReportVariables();
    if (!report().loadTemplate(u"dcb.apt"_s)) {
        showError(this, report().errorString());
        return false;
    }
    return true;
}

void Ttcdjbfrm::cmd_prnClick()
{
    if (code->text().trimmed().isEmpty())
        return;
    // A number typed but not yet looked up is looked up now: the form shows only a customer found.
    codeExit();
    // codeExit may have found nobody, which closes Tjmda and returns the focus to the number box;
    // the state is therefore tested after it, not before.
    if (!Tjmda->isActive() || Tjmda->isEmpty() || code->text().trimmed().isEmpty())
        return;
    if (!askYesNo(this, u"是否打印用户资料调查表吗？"_s))
        return;
    if (!prepareReport())
        return;
    sendReport(ReportOutput::Preview);
    // An empty number box makes a second press of cmd_prn return at the first test, until a number
    // stands there again.
    code->clear();
    code->setFocus();
}

} // namespace tapbill
