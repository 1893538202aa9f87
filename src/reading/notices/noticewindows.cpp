/*
 * Lists payment notices and prints them from a report template. The criteria boxes become the
 * arguments of one procedure, its rows fill m_list, and m_list feeds both the grid and the report.
 * A search also records the row ids in m_ids; printing walks these ids, filters m_list down to one
 * of them at a time and fills the template's variables from the row left current. The constructor
 * builds the widgets, and FormCreate() has to run before a search, since it attaches the list to
 * the grid, sets the dates and loads the template.
 */
#include "reading/notices/noticewindows.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/criteriapanel.h"
#include "core/forms/formbuilder.h"
#include "core/forms/printmenu.h"
#include "core/helpers/formhelpers.h"
#include "core/rules/notice_arguments.h"
#include "core/session/session.h"
#include "core/windows/busyopen.h"
#include "core/windows/windowregistry.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"
#include "platform/report/printhook.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

const QString kTemplate = u"tzd.apt"_s;
const QString kNoticeReadFailed = u"通知单数据读取失败，请检查原因！"_s;

// The columns the list and the template rely on.
const QStringList &requiredColumns()
{
    // openList() closes the list and names the absent columns when one of these is missing, so a
    // column dropped from the procedure shows up at opening and not as a blank on a printed
    // notice. Tyhlb and cbyname are lookup fields added in build(), so their source columns yslb
    // and cby stand here instead.
    static const QStringList columns{
        u"code"_s,  u"hm"_s,    u"dz"_s,    u"syxzds"_s, u"byxzds"_s, u"jbxf"_s,   u"ysds"_s,  u"jmsy"_s,
        u"sysl"_s,  u"price"_s, u"sfje"_s,  u"pwje"_s,   u"wwf"_s,    u"qt1"_s,    u"wwf1"_s,  u"cnje"_s,
        u"cnjts"_s, u"zje"_s,   u"id"_s,    u"j1sl"_s,   u"j2sl"_s,   u"j3sl"_s,   u"qsfje"_s, u"qpwje"_s,
        u"qwwf"_s,  u"qcnje"_s, u"qcnjts"_s, u"qjje"_s,  u"yjhj"_s,   u"qqs"_s,    u"cbrq"_s,  u"cyear"_s,
        u"cmonth"_s, u"sbxh"_s, u"zbxh"_s,  u"scbrq"_s,  u"yslb"_s,   u"cby"_s,    u"shyf"_s,  u"yhzh"_s,
        u"sbno"_s};
    return columns;
}

} // namespace

Ttzdfrm::Ttzdfrm(QWidget *parent)
    : Ttzdfrm(u"N_tzd"_s, parent)
{
}

Ttzdmxfrm::Ttzdmxfrm(QWidget *parent)
    : Ttzdfrm(u"N_tzdmx"_s, parent)
{
}

// Both public constructors end here, so the two windows differ in nothing but the procedure name
// that openList() passes on.
Ttzdfrm::Ttzdfrm(const QString &procedure, QWidget *parent)
    : Tbaseform_one1(parent)
    , m_procedure(procedure)
{
    build();
}

