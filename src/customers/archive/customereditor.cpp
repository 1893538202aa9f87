/*
 * Builds and runs the modal editor for one customer row. The constructor lays out the data-bound
 * boxes, mostly over the shared lookup lists; FormCreate then sets the table, key and rows, opens
 * the lists that are still closed and applies the site switches, so it has to run before the
 * window is used. Saving checks the boxes, writes the derived fields into the row and hands it to
 * postCustomer. The book box works on a cloned list, so the area filter set on focus stays inside
 * this window. Picker boxes hold a single click back so that a double click can open a picker
 * instead.
 */
#include "customers/archive/customereditor.h"

#include "core/datamodule/datamodule.h"
#include "core/helpers/formhelpers.h"
#include "customers/archive/archive_service.h"
#include "customers/refdata/refdata_windows.h"
#include "platform/data/database.h"
#include "platform/data/datasource.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/messages.h"
#include "customers/services/customer_lists.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// Passes over null lists and lists that are already open, so a list shared with other windows is
// not reread and keeps its current row.
void openIfClosed(DataSet *list)
{
    if (list && !list->isActive())
        ReopenDataSet(list);
}

} // namespace

// --- PickerLookupBox

PickerLookupBox::PickerLookupBox(QWidget *parent)
    : DbLookupComboBox(parent)
{
    // The wait equals the platform's double-click time: at 400 ms, the list drops 400 ms after the
    // press unless a second click stops the timer first.
    m_popupDelay.setSingleShot(true);
    m_popupDelay.setInterval(QApplication::doubleClickInterval());
    connect(&m_popupDelay, &QTimer::timeout, this, [this] { showPopup(); });
}

// A left press is kept from the base class, because a combo box opens its list on the press and
// the second click would then land on the popup. Other buttons keep their normal handling.
void PickerLookupBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        DbLookupComboBox::mousePressEvent(event);
        return;
    }
    m_popupDelay.start();
    event->accept();
}

// Swallowed to match the press: the base class saw no left press, so it must not see the release
// either.
void PickerLookupBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        DbLookupComboBox::mouseReleaseEvent(event);
        return;
    }
    event->accept();
}

// Qt delivers a double click as press, release, double click, release. The first press has started
// the timer, so it is stopped here before the list can drop. The base handler is not called,
// because QWidget's own passes a double click on to mousePressEvent, which would start the timer
// again.
void PickerLookupBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_popupDelay.stop();
    event->accept();
    emit doubleClicked();
}

// The builder returned is the editor's own, so the label and width settings made here stay in
// force for whatever the caller adds. Number and name fill two of the three columns; the caller's
// next editor takes the third, as jffs does in Tdneditfrm.
FormBuilder &layOutCustomerEditorHead(Tbaseform_one2 &editor, int lookupWidth, int codeWidth,
                                      const QString &codeCaption, const QString &nameCaption)
{
    editor.setWindowTitle(u"用户档案资料维护"_s);
    editor.chk_cont->setVisible(true);
    FormBuilder &b = editor.editors();
    b.setLabelPrefix(u"lbl_"_s).setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter).setLookupWidth(lookupWidth);
    b.setColumns(3);
    editor.new_->setDataField(u"code"_s);
    editor.new_->setMaximumWidth(codeWidth);
    editor.edit->setDataField(u"hm"_s);
    b.place(codeCaption, editor.new_);
    b.place(nameCaption, editor.edit);
    return b;
}

// --- Tdneditfrm

QStringList Tdneditfrm::copiedFields()
{
    // The number (code) and the name (hm) are left out on purpose of the copy: both are required,
    // so they have to be typed for each new customer.
    return {u"dz"_s,  u"sbztbh"_s, u"jffs"_s, u"yslb"_s, u"pwlb"_s,
            u"sbxh"_s, u"qhbh"_s,  u"cbch"_s, u"cbzq"_s, u"cbrq"_s};
}

// Runs parallel to requiredLabels, entry by entry, so a field added here needs its label at the
// same position there. The first two pairs look different because editors go by object name and
// labels by field: "new" belongs to "lbl_code" and "edit" to "lbl_hm".
QStringList Tdneditfrm::requiredEditors()
{
    return {u"new"_s,  u"edit"_s, u"sbztbh"_s, u"jffs"_s, u"yslb"_s,
            u"pwlb"_s, u"sbxh"_s, u"qhbh"_s,   u"cbch"_s, u"cbzq"_s};
}

