/*
 * Lists customers awaiting approval, lets the operator add or change them, and approves them. The
 * search boxes become one SQL statement through criteria() and customerSearchStatement(), and its
 * result fills jmda, the data set behind the grid. The editor window works on that same jmda, so
 * the hooks set here (defaults for a new record, numbering before a post, copying xyrq to gsrq)
 * apply to its edits too. The toolbar is refreshed after searches, editor calls and approvals,
 * because the approval action depends on there being a row.
 */
#include "customers/installations/installationlist.h"

#include "core/datamodule/datamodule.h"
#include "core/datamodule/sharedlists.h"
#include "core/forms/criteriapanel.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/windows/windowregistry.h"
#include "core/windows/busyopen.h"
#include "customers/installations/installation_service.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

const QString kEditor = u"Tdnaddeditfrm"_s;

} // namespace

// jmda starts on a query that matches no row, so building the window loads no customers;
// getdaClick() supplies the real statement.
Tdnaddglfrm::Tdnaddglfrm(QWidget *parent)
    : Tbaseform_one1(parent)
{
    setWindowTitle(u"新报装用户资料管理"_s);
    CustomerLists &lists = customerLists();

    // --- the list's own rows of the archive, with their look-ups, defaults and rules
    jmda = new DataSet(u"select a.* from jmda a where 1 = 0 order by a.code"_s, this);
    jmda->setObjectName(u"jmda"_s);
    // The archive row stores codes; these look-up fields turn them into the texts the grid shows.
    // The code in yslb, for instance, is sought in lb of the rate list and appears as its yhlb
    // under Tyslb.
    lists::lookup(jmda, u"Tyslb"_s, u"yslb"_s, lists.rate, u"lb"_s, u"yhlb"_s);
    lists::lookup(jmda, u"Tpwlb"_s, u"pwlb"_s, lists.pwlb, u"a1"_s, u"a2"_s);
    lists::lookup(jmda, u"Tjffs"_s, u"jffs"_s, lists.jffs, u"d1"_s, u"d2"_s);
    lists::lookup(jmda, u"Tcbzq"_s, u"cbzq"_s, lists.cbzq, u"e01"_s, u"e02"_s);
    lists::lookup(jmda, u"Tzbmc"_s, u"zbbh"_s, lists.zbzl, u"zbbh"_s, u"zbmc"_s);
    lists::lookup(jmda, u"jtname"_s, u"jtbh"_s, lists.jtlb, u"bh"_s, u"name"_s);
    // The hooks belong to the data set and not to a button, so they also run when the editor
    // window starts, changes or posts a row.
    jmda->setOnNewRecord([this](DataSet &ds) { jmdaNewRecord(ds); });
    jmda->setBeforePost([this](DataSet &ds) { return jmdaBeforePost(ds); });
    jmda->onFieldChange(u"xyrq"_s, [this](Field &field) { jmdaxyrqChange(field); });

    // --- criteria above the grid
    auto *criteriaPanel = new QWidget(this);
    criteriaPanel->setObjectName(u"Panel_criteria"_s);
    m_criteria = new CriteriaPanel(this);
    FormBuilder criteriaBuilder(criteriaPanel);
    criteriaBuilder.layout()->setContentsMargins(4, 2, 4, 2);
    std::vector<FormBuilder> panels = criteriaBuilder.beside({0, 1, 0});

    FormBuilder basic = panels[0].group(u"GroupBox1"_s, u"基本条件"_s, 2);
    basic.layout()->setContentsMargins(6, 4, 6, 4);
    basic.layout()->setVerticalSpacing(3);
    // The list fills the numbers whatever the office's fill setting says.
    m_criteria->setCodeFill(CriteriaPanel::CodeFill::Always);
    const CriteriaPanel::Range sequences = m_criteria->sequencePairs(basic, u"抄表编号:从"_s);
    zbxh1 = sequences.from;
    zbxh2 = sequences.to;
    const CriteriaPanel::Range codes = m_criteria->codePairs(basic, u"用户编号:从"_s);
    code1 = codes.from;
    code2 = codes.to;
    for (QLineEdit *bound : {zbxh1, zbxh2, code1, code2}) {
        bound->setFixedWidth(96);
        bound->setMaxLength(10);
    }
    hm = m_criteria->text(basic, u"hm"_s, u"户名"_s, 2);
    dz = m_criteria->text(basic, u"dz"_s, u"地址"_s, 2);
    phone = m_criteria->text(basic, u"phone"_s, u"电话"_s, 2);

    FormBuilder other = panels[1].group(u"GroupBox2"_s, u"其他条件"_s, 2);
    other.layout()->setContentsMargins(6, 4, 6, 4);
    other.layout()->setVerticalSpacing(3);
    other.setLookupWidth(120).setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const CriteriaPanel::Dates declared = m_criteria->makeDateRange(other, u"CheckBox1"_s, u"申报日期查询"_s);
    CheckBox1 = declared.tick;
    rq1 = declared.from;
    rq2 = declared.to;
    rq1->setFixedWidth(104);
    rq2->setFixedWidth(104);
    other.placeWhole(other.cell({CheckBox1, rq1, other.label(u"到"_s), rq2}, -1), 2);
    cbch = m_criteria->tickedLookup(other, CheckBox2, u"CheckBox2"_s, u"抄表册号"_s, u"cbch"_s, lists.cbjda, u"bh"_s,
                                    u"bh;name"_s, 2);
    rate = m_criteria->tickedLookup(other, cxCheckBox1, u"cxCheckBox1"_s, u"用水性质"_s, u"rate"_s, lists.rate,
                                    u"lb"_s, u"yhlb"_s);
    sbKJ = m_criteria->tickedLookup(other, cxCheckBox2, u"cxCheckBox2"_s, u"水表口经"_s, u"sbKJ"_s, lists.ratesb,
                                    u"sbxh"_s, u"sbxh"_s);
    chk_syqd = other.makeCheck<QCheckBox>(u"chk_syqd"_s, u"使用期已到"_s);
    chk_syqg = other.makeCheck<QCheckBox>(u"chk_syqg"_s, u"使用期已过"_s);
    other.placeWhole(other.cell({chk_syqd, chk_syqg}, -1), 2);

    FormBuilder actions = std::move(panels[2]);
    actions.layout()->setContentsMargins(0, 8, 0, 4);
    actions.addStretch();
    getda = actions.make<QPushButton>(u"getda"_s);
    getda->setText(u" 查找数据"_s);
    getda->setIcon(cmd_find->icon());
    getda->setMinimumHeight(30);
    actions.addWide(getda);
    bodyLayout()->insertWidget(1, criteriaPanel);

    // --- the grid
    GridColumns columns;
    columns.tick(u"shbj"_s, u"审核"_s, 36);
    columns.add(u"code"_s, u"用户编号"_s, 80);
    columns.add(u"hm"_s, u"用户名称"_s, 140);
    columns.add(u"dz"_s, u"地址"_s, 180);
    columns.add(u"phone"_s, u"电话"_s, 95);
    columns.tick(u"tbbz"_s, u"状态|停"_s, 28);
    columns.tick(u"cbbz"_s, u"状态|拆"_s, 28);
    columns.tick(u"fbbz"_s, u"状态|封"_s, 28);
    columns.tick(u"xhbz"_s, u"状态|销"_s, 28);
    columns.add(u"Tyslb"_s, u"收费标准|用水性质"_s, 88);
    columns.add(u"Tpwlb"_s, u"收费标准|污处费类别"_s, 76);
    columns.add(u"Tjffs"_s, u"收费标准|交费方式"_s, 76);
    columns.tick(u"jtbz"_s, u"阶梯计费|标记"_s, 36);
    columns.add(u"jtname"_s, u"阶梯计费|计费方式"_s, 80);
    columns.add(u"jtysrl"_s, u"阶梯计费|核定人数"_s, 60);
    columns.add(u"syxzds"_s, u"抄表资料|上月行度"_s, 64);
    columns.add(u"byxzds"_s, u"抄表资料|本月行度"_s, 64);
    columns.add(u"cbrq"_s, u"抄表资料|最近抄表日期"_s, 88, u"yyyy-mm-dd"_s);
    columns.add(u"zbxh"_s, u"抄表资料|抄表序号"_s, 84);
    columns.add(u"Tcbzq"_s, u"抄表资料|抄表周期"_s, 64);
    columns.add(u"Tzbmc"_s, u"水表资料|所属总表"_s, 84);
    columns.add(u"sbxh"_s, u"水表资料|口径"_s, 40);
    columns.add(u"lxbh"_s, u"水表资料|类型"_s, 56);
    columns.add(u"xyrq"_s, u"水表资料|使用时间"_s, 84, u"yyyy-mm-dd"_s);
    columns.add(u"xyqx"_s, u"水表资料|期限"_s, 40);
    columns.add(u"bj"_s, u"备注"_s, 160);
    DBGridEh1->setColumns(columns);

    // --- the pop-up offers 审核 only
    for (QAction *a : PopupMenu1->actions())
        a->setVisible(a == N_true);

    connect(getda, &QPushButton::clicked, this, [this] { getdaClick(); });

    resize(1100, 680);
}

