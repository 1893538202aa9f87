/*
 * Edits one bill in place in the data set of the window that opened the form, and stores the
 * correction together with the values held before it. FormCreate takes over the handed ledger, and
 * the other methods reach the bill through bills(). An edit has to pass beginEdit, which fills
 * m_old, before cmd_saveClick gives the row and m_old to saveUnpaidCorrection. The tier
 * recomputation works only inside an edit, while the two late-fee buttons work only outside one,
 * because they end in a new search of the shared list.
 */
#include "charging/unpaid/unpaideditor.h"

#include "charging/services/unpaid_ledger_service.h"
#include "charging/unpaid/billeditsave.h"
#include "core/datamodule/datamodule.h"
#include "core/forms/dbspinedit.h"
#include "core/helpers/formhelpers.h"
#include "core/settings/systemini.h"
#include "customers/services/customer_lists.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"
#include "reading/billing/bill_computation.h"
#include "reading/billing/bill_ledger.h"
#include "reading/billing/ledger_recalc.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// Invalid, null and whitespace-only strings count as blank. A number is not blank even when it is
// 0, because only the string type is tested for empty text.
bool isBlank(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    return v.metaType() == QMetaType::fromType<QString>() && v.toString().trimmed().isEmpty();
}

// A blank field reads as zero money, so the comparisons in cmd_saveClick treat an amount never
// filled in like an amount of 0.
Money moneyOf(const DataSet *ds, const QString &field)
{
    const QVariant v = ds->value(field);
    return isBlank(v) ? Money() : Money::fromVariant(v);
}

} // namespace

