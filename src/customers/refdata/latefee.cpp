/*
 * Two late-fee windows on the code-table base, one for the single row of cnjrq and one for the
 * rows of cnjts. Each constructor builds and binds the editors, FormCreate names the right code,
 * table, key and data set before calling the base, and cmd_newClick puts its own checks in front
 * of the base's save. In the parameter window the day box and the method buttons are not bound to
 * the row: loadDay and showMethod copy a1 and a6 into them, and a save writes the day back to a1.
 * The other window refuses a second row for the same year and month.
 */
#include "customers/refdata/latefee.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/dbspinedit.h"
#include "core/helpers/formhelpers.h"
#include "customers/refdata/refdata_p.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "customers/services/customer_lists.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

namespace tapbill {

using namespace Qt::StringLiterals;

// --- 滞纳金参数设定 -----------------------------------------------------------------------------------

Tsfrqsetfrm::Tsfrqsetfrm(QWidget *parent)
    : Tbaseform_one(parent)
{
    setWindowTitle(u"滞纳金参数设定"_s);

    // One row: no grid, no code box; the name box hands the focus to the rate.
    DBGridEh1->hide();
    cxnew->hide();
    cxedit->hide();

    a2 = addBoundEditor<DbNumberEdit>(u"a2"_s, u"a2"_s, u"Label1"_s, u"滞纳金比例："_s);
    cxedit->setFocusProxy(a2);

    // The labels and the two boxes read as one sentence: a3 at 1 and day at 10 stand for the 10th
    // of the first month after the billing month.
    auto *dayRow = new QWidget(this);
    auto *dayLayout = new QHBoxLayout(dayRow);
    dayLayout->setContentsMargins(0, 0, 0, 0);
    auto *before = new QLabel(u"所属月份后第"_s, dayRow);
    before->setObjectName(u"Label2"_s);
    a3 = new DbSpinEdit(dayRow);
    a3->setObjectName(u"a3"_s);
    a3->setRange(0, 12);
    a3->setDataSource(main_dbf);
    a3->setDataField(u"a3"_s);
    a3->setMaximumWidth(50);
    auto *months = new QLabel(u"个月"_s, dayRow);
    months->setObjectName(u"Label3"_s);
    day = new QSpinBox(dayRow);
    day->setObjectName(u"day"_s);
    day->setRange(1, 28);
    day->setMaximumWidth(56);
    // The box has no data source and so cannot follow the row's edit state; cmd_editClick and
    // cmd_newClick switch it on and off instead.
    day->setEnabled(false);
    day->installEventFilter(this);
    auto *after = new QLabel(u"日前计算滞纳金"_s, dayRow);
    after->setObjectName(u"Label4"_s);
    dayLayout->addWidget(before);
    dayLayout->addWidget(a3);
    dayLayout->addWidget(months);
    dayLayout->addWidget(day);
    dayLayout->addWidget(after);
    dayLayout->addStretch(1);
    addEditorWidget(dayRow);

    a5 = addBoundEditor<DbNumberEdit>(u"a5"_s, u"a5"_s, u"Label5"_s, u"最低金额："_s);

    a6 = new QGroupBox(u"滞纳金天数计算方式"_s, this);
    a6->setObjectName(u"a6"_s);
    auto *methods = new QHBoxLayout(a6);
    a6Fixed = new QRadioButton(u"按固定日计算"_s, a6);
    a6AfterReading = new QRadioButton(u"抄表后几天计算"_s, a6);
    methods->addWidget(a6Fixed);
    methods->addWidget(a6AfterReading);
    a6->setEnabled(false); // no rule reads it
    addEditorWidget(a6);

    auto *readingRow = new QWidget(this);
    auto *readingLayout = new QHBoxLayout(readingRow);
    readingLayout->setContentsMargins(0, 0, 0, 0);
    auto *afterReading = new QLabel(u"抄表日期后"_s, readingRow);
    afterReading->setObjectName(u"Label6"_s);
    a7 = new DbSpinEdit(readingRow);
    a7->setObjectName(u"a7"_s);
    a7->setRange(0, 1000);
    a7->setDataSource(main_dbf);
    a7->setDataField(u"a7"_s);
    a7->setMaximumWidth(60);
    a7->setEnabled(false); // no rule reads it
    auto *days = new QLabel(u"天计算滞纳金"_s, readingRow);
    days->setObjectName(u"Label7"_s);
    readingLayout->addWidget(afterReading);
    readingLayout->addWidget(a7);
    readingLayout->addWidget(days);
    readingLayout->addStretch(1);
    addEditorWidget(readingRow);

    bodyLayout()->addStretch(1); // the editors stay together at the top

    // The row can be changed only: never added, deleted or printed here.
    cmd_delete->hide();
    cmd_printer->hide();

    // The method buttons have no data field, so a change, a move or a reload of the data set has
    // to repaint them through showMethod.
    connect(main_dbf, &DataSource::dataChanged, this, [this] { showMethod(); });
    connect(main_dbf, &DataSource::currentChanged, this, [this] { showMethod(); });
    connect(main_dbf, &DataSource::reset, this, [this] { showMethod(); });
    resize(460, 280);
}

void Tsfrqsetfrm::FormCreate()
{
    RightCode = u"C080"_s;
    TableName = u"cnjrq"_s;
    KeyFieldName = u"a1"_s;
    // The data set is in place before the base's FormCreate runs; loadDay and showMethod follow
    // it, so they show the row as the base leaves it.
    main_dbf->setDataSet(customerLists().cnjrq);
    Tbaseform_one::FormCreate();
    loadDay();
    showMethod();
    cmd_new->setEnabled(false);
}

void Tsfrqsetfrm::LoadRights()
{
    Tbaseform_one::LoadRights();
    // Cleared after the base call, so that whatever the base puts in CanNew does not stand.
    CanNew = false;
}

bool Tsfrqsetfrm::isEditingMode() const
{
    return EditMode == u"N" || EditMode == u"M";
}

// Reads a1 as text and trims it, so " 5 " shows as 5. A closed data set, an empty a1 or one that
// is no number shows the box's minimum, 1.
void Tsfrqsetfrm::loadDay()
{
    const DataSet *row = main_dbf->dataSet();
    bool ok = false;
    const int stored = row && row->isActive() ? row->value(u"a1"_s).toString().trimmed().toInt(&ok) : 0;
    day->setValue(ok ? stored : day->minimum());
}

// Qt does not let the checked button of an auto-exclusive group be unchecked, so exclusivity is
// lifted while both are set and restored afterwards. An a6 of 1 checks a6AfterReading alone; a
// null a6 or a closed data set leaves both clear.
void Tsfrqsetfrm::showMethod()
{
    const DataSet *row = main_dbf->dataSet();
    const QVariant method = row && row->isActive() ? row->value(u"a6"_s) : QVariant();
    const bool known = method.isValid() && !method.isNull();
    // Neither button is set when the row holds no method.
    a6Fixed->setAutoExclusive(false);
    a6AfterReading->setAutoExclusive(false);
    a6Fixed->setChecked(known && method.toInt() == 0);
    a6AfterReading->setChecked(known && method.toInt() == 1);
    a6Fixed->setAutoExclusive(true);
    a6AfterReading->setAutoExclusive(true);
}

// The base changes the mode first; the day box then follows the mode it ended in, so the box stays
// shut if editing did not start. loadDay drops a typed day that was not saved.
void Tsfrqsetfrm::cmd_editClick()
{
    Tbaseform_one::cmd_editClick();
    day->setEnabled(isEditingMode());
    loadDay();
}

// One button has two roles, told apart by its picture: without the save picture the click goes
// straight to the base. When saving, the day must reach a1 before the base's save runs, because
// the base knows nothing of the unbound box.
void Tsfrqsetfrm::cmd_newClick()
{
    if (cmd_new->imageIndex() != ImgSave) {
        Tbaseform_one::cmd_newClick();
        return;
    }
    DataSet *row = main_dbf->dataSet();
    if (!row)
        return;
    // The day as typed, so that a day the box cannot hold is refused rather than silently changed.
    bool ok = false;
    const int typed = day->cleanText().trimmed().toInt(&ok);
    if (!ok || typed < 1 || typed > 31) {
        ShowInfo(u"计算日期设置有误！"_s, this);
        // The focus goes to a2; on the way back into the day box the event filter replaces the
        // refused entry with the stored day.
        a2->setFocus();
        return;
    }
    // The number is stored without padding, so "07" becomes "7". If the row does not take it, the
    // base's save is not reached and the other edits stay pending.
    if (!row->setValue(u"a1"_s, QString::number(typed))) {
        ShowInfo(u"存盘失败，请检查原因！"_s, this);
        return;
    }
    Tbaseform_one::cmd_newClick();
    // A row still in editing here was not saved, so the box stays open for another try; otherwise
    // it closes.
    day->setEnabled(row->isEditing());
}

bool Tsfrqsetfrm::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the day box shows the stored day again.
    if (watched == day && event->type() == QEvent::FocusIn)
        loadDay();
    // The focus event is passed on, since the box still needs it after the reload.
    return Tbaseform_one::eventFilter(watched, event);
}

