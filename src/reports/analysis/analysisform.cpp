/*
 * Carries an analysis from its criteria to the printed rows. FormCreate lays out the boxes and the
 * grid, cmd_runClick checks the criteria and fills the result from a procedure or a statement, and
 * PrepareReport prints those rows under the heading values kept from the same run. Derived windows
 * steer this through the virtual hooks, and the customer variant adds a shared set of boxes, bound
 * to lists after the layout exists. The boxes are null until FormCreate has run, so nothing may
 * read them earlier.
 */
#include "reports/analysis/analysisform.h"
#include "core/helpers/bookfilter.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/criteriapanel.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/session/session.h"
#include "core/windows/busyopen.h"
#include "core/windows/waitform.h"
#include "core/windows/windowregistry.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/procedure_registry.h"
#include "platform/report/report.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tapbill {

TAnalysisForm::TAnalysisForm(const QString &caption, const QString &dataSetName, const QString &templateFile,
                             QWidget *parent)
    : ToolWindow(parent)
    , m_criteria(new CriteriaPanel(this))
    , m_templateFile(templateFile)
{
    setWindowTitle(caption);
    setProperty("tapbillMaximized", true);
    result = new DataSet(this);
    result->setObjectName(dataSetName);
    result->setReadOnly(true);
}

TAnalysisForm::~TAnalysisForm() = default;

// Layout waits for this call because addCriteria is virtual: called from the constructor it would
// not reach the derived window's override.
void TAnalysisForm::FormCreate()
{
    const ReportTools tools = addReportTools();
    SpeedButton1 = tools.preview;
    SpeedButton2 = tools.print;
    SpeedButton4 = tools.design;
    SpeedButton3 = tools.back;

    splitter = bodySplitter();
    splitter->setObjectName(u"splitter"_s);
    FormBuilder b = sidePanel(u"criteriaPanel"_s);
    criteriaPanel = sidePanelWidget();
    b.setLabelPrefix(u"lbl_"_s).setLookupWidth(130);
    // The member's boxes come first: opening the panel sets up what was made through it, and the
    // button is placed below them.
    addCriteria(b);
    // The office's number length, today's dates.
    m_criteria->open();
    cmd_run = new QPushButton(u"计算(&S)"_s, criteriaPanel);
    cmd_run->setObjectName(u"cmd_run"_s);
    b.placeWhole(cmd_run);
    b.addStretch();

    // The grid shows the result whatever a member makes main_dbf stand for.
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setRowSelect(true);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setDataSource(new DataSource(result, this));
    mainArea()->addWidget(DBGridEh1, 1);

    connect(cmd_run, &QPushButton::clicked, this, [this] { cmd_runClick(); });
    resize(1100, 680);
    ToolWindow::FormCreate();
}

void TAnalysisForm::FormClose(CloseAction &action)
{
    // waitform() may give null, hence the test before hiding.
    if (Twaitform *w = waitform())
        w->Hide();
    ToolWindow::FormClose(action);
}

// A filter set on the clone, as eventFilter does for the books, is meant for this window alone. A
// null list gives null and registers nothing; a name used twice keeps only the later view in
// m_lists.
DataSet *TAnalysisForm::ownList(const QString &name, DataSet *shared)
{
    if (!shared)
        return nullptr;
    EnsureOpen(shared);
    DataSet *view = shared->clone(this);
    view->setObjectName(name);
    ReopenDataSet(view);
    m_lists.insert(name, view);
    return view;
}

// Without a shared list the box stays unbound but is still cleared, so it starts with no criterion
// chosen.
void TAnalysisForm::bindBox(DbLookupComboBox *box, const QString &name, DataSet *shared, const QString &key,
                            const QString &shown)
{
    if (DataSet *view = ownList(name, shared)) {
        box->setKeyField(key);
        box->setListFields(shown);
        box->setListDataSet(view);
    }
    box->clearValue();
}

QComboBox *TAnalysisForm::makeMonthBox(FormBuilder &b, const QString &name, const QString &caption)
{
    auto *box = b.add<QComboBox>(name, caption);
    box->setEditable(true);
    for (int m = 1; m <= 12; ++m)
        box->addItem(QString::number(m));
    // Adding the first item to an empty combo box selects it, and dropping the selection clears
    // the text. The month is therefore written last: March shows as "03" although the list offers
    // "3", and monthOf reads both alike.
    box->setCurrentIndex(-1);
    box->setEditText(u"%1"_s.arg(Clock::today().month(), 2, 10, QChar(u'0')));
    return box;
}