Twjeditfrm::Twjeditfrm(QWidget *parent)
    : Tbaseform_one2(parent)
{
    setWindowTitle(u"未交数据维护"_s);
    CustomerLists &lists = customerLists();
    new_->setDataField(u"code"_s);
    edit->setDataField(u"hm"_s);
    FormBuilder &b = editors();
    b.setLabelPrefix(u"lbl_"_s).setColumns(4).setLookupWidth(110);
    b.place(u"用户编号"_s, new_, 1, u"lbl_code"_s);
    b.place(u"户名"_s, edit, 3, u"lbl_hm"_s);
    syxzds = b.add<DbEdit>(u"syxzds"_s, u"上月行度"_s);
    byxzds = b.add<DbEdit>(u"byxzds"_s, u"本月行度"_s);
    ysds = b.add<DbEdit>(u"ysds"_s, u"实用度数"_s);
    b.nextRow();
    jmsy = b.add<DbEdit>(u"jmsy"_s, u"追减度数"_s);
    jbxf = b.add<DbEdit>(u"jbxf"_s, u"基本消费"_s);
    jbxf->setToolTip(u"基本消费"_s);
    sysl = b.add<DbEdit>(u"sysl"_s, u"计费度数"_s);
    bs = b.add<DbEdit>(u"bs"_s, u"倍数"_s);
    yslb = b.lookup(u"yslb"_s, u"用水性质"_s, lists.rate, u"lb"_s, u"yhlb;price"_s);
    price = b.add<DbEdit>(u"price"_s, u"水费单价"_s);
    sfje = b.add<DbEdit>(u"sfje"_s, u"水费金额"_s);
    b.nextRow();
    pwlb = b.lookup(u"pwlb"_s, u"污处费"_s, lists.pwlb, u"a1"_s, u"a2;a3"_s);
    pwdj = b.add<DbEdit>(u"pwdj"_s, u"污处费单价"_s);
    pwje = b.add<DbEdit>(u"pwje"_s, u"污处费金额"_s);
    b.nextRow();
    wwflb = b.lookup(u"wwflb"_s, u"卫生费"_s, lists.wwflb, u"bh"_s, u"mc;dj;je"_s);
    wwfdj = b.add<DbEdit>(u"wwfdj"_s, u"卫生费单价"_s);
    wwf = b.add<DbEdit>(u"wwf"_s, u"卫生费"_s);
    b.nextRow();
    qt1 = b.add<DbEdit>(u"qt1"_s, u"卫生费定额"_s);
    cnje = b.add<DbEdit>(u"cnje"_s, u"违约金"_s);
    zje = b.add<DbEdit>(u"zje"_s, u"总金额"_s);
    b.nextRow();
    jffs = b.lookup(u"jffs"_s, u"交款方式"_s, lists.jffs, u"d1"_s, u"d2"_s);
    rs = b.add<DbEdit>(u"rs"_s, u"用水人数"_s);
    cmd_jtcs = b.make<QPushButton>(u"cmd_jtcs"_s);
    cmd_jtcs->setText(u"阶梯重算"_s);
    cnj = b.makeCheck<DbCheckBox>(u"cnj"_s, u"不自动罚违约金"_s);
    b.placeWhole(b.cell({cmd_jtcs, cnj}, -1), 2);
    cby = b.lookup(u"cby"_s, u"抄表员"_s, lists.cbyk, u"bh"_s, u"name"_s);
    scbrq = b.make<DbDateEdit>(u"scbrq"_s);
    cbrq = b.make<DbDateEdit>(u"cbrq"_s);
    ts = b.make<QLineEdit>(u"ts"_s);
    ts->setEnabled(false);
    ts->setFixedWidth(60);
    ts->setStyleSheet(u"QLineEdit { color: red; }"_s);
    b.place(u"用水期间"_s, b.cell({scbrq, b.label(u"~"_s), cbrq, ts}, -1), 3, u"lbl_scbrq"_s);
    bj = b.add<DbEdit>(u"bj"_s, u"备注"_s, 4);
    shyf = b.add<DbEdit>(u"shyf"_s, u"所属月份"_s);
    cyear = b.make<DbEdit>(u"cyear"_s);
    cyear->setFixedWidth(60);
    cmonth = b.make<DbSpinEdit>(u"cmonth"_s);
    cmonth->setRange(1, 12);
    cmonth->setFixedWidth(50);
    b.place(u"所属"_s, b.cell({cyear, b.label(u"年"_s), cmonth, b.label(u"月"_s)}, -1), 1, u"lbl_cyear"_s);
    b.nextRow();

    FormBuilder tiers = b.group(u"GroupBox_jt"_s, u"阶梯"_s, 4);
    j1sl = tiers.add<DbEdit>(u"j1sl"_s, u"一级水量"_s);
    j2sl = tiers.add<DbEdit>(u"j2sl"_s, u"二级水量"_s);
    j3sl = tiers.add<DbEdit>(u"j3sl"_s, u"三级水量"_s);
    jtbj = tiers.makeCheck<DbCheckBox>(u"jtbj"_s, u"阶梯"_s);
    tiers.placeWhole(jtbj);
    for (QWidget *w : std::initializer_list<QWidget *>{j1sl, j2sl, j3sl, jtbj, bs})
        w->setEnabled(false);
    // UpdateToolbar enables several of these boxes again by right, so disabling them here would
    // not last; the forced read-only setting is separate from that.
    for (DbEdit *e : {ysds, sysl, sfje, pwdj, wwfdj, wwf, zje})
        e->setForcedReadOnly(true);

    cmd_scnj = new QPushButton(u"收违约金"_s, Panel1);
    cmd_scnj->setObjectName(u"cmd_scnj"_s);
    cmd_bscnj = new QPushButton(u"不收违约金"_s, Panel1);
    cmd_bscnj->setObjectName(u"cmd_bscnj"_s);
    // Puts the two late-fee buttons at the front of the button row, 收违约金 first.
    if (auto *row = qobject_cast<QBoxLayout *>(Panel1->layout())) {
        row->insertWidget(0, cmd_scnj);
        row->insertWidget(1, cmd_bscnj);
    }

    connect(cmd_jtcs, &QPushButton::clicked, this, [this] { cmd_jtcsClick(); });
    connect(cmd_scnj, &QPushButton::clicked, this, [this] { cmd_scnjClick(); });
    connect(cmd_bscnj, &QPushButton::clicked, this, [this] { cmd_bscnjClick(); });
}

Twjeditfrm::~Twjeditfrm() = default;

// Asked of the ledger at each use instead of being kept. It is null when no window handed over a
// ledger, so callers test it before use.
DataSet *Twjeditfrm::bills() const
{
    return m_ledger ? m_ledger->ledgerBills() : nullptr;
}

