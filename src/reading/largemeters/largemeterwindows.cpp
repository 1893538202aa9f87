/*
 * Runs the large-meter register and its readings as two list windows, each with a modal editor on
 * the same data set. The register pair shares readingLists().jmda_db; the reading editor borrows
 * cb_db from the open readings list, so the change handlers set there compute volume and daily
 * average while the clerk types in the editor. Leaving the number box fills the number and copies
 * the customer's or register's data into the row being edited. Saving checks the number again, and
 * a dated reading moves the register in the same transaction that posts it. Data sets and rights
 * are set before the base FormCreate runs.
 */
#include "reading/largemeters/largemeterwindows.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/criteriapanel.h"
#include "core/forms/focusleave.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/rules/customer_code.h"
#include "core/rules/reading_sequence.h"
#include "core/windows/busyopen.h"
#include "core/windows/windowregistry.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/report/printhook.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"
#include "reading/largemeters/largemeter_rules.h"
#include "reading/largemeters/largemeter_service.h"
#include "reading/services/reading_lists.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// Names the list windows hand to ShowModalForm; they must match the names the editors are
// registered under.
const QString kRegisterEditor = u"Tdbeditfrm"_s;
const QString kReadingEditor = u"Tdbcbeditfrm"_s;
const QString kTemplate = u"dnzl.apt"_s;

// The archive's columns a register row shows (as largeMeterRegisterSql gives them).
const QStringList kArchiveColumns{u"hm"_s,   u"dz"_s,   u"phone"_s, u"sbxh"_s, u"czrq"_s, u"yslb"_s,
                                  u"pwlb"_s, u"zbxh"_s, u"cbid"_s,  u"xyrq"_s, u"xyqx"_s, u"hbbz"_s,
                                  u"cbbz"_s, u"xhbz"_s, u"fbbz"_s,  u"bj"_s,   u"tbbz"_s};

// A column the data set does not carry is skipped, so one column list can serve a row that lacks
// some of them.
void setIfPresent(DataSet *ds, const QString &field, const QVariant &value)
{
    if (ds->field(field))
        ds->setValue(field, value);
}

// A disabled or hidden box is left alone, so a refused number does not send the focus to a box the
// clerk cannot type in.
void focusBack(QWidget *box)
{
    if (box && box->isEnabled() && box->isVisible())
        box->setFocus(Qt::OtherFocusReason);
}

// One row of a statement as a map (lower-case names); empty when there is none or it failed (told).
QVariantMap firstRow(const QString &sql, const QVariantMap &params, QWidget *parent, bool *failed = nullptr)
{
    // The flag tells a failed statement from one that found nothing, since both return an empty
    // map. A caller that passes no flag treats the two alike.
    if (failed)
        *failed = false;
    Database *db = dataform().ADOConnection1();
    QSqlQuery q;
    // Without a connection the statement is not tried, and the message below carries its own text
    // because there is no database error to quote.
    if (!db || !db->exec(sql, params, &q)) {
        if (failed)
            *failed = true;
        ReportFailed(u"数据读取失败，请检查原因！"_s, db ? db->error().text : u"数据库没有连接。"_s, parent);
        return {};
    }
    return q.next() ? Database::rowOf(q) : QVariantMap();
}

// Null or missing values give an invalid date, which callers test with isValid(); a stored time of
// day is dropped.
QDate dateOf(const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return {};
    return Database::readDateTime(stored).date();
}

// A missing field and a null one both come back as an invalid date, so the caller needs a single
// test.
QDate fieldDate(DataSet *ds, const QString &field)
{
    const Field *f = ds->field(field);
    return f && !f->isNull() ? f->asDate() : QDate();
}

} // namespace

// --- Tdbglfrm