// --- 假期天数设定 -------------------------------------------------------------------------------------

Tcnjtsfrm::Tcnjtsfrm(QWidget *parent)
    : Tbaseform_one(parent)
{
    setWindowTitle(u"假期天数设定"_s);
    QVariantList monthValues;
    QStringList monthTexts;
    for (int m = 1; m <= 12; ++m) {
        monthValues << m;
        monthTexts << QString::number(m);
    }
    // The keys are the whole numbers 1 to 12, which is what cmonth stores; the combo box below
    // finds them under "value" and their captions under "text".
    m_months = refdata::fixedList(this, monthValues, monthTexts);

    DBGridEh1->addColumn(u"cyear"_s, u"所属年份"_s, 80);
    DBGridEh1->addColumn(u"cmonth"_s, u"所属月份"_s, 80);
    DBGridEh1->addColumn(u"ts"_s, u"减免天数"_s, 80);
    setEditorColumns(2);
    // The code box has no column here: entering it goes on to the start date.
    cxnew->hide();
    rq1 = addBoundEditor<DbDateEdit>(u"rq1"_s, u"rq1"_s, u"Label1"_s, u"起始日期："_s);
    rq2 = addBoundEditor<DbDateEdit>(u"rq2"_s, u"rq2"_s, u"Label2"_s, u"结束日期："_s);
    cxnew->setFocusProxy(rq1);
    // The base's name box is reused here for the number of days waived.
    cxedit->setDataField(u"ts"_s);
    addEditorRow(u"Label3"_s, u"减免天数："_s, cxedit);
    cyear = addBoundEditor<DbSpinEdit>(u"cyear"_s, u"cyear"_s, u"Label4"_s, u"所属年份："_s);
    // The range keeps the year at four digits, which the six-digit cny built on saving relies on.
    cyear->setRange(1900, 2050);
    cmonth = addBoundEditor<DbLookupComboBox>(u"cmonth"_s, u"cmonth"_s, u"Label5"_s, u"所属月份："_s);
    cmonth->setListDataSet(m_months);
    cmonth->setKeyField(u"value"_s);
    cmonth->setListFields(u"text"_s);
    meno = addBoundEditor<DbMemo>(u"meno"_s, u"meno"_s, u"Label6"_s, u"备注："_s);
    meno->setFixedHeight(44);
    resize(500, 420);
}