void Twjeditfrm::FormCreate()
{
    // The bill list and rules of the window that opened this one; without one there is no bill.
    m_ledger = BillLedger::handedOver();
    main_dbf->setDataSet(bills());
    RightCode = u"C020"_s;
    TableName = u"cb"_s;
    KeyFieldName = u"code"_s;
    Tbaseform_one2::FormCreate();
    const std::optional<int> multiplier = dataform().syscs1Parameter(u"001"_s);
    // The multiplier box and its caption are hidden only when parameter 001 exists and is 0. A
    // missing parameter or a value such as 1 keeps them visible.
    const bool showMultiplier = !(multiplier && *multiplier == 0);
    bs->setVisible(showMultiplier);
    if (QLabel *caption = findChild<QLabel *>(u"lbl_bs"_s))
        caption->setVisible(showMultiplier);
    // The data set belongs to the opener, so the connections name this form as context; Qt drops
    // them when the form is destroyed and the list can go on signalling.
    if (DataSet *ds = bills()) {
        connect(ds, &DataSet::fieldChanged, this, [this] { showDays(); });
        connect(ds, &DataSet::recordChanged, this, [this] { showDays(); });
        connect(ds, &DataSet::currentChanged, this, [this] { showDays(); });
        // Opened straight into editing, the bill must pass the same tests as after 修改. When
        // beginEdit refuses, the edit is cancelled and the form falls back to mode R, so m_old is
        // not left unread behind an open edit.
        if (EditMode == u"M" && !beginEdit()) {
            ds->cancel();
            EditMode = u"R"_s;
        }
    }
    showDays();
    UpdateToolbar();
}

void Twjeditfrm::LoadRights()
{
    Tbaseform_one2::LoadRights();
    CanNew = false; // no bill is ever added here
}

void Twjeditfrm::UpdateToolbar()
{
    Tbaseform_one2::UpdateToolbar();
    // Stops a refresh that comes before the constructor has made the late-fee buttons; cmd_scnj
    // starts as null for this test.
    if (!cmd_scnj)
        return;
    DataSet *ds = bills();
    const bool bill = ds && ds->isActive() && !ds->isEmpty();
    const bool editing = ds && ds->isEditing();
    cmd_new->setEnabled(false);
    // Waiving changes every unpaid bill of the customer and lists them again: not in the middle of an edit.
    cmd_scnj->setEnabled(CanAudit && bill && !editing);
    cmd_bscnj->setEnabled(CanAudit && bill && !editing);
    cmd_jtcs->setEnabled(editing);
    // These boxes follow the edit right. wwf is set once more below by CanAudit, and that later
    // line decides its state.
    for (QWidget *w : std::initializer_list<QWidget *>{edit, syxzds, byxzds, sysl, price, sfje, pwdj, pwje, wwf, jffs,
                                                       zje, cby, bj})
        w->setEnabled(CanEdit);
    cnje->setEnabled(true);
    // The sanitation fee follows the recomputation; the box is for those who may see it change.
    wwf->setEnabled(CanAudit);
    if (!bill)
        cmd_edit->setEnabled(false);
}

// Shows the length of the reading period, and nothing when there is no bill or cbrq is not a valid
// date. The g format drops trailing zeros, so 30 days read as 30 and not 30.00.
void Twjeditfrm::showDays()
{
    DataSet *ds = bills();
    if (!ds || !ds->isActive() || ds->isEmpty()) {
        ts->clear();
        return;
    }
    const QDateTime from = ds->value(u"scbrq"_s).toDateTime();
    const QDateTime to = ds->value(u"cbrq"_s).toDateTime();
    ts->setText(to.isValid() ? QString::number(double(periodDays(from, to)), 'g', 8) : QString());
}

// Returns true only when the bill may be edited and m_old holds its stored values. On refusal
// m_old keeps what it had, so callers must not go on to an edit.
bool Twjeditfrm::beginEdit()
{
    DataSet *ds = bills();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return false;
    Database *db = Database::current();
    // Only bills with payment method 3 are checked. The query goes from the customer's code
    // through yhbh to the lock in dkyh: a result of 1 refuses the edit, while 0, null or no value
    // lets it go on.
    if (ds->value(u"jffs"_s).toString().trimmed() == u"3") {
        const QVariant locked = db->scalar(u"select b.lock from jmda a, dkyh b where a.code = :code and a.yhbh = b.yhbh"_s,
                                           {{u"code"_s, ds->value(u"code"_s).toString().trimmed()}});
        if (locked.isValid() && !locked.isNull() && locked.toInt() != 0) {
            ShowInfo(u"数据已送银行！"_s, this);
            return false;
        }
    }
    const std::optional<LoggedBill> stored = storedBill(this, *ds);
    if (!stored)
        return false;
    // Kept as the state before the edit; cmd_saveClick passes it on with the changed row.
    m_old = *stored;
    return true;
}

void Twjeditfrm::cmd_editClick()
{
    // The stored values have to be read before the base class starts the edit, and a refusal
    // leaves the bill as it is.
    if (!beginEdit())
        return;
    Tbaseform_one2::cmd_editClick();
    UpdateToolbar();
}