Tdbglfrm::Tdbglfrm(QWidget *parent)
    : Tbaseform_one1(parent)
{
    setWindowTitle(u"用户档案资料管理"_s);
    GridColumns columns;
    columns.add(u"code"_s, u"用户编号"_s, 80);
    columns.add(u"hm"_s, u"用户名称"_s, 150);
    columns.add(u"dz"_s, u"地址"_s, 200);
    columns.add(u"phone"_s, u"电话"_s, 100);
    columns.tick(u"tbbz"_s, u"状态|停"_s, 30);
    columns.tick(u"cbbz"_s, u"状态|拆"_s, 30);
    columns.tick(u"fbbz"_s, u"状态|封"_s, 30);
    columns.tick(u"xhbz"_s, u"状态|销"_s, 30);
    columns.add(u"cbrq"_s, u"抄表资料|最近抄表日期"_s, 90, u"yyyy-mm-dd"_s);
    columns.add(u"zbxh"_s, u"抄表资料|抄表序号"_s, 90);
    columns.add(u"sbxh"_s, u"水表资料|口径"_s, 44);
    columns.add(u"xyrq"_s, u"水表资料|使用时间"_s, 90, u"yyyy-mm-dd"_s);
    columns.add(u"xyqx"_s, u"水表资料|期限"_s, 44);
    columns.add(u"bj"_s, u"备注"_s, 160);
    DBGridEh1->setColumns(columns);
    DBGridEh1->setFrozenColumns(2);

    PopupMenu1->addSeparator();
    Mu_prev = PopupMenu1->addAction(u"打印预览"_s);
    Mu_prev->setObjectName(u"Mu_prev"_s);
    N3 = PopupMenu1->addAction(u"打印"_s);
    N3->setObjectName(u"N3"_s);
    N6 = PopupMenu1->addAction(u"报表修改"_s);
    N6->setObjectName(u"N6"_s);
    connect(Mu_prev, &QAction::triggered, this, [this] { Mu_prevClick(); });
    connect(N3, &QAction::triggered, this, [this] { N3Click(); });
    connect(N6, &QAction::triggered, this, [this] { N6Click(); });
    connect(cmd_printer, &QToolButton::clicked, this, [this] { Mu_prevClick(); });
    resize(1100, 680);
}

void Tdbglfrm::FormCreate()
{
    CustomerLists &lists = customerLists();
    RightCode = u"B010"_s;
    // The register must be bound before the base FormCreate, which reads it through main_dbf.
    main_dbf->setDataSet(readingLists().jmda_db);
    Tbaseform_one1::FormCreate(); // reads the register afresh
    for (DataSet *list : {lists.cbjda, lists.ratesb, lists.gsfs, lists.gslb, lists.yflb, lists.zbbh, lists.sblx,
                          lists.wwflb})
        ReopenDataSet(list);
    // A missing template is passed over quietly here, so the window still opens; prepareReport
    // tries again and tells the operator when something is to be printed.
    if (QFile::exists(Report::templatePath(kTemplate)))
        m_report.loadTemplate(kTemplate);
    UpdateToolbar();
}

void Tdbglfrm::UpdateToolbar()
{
    Tbaseform_one1::UpdateToolbar();
    for (QAction *a : {Mu_prev, N3, N6})
        a->setEnabled(CanPrint);
}

void Tdbglfrm::cmd_newClick()
{
    Tbaseform_one1::cmd_newClick();
    // The editor binds the same jmda_db, so it works on the row this list stands on, in the state
    // the base click left it.
    ShowModalForm(kRegisterEditor);
    UpdateToolbar();
}

void Tdbglfrm::cmd_editClick()
{
    Tbaseform_one1::cmd_editClick();
    ShowModalForm(kRegisterEditor);
    UpdateToolbar();
}

void Tdbglfrm::cmd_seleClick()
{
}

// Opens the editor on the current row without going through cmd_editClick. An inactive or empty
// set has no row to show, so nothing opens.
void Tdbglfrm::DBGridEh1DblClick()
{
    const DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    ShowModalForm(kRegisterEditor);
    UpdateToolbar();
}

bool Tdbglfrm::prepareReport()
{
    // The template is loaded at most once with success: when FormCreate already has it, the load
    // is skipped, and after a failure each print command tries again.
    if (!m_report.hasTemplate() && !m_report.loadTemplate(kTemplate)) {
        showError(this, m_report.errorString());
        return false;
    }
    // Bound anew for every print, so the report follows whatever data set main_dbf holds at that
    // moment.
    m_report.setDataSet(main_dbf->dataSet());
    return true;
}

void Tdbglfrm::Mu_prevClick()
{
    if (prepareReport())
        printDocument(printJobOf(m_report, true), this);
}

void Tdbglfrm::N3Click()
{
    if (prepareReport())
        printDocument(printJobOf(m_report), this);
}

void Tdbglfrm::N6Click()
{
    if (prepareReport())
        m_report.design(this);
}

// --- Tdbeditfrm

