/*
 * Two windows that compute a month's figures into a DataSet, list them in the grid and print them.
 * The constructors build boxes, data set and columns; FormCreate then sets today's month and
 * reopens the shared lists the lookups read. A click on cmd_run fills the data set: the water loss
 * comes from a procedure and is recomputed row by row here, the missed readings come from a
 * statement built of the criteria. prepareReport works on that same data set, so it gives false
 * while it is closed.
 */
#include "reading/mastermeter/statisticwindows.h"
#include "core/helpers/bookfilter.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/criteriapanel.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/session/session.h"
#include "core/windows/busyopen.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"
#include "reading/mastermeter/missedreading_service.h"
#include "reading/mastermeter/rules/water_loss.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// Shows the month with a leading zero, as 03, while value() stays the plain number 3. Typed text
// needs no override, because QSpinBox reads 03 as 3 by itself.
class TwoDigitMonthBox : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

protected:
    QString textFromValue(int value) const override { return u"%1"_s.arg(value, 2, 10, QChar(u'0')); }
};

// Pads to two digits, so 3 gives 03 and 12 stays 12. The procedure parameter, the items of the
// month list and the report's month text share this form.
QString twoDigits(int month)
{
    return u"%1"_s.arg(month, 2, 10, QChar(u'0'));
}

} // namespace

// --- Tzbsxtjfrm ------------------------------------------------------------------------------------

Tzbsxtjfrm::Tzbsxtjfrm(QWidget *parent)
    : ToolWindow(parent)
{
    setWindowTitle(u"总表水损统计表"_s);
    zbsxtj = new DataSet(this);
    zbsxtj->setObjectName(u"zbsxtj"_s);
    zbsxtj->addLookupField(u"bz"_s, u"zbbh"_s, customerLists().zbzl, u"zbbh"_s, u"bz"_s);
    main_dbf->setDataSet(zbsxtj);

    const ReportTools tools = addReportTools();
    SpeedButton1 = tools.preview;
    SpeedButton2 = tools.print;
    SpeedButton4 = tools.design;
    SpeedButton3 = tools.back;

    FormBuilder side = sidePanel(u"Panel_criteria"_s);
    FormBuilder month = side.group(u"GroupBox1"_s, u"所属月份"_s);
    GroupBox1 = month.groupBox();
    cyear = month.make<QSpinBox>(u"cyear"_s);
    cyear->setRange(1999, 2050);
    cmonth = new TwoDigitMonthBox(GroupBox1);
    cmonth->setObjectName(u"cmonth"_s);
    cmonth->setRange(1, 12);
    month.addWide(month.cell({cyear, month.label(u"年"_s), cmonth, month.label(u"月"_s)}, -1));
    cmd_run = side.make<QPushButton>(u"cmd_run"_s);
    cmd_run->setText(u"计算(&S)"_s);
    cmd_run->setAutoDefault(false);
    side.addWide(cmd_run);
    side.addStretch();

    GridColumns columns;
    columns.add(u"zbbh"_s, u"总表编号"_s, 70);
    columns.add(u"zbmc"_s, u"总表名称"_s, 160);
    columns.add(u"zb_sysl"_s, u"总表抄表度数"_s, 96, u"0"_s);
    columns.add(u"fb_sysl"_s, u"用户抄表度数"_s, 96, u"0"_s);
    columns.add(u"hs"_s, u"抄表户数"_s, 70);
    columns.add(u"sx"_s, u"水损"_s, 70, u"0.00"_s);
    columns.add(u"bz"_s, u"备注"_s, 200);
    addMainGrid(columns);

    connect(cmd_run, &QPushButton::clicked, this, [this] { cmd_runClick(); });
    resize(980, 560);
}

void Tzbsxtjfrm::FormCreate()
{
    const QDate today = Clock::today();
    cyear->setValue(today.year());
    cmonth->setValue(today.month());
    ReopenDataSet(customerLists().zbzl);
    ToolWindow::FormCreate();
}

