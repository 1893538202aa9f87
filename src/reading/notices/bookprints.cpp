/*
 * Lets the operator pick a range of reading books, or of master meters, and a month, fetches the
 * customer rows of the whole range in one procedure call, and then outputs them one book or meter
 * at a time. Both windows share one class; a flag known before the widgets are built picks the
 * list, key field, procedure and columns. The grid and the report read the same row set, so the
 * walk narrows it with a filter and sets the template variables before each output. The rows must
 * be fetched first, or nothing is output.
 */
#include "reading/notices/bookprints.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/formbuilder.h"
#include "core/forms/formwidgets.h"
#include "core/helpers/formhelpers.h"
#include "core/windows/busyopen.h"
#include "core/windows/windowregistry.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

const QString kReadFailed = u"抄表册数据读取失败，请检查原因！"_s;

// An unset or null key comes back as an empty string, which is what first(), last() and
// cmd_runClick test for. Trimming here matches the trimming of the keys in walk(), so padded keys
// still compare equal.
QString chosen(const DbLookupComboBox *box)
{
    const QVariant key = box->keyValue();
    return key.isValid() && !key.isNull() ? key.toString().trimmed() : QString();
}

// Doubles each quote so that a key holding one stays a single literal in the filter: O'1 becomes
// 'O''1'.
QString quotedLiteral(QString text)
{
    text.replace(u'\'', u"''"_s);
    return u"'"_s + text + u"'"_s;
}

} // namespace

Tcbcprnfrm::Tcbcprnfrm(QWidget *parent)
    : Tcbcprnfrm(false, parent)
{
}

// The flag has to be set before build() runs, because build() chooses the list, titles, lookups
// and columns by it.
Tcbcprnfrm::Tcbcprnfrm(bool byMasterMeter, QWidget *parent)
    : ToolWindow(parent)
    , m_byMasterMeter(byMasterMeter)
{
    build();
}

Tcbcprn1frm::Tcbcprn1frm(QWidget *parent)
    : Tcbcprnfrm(true, parent)
{
    // The button stays hidden. Its click leads to the same handler that setUnitVariables() calls
    // for each meter of the walk.
    cmd_repocs = new QPushButton(this);
    cmd_repocs->setObjectName(u"cmd_repocs"_s);
    cmd_repocs->setVisible(false);
    connect(cmd_repocs, &QPushButton::clicked, this, [this] { cmd_repocsClick(); });
}

// The key column of m_units, not of the fetched rows: those carry the book in cbch and the meter
// in zbbh, which is why walk() names its filter column separately.
QString Tcbcprnfrm::keyField() const
{
    return m_byMasterMeter ? u"zbbh"_s : u"bh"_s;
}