Tdbeditfrm::Tdbeditfrm(QWidget *parent)
    : Tbaseform_one2(parent)
{
    setWindowTitle(u"大表用户资料维护"_s);
    // The two boxes inherited from the base are tied to the number and the meter reading; the
    // remaining boxes are created here.
    new_->setDataField(u"code"_s);
    edit->setDataField(u"byxzds"_s);
    FormBuilder &b = editors();
    b.setLabelPrefix(u"lbl_"_s).setColumns(2);
    b.place(u"用户编号"_s, new_);
    b.place(u"水表底度"_s, edit);
    hm = b.add<DbEdit>(u"hm"_s, u"户名"_s);
    // Name and reading sequence come from the customer archive through lookUpCustomer, so they are
    // shown but not typed.
    hm->setEnabled(false);
    cbrq = b.add<DbDateEdit>(u"cbrq"_s, u"上抄日期"_s);
    zbxh = b.add<DbEdit>(u"zbxh"_s, u"抄表序号"_s);
    zbxh->setEnabled(false);
    sysl = b.add<DbNumberEdit>(u"sysl"_s, u"上抄用水量"_s);
    rysl = b.add<DbNumberEdit>(u"rysl"_s, u"上日均水量"_s);
    whenLeaving(this, new_, [this] { codeExit(); });
}

void Tdbeditfrm::FormCreate()
{
    // Data set, right, table and key are all in place before the base FormCreate, which does the
    // common set-up of an editor.
    main_dbf->setDataSet(readingLists().jmda_db);
    RightCode = u"B020"_s;
    TableName = u"jmda_db"_s;
    KeyFieldName = u"code"_s;
    Tbaseform_one2::FormCreate();
}

// Fills the number, reads the customer's jmda row and copies its columns into the register row.
// With tell false only the "not found" message is left out; a failed statement is still reported
// by firstRow. When the customer is not found, the filled number is already in the row while the
// other columns keep their earlier values, so a false result must stop a save.
bool Tdbeditfrm::lookUpCustomer(bool tell)
{
    DataSet *ds = main_dbf->dataSet();
    const QString code = CodeZeroPad(new_->text(), dataform().syscscodelen(), true);
    // Written only when the filled number differs, so an unchanged row does not get a needless
    // field change.
    if (code != ds->value(u"code"_s).toString())
        ds->setValue(u"code"_s, code);
    bool failed = false;
    const QVariantMap row = firstRow(u"select * from jmda where code = :code"_s, {{u"code"_s, code}}, this, &failed);
    if (failed)
        return false;
    if (row.isEmpty()) {
        if (tell)
            ShowInfo(u"此编号的用户档案资料不存在！"_s, this);
        focusBack(new_);
        return false;
    }
    // Every listed column is overwritten, also with an empty value, so nothing of a previously
    // entered customer remains after the number is changed.
    for (const QString &column : kArchiveColumns)
        setIfPresent(ds, column, row.value(column));
    return true;
}

void Tdbeditfrm::codeExit()
{
    DataSet *ds = main_dbf->dataSet();
    // Leaving an empty box, or one on a row that is only viewed, does nothing; otherwise the clerk
    // could not leave the box without a message.
    if (!ds || !ds->isEditing() || new_->text().trimmed().isEmpty())
        return;
    // The typed text goes into the field first, because lookUpCustomer compares the filled number
    // with the field's value.
    new_->commit();
    lookUpCustomer(true);
}

void Tdbeditfrm::cmd_saveClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds)
        return;
    // Only a row being added or changed is checked; in other states the click goes straight to the
    // base.
    if (ds->isEditing()) {
        new_->commit();
        if (new_->text().trimmed().isEmpty()) {
            ShowInfo(u"用户编号不能为空！"_s, this);
            focusBack(new_);
            return;
        }
        // A number that is not a customer is never registered, even when the box was not left.
        if (!lookUpCustomer(true))
            return;
    }
    Tbaseform_one2::cmd_saveClick();
}

// --- Tdbcbglfrm