// Runs in two stages: the procedure N_zbsxtj opens its rows in zbsxtj, then the loop overwrites sx
// with the loss computed here. The grid and the report both read the overwritten rows.
void Tzbsxtjfrm::cmd_runClick()
{
    zbsxtj->setFiltered(false);
    zbsxtj->close();
    ProcParams params;
    params.set(u"cyear"_s, QString::number(cyear->value()));
    params.set(u"cmonth"_s, twoDigits(cmonth->value()));
    const BusyOutcome outcome = RunProcedureWithBusyWindow(zbsxtj, u"N_zbsxtj"_s, params, this);
    if (outcome == BusyOutcome::Failed) {
        ReportFailed(u"数据读取失败，请检查原因！"_s, zbsxtj->lastError(), this);
        return;
    }
    if (outcome != BusyOutcome::Opened)
        return;
    // The loss in this window only; a master meter that measured nothing keeps what it was given.
    zbsxtj->disableControls();
    // Both first() and next() tell whether a row was reached, so an empty result skips the body.
    // No path inside returns early, which matters because enableControls below has to run for the
    // controls to come back.
    for (bool more = zbsxtj->first(); more && !zbsxtj->eof(); more = zbsxtj->next()) {
        const Money measured = Money::fromVariant(zbsxtj->value(u"zb_sysl"_s));
        // waterLossPercent would hand the old sx back for a zero volume; skipping here spares an
        // edit that changes nothing.
        if (measured.isZero())
            continue;
        // For 1200 measured and 1100 delivered the loss is 100 ÷ 1200 × 100 = 8.3333, which the
        // grid's format shows as 8.33. With 1260 delivered it is -5.0000.
        const Money loss = waterLossPercent(measured, Money::fromVariant(zbsxtj->value(u"fb_sysl"_s)),
                                            Money::fromVariant(zbsxtj->value(u"sx"_s)));
        // A row that refuses editing keeps the sx the procedure gave it, and the loop goes on to
        // the next one.
        if (zbsxtj->edit()) {
            zbsxtj->setValue(u"sx"_s, QVariant::fromValue(loss));
            zbsxtj->post();
        }
    }
    zbsxtj->enableControls();
    zbsxtj->first();
}

bool Tzbsxtjfrm::prepareReport()
{
    if (!zbsxtj->isActive())
        return false;
    if (!report().loadTemplate(u"sxtjb.apt"_s)) {
        showError(this, report().errorString());
        return false;
    }
    report().variables().setText(u"年份"_s, QString::number(cyear->value()));
    report().variables().setText(u"月份"_s, twoDigits(cmonth->value()));
    report().setDataSet(zbsxtj);
    return true;
}

// --- Tcb_checkfrm ----------------------------------------------------------------------------------

