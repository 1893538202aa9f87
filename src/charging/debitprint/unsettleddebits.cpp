/*
 * Lets the operator choose criteria, runs N_yhxqjmxb with them into one data set, and shows and
 * prints that data set. The constructor builds the side panel, the grid and the lookup lists' data
 * sets; FormCreate() then attaches the data and opens the lists. A successful run also stores the
 * criteria as heading values in m_heading. Printing depends on that state: prepareReport() refuses
 * until a run has left both open rows and a heading, and a failed run clears them again.
 */
#include "charging/debitprint/unsettleddebits.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/criteriapanel.h"
#include "core/forms/formbuilder.h"
#include "core/forms/formwidgets.h"
#include "core/helpers/formhelpers.h"
#include "core/rules/customer_code.h"
#include "core/session/session.h"
#include "core/windows/busyopen.h"
#include "core/windows/windowregistry.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/report/report.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// When the shared list is absent an empty data set stands in, so the lookups are never given a
// null pointer.
DataSet *listClone(DataSet *shared, QObject *parent)
{
    return shared ? shared->clone(parent) : new DataSet(parent);
}

// Blank text becomes a null QVariant, which the procedure reads as no condition; an entry of
// spaces therefore does not filter for spaces.
QVariant orNull(const QString &text)
{
    return text.trimmed().isEmpty() ? QVariant() : QVariant(text.trimmed());
}

QVariant keyOrNull(DbLookupComboBox *box)
{
    return orNull(box->keyValue().toString());
}

} // namespace

Tyhxjqmxfrm::Tyhxjqmxfrm(QWidget *parent)
    : ToolWindow(parent)
{
    setObjectName(u"yhxjqmxfrm"_s);
    setWindowTitle(u"银行代扣未缴清现金用户清单"_s);
    setProperty("tapbillMaximized", true);
    resize(1000, 640);

    m_temp = new DataSet(this);
    m_temp->setObjectName(u"temp"_s);
    m_masters = listClone(customerLists().bhlb, this);
    m_books = listClone(customerLists().cbjda, this);
    m_rates = listClone(customerLists().rate, this);
    m_sizes = listClone(customerLists().ratesb, this);

    const ReportTools tools = addReportTools();
    SpeedButton1 = tools.preview;
    SpeedButton2 = tools.print;
    SpeedButton4 = tools.design;
    SpeedButton3 = tools.back;

    FormBuilder side = sidePanel(u"Panel1"_s);
    QWidget *left = sidePanelWidget();
    left->setMaximumWidth(300);
    side.setLookupWidth(150);
    qhbh = side.lookup(u"qhbh"_s, u"所属总表"_s, m_masters, u"tsdm"_s, u"tsdm;tsmc"_s);
    cbch = side.lookup(u"cbch"_s, u"抄表册号"_s, m_books, u"bh"_s, u"bh;name"_s);
    // The list fills the numbers whatever the office's fill setting says.
    m_criteria = new CriteriaPanel(this);
    m_criteria->setCodeFill(CriteriaPanel::CodeFill::Always);
    FormBuilder codes = side.group(u"GroupBox1"_s, u"用户编号"_s, 1);
    const CriteriaPanel::Range numbers = m_criteria->codePairs(codes, u"从"_s);
    code1 = numbers.from;
    code2 = numbers.to;
    // Eight is the starting length. FormCreate() and cmd_runClick() raise it through std::max and
    // never lower it: a syscscodelen() of 6 leaves 8, one of 10 gives 10.
    for (QLineEdit *e : {code1, code2})
        e->setMaxLength(8);
    FormBuilder dates = side.group(u"GroupBox2"_s, u"抄表日期"_s, 1);
    const CriteriaPanel::Dates days = m_criteria->datePairs(dates, QString(), QString());
    rq1 = days.from;
    rq2 = days.to;
    // FormCreate() later puts this same date into rq1, so a higher minimum here would keep that
    // start date out of the box.
    for (QDateEdit *d : {rq1, rq2})
        d->setMinimumDate(QDate(1900, 1, 1));
    yslb = side.lookup(u"yslb"_s, u"用水性质"_s, m_rates, u"lb"_s, u"yhlb"_s);
    sbxh = side.lookup(u"sbxh"_s, u"水表口径"_s, m_sizes, u"sbxh"_s, u"sbxh"_s);
    cmd_run = new QPushButton(u"计算(&S)"_s, left);
    cmd_run->setObjectName(u"cmd_run"_s);
    cmd_run->setAutoDefault(false);
    cmd_exit = new QPushButton(u"返回(X)"_s, left);
    cmd_exit->setObjectName(u"cmd_exit"_s);
    cmd_exit->setAutoDefault(false);
    side.addWide(side.cell({cmd_run, cmd_exit}, -1));
    side.addStretch();

    GridColumns columns;
    columns.add(u"zbxh"_s, u"抄表序号"_s, 90);
    columns.add(u"code"_s, u"用户编号"_s, 90);
    columns.add(u"hm"_s, u"户名"_s, 140);
    columns.add(u"je"_s, u"金额"_s, 90, u"¥#,##0.00"_s);
    columns.add(u"phone"_s, u"电话"_s, 110);
    columns.add(u"xtl"_s, u"小灵通"_s, 100);
    columns.add(u"dz"_s, u"地址"_s, 220);
    addMainGrid(columns);
    // Frozen by position: zbxh and code stay in view because they are the first two columns added
    // above.
    DBGridEh1->setFrozenColumns(2);

    connect(cmd_run, &QPushButton::clicked, this, &Tyhxjqmxfrm::cmd_runClick);
    connect(cmd_exit, &QPushButton::clicked, this, [this] { cmd_exitClick(); });
}