Tdbcbglfrm::Tdbcbglfrm(QWidget *parent)
    : Tbaseform_one1(parent)
{
    setWindowTitle(u"大表抄表数据管理"_s);
    CustomerLists &lists = customerLists();

    // The set starts with a statement for no readings; getdaClick later gives it the real search.
    // The list window owns it, so the editor can use it only while this window exists.
    cb_db = new DataSet(emptyReadingsSql(), this);
    cb_db->setObjectName(u"cb_db"_s);
    cb_db->setUpdateTable(u"cb_db"_s);
    // No roll-over here: a lower current reading shows as a negative volume. A reading not typed yet
    // gives no volume (not the whole previous reading as a negative one, which would linger in the
    // daily average once the dates meet).
    const auto volume = [](Field &f) {
        DataSet &ds = *f.dataSet();
        const Field &previous = ds.fieldByName(u"syxzds"_s);
        const Field &current = ds.fieldByName(u"byxzds"_s);
        if (previous.isNull() || current.isNull())
            return;
        // For example, a previous reading of 1200 and a current one of 1350 give a volume of 150.
        // Setting sysl in turn runs the daily handler below, because sysl is one of its fields.
        ds.setValue(u"sysl"_s, readingDifference(previous.asLargeInt(), current.asLargeInt()));
    };
    const auto daily = [](Field &f) {
        DataSet &ds = *f.dataSet();
        if (ds.fieldByName(u"sysl"_s).isNull())
            return;
        const std::optional<qint64> average = dailyVolume(ds.fieldByName(u"sysl"_s).asLargeInt(),
                                                          fieldDate(&ds, u"scbrq"_s), fieldDate(&ds, u"cbrq"_s));
        // Without an average, as dailyVolume may return none for the dates given, rysl keeps the
        // value it had.
        if (average)
            ds.setValue(u"rysl"_s, *average);
    };
    // Both readings feed the volume, and the volume and both dates feed the average. Nothing here
    // listens to rysl, so the chain ends there and cannot run in a circle.
    cb_db->onFieldChange(u"syxzds"_s, volume);
    cb_db->onFieldChange(u"byxzds"_s, volume);
    for (const QString &field : {u"cbrq"_s, u"scbrq"_s, u"sysl"_s})
        cb_db->onFieldChange(field, daily);
    cb_db->setOnNewRecord([](DataSet &ds) { ds.setValue(u"cbrq"_s, QDateTime(Clock::today(), QTime(0, 0))); });

    // --- the side panel
    auto *side = new QWidget(this);
    side->setObjectName(u"Panel_criteria"_s);
    side->setFixedWidth(250);
    FormBuilder panel(side);
    panel.layout()->setContentsMargins(4, 4, 4, 4);
    FormBuilder g = panel.group(u"GroupBox1"_s, u"查询范围"_s, 1);
    GroupBox1 = g.groupBox();
    g.layout()->setVerticalSpacing(4);
    // Large-meter windows fill customer numbers whatever the office's fill setting says.
    m_criteria = new CriteriaPanel(this);
    m_criteria->setCodeFill(CriteriaPanel::CodeFill::Always);
    const auto placeRange = [&g](const CriteriaPanel::Range &range, const QString &caption) {
        for (QLineEdit *box : {range.from, range.to})
            box->setMaxLength(10);
        g.placeWhole(g.label(caption));
        g.placeWhole(g.cell({g.label(u"从"_s), range.from, g.label(u"到"_s), range.to}, -1));
    };
    const CriteriaPanel::Range sequences = m_criteria->makeSequenceRange(g);
    zbxh1 = sequences.from;
    zbxh2 = sequences.to;
    placeRange(sequences, u"抄表编号"_s);
    const CriteriaPanel::Range codes = m_criteria->makeCodeRange(g);
    code1 = codes.from;
    code2 = codes.to;
    placeRange(codes, u"用户编号"_s);
    const CriteriaPanel::Dates readingDates = m_criteria->makeDateRange(g, u"CheckBox1"_s, u"抄表日期查询"_s);
    CheckBox1 = readingDates.tick;
    rq1 = readingDates.from;
    rq2 = readingDates.to;
    // Ticked from the start, so the first search made by FormCreate is limited by date instead of
    // reading every record.
    CheckBox1->setChecked(true);
    g.placeWhole(CheckBox1);
    g.placeWhole(g.cell({g.label(u"从"_s), rq1}, -1));
    g.placeWhole(g.cell({g.label(u"到"_s), rq2}, -1));
    CheckBox2 = g.makeCheck<QCheckBox>(u"CheckBox2"_s, u"抄表册号"_s);
    zbxh = g.makeLookup(u"zbxh"_s, lists.cbjda, u"bh"_s, u"name"_s);
    // The panel is told which tick box belongs to the lookup, as it is for the meter size below.
    m_criteria->addLookup(zbxh, CheckBox2);
    g.placeWhole(CheckBox2);
    g.placeWhole(zbxh);
    cxCheckBox2 = g.makeCheck<QCheckBox>(u"cxCheckBox2"_s, u"水表口经"_s);
    sbKJ = g.makeLookup(u"sbKJ"_s, lists.ratesb, u"sbxh"_s, u"sbxh"_s);
    m_criteria->addLookup(sbKJ, cxCheckBox2);
    g.placeWhole(cxCheckBox2);
    g.placeWhole(sbKJ);
    getda = g.make<QPushButton>(u"getda"_s);
    getda->setText(u" 查找数据"_s);
    getda->setIcon(cmd_find->icon());
    getda->setMinimumHeight(30);
    g.placeWhole(getda);
    panel.addStretch();

    auto *body = new QWidget(this);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // The new body must take Panel1's place while Panel1 is still in that layout; only then can
    // Panel1 move into the row beside the side panel. In the other order replaceWidget would no
    // longer find it.
    bodyLayout()->replaceWidget(Panel1, body);
    row->addWidget(side);
    row->addWidget(Panel1, 1);

    GridColumns columns;
    columns.add(u"code"_s, u"用户编号"_s, 80);
    columns.add(u"zbxh"_s, u"抄表序号"_s, 90);
    columns.add(u"hm"_s, u"户名"_s, 150);
    columns.add(u"cbrq"_s, u"抄表日期"_s, 90, u"yyyy-mm-dd"_s);
    columns.add(u"syxzds"_s, u"上次行度"_s, 70);
    columns.add(u"byxzds"_s, u"本次行度"_s, 70);
    columns.add(u"sysl"_s, u"用水量"_s, 64);
    columns.add(u"rysl"_s, u"日均水量"_s, 64);
    columns.add(u"scbrq"_s, u"上抄日期"_s, 90, u"yyyy-mm-dd"_s);
    columns.add(u"srysl"_s, u"上日均水量"_s, 70);
    columns.add(u"sbxh"_s, u"口径"_s, 44);
    DBGridEh1->setColumns(columns);
    DBGridEh1->setFrozenColumns(2);

    connect(getda, &QPushButton::clicked, this, [this] { getdaClick(); });
    resize(1100, 680);
}