void Tdnaddglfrm::FormCreate()
{
    CustomerLists &lists = customerLists();
    // Detached while the base form sets up and the lists open. jmda must be attached before the
    // first search at the end, since getdaClick() returns at once when main_dbf holds something
    // else.
    main_dbf->setDataSet(nullptr);
    RightCode = u"B020"_s;
    Tbaseform_one1::FormCreate();
    for (DataSet *list : {lists.cbjda, lists.ratesb, lists.gsfs, lists.gslb, lists.yflb, lists.zbbh, lists.sblx,
                          lists.wwflb, lists.jtlb, lists.dkyh})
        ReopenDataSet(list);
    // The grid's look-ups and the criteria need these too, wherever they were left.
    for (DataSet *list : {lists.rate, lists.pwlb, lists.jffs, lists.cbzq, lists.zbzl})
        EnsureOpen(list);
    m_criteria->open();
    // The month's declarations, as the list opens.
    rq1->setDate(Clock::today().addDays(-30));
    CheckBox1->setChecked(true);
    if (lists.cbjda->isActive() && !lists.cbjda->isEmpty())
        cbch->setKeyValue(lists.cbjda->value(u"bh"_s));
    main_dbf->setDataSet(jmda);
    getdaClick();
}

void Tdnaddglfrm::UpdateToolbar()
{
    Tbaseform_one1::UpdateToolbar();
    // Approval needs the audit right and a row to act on. Searching or editing can change whether
    // there is a row, so refresh the toolbar after either.
    N_true->setEnabled(CanAudit && jmda->isActive() && !jmda->isEmpty());
}