void Tcbcprnfrm::build()
{
    setWindowTitle(m_byMasterMeter ? u"打印抄表册(按总表)"_s : u"打印抄表册"_s);
    setProperty("tapbillMaximized", true);
    CustomerLists &lists = customerLists();
    DataSet *shared = m_byMasterMeter ? lists.zbzl : lists.cbch;
    // A first copy, so that the lookups have a list while the window is being built; FormCreate
    // replaces it once the shared list has been read again.
    m_units = shared->clone(this);
    m_rows = new DataSet(this);
    m_rows->setObjectName(u"Tjmda"_s);
    m_rows->setReadOnly(true);

    QVBoxLayout *root = rootLayout();
    root->setSpacing(0);
    auto *criteriaPanel = new QWidget(this);
    criteriaPanel->setObjectName(u"Panel1"_s);
    auto *row = new QHBoxLayout(criteriaPanel);
    row->setContentsMargins(6, 4, 6, 4);

    auto *rangeArea = new QWidget(criteriaPanel);
    FormBuilder range(rangeArea);
    range.setLookupWidth(150);
    const QString shown = m_byMasterMeter ? u"zbmc"_s : u"name"_s;
    cbch1 = range.makeLookup(u"cbch1"_s, m_units, keyField(), shown);
    cbch2 = range.makeLookup(u"cbch2"_s, m_units, keyField(), shown);
    range.place(m_byMasterMeter ? u"总表：起"_s : u"册号：起"_s, cbch1);
    range.place(u"止"_s, cbch2);
    row->addWidget(rangeArea);

    auto *monthArea = new QWidget(criteriaPanel);
    FormBuilder month(monthArea);
    FormBuilder monthGroup = month.group(u"GroupBox1"_s, u"所属月份"_s, 2);
    cyear = monthGroup.add<QSpinBox>(u"cyear"_s, u"年份"_s);
    cyear->setRange(1999, 2050);
    cmonth = monthGroup.add<QComboBox>(u"cmonth"_s, u"月份"_s);
    // The box takes typed text too. The items are unpadded while FormCreate shows two digits, and
    // both forms read as the same month: "3" and "03" give 3.
    cmonth->setEditable(true);
    cmonth->setMinimumWidth(56);
    for (int m = 1; m <= 12; ++m)
        cmonth->addItem(QString::number(m));
    row->addWidget(monthArea);

    // In the book window these pointers stay null, so code that reads the radio buttons must test
    // them first, as PrepareReport does.
    if (m_byMasterMeter) {
        RadioGroup1 = new QGroupBox(u"打印方式"_s, criteriaPanel);
        RadioGroup1->setObjectName(u"RadioGroup1"_s);
        auto *radios = new QVBoxLayout(RadioGroup1);
        radios->setContentsMargins(6, 2, 6, 2);
        rb_portrait = new QRadioButton(u"纵向打印"_s, RadioGroup1);
        rb_portrait->setObjectName(u"rb_portrait"_s);
        rb_landscape = new QRadioButton(u"横向打印"_s, RadioGroup1);
        rb_landscape->setObjectName(u"rb_landscape"_s);
        radios->addWidget(rb_portrait);
        radios->addWidget(rb_landscape);
        rb_portrait->setChecked(true);
        row->addWidget(RadioGroup1);
    }
    cmd_run = new QPushButton(u"计算(&S)"_s, criteriaPanel);
    cmd_run->setObjectName(u"cmd_run"_s);
    cmd_run->setMinimumHeight(30);
    row->addWidget(cmd_run);
    row->addStretch(1);
    root->addWidget(criteriaPanel);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setRowSelect(true);
    // The grid and, further down, the report are tied to m_rows, so a filter set on it narrows
    // both.
    main_dbf->setDataSet(m_rows);
    DBGridEh1->setDataSource(main_dbf);
    QList<GridColumn> columns{
        GridColumn(u"code"_s, u"用户编号"_s, 80),
        GridColumn(u"zbxh"_s, u"抄表序号"_s, 84),
        GridColumn(u"hm"_s, u"户名"_s, 120),
        GridColumn(u"dz"_s, u"地址"_s, 200),
        GridColumn(u"cbrq"_s, u"抄表日期"_s, 84),
        GridColumn(u"syxzds"_s, u"上期行度"_s, 64),
        GridColumn(u"byxzds"_s, m_byMasterMeter ? u"本期行度"_s : u"水表底度"_s, 64),
        GridColumn(u"syxd"_s, u"上期用水量"_s, 72),
        GridColumn(u"yhlb"_s, u"用水性质"_s, 90),
        GridColumn(u"sbxh"_s, u"口径"_s, 48),
        GridColumn(u"cnys"_s, u"欠交期数"_s, 60),
        GridColumn(u"bj"_s, u"备注"_s, 200),
    };
    // These settings go by position in the list above: 4 is cbrq, 5 is syxzds and 7 is syxd.
    // Inserting or moving a column means adjusting the numbers.
    columns[4].displayFormat = u"yyyy-mm-dd"_s;
    if (!m_byMasterMeter) {
        columns[5].visible = false;
        columns[7].visible = false;
    }
    DBGridEh1->setColumns(columns);
    // Number, sequence and name stay in view while the wide address and remark columns scroll.
    DBGridEh1->setFrozenColumns(3);
    root->addWidget(DBGridEh1, 1);

    const auto command = [this](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        return b;
    };
    cmd_preview = command(u"cmd_preview"_s, u"打印预览"_s);
    cmd_print = command(u"cmd_print"_s, u"打印"_s);
    cmd_design = command(u"cmd_design"_s, u"报表设计"_s);
    cmd_exit = command(u"cmd_exit"_s, u"返回(&H)"_s);
    addCommandRow({cmd_preview, cmd_print, cmd_design, cmd_exit})->setContentsMargins(6, 4, 6, 4);

    connect(cmd_run, &QPushButton::clicked, this, [this] { cmd_runClick(); });
    connect(cmd_preview, &QPushButton::clicked, this, [this] { cmd_previewClick(); });
    connect(cmd_print, &QPushButton::clicked, this, [this] { cmd_printClick(); });
    connect(cmd_design, &QPushButton::clicked, this, [this] { cmd_designClick(); });
    bindClose(cmd_exit);
    report().setDataSet(m_rows);
    resize(1000, 640);
}

