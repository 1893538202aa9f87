/*
 * Lists the other receivables, searches them by the criteria boxes and marks entries as collected
 * or not collected. The grid and the entry dialog share the data set chargingLists().qtsf, so the
 * dialog works on the list's current row. getdaClick turns the boxes into a statement and loads
 * the set with it; the two collection commands check the row, ask the operator and go through
 * storeCollection. FormCreate has to attach the data set before the first search, because
 * getdaClick does nothing without it.
 */
#include "charging/receivables/receivablelist.h"

#include "charging/services/charging_lists.h"
#include "charging/services/receivable_search.h"
#include "core/datamodule/datamodule.h"
#include "core/forms/criteriapanel.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/settings/systemini.h"
#include "core/windows/busyopen.h"
#include "core/windows/windowregistry.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messages.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// Has to match the name under which registerReceivableWindows registers the dialog, as
// ShowModalForm is given only this name.
const QString kEditor = u"Tqtyseditfrm"_s;

} // namespace

Tqtysglfrm::Tqtysglfrm(QWidget *parent)
    : Tbaseform_one1(parent)
{
    setWindowTitle(u"其他应收款管理"_s);

    auto *criteriaPanel = new QWidget(this);
    criteriaPanel->setObjectName(u"Panel_criteria"_s);
    FormBuilder criteriaBuilder(criteriaPanel);
    criteriaBuilder.layout()->setContentsMargins(4, 2, 4, 2);
    std::vector<FormBuilder> panels = criteriaBuilder.beside({0, 0, 1});

    FormBuilder basic = std::move(panels[0]);
    basic.setColumns(2);
    basic.layout()->setVerticalSpacing(3);
    m_criteria = new CriteriaPanel(this);
    const CriteriaPanel::Dates dates = m_criteria->datePairs(basic, {}, {}, u"日期：从"_s);
    rq1 = dates.from;
    rq2 = dates.to;
    rq1->setFixedWidth(104);
    rq2->setFixedWidth(104);
    const CriteriaPanel::Range codes = m_criteria->codePairs(basic, u"用户编号:从"_s);
    code1 = codes.from;
    code2 = codes.to;
    // The entries carry no reading sequence: that range asks nothing.
    const CriteriaPanel::Range sequences = m_criteria->sequencePairs(basic, u"抄表编号:从"_s, false);
    zbxh1 = sequences.from;
    zbxh2 = sequences.to;
    for (QLineEdit *bound : {code1, code2, zbxh1, zbxh2}) {
        bound->setFixedWidth(104);
        bound->setMaxLength(10);
    }
    hm = m_criteria->text(basic, u"hm"_s, u"户名"_s, 2);

    FormBuilder state = std::move(panels[1]);
    cxRadioGroup1 = new QGroupBox(u"审核状态"_s, criteriaPanel);
    cxRadioGroup1->setObjectName(u"cxRadioGroup1"_s);
    auto *radios = new QVBoxLayout(cxRadioGroup1);
    radios->setContentsMargins(6, 2, 6, 2);
    rb_all = new QRadioButton(u"全部"_s, cxRadioGroup1);
    rb_open = new QRadioButton(u"未审核"_s, cxRadioGroup1);
    rb_collected = new QRadioButton(u"已审核"_s, cxRadioGroup1);
    rb_all->setObjectName(u"rb_all"_s);
    rb_open->setObjectName(u"rb_open"_s);
    rb_collected->setObjectName(u"rb_collected"_s);
    for (QRadioButton *r : {rb_all, rb_open, rb_collected})
        radios->addWidget(r);
    rb_all->setChecked(true);
    state.addWide(cxRadioGroup1);

    FormBuilder actions = std::move(panels[2]);
    actions.layout()->setContentsMargins(8, 8, 0, 4);
    actions.addStretch();
    getda = actions.make<QPushButton>(u"getda"_s);
    getda->setText(u" 查找数据"_s);
    getda->setIcon(cmd_find->icon());
    getda->setMinimumHeight(30);
    getda->setMaximumWidth(140);
    actions.addWide(getda);
    // Index 1 puts the criteria below the first item of the body layout and above the rest.
    bodyLayout()->insertWidget(1, criteriaPanel);

    GridColumns columns;
    columns.tick(u"shbj"_s, u"收款"_s, 36);
    columns.add(u"code"_s, u"用户编号"_s, 80);
    columns.add(u"hm"_s, u"户名"_s, 140);
    columns.add(u"rq"_s, u"日期"_s, 84, u"yyyy-mm-dd"_s);
    columns.add(u"bh"_s, u"应收编号"_s, 64);
    columns.add(u"Tbhmc"_s, u"项目名称"_s, 120);
    columns.add(u"je"_s, u"金额"_s, 80, u"0.00"_s);
    columns.add(u"jby"_s, u"经办人"_s, 64);
    columns.add(u"skrq"_s, u"收款日期"_s, 84, u"yyyy-mm-dd"_s);
    columns.add(u"sky"_s, u"收款员"_s, 64);
    columns.add(u"meno"_s, u"备注"_s, 200);
    DBGridEh1->setColumns(columns);
    // The collection tick and the customer number stay in view while the other columns scroll
    // sideways.
    DBGridEh1->setFrozenColumns(2);

    // The inherited menu items get the wording of this list; their commands are the overridden
    // N_trueClick and N_untrueClick.
    N_true->setText(u"收款"_s);
    N_untrue->setText(u"取消收款"_s);
    N_true->setVisible(true);
    N_untrue->setVisible(true);

    connect(getda, &QPushButton::clicked, this, [this] { getdaClick(); });
    resize(1100, 680);
}