QStringList Tdneditfrm::requiredLabels()
{
    return {u"lbl_code"_s, u"lbl_hm"_s,   u"lbl_sbztbh"_s, u"lbl_jffs"_s, u"lbl_yslb"_s,
            u"lbl_pwlb"_s, u"lbl_sbxh"_s, u"lbl_qhbh"_s,   u"lbl_cbch"_s, u"lbl_cbzq"_s};
}

Tdneditfrm::Tdneditfrm(QWidget *parent)
    : Tbaseform_one2(parent)
{
    CustomerLists &lists = customerLists();
    // --- top: number, name, payment method; the name takes the spare width
    FormBuilder &b = layOutCustomerEditorHead(*this, 110, 130, u"编 号"_s, u"名 称"_s);
    b.setEditorStretch(2, 0);
    jffs = b.lookup(u"jffs"_s, u"交费方式"_s, lists.jffs, u"d1"_s, u"d2"_s);

    // --- two columns of groups
    std::vector<FormBuilder> sides = b.beside({1, 1});
    FormBuilder &left = sides[0];
    FormBuilder &right = sides[1];

    FormBuilder g = left.group(u"GroupBox_jbzl"_s, u"用户基本资料"_s, 2);
    GroupBox_jbzl = g.groupBox();
    dz = g.add<DbEdit>(u"dz"_s, u"地址"_s, 2);
    phone = g.add<DbEdit>(u"phone"_s, u"固定电话"_s);
    hand = g.add<DbEdit>(u"hand"_s, u"手提电话"_s);
    xtl = g.add<DbEdit>(u"xtl"_s, u"短信手机"_s);
    mail = g.add<DbEdit>(u"mail"_s, u"电子邮箱"_s);
    czrq = g.add<DbDateEdit>(u"czrq"_s, u"初装日期"_s);
    sbztbh = g.lookup(u"sbztbh"_s, u"用户状态"_s, lists.sbzt, u"ztbh"_s, u"ztmc"_s);
    jybz = g.lookup(u"jybz"_s, u"供水方式"_s, lists.gsfs, u"c1"_s, u"c2"_s);
    odl = g.lookup(u"odl"_s, u"供水类别"_s, lists.gslb, u"a1"_s, u"a2"_s);
    zjsbj = g.check(u"zjsbj"_s, u"增值税户"_s);
    bj = g.add<DbEdit>(u"bj"_s, u"备   注"_s, 2);

    g = left.group(u"GroupBox_jfbz"_s, u"计费标准"_s, 2);
    GroupBox_jfbz = g.groupBox();
    yslb = g.lookup(u"yslb"_s, u"用水性质"_s, lists.rate, u"lb"_s, u"yhlb;price"_s);
    pwlb = g.lookup(u"pwlb"_s, u"污处费"_s, lists.pwlb, u"a1"_s, u"a2;a3"_s);
    wwflb = g.lookup(u"wwflb"_s, u"卫生费"_s, lists.wwflb, u"bh"_s, u"mc;dj;je"_s);
    qtsf1 = g.make<DbNumberEdit>(u"qtsf1"_s);
    qtsf1->setMaximumWidth(70);
    qtsf1bz = g.make<DbEdit>(u"qtsf1bz"_s);
    g.place(u"定额"_s, g.cell({qtsf1, qtsf1bz}, 1));
    // The tick stands in the caption's place of the scheme it switches.
    jtbz = g.makeCheck(u"jtbz"_s, u"阶梯"_s);
    jtbh = g.makeLookup(u"jtbh"_s, lists.jtlb, u"bh"_s, u"name"_s);
    g.place(jtbz, jtbh);
    jtysrl = g.add<DbNumberEdit>(u"jtysrl"_s, u"核定人数"_s);
    left.addStretch();

    g = right.group(u"GroupBox_sbzl"_s, u"水表资料"_s, 2);
    GroupBox_sbzl = g.groupBox();
    zbbh = g.lookup<PickerLookupBox>(u"zbbh"_s, u"所属总表"_s, lists.zbzl, u"zbbh"_s, u"zbmc"_s, 2);
    sbxh = g.lookup(u"sbxh"_s, u"水表口径"_s, lists.ratesb, u"sbxh"_s, u"sbxh"_s);
    lxbh = g.lookup(u"lxbh"_s, u"水表型号"_s, lists.sblx, u"lxbh"_s, u"lxbh"_s);
    gsrq = g.add<DbDateEdit>(u"gsrq"_s, u"近装表日期"_s);
    sbno = g.make<DbEdit>(u"sbno"_s);
    fbbz = g.makeCheck(u"fbbz"_s, u"检"_s);
    g.place(u"表身编号"_s, g.cell({sbno, fbbz}));
    xyqx = g.make<DbNumberEdit>(u"xyqx"_s);
    g.place(u"使用期限"_s, g.cell({xyqx, g.label(u"年"_s, u"lbl_xyqx_year"_s)}));
    bs = g.add<DbNumberEdit>(u"bs"_s, u"倍数"_s);
    jtdtbj = g.check(u"jtdtbj"_s, u"基本消费"_s);
    jtdtbj->setVisible(false);

    g = right.group(u"GroupBox_cbxx"_s, u"抄表信息"_s, 2);
    GroupBox_cbxx = g.groupBox();
    // The book list is this window's own view: choosing an area narrows it without touching others.
    openIfClosed(lists.cbch);
    m_books = lists.cbch->clone(this);
    m_books->setObjectName(u"cbch_books"_s);
    qhbh = g.lookup(u"qhbh"_s, u"所属区域"_s, lists.qh, u"bh"_s, u"name"_s);
    cbch = g.lookup<PickerLookupBox>(u"cbch"_s, u"抄表册号"_s, m_books, u"bh"_s, u"name"_s);
    zbxh = g.add<DbEdit>(u"zbxh"_s, u"抄表序号"_s);
    cbzq = g.lookup(u"cbzq"_s, u"抄表周期"_s, lists.cbzq, u"e01"_s, u"e02"_s);
    cbrq = g.add<DbDateEdit>(u"cbrq"_s, u"近抄日期"_s);
    byxzds = g.make<DbNumberEdit>(u"byxzds"_s);
    cbid = g.make<DbNumberEdit>(u"cbid"_s);
    // Positions change only through the reading order (and deletions), which keep the book dense.
    cbid->setForcedReadOnly(true);
    cbid->setMaximumWidth(60);
    g.place(u"水表行度"_s, g.cell({byxzds, g.label(u"ID"_s, u"lbl_cbid"_s, cbid), cbid}));

    g = right.group(u"GroupBox_qtxx"_s, u"其他信息"_s, 2);
    GroupBox_qtxx = g.groupBox();
    yhbh = g.lookup(u"yhbh"_s, u"银行名称"_s, lists.dkyh, u"yhbh"_s, u"yhmc"_s);
    kfrq = g.add<DbDateEdit>(u"kfrq"_s, u"申请日期"_s);
    yhzh = g.add<DbEdit>(u"yhzh"_s, u"银行帐号"_s);
    kfmc = g.add<DbEdit>(u"kfmc"_s, u"开户名称"_s);
    // The two kinds of customer, written to lb.
    lb0 = g.make<QRadioButton>(u"lb0"_s);
    lb0->setText(u"水费户"_s);
    lb1 = g.make<QRadioButton>(u"lb1"_s);
    lb1->setText(u"电费户"_s);
    lb = g.cell({lb0, lb1}, -1);
    lb->setObjectName(u"lb"_s);
    g.place(QString(), lb, 2);
    auto *kinds = new QButtonGroup(lb);
    // The button ids are the values stored in lb: a click on the second button arrives as
    // idClicked(1) and writes 1. Changing an id changes the stored data and must be matched in
    // refreshKind.
    kinds->addButton(lb0, 0);
    kinds->addButton(lb1, 1);
    // The radio buttons are not bound to a field themselves; this link carries lb both ways. Both
    // of its signals lead to refreshKind, so the buttons follow a change of row as well as rows
    // being opened or closed.
    m_kindLink = new FieldLink(main_dbf, u"lb"_s, this);
    connect(m_kindLink, &FieldLink::changed, this, &Tdneditfrm::refreshKind);
    connect(m_kindLink, &FieldLink::activeChanged, this, &Tdneditfrm::refreshKind);
    connect(kinds, &QButtonGroup::idClicked, this, [this](int kind) {
        if (!m_kindLink->setValue(kind))
            refreshKind(); // not editable now: show the stored kind again
    });
    // With 'QVC': the town works' customers and their sanitation number.
    jtdtbj2 = g.makeCheck(u"jtdtbj2"_s, u"镇水厂户"_s, u"jtdtbj"_s);
    qtsf4bz = g.make<DbEdit>(u"qtsf4bz"_s);
    Panel_QVC = g.cell({jtdtbj2, g.label(u"卫生费编号"_s, u"lbl_qtsf4bz"_s, qtsf4bz), qtsf4bz}, 2);
    Panel_QVC->setObjectName(u"Panel_QVC"_s);
    Panel_QVC->setVisible(false);
    g.placeWhole(Panel_QVC, 2);
    right.addStretch();

    // Kept because the caption is a widget of its own: applySiteSwitches has to hide it together
    // with the box, or a label would stand there alone.
    m_bsLabel = FormBuilder::captionOf(bs);

    // Book box: narrowed to the chosen area while it has the focus; its hint is what it shows.
    cbch->installEventFilter(this);
    connect(cbch, &QComboBox::currentIndexChanged, this, [this] { cbch->setToolTip(cbch->currentText()); });
    connect(cbch, &PickerLookupBox::doubleClicked, this, &Tdneditfrm::cbchDblClick);
    connect(zbbh, &PickerLookupBox::doubleClicked, this, &Tdneditfrm::zbbhDblClick);
    // Master meter, bank and sanitation class may be cleared with Delete or Backspace.
    for (DbLookupComboBox *box : {static_cast<DbLookupComboBox *>(zbbh), yhbh, wwflb})
        box->installEventFilter(this);

    // As tall as the boxes need, so that no empty band stands above the buttons.
    resize(std::max(860, sizeHint().width()), sizeHint().height());
}