Tcb_checkfrm::Tcb_checkfrm(QWidget *parent)
    : ToolWindow(parent)
{
    setWindowTitle(u"每月检查漏抄无抄用户资料"_s);
    CustomerLists &lists = customerLists();
    // The condition 1 = 0 matches no row: this statement just names the table until cmd_runClick
    // puts the real search in its place.
    temp = new DataSet(u"select * from jmda where 1 = 0 order by code"_s, this);
    temp->setObjectName(u"temp"_s);
    temp->setReadOnly(true);
    // These three turn codes in a customer's row into the names shown in the grid: yslb, for
    // example, is matched to lb in the rate list and shows its yhlb. The lists have to be open for
    // that.
    temp->addLookupField(u"Tyslb"_s, u"yslb"_s, lists.rate, u"lb"_s, u"yhlb"_s);
    temp->addLookupField(u"Tcbzq"_s, u"cbzq"_s, lists.cbzq, u"e01"_s, u"e02"_s);
    temp->addLookupField(u"sbztmc"_s, u"sbztbh"_s, lists.sbzt, u"ztbh"_s, u"ztmc"_s);
    main_dbf->setDataSet(temp);
    m_books = lists.cbch->clone(this);
    m_books->setObjectName(u"cbch_view"_s);

    const ReportTools tools = addReportTools();
    SpeedButton1 = tools.preview;
    SpeedButton2 = tools.print;
    SpeedButton4 = tools.design;
    SpeedButton3 = tools.back;

    FormBuilder b = sidePanel(u"Panel_criteria"_s);
    b.setLookupWidth(130);
    Cyear = b.make<QSpinBox>(u"Cyear"_s);
    Cyear->setRange(1999, 2050);
    Cmonth = b.make<QComboBox>(u"Cmonth"_s);
    Cmonth->setEditable(true);
    // Item order fixes the month: index 0 is 01 and index 11 is 12. FormCreate and cmd_runClick
    // select by month minus one and depend on it.
    for (int m = 1; m <= 12; ++m)
        Cmonth->addItem(twoDigits(m));
    b.place(u"统计月份"_s, b.cell({Cyear, b.label(u"年"_s), Cmonth, b.label(u"月"_s)}, -1));
    m_criteria = new CriteriaPanel(this);
    const CriteriaPanel::Range codes = m_criteria->codeRange(b, u"用户编号 从"_s);
    code1 = codes.from;
    code2 = codes.to;
    for (QLineEdit *box : {code1, code2})
        box->setFixedWidth(90);
    zbbh = b.lookup(u"zbbh"_s, u"所属总表"_s, lists.zbzl, u"zbbh"_s, u"zbmc"_s);
    qhbh = b.lookup(u"qhbh"_s, u"所属区域"_s, lists.qh, u"bh"_s, u"name"_s);
    cbch = b.lookup(u"cbch"_s, u"抄表册号"_s, m_books, u"bh"_s, u"name"_s);
    yslb = b.lookup(u"yslb"_s, u"用水性质"_s, lists.rate, u"lb"_s, u"yhlb"_s);
    sbxh = b.lookup(u"sbxh"_s, u"水表口径"_s, lists.ratesb, u"sbxh"_s, u"sbxh"_s);
    CHK_Tbbz = b.makeCheck<QCheckBox>(u"CHK_Tbbz"_s, u"停表不统计"_s);
    CHK_Tbbz->setChecked(true);
    b.place(QString(), CHK_Tbbz);
    cmd_run = b.make<QPushButton>(u"cmd_run"_s);
    cmd_run->setText(u"计算(&S)"_s);
    cmd_run->setAutoDefault(false);
    cmd_exit = b.make<QPushButton>(u"cmd_exit"_s);
    cmd_exit->setText(u"返回(X)"_s);
    cmd_exit->setAutoDefault(false);
    b.placeWhole(b.cell({cmd_run, cmd_exit}, -1));
    b.addStretch();

    GridColumns columns;
    columns.add(u"code"_s, u"用户编号"_s, 80);
    columns.add(u"hm"_s, u"用户名称"_s, 140, GridFooter::label(u"合计"_s));
    columns.add(u"byxzds"_s, u"水表底数"_s, 70);
    columns.add(u"cbrq"_s, u"抄表日期"_s, 86, u"yyyy-mm-dd"_s);
    columns.add(u"cyear"_s, u"所属年份"_s, 60);
    columns.add(u"cmonth"_s, u"月份"_s, 40);
    columns.add(u"sbxh"_s, u"水表口径"_s, 60);
    columns.add(u"Tyslb"_s, u"用水类别"_s, 90);
    columns.add(u"Tcbzq"_s, u"抄表周期"_s, 64);
    columns.add(u"sbztmc"_s, u"用户状态"_s, 64);
    columns.add(u"dz"_s, u"地址"_s, 200);
    addMainGrid(columns);
    DBGridEh1->setFooterVisible(true);

    connect(cmd_run, &QPushButton::clicked, this, [this] { cmd_runClick(); });
    connect(cmd_exit, &QPushButton::clicked, this, [this] { cmd_exitClick(); });
    connect(qhbh, &DbLookupComboBox::keyValueChanged, this, [this] { qhbhChange(); });
    resize(1100, 640);
}

