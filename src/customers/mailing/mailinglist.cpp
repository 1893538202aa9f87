/*
 * Shows the mailing records in an upper grid and, below it, the customers whose bank account
 * equals that of the current record. The upper grid works on a clone of the shared records, whose
 * SQL the side panel replaces on a search; a change of current row or a reset of that set makes
 * the lower grid read again. New, edit and double click open the modal editor, which reaches the
 * same clone through openMailingList(), so both windows stand on one current row. A search closes
 * the clone and is therefore refused while a row is being edited.
 */
#include "customers/mailing/mailinglist.h"

#include "core/datamodule/datamodule.h"
#include "core/datamodule/sharedlists.h"
#include "core/forms/criteriapanel.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "customers/services/customer_lists.h"
#include "platform/data/database.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

const QString kList = u"Tytglfrm"_s;
const QString kEditor = u"Tyteditfrm"_s;
// The account is matched whole, and several customers may share one account, so the result can
// have more than one row; the order by code keeps them in a fixed sequence.
const QString kCustomersOfAccount = u"select * from jmda where yhzh = :yhzh order by code"_s;

} // namespace

// Gives the data set behind the list's grid, which is the window's clone and not the shared set,
// so a caller sees the row the operator has selected.
DataSet *openMailingList()
{
    auto *list = WindowRegistry::instance().windowAs<Tytglfrm>(kList);
    return list ? list->main_dbf->dataSet() : nullptr;
}

// The open list goes first because its current row is the one the operator chose. The shared set
// used otherwise has a cursor of its own, which no list in view reflects.
DataSet *mailingRecords()
{
    if (DataSet *records = openMailingList())
        return records;
    return customerLists().ytzl;
}