// Right, table, key and rows are set before the base FormCreate runs, so that it finds them filled
// in. TableName and KeyFieldName serve again in cmd_saveClick for the duplicate test.
void Tdneditfrm::FormCreate()
{
    Tdataform &dm = dataform();
    CustomerLists &lists = customerLists();
    RightCode = u"B010"_s;
    TableName = u"jmda"_s;
    KeyFieldName = u"code"_s;
    main_dbf->setDataSet(lists.jmda);
    Tbaseform_one2::FormCreate();
    for (DataSet *list : {lists.jffs, lists.sbzt, lists.gsfs, lists.gslb, lists.rate, lists.pwlb, lists.wwflb, lists.jtlb, lists.zbzl,
                          lists.ratesb, lists.sblx, lists.qh, lists.cbzq, lists.dkyh})
        openIfClosed(list);
    if (!m_books->isActive())
        ReopenDataSet(m_books);
    // Read afresh at each opening, unlike the lists above, so that changed site settings take
    // effect. It has to come before applySiteSwitches, which asks for the parameters.
    ReopenDataSet(dm.syscs1);
    // A length of 8 limits the number box to 8 characters; zero or less means no length is set,
    // and the box keeps the limit it has.
    if (const int codelen = dm.syscscodelen(); codelen > 0)
        new_->setMaxLength(codelen);
    applySiteSwitches();
    jtbz->setEnabled(true);
    // The rows may already be in insert or edit state when they are bound, so the rules that
    // depend on the state are applied once by hand.
    main_dbfStateChange();
}

