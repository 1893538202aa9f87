/*
 * Lists, generates, edits and batch-enters master-meter readings, with the three windows working
 * on one data set that the list window owns. Hooks on that data set fill in the operator, the
 * previous reading, the reader and the volume, so the rules hold for whichever window changes a
 * row. The editor stores a reading and moves its meter forward in one transaction. The batch
 * window posts row by row and brings the meters up to date only when it closes, for the month it
 * took from the list when it opened.
 */
#include "reading/mastermeter/mastermeterreadings.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/session/session.h"
#include "core/windows/busyopen.h"
#include "core/windows/windowregistry.h"
#include "customers/refdata/refdata_windows.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/dialect.h"
#include "platform/widgets/commandbutton.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"
#include "reading/mastermeter/mastermeter_service.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

const QString kList = u"Tzbcbglfrm"_s;
const QString kEditor = u"Tzbcbeditfrm"_s;
const QString kBatch = u"Tzbcbplfrm"_s;
const QString kTitle = u"提示信息"_s;

// The month always shows two digits, as the office writes it ("03").
class MonthSpinBox : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

protected:
    QString textFromValue(int value) const override { return u"%1"_s.arg(value, 2, 10, QChar(u'0')); }
};

// A date box that may be empty: its lowest date shows blank.
void makeClearable(QDateEdit *date)
{
    date->setCalendarPopup(true);
    date->setDisplayFormat(u"yyyy-MM-dd"_s);
    date->setMinimumDate(QDate(1800, 1, 1));
    // Qt shows this text whenever the date equals the minimum. It has to be a space, since an
    // empty text turns the feature off. As a result 1800-01-01 cannot be told from a blank box.
    date->setSpecialValueText(u" "_s);
}

// Meant for a box set up by makeClearable: blank is stored there as the minimum date, not as a
// null or invalid one, so isNull() would not detect it.
bool isEmptyDate(const QDateEdit *date)
{
    return date->date() == date->minimumDate();
}

// Callers test the result for null, as the list may not be open.
Tzbcbglfrm *listWindow()
{
    return WindowRegistry::instance().windowAs<Tzbcbglfrm>(kList);
}

// The period of the row a new reading starts from (0 and 0 when there is none).
std::pair<int, int> periodOfCurrentRow(const DataSet *ds)
{
    // A row still being edited is passed over, since its period may be half typed. A stored row
    // without a year or month also gives 0 for that part.
    if (!ds->isActive() || ds->isEmpty() || ds->isEditing())
        return {0, 0};
    return {ds->value(u"cyear"_s).toInt(), ds->value(u"cmonth"_s).toInt()};
}

// A new reading belongs to the month of the row it started from, or to this month; it is dated today.
void presetNewReading(DataSet *ds, std::pair<int, int> period)
{
    // If no insert took place, the current row is an existing reading, whose month and date must
    // not be overwritten.
    if (ds->state() != DataSet::State::Insert)
        return;
    const QDate today = Clock::today();
    // Year and month fall back separately: a starting row with year 2023 and no month gives 2023
    // with today's month.
    ds->setValue(u"cyear"_s, period.first != 0 ? period.first : today.year());
    ds->setValue(u"cmonth"_s, period.second != 0 ? period.second : today.month());
    ds->setValue(u"cbrq"_s, today);
}

Money moneyOf(const DataSet &ds, const QString &field)
{
    return Money::fromVariant(ds.value(field));
}

} // namespace

// --- Tzbcbglfrm ------------------------------------------------------------------------------------