QSpinBox *TAnalysisForm::makeYearBox(FormBuilder &b, const QString &name, const QString &caption)
{
    auto *box = b.add<QSpinBox>(name, caption);
    // The range goes first, since a spin box's default maximum of 99 would cut the year down. A
    // year outside the range is held at its nearer end.
    box->setRange(1999, 2050);
    box->setValue(Clock::today().year());
    return box;
}

// The shown text decides, not the key: a box whose text was emptied gives Null whatever key it may
// still hold.
QVariant TAnalysisForm::criterion(const DbLookupComboBox *box)
{
    if (!box || box->displayText().isEmpty())
        return QVariant();
    return box->keyValue();
}

QVariant TAnalysisForm::criterion(const QLineEdit *box)
{
    if (!box || box->text().isEmpty())
        return QVariant();
    return box->text();
}

// " 03 " gives 3, while "0", "13", blank text and a null box give nullopt.
std::optional<int> TAnalysisForm::monthOf(const QComboBox *box)
{
    bool ok = false;
    const int m = box ? box->currentText().trimmed().toInt(&ok) : 0;
    if (!ok || m < 1 || m > 12)
        return std::nullopt;
    return m;
}

void TAnalysisForm::addCodeRange(FormBuilder &b, QLineEdit *&from, QLineEdit *&to)
{
    FormBuilder g = b.group(u"GroupBox_code"_s, u"用户编号"_s, 1);
    const CriteriaPanel::Range codes = m_criteria->codePairs(g, u"从"_s);
    from = codes.from;
    to = codes.to;
    m_codeTo = codes.to;
}

// Writes the panel's upper bound back into the box, because the conditions and the heading read
// the box texts. Call it before either is built.
void TAnalysisForm::fillCodes()
{
    const SearchCriteria c = m_criteria->take();
    if (m_codeTo)
        m_codeTo->setText(c.codeUpper());
}

void TAnalysisForm::narrowBooks(DbLookupComboBox *area, DbLookupComboBox *books)
{
    m_area = area;
    m_books = books;
    books->installEventFilter(this);
}

// Gaining focus with an area chosen narrows the list; losing it, or having no area, lifts the
// filter so that books of other areas can be found again. The key is saved before the filter
// changes and restored after. The event still goes on to the base class.
bool TAnalysisForm::eventFilter(QObject *watched, QEvent *event)
{
    if (m_books && watched == m_books
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        if (DataSet *view = m_books->listDataSet()) {
            const QVariant chosen = m_books->keyValue();
            const QVariant area = criterion(m_area);
            if (event->type() == QEvent::FocusIn && !area.isNull()) {
                narrowBooksToArea(view, area.toString());
            } else {
                view->setFiltered(false);
            }
            m_books->setKeyValue(chosen);
        }
    }
    return ToolWindow::eventFilter(watched, event);
}

void TAnalysisForm::cmd_runClick()
{
    if (!acceptCriteria())
        return;
    // Taken before the run but stored only after it succeeds, so a failed or cancelled run leaves
    // no heading and PrepareReport refuses to print.
    const QList<QPair<QString, QVariant>> variables = criteriaVariables();
    QString name;
    QVariantList args;
    QVariantMap params;
    BusyOutcome outcome = BusyOutcome::Cancelled;
    result->close();
    m_runVariables.reset();
    // The procedure is asked for first and the statement only when there is none; with neither,
    // the result stays closed. Arguments are matched to names by position, so their order must
    // follow the declaration: for FX_SLDB the first is byear and the eleventh xcds.
    if (procedureCall(name, args)) {
        outcome = RunProcedureWithBusyWindow(result, name, ProcedureRegistry::instance().positionalParams(name, args),
                                             this);
    } else if (statement(name, params)) {
        outcome = OpenWithBusyWindow(result, name, params, this);
    } else {
        return;
    }
    if (outcome == BusyOutcome::Failed) {
        result->close();
        ReportFailed(u"数据读取失败，请检查原因！"_s, result->lastError(), this);
        return;
    }
    // A cancelled run ends without a message.
    if (outcome == BusyOutcome::Cancelled)
        return;
    m_runVariables = variables;
    result->first();
    afterOpen();
}