// The switches work in two ways. '001' and '002' hide their boxes only when the value is 0;
// without a value the boxes show. 'QVC' and 'DUZ' show theirs by merely having a value, so a 'QVC'
// of 0 still shows the panel.
void Tdneditfrm::applySiteSwitches()
{
    Tdataform &dm = dataform();
    const std::optional<int> multiplier = dm.syscs1Parameter(u"001"_s);
    const bool hideMultiplier = multiplier && *multiplier == 0;
    bs->setVisible(!hideMultiplier);
    if (m_bsLabel)
        m_bsLabel->setVisible(!hideMultiplier);
    const std::optional<int> kinds = dm.syscs1Parameter(u"002"_s);
    lb->setVisible(!(kinds && *kinds == 0));
    Panel_QVC->setVisible(dm.syscs1Parameter(u"QVC"_s).has_value());
    jtdtbj->setVisible(dm.syscs1Parameter(u"DUZ"_s).has_value());
}

// An exclusive group refuses to untick its ticked button, so exclusivity is lifted while both are
// set and restored afterwards. A value of 0 ticks lb0 and 1 ticks lb1; null, an inactive link or
// any other number leaves both unticked, so no kind is shown that is not stored.
void Tdneditfrm::refreshKind()
{
    const QVariant v = m_kindLink->isActive() ? m_kindLink->value() : QVariant();
    auto *kinds = lb0->group();
    kinds->setExclusive(false);
    lb0->setChecked(v.isValid() && !v.isNull() && v.toInt() == 0);
    lb1->setChecked(v.isValid() && !v.isNull() && v.toInt() == 1);
    kinds->setExclusive(true);
}