DataSet *Tqtysglfrm::qtsf() const
{
    return chargingLists().qtsf;
}

void Tqtysglfrm::FormCreate()
{
    m_criteria->open();
    // Set after the panel is opened. The range starts 30 days back: on 31 March it begins with 1
    // March.
    rq1->setDate(Clock::today().addDays(-30));
    // The shared rows are read by the search below, not reopened by the base.
    main_dbf->setDataSet(nullptr);
    RightCode = u"C110"_s;
    // Reopened rather than only ensured open, so that the project names come from the item list as
    // it is now.
    ReopenDataSet(customerLists().qtxm);
    EnsureOpen(dataform().login);
    Tbaseform_one1::FormCreate();
    rb_all->setChecked(true);
    main_dbf->setDataSet(qtsf());
    getdaClick();
}

// Reads the boxes without changing them. A date without a value becomes an invalid QDate, the
// sequence range is not passed on, and the state is All unless one of the other two buttons is
// checked.
ReceivableSearch Tqtysglfrm::criteria() const
{
    const SearchCriteria s = m_criteria->value();
    ReceivableSearch c;
    c.rq1 = s.date1.value_or(QDate());
    c.rq2 = s.date2.value_or(QDate());
    c.code1 = s.code1;
    c.code2 = s.code2;
    c.hm = s.text(u"hm"_s);
    c.state = rb_open->isChecked()        ? ReceivableSearch::State::Open
              : rb_collected->isChecked() ? ReceivableSearch::State::Collected
                                          : ReceivableSearch::State::All;
    return c;
}

// Returns at once while the shared set is not attached, so no search can run while the base is
// still setting up the form.
void Tqtysglfrm::getdaClick()
{
    DataSet *ds = qtsf();
    if (main_dbf->dataSet() != ds)
        return;
    Tdataform &dm = dataform();
    // The numbers are filled before the end is copied from the start, so the copy has the filled
    // form. With 00000123 in the first box alone, both ends of the range become 00000123.
    m_criteria->fill();
    // "到" takes "从" when left empty.
    if (code2->text().isEmpty() && !code1->text().isEmpty())
        code2->setText(code1->text());
    if (zbxh2->text().trimmed().isEmpty() && !zbxh1->text().trimmed().isEmpty())
        zbxh2->setText(zbxh1->text());
    Database *db = dm.ADOConnection1();
    if (!db)
        return;
    // The criteria are read only now, when the boxes hold the filled and copied numbers; the
    // statement is built for the dialect of the open connection.
    const ReceivableStatement st = receivableSearchStatement(criteria(), db->dialect());
    SearchWithBusyWindow(ds, st.sql, st.params, u"查询失败，请检查原因！"_s, this);
    UpdateToolbar();
}

