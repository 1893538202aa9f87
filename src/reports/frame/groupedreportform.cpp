/*
 * Builds and runs a report window from a family declaration. FormCreate makes the controls, gives
 * each declared kind its data set and, where it has a page, its grid, and then attaches private
 * views of the shared lists to the criteria boxes. A run goes from cmd_runClick to runKind, which
 * fills the kind's data set by a registered procedure or a query built by a subclass and keeps the
 * criteria texts of that run. Printing and export later work from those rows without reading them
 * again. Kind numbers run from 1 to 6, while the pages, grids and buttons are indexed from 0.
 */
#include "reports/frame/groupedreportform.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/criteriapanel.h"
#include "core/forms/formbuilder.h"
#include "core/forms/formwidgets.h"
#include "core/gridtools/gridexport.h"
#include "core/helpers/formhelpers.h"
#include "core/session/session.h"
#include "core/windows/busyopen.h"
#include "core/windows/waitform.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/procedure_registry.h"
#include "platform/report/report.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "reports/services/report_lists.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// The grid of each kind number, as the windows name them.
const char *const kGridNames[] = {"DBGridEh1", "DBGridEh3", "DBGridEh5", "DBGridEh4", "DBGridEh2", "DBGridEh6"};
// Must equal the number of entries in kGridNames, because the page loop indexes that array up to
// kKinds - 1.
constexpr int kKinds = 6;

// Makes a quoted literal for a data set filter. Inner quotes are doubled so that they cannot end
// the literal early: a'b becomes 'a''b'.
QString filterQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'\'', u"''"_s);
    return u"'"_s + quoted + u"'"_s;
}

// The columns are laid out before any rows exist, so their widths cannot follow the values: names
// and amounts get room for what the reports hold (a name of a dozen characters, sums in the millions).
int defaultWidth(const ReportColumn &c)
{
    // The footer label is tested first and the format before the plain sum, so a money column (Sum
    // with "0.00") gets 105 and a sum without a format gets 90.
    if (c.footer == ReportColumn::Footer::Label)
        return c.field == u"hm"_s ? 170 : 130;
    if (c.footer == ReportColumn::Footer::Count)
        return 90;
    if (c.format == u"0.00"_s)
        return 105;
    if (c.footer == ReportColumn::Footer::Sum)
        return 90;
    return 80;
}

} // namespace

// Keeps its own copy of the family, so the caller may pass a temporary. No control exists yet, and
// the public pointers stay null until FormCreate.
TGroupedReportForm::TGroupedReportForm(const ReportFamily &family, QWidget *parent)
    : ToolWindow(parent)
    , m_family(family)
{
    setWindowTitle(m_family.caption);
    setProperty("tapbillMaximized", true);
}

// Nothing is freed by hand: the data sets, sources, list views and widgets are children of the
// form or of its widgets, and Qt deletes them with it.
TGroupedReportForm::~TGroupedReportForm() = default;

// Opens the shared list before cloning it and registers the clone under the name that list() looks
// up. Without a shared list it registers nothing and returns null.
DataSet *TGroupedReportForm::ownList(const QString &name, DataSet *shared)
{
    if (!shared)
        return nullptr;
    EnsureOpen(shared);
    DataSet *view = shared->clone(this);
    view->setObjectName(name);
    m_lists.insert(name, view);
    return view;
}

