/*
 * Looks up the bills of a single customer as readings, unpaid bills or paid bills, and prints what
 * was found. The window owns the data set `cbzl`, which feeds both the grid and the report, so a
 * printout shows the rows of the last search. getdaClick checks the boxes, fills the numbers,
 * loads the rows and then works the estimates into them. The chosen kind decides which boxes are
 * enabled and is passed on with the criteria. New, edit and delete are switched off.
 */
#include "charging/registers/billquery.h"

#include "charging/services/continuous_print_service.h"
#include "core/datamodule/datamodule.h"
#include "core/forms/criteriapanel.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/rules/reading_sequence.h"
#include "core/windows/busyopen.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messages.h"

#include <QAction>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

Tsearchfrm::Tsearchfrm(QWidget *parent)
    : Tbaseform_one1(parent)
{
    setObjectName(u"searchfrm"_s);
    setWindowTitle(u"单个用户水费查询"_s);
    setProperty("tapbillMaximized", true);
    cbzl = new DataSet(this);
    cbzl->setObjectName(u"cbzl"_s);
    cbzl->setBatchMode(true);

    auto *criteriaPanel = new QGroupBox(u"查询范围"_s, this);
    criteriaPanel->setObjectName(u"Panel_criteria"_s);
    FormBuilder criteriaBuilder(criteriaPanel);
    std::vector<FormBuilder> panels = criteriaBuilder.beside({0, 0, 1});

    FormBuilder basic = std::move(panels[0]);
    basic.setColumns(2);
    m_criteria = new CriteriaPanel(this);
    code1 = m_criteria->makeCodeBox(basic);
    basic.place(u"用户编号"_s, code1);
    zbxh1 = m_criteria->makeSequenceBox(basic);
    // Typed up to eight characters; the filled text of ten is shown as searched.
    zbxh1->setMaxLength(8);
    basic.place(u"抄表序号"_s, zbxh1);
    hm = m_criteria->text(basic, u"hm"_s, u"户名"_s, 2);
    const CriteriaPanel::Dates dates = m_criteria->datePairs(basic, QString(), QString(), u"抄表日期"_s);
    rq1 = dates.from;
    rq2 = dates.to;
    cyear1 = basic.add<QSpinBox>(u"cyear1"_s, u"已交年份：从"_s);
    cyear2 = basic.add<QSpinBox>(u"cyear2"_s, u"到"_s);
    // A spin box moves a value outside its range to the nearer end, so a year set in code also
    // stays within 1999 to 2050.
    for (QSpinBox *year : {cyear1, cyear2})
        year->setRange(1999, 2050);

    FormBuilder kinds = std::move(panels[1]);
    auto *group = new QGroupBox(u"查询类别"_s, criteriaPanel);
    group->setObjectName(u"cxRadioGroup1"_s);
    auto *radios = new QVBoxLayout(group);
    rb_readings = new QRadioButton(u"抄表资料"_s, group);
    rb_unpaid = new QRadioButton(u"未交资料"_s, group);
    rb_paid = new QRadioButton(u"已交资料"_s, group);
    rb_readings->setObjectName(u"rb_readings"_s);
    rb_unpaid->setObjectName(u"rb_unpaid"_s);
    rb_paid->setObjectName(u"rb_paid"_s);
    for (QRadioButton *r : {rb_readings, rb_unpaid, rb_paid}) {
        radios->addWidget(r);
        // A change of kind fires `toggled` for the button released and for the one pressed.
        // kindChanged reads the buttons and not the signal, so the second call does no harm.
        connect(r, &QRadioButton::toggled, this, [this] { kindChanged(); });
    }
    kinds.addWide(group);

    FormBuilder actions = std::move(panels[2]);
    actions.addStretch();
    getda = actions.make<QPushButton>(u"getda"_s);
    getda->setText(u" 查找数据"_s);
    getda->setIcon(cmd_find->icon());
    actions.addWide(getda);
    bodyLayout()->insertWidget(1, criteriaPanel);

    GridColumns columns;
    columns.add(u"code"_s, u"用户编号"_s, 80, GridFooter::label(u"合计"_s));
    columns.add(u"hm"_s, u"户名"_s, 120);
    columns.add(u"cyear"_s, u"所属年份"_s, 60);
    columns.add(u"cmonth"_s, u"月份"_s, 40);
    columns.add(u"syxzds"_s, u"上月行度"_s, 64);
    columns.add(u"byxzds"_s, u"本月行度"_s, 64);
    columns.add(u"sysl"_s, u"实用度数"_s, 64, GridFooter::sum());
    columns.add(u"sfje"_s, u"水费金额"_s, 72, GridFooter::sum(), u"0.00"_s);
    columns.add(u"pwje"_s, u"污处费"_s, 64, GridFooter::sum(), u"0.00"_s);
    columns.add(u"cnje"_s, u"迟纳金"_s, 64, GridFooter::sum(), u"0.00"_s);
    columns.add(u"wwf"_s, u"卫生费"_s, 64, u"0.00"_s);
    columns.add(u"qt1"_s, u"卫生费定额"_s, 72, u"0.00"_s);
    columns.add(u"zje"_s, u"总金额"_s, 72, GridFooter::sum(), u"0.00"_s);
    columns.add(u"yhlb"_s, u"用水性质"_s, 72);
    columns.add(u"jkrq"_s, u"交款日期"_s, 84, u"yyyy-mm-dd"_s);
    columns.add(u"cbrq"_s, u"抄表日期"_s, 84, u"yyyy-mm-dd"_s);
    columns.add(u"sbxh"_s, u"水表口径"_s, 64);
    columns.add(u"bz"_s, u"备注"_s, 120);
    DBGridEh1->setColumns(columns);
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->setFooterVisible(true);
    // Takes the context menu off the grid, so the inherited row commands cannot be reached from
    // there.
    DBGridEh1->setPopupMenu(nullptr);

    PopupMenu_prn = new QMenu(this);
    PopupMenu_prn->setObjectName(u"PopupMenu_prn"_s);
    Mu_prev = PopupMenu_prn->addAction(u"打印预览"_s);
    Mu_prev->setObjectName(u"Mu_prev"_s);
    N_print = PopupMenu_prn->addAction(u"打印"_s);
    N_print->setObjectName(u"N_print"_s);
    N_design = PopupMenu_prn->addAction(u"报表修改"_s);
    N_design->setObjectName(u"N_design"_s);
    cmd_printer->setMenu(PopupMenu_prn);
    // A click opens the menu at once instead of triggering an action of the button itself.
    cmd_printer->setPopupMode(QToolButton::InstantPopup);

    connect(getda, &QPushButton::clicked, this, [this] { getdaClick(); });
    connect(Mu_prev, &QAction::triggered, this, [this] { Mu_prevClick(); });
    connect(N_print, &QAction::triggered, this, [this] { N_printClick(); });
    connect(N_design, &QAction::triggered, this, [this] { N_designClick(); });
    resize(1100, 680);
}