void Ttzdfrm::build()
{
    setWindowTitle(u"打印通知单管理"_s);
    CustomerLists &lists = customerLists();
    m_list = new DataSet(this);
    m_list->setObjectName(u"tzd1"_s);
    m_list->setReadOnly(true);
    // The window's own view of the reading books: narrowing it to an area leaves every other window's
    // book list whole.
    m_books = lists.cbch->clone(this);

    // The notices are only read and printed.
    hideEditCommands();
    DBGridEh1->setPopupMenu(nullptr);

    const PrintMenu printMenu = attachPrintMenu(cmd_printer, this);
    PopupMenu_prn = printMenu.menu;
    Mu_prev = printMenu.preview;
    N_print = printMenu.print;
    N_design = printMenu.design;

    auto *criteriaPanel = new QWidget(this);
    criteriaPanel->setObjectName(u"Panel_criteria"_s);
    m_criteria = new CriteriaPanel(this);
    FormBuilder criteriaBuilder(criteriaPanel);
    criteriaBuilder.layout()->setContentsMargins(4, 2, 4, 2);
    std::vector<FormBuilder> panels = criteriaBuilder.beside({0, 0, 1});

    FormBuilder range = panels[0].group(u"GroupBox1"_s, u"查询范围"_s, 2);
    range.layout()->setVerticalSpacing(3);
    range.setLookupWidth(110);
    const CriteriaPanel::Range codes = m_criteria->codeRange(range, u"用户编号:从"_s, 2);
    code1 = codes.from;
    code2 = codes.to;
    // The reading dates take no part in the list.
    const CriteriaPanel::Dates readingDates = m_criteria->dateRange(range, u"chk_cbrq"_s, u"抄表日期:"_s, 2);
    chk_cbrq = readingDates.tick;
    cbrq1 = readingDates.from;
    cbrq2 = readingDates.to;
    hm = m_criteria->text(range, u"hm"_s, u"户名"_s);
    dz = m_criteria->text(range, u"dz"_s, u"地址"_s);
    jffs = m_criteria->lookup(range, u"jffs"_s, u"收款方式"_s, lists.jffs, u"d1"_s, u"d2"_s);
    zbbh = m_criteria->lookup(range, u"zbbh"_s, u"所属总表"_s, lists.zbzl, u"zbbh"_s, u"zbmc"_s);
    qhbh = m_criteria->lookup(range, u"qhbh"_s, u"所属区域"_s, lists.qh, u"bh"_s, u"name"_s);
    cbch = m_criteria->lookup(range, u"cbch"_s, u"抄表册号"_s, m_books, u"bh"_s, u"name"_s);
    // Ticked and locked: the operator can change the year and month but cannot drop the month from
    // the search.
    chk_ny = range.makeCheck<QCheckBox>(u"chk_ny"_s, u"所属月份"_s);
    chk_ny->setChecked(true);
    chk_ny->setEnabled(false);
    const CriteriaPanel::Period period = m_criteria->makePeriod(range);
    cyear = period.year;
    cmonth = period.month;
    cmonth->setEditable(true);
    cmonth->setMinimumWidth(56);
    range.place(chk_ny, m_criteria->periodCell(range, period));
    rq = range.add<QDateEdit>(u"rq"_s, u"罚款日期"_s);
    rq->setCalendarPopup(true);
    rq->setDisplayFormat(u"yyyy-MM-dd"_s);

    FormBuilder other = panels[1].group(u"GroupBox2"_s, u"其他条件"_s, 1);
    other.layout()->setVerticalSpacing(3);
    other.setLookupWidth(100);
    // The procedure compares the sequence numbers as typed.
    const CriteriaPanel::Range sequences = m_criteria->sequenceRange(other, u"抄表编号:从"_s, 1, false);
    zbxh1 = sequences.from;
    zbxh2 = sequences.to;
    // The category and calibre count whenever a box holds one: the ticks only unlock them.
    rate = other.tickedLookup(cxCheckBox1, u"cxCheckBox1"_s, u"用水性质"_s, u"rate"_s, lists.rate, u"lb"_s, u"yhlb"_s);
    sbKJ = other.tickedLookup(cxCheckBox2, u"cxCheckBox2"_s, u"水表口经"_s, u"sbKJ"_s, lists.ratesb, u"sbxh"_s,
                              u"sbxh"_s);
    // These two boxes were made by the form builder and not by the criteria panel, so the panel
    // has to be told of them.
    m_criteria->addLookup(rate);
    m_criteria->addLookup(sbKJ);
    CriteriaPanel::tickEnables(cxCheckBox1, {rate});
    CriteriaPanel::tickEnables(cxCheckBox2, {sbKJ});

    // The builder is moved out of the vector, so panels[2] must not be used after this.
    FormBuilder actions = std::move(panels[2]);
    actions.layout()->setContentsMargins(8, 8, 0, 4);
    getda = actions.make<QPushButton>(u"getda"_s);
    getda->setText(u" 查找数据"_s);
    getda->setIcon(cmd_find->icon());
    getda->setMinimumHeight(30);
    getda->setMaximumWidth(140);
    actions.addWide(getda);
    Label_hint = actions.label(u"用户查询数据时，请输入\n要查询数据的条件，这样可以\n提高查询速度。"_s, u"Label_hint"_s);
    actions.addWide(Label_hint);
    actions.addStretch();
    bodyLayout()->insertWidget(1, criteriaPanel);

    // The grid: titles from the labels, amounts with thousands separators, totals in the footer.
    m_list->addLookupField(u"Tyhlb"_s, u"yslb"_s, lists.rate, u"lb"_s, u"yhlb"_s);
    // A lookup field takes a code from the row and shows the matching name from another list: here
    // cby is sought as bh in lists.cbyk, and name is shown. The grid columns below and
    // SetNoticeVariables() use both fields by name, so a renaming must reach all three places.
    m_list->addLookupField(u"cbyname"_s, u"cby"_s, lists.cbyk, u"bh"_s, u"name"_s);
    GridColumns columns;
    const QString money = u",0.00"_s;
    columns.add(u"code"_s, u"用户编号"_s, 80, GridFooter::label(u"合计"_s));
    columns.add(u"hm"_s, u"户名"_s, 120);
    columns.add(u"cbrq"_s, u"抄表日期"_s, 84, u"yyyy-mm-dd"_s);
    columns.add(u"syxzds"_s, u"上月行度"_s, 64);
    columns.add(u"byxzds"_s, u"本月行度"_s, 64);
    columns.add(u"ysds"_s, u"实用度数"_s, 64);
    columns.add(u"sysl"_s, u"计费度数"_s, 64, GridFooter::sum());
    columns.money(u"sfje"_s, u"水费金额"_s, 80, money);
    columns.money(u"pwje"_s, u"污处费"_s, 80, money);
    // The total under the column is the column's own: the volume-based fee alone would not add up to
    // the figures shown above it.
    columns.money(u"wwf1"_s, u"卫生费合计"_s, 80, money);
    columns.money(u"zje"_s, u"本月应交"_s, 80, money);
    columns.money(u"qjje"_s, u"上月欠费"_s, 80, money);
    columns.money(u"yjhj"_s, u"应交金额"_s, 80, money);
    columns.add(u"Tyhlb"_s, u"用水性质"_s, 90);
    columns.add(u"sbxh"_s, u"水表口径"_s, 56);
    columns.add(u"cbyname"_s, u"抄表员"_s, 64);
    columns.add(u"dz"_s, u"地址"_s, 180);
    columns.add(u"cnje"_s, u"本期滞纳金"_s, 72, u"0.00"_s);
    columns.add(u"cnjts"_s, u"本期滞纳金天数"_s, 72);
    columns.add(u"qcnje"_s, u"上期滞纳金"_s, 72, money);
    columns.add(u"qcnjts"_s, u"上期滞纳金天数"_s, 72);
    DBGridEh1->setColumns(columns);
    // The customer number and name stay in view while the other columns scroll sideways.
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->setFooterVisible(true);

    m_criteria->booksFollowArea(cbch, qhbh);
    connect(getda, &QPushButton::clicked, this, [this] { getdaClick(); });
    // With null receiver and slot this drops whatever was connected to the click before, so that
    // one click starts one print run. It must stay ahead of the next line, or it would remove that
    // connection too.
    disconnect(cmd_printer, &QToolButton::clicked, nullptr, nullptr);
    connect(cmd_printer, &QToolButton::clicked, this, [this] { printAllClick(); });
    connect(N_print, &QAction::triggered, this, [this] { printAllClick(); });
    connect(Mu_prev, &QAction::triggered, this, [this] { previewClick(); });
    connect(N_design, &QAction::triggered, this, [this] { designClick(); });
    resize(1100, 680);
}