void Tdbcbglfrm::FormCreate()
{
    CustomerLists &lists = customerLists();
    RightCode = u"B010"_s;
    main_dbf->setDataSet(cb_db);
    Tbaseform_one1::FormCreate();
    // The lists behind the lookups are read before the panel is opened and before the book list is
    // asked for its current row below.
    for (DataSet *list : {lists.cbjda, lists.ratesb, lists.cbyk})
        ReopenDataSet(list);
    m_criteria->open();
    // The last week's readings, as the list opens.
    rq1->setDate(Clock::today().addDays(-6));
    // The book box starts on the book list's current row, or empty when the list is closed or has
    // no rows. It is only a suggestion: criteria() passes the book on just when CheckBox2 is
    // ticked.
    const QVariant current = lists.cbjda->isActive() && !lists.cbjda->isEmpty() ? lists.cbjda->value(u"bh"_s) : QVariant();
    zbxh->setKeyValue(current);
    // Comes last, since the search reads the dates and boxes set above.
    getdaClick();
}

LargeMeterReadingSearch Tdbcbglfrm::criteria() const
{
    const SearchCriteria c = m_criteria->value();
    LargeMeterReadingSearch s;
    s.code1 = c.code1;
    s.code2 = c.code2;
    s.codelen = dataform().syscscodelen();
    s.zbxh1 = c.zbxh1;
    s.zbxh2 = c.zbxh2;
    if (CheckBox2->isChecked())
        s.book = c.key(u"zbxh"_s);
    // The date limit applies when the panel reports a first date; the two dates themselves are
    // passed along either way.
    s.byDate = c.date1.has_value();
    s.rq1 = rq1->date();
    s.rq2 = rq2->date();
    s.sbxh = c.key(u"sbKJ"_s);
    return s;
}