void Tdneditfrm::main_dbfStateChange()
{
    // The base goes first, so that whatever it enables for the new state cannot undo the two rules
    // below.
    Tbaseform_one2::main_dbfStateChange();
    const DataSet::State state = main_dbf->state();
    // The starting reading is typed for a new customer only; later readings come from the meter readers.
    byxzds->setForcedReadOnly(state != DataSet::State::Insert);
    // An existing customer keeps his installation date.
    czrq->setEnabled(state != DataSet::State::Edit);
}

void Tdneditfrm::cmd_newClick()
{
    // When the new row cannot be started the boxes stay as they are. Otherwise they are enabled,
    // since czrq may still be disabled from an earlier edit.
    if (!newTakingOver(copiedFields(), u"用户档案资料读取失败，请检查原因！"_s))
        return;
    for (QWidget *w : std::initializer_list<QWidget *>{czrq, cbrq, byxzds, yslb, pwlb, xyqx})
        w->setEnabled(true);
}

void Tdneditfrm::cmd_editClick()
{
    Tbaseform_one2::cmd_editClick();
    // Repeats the rule of main_dbfStateChange after the base handler, so the date is locked even
    // if the row was in edit state already and no change of state follows.
    czrq->setEnabled(false);
}

// The order matters: required boxes are tested before anything is written to the row, derived
// fields are set before posting, and continueAfterSave runs only once postCustomer has succeeded.
// An early return leaves the window open, so the user can correct the entry and save again.
void Tdneditfrm::cmd_saveClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isEditing())
        return;
    if (!CheckRequiredFields(1, this, requiredLabels(), requiredEditors()))
        return;
    const bool inserting = ds->state() == DataSet::State::Insert;
    if (EditMode == u"N" || inserting) {
        // The box is committed first and the cleaned number written over it, so that the duplicate
        // test and the post see the same key: " ab12 " becomes "AB12".
        new_->commit();
        ds->setValue(u"code"_s, new_->text().trimmed().toUpper());
    }
    if (zbbh->displayText().isEmpty())
        ds->setValue(u"zbbh"_s, u""_s);
    if (yhbh->displayText().isEmpty())
        ds->setValue(u"yhbh"_s, u""_s);
    if (wwflb->displayText().isEmpty())
        ds->setValue(u"wwflb"_s, u""_s);
    // The chain stops at the first box that fails, so the user gets one message at a time.
    if (!requireChosen(jffs, u"请输入交费方式！"_s) || !requireChosen(sbxh, u"请输入水表口径！"_s)
        || !requireChosen(cbzq, u"请输入抄表周期！"_s))
        return;
    // Suspended exactly when the chosen state says so.
    DataSet *states = customerLists().sbzt;
    openIfClosed(states);
    // Written at every save, so no old flag survives a change of state: a state row with tbbz 1
    // gives true, while a null flag or a state not found in the list gives false.
    const QVariant stop = states->lookup(u"ztbh"_s, {ds->value(u"sbztbh"_s)}, u"tbbz"_s);
    ds->setValue(u"tbbz"_s, stop.isValid() && !stop.isNull() && stop.toBool());
    // Tested for new customers only; on an edit the customer's own stored number would be found
    // and block the save.
    if (inserting && KeyExists(TableName, KeyFieldName, ds->value(u"code"_s), this))
        return; // stays in insert state with the typed row
    QString error;
    if (!postCustomer(*ds, &error)) {
        reportSaveFailure(error);
        return;
    }
    continueAfterSave();
}