// Runs once, from FormCreate. The grids must exist before setUpKind is called, and the lookup
// boxes are made without lists, which FormCreate attaches afterwards.
void TGroupedReportForm::buildControls()
{
    // The tool bar: the kind box and the commands.
    FlatToolBar *bar = toolBar();
    auto *kindCaption = new QLabel(u"报表类别"_s, bar);
    bar->addWidget(kindCaption);
    repname = new DbLookupComboBox(bar);
    repname->setObjectName(u"repname"_s);
    repname->setMinimumWidth(220);
    repname->setMaxVisibleItems(20);
    kindCaption->setBuddy(repname);
    bar->addWidget(repname);
    SpeedButton1 = addToolButton(u"SpeedButton1"_s, u"打印预览"_s, ImgFind);
    SpeedButton2 = addToolButton(u"SpeedButton2"_s, u"打印"_s, ImgPrint);
    SpeedButton4 = addToolButton(u"SpeedButton4"_s, u"报表设计"_s, ImgEdit);
    cmd_out = addToolButton(u"cmd_out"_s, u"输出"_s, ImgExport);
    SpeedButton3 = addBackButton(u"SpeedButton3"_s, u"返回(&X)"_s);
    bindReportButtons(SpeedButton1, SpeedButton2, SpeedButton4);

    splitter = bodySplitter();
    splitter->setObjectName(u"splitter"_s);

    // The criteria, collapsible to the left.
    FormBuilder b = sidePanel(u"criteriaPanel"_s);
    criteriaPanel = sidePanelWidget();
    b.setLabelPrefix(u"lbl_"_s).setLookupWidth(130);
    auto box = [&b](const QString &name, const QString &caption) {
        return b.lookup<DbLookupComboBox>(name, caption, nullptr, QString(), QString());
    };
    zbbh = box(u"zbbh"_s, u"所属总表"_s);
    qhbh = box(u"qhbh"_s, u"所属区域"_s);
    cbch = box(u"cbch"_s, u"抄表册号"_s);
    m_criteria = new CriteriaPanel(this);
    {
        FormBuilder g = b.group(u"GroupBox_code"_s, u"用户编号"_s, 1);
        const CriteriaPanel::Range codes = m_criteria->codePairs(g, u"从"_s);
        code1 = codes.from;
        code2 = codes.to;
    }
    jffs = box(u"jffs"_s, u"收款方式"_s);
    cby = box(u"cby"_s, u"抄表员"_s);
    sky = box(u"sky"_s, u"收款员"_s);
    // Only one of the two pairs is made. In a monthly window rq1 and rq2 stay null, in a daily one
    // cyear and cmonth do, so code that touches them must test the family's monthly flag first.
    if (m_family.monthly) {
        const CriteriaPanel::Period period = m_criteria->makePeriod(b);
        cyear = period.year;
        cmonth = period.month;
        // A month is typed as often as chosen; month() says whether it is one.
        cmonth->setEditable(true);
        b.place(u"年份"_s, cyear);
        b.place(u"月份"_s, cmonth);
    } else {
        FormBuilder g = b.group(u"GroupBox_rq"_s, u"统计日期"_s, 1);
        const CriteriaPanel::Dates dates = m_criteria->datePairs(g, QString(), QString());
        rq1 = dates.from;
        rq2 = dates.to;
    }
    yslb = box(u"yslb"_s, u"用水性质"_s);
    sbxh = box(u"sbxh"_s, u"水表口径"_s);
    addCriteria(b);
    cmd_run = new QPushButton(u"计算(&S)"_s, criteriaPanel);
    cmd_run->setObjectName(u"cmd_run"_s);
    b.placeWhole(cmd_run);
    // The kinds' own commands, never shown: the run clicks the chosen one.
    for (int i = 1; m_family.kindCommands && i <= kKinds; ++i) {
        auto *k = new QPushButton(QString::number(i), criteriaPanel);
        k->setObjectName(u"cmd_%1"_s.arg(i));
        k->setVisible(false);
        // The number is captured by value, so each button keeps its own kind: cmd_3 sits at index
        // 2 and runs kind 3.
        connect(k, &QPushButton::clicked, this, [this, i] { runKind(i); });
        kindButtons.append(k);
    }
    b.addStretch();

    // One page with one grid per kind; the kind box chooses the page.
    PageControl2 = new QTabWidget(this);
    mainArea()->addWidget(PageControl2, 1);
    PageControl2->setObjectName(u"PageControl2"_s);
    PageControl2->tabBar()->hide();
    PageControl2->setDocumentMode(true);
    for (int i = 1; i <= kKinds; ++i) {
        auto *page = new QWidget;
        page->setObjectName(u"Tab%1"_s.arg(i));
        auto *l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        auto *grid = new DataGrid(page);
        // The grid names do not follow the kind numbers: kind 2 gets DBGridEh3 and kind 5 gets
        // DBGridEh2. The member pointers set after this loop repeat the same order, so the two
        // must change together.
        grid->setObjectName(QString::fromLatin1(kGridNames[i - 1]));
        grid->setRowSelect(true);
        grid->setReadOnly(true);
        grid->setFooterVisible(true);
        l->addWidget(grid);
        PageControl2->addTab(page, QString::number(i));
        tabs.append(page);
        grids.append(grid);
    }
    DBGridEh1 = grids.at(0);
    DBGridEh3 = grids.at(1);
    DBGridEh5 = grids.at(2);
    DBGridEh4 = grids.at(3);
    DBGridEh2 = grids.at(4);
    DBGridEh6 = grids.at(5);
    splitter->setCollapsible(0, true);

    for (const ReportKind &k : std::as_const(m_family.kinds))
        setUpKind(k);

    connect(repname, &DbLookupComboBox::keyValueChanged, this, [this] { repnameClick(); });
    connect(cmd_run, &QPushButton::clicked, this, [this] { cmd_runClick(); });
    connect(cmd_out, &QToolButton::clicked, this, [this] { cmd_outClick(); });
    cbch->installEventFilter(this);
    resize(1100, 680);
}