void Tdbcbglfrm::getdaClick()
{
    // The boxes show the numbers as searched: filled, and an empty upper bound taking the lower one.
    m_criteria->fill();
    // Runs after fill(), so the upper bound takes the filled form of the lower number. One number
    // typed in the first box thus becomes a range from that number to itself.
    if (code2->text().isEmpty())
        code2->setText(code1->text());
    if (zbxh2->text().isEmpty())
        zbxh2->setText(zbxh1->text());
    Database *db = dataform().ADOConnection1();
    if (!db)
        return;
    // The boxes must be final by now, because criteria() reads them as they stand.
    const SqlStatement st = largeMeterReadingSearchStatement(criteria(), db->dialect());
    SearchWithBusyWindow(cb_db, st.sql, st.params, u"数据读取失败，请检查原因！"_s, this);
    UpdateToolbar();
}

void Tdbcbglfrm::cmd_newClick()
{
    Tbaseform_one1::cmd_newClick();
    ShowModalForm(kReadingEditor);
    UpdateToolbar();
}

void Tdbcbglfrm::cmd_editClick()
{
    Tbaseform_one1::cmd_editClick();
    ShowModalForm(kReadingEditor);
    UpdateToolbar();
}

void Tdbcbglfrm::DBGridEh1DblClick()
{
    const DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    // As in the register list, a double click opens the editor without first calling
    // cmd_editClick.
    ShowModalForm(kReadingEditor);
    UpdateToolbar();
}

// --- Tdbcbeditfrm

Tdbcbeditfrm::Tdbcbeditfrm(QWidget *parent)
    : Tbaseform_one2(parent)
{
    setWindowTitle(u"大表用户资料维护"_s);
    new_->setDataField(u"code"_s);
    edit->setDataField(u"byxzds"_s);
    FormBuilder &b = editors();
    b.setLabelPrefix(u"lbl_"_s).setColumns(2).setLookupWidth(110);
    b.place(u"用户编号"_s, new_);
    syxzds = b.add<DbNumberEdit>(u"syxzds"_s, u"上次行度"_s);
    hm = b.add<DbEdit>(u"hm"_s, u"户名"_s);
    hm->setEnabled(false);
    cbrq = b.add<DbDateEdit>(u"cbrq"_s, u"抄表日期"_s);
    zbxh = b.add<DbEdit>(u"zbxh"_s, u"抄表序号"_s);
    zbxh->setEnabled(false);
    b.place(u"本次行度"_s, edit);
    sysl = b.add<DbNumberEdit>(u"sysl"_s, u"实用水量"_s);
    sbxh = b.add<DbEdit>(u"sbxh"_s, u"水表口径"_s);
    sbxh->setEnabled(false);
    rysl = b.add<DbNumberEdit>(u"rysl"_s, u"日均用水量"_s);
    // Not typed: the list window's daily handler writes it whenever the volume or one of the dates
    // changes.
    rysl->setEnabled(false);
    scbrq = b.add<DbDateEdit>(u"scbrq"_s, u"上抄日期"_s);
    cby = b.lookup(u"cby"_s, u"抄表员"_s, customerLists().cbyk, u"bh"_s, u"name"_s);
    srysl = b.add<DbNumberEdit>(u"srysl"_s, u"上日均水量"_s);
    // Enter walks the boxes the clerk types, in the order a reading is read off the meter.
    const QList<QWidget *> order{new_, syxzds, cbrq, edit, sysl, scbrq, cby, srysl, cmd_save};
    // Links each box to the one before it, so nine widgets make eight pairs. The disabled boxes
    // are not in the list, as they cannot take the focus.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    whenLeaving(this, new_, [this] { codeExit(); });
}

// Binds the editor to the readings list's own data set. When that window is not open the data set
// is null, which codeExit and cmd_saveClick test before using it.
void Tdbcbeditfrm::FormCreate()
{
    auto *list = WindowRegistry::instance().windowAs<Tdbcbglfrm>(u"Tdbcbglfrm"_s);
    main_dbf->setDataSet(list ? list->cb_db : nullptr);
    RightCode = u"B020"_s;
    Tbaseform_one2::FormCreate();
    // The readers' list is normally read by the list window already, so it is read here only if it
    // is closed.
    if (!customerLists().cbyk->isActive())
        ReopenDataSet(customerLists().cbyk);
}