// With area A1 chosen, the filter reads parent = 'A1'; sqlStringLiteral does the quoting, so a
// quote within the code cannot break it. Without an area the whole list is offered, and a filter
// that is refused is not switched on.
void Tdneditfrm::cbchEnter()
{
    const QString area = qhbh->keyValue().toString().trimmed();
    if (area.isEmpty() || !m_books->isActive())
        return;
    if (m_books->setFilter(u"parent = "_s + sqlStringLiteral(area)))
        m_books->setFiltered(true);
}

// Lifted when the focus leaves, so the box can again find the name of a book that lies outside the
// chosen area.
void Tdneditfrm::cbchExit()
{
    m_books->setFiltered(false);
}

// Replaces the customer's book with one chosen in the picker. Nothing is written unless the row is
// being edited, a code comes back and that code is a book.
void Tdneditfrm::cbchDblClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isEditing())
        return;
    const QString code = pickReadingBook();
    if (code.isEmpty())
        return;
    // Customers are filed under books; an area chosen in the tree is no book.
    Database *db = ds->database();
    // Asks the database rather than m_books, which may not have the picked row yet. Only lb = 1
    // passes; a missing connection, a missing row or a null (read as 0) leaves cbch unchanged.
    const QVariant kind = db ? db->scalar(u"SELECT lb FROM cbjda WHERE bh = :bh"_s, {{u"bh"_s, code}}) : QVariant();
    if (!kind.isValid() || kind.toInt() != 1)
        return;
    // The picker may have added the book: the list must know it to show it.
    if (m_books->findRow(u"bh"_s, {code}) < 0 || m_books->isFiltered()) {
        // The filter goes before the reread: with area A1 chosen, a picked book of area B2 would
        // otherwise stay hidden and the box could not show it.
        m_books->setFiltered(false);
        m_books->reopen();
    }
    // The state is tested again because the picker ran in between; if the row cannot be put back
    // into edit, the choice is dropped.
    if (!ds->isEditing() && !ds->edit())
        return;
    ds->setValue(u"cbch"_s, code);
}

// Follows the course of cbchDblClick without the test of the kind. The meter list is shared with
// other windows, so it is reread only when the picked code is missing from it.
void Tdneditfrm::zbbhDblClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isEditing())
        return;
    const QString code = pickMasterMeter();
    if (code.isEmpty())
        return;
    DataSet *meters = customerLists().zbzl;
    if (meters->findRow(u"zbbh"_s, {code}) < 0)
        ReopenDataSet(meters);
    if (!ds->isEditing() && !ds->edit())
        return;
    ds->setValue(u"zbbh"_s, code);
}

// Opening the drop-down moves the focus with PopupFocusReason. Those events are left out, since
// counting them would lift the area filter just as the list appears. Focus events are only
// observed and still go on to the base.
bool Tdneditfrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cbch) {
        if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            cbchEnter();
        else if (event->type() == QEvent::FocusOut
                 && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            cbchExit();
    }
    if (event->type() == QEvent::KeyPress
        && (watched == zbbh || watched == yhbh || watched == wwflb)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            auto *box = static_cast<DbLookupComboBox *>(watched);
            DataSet *ds = main_dbf->dataSet();
            // A row that is only being browsed is put into edit state first; if that is refused,
            // the field stays as it is.
            if (ds && (ds->isEditing() || main_dbf->edit()))
                ds->setValue(box->dataField(), u""_s);
            // The key counts as handled even when nothing could be changed, so the box does not
            // act on it as well.
            return true;
        }
    }
    return Tbaseform_one2::eventFilter(watched, event);
}

} // namespace tapbill