// Prepares one kind: its data set, then its grid columns and field declarations. A number outside
// 1 to 6 has no page or button and is skipped.
void TGroupedReportForm::setUpKind(const ReportKind &k)
{
    if (k.xh < 1 || k.xh > kKinds)
        return;
    // The lending kind must already have been set up, as its data set is looked up in the map. If
    // it is not found there, this kind gets an empty data set of its own.
    DataSet *ds = k.sharesWith ? m_dataSets.value(k.sharesWith) : nullptr;
    if (!ds) {
        ds = new DataSet(this);
        ds->setObjectName(k.dataSet);
        ds->setReadOnly(true);
    }
    // Registered under this kind's own number even when shared: if kind 2 shares with kind 1, both
    // numbers lead to the same data set.
    m_dataSets.insert(k.xh, ds);
    if (!k.hasPage())
        return; // prints the other kind's rows
    auto *source = new DataSource(ds, this);
    DataGrid *grid = grids.at(k.xh - 1);
    QList<GridColumn> columns;
    for (const ReportColumn &c : k.columns) {
        // A declared width of 0 means none was given, and the default for the column's type is
        // used.
        GridColumn g(c.field, c.title, c.width > 0 ? c.width : defaultWidth(c));
        g.visible = !c.hidden;
        g.displayFormat = c.format;
        switch (c.footer) {
        case ReportColumn::Footer::None:
            break;
        case ReportColumn::Footer::Label:
            g.footer = GridFooter::label(u"合计"_s);
            break;
        case ReportColumn::Footer::Sum:
            g.footer = GridFooter::sum();
            break;
        case ReportColumn::Footer::Count:
            g.footer = GridFooter::count();
            g.footer.format = u"0"_s; // a number under a date column
            break;
        }
        columns.append(g);
    }
    grid->setDataSource(source);
    grid->setColumns(columns);
    grid->setFrozenColumns(k.frozen);
    // Data fields are declared here, before any rows arrive, and look-up fields are left to the
    // subclass. The label is the last part of a two-level title, so "a|b" gives "b".
    for (const ReportColumn &c : k.columns)
        if (!c.lookup)
            ds->declareField(c.field)->setDisplayLabel(c.title.section(u'|', -1));
}

// Searches by number, not by position, since a family may leave numbers out. The pointer leads
// into m_family and must not outlive the form.
const ReportKind *TGroupedReportForm::kind(int xh) const
{
    for (const ReportKind &k : m_family.kinds)
        if (k.xh == xh)
            return &k;
    return nullptr;
}

// The key for m_runVariables, so that kinds sharing rows also share the heading of the run that
// filled them. Only one step is followed, so sharesWith must name the kind that owns the rows, not
// another borrower.
int TGroupedReportForm::rowsOf(int xh) const
{
    const ReportKind *k = kind(xh);
    return k && k->sharesWith ? k->sharesWith : xh;
}

DataSet *TGroupedReportForm::kindDataSet(int xh) const
{
    return m_dataSets.value(xh);
}

DataGrid *TGroupedReportForm::kindGrid(int xh) const
{
    const ReportKind *k = kind(xh);
    return k && k->hasPage() ? grids.value(xh - 1) : nullptr;
}