bool TAnalysisForm::PrepareReport()
{
    if (!result->isActive() || !m_runVariables)
        return false;
    // The heading describes the run that filled the rows; only the author is of now.
    for (const auto &[name, value] : std::as_const(*m_runVariables))
        report().setVariable(name, value);
    report().setVariable(u"制单人"_s, OperatorName);
    report().setDataSet(result);
    if (!report().loadTemplate(m_templateFile)) {
        ReportError(report().errorString(), this);
        return false;
    }
    return result->isActive();
}

// Made without a list or fields, which bindBox supplies once the layout is done.
DbLookupComboBox *TAnalysisForm::lookupBox(FormBuilder &b, const QString &name, const QString &caption)
{
    return b.lookup<DbLookupComboBox>(name, caption, nullptr, QString(), QString());
}

// ---------------------------------------------------------------- customer criteria

void TCustomerAnalysisForm::addCustomerCriteria(FormBuilder &b)
{
    addCodeRange(b, code1, code2);
    zbbh = lookupBox(b, u"zbbh"_s, u"所属总表"_s);
    qhbh = lookupBox(b, u"qhbh"_s, u"所属区域"_s);
    cbch = lookupBox(b, u"cbch"_s, u"抄表册号"_s);
    yslb = lookupBox(b, u"yslb"_s, u"用水性质"_s);
    sbxh = lookupBox(b, u"sbxh"_s, u"水表口径"_s);
}

void TCustomerAnalysisForm::FormCreate()
{
    // The base call runs addCriteria, which must have called addCustomerCriteria: the boxes bound
    // below are used without a null check.
    TAnalysisForm::FormCreate();
    CustomerLists &c = customerLists();
    bindBox(zbbh, u"zbzl"_s, c.zbzl, u"zbbh"_s, u"zbmc"_s);
    bindBox(qhbh, u"qh"_s, c.qh, u"bh"_s, u"name"_s);
    bindBox(cbch, u"cbch"_s, c.cbch, u"bh"_s, u"name"_s);
    bindBox(yslb, u"rate"_s, c.rate, u"lb"_s, u"yhlb"_s);
    bindBox(sbxh, u"ratesb"_s, c.ratesb, u"sbxh"_s, u"sbxh"_s);
    narrowBooks(qhbh, cbch);
}

// Each piece begins with AND, so `sql` must already hold a WHERE condition. With alias "b." a
// chosen master meter adds " AND b.zbbh = :zbbh". Both bounds are bound even if one box is empty,
// so run fillCodes first to give an empty upper bound the lower one's value.
void TCustomerAnalysisForm::appendCustomerConditions(QString &sql, QVariantMap &params, const QString &alias) const
{
    if (!code1->text().isEmpty() || !code2->text().isEmpty()) {
        sql += u" AND %1code >= :code1 AND %1code <= :code2"_s.arg(alias);
        params.insert(u"code1"_s, code1->text());
        params.insert(u"code2"_s, code2->text());
    }
    const QList<std::pair<QString, QVariant>> conditions{
        {u"zbbh"_s, criterion(zbbh)}, {u"cbch"_s, criterion(cbch)}, {u"qhbh"_s, criterion(qhbh)},
        {u"yslb"_s, criterion(yslb)}, {u"sbxh"_s, criterion(sbxh)}};
    for (const auto &[column, value] : conditions) {
        // An unset box adds neither text nor value, leaving that column unrestricted.
        if (value.isNull())
            continue;
        sql += u" AND %1%2 = :%2"_s.arg(alias, column);
        params.insert(column, value);
    }
}

// The heading takes the texts shown, whereas the conditions take the keys behind them.
QList<QPair<QString, QVariant>> TCustomerAnalysisForm::customerVariables() const
{
    return {{u"所属总表"_s, zbbh->displayText()}, {u"所属区域"_s, qhbh->displayText()},
            {u"册号"_s, cbch->displayText()},     {u"起始编号"_s, code1->text()},
            {u"终止编号"_s, code2->text()},       {u"用水性质"_s, yslb->displayText()},
            {u"水表口径"_s, sbxh->displayText()}};
}

} // namespace tapbill