void Tcb_checkfrm::FormCreate()
{
    RightCode = u"C020"_s;
    m_criteria->open();
    const QDate today = Clock::today();
    Cyear->setValue(today.year());
    Cmonth->setCurrentIndex(today.month() - 1);
    CustomerLists &lists = customerLists();
    for (DataSet *list : {lists.cbch, lists.qh, lists.zbzl, lists.rate, lists.ratesb, lists.cbzq, lists.sbzt})
        ReopenDataSet(list);
    // The window's own view of the books, read afresh with the shared list.
    m_books->close();
    m_books->open();
    ToolWindow::FormCreate();
}

// Runs when the area box changes. Without an area the filter is taken off and the chosen book
// stays; with one, the list is narrowed first and the chosen book then checked against what is
// left.
void Tcb_checkfrm::qhbhChange()
{
    const QVariant area = qhbh->keyValue();
    if (!area.isValid() || area.isNull() || area.toString().isEmpty()) {
        m_books->setFiltered(false);
        return;
    }
    narrowBooksToArea(m_books, area.toString());
    // A book of another area no longer applies.
    const QVariant book = cbch->keyValue();
    // The search runs on the narrowed list, so a negative row means the book lies outside the
    // area. Left in the box, it would still go into the criteria next to the new area.
    if (book.isValid() && !book.isNull() && m_books->findRow(u"bh"_s, {book}) < 0)
        cbch->clearValue();
}

void Tcb_checkfrm::cmd_runClick()
{
    // The month box can be typed into, so its text is checked before the other boxes are read. A
    // text accepted as month 3 selects index 2 below, and the box then reads 03, the text
    // prepareReport prints.
    const std::optional<int> month = monthOfText(Cmonth->currentText());
    if (!month) {
        ShowInfo(u"请选择正确的统计月份！"_s, this);
        Cmonth->setFocus();
        return;
    }
    // The month compares as two digits whatever was typed.
    Cmonth->setCurrentIndex(*month - 1);
    const SearchCriteria typed = m_criteria->take();
    // The upper code the search uses is written back, so the box and the report's 终止编号 show the
    // bound that applied.
    code2->setText(typed.codeUpper());
    // Without a choice the key is invalid or null and becomes an empty string in the criteria.
    const auto chosen = [](const DbLookupComboBox *box) {
        const QVariant key = box->keyValue();
        return key.isValid() && !key.isNull() ? key.toString() : QString();
    };
    MissedReadingCriteria c;
    c.year = Cyear->value();
    c.month = *month;
    c.code1 = typed.code1;
    c.code2 = typed.codeUpper();
    c.zbbh = chosen(zbbh);
    c.cbch = chosen(cbch);
    c.qhbh = chosen(qhbh);
    c.yslb = chosen(yslb);
    c.sbxh = chosen(sbxh);
    c.leaveOutStopped = CHK_Tbbz->isChecked();
    const MissedReadingStatement st = missedReadingStatement(c);
    SearchWithBusyWindow(temp, st.sql, st.params, u"数据读取失败，请检查原因！"_s, this);
}

bool Tcb_checkfrm::prepareReport()
{
    if (!temp->isActive())
        return false;
    if (!report().loadTemplate(u"cb_lcmx.apt"_s)) {
        showError(this, report().errorString());
        return false;
    }
    // The lookup boxes give the text they display rather than the keys the search used; for the
    // area that is its name instead of bh.
    ReportVariables &v = report().variables();
    v.setText(u"统计年份"_s, QString::number(Cyear->value()));
    v.setText(u"统计月份"_s, Cmonth->currentText().trimmed());
    v.setText(u"所属总表"_s, zbbh->displayText());
    v.setText(u"所属区域"_s, qhbh->displayText());
    v.setText(u"册号"_s, cbch->displayText());
    v.setText(u"用水性质"_s, yslb->displayText());
    v.setText(u"水表口径"_s, sbxh->displayText());
    v.setText(u"起始编号"_s, code1->text());
    v.setText(u"终止编号"_s, code2->text());
    v.setText(u"制单人"_s, OperatorName);
    report().setDataSet(temp);
    return true;
}

void Tcb_checkfrm::cmd_exitClick()
{
    close();
}

} // namespace tapbill