void TGroupedReportForm::FormCreate()
{
    // The controls are made here rather than in the constructor, so that a member's own boxes
    // (addCriteria, a virtual call) are in place; the base then finds the grids for its colours.
    buildControls();
    ToolWindow::FormCreate();
    // The detail kind's unit price in the operator's price format.
    for (const ReportKind &k : std::as_const(m_family.kinds))
        if (!k.priceField.isEmpty() && !PriceFormat.isEmpty()) {
            // Set on the field and again on the grid column, because the column carries a display
            // format of its own from setUpKind.
            kindDataSet(k.xh)->declareField(k.priceField)->setDisplayFormat(PriceFormat);
            if (DataGrid *grid = kindGrid(k.xh))
                grid->setColumnDisplayFormat(k.priceField, PriceFormat);
        }
    // The office's number length, today's dates.
    m_criteria->open();
    if (m_family.monthly) {
        const QDate today = Clock::today();
        cyear->setValue(today.year());
        // The list choice is dropped and the month is written as two-digit text, so March shows as
        // "03". month() reads that back as 3.
        cmonth->setCurrentIndex(-1);
        cmonth->setEditText(u"%1"_s.arg(today.month(), 2, 10, QChar(u'0')));
    }

    // The window's own views of the shared lists, read afresh: what it narrows stays its own.
    CustomerLists &c = customerLists();
    struct Box
    {
        DbLookupComboBox *box;
        QString list;
        DataSet *shared;
        QString key;
        QString shown;
    };
    // Each row gives the box, the name for list(), the shared source, the key field and the shown
    // field. The key goes to the procedures as the criterion, while the shown text goes into the
    // printed heading.
    const QList<Box> boxes{
        {zbbh, u"zbzl"_s, c.zbzl, u"zbbh"_s, u"zbmc"_s},  {qhbh, u"qh"_s, c.qh, u"bh"_s, u"name"_s},
        {cbch, u"cbch"_s, c.cbch, u"bh"_s, u"name"_s},    {jffs, u"jffs"_s, c.jffs, u"d1"_s, u"d2"_s},
        {cby, u"cbyk"_s, c.cbyk, u"bh"_s, u"name"_s},     {sky, u"login"_s, dataform().login, u"dh"_s, u"xm"_s},
        {yslb, u"rate"_s, c.rate, u"lb"_s, u"yhlb"_s},    {sbxh, u"ratesb"_s, c.ratesb, u"sbxh"_s, u"sbxh"_s},
        {repname, u"report"_s, reportLists().report, u"xh"_s, u"name"_s},
    };
    for (const Box &b : boxes) {
        DataSet *view = ownList(b.list, b.shared);
        if (!view)
            continue;
        ReopenDataSet(view);
        b.box->setKeyField(b.key);
        b.box->setListFields(b.shown);
        b.box->setListDataSet(view);
    }
    // The kind box lists and resolves only this window's kinds, in the list's order.
    if (DataSet *kinds = list(u"report"_s)) {
        kinds->setFilter(u"lb = %1"_s.arg(m_family.lb));
        kinds->setFiltered(true);
    }
    // The window opens with no kind chosen, so cmd_runClick asks for one before anything runs.
    repname->clearValue();
    PageControl2->setCurrentIndex(0);
}

void TGroupedReportForm::FormClose(CloseAction &action)
{
    if (Twaitform *w = waitform())
        w->Hide();
    ToolWindow::FormClose(action);
}

bool TGroupedReportForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cbch && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Only the chosen area's books are offered while the book box has the focus.
        if (DataSet *books = list(u"cbch"_s)) {
            // The choice is remembered before the filter changes and set again afterwards, so that
            // narrowing the list does not lose it. Leaving the box, or entering it with no area
            // chosen, lifts the filter and offers every book.
            const QVariant chosen = cbch->keyValue();
            const QVariant area = criterion(qhbh);
            if (event->type() == QEvent::FocusIn && !area.isNull()) {
                books->setFilter(u"parent = "_s + filterQuoted(area.toString()));
                books->setFiltered(true);
            } else {
                books->setFiltered(false);
            }
            cbch->setKeyValue(chosen);
        }
    }
    return ToolWindow::eventFilter(watched, event);
}