Tytglfrm::Tytglfrm(QWidget *parent)
    : Tbaseform_one1(parent)
{
    setWindowTitle(u"银行代扣邮寄地址管理"_s);
    CustomerLists &lists = customerLists();

    // The side panel narrows this window's own view of the records, never the shared list.
    m_records = lists.ytzl->clone(this);
    m_records->setObjectName(u"ytzl_view"_s);

    // --- 查询范围
    auto *side = new QWidget(this);
    side->setObjectName(u"Panel_side"_s);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(4, 4, 2, 4);
    GroupBox1 = new QGroupBox(u"查询范围"_s, side);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    sideLayout->addWidget(GroupBox1);
    sideLayout->addStretch(1);
    FormBuilder b(GroupBox1);
    b.setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter).setLookupWidth(120);
    b.layout()->setContentsMargins(6, 6, 6, 6);
    b.layout()->setVerticalSpacing(4);
    m_criteria = new CriteriaPanel(this);
    kfmc = m_criteria->text(b, u"kfmc"_s, u"户名"_s);
    ytdz = m_criteria->text(b, u"ytdz"_s, u"地址"_s);
    const CriteriaPanel::Range keys = m_criteria->sequencePairs(b, u"抄表编号 从"_s);
    zbxh1 = keys.from;
    zbxh2 = keys.to;
    cbch = m_criteria->tickedLookup(b, chk_cbch, u"chk_cbch"_s, u"抄表册号"_s, u"cbch"_s, lists.cbch, u"bh"_s,
                                    u"bh;name"_s);
    getda = b.make<QPushButton>(u"getda"_s);
    getda->setText(u" 查找数据"_s);
    getda->setIcon(cmd_find->icon());
    getda->setMinimumHeight(30);
    b.addWide(getda);

    // --- the records above, their customers below, the side panel beside both
    GridColumns columns;
    columns.add(u"rq"_s, u"日期"_s, 84, u"yyyy-mm-dd"_s);
    columns.add(u"zbxh"_s, u"抄表序号"_s, 90);
    columns.add(u"yhmc"_s, u"银行名称"_s, 100);
    columns.add(u"kfmc"_s, u"银行帐户户名"_s, 120);
    columns.add(u"yhzh"_s, u"银行帐号"_s, 150);
    columns.add(u"zjlx"_s, u"证件名称"_s, 70);
    columns.add(u"zjbh"_s, u"证件号码"_s, 140);
    columns.add(u"lxr"_s, u"联系人"_s, 70);
    columns.add(u"lxphone"_s, u"联系电话"_s, 100);
    columns.add(u"ytbh"_s, u"邮政编码"_s, 64);
    columns.tick(u"ytbz"_s, u"投递"_s, 36);
    columns.add(u"ytdz"_s, u"投递地址"_s, 180);
    columns.add(u"ytr"_s, u"收件人"_s, 70);
    columns.add(u"ytphone"_s, u"联系电话"_s, 100);
    DBGridEh1->setColumns(columns);
    DBGridEh1->setFrozenColumns(2);

    m_customers = new DataSet(kCustomersOfAccount, this);
    m_customers->setObjectName(u"jmda_account"_s);
    m_customers->setReadOnly(true);
    // The bank name is found through yhbh in the shared bank list. FormCreate reopens that list
    // before the customers are loaded, so that the names can be resolved.
    lists::lookup(m_customers, u"yhmc"_s, u"yhbh"_s, lists.dkyh, u"yhbh"_s, u"yhmc"_s);
    m_customersSource = new DataSource(m_customers, this);
    auto *lower = new QFrame(this);
    lower->setObjectName(u"Panel2"_s);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(2, 2, 2, 2);
    DBGridEh2 = new DataGrid(lower);
    DBGridEh2->setObjectName(u"DBGridEh2"_s);
    DBGridEh2->setDataSource(m_customersSource);
    DBGridEh2->setRowSelect(true);
    DBGridEh2->setReadOnly(true);
    DBGridEh2->setSortOnTitleClick(false);
    GridColumns customerColumns;
    customerColumns.add(u"code"_s, u"用户编号"_s, 80);
    customerColumns.add(u"zbxh"_s, u"抄表序号"_s, 90);
    customerColumns.add(u"hm"_s, u"用户名称"_s, 140);
    customerColumns.add(u"dz"_s, u"地址"_s, 180);
    customerColumns.add(u"kfrq"_s, u"申请日期"_s, 84, u"yyyy-mm-dd"_s);
    customerColumns.add(u"yhmc"_s, u"银行名称"_s, 100);
    customerColumns.add(u"yhzh"_s, u"银行帐号"_s, 150);
    customerColumns.add(u"kfmc"_s, u"开户名称"_s, 120);
    customerColumns.add(u"yhhth"_s, u"客户号"_s, 90);
    DBGridEh2->setColumns(customerColumns);
    lowerLayout->addWidget(DBGridEh2);

    auto *grids = new QSplitter(Qt::Vertical, this);
    grids->setObjectName(u"Splitter2"_s);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(u"Splitter1"_s);
    // The splitter must take the place of Panel1 while Panel1 is still in the body layout. Adding
    // Panel1 to the inner splitter first would take it out of that layout, and replaceWidget would
    // find nothing to replace.
    bodyLayout()->replaceWidget(Panel1, splitter);
    grids->addWidget(Panel1);
    grids->addWidget(lower);
    grids->setStretchFactor(0, 3);
    grids->setStretchFactor(1, 2);
    splitter->addWidget(side);
    splitter->addWidget(grids);
    // Extra width goes to the grids and the side panel keeps its own. Between the grids, extra
    // height is shared 3 to 2 in favour of the records.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 880});

    main_dbf->setDataSet(m_records);
    // Whichever way the current record changes (a move, a new row, the records read again), its
    // customers follow.
    connect(m_records, &DataSet::currentChanged, this, [this] { loadCustomers(); });
    connect(m_records, &DataSet::reset, this, [this] { loadCustomers(); });
    connect(getda, &QPushButton::clicked, this, [this] { getdaClick(); });

    resize(1100, 680);
}