// Fills the number and turns the register's latest reading into the new row's previous one. A
// register reading of 1200 with a daily average of 5 becomes syxzds 1200 and srysl 5, and its date
// becomes scbrq. These writes also run the volume and average handlers. False means the statement
// failed or the number is not in the register.
bool Tdbcbeditfrm::lookUpRegister(bool tell)
{
    DataSet *ds = main_dbf->dataSet();
    const QString code = CodeZeroPad(new_->text(), dataform().syscscodelen(), true);
    if (code != ds->value(u"code"_s).toString())
        ds->setValue(u"code"_s, code);
    bool failed = false;
    const QVariantMap r = firstRow(largeMeterRegisterRowSql(), {{u"code"_s, code}}, this, &failed);
    if (failed)
        return false;
    if (r.isEmpty()) {
        if (tell)
            ShowInfo(u"此编号的用户档案资料不存在！"_s, this);
        focusBack(new_);
        return false;
    }
    const QDate registerDate = dateOf(r.value(u"cbrq"_s));
    ds->setValue(u"hm"_s, r.value(u"hm"_s));
    ds->setValue(u"zbxh"_s, r.value(u"zbxh"_s));
    // A register row without a date gives an empty previous date rather than an invalid one; a
    // real date is stored at midnight, like the default reading date.
    ds->setValue(u"scbrq"_s, registerDate.isValid() ? QVariant(QDateTime(registerDate, QTime(0, 0))) : QVariant());
    ds->setValue(u"srysl"_s, r.value(u"rysl"_s));
    ds->setValue(u"syxzds"_s, r.value(u"byxzds"_s));
    ds->setValue(u"sbxh"_s, r.value(u"sbxh"_s));
    return true;
}

void Tdbcbeditfrm::codeExit()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isEditing() || new_->text().trimmed().isEmpty())
        return;
    new_->commit();
    lookUpRegister(true);
}

void Tdbcbeditfrm::cmd_saveClick()
{
    DataSet *ds = main_dbf->dataSet();
    // With nothing being edited there is no reading to check and the register must not move, so
    // the base handles the click alone.
    if (!ds || !ds->isEditing()) {
        Tbaseform_one2::cmd_saveClick();
        return;
    }
    new_->commit();
    const QString code = CodeZeroPad(new_->text(), dataform().syscscodelen(), true);
    if (code.isEmpty()) {
        ShowInfo(u"用户编号不能为空！"_s, this);
        focusBack(new_);
        return;
    }
    // The register is looked up only when filling changes the number. Doing it on every save would
    // replace the previous reading, date and average in the row, including typed corrections and
    // those of an older reading being changed.
    if (code != ds->value(u"code"_s).toString() && !lookUpRegister(true))
        return;
    // Covers the number that was not looked up just above. A failed statement also gives an empty
    // row here, so the save stops in that case too.
    if (firstRow(u"select code from jmda_db where code = :code"_s, {{u"code"_s, code}}, this).isEmpty()) {
        ShowInfo(u"此编号的用户档案资料不存在！"_s, this);
        focusBack(new_);
        return;
    }
    // The reading's own database comes first, so that the post and the register move go through
    // one connection and the transaction covers both.
    Database *db = ds->database() ? ds->database() : dataform().ADOConnection1();
    if (!db)
        return;
    // The register moves first, in the same transaction as the reading: when the reading cannot be
    // posted, the register is as it was, and the typed row stays in the editor.
    Transaction tx(db);
    if (!tx.isActive()) {
        reportSaveFailure(db->error().text);
        return;
    }
    const QDate day = fieldDate(ds, u"cbrq"_s);
    // A reading without a date skips the register move but still goes on to the base save.
    if (day.isValid()) {
        QString error;
        const RegisterMove move{code, day, ds->value(u"byxzds"_s), ds->value(u"sysl"_s), ds->value(u"rysl"_s), {}};
        if (!moveRegisterForward(*db, move, nullptr, &error)) {
            tx.rollback();
            reportSaveFailure(error);
            return;
        }
    }
    Tbaseform_one2::cmd_saveClick();
    // The base save returns no result, so the state of the data set tells the outcome: a row still
    // being edited was not posted.
    if (ds->isEditing()) {
        tx.rollback(); // the post was refused and told; the register stays as it was
        return;
    }
    // By now the data set has left editing and shows the row as saved. After a failed commit it is
    // read again so that the list shows what the database really holds.
    if (!tx.commit()) {
        reportSaveFailure(db->error().text);
        ReopenDataSet(ds);
        return;
    }
    // The register list shows the register as it now stands when it is open.
    if (DataSet *reg = readingLists().jmda_db; reg && reg->isActive())
        ReopenDataSet(reg);
}

} // namespace tapbill