void Tcnjtsfrm::FormCreate()
{
    RightCode = u"C090"_s;
    TableName = u"cnjts"_s;
    KeyFieldName.clear(); // one row per month is checked here, not by a code
    main_dbf->setDataSet(customerLists().cnjts);
    Tbaseform_one::FormCreate();
}

// Outside modes N and M the click is left to the base. In them it is a save, and each failed check
// returns before the base is called, leaving the row in editing to be corrected.
void Tcnjtsfrm::cmd_newClick()
{
    if (EditMode != u"N" && EditMode != u"M") {
        Tbaseform_one::cmd_newClick();
        return;
    }
    if (!CheckRequiredFields(1, this, {u"Label4"_s, u"Label5"_s}, {u"cyear"_s, u"cmonth"_s}))
        return;
    // The year as the box holds it now (it is written when the box is left, which a click on the
    // tool bar does not do).
    DataSet *row = main_dbf->dataSet();
    if (!row || !cyear->commit())
        return;
    const int year = row->fieldByName(u"cyear"_s).asInteger();
    const int month = row->fieldByName(u"cmonth"_s).asInteger();
    // Year and month are joined with zeros filled in: 2024 and 3 give "202403".
    row->setValue(u"cny"_s, QStringLiteral("%1%2").arg(year, 4, 10, QChar(u'0')).arg(month, 2, 10, QChar(u'0')));
    // The row's own id is left out of the count, or saving an edited row would clash with itself.
    // A row that has no id yet passes 0.
    const QVariant id = row->value(u"id"_s);
    const int same = refdata::countRows(
        u"select count(*) from cnjts where cyear = :cyear and cmonth = :cmonth and id <> :id"_s,
        {{u"cyear"_s, year}, {u"cmonth"_s, month}, {u"id"_s, id.isValid() && !id.isNull() ? id.toLongLong() : 0}},
        this);
    // A negative count means the query gave no answer, so the save stops rather than risk a
    // duplicate month.
    if (same < 0)
        return;
    if (same > 0) {
        ShowInfo(u"此月份资料已存在！"_s, this);
        return;
    }
    Tbaseform_one::cmd_newClick();
}

} // namespace tapbill