Tzbcbglfrm::Tzbcbglfrm(QWidget *parent)
    : Tbaseform_one1(parent)
{
    setWindowTitle(u"总表抄表数据管理"_s);

    // The condition is never true, so the data set starts without rows until getdaClick gives it a
    // real query.
    zbcbjl = new DataSet(u"select * from zbcbjl where 1 = 0"_s, this);
    zbcbjl->setObjectName(u"zbcbjl"_s);
    // The name is not a column of zbcbjl: it is looked up in zbzl, where zbbh equals the row's bh,
    // and shows zbmc.
    zbcbjl->addLookupField(u"name"_s, u"bh"_s, customerLists().zbzl, u"zbbh"_s, u"zbmc"_s);
    zbcbjl->setOnNewRecord([this](DataSet &ds) { zbcbjlNewRecord(ds); });
    zbcbjl->onFieldChange(u"bh"_s, [this](Field &f) { zbcbjlbhChange(*f.dataSet()); });
    // Both readings share one hook, because a change to either alters the volume.
    zbcbjl->onFieldChange(u"syxzds"_s, [this](Field &f) { zbcbjlsyxzdsChange(*f.dataSet()); });
    zbcbjl->onFieldChange(u"byxzds"_s, [this](Field &f) { zbcbjlsyxzdsChange(*f.dataSet()); });

    // --- the side panel 查询范围
    auto *side = new QWidget(this);
    side->setObjectName(u"Panel_side"_s);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(4, 4, 4, 4);
    GroupBox1 = new QGroupBox(u"查询范围"_s, side);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    FormBuilder range(GroupBox1);
    range.setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    code1 = range.make<QLineEdit>(u"code1"_s);
    code2 = range.make<QLineEdit>(u"code2"_s);
    range.addWide(range.label(u"总表编号:从"_s, u"lbl_code1"_s, code1));
    range.addWide(code1);
    range.addWide(range.label(u"到"_s, u"lbl_code2"_s, code2));
    range.addWide(code2);
    cxCheckBox2 = range.makeCheck<QCheckBox>(u"cxCheckBox2"_s, u"抄表日期：从"_s);
    range.addWide(cxCheckBox2);
    rq1 = range.make<QDateEdit>(u"rq1"_s);
    rq2 = range.make<QDateEdit>(u"rq2"_s);
    for (QDateEdit *d : {rq1, rq2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(u"yyyy-MM-dd"_s);
    }
    range.addWide(rq1);
    range.addWide(range.label(u"到"_s, u"lbl_rq2"_s, rq2));
    range.addWide(rq2);
    cxCheckBox1 = range.makeCheck<QCheckBox>(u"cxCheckBox1"_s, u"所属"_s);
    cxCheckBox1->setChecked(true);
    cyear = range.make<QSpinBox>(u"cyear"_s);
    cyear->setRange(1999, 2050);
    cmonth = new MonthSpinBox(GroupBox1);
    cmonth->setObjectName(u"cmonth"_s);
    cmonth->setRange(1, 12);
    range.addWide(range.cell({cxCheckBox1, cyear, range.label(u"年"_s), cmonth, range.label(u"月"_s)}, -1));
    getda = range.make<QPushButton>(u"getda"_s);
    getda->setText(u" 查找数据"_s);
    getda->setIcon(cmd_find->icon());
    range.addWide(getda);
    SpeedButton2 = range.make<QPushButton>(u"SpeedButton2"_s);
    SpeedButton2->setText(u"批量抄表"_s);
    range.addWide(SpeedButton2);
    sideLayout->addWidget(GroupBox1);

    GroupBox2 = new QGroupBox(u"生成抄表数据"_s, side);
    GroupBox2->setObjectName(u"GroupBox2"_s);
    FormBuilder generate(GroupBox2);
    generate.setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cbrq = generate.make<QDateEdit>(u"cbrq"_s);
    makeClearable(cbrq);
    generate.addWide(generate.label(u"抄表日期"_s, u"lbl_cbrq"_s, cbrq));
    generate.addWide(cbrq);
    SpeedButton1 = generate.make<QPushButton>(u"SpeedButton1"_s);
    SpeedButton1->setText(u"生成资料"_s);
    generate.addWide(SpeedButton1);
    sideLayout->addWidget(GroupBox2);
    sideLayout->addStretch(1);
    side->setFixedWidth(190);

    // The grid beside the panel.
    auto *body = new QWidget(this);
    auto *bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    // The container has to take the place of Panel1 before Panel1 joins bodyRow. Adding it to
    // bodyRow first would take it out of this layout, and replaceWidget would no longer find it.
    bodyLayout()->replaceWidget(Panel1, body);
    bodyRow->addWidget(side);
    bodyRow->addWidget(Panel1, 1);

    GridColumns columns;
    columns.add(u"cyear"_s, u"年份"_s, 50);
    columns.add(u"cmonth"_s, u"月份"_s, 40);
    columns.add(u"bh"_s, u"编号"_s, 64);
    columns.add(u"name"_s, u"名称"_s, 140);
    columns.add(u"syxzds"_s, u"上月行度"_s, 76);
    columns.add(u"byxzds"_s, u"本月行度"_s, 76);
    columns.add(u"sysl"_s, u"实用度数"_s, 76);
    columns.add(u"cbrq"_s, u"抄表日期"_s, 86, u"yyyy-mm-dd"_s);
    columns.add(u"cby"_s, u"抄表员"_s, 70);
    columns.add(u"czy"_s, u"操作员"_s, 70);
    columns.add(u"bz"_s, u"备注"_s, 200);
    DBGridEh1->setColumns(columns);

    for (QLineEdit *box : {code1, code2})
        box->installEventFilter(this);
    connect(getda, &QPushButton::clicked, this, [this] { getdaClick(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    resize(1000, 640);
}

QString Tzbcbglfrm::yearText() const
{
    return QString::number(cyear->value());
}

// Gives March as "03", while getdaClick binds the plain number 3 to its query.
QString Tzbcbglfrm::monthText() const
{
    return u"%1"_s.arg(cmonth->value(), 2, 10, QChar(u'0'));
}

void Tzbcbglfrm::FormCreate()
{
    const QDate today = Clock::today();
    cyear->setValue(today.year());
    cmonth->setValue(today.month());
    // A code length of 0 or less leaves the boxes at their default limit.
    if (const int codelen = dataform().syscscodelen(); codelen > 0) {
        code1->setMaxLength(codelen);
        code2->setMaxLength(codelen);
    }
    rq1->setDate(today.addDays(-30));
    rq2->setDate(today);
    cbrq->setDate(today);
    RightCode = u"D110"_s;
    main_dbf->setDataSet(nullptr);
    Tbaseform_one1::FormCreate();
    // Meters and readers are loaded before the readings, so the name lookup has its rows when
    // getdaClick brings in the list.
    ReopenDataSet(customerLists().zbzl);
    ReopenDataSet(customerLists().cbyk);
    main_dbf->setDataSet(zbcbjl);
    // The first search is limited to the current month, because the constructor ticks cxCheckBox1
    // and the month boxes were set to today above.
    getdaClick();
}

// Each condition that applies adds its text and its parameters together; the opening 1 = 1 lets
// every one of them begin with "and". What the user typed goes in as bound values, not as part of
// the SQL.
void Tzbcbglfrm::getdaClick()
{
    Database *db = Database::current();
    if (!db)
        return;
    QString first = code1->text().trimmed();
    QString last = code2->text().trimmed();
    // One number alone is the whole range.
    if (first.isEmpty() != last.isEmpty()) {
        // The filled box is copied to the empty one, because the query takes both bounds or
        // neither. With 000123 in code2 alone, the search runs from 000123 to 000123, and both
        // boxes show it.
        if (first.isEmpty())
            first = last;
        else
            last = first;
        code1->setText(first);
        code2->setText(last);
    }
    QString sql = u"select * from zbcbjl where 1 = 1"_s;
    QVariantMap params;
    if (!first.isEmpty()) {
        sql += u" and bh >= :code1 and bh <= :code2"_s;
        params.insert(u"code1"_s, first);
        params.insert(u"code2"_s, last);
    }
    if (cxCheckBox2->isChecked()) {
        // Whole days: a reading taken in the course of the last day counts.
        sql += u" and cbrq >= :rq1 and cbrq < :rq2"_s;
        params.insert(u"rq1"_s, rq1->date());
        // For a last day of 2024-03-31 the bound is 2024-04-01, itself left out, so a reading of
        // the 31st at 15:00 is found.
        params.insert(u"rq2"_s, rq2->date().addDays(1));
    }
    if (cxCheckBox1->isChecked()) {
        sql += u" and cyear = :cyear and cmonth = :cmonth"_s;
        params.insert(u"cyear"_s, cyear->value());
        params.insert(u"cmonth"_s, cmonth->value());
    }
    // Listed and exported in this order, a reading without a period or meter first.
    sql += u" order by "_s + db->dialect().orderByNullsLowest({u"cyear"_s, u"cmonth"_s, u"bh"_s});
    // The search replaces the rows, so a row still being edited is dropped first, without asking.
    if (zbcbjl->isEditing())
        zbcbjl->cancel();
    SearchWithBusyWindow(zbcbjl, sql, params, u"数据读取失败，请检查原因！"_s, this);
    UpdateToolbar();
}

void Tzbcbglfrm::zbcbjlNewRecord(DataSet &ds)
{
    // Runs as the row is created; a later change to the reading does not pass through here, so czy
    // keeps its value.
    ds.setValue(u"czy"_s, OperatorName);
}

// Recomputes the volume as this reading less the previous one. With syxzds 150 and byxzds 120,
// sysl becomes -30.
void Tzbcbglfrm::zbcbjlsyxzdsChange(DataSet &ds)
{
    // No roll-over: a lower reading gives a negative volume.
    ds.setValue(u"sysl"_s, QVariant::fromValue(moneyOf(ds, u"byxzds"_s) - moneyOf(ds, u"syxzds"_s)));
}

// Takes over the previous reading and the reader from the newest saved reading of the chosen
// meter. Newest means by reading date; the period of the row being entered plays no part.
void Tzbcbglfrm::zbcbjlbhChange(DataSet &ds)
{
    const QString number = ds.value(u"bh"_s).toString().trimmed();
    if (number.isEmpty())
        return;
    DataSet *meters = customerLists().zbzl;
    // An unknown number is reported but not reset: the field keeps it, and syxzds and cby stay as
    // they were.
    if (meters->findRow(u"zbbh"_s, {number}) < 0) {
        ShowInfo(u"无此编号的总表资料！"_s, this);
        // The hook belongs to the data set and can fire without the editor, so the focus moves
        // only if that window is found.
        if (auto *editor = WindowRegistry::instance().windowAs<Tzbcbeditfrm>(kEditor))
            editor->new_->setFocus();
        return;
    }
    Database *db = ds.database();
    if (!db)
        return;
    LatestMasterReading latest;
    QString error;
    if (!latestMasterReading(*db, number, &latest, &error)) {
        ReportFailed(u"数据读取失败，请检查原因！"_s, error, this);
        return;
    }
    // A meter without a dated reading starts from 0, so a first byxzds of 57 gives a volume of 57.
    ds.setValue(u"syxzds"_s, latest.found && latest.byxzds.isValid() ? latest.byxzds : QVariant(0));
    // With no earlier reading latest.cby is empty, which clears a reader left from a meter chosen
    // before.
    ds.setValue(u"cby"_s, latest.cby);
}

void Tzbcbglfrm::cmd_newClick()
{
    // The period is taken before the base class inserts, because afterwards the current row is the
    // new one and the old month is out of reach.
    const std::pair<int, int> period = periodOfCurrentRow(zbcbjl);
    Tbaseform_one1::cmd_newClick();
    presetNewReading(zbcbjl, period);
    // The editor works on the row just inserted here and either stores it or cancels it on
    // closing, so the toolbar is refreshed after it returns.
    ShowModalForm(kEditor);
    UpdateToolbar();
}

void Tzbcbglfrm::cmd_editClick()
{
    Tbaseform_one1::cmd_editClick();
    ShowModalForm(kEditor);
    UpdateToolbar();
}

void Tzbcbglfrm::DBGridEh1DblClick()
{
    // Unlike cmd_editClick, a double click only opens the editor on the current row and does not
    // itself start an edit.
    if (!zbcbjl->isActive() || zbcbjl->isEmpty())
        return;
    ShowModalForm(kEditor);
    UpdateToolbar();
}

void Tzbcbglfrm::cmd_deleteClick()
{
    Tbaseform_one1::cmd_deleteClick();
    UpdateToolbar();
}

bool Tzbcbglfrm::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on a number box is consumed here, so the box does not also select the word
    // under the mouse. Other events take their normal way.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == code1) {
            code1DblClick();
            return true;
        }
        if (watched == code2) {
            code2DblClick();
            return true;
        }
    }
    return Tbaseform_one1::eventFilter(watched, event);
}

void Tzbcbglfrm::pickInto(QLineEdit *box)
{
    const QString chosen = pickMasterMeter();
    // A null string means that nothing was chosen and leaves the box alone; an empty but non-null
    // one would be written to it.
    if (!chosen.isNull())
        box->setText(chosen);
}

void Tzbcbglfrm::code1DblClick()
{
    pickInto(code1);
}

void Tzbcbglfrm::code2DblClick()
{
    pickInto(code2);
}

// Has the procedure crea_zbcb generate the readings of the month in the search boxes, whether or
// not cxCheckBox1 is ticked. The date comes from cbrq, which may be blank and is therefore checked
// first.
void Tzbcbglfrm::SpeedButton1Click()
{
    if (isEmptyDate(cbrq)) {
        ShowInfo(u"请输入抄表日期！"_s, this);
        cbrq->setFocus();
        return;
    }
    if (!askYesNo(this, u"是否生成"_s + yearText() + u"年"_s + monthText() + u"月总表的抄表资料；确认吗?"_s, kTitle))
        return;
    ProcParams params;
    params.set(u"cyear"_s, yearText());
    params.set(u"cmonth"_s, monthText());
    params.set(u"cbrq"_s, cbrq->date());
    params.set(u"jbr"_s, OperatorName);
    QString error;
    const BusyOutcome outcome = RunProcedureWithBusyWindow(nullptr, u"crea_zbcb"_s, params, this, nullptr, &error);
    // A cancelled run ends without a message and without a new search; only a failed one is
    // reported.
    if (outcome == BusyOutcome::Cancelled)
        return;
    if (outcome == BusyOutcome::Failed) {
        ReportFailed(u"总表抄表资料生成失败，请检查原因！"_s, error, this);
        return;
    }
    ShowInfo(u"资料生成完毕！"_s, this);
    // The search runs again with the conditions as they stand, so generated rows outside the
    // number or date range do not show.
    getdaClick();
}

void Tzbcbglfrm::SpeedButton2Click()
{
    if (!zbcbjl->isActive())
        return;
    ShowModalForm(kBatch);
    UpdateToolbar();
}

// --- Tzbcbeditfrm ----------------------------------------------------------------------------------

Tzbcbeditfrm::Tzbcbeditfrm(QWidget *parent)
    : Tbaseform_one2(parent)
{
    setWindowTitle(u"总表抄表"_s);
    FormBuilder &b = editors();
    b.setLabelPrefix(u"lbl_"_s).setColumns(2).setLookupWidth(150);
    // The typing box and the lookup list beside it are bound to the same field, so a number
    // entered in one appears in the other.
    new_->setDataField(u"bh"_s);
    new_->setMaxLength(6);
    new_->setFixedWidth(80);
    bh = b.makeLookup(u"bh"_s, customerLists().zbzl, u"zbbh"_s, u"zbbh;zbmc"_s);
    b.place(u"总表编号"_s, b.cell({new_, bh}, 1), 2, u"lbl_bh"_s);
    name = b.add<DbEdit>(u"name"_s, u"总表名称"_s, 2);
    // The name follows from bh through the lookup and has no stored value of its own, so it cannot
    // be typed.
    name->setForcedReadOnly(true);
    name->setEnabled(false);
    cyear = b.make<DbNumberEdit>(u"cyear"_s);
    cmonth = b.make<DbNumberEdit>(u"cmonth"_s);
    cyear->setFixedWidth(60);
    cmonth->setFixedWidth(40);
    QLabel *yearCaption = b.label(u"年"_s, u"lbl_cyear"_s, cyear);
    QLabel *monthCaption = b.label(u"月"_s, u"lbl_cmonth"_s, cmonth);
    b.place(u"所属月份"_s, b.cell({cyear, yearCaption, cmonth, monthCaption}, -1), 2, u"lbl_period"_s);
    edit->setDataField(u"syxzds"_s);
    b.place(u"上月行度"_s, edit);
    byxzds = b.add<DbNumberEdit>(u"byxzds"_s, u"本月行度"_s);
    sysl = b.add<DbNumberEdit>(u"sysl"_s, u"用水度数"_s);
    cbrq = b.add<DbDateEdit>(u"cbrq"_s, u"抄表日期"_s);
    cby = b.make<DbComboBox>(u"cby"_s);
    cby->setEditable(true);
    b.place(u"经办人"_s, cby);
    czy = b.add<DbEdit>(u"czy"_s, u"操作员"_s);
    bz = b.add<DbEdit>(u"bz"_s, u"备注"_s, 2);
    chk_cont->setVisible(true);

    new_->installEventFilter(this);
    bh->installEventFilter(this);
    resize(std::max(520, sizeHint().width()), sizeHint().height());
}

void Tzbcbeditfrm::FormCreate()
{
    // This is the list's own data set and not a copy: the row the list selected or inserted is the
    // one edited here, and a saved reading shows in the list at once.
    if (Tzbcbglfrm *list = listWindow())
        main_dbf->setDataSet(list->zbcbjl);
    RightCode = u"D110"_s;
    EnsureOpen(customerLists().zbzl);
    EnsureOpen(customerLists().cbyk);
    // The readers' names to choose from; any other name may be typed. Filled unbound: a first item
    // added to a bound box would be taken for the row's reader.
    cby->setDataSource(nullptr);
    if (DataSet *readers = customerLists().cbyk; readers->isActive())
        for (int row = 0; row < readers->recordCount(); ++row)
            cby->addItem(readers->valueAt(row, u"name"_s).toString());
    cby->setDataSource(main_dbf);
    cby->setDataField(u"cby"_s);
    Tbaseform_one2::FormCreate();
}

void Tzbcbeditfrm::setPeriodEnabled(bool enabled)
{
    cyear->setEnabled(enabled);
    cmonth->setEnabled(enabled);
}

void Tzbcbeditfrm::UpdateToolbar()
{
    Tbaseform_one2::UpdateToolbar();
    // The meter is chosen only for a new reading; a reading being changed keeps its month.
    bh->setForcedReadOnly(EditMode != u"N"_s);
    // Only the Edit state locks the month; an insert and plain browsing leave the boxes enabled.
    setPeriodEnabled(main_dbf->state() != DataSet::State::Edit);
}

void Tzbcbeditfrm::cmd_newClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds)
        return;
    // As in the list, the period has to be read before the insert moves the current row.
    const std::pair<int, int> period = periodOfCurrentRow(ds);
    Tbaseform_one2::cmd_newClick();
    presetNewReading(ds, period);
    UpdateToolbar();
}