void Tcbcprnfrm::FormCreate()
{
    CustomerLists &lists = customerLists();
    // Assigned ahead of the base call so that the right code is already in place when
    // ToolWindow::FormCreate runs.
    RightCode = u"C010"_s;
    ToolWindow::FormCreate();
    DataSet *shared = m_byMasterMeter ? lists.zbzl : lists.cbch;
    for (DataSet *list : {shared, lists.dkyh})
        ReopenDataSet(list);
    // The window walks its own copy of the whole list as just read: another window's filter on the
    // shared list does not narrow it.
    delete m_units;
    // Both lookups still refer to the copy just deleted, so they are given the new one below
    // before the operator can use them.
    m_units = shared->clone(this);
    m_units->setFiltered(false);
    m_units->setFilter(QString());
    m_units->first();
    cbch1->setListDataSet(m_units);
    cbch2->setListDataSet(m_units);
    const QDate today = Clock::today();
    cyear->setValue(today.year());
    cmonth->setCurrentText(u"%1"_s.arg(today.month(), 2, 10, QChar(u'0')));
}

QString Tcbcprnfrm::first() const
{
    return chosen(cbch1);
}

// An empty end means a range of one: with start "05" and no end, both bounds are "05".
QString Tcbcprnfrm::last() const
{
    const QString l = chosen(cbch2);
    return l.isEmpty() ? first() : l;
}

void Tcbcprnfrm::cmd_runClick()
{
    if (first().isEmpty()) {
        ShowInfo(u"请选择起始抄表册号！"_s, this);
        cbch1->setFocus();
        return;
    }
    // Shows the operator the range that is really fetched; last() would give the same bound
    // without it.
    if (chosen(cbch2).isEmpty())
        cbch2->setKeyValue(cbch1->keyValue());
    // Filter and rows of the previous fetch go first, so the new rows open unfiltered.
    m_rows->setFiltered(false);
    m_rows->setFilter(QString());
    m_rows->close();
    const ProcParams params(QVariantMap{{u"cbch1"_s, first()},
                                        {u"cbch2"_s, last()},
                                        {u"year"_s, cyear->text().toInt()},
                                        {u"month"_s, cmonth->currentText().trimmed().toInt()},
                                        {u"lb"_s, 1}});
    const QString procedure = m_byMasterMeter ? u"N_getcbzlzb"_s : u"N_getcbzl"_s;
    const BusyOutcome r = RunProcedureWithBusyWindow(m_rows, procedure, params, this);
    // Only a failure is reported and only an opened result is moved to its first row; with another
    // outcome the window does nothing more.
    if (r == BusyOutcome::Failed)
        ReportFailed(kReadFailed, m_rows->lastError(), this);
    else if (r == BusyOutcome::Opened)
        m_rows->first();
}

// Runs once per walk, before the first unit, since the year, month and template are the same for
// every book or meter in it.
bool Tcbcprnfrm::PrepareReport()
{
    report().variables().setText(u"年份"_s, cyear->text());
    report().variables().setText(u"月份"_s, cmonth->currentText());
    // Only the master-meter window has the landscape choice; with the null pointer of the book
    // window the upright template is taken.
    const QString file = rb_landscape && rb_landscape->isChecked() ? u"cbmx1.apt"_s : u"cbmx.apt"_s;
    if (!report().loadTemplate(file)) {
        showError(this, report().errorString());
        return false;
    }
    // Before a successful fetch the row set is closed, and this false makes walk() stop without
    // output.
    return m_rows->isActive();
}

// Reads the current row of m_units, so walk() must have moved to the book before calling it.
void Tcbcprnfrm::setUnitVariables()
{
    report().variables().setText(u"册号"_s, m_units->value(u"name"_s).toString());
}

// The walk calls this through the base class, so each meter gets its own figures without walk()
// knowing which window it serves.
void Tcbcprn1frm::setUnitVariables()
{
    cmd_repocsClick();
}