void Tsearchfrm::FormCreate()
{
    RightCode = u"C040"_s;
    // The base sets up the form without a data set, because `cbzl` has no statement until the
    // first search.
    main_dbf->setDataSet(nullptr);
    Tbaseform_one1::FormCreate();
    main_dbf->setDataSet(cbzl);
    m_criteria->open();
    // A start in 1900 leaves the date range practically open at its lower end, so the operator
    // need not type one.
    rq1->setDate(QDate(1900, 1, 1));
    cyear1->setValue(Clock::today().year());
    cyear2->setValue(Clock::today().year());
    rb_unpaid->setChecked(true);
    // Called directly as well, because setChecked emits nothing when the button is already
    // checked.
    kindChanged();
    // Without its template the window still searches; only printing has nothing to print on.
    if (!m_report.loadTemplate(u"scb_mx.apt"_s))
        showError(this, m_report.errorString());
    m_report.setDataSet(cbzl);
    UpdateToolbar();
}

void Tsearchfrm::FormShow()
{
    Tbaseform_one1::FormShow();
    code1->setFocus();
}

void Tsearchfrm::LoadRights()
{
    // The base loads the rights first; the three edit rights are withdrawn afterwards so that
    // loading cannot bring them back. CanPrint stays as loaded.
    Tbaseform_one1::LoadRights();
    CanNew = false;
    CanEdit = false;
    CanDelete = false;
}