void Tzbcbeditfrm::cmd_editClick()
{
    Tbaseform_one2::cmd_editClick();
    setPeriodEnabled(false);
}

void Tzbcbeditfrm::cmd_undoClick()
{
    Tbaseform_one2::cmd_undoClick();
    setPeriodEnabled(true);
}

// Saves in a fixed order: typed text goes into the row, a duplicate month is refused, required
// fields are checked, and only then does the transaction begin. A return before the transaction
// leaves the row open, so the user can correct it.
void Tzbcbeditfrm::cmd_saveClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isEditing())
        return;
    // The checks below read the row and not the boxes, so text still in an editor has to reach the
    // row first.
    if (!ds->commitEditors())
        return;
    Database *db = ds->database();
    if (!db)
        return;
    const QString number = ds->value(u"bh"_s).toString().trimmed();
    QString error;
    // Only a new reading is checked, since a changed one would find its own row and be refused. An
    // empty number skips the query and is left to the required-field check.
    if (EditMode == u"N"_s && !number.isEmpty()) {
        bool exists = false;
        if (!masterReadingExists(*db, number, ds->value(u"cyear"_s).toInt(), ds->value(u"cmonth"_s).toInt(), &exists,
                                 &error)) {
            ReportFailed(u"数据读取失败，请检查原因！"_s, error, this);
            return;
        }
        if (exists) {
            ShowInfo(u"抄表数据已录入！"_s, this);
            return;
        }
    }
    if (!CheckRequiredFields(1, this, {u"lbl_bh"_s, u"lbl_cyear"_s, u"lbl_cmonth"_s, u"lbl_cbrq"_s},
                             {u"new"_s, u"cyear"_s, u"cmonth"_s, u"cbrq"_s}))
        return;
    // The reading and the master meter's move forward are stored together or not at all.
    Transaction tx(db);
    if (!tx.isActive()) {
        reportSaveFailure(db->error().text);
        return;
    }
    // A meter that already holds a later date does not stop the save: a February reading entered
    // after March's is stored, and the meter stays at March.
    if (!moveMasterMeterForward(*db, number, ds->value(u"byxzds"_s), ds->value(u"cbrq"_s).toDateTime(), &error)) {
        tx.rollback();
        reportSaveFailure(error);
        return;
    }
    if (!ds->post()) {
        // The reason is kept before the rollback, so the message gives the error of the post
        // itself.
        const QString reason = ds->lastError();
        tx.rollback();
        reportSaveFailure(reason);
        return;
    }
    if (!tx.commit()) {
        reportSaveFailure(db->error().text);
        // The row in memory was never stored: the list reads what the database holds.
        ReopenDataSet(ds);
        UpdateToolbar();
        return;
    }
    setPeriodEnabled(true);
    continueAfterSave();
}

