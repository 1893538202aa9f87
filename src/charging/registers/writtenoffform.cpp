/*
 * Builds the criteria panel and runs the search for lists of written-off bills, leaving the SQL to
 * the derived class. The constructor makes the boxes and an empty data set, and FormCreate
 * refreshes the lookup lists, attaches the data set and presets the current month. getdaClick then
 * completes the boxes, turns them into a WrittenOffSearch, asks the virtual statement() for the
 * query and loads `cbzl`. Derived classes set the grid's columns themselves, usually starting from
 * billColumns, and the rows are never edited here.
 */
#include "charging/registers/writtenoffform.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/criteriapanel.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/windows/busyopen.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

namespace tapbill {

using namespace Qt::StringLiterals;

// Static, so a derived constructor can take these columns and append its own. `afterDate` is
// spliced in behind the payment date; left empty, the readings follow that date directly. The
// footers count the names and add up the volume.
QList<GridColumn> TwrittenOffForm::billColumns(const QString &dateTitle, const QList<GridColumn> &afterDate)
{
    GridColumns columns;
    columns.add(u"code"_s, u"用户编号"_s, 80, GridFooter::label(u"合计"_s));
    columns.add(u"hm"_s, u"户名"_s, 120, GridFooter::count());
    columns.add(u"cbrq"_s, u"抄表日期"_s, 84, {}, u"yyyy-mm-dd"_s);
    columns.add(u"jkrq"_s, dateTitle, 84, {}, u"yyyy-mm-dd"_s);
    columns << afterDate;
    columns.add(u"syxzds"_s, u"上月行度"_s, 64);
    columns.add(u"byxzds"_s, u"本月行度"_s, 64);
    columns.add(u"sysl"_s, u"实用水量"_s, 64, GridFooter::sum());
    columns.money(u"sfje"_s, u"水费金额"_s, 72);
    columns.money(u"pwje"_s, u"污处费"_s, 64);
    columns.money(u"cnje"_s, u"迟纳金"_s, 64);
    columns.money(u"zje"_s, u"总金额"_s, 76);
    columns.add(u"yhlb"_s, u"用水性质"_s, 80);
    return columns;
}

TwrittenOffForm::TwrittenOffForm(QWidget *parent)
    : Tbaseform_one1(parent)
{
    setProperty("tapbillMaximized", true);
    CustomerLists &lists = customerLists();
    cbzl = new DataSet(this);
    cbzl->setObjectName(u"cbzl"_s);
    cbzl->setReadOnly(true);
    // A separate clone keeps this window's work on the book list apart from the shared one. It
    // serves only until FormCreate replaces it.
    m_books = lists.cbch->clone(this);

    // Hides the edit actions themselves; UpdateToolbar hides the edit commands again after each
    // refresh by the base.
    for (QAction *item : {N_new, N_edit, N_delete})
        item->setVisible(false);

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
    hm = m_criteria->text(range, u"hm"_s, u"户名"_s);
    dz = m_criteria->text(range, u"dz"_s, u"地址"_s);
    // The panel only creates the year and month boxes here; the two place() calls below put them
    // into the group with their titles.
    const CriteriaPanel::Period period = m_criteria->makePeriod(range, true);
    cyear = period.year;
    cmonth = period.month;
    range.place(u"所属年份"_s, cyear);
    range.place(u"月份"_s, cmonth);
    // The call creates the tick box as well as the lookup: the box comes back through `CHK_zbxh`,
    // the lookup as the result. The same holds for the two lookups in the second group.
    zbxh = m_criteria->tickedLookup(range, CHK_zbxh, u"CHK_zbxh"_s, u"抄表册号"_s, u"zbxh"_s, m_books, u"bh"_s,
                                    u"bh;name"_s, 2);
    // The search fills the sequence numbers itself; the boxes keep them as typed.
    const CriteriaPanel::Range sequences = m_criteria->sequenceRange(range, u"抄表编号:从"_s, 2, false);
    zbxh1 = sequences.from;
    zbxh2 = sequences.to;

    FormBuilder other = panels[1].group(u"GroupBox2"_s, u"其他条件"_s, 1);
    other.setLookupWidth(110);
    rate = m_criteria->tickedLookup(other, cxCheckBox1, u"cxCheckBox1"_s, u"用水性质"_s, u"rate"_s, lists.rate,
                                    u"lb"_s, u"yhlb;lb"_s);
    sbKJ = m_criteria->tickedLookup(other, cxCheckBox2, u"cxCheckBox2"_s, u"水表口经"_s, u"sbKJ"_s, lists.ratesb,
                                    u"sbxh"_s, u"sbxh"_s);
    other.addStretch();

    FormBuilder actions = std::move(panels[2]);
    getda = actions.make<QPushButton>(u"getda"_s);
    getda->setText(u" 查找数据"_s);
    getda->setIcon(cmd_find->icon());
    actions.addWide(getda);
    // Narrow criteria keep a search over a year of write-offs short.
    auto *hint = new QLabel(u"用户查询数据是，请输入\n要查询数据的条件，这样可以\n提高查询速度。"_s, criteriaPanel);
    hint->setObjectName(u"Label_hint"_s);
    actions.addWide(hint);
    actions.addStretch();
    bodyLayout()->insertWidget(1, criteriaPanel);

    connect(getda, &QPushButton::clicked, this, [this] { getdaClick(); });
    resize(1100, 680);
}

void TwrittenOffForm::FormCreate()
{
    // The source has no data set while the base start-up runs; `cbzl` is attached further down,
    // once the lookup lists are ready.
    main_dbf->setDataSet(nullptr);
    Tbaseform_one1::FormCreate();
    CustomerLists &lists = customerLists();
    // The shared lists are reopened before the clone is made, so the new clone is taken from the
    // reloaded books.
    for (DataSet *list : {lists.cbch, lists.rate, lists.ratesb})
        ReopenDataSet(list);
    // The lookup was built on the old clone, so it must be given the new one before it is used
    // again. Keep these three steps together and in this order.
    delete m_books;
    m_books = lists.cbch->clone(this);
    zbxh->setListDataSet(m_books);
    main_dbf->setDataSet(cbzl);
    m_criteria->open();
    const QDate today = Clock::today();
    cyear->setValue(today.year());
    // The combo box counts months from 0, so March, month 3, is index 2.
    cmonth->setCurrentIndex(today.month() - 1);
    // No search is run here, so the toolbar is set for a list that is still closed.
    UpdateToolbar();
}

void TwrittenOffForm::LoadRights()
{
    // The flags are cleared after the base has loaded the rights, otherwise its values would win.
    Tbaseform_one1::LoadRights();
    CanNew = false;
    CanEdit = false;
    CanDelete = false;
}

void TwrittenOffForm::UpdateToolbar()
{
    Tbaseform_one1::UpdateToolbar();
    hideEditCommands();
}

void TwrittenOffForm::DBGridEh1DblClick() { }

bool TwrittenOffForm::hasBill() const
{
    // The data set is closed until the first search, so its state is tested before its rows.
    return cbzl->isActive() && !cbzl->isEmpty();
}

WrittenOffSearch TwrittenOffForm::criteria() const
{
    return writtenOffSearchOf(m_criteria->value());
}

void TwrittenOffForm::getdaClick()
{
    Tdataform &dm = dataform();
    // The order matters: the numbers are completed first, then an empty end number copies the
    // start number, and only then does criteria() read the boxes. A start number alone therefore
    // finds a single customer.
    m_criteria->fill();
    // The boxes show the range searched.
    if (code2->text().isEmpty())
        code2->setText(code1->text());
    Database *db = dm.ADOConnection1();
    // Without a connection the old rows stay, while the boxes keep what was filled in above.
    if (!db)
        return;
    // The derived class decides here which register is read; the criteria and the dialect are all
    // it gets.
    const UnpaidStatement st = statement(criteria(), db->dialect());
    SearchWithBusyWindow(cbzl, st.sql, st.params, u"数据读取失败，请检查原因！"_s, this);
    UpdateToolbar();
}

} // namespace tapbill