CustomerSearch Tdnaddglfrm::criteria() const
{
    const SearchCriteria s = m_criteria->value();
    CustomerSearch c = customerSearchOf(s);
    // Set after the conversion, so this window asks for pending customers whatever the boxes hold.
    c.pendingOnly = true;
    c.sequenceBook = s.key(u"cbch"_s);
    // The service-life ticks count from the first date's year, ticked or not.
    c.rq1 = rq1->date();
    c.rq2 = rq2->date();
    c.lifeDue = chk_syqd->isChecked();
    c.lifeOver = chk_syqg->isChecked();
    return c;
}

void Tdnaddglfrm::getdaClick()
{
    if (main_dbf->dataSet() != jmda)
        return;
    // The numbers in the boxes are filled first, because criteria() reads them when the statement
    // is built; in the other order the search would use the unfilled text.
    m_criteria->fill();
    Database *db = dataform().ADOConnection1();
    if (!db)
        return;
    const SqlStatement st = customerSearchStatement(criteria(), db->dialect());
    // The search reads the whole archive: behind the busy window, which can cancel it.
    SearchWithBusyWindow(jmda, st.sql, st.params, u"查询失败，请检查原因！"_s, this);
    UpdateToolbar();
}

void Tdnaddglfrm::jmdaNewRecord(DataSet &ds)
{
    ds.setValue(u"shbj"_s, false);
    ds.setValue(u"czrq"_s, Clock::today());
    for (const QString &flag : {u"tbbz"_s, u"cbbz"_s, u"fbbz"_s, u"xhbz"_s, u"jtbz"_s})
        ds.setValue(flag, false);
    ds.setValue(u"syxzds"_s, 0);
    ds.setValue(u"byxzds"_s, 0);
    // A number the archive cannot give now is asked for again when the row is saved.
    Database *db = ds.database();
    // Without a connection, or when the query fails, the proposal is empty and the row begins
    // without a code; the null error pointer means the reason is dropped here. The proposal is
    // remembered because the editor later compares the box with proposedNumber().
    m_proposed = db ? proposeInstallationNumber(*db, nullptr) : QString();
    if (!m_proposed.isEmpty())
        ds.setValue(u"code"_s, m_proposed);
}