void Tzbcbeditfrm::FormClose(CloseAction &action)
{
    Tbaseform_one2::FormClose(action);
    DataSet *ds = main_dbf->dataSet();
    // The row belongs to the list as well, so an unfinished edit must not outlive the editor. If
    // the base class refused to close, the typed values stay.
    if (action != CloseAction::None && ds && ds->isEditing())
        ds->cancel();
}

bool Tzbcbeditfrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == new_ && event->type() == QEvent::MouseButtonDblClick) {
        newDblClick();
        return true;
    }
    if (watched == bh) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            bhDblClick();
            return true;
        }
        // Outside a new reading the press is consumed, so the list of meters does not drop down,
        // and the focus goes to the number box instead.
        if (event->type() == QEvent::MouseButtonPress && EditMode != u"N"_s) {
            bhClick();
            return true;
        }
    }
    return Tbaseform_one2::eventFilter(watched, event);
}

void Tzbcbeditfrm::bhClick()
{
    new_->setFocus();
}

void Tzbcbeditfrm::newDblClick()
{
    DataSet *ds = main_dbf->dataSet();
    // A double click picks a meter only for a row already being edited or inserted; while browsing
    // it does nothing.
    if (!ds || !ds->isEditing())
        return;
    const QString chosen = pickMasterMeter();
    if (chosen.isNull())
        return;
    if (!ds->isEditing() && !ds->edit())
        return;
    // The choice is written to the row, and both boxes bound to bh show it from there.
    ds->setValue(u"bh"_s, chosen);
}