// A closed or empty list also counts as not collected, so a caller that needs a current row has to
// test for one itself.
bool Tqtysglfrm::collected() const
{
    const DataSet *ds = qtsf();
    return ds->isActive() && !ds->isEmpty() && ds->value(u"shbj"_s).toBool();
}

void Tqtysglfrm::cmd_newClick()
{
    // The base command runs first, and the dialog then opens on the row as that command left it in
    // the shared set.
    Tbaseform_one1::cmd_newClick();
    ShowModalForm(kEditor);
    UpdateToolbar();
}

void Tqtysglfrm::cmd_editClick()
{
    // A collected entry cannot be changed from here; its collection has to be undone first.
    // Deleting keeps the same rule.
    if (collected()) {
        ShowInfo(u"此记录已收费！"_s, this);
        return;
    }
    Tbaseform_one1::cmd_editClick();
    ShowModalForm(kEditor);
    UpdateToolbar();
}

// Opens the dialog on the current row without going through the edit command, so a collected entry
// can be looked at too.
void Tqtysglfrm::DBGridEh1DblClick()
{
    const DataSet *ds = qtsf();
    if (main_dbf->dataSet() != ds || !ds->isActive() || ds->isEmpty())
        return;
    ShowModalForm(kEditor);
    UpdateToolbar();
}

void Tqtysglfrm::cmd_deleteClick()
{
    if (collected()) {
        ShowInfo(u"此记录已审核！"_s, this);
        return;
    }
    Tbaseform_one1::cmd_deleteClick();
    UpdateToolbar();
}

// The entry is written by its `id` through setCollection and not through the data set, so the row
// has to be read again afterwards, whatever the outcome. Callers make sure that there is a current
// row and that it is not being edited.
void Tqtysglfrm::storeCollection(bool collect)
{
    DataSet *ds = qtsf();
    Database *db = ds->database();
    QString error;
    // Without a connection the outcome counts as Failed, and the text for it is supplied below
    // because `error` is still empty.
    const CollectionOutcome outcome = db ? setCollection(*db, ds->value(u"id"_s).toLongLong(), collect, OperatorCode,
                                                         Clock::today(), &error)
                                         : CollectionOutcome::Failed;
    // The list shows the entry as it stands, whoever collected it.
    ds->refreshRecord();
    // A refusal is told as information with the reason it came with; a failure is reported as a
    // failed save.
    if (outcome == CollectionOutcome::Refused)
        ShowInfo(error, this);
    else if (outcome == CollectionOutcome::Failed)
        reportSaveFailure(db ? error : u"数据库没有连接"_s);
    UpdateToolbar();
}

// The item's enabled state is tested here as well, because this public method can be called
// without the menu. The `shbj` test uses the row as last loaded, which another operator may have
// changed since; setCollection can still refuse the entry then.
void Tqtysglfrm::N_trueClick()
{
    DataSet *ds = qtsf();
    if (!N_true->isEnabled() || !ds->isActive() || ds->isEmpty() || ds->isEditing())
        return;
    if (collected()) {
        ShowInfo(u"此记录已收款！"_s, this);
        return;
    }
    if (!askYesNo(this, u"是否确认收款吗？"_s))
        return;
    storeCollection(true);
}

void Tqtysglfrm::N_untrueClick()
{
    // A row in edit is left alone, since storeCollection reads the record again and would meet
    // changes not yet saved.
    DataSet *ds = qtsf();
    if (!N_untrue->isEnabled() || !ds->isActive() || ds->isEmpty() || ds->isEditing())
        return;
    if (!collected()) {
        ShowInfo(u"此记录未收款！"_s, this);
        return;
    }
    if (!askYesNo(this, u"是否取消收款吗？"_s))
        return;
    storeCollection(false);
}

} // namespace tapbill