void Ttzdfrm::FormCreate()
{
    CustomerLists &lists = customerLists();
    RightCode = u"C020"_s;
    // The grid stays detached while the base class sets up and the lookup lists are read again;
    // m_list is attached just before its first open.
    main_dbf->setDataSet(nullptr);
    Tbaseform_one1::FormCreate();
    for (DataSet *list : {lists.pwlb, lists.zbzl, lists.qh, lists.cbch, lists.ratesb, lists.rate, lists.cbyk,
                          lists.jffs})
        ReopenDataSet(list);
    // The window's book view follows the list as just read.
    delete m_books;
    // Until setListDataSet() runs, cbch still refers to the clone just deleted, so nothing that
    // reads the box may come between these lines.
    m_books = lists.cbch->clone(this);
    cbch->setListDataSet(m_books);
    const QDate today = Clock::today();
    cyear->setValue(today.year());
    // Two digits with a leading zero, so March becomes 03. The box is editable, so the text is set
    // even if no item matches it.
    cmonth->setCurrentText(u"%1"_s.arg(today.month(), 2, 10, QChar(u'0')));
    m_criteria->open();
    rq->setDate(today);
    // Opened once with arguments that select nothing, so that the grid knows its columns.
    QVariantList empty{1, 1};
    // Two ones, twelve empty strings and one date make the fifteen arguments the procedure takes;
    // a change in noticeListArguments() has to be matched here. The invalid QTime in the date
    // below means midnight.
    for (int i = 0; i < 12; ++i)
        empty.append(QString());
    empty.append(QDateTime(QDate(2010, 1, 1), QTime()));
    main_dbf->setDataSet(m_list);
    openList(empty, false);
    m_report.setDataSet(m_list);
    // A template that fails to load is reported, but the window still opens and can search.
    if (!m_report.loadTemplate(kTemplate))
        showError(this, m_report.errorString());
    UpdateToolbar();
}