void Tzbcbeditfrm::bhDblClick()
{
    newDblClick();
}

// --- Tzbcbplfrm ------------------------------------------------------------------------------------

Tzbcbplfrm::Tzbcbplfrm(QWidget *parent)
    : ToolWindow(parent)
{
    setWindowTitle(u"总表抄表"_s);
    QVBoxLayout *root = rootLayout();
    root->setContentsMargins(4, 4, 4, 4);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setDataSource(main_dbf);
    GridColumns columns;
    columns.readOnly(u"bh"_s, u"编号"_s, 70);
    columns.readOnly(u"name"_s, u"名称"_s, 160);
    columns.add(u"syxzds"_s, u"上月行度"_s, 86);
    columns.add(u"byxzds"_s, u"本月行度"_s, 86);
    columns.add(u"sysl"_s, u"实用度数"_s, 86);
    DBGridEh1->setColumns(columns);
    // Cells have to be selectable one by one and open to typing, so that Enter can lead from one
    // reading to the next; number and name stay closed through their columns.
    DBGridEh1->setRowSelect(false);
    DBGridEh1->setReadOnly(false);
    DBGridEh1->setEnterMovesToNextCell(true);
    root->addWidget(DBGridEh1, 1);
    cmd_save = commandButton(this, u"cmd_save"_s, u"存盘"_s);
    cmd_exit = commandButton(this, u"cmd_exit"_s, u"返回(&X)"_s);
    addCommandRow({cmd_save, cmd_exit});
    connect(cmd_save, &QPushButton::clicked, this, [this] { cmd_saveClick(); });
    connect(cmd_exit, &QPushButton::clicked, this, [this] { cmd_exitClick(); });
    resize(560, 480);
}