// The shown text decides, not the key, so a box whose text was emptied counts as no choice. A key
// that is not a number also gives 0.
int TGroupedReportForm::chosenKind() const
{
    if (repname->displayText().isEmpty())
        return 0;
    return repname->keyValue().toInt();
}

// Kind 4 brings up page index 3. A kind without a page leaves the current page in front.
void TGroupedReportForm::repnameClick()
{
    const int xh = chosenKind();
    const ReportKind *k = kind(xh);
    if (xh >= 1 && xh <= kKinds && k && k->hasPage())
        PageControl2->setCurrentIndex(xh - 1);
}

QVariant TGroupedReportForm::criterion(const DbLookupComboBox *box)
{
    if (!box || box->displayText().isEmpty())
        return QVariant();
    return box->keyValue();
}

// The text is not trimmed, so a box holding only blanks still counts as a criterion.
QVariant TGroupedReportForm::criterion(const QLineEdit *box)
{
    if (!box || box->text().isEmpty())
        return QVariant();
    return box->text();
}

// Blanks around the number are accepted, so " 7 " gives 7, while "13", "0" and "abc" give nullopt.
// A daily window has no month box and also gets nullopt.
std::optional<int> TGroupedReportForm::month() const
{
    if (!cmonth)
        return std::nullopt;
    bool ok = false;
    const int m = cmonth->currentText().trimmed().toInt(&ok);
    if (!ok || m < 1 || m > 12)
        return std::nullopt;
    return m;
}

// Must come before the arguments and the heading texts are read, so that both hold the completed
// numbers. cmd_runClick does this first; runKind does not do it itself.
void TGroupedReportForm::normaliseCodes()
{
    const SearchCriteria c = m_criteria->take();
    code2->setText(c.codeUpper());
}

// The order is the contract, because runKind matches these values to the procedure's parameters by
// position. There are eleven fixed values, then the subclass's extras, then zbbh last; with no
// extras that makes twelve.
QVariantList TGroupedReportForm::procedureArguments()
{
    const SearchCriteria c = m_criteria->value();
    const auto typed = [](const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); };
    QVariantList args{criterion(jffs), criterion(cby)};
    if (m_family.monthly) {
        // A missing year is sent as 0, a month that cannot be read as Null.
        args << c.year.value_or(0) << QVariant(month() ? QVariant(*month()) : QVariant());
    } else {
        args << c.date1.value_or(QDate()) << c.date2.value_or(QDate());
    }
    args << typed(c.code1) << typed(c.code2) << criterion(qhbh) << criterion(cbch) << criterion(sky)
         << criterion(yslb) << criterion(sbxh);
    extraArguments(args);
    args << criterion(zbbh);
    return args;
}

void TGroupedReportForm::cmd_runClick()
{
    normaliseCodes();
    if (repname->displayText().isEmpty()) {
        ShowInfo(u"请选择报表类别！"_s, this);
        repname->setFocus();
        return;
    }
    // A month that is not one is refused before anything runs.
    if (m_family.monthly && !month()) {
        ShowInfo(u"月份输入有误！"_s, this);
        cmonth->setFocus();
        return;
    }
    const int xh = chosenKind();
    if (xh < 1 || xh > kKinds)
        return;
    // With kind commands the run goes through the hidden button, so kind 5 clicks index 4, whose
    // handler calls runKind(5). Without them runKind is called directly.
    if (kindButtons.isEmpty())
        runKind(xh);
    else
        kindButtons.at(xh - 1)->click();
}