// The menu actions follow the print right alone, whether or not there are rows, so the click
// handlers check the list themselves. printAllClick() also relies on this method to switch its
// menu action on again.
void Ttzdfrm::UpdateToolbar()
{
    Tbaseform_one1::UpdateToolbar();
    for (QAction *a : {Mu_prev, N_print, N_design})
        a->setEnabled(CanPrint);
}

void Ttzdfrm::DBGridEh1DblClick() { }

// The date in rq is passed separately because that box was made outside the criteria panel.
QVariantList Ttzdfrm::noticeArguments() const
{
    return noticeListArguments(m_criteria->value(), rq->date());
}

// The arguments are remembered even if the open fails. After a missing column the list is closed
// again, so the isActive() checks in the print methods also stop a notice with incomplete data. On
// success the first row is current.
bool Ttzdfrm::openList(const QVariantList &arguments, bool busy)
{
    m_arguments = arguments;
    if (!OpenProcedureList(m_list, m_procedure, arguments, busy, kNoticeReadFailed, this))
        return false;
    QStringList missing;
    for (const QString &name : requiredColumns())
        if (!m_list->field(name))
            missing.append(name);
    if (!missing.isEmpty()) {
        m_list->close();
        ReportFailed(kNoticeReadFailed, u"缺少字段：%1"_s.arg(missing.join(u", "_s)), this);
        return false;
    }
    m_list->first();
    return true;
}

void Ttzdfrm::getdaClick()
{
    m_criteria->fill();
    // Cleared before the open, so that a failed search leaves no ids of the previous list to
    // print.
    m_ids.clear();
    if (!openList(noticeArguments(), true)) {
        UpdateToolbar();
        return;
    }
    m_list->disableControls();
    const int idField = m_list->fieldIndex(u"id"_s);
    for (int row = 0; row < m_list->recordCount(); ++row) {
        const QVariant id = m_list->valueAt(row, idField);
        // A row without an id keeps its place as an empty string: ids 7, null and 9 give "7", ""
        // and "9". printAllClick() passes over the empty ones.
        m_ids.append(id.isNull() ? QString() : QString::number(id.toLongLong()));
    }
    m_list->first();
    m_list->enableControls();
    UpdateToolbar();
}