Tyhxjqmxfrm::~Tyhxjqmxfrm() = default;

void Tyhxjqmxfrm::FormCreate()
{
    main_dbf->setDataSet(m_temp);
    ToolWindow::FormCreate();
    // An office with longer numbers than eight types them in full.
    for (QLineEdit *box : {code1, code2})
        box->setMaxLength(std::max(box->maxLength(), dataform().syscscodelen()));
    m_criteria->open();
    // This follows open(), so 1900-01-01 is what stands in the box whatever open() put there.
    rq1->setDate(QDate(1900, 1, 1));
    for (DataSet *list : {m_books, m_masters, m_rates, m_sizes})
        ReopenDataSet(list);
    // A missing template is told when printing; the window opens without it.
    report().loadTemplate(u"n1.apt"_s);
}

// Reads the criteria once, runs the procedure, and replaces the heading only when rows were
// opened.
void Tyhxjqmxfrm::cmd_runClick()
{
    // A number filled beyond what the box lets the operator type widens the box rather than be cut.
    for (QLineEdit *box : {code1, code2})
        box->setMaxLength(std::max(box->maxLength(), dataform().syscscodelen()));
    const SearchCriteria c = m_criteria->take();
    const QString from = c.code1;
    const QString to = c.codeUpper();
    // The upper number actually used goes back into the box, so the operator sees it and the
    // heading, which reads code2 below, prints the same bound as the query had.
    code2->setText(to);
    ProcParams p;
    // A date not given is passed as an invalid QDate; the procedure checks each end with isValid()
    // before adding its bound.
    p.set(u"rq1"_s, c.date1.value_or(QDate()));
    p.set(u"rq2"_s, c.date2.value_or(QDate()));
    p.set(u"bh1"_s, orNull(from));
    p.set(u"bh2"_s, orNull(to));
    p.set(u"qhbh"_s, keyOrNull(qhbh));
    p.set(u"cbch"_s, keyOrNull(cbch));
    p.set(u"yslb"_s, keyOrNull(yslb));
    p.set(u"sbxh"_s, keyOrNull(sbxh));
    const BusyOutcome outcome = RunProcedureWithBusyWindow(m_temp, u"N_yhxqjmxb"_s, p, this);
    // Rows and heading are dropped together, so a list from an earlier run cannot be printed under
    // criteria that failed.
    if (outcome == BusyOutcome::Failed) {
        m_temp->close();
        m_heading.clear();
        ReportFailed(u"数据读取失败，请检查原因！"_s, m_temp->lastError(), this);
        return;
    }
    // With any other outcome m_heading is left as it was.
    if (outcome != BusyOutcome::Opened)
        return;
    m_temp->first();
    // The values are copied, not the boxes: changing a date or a book after the run does not alter
    // the heading until the next successful run.
    m_heading = {{u"起始日期"_s, rq1->date()},         {u"终止日期"_s, rq2->date()},
                 {u"区号"_s, qhbh->displayText()},     {u"册号"_s, cbch->displayText()},
                 {u"起始编号"_s, code1->text()},       {u"终止编号"_s, code2->text()},
                 {u"用水性质"_s, yslb->displayText()}, {u"水表口径"_s, sbxh->displayText()}};
}

bool Tyhxjqmxfrm::prepareReport()
{
    if (!m_temp->isActive() || m_heading.isEmpty())
        return false;
    // as_const makes the loop use the const iterators, which do not detach the list.
    for (const auto &[name, value] : std::as_const(m_heading))
        report().setVariable(name, value);
    report().setVariable(u"制单人"_s, OperatorName);
    report().setDataSet(m_temp);
    // FormCreate() ignores the result of its load; here a failure is shown and stops the print.
    if (!report().loadTemplate(u"n1.apt"_s)) {
        ReportError(report().errorString(), this);
        return false;
    }
    return true;
}

} // namespace tapbill