// The lookup lists are reopened first, then the statement is set, and the base class runs after
// that, so what it does already meets the final SQL. The customers and the toolbar come last
// because they depend on the records.
void Tytglfrm::FormCreate()
{
    CustomerLists &lists = customerLists();
    RightCode = u"B130"_s;
    // The bank names of both grids and the books of the side panel.
    for (DataSet *list : {lists.dkyh, lists.cbjda, lists.cbch})
        ReopenDataSet(list);
    // Every record, in the order of a search.
    if (Database *db = m_records->database() ? m_records->database() : Database::current())
        m_records->setSql(mailingSearchStatement({}, db->dialect()).sql);
    m_records->clearParams();
    main_dbf->setDataSet(m_records);
    Tbaseform_one1::FormCreate();
    loadCustomers();
    UpdateToolbar();
}

MailingSearch Tytglfrm::criteria() const
{
    return mailingSearchOf(m_criteria->value());
}

// Rebuilds the statement of the upper grid from the side panel and opens it at the first row.
// During an edit it returns at once, because closing the set would disturb the unsaved row.
void Tytglfrm::getdaClick()
{
    if (m_records->isEditing())
        return;
    // Must run before criteria(), which takes the sequence numbers just as they stand in the
    // boxes.
    m_criteria->fill();
    Database *db = m_records->database() ? m_records->database() : Database::current();
    if (!db)
        return;
    const SqlStatement st = mailingSearchStatement(criteria(), db->dialect());
    m_records->close();
    m_records->setSql(st.sql);
    // The statement varies with the boxes in use, so values left from the previous search must not
    // stay behind.
    m_records->clearParams();
    for (auto it = st.params.cbegin(); it != st.params.cend(); ++it)
        m_records->setParam(it.key(), it.value());
    if (!m_records->open())
        ReportFailed(u"邮寄资料读取失败，请检查原因！"_s, m_records->lastError(), this);
    else
        m_records->first();
    // Also runs after a failed open: the records are then inactive, no account is chosen and the
    // lower grid empties instead of keeping old customers.
    loadCustomers();
    UpdateToolbar();
}

// The account stays an invalid variant unless the current record has both a key and an account;
// that single variable then decides between a real search and an empty result.
void Tytglfrm::loadCustomers()
{
    QVariant account;
    if (m_records->isActive() && !m_records->isEmpty()) {
        const QString key = m_records->value(u"zbxh"_s).toString().trimmed();
        // Kept untrimmed, since the query compares it with the stored account as it is. Trimming
        // serves just the test for blanks: an account of three spaces counts as none.
        const QString yhzh = m_records->value(u"yhzh"_s).toString();
        // An empty account would name every customer without one.
        if (!key.isEmpty() && !yhzh.trimmed().isEmpty())
            account = yhzh;
    }
    m_customers->close();
    // A null account matches no customer: the grid stays empty with its columns.
    m_customers->setParam(u"yhzh"_s, account.isValid() ? account : QVariant(QMetaType::fromType<QString>()));
    if (!m_customers->open())
        ReportFailed(u"用户档案资料读取失败，请检查原因！"_s, m_customers->lastError(), this);
}

// The editor is modal, so the lines after the call run once it has closed and see the outcome of
// its work.
void Tytglfrm::openEditor()
{
    ShowModalForm(kEditor);
    UpdateToolbar();
    // The editor may have changed the record, enrolled a customer or renumbered the record.
    loadCustomers();
}

void Tytglfrm::cmd_newClick()
{
    Tbaseform_one1::cmd_newClick();
    openEditor();
}

void Tytglfrm::cmd_editClick()
{
    Tbaseform_one1::cmd_editClick();
    openEditor();
}

// Opens the editor on the row as it stands. Unlike cmd_editClick it does not go through the base
// handler first, and on an empty or closed list it does nothing.
void Tytglfrm::DBGridEh1DblClick()
{
    if (!m_records->isActive() || m_records->isEmpty())
        return;
    openEditor();
}

} // namespace tapbill