void Tcbcprn1frm::cmd_repocsClick()
{
    ReportVariables &v = report().variables();
    const QString meter = m_units->value(u"zbbh"_s).toString();
    v.setText(u"册号"_s, m_units->value(u"zbmc"_s).toString());
    v.setText(u"总表位置"_s, m_units->value(u"dz"_s).toString());
    v.setText(u"表径"_s, m_units->value(u"sbxh"_s).toString());
    // A whole-number column may come as a fixed-point value.
    v.setInteger(u"上月行度"_s, Money::fromVariant(m_units->value(u"byxzds"_s)).raw() / Money::Scale);
    // The customers under the meter as the archive stands, and those of four meter states.
    const struct
    {
        const char16_t *variable;
        // Null means no condition on the state, which gives the total of all customers under the
        // meter.
        const char16_t *state;
    } counts[] = {{u"总户数", nullptr}, {u"报停户数", u"02"}, {u"封表户数", u"04"}, {u"拆表户数", u"03"}, {u"无表户数", u"07"}};
    Database *db = dataform().ADOConnection1();
    for (const auto &c : counts) {
        // Starts at zero for each count and is set below in any case. Without a connection or
        // after a failed query the variable shows 0 rather than the figure of the meter before.
        qint64 n = 0;
        if (db) {
            QVariantMap params{{u"zbbh"_s, meter}};
            QString sql = u"SELECT COUNT(*) AS hs FROM jmda WHERE zbbh = :zbbh"_s;
            if (c.state) {
                // The state is bound as text, so its leading zero counts: "02" is compared with
                // sbztbh as it stands.
                sql += u" AND sbztbh = :state"_s;
                params.insert(u"state"_s, QString::fromUtf16(c.state));
            }
            QSqlQuery q;
            if (db->exec(sql, params, &q) && q.next())
                n = q.value(0).toLongLong();
        }
        v.setInteger(QString::fromUtf16(c.variable), n);
    }
}

// The result tells walk() whether to go on. A failed print ends the walk, while preview and design
// report true whatever sendReport answered.
bool Tcbcprnfrm::emitOutput(Output output)
{
    // No printer: the engine has told the operator; the other meters would only repeat it.
    const bool sent = sendReport(output);
    return output == Output::Print ? sent : true;
}

void Tcbcprnfrm::walk(Output output)
{
    if (!PrepareReport())
        return;
    // The bounds are taken once, before the list is moved, and stay fixed for the whole walk.
    const QString from = first();
    const QString to = last();
    if (from.isEmpty() || m_units->findRow(keyField(), {from}) < 0)
        return; // a first book not in the list prints nothing
    // Keeps the grid from following every filter change of the loop. From here on no path may
    // return before enableControls() below.
    m_rows->disableControls();
    const int rows = m_units->recordCount();
    for (int i = 0; i < rows; ++i) {
        // Record numbers start at 1, hence i + 1.
        m_units->setRecNo(i + 1);
        const QString key = m_units->value(keyField()).toString().trimmed();
        // The whole range in the list's order: a greater number sorting before a smaller one of the
        // range skips nothing, and nothing outside the range is printed.
        if (key < from || key > to)
            continue;
        // Bounds and keys are compared as text: from "01" to "03" takes "02" and passes over "04".
        // For book "02" the filter reads cbch = '02'.
        m_rows->setFilter((m_byMasterMeter ? u"zbbh = "_s : u"cbch = "_s) + quotedLiteral(key));
        m_rows->setFiltered(true);
        // Comes after the filter and before the output, so the variables and the rows sent belong
        // to the same unit.
        setUnitVariables();
        // The designer needs the data of one unit only, so it opens once, with the first one in
        // range.
        if (!emitOutput(output) || output == Output::Design)
            break;
    }
    // Reached after a full walk and after a break alike, so the grid shows the whole fetched range
    // again.
    m_rows->setFiltered(false);
    m_rows->setFilter(QString());
    m_rows->first();
    m_rows->enableControls();
}

void Tcbcprnfrm::cmd_previewClick()
{
    walk(Output::Preview);
}

void Tcbcprnfrm::cmd_printClick()
{
    // The book window previews each book, from where the operator prints it; the master-meter window
    // prints each meter as one job.
    walk(m_byMasterMeter ? Output::Print : Output::Preview);
}

// Goes through walk() so that the designer opens with real rows and variables of the first chosen
// unit.
void Tcbcprnfrm::cmd_designClick()
{
    walk(Output::Design);
}

} // namespace tapbill