// Reads the current row, so the caller must have moved to the notice first and must call this
// again for each notice; the variables do not follow the cursor by themselves.
bool Ttzdfrm::SetNoticeVariables()
{
    if (!m_list->isActive())
        return false;
    ReportVariables &v = m_report.variables();
    const auto text = [this](const char *field) { return m_list->value(QLatin1StringView(field)).toString(); };
    const auto number = [this](const char *field) {
        return QVariant::fromValue(Money::fromVariant(m_list->value(QLatin1StringView(field))));
    };
    v.setText(u"用户编号"_s, text("code"));
    v.setText(u"抄表序号"_s, text("zbxh"));
    v.setDate(u"抄表日期"_s, m_list->value(u"cbrq"_s).toDateTime().date());
    v.setDate(u"上抄日期"_s, m_list->value(u"scbrq"_s).toDateTime().date());
    v.setText(u"用户名称"_s, text("hm"));
    v.setText(u"用户地址"_s, text("dz"));
    v.setInteger(u"所属年份"_s, m_list->value(u"cyear"_s).toLongLong());
    v.setInteger(u"所属月份"_s, m_list->value(u"cmonth"_s).toLongLong());
    // The category's name as the list of categories has it now, else as the bill was made.
    const QString category = text("Tyhlb");
    v.setText(u"用水性质"_s, category.isEmpty() ? text("yhlb") : category);
    v.setText(u"水表口径"_s, text("sbxh"));
    v.set(u"上期行度"_s, number("syxzds"));
    v.set(u"本期行度"_s, number("byxzds"));
    v.set(u"实用水量"_s, number("sysl"));
    v.set(u"水费单价"_s, number("price"));
    v.set(u"本期水费"_s, number("sfje"));
    v.set(u"卫生费"_s, number("wwf"));
    v.set(u"污处费金额"_s, number("pwje"));
    v.set(u"上月交费"_s, number("qjje"));
    v.setText(u"制单人"_s, OperatorName);
    v.setText(u"制单人id"_s, OperatorCode);
    v.setText(u"抄表员"_s, text("cbyname"));
    // The date in the box, as displayed (2024-03-05, for example). It is the day of printing only
    // while the operator leaves the default alone.
    v.setText(u"打印日期"_s, rq->text());
    return true;
}

// Filters the list to one id per job, because the report is bound to m_list itself and would
// otherwise be handed the whole list each time. The button and the menu action are disabled
// meanwhile, so a second run cannot start and change the filter under the first.
void Ttzdfrm::printAllClick()
{
    if (!m_list->isActive() || !CanPrint)
        return;
    m_list->disableControls();
    cmd_printer->setEnabled(false);
    N_print->setEnabled(false);
    for (const QString &id : std::as_const(m_ids)) {
        if (id.isEmpty())
            continue;
        // The ids are the list's own numbers, never typed text.
        m_list->setFilter(u"id = "_s + id);
        m_list->setFiltered(true);
        if (m_list->isEmpty())
            continue;
        SetNoticeVariables();
        const bool printed = printDocument({m_report, kTemplate}, this);
        // No printer: the engine has said so once; the rest would only repeat it.
        if (!printed)
            break;
    }
    // The break above lands here too, so a run cut short still removes the filter, shows the list
    // again and restores the commands.
    m_list->setFiltered(false);
    m_list->setFilter(QString());
    m_list->first();
    m_list->enableControls();
    UpdateToolbar();
}

// The bookmark, the id and the variables are taken before the filter is set, while the operator's
// row is still current. The early returns all stand before disableControls(), which needs its
// matching enableControls(). A row without an id is output with no filter.
void Ttzdfrm::onOneNotice(const std::function<void()> &output)
{
    if (!m_list->isActive() || m_list->isEmpty() || !CanPrint)
        return;
    const DataSet::Bookmark place = m_list->bookmark();
    const QVariant id = m_list->value(u"id"_s);
    if (!SetNoticeVariables())
        return;
    m_list->disableControls();
    if (!id.isNull()) {
        m_list->setFilter(u"id = "_s + QString::number(id.toLongLong()));
        m_list->setFiltered(true);
    }
    output();
    m_list->setFiltered(false);
    m_list->setFilter(QString());
    // The bookmark was taken in the unfiltered list, so the filter has to be off before going back
    // to it.
    m_list->gotoBookmark(place);
    m_list->enableControls();
    DBGridEh1->setFocus();
}

void Ttzdfrm::previewClick()
{
    // The third value asks for the preview; printAllClick() leaves it out and prints directly.
    onOneNotice([this] { printDocument({m_report, kTemplate, true}, this); });
}

void Ttzdfrm::designClick()
{
    onOneNotice([this] {
        // A false result from the designer is reported only when no template is loaded.
        if (!m_report.design(this) && !m_report.hasTemplate())
            showError(this, m_report.errorString());
    });
}

} // namespace tapbill