// Fills the kind's data set, by its procedure if it names one and otherwise by buildQuery. The
// heading texts are stored only when the run succeeds.
void TGroupedReportForm::runKind(int xh)
{
    const ReportKind *k = kind(xh);
    DataSet *ds = kindDataSet(xh);
    if (!k || !ds)
        return; // a kind without a source runs nothing
    // Taken before the run starts, so the heading describes the criteria that were asked for, even
    // if the boxes change later.
    const QList<QPair<QString, QVariant>> variables = criteriaVariables();
    BusyOutcome outcome = BusyOutcome::Cancelled;
    QString sql;
    QVariantMap params;
    if (!k->procedure.isEmpty()) {
        // runningKind() returns this number while the arguments are built and the procedure runs.
        // The previous value comes back on leaving the block, whatever the outcome.
        const QScopedValueRollback<int> running(m_runningKind, xh);
        const ProcParams p = ProcedureRegistry::instance().positionalParams(k->procedure, procedureArguments());
        outcome = RunProcedureWithBusyWindow(ds, k->procedure, p, rowsFinish(xh), this);
    } else if (buildQuery(xh, sql, params)) {
        outcome = OpenWithBusyWindow(ds, sql, params, this);
    } else {
        return;
    }
    // Closing the data set and dropping its heading makes PrepareReport refuse to print after a
    // failed run. This also holds for every kind that shares these rows.
    if (outcome == BusyOutcome::Failed) {
        ds->close();
        m_runVariables.remove(rowsOf(xh));
        ReportFailed(u"数据读取失败，请检查原因！"_s, ds->lastError(), this);
        return;
    }
    if (outcome == BusyOutcome::Cancelled)
        return;
    // Stored under the kind that owns the rows, so running a borrower also renews the owner's
    // heading.
    m_runVariables.insert(rowsOf(xh), variables);
    ds->first();
    afterOpen(xh, ds);
}

// Shown texts are used for the list boxes, and the month appears as it stands in its box, for
// example "03".
QList<QPair<QString, QVariant>> TGroupedReportForm::criteriaVariables()
{
    QList<QPair<QString, QVariant>> v;
    if (m_family.monthly) {
        v.append({u"年份"_s, cyear->text()});
        v.append({u"月份"_s, cmonth->currentText()});
    } else {
        v.append({u"起始日期"_s, rq1->date()});
        v.append({u"终止日期"_s, rq2->date()});
    }
    v.append({u"所属总表"_s, zbbh->displayText()});
    v.append({u"所属区域"_s, qhbh->displayText()});
    v.append({u"册号"_s, cbch->displayText()});
    v.append({u"起始编号"_s, code1->text()});
    v.append({u"终止编号"_s, code2->text()});
    v.append({u"收款方式"_s, jffs->displayText()});
    v.append({u"抄表员"_s, cby->displayText()});
    v.append({u"收款员"_s, sky->displayText()});
    v.append({u"用水性质"_s, yslb->displayText()});
    v.append({u"水表口径"_s, sbxh->displayText()});
    return v;
}

// Prints rows already fetched and never starts a run. If kind 2 shares with kind 1, running kind 1
// is enough to print kind 2 with its own template. Without active rows and a stored heading it
// returns false with no message.
bool TGroupedReportForm::PrepareReport()
{
    const int xh = chosenKind();
    const ReportKind *k = kind(xh);
    DataSet *ds = kindDataSet(xh);
    if (!k || !ds || !ds->isActive() || !m_runVariables.contains(rowsOf(xh)))
        return false;
    // The heading describes the run that filled the rows; only the author is of now.
    for (const auto &[name, value] : std::as_const(m_runVariables[rowsOf(xh)]))
        report().setVariable(name, value);
    report().setVariable(u"制单人"_s, OperatorName);
    report().setDataSet(ds);
    if (!report().loadTemplate(k->templateFile)) {
        ReportError(report().errorString(), this);
        return false;
    }
    return ds->isActive();
}

// Exports from the grid, so a kind without a page has nothing to export, and without open rows the
// command does nothing.
void TGroupedReportForm::cmd_outClick()
{
    const int xh = chosenKind();
    DataSet *ds = kindDataSet(xh);
    DataGrid *grid = kindGrid(xh);
    if (!ds || !ds->isActive() || !grid)
        return;
    ExportGrid(grid, this);
}

void TGroupedReportForm::addCriteria(FormBuilder &) {}

void TGroupedReportForm::extraArguments(QVariantList &) {}

// Returning false makes runKind stop before it touches the data set, so earlier rows and their
// heading stay. A kind without a procedure therefore needs an override.
bool TGroupedReportForm::buildQuery(int, QString &, QVariantMap &)
{
    return false;
}

RowsFinish TGroupedReportForm::rowsFinish(int)
{
    return {};
}

void TGroupedReportForm::afterOpen(int, DataSet *) {}

} // namespace tapbill
