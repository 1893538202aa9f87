#include "customers/installations/installationlist.h"

#include "core/datamodule/datamodule.h"
#include "core/datamodule/sharedlists.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/rules/reading_sequence.h"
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

Tdnaddglfrm::Tdnaddglfrm(QWidget *parent)
    : Tbaseform_one1(parent)
{
    setWindowTitle(u"新报装用户资料管理"_s);
    CustomerLists &lists = customerLists();

    // --- the list's own rows of the archive, with their look-ups, defaults and rules
    jmda = new DataSet(u"select a.* from jmda a where 1 = 0 order by a.code"_s, this);
    jmda->setObjectName(u"jmda"_s);
    lists::lookup(jmda, u"Tyslb"_s, u"yslb"_s, lists.rate, u"lb"_s, u"yhlb"_s);
    lists::lookup(jmda, u"Tpwlb"_s, u"pwlb"_s, lists.pwlb, u"a1"_s, u"a2"_s);
    lists::lookup(jmda, u"Tjffs"_s, u"jffs"_s, lists.jffs, u"d1"_s, u"d2"_s);
    lists::lookup(jmda, u"Tcbzq"_s, u"cbzq"_s, lists.cbzq, u"e01"_s, u"e02"_s);
    lists::lookup(jmda, u"Tzbmc"_s, u"zbbh"_s, lists.zbzl, u"zbbh"_s, u"zbmc"_s);
    lists::lookup(jmda, u"jtname"_s, u"jtbh"_s, lists.jtlb, u"bh"_s, u"name"_s);
    jmda->setOnNewRecord([this](DataSet &ds) { jmdaNewRecord(ds); });
    jmda->setBeforePost([this](DataSet &ds) { return jmdaBeforePost(ds); });
    jmda->onFieldChange(u"xyrq"_s, [this](Field &field) { jmdaxyrqChange(field); });

    // --- criteria above the grid
    auto *criteriaPanel = new QWidget(this);
    criteriaPanel->setObjectName(u"Panel_criteria"_s);
    FormBuilder criteriaBuilder(criteriaPanel);
    criteriaBuilder.layout()->setContentsMargins(4, 2, 4, 2);
    std::vector<FormBuilder> panels = criteriaBuilder.beside({0, 1, 0});

    FormBuilder basic = panels[0].group(u"GroupBox1"_s, u"基本条件"_s, 2);
    basic.layout()->setContentsMargins(6, 4, 6, 4);
    basic.layout()->setVerticalSpacing(3);
    zbxh1 = basic.add<QLineEdit>(u"zbxh1"_s, u"抄表编号:从"_s);
    zbxh2 = basic.add<QLineEdit>(u"zbxh2"_s, u"到"_s);
    code1 = basic.add<QLineEdit>(u"code1"_s, u"用户编号:从"_s);
    code2 = basic.add<QLineEdit>(u"code2"_s, u"到"_s);
    for (QLineEdit *bound : {zbxh1, zbxh2, code1, code2}) {
        bound->setFixedWidth(96);
        bound->setMaxLength(10);
    }
    hm = basic.add<QLineEdit>(u"hm"_s, u"户名"_s, 2);
    dz = basic.add<QLineEdit>(u"dz"_s, u"地址"_s, 2);
    phone = basic.add<QLineEdit>(u"phone"_s, u"电话"_s, 2);

    FormBuilder other = panels[1].group(u"GroupBox2"_s, u"其他条件"_s, 2);
    other.layout()->setContentsMargins(6, 4, 6, 4);
    other.layout()->setVerticalSpacing(3);
    other.setLookupWidth(120).setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    CheckBox1 = other.makeCheck<QCheckBox>(u"CheckBox1"_s, u"申报日期查询"_s);
    rq1 = other.make<QDateEdit>(u"rq1"_s);
    rq2 = other.make<QDateEdit>(u"rq2"_s);
    for (QDateEdit *date : {rq1, rq2}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(u"yyyy-MM-dd"_s);
        date->setFixedWidth(104);
    }
    other.placeWhole(other.cell({CheckBox1, rq1, other.label(u"到"_s), rq2}, -1), 2);
    cbch = other.tickedLookup(CheckBox2, u"CheckBox2"_s, u"抄表册号"_s, u"cbch"_s, lists.cbjda, u"bh"_s, u"bh;name"_s, 2);
    rate = other.tickedLookup(cxCheckBox1, u"cxCheckBox1"_s, u"用水性质"_s, u"rate"_s, lists.rate, u"lb"_s, u"yhlb"_s);
    sbKJ = other.tickedLookup(cxCheckBox2, u"cxCheckBox2"_s, u"水表口经"_s, u"sbKJ"_s, lists.ratesb, u"sbxh"_s, u"sbxh"_s);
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
    QList<GridColumn> columns;
    const auto add = [&columns](const QString &field, const QString &title, int width, bool tick = false,
                                const QString &format = {}) {
        GridColumn c(field, title, width);
        c.checkBox = tick;
        if (tick)
            c.alignment = Qt::AlignCenter;
        c.displayFormat = format;
        columns.append(c);
    };
    add(u"shbj"_s, u"审核"_s, 36, true);
    add(u"code"_s, u"用户编号"_s, 80);
    add(u"hm"_s, u"用户名称"_s, 140);
    add(u"dz"_s, u"地址"_s, 180);
    add(u"phone"_s, u"电话"_s, 95);
    add(u"tbbz"_s, u"状态|停"_s, 28, true);
    add(u"cbbz"_s, u"状态|拆"_s, 28, true);
    add(u"fbbz"_s, u"状态|封"_s, 28, true);
    add(u"xhbz"_s, u"状态|销"_s, 28, true);
    add(u"Tyslb"_s, u"收费标准|用水性质"_s, 88);
    add(u"Tpwlb"_s, u"收费标准|污处费类别"_s, 76);
    add(u"Tjffs"_s, u"收费标准|交费方式"_s, 76);
    add(u"jtbz"_s, u"阶梯计费|标记"_s, 36, true);
    add(u"jtname"_s, u"阶梯计费|计费方式"_s, 80);
    add(u"jtysrl"_s, u"阶梯计费|核定人数"_s, 60);
    add(u"syxzds"_s, u"抄表资料|上月行度"_s, 64);
    add(u"byxzds"_s, u"抄表资料|本月行度"_s, 64);
    add(u"cbrq"_s, u"抄表资料|最近抄表日期"_s, 88, false, u"yyyy-mm-dd"_s);
    add(u"zbxh"_s, u"抄表资料|抄表序号"_s, 84);
    add(u"Tcbzq"_s, u"抄表资料|抄表周期"_s, 64);
    add(u"Tzbmc"_s, u"水表资料|所属总表"_s, 84);
    add(u"sbxh"_s, u"水表资料|口径"_s, 40);
    add(u"lxbh"_s, u"水表资料|类型"_s, 56);
    add(u"xyrq"_s, u"水表资料|使用时间"_s, 84, false, u"yyyy-mm-dd"_s);
    add(u"xyqx"_s, u"水表资料|期限"_s, 40);
    add(u"bj"_s, u"备注"_s, 160);
    DBGridEh1->setColumns(columns);

    // --- the pop-up offers 审核 only
    for (QAction *a : PopupMenu1->actions())
        a->setVisible(a == N_true);

    connect(getda, &QPushButton::clicked, this, [this] { getdaClick(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
    connect(cxCheckBox1, &QCheckBox::clicked, this, [this] { cxCheckBox1Click(); });
    connect(cxCheckBox2, &QCheckBox::clicked, this, [this] { cxCheckBox2Click(); });

    resize(1100, 680);
}

void Tdnaddglfrm::FormCreate()
{
    CustomerLists &lists = customerLists();
    main_dbf->setDataSet(nullptr);
    RightCode = u"B020"_s;
    Tbaseform_one1::FormCreate();
    for (DataSet *list : {lists.cbjda, lists.ratesb, lists.gsfs, lists.gslb, lists.yflb, lists.zbbh, lists.sblx,
                          lists.wwflb, lists.jtlb, lists.dkyh})
        ReopenDataSet(list);
    // The grid's look-ups and the criteria need these too, wherever they were left.
    for (DataSet *list : {lists.rate, lists.pwlb, lists.jffs, lists.cbzq, lists.zbzl})
        EnsureOpen(list);
    rq1->setDate(Clock::today().addDays(-30));
    rq2->setDate(Clock::today());
    CheckBox1->setChecked(true);
    CheckBox1Click();
    if (lists.cbjda->isActive() && !lists.cbjda->isEmpty())
        cbch->setKeyValue(lists.cbjda->value(u"bh"_s));
    main_dbf->setDataSet(jmda);
    getdaClick();
}

void Tdnaddglfrm::UpdateToolbar()
{
    Tbaseform_one1::UpdateToolbar();
    N_true->setEnabled(CanAudit && jmda->isActive() && !jmda->isEmpty());
}

CustomerSearch Tdnaddglfrm::criteria() const
{
    CustomerSearch c;
    c.pendingOnly = true;
    c.sequenceBook = tickedKey(CheckBox2, cbch).trimmed();
    c.code1 = code1->text();
    c.code2 = code2->text();
    c.zbxh1 = zbxh1->text();
    c.zbxh2 = zbxh2->text();
    c.hm = hm->text();
    c.dz = dz->text();
    c.phone = phone->text();
    c.byDate = CheckBox1->isChecked();
    c.rq1 = rq1->date();
    c.rq2 = rq2->date();
    c.yslb = tickedKey(cxCheckBox1, rate).trimmed();
    c.sbxh = tickedKey(cxCheckBox2, sbKJ).trimmed();
    c.lifeDue = chk_syqd->isChecked();
    c.lifeOver = chk_syqg->isChecked();
    return c;
}

void Tdnaddglfrm::getdaClick()
{
    if (main_dbf->dataSet() != jmda)
        return;
    // The list fills the numbers whatever the office's fill setting says.
    const int codelen = dataform().syscscodelen();
    for (QLineEdit *box : {code1, code2})
        box->setText(CodeZeroPad(box->text(), codelen, true));
    for (QLineEdit *box : {zbxh1, zbxh2})
        box->setText(SequenceZeroPad(box->text()));
    Database *db = dataform().ADOConnection1();
    if (!db)
        return;
    const SqlStatement st = customerSearchStatement(criteria(), db->dialect());
    // The search reads the whole archive: behind the busy window, which can cancel it.
    SearchWithBusyWindow(jmda, st.sql, st.params, u"查询失败，请检查原因！"_s, this);
    UpdateToolbar();
}

void Tdnaddglfrm::CheckBox1Click()
{
    rq1->setEnabled(CheckBox1->isChecked());
    rq2->setEnabled(CheckBox1->isChecked());
}

void Tdnaddglfrm::CheckBox2Click()
{
    cbch->setEnabled(CheckBox2->isChecked());
}

void Tdnaddglfrm::cxCheckBox1Click()
{
    rate->setEnabled(cxCheckBox1->isChecked());
}

void Tdnaddglfrm::cxCheckBox2Click()
{
    sbKJ->setEnabled(cxCheckBox2->isChecked());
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
    m_proposed = db ? proposeInstallationNumber(*db, nullptr) : QString();
    if (!m_proposed.isEmpty())
        ds.setValue(u"code"_s, m_proposed);
}

bool Tdnaddglfrm::jmdaBeforePost(DataSet &ds)
{
    // An edit or an approval keeps the number; a new row takes the next free one now, so that numbers
    // taken at other workstations since the row was begun are passed over.
    if (ds.state() != DataSet::State::Insert)
        return true;
    Database *db = ds.database();
    QString error;
    const QString number = db ? proposeInstallationNumber(*db, &error) : QString();
    if (number.isEmpty()) {
        ds.setError(db ? error : u"数据库没有连接"_s);
        return false;
    }
    return ds.setValue(u"code"_s, number);
}

void Tdnaddglfrm::jmdaxyrqChange(Field &field)
{
    // Water is supplied from the day the meter is put into use.
    if (DataSet *ds = field.dataSet(); ds && ds->isEditing())
        ds->setValue(u"gsrq"_s, field.value());
}

void Tdnaddglfrm::cmd_newClick()
{
    Tbaseform_one1::cmd_newClick();
    ShowModalForm(kEditor);
    UpdateToolbar();
}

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

void Tdnaddglfrm::DBGridEh1DblClick()
{
    if (!jmda->isActive() || jmda->isEmpty())
        return;
    ShowModalForm(kEditor);
    UpdateToolbar();
}

void Tdnaddglfrm::N_trueClick()
{
    if (!jmda->isActive() || jmda->isEmpty() || jmda->isEditing())
        return;
    if (jmda->value(u"shbj"_s).toBool()) {
        ShowInfo(u"此记录已审核！"_s, this);
        return;
    }
    if (!askYesNo(this, u"是否确认审核吗？"_s))
        return;
    if (!jmda->edit() || !jmda->setValue(u"shbj"_s, true) || !jmda->post()) {
        const QString reason = jmda->lastError();
        jmda->cancel();
        reportSaveFailure(reason);
    }
    UpdateToolbar();
}

} // namespace tapbill
