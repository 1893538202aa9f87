#include "charging/unpaid/ledgerform.h"

#include "core/datamodule/datamodule.h"
#include "core/helpers/formhelpers.h"
#include "core/session/session.h"
#include "core/windows/busyopen.h"
#include "customers/refdata/nodetree.h"
#include "customers/services/customer_lists.h"
#include "platform/data/dataset.h"
#include "platform/widgets/datagrid.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

LedgerGroup::LedgerGroup(const QString &name, const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new QToolButton(this);
    m_header->setObjectName(name + u"_title"_s);
    m_header->setText(title);
    m_header->setCheckable(true);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setStyleSheet(u"QToolButton { font-weight: bold; text-align: left; padding: 3px; }"_s);
    m_content = new QWidget(this);
    m_content->setObjectName(name + u"_body"_s);
    layout->addWidget(m_header);
    layout->addWidget(m_content);
    connect(m_header, &QToolButton::toggled, this, [this](bool open) { setOpen(open); });
    setOpen(true);
}

bool LedgerGroup::isOpen() const
{
    return m_header->isChecked();
}

void LedgerGroup::setOpen(bool open)
{
    m_header->setChecked(open);
    m_header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    m_content->setVisible(open);
}

Tledgerbaseform::Tledgerbaseform(LedgerKind kind, QWidget *parent)
    : Tbaseform_one1(parent)
    , m_recalc(std::make_unique<LedgerRecalc>(kind, LedgerClassLists{}))
{
    // --- the bill list: every column of cb, posted back by id
    cbzl = new DataSet(u"select a.* from cb a where 1 = 0 order by a.code, a.cbrq"_s, this);
    cbzl->setObjectName(u"cbzl"_s);
    cbzl->setUpdateTable(u"cb"_s);
    cbzl->setKeyFields({u"id"_s});

    // --- the left panel: tree, groups, search button
    cbjda = new DataSet(u"select * from cbjda order by parent, bh"_s, this);
    cbjda->setObjectName(u"cbjda"_s);
    cbjda->setReadOnly(true);

    Panel_left = new QWidget(this);
    Panel_left->setObjectName(u"Panel_left"_s);
    auto *left = new QVBoxLayout(Panel_left);
    left->setContentsMargins(2, 2, 2, 2);
    left->setSpacing(3);

    GroupBox1 = new QWidget(Panel_left);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    auto *first = new QVBoxLayout(GroupBox1);
    first->setContentsMargins(0, 0, 0, 0);
    auto *ticks = new QHBoxLayout;
    chk_cbch = new QCheckBox(u"抄表册号查询"_s, GroupBox1);
    chk_cbch->setObjectName(u"chk_cbch"_s);
    chk_auto = new QCheckBox(u"自动显示数据"_s, GroupBox1);
    chk_auto->setObjectName(u"chk_auto"_s);
    chk_cbch->setChecked(true);
    chk_auto->setChecked(true);
    ticks->addWidget(chk_cbch);
    ticks->addWidget(chk_auto);
    ticks->addStretch();
    first->addLayout(ticks);
    DBTreeView1 = new DbNodeTree(GroupBox1);
    DBTreeView1->setObjectName(u"DBTreeView1"_s);
    DBTreeView1->setKeyField(u"bh"_s);
    DBTreeView1->setParentField(u"parent"_s);
    DBTreeView1->setCaptionField(u"name"_s);
    DBTreeView1->setImageField(u"bmpid"_s);
    DBTreeView1->setDataSet(cbjda);
    first->addWidget(DBTreeView1, 1);
    left->addWidget(GroupBox1, 1);

    m_groups = new QVBoxLayout;
    m_groups->setSpacing(2);
    left->addLayout(m_groups);

    auto *searchRow = new QHBoxLayout;
    getda = new QPushButton(u" 查找数据"_s, Panel_left);
    getda->setObjectName(u"getda"_s);
    getda->setIcon(cmd_find->icon());
    getda->setMinimumHeight(30);
    Animate1 = new QProgressBar(Panel_left);
    Animate1->setObjectName(u"Animate1"_s);
    Animate1->setRange(0, 0);
    Animate1->setTextVisible(false);
    Animate1->setFixedSize(40, 12);
    Animate1->setVisible(false);
    searchRow->addWidget(getda, 1);
    searchRow->addWidget(Animate1);
    left->addLayout(searchRow);

    Button1 = new QPushButton(u"Button1"_s, Panel_left);
    Button1->setObjectName(u"Button1"_s);
    Button1->setVisible(false);
    Button2 = new QPushButton(u"Button2"_s, Panel_left);
    Button2->setObjectName(u"Button2"_s);
    Button2->setVisible(false);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(u"Splitter1"_s);
    bodyLayout()->replaceWidget(Panel1, Splitter1);
    Splitter1->addWidget(Panel_left);
    Splitter1->addWidget(Panel1);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({250, 900});

    connect(getda, &QPushButton::clicked, this, [this] { getdaClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(cbjda, &DataSet::currentChanged, this, [this] { treeMoved(); });
    m_recalc->setReport([this](BillIssues issues) { reportRecalc(issues); });
}

Tledgerbaseform::~Tledgerbaseform()
{
    // The handlers on the list go before the list.
    m_recalc.reset();
}

FormBuilder Tledgerbaseform::addGroup(const QString &name, const QString &title, bool open)
{
    auto *group = new LedgerGroup(name, title, Panel_left);
    group->setOpen(open);
    m_groups->addWidget(group);
    FormBuilder b(group->content());
    b.layout()->setContentsMargins(6, 2, 4, 2);
    b.layout()->setVerticalSpacing(3);
    return b;
}

void Tledgerbaseform::FormCreate()
{
    m_creating = true;
    CustomerLists &lists = customerLists();
    for (DataSet *list : {lists.pwlb, lists.wwflb, lists.ratesb, lists.rate, lists.cbyk, lists.skfs, lists.jffs})
        if (list)
            ReopenDataSet(list);
    m_recalc = std::make_unique<LedgerRecalc>(m_recalc->kind(), LedgerClassLists{lists.rate, lists.pwlb, lists.wwflb});
    m_recalc->setReport([this](BillIssues issues) { reportRecalc(issues); });
    m_recalc->setRounding(FeeRounding);
    m_recalc->reloadTiers();
    main_dbf->setDataSet(cbzl);
    Tbaseform_one1::FormCreate();
    if (!cbzl->isActive())
        cbzl->open();
    m_recalc->attach(*cbzl);
    ReopenDataSet(cbjda);
    DBTreeView1->expandAll();
    if (QTreeWidgetItem *top = DBTreeView1->topLevelItem(0))
        DBTreeView1->setCurrentItem(top);
    UpdateToolbar();
    m_creating = false;
}

std::optional<QString> Tledgerbaseform::chosenBook() const
{
    if (!chk_cbch->isChecked())
        return std::nullopt;
    if (!cbjda->isActive() || cbjda->isEmpty())
        return QString();
    return cbjda->value(u"bh"_s).toString().trimmed();
}

void Tledgerbaseform::treeMoved()
{
    if (m_creating || !chk_auto->isChecked())
        return;
    getdaClick();
}

void Tledgerbaseform::getdaClick()
{
    if (cbzl->isEditing())
        return;
    const Statement st = searchStatement();
    Animate1->setVisible(true);
    getda->setEnabled(false);
    SearchWithBusyWindow(cbzl, st.sql, st.params, u"数据读取失败，请检查原因！"_s, this);
    getda->setEnabled(true);
    Animate1->setVisible(false);
    UpdateToolbar();
}

void Tledgerbaseform::RecalcWaterFee()
{
    m_recalc->RecalcWaterFee();
}

void Tledgerbaseform::RecalcSewageFee()
{
    m_recalc->RecalcSewageFee();
}

void Tledgerbaseform::Button1Click()
{
    if (!m_recalc->reloadTiers())
        ReportError(m_recalc->lastError(), this);
}

void Tledgerbaseform::Button2Click()
{
    RecalcWaterFee();
}

void Tledgerbaseform::reportRecalc(BillIssues issues)
{
    // A class without a price leaves the fee as it was, as it always has.
    issues &= ~BillIssues(BillIssue::WaterPriceMissing | BillIssue::SewagePriceMissing);
    const QString text = billIssueText(issues);
    if (!text.isEmpty())
        ShowInfo(text, this);
}

bool Tledgerbaseform::hasBill() const
{
    return cbzl->isActive() && !cbzl->isEmpty();
}

void Tledgerbaseform::openEditor()
{
    BillLedgerHandover handover(this);
    ShowModalForm(editorName());
    if (cbzl->isEditing())
        cbzl->cancel();
    UpdateToolbar();
}

void Tledgerbaseform::cmd_editClick()
{
    if (!hasBill())
        return;
    Tbaseform_one1::cmd_editClick();
    openEditor();
}

void Tledgerbaseform::DBGridEh1DblClick()
{
    if (!hasBill())
        return;
    openEditor();
}

void Tledgerbaseform::cmd_deleteClick()
{
    if (!hasBill() || !CanDelete)
        return;
    // The question first: a declined deletion leaves no log row.
    if (AskBox(u"是否删除当前记录资料；确认吗?"_s, QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
        return;
    const LedgerOutcome r = deleteCurrentBill();
    if (r.kind == LedgerOutcome::Kind::Failed) {
        ReportFailed(u"删除失败，请检查原因！"_s, r.error, this);
        return;
    }
    if (r.kind == LedgerOutcome::Kind::MovedElsewhere)
        ShowInfo(r.error, this);
    getdaClick();
}

} // namespace tapbill