void Tzbcbplfrm::FormCreate()
{
    if (Tzbcbglfrm *list = listWindow()) {
        main_dbf->setDataSet(list->zbcbjl);
        // The month is copied once, on opening, for FormClose to use. It comes from the list's
        // month boxes and not from the rows shown.
        m_year = list->yearText();
        m_month = list->monthText();
    }
    // Typing into the grid starts editing the row.
    main_dbf->setAutoEdit(true);
    ToolWindow::FormCreate();
}

// Stores the current row only; the master meters do not follow until the window closes.
void Tzbcbplfrm::cmd_saveClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    // A row that is not being edited is put into edit first, so the button leads to a post even
    // when nothing was typed.
    if (!ds->isEditing() && !ds->edit()) {
        showInformation(this, u"存盘失败，请检查原因！"_s);
        return;
    }
    if (!ds->post())
        showFailure(this, u"存盘失败，请检查原因！"_s, ds->lastError());
}

void Tzbcbplfrm::cmd_exitClick()
{
    close();
}

void Tzbcbplfrm::FormKeyDown(QKeyEvent *event)
{
    // Ctrl+Del deletes the current reading; the rows are never added here.
    if (event->key() == Qt::Key_Delete && event->modifiers() & Qt::ControlModifier) {
        DataSet *ds = main_dbf->dataSet();
        if (ds && ds->isActive() && !ds->isEmpty()) {
            // Unsaved typing is dropped first, so the deletion meets a row that is not being
            // edited.
            if (ds->isEditing())
                ds->cancel();
            deleteCurrentRecord();
        }
        // The key is consumed even when there is no row to delete, so it has no second effect
        // elsewhere.
        event->accept();
        return;
    }
    ToolWindow::FormKeyDown(event);
}

void Tzbcbplfrm::FormClose(CloseAction &action)
{
    ToolWindow::FormClose(action);
    if (action == CloseAction::None)
        return;
    DataSet *ds = main_dbf->dataSet();
    // A reading typed but not stored yet is stored first; one the database refuses keeps the window open.
    if (ds && ds->isEditing() && !ds->checkBrowseMode()) {
        showFailure(this, u"存盘失败，请检查原因！"_s, ds->lastError());
        action = CloseAction::None;
        return;
    }
    main_dbf->setAutoEdit(false);
    Database *db = ds ? ds->database() : Database::current();
    if (!db)
        return;
    QString error;
    // Covers all rows posted while the window was open, and runs on closing even if nothing was
    // changed. The readings are already stored by now, so a failure is reported but does not keep
    // the window open.
    if (!carryMonthToMasterMeters(*db, m_year.toInt(), m_month.toInt(), &error))
        ReportFailed(u"总表读数更新失败，请检查原因！"_s, error, this);
}

} // namespace tapbill