void Twjeditfrm::cmd_saveClick()
{
    DataSet *ds = bills();
    if (!ds || !ds->isEditing())
        return;
    // The captions and boxes are two lists in the same order, lbl_hm with edit, lbl_syxzds with
    // syxzds and so on. Add or remove a field in both at the same position.
    if (!prepareBillSave(this, *ds,
                         {u"lbl_hm"_s, u"lbl_syxzds"_s, u"lbl_byxzds"_s, u"lbl_sysl"_s, u"lbl_price"_s, u"lbl_sfje"_s,
                          u"lbl_cnje"_s, u"lbl_pwdj"_s, u"lbl_pwje"_s, u"lbl_zje"_s, u"lbl_jffs"_s},
                         {u"edit"_s, u"syxzds"_s, u"byxzds"_s, u"sysl"_s, u"price"_s, u"sfje"_s, u"cnje"_s, u"pwdj"_s,
                          u"pwje"_s, u"zje"_s, u"jffs"_s}))
        return;
    const Money volume = moneyOf(ds, u"sysl"_s);
    // With a billed volume, a price that is not zero must have produced an amount. A volume of 12
    // at a price of 2.50 with sfje 0 is refused, while the same volume at price 0 passes. A volume
    // of 0 skips all three tests.
    if (volume != Money()) {
        if (moneyOf(ds, u"price"_s) != Money() && moneyOf(ds, u"sfje"_s) == Money()) {
            ShowInfo(u"水费金额计算有误，请检查！"_s, this);
            return;
        }
        if (moneyOf(ds, u"pwdj"_s) != Money() && moneyOf(ds, u"pwje"_s) == Money()) {
            ShowInfo(u"污处费金额计算有误，请检查！"_s, this);
            return;
        }
        if (moneyOf(ds, u"wwfdj"_s) != Money() && moneyOf(ds, u"wwf"_s) == Money()) {
            ShowInfo(u"卫生费金额计算有误，请检查！"_s, this);
            return;
        }
    }
    // The row holds the new values and m_old the earlier ones. When the save is not accepted, the
    // method returns without continueAfterSave, and the list is searched again only if the failure
    // left the bill out of edit state.
    const LedgerOutcome r = saveUnpaidCorrection(*Database::current(), *ds, m_old, OperatorCode);
    if (!acceptBillSave(this, r)) {
        if (r.kind == LedgerOutcome::Kind::Failed && !ds->isEditing() && m_ledger)
            m_ledger->ledgerSearchAgain(); // stored without its log: show what the database holds
        return;
    }
    continueAfterSave();
    UpdateToolbar();
}

void Twjeditfrm::cmd_undoClick()
{
    Tbaseform_one2::cmd_undoClick();
    UpdateToolbar();
}

void Twjeditfrm::cmd_jtcsClick()
{
    DataSet *ds = bills();
    // Needs a bill in edit state with its tier mark jtbj set. The work is done by the opener's
    // recalculation object, and nothing happens if the ledger has none.
    if (!ds || ds->state() != DataSet::State::Edit || !ds->value(u"jtbj"_s).toBool() || !m_ledger)
        return;
    if (LedgerRecalc *recalc = m_ledger->ledgerRecalc())
        recalc->RecalcWaterFee();
}

// Switches the waiver for the customer's code, not just for this bill; true means 不收违约金. The tests
// repeat those of UpdateToolbar, so a direct call is held to the same right and state.
void Twjeditfrm::lateFee(bool waive)
{
    DataSet *ds = bills();
    if (!ds || !ds->isActive() || ds->isEmpty() || ds->isEditing() || !CanAudit)
        return;
    const QString code = ds->value(u"code"_s).toString().trimmed();
    Database *db = Database::current();
    if (!setLateFeeWaived(*db, code, waive)) {
        ReportFailed(u"数据更新失败，请检查原因！"_s, db->error().text, this);
        return;
    }
    // The search replaces the rows and with them the current position, so the id is read first and
    // used afterwards to return to the same bill.
    const qint64 id = ds->value(u"id"_s).toLongLong();
    if (m_ledger)
        m_ledger->ledgerSearchAgain();
    if (DataSet *again = bills())
        again->locate(u"id"_s, id);
    UpdateToolbar();
}

void Twjeditfrm::cmd_scnjClick()
{
    lateFee(false);
}

void Twjeditfrm::cmd_bscnjClick()
{
    lateFee(true);
}

} // namespace tapbill