void Tsearchfrm::UpdateToolbar()
{
    Tbaseform_one1::UpdateToolbar();
    // The edit commands are hidden after the base's pass, which could otherwise show them again.
    // The print items follow the print right alone, not whether rows are listed.
    hideEditCommands();
    for (QAction *item : {Mu_prev, N_print, N_design})
        item->setEnabled(CanPrint);
}

// Stands before preview, print and design alike: without a template the operator is told the
// report's error again and the command ends.
bool Tsearchfrm::prepareReport()
{
    if (!m_report.hasTemplate()) {
        showError(this, m_report.errorString());
        return false;
    }
    m_report.setDataSet(cbzl);
    return true;
}

void Tsearchfrm::Mu_prevClick()
{
    if (prepareReport())
        m_report.preview(this);
}

void Tsearchfrm::N_printClick()
{
    if (prepareReport())
        m_report.print();
}

void Tsearchfrm::N_designClick()
{
    if (prepareReport())
        m_report.design(this);
}

// The reading dates apply to readings and the years to paid bills; for unpaid bills both ranges
// are disabled.
void Tsearchfrm::kindChanged()
{
    rq1->setEnabled(rb_readings->isChecked());
    rq2->setEnabled(rb_readings->isChecked());
    cyear1->setEnabled(rb_paid->isChecked());
    cyear2->setEnabled(rb_paid->isChecked());
}

// The years are passed on for every kind, even while their boxes are disabled, so the kind has to
// be looked at before they are used. Unpaid is the choice when neither of the other buttons is
// checked.
SingleCustomerSearch Tsearchfrm::criteria() const
{
    SingleCustomerSearch s = singleCustomerSearchOf(m_criteria->value());
    s.kind = rb_readings->isChecked() ? BillQueryKind::Readings
             : rb_paid->isChecked()   ? BillQueryKind::Paid
                                      : BillQueryKind::Unpaid;
    s.cyear1 = cyear1->value();
    s.cyear2 = cyear2->value();
    return s;
}

void Tsearchfrm::getdaClick()
{
    // Checked on the text as typed, before anything is filled, so a refused search leaves the
    // boxes and the rows unchanged.
    if (const QString problem = singleCustomerProblem(criteria()); !problem.isEmpty()) {
        ShowInfo(problem, this);
        return;
    }
    // A QLineEdit cuts text set from code to its maximum length. The limit has to be raised before
    // fill(), or a filled number of ten characters would lose its last two.
    if (!zbxh1->text().trimmed().isEmpty())
        zbxh1->setMaxLength(kReadingSequenceLength);
    m_criteria->fill();
    Database *db = dataform().ADOConnection1();
    if (!db)
        return;
    // Read a second time because fill() may have changed the numbers since the check.
    const SingleCustomerSearch s = criteria();
    std::optional<LateFeeParameters> parameters;
    // Read before the search, so that a failure here leaves the rows already shown as they were.
    if (!readLateFeeParameterRow(*db, &parameters)) {
        ReportError(db->error().text, this);
        return;
    }
    const UnpaidStatement st = singleCustomerStatement(s, db->dialect());
    // The estimates are worked in only when the rows were opened. If that fails, the set is closed
    // so that rows with incomplete amounts are neither shown nor printed; if it succeeds, the list
    // is put back on its first row.
    if (SearchWithBusyWindow(cbzl, st.sql, st.params, u"数据读取失败，请检查原因！"_s, this) == BusyOutcome::Opened) {
        if (const QString error = applySingleCustomerEstimates(*db, *cbzl, parameters, Clock::today());
            !error.isEmpty()) {
            cbzl->close();
            ShowInfo(error, this);
        } else {
            cbzl->first();
        }
    }
    // Also reached after a failed search or failed estimates, so the commands match whatever the
    // list now holds.
    UpdateToolbar();
}

} // namespace tapbill