// Returning false refuses the post, and setError() carries the reason. A row posted from Edit, as
// in N_trueClick(), passes through with its code untouched.
bool Tdnaddglfrm::jmdaBeforePost(DataSet &ds)
{
    // An edit or an approval keeps the number; a new row takes the next free one now, so that numbers
    // taken at other workstations since the row was begun are passed over.
    if (ds.state() != DataSet::State::Insert)
        return true;
    Database *db = ds.database();
    QString error;
    // The number follows the highest one made of digits: 00001234 has the value 1234, and plus one
    // it becomes 00001235. An archive without such numbers gives 00000001, so an empty string can
    // only mean failure.
    const QString number = db ? proposeInstallationNumber(*db, &error) : QString();
    if (number.isEmpty()) {
        ds.setError(db ? error : u"数据库没有连接"_s);
        return false;
    }
    return ds.setValue(u"code"_s, number);
}

// A gsrq entered earlier is overwritten when xyrq changes afterwards. Outside editing nothing is
// written, so the copy is made only into a row that is open for changes.
void Tdnaddglfrm::jmdaxyrqChange(Field &field)
{
    // Water is supplied from the day the meter is put into use.
    if (DataSet *ds = field.dataSet(); ds && ds->isEditing())
        ds->setValue(u"gsrq"_s, field.value());
}

void Tdnaddglfrm::cmd_newClick()
{
    Tbaseform_one1::cmd_newClick();
    // The call returns once the editor is closed, so the toolbar is then refreshed for the rows as
    // the editor left them.
    ShowModalForm(kEditor);
    UpdateToolbar();
}

// An approved row is turned away before the base handler runs, so this button does not open it for
// changes. An empty list is not stopped here but passed on to the base handler.
void Tdnaddglfrm::cmd_editClick()
{
    if (jmda->isActive() && !jmda->isEmpty() && jmda->value(u"shbj"_s).toBool()) {
        ShowInfo(u"此记录已审核！"_s, this);
        return;
    }
    Tbaseform_one1::cmd_editClick();
    ShowModalForm(kEditor);
    UpdateToolbar();
}

// No edit is started here and shbj is not tested, so a double click also opens an approved row.
void Tdnaddglfrm::DBGridEh1DblClick()
{
    if (!jmda->isActive() || jmda->isEmpty())
        return;
    ShowModalForm(kEditor);
    UpdateToolbar();
}

void Tdnaddglfrm::N_trueClick()
{
    // A row in editing is left alone, since the post below would store its unfinished changes
    // along with the approval.
    if (!jmda->isActive() || jmda->isEmpty() || jmda->isEditing())
        return;
    if (jmda->value(u"shbj"_s).toBool()) {
        ShowInfo(u"此记录已审核！"_s, this);
        return;
    }
    if (!askYesNo(this, u"是否确认审核吗？"_s))
        return;
    // The chain stops at the first step that fails. The reason is fetched before cancel(), so that
    // cancelling cannot replace it, and cancel() drops the tick that was set but not stored.
    if (!jmda->edit() || !jmda->setValue(u"shbj"_s, true) || !jmda->post()) {
        const QString reason = jmda->lastError();
        jmda->cancel();
        reportSaveFailure(reason);
    }
    UpdateToolbar();
}

} // namespace tapbill
