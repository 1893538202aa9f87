#include "customers/archive/customereditor.h"

#include "core/datamodule/datamodule.h"
#include "core/helpers/formhelpers.h"
#include "customers/archive/archive_service.h"
#include "customers/refdata/refdata_windows.h"
#include "platform/data/database.h"
#include "platform/data/datasource.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/messages.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

void openIfClosed(DataSet *list)
{
    if (list && !list->isActive())
        ReopenDataSet(list);
}

QGroupBox *group(QWidget *parent, const QString &name, const QString &title, QGridLayout **grid)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(name);
    *grid = new QGridLayout(box);
    (*grid)->setContentsMargins(8, 6, 8, 6);
    (*grid)->setHorizontalSpacing(6);
    (*grid)->setVerticalSpacing(4);
    (*grid)->setColumnStretch(1, 1);
    (*grid)->setColumnStretch(3, 1);
    return box;
}

} // namespace

// --- PickerLookupBox

PickerLookupBox::PickerLookupBox(QWidget *parent)
    : DbLookupComboBox(parent)
{
    m_popupDelay.setSingleShot(true);
    m_popupDelay.setInterval(QApplication::doubleClickInterval());
    connect(&m_popupDelay, &QTimer::timeout, this, [this] { showPopup(); });
}

void PickerLookupBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        DbLookupComboBox::mousePressEvent(event);
        return;
    }
    m_popupDelay.start();
    event->accept();
}

void PickerLookupBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        DbLookupComboBox::mouseReleaseEvent(event);
        return;
    }
    event->accept();
}

void PickerLookupBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_popupDelay.stop();
    event->accept();
    emit doubleClicked();
}

// --- Tdneditfrm

QStringList Tdneditfrm::copiedFields()
{
    return {u"dz"_s,  u"sbztbh"_s, u"jffs"_s, u"yslb"_s, u"pwlb"_s,
            u"sbxh"_s, u"qhbh"_s,  u"cbch"_s, u"cbzq"_s, u"cbrq"_s};
}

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

template<class E>
E *Tdneditfrm::bound(const QString &field)
{
    auto *e = new E(this);
    e->setObjectName(field);
    e->setDataSource(main_dbf);
    e->setDataField(field);
    return e;
}

DbLookupComboBox *Tdneditfrm::lookupBox(DbLookupComboBox *box, const QString &field, DataSet *list,
                                        const QString &key, const QString &listFields)
{
    box->setObjectName(field);
    box->setListDataSet(list);
    box->setKeyField(key);
    box->setListFields(listFields);
    box->setDataSource(main_dbf);
    box->setDataField(field);
    box->setMinimumWidth(110);
    return box;
}

QLabel *Tdneditfrm::label(const QString &field, const QString &caption)
{
    auto *l = new QLabel(caption, this);
    l->setObjectName(u"lbl_"_s + field);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

void Tdneditfrm::place(QGridLayout *grid, int row, int column, const QString &field, const QString &caption,
                       QWidget *editor, int span)
{
    QLabel *l = label(field, caption);
    l->setBuddy(editor);
    grid->addWidget(l, row, column * 2);
    grid->addWidget(editor, row, column * 2 + 1, 1, span * 2 - 1);
}

Tdneditfrm::Tdneditfrm(QWidget *parent)
    : Tbaseform_one2(parent)
{
    setWindowTitle(u"用户档案资料维护"_s);
    Tdataform &dm = dataform();
    chk_cont->setVisible(true);

    auto *body = new QWidget(this);
    body->setObjectName(u"Panel_body"_s);
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);

    // --- top: number, name, payment method
    auto *top = new QWidget(body);
    auto *topGrid = new QGridLayout(top);
    topGrid->setContentsMargins(8, 0, 8, 0);
    topGrid->setHorizontalSpacing(6);
    new_->setParent(top);
    new_->setDataField(u"code"_s);
    new_->setMaximumWidth(130);
    edit->setParent(top);
    edit->setDataField(u"hm"_s);
    jffs = lookupBox(new DbLookupComboBox(this), u"jffs"_s, dm.jffs, u"d1"_s, u"d2"_s);
    QLabel *codeLabel = label(u"code"_s, u"编 号"_s);
    codeLabel->setBuddy(new_);
    QLabel *nameLabel = label(u"hm"_s, u"名 称"_s);
    nameLabel->setBuddy(edit);
    topGrid->addWidget(codeLabel, 0, 0);
    topGrid->addWidget(new_, 0, 1);
    topGrid->addWidget(nameLabel, 0, 2);
    topGrid->addWidget(edit, 0, 3);
    QLabel *jffsLabel = label(u"jffs"_s, u"交费方式"_s);
    jffsLabel->setBuddy(jffs);
    topGrid->addWidget(jffsLabel, 0, 4);
    topGrid->addWidget(jffs, 0, 5);
    topGrid->setColumnStretch(3, 1);
    rows->addWidget(top);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(8);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    left->setSpacing(6);
    right->setSpacing(6);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    rows->addLayout(columns, 1);

    // --- 用户基本资料
    QGridLayout *g = nullptr;
    GroupBox_jbzl = group(body, u"GroupBox_jbzl"_s, u"用户基本资料"_s, &g);
    dz = bound<DbEdit>(u"dz"_s);
    phone = bound<DbEdit>(u"phone"_s);
    hand = bound<DbEdit>(u"hand"_s);
    xtl = bound<DbEdit>(u"xtl"_s);
    mail = bound<DbEdit>(u"mail"_s);
    czrq = bound<DbDateEdit>(u"czrq"_s);
    sbztbh = lookupBox(new DbLookupComboBox(this), u"sbztbh"_s, dm.sbzt, u"ztbh"_s, u"ztmc"_s);
    jybz = lookupBox(new DbLookupComboBox(this), u"jybz"_s, dm.gsfs, u"c1"_s, u"c2"_s);
    odl = lookupBox(new DbLookupComboBox(this), u"odl"_s, dm.gslb, u"a1"_s, u"a2"_s);
    zjsbj = bound<DbCheckBox>(u"zjsbj"_s);
    zjsbj->setText(u"增值税户"_s);
    bj = bound<DbEdit>(u"bj"_s);
    place(g, 0, 0, u"dz"_s, u"地址"_s, dz, 2);
    place(g, 1, 0, u"phone"_s, u"固定电话"_s, phone);
    place(g, 1, 1, u"hand"_s, u"手提电话"_s, hand);
    place(g, 2, 0, u"xtl"_s, u"短信手机"_s, xtl);
    place(g, 2, 1, u"mail"_s, u"电子邮箱"_s, mail);
    place(g, 3, 0, u"czrq"_s, u"初装日期"_s, czrq);
    place(g, 3, 1, u"sbztbh"_s, u"用户状态"_s, sbztbh);
    place(g, 4, 0, u"jybz"_s, u"供水方式"_s, jybz);
    place(g, 4, 1, u"odl"_s, u"供水类别"_s, odl);
    g->addWidget(zjsbj, 5, 1);
    place(g, 6, 0, u"bj"_s, u"备   注"_s, bj, 2);
    left->addWidget(GroupBox_jbzl);

    // --- 计费标准
    GroupBox_jfbz = group(body, u"GroupBox_jfbz"_s, u"计费标准"_s, &g);
    yslb = lookupBox(new DbLookupComboBox(this), u"yslb"_s, dm.rate, u"lb"_s, u"yhlb;price"_s);
    pwlb = lookupBox(new DbLookupComboBox(this), u"pwlb"_s, dm.pwlb, u"a1"_s, u"a2;a3"_s);
    wwflb = lookupBox(new DbLookupComboBox(this), u"wwflb"_s, dm.wwflb, u"bh"_s, u"mc;dj;je"_s);
    qtsf1 = bound<DbNumberEdit>(u"qtsf1"_s);
    qtsf1bz = bound<DbEdit>(u"qtsf1bz"_s);
    jtbz = bound<DbCheckBox>(u"jtbz"_s);
    jtbz->setText(u"阶梯"_s);
    jtbh = lookupBox(new DbLookupComboBox(this), u"jtbh"_s, dm.jtlb, u"bh"_s, u"name"_s);
    jtysrl = bound<DbNumberEdit>(u"jtysrl"_s);
    place(g, 0, 0, u"yslb"_s, u"用水性质"_s, yslb);
    place(g, 0, 1, u"pwlb"_s, u"污处费"_s, pwlb);
    place(g, 1, 0, u"wwflb"_s, u"卫生费"_s, wwflb);
    {
        auto *quota = new QWidget(body);
        auto *h = new QHBoxLayout(quota);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        qtsf1->setMaximumWidth(70);
        h->addWidget(qtsf1);
        h->addWidget(qtsf1bz, 1);
        place(g, 1, 1, u"qtsf1"_s, u"定额"_s, quota);
    }
    g->addWidget(jtbz, 2, 0, Qt::AlignRight);
    g->addWidget(jtbh, 2, 1);
    place(g, 2, 1, u"jtysrl"_s, u"核定人数"_s, jtysrl);
    left->addWidget(GroupBox_jfbz);
    left->addStretch(1);

    // --- 水表资料
    GroupBox_sbzl = group(body, u"GroupBox_sbzl"_s, u"水表资料"_s, &g);
    zbbh = static_cast<PickerLookupBox *>(
        lookupBox(new PickerLookupBox(this), u"zbbh"_s, dm.zbzl, u"zbbh"_s, u"zbmc"_s));
    sbxh = lookupBox(new DbLookupComboBox(this), u"sbxh"_s, dm.ratesb, u"sbxh"_s, u"sbxh"_s);
    lxbh = lookupBox(new DbLookupComboBox(this), u"lxbh"_s, dm.sblx, u"lxbh"_s, u"lxbh"_s);
    gsrq = bound<DbDateEdit>(u"gsrq"_s);
    sbno = bound<DbEdit>(u"sbno"_s);
    fbbz = bound<DbCheckBox>(u"fbbz"_s);
    fbbz->setText(u"检"_s);
    xyqx = bound<DbNumberEdit>(u"xyqx"_s);
    bs = bound<DbNumberEdit>(u"bs"_s);
    jtdtbj = bound<DbCheckBox>(u"jtdtbj"_s);
    jtdtbj->setText(u"基本消费"_s);
    jtdtbj->setVisible(false);
    place(g, 0, 0, u"zbbh"_s, u"所属总表"_s, zbbh, 2);
    place(g, 1, 0, u"sbxh"_s, u"水表口径"_s, sbxh);
    place(g, 1, 1, u"lxbh"_s, u"水表型号"_s, lxbh);
    place(g, 2, 0, u"gsrq"_s, u"近装表日期"_s, gsrq);
    {
        auto *meterNo = new QWidget(body);
        auto *h = new QHBoxLayout(meterNo);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(sbno, 1);
        h->addWidget(fbbz);
        place(g, 2, 1, u"sbno"_s, u"表身编号"_s, meterNo);
    }
    {
        auto *life = new QWidget(body);
        auto *h = new QHBoxLayout(life);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        h->addWidget(xyqx, 1);
        auto *years = new QLabel(u"年"_s, life);
        years->setObjectName(u"lbl_xyqx_year"_s);
        h->addWidget(years);
        place(g, 3, 0, u"xyqx"_s, u"使用期限"_s, life);
    }
    place(g, 3, 1, u"bs"_s, u"倍数"_s, bs);
    m_bsLabel = findChild<QLabel *>(u"lbl_bs"_s);
    g->addWidget(jtdtbj, 4, 1);
    right->addWidget(GroupBox_sbzl);

    // --- 抄表信息
    GroupBox_cbxx = group(body, u"GroupBox_cbxx"_s, u"抄表信息"_s, &g);
    // The book list is this window's own view: choosing an area narrows it without touching others.
    openIfClosed(dm.cbch);
    m_books = dm.cbch->clone(this);
    m_books->setObjectName(u"cbch_books"_s);
    qhbh = lookupBox(new DbLookupComboBox(this), u"qhbh"_s, dm.qh, u"bh"_s, u"name"_s);
    cbch = static_cast<PickerLookupBox *>(lookupBox(new PickerLookupBox(this), u"cbch"_s, m_books, u"bh"_s, u"name"_s));
    zbxh = bound<DbEdit>(u"zbxh"_s);
    cbzq = lookupBox(new DbLookupComboBox(this), u"cbzq"_s, dm.cbzq, u"e01"_s, u"e02"_s);
    cbrq = bound<DbDateEdit>(u"cbrq"_s);
    byxzds = bound<DbNumberEdit>(u"byxzds"_s);
    cbid = bound<DbNumberEdit>(u"cbid"_s);
    // Positions change only through the reading order (and deletions), which keep the book dense.
    cbid->setForcedReadOnly(true);
    cbid->setMaximumWidth(60);
    place(g, 0, 0, u"qhbh"_s, u"所属区域"_s, qhbh);
    place(g, 0, 1, u"cbch"_s, u"抄表册号"_s, cbch);
    place(g, 1, 0, u"zbxh"_s, u"抄表序号"_s, zbxh);
    place(g, 1, 1, u"cbzq"_s, u"抄表周期"_s, cbzq);
    place(g, 2, 0, u"cbrq"_s, u"近抄日期"_s, cbrq);
    {
        auto *reading = new QWidget(body);
        auto *h = new QHBoxLayout(reading);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        h->addWidget(byxzds, 1);
        QLabel *idLabel = label(u"cbid"_s, u"ID"_s);
        idLabel->setBuddy(cbid);
        h->addWidget(idLabel);
        h->addWidget(cbid);
        place(g, 2, 1, u"byxzds"_s, u"水表行度"_s, reading);
    }
    right->addWidget(GroupBox_cbxx);

    // --- 其他信息
    GroupBox_qtxx = group(body, u"GroupBox_qtxx"_s, u"其他信息"_s, &g);
    yhbh = lookupBox(new DbLookupComboBox(this), u"yhbh"_s, dm.dkyh, u"yhbh"_s, u"yhmc"_s);
    kfrq = bound<DbDateEdit>(u"kfrq"_s);
    yhzh = bound<DbEdit>(u"yhzh"_s);
    kfmc = bound<DbEdit>(u"kfmc"_s);
    place(g, 0, 0, u"yhbh"_s, u"银行名称"_s, yhbh);
    place(g, 0, 1, u"kfrq"_s, u"申请日期"_s, kfrq);
    place(g, 1, 0, u"yhzh"_s, u"银行帐号"_s, yhzh);
    place(g, 1, 1, u"kfmc"_s, u"开户名称"_s, kfmc);
    lb = new QFrame(body);
    lb->setObjectName(u"lb"_s);
    {
        auto *h = new QHBoxLayout(lb);
        h->setContentsMargins(0, 0, 0, 0);
        lb0 = new QRadioButton(u"水费户"_s, lb);
        lb0->setObjectName(u"lb0"_s);
        lb1 = new QRadioButton(u"电费户"_s, lb);
        lb1->setObjectName(u"lb1"_s);
        auto *kinds = new QButtonGroup(lb);
        kinds->addButton(lb0, 0);
        kinds->addButton(lb1, 1);
        h->addWidget(lb0);
        h->addWidget(lb1);
        h->addStretch(1);
        m_kindLink = new FieldLink(main_dbf, u"lb"_s, this);
        connect(m_kindLink, &FieldLink::changed, this, &Tdneditfrm::refreshKind);
        connect(m_kindLink, &FieldLink::activeChanged, this, &Tdneditfrm::refreshKind);
        connect(kinds, &QButtonGroup::idClicked, this, [this](int kind) {
            if (!m_kindLink->setValue(kind))
                refreshKind(); // not editable now: show the stored kind again
        });
    }
    g->addWidget(lb, 2, 1, 1, 3);
    Panel_QVC = new QFrame(body);
    Panel_QVC->setObjectName(u"Panel_QVC"_s);
    {
        auto *h = new QHBoxLayout(Panel_QVC);
        h->setContentsMargins(0, 0, 0, 0);
        jtdtbj2 = bound<DbCheckBox>(u"jtdtbj"_s);
        jtdtbj2->setObjectName(u"jtdtbj2"_s);
        jtdtbj2->setText(u"镇水厂户"_s);
        qtsf4bz = bound<DbEdit>(u"qtsf4bz"_s);
        jtdtbj2->setParent(Panel_QVC);
        qtsf4bz->setParent(Panel_QVC);
        QLabel *l = label(u"qtsf4bz"_s, u"卫生费编号"_s);
        l->setParent(Panel_QVC);
        l->setBuddy(qtsf4bz);
        h->addWidget(jtdtbj2);
        h->addSpacing(12);
        h->addWidget(l);
        h->addWidget(qtsf4bz, 1);
    }
    Panel_QVC->setVisible(false);
    g->addWidget(Panel_QVC, 3, 0, 1, 4);
    right->addWidget(GroupBox_qtxx);
    right->addStretch(1);

    addEditorWidget(body);

    // Book box: narrowed to the chosen area while it has the focus; its hint is what it shows.
    cbch->installEventFilter(this);
    connect(cbch, &QComboBox::currentIndexChanged, this, [this] { cbch->setToolTip(cbch->currentText()); });
    connect(cbch, &PickerLookupBox::doubleClicked, this, &Tdneditfrm::cbchDblClick);
    connect(zbbh, &PickerLookupBox::doubleClicked, this, &Tdneditfrm::zbbhDblClick);
    // Master meter, bank and sanitation class may be cleared with Delete or Backspace.
    for (DbLookupComboBox *box : {static_cast<DbLookupComboBox *>(zbbh), yhbh, wwflb})
        box->installEventFilter(this);
    connect(main_dbf, &DataSource::stateChanged, this, &Tdneditfrm::main_dbfStateChange);
    connect(main_dbf, &DataSource::dataSetChanged, this, &Tdneditfrm::main_dbfStateChange);

    // As tall as the boxes need, so that no empty band stands above the buttons.
    resize(std::max(860, sizeHint().width()), sizeHint().height());
}

void Tdneditfrm::FormCreate()
{
    Tdataform &dm = dataform();
    RightCode = u"B010"_s;
    TableName = u"jmda"_s;
    KeyFieldName = u"code"_s;
    main_dbf->setDataSet(dm.jmda);
    Tbaseform_one2::FormCreate();
    for (DataSet *list : {dm.jffs, dm.sbzt, dm.gsfs, dm.gslb, dm.rate, dm.pwlb, dm.wwflb, dm.jtlb, dm.zbzl,
                          dm.ratesb, dm.sblx, dm.qh, dm.cbzq, dm.dkyh})
        openIfClosed(list);
    if (!m_books->isActive())
        ReopenDataSet(m_books);
    ReopenDataSet(dm.syscs1);
    if (const int codelen = dm.syscscodelen(); codelen > 0)
        new_->setMaxLength(codelen);
    applySiteSwitches();
    jtbz->setEnabled(true);
    main_dbfStateChange();
}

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
    const DataSet::State state = main_dbf->state();
    // The starting reading is typed for a new customer only; later readings come from the meter readers.
    byxzds->setForcedReadOnly(state != DataSet::State::Insert);
    // An existing customer keeps his installation date.
    czrq->setEnabled(state != DataSet::State::Edit);
}

void Tdneditfrm::cmd_newClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds)
        return;
    QVariantMap copied;
    if (ds->isActive() && !ds->isEmpty() && !ds->isEditing()) {
        DataSet current(u"select * from jmda where code=:code"_s);
        current.setDatabase(ds->database());
        current.setReadOnly(true);
        current.setParam(u"code"_s, ds->value(u"code"_s));
        if (!current.open())
            ReportError(current.lastError(), this);
        else if (!current.isEmpty())
            for (const QString &f : copiedFields())
                copied.insert(f, current.value(f));
    }
    Tbaseform_one2::cmd_newClick();
    if (ds->state() != DataSet::State::Insert)
        return;
    for (auto it = copied.cbegin(); it != copied.cend(); ++it)
        ds->setValue(it.key(), it.value());
    for (QWidget *w : std::initializer_list<QWidget *>{czrq, cbrq, byxzds, yslb, pwlb, xyqx})
        w->setEnabled(true);
}

void Tdneditfrm::cmd_editClick()
{
    Tbaseform_one2::cmd_editClick();
    czrq->setEnabled(false);
}

bool Tdneditfrm::requireChosen(DbLookupComboBox *box, const QString &message)
{
    if (!box->displayText().trimmed().isEmpty())
        return true;
    ShowInfo(message, this);
    if (box->isEnabled())
        box->setFocus();
    return false;
}

void Tdneditfrm::cmd_saveClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isEditing())
        return;
    if (!CheckRequiredFields(1, this, requiredLabels(), requiredEditors()))
        return;
    const bool inserting = ds->state() == DataSet::State::Insert;
    if (EditMode == u"N" || inserting) {
        new_->commit();
        ds->setValue(u"code"_s, new_->text().trimmed().toUpper());
    }
    if (zbbh->displayText().isEmpty())
        ds->setValue(u"zbbh"_s, u""_s);
    if (yhbh->displayText().isEmpty())
        ds->setValue(u"yhbh"_s, u""_s);
    if (wwflb->displayText().isEmpty())
        ds->setValue(u"wwflb"_s, u""_s);
    if (!requireChosen(jffs, u"请输入交费方式！"_s) || !requireChosen(sbxh, u"请输入水表口径！"_s)
        || !requireChosen(cbzq, u"请输入抄表周期！"_s))
        return;
    // Suspended exactly when the chosen state says so.
    DataSet *states = dataform().sbzt;
    openIfClosed(states);
    const QVariant stop = states->lookup(u"ztbh"_s, {ds->value(u"sbztbh"_s)}, u"tbbz"_s);
    ds->setValue(u"tbbz"_s, stop.isValid() && !stop.isNull() && stop.toBool());
    if (inserting && KeyExists(TableName, KeyFieldName, ds->value(u"code"_s), this))
        return; // stays in insert state with the typed row
    QString error;
    if (!postCustomer(*ds, &error)) {
        showInformation(this, u"存盘失败，请检查原因！"_s);
        return;
    }
    continueAfterSave();
}

void Tdneditfrm::cbchEnter()
{
    const QString area = qhbh->keyValue().toString().trimmed();
    if (area.isEmpty() || !m_books->isActive())
        return;
    if (m_books->setFilter(u"parent = "_s + sqlStringLiteral(area)))
        m_books->setFiltered(true);
}

void Tdneditfrm::cbchExit()
{
    m_books->setFiltered(false);
}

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
    const QVariant kind = db ? db->scalar(u"SELECT lb FROM cbjda WHERE bh = :bh"_s, {{u"bh"_s, code}}) : QVariant();
    if (!kind.isValid() || kind.toInt() != 1)
        return;
    // The picker may have added the book: the list must know it to show it.
    if (m_books->findRow(u"bh"_s, {code}) < 0 || m_books->isFiltered()) {
        m_books->setFiltered(false);
        m_books->reopen();
    }
    if (!ds->isEditing() && !ds->edit())
        return;
    ds->setValue(u"cbch"_s, code);
}

void Tdneditfrm::zbbhDblClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isEditing())
        return;
    const QString code = pickMasterMeter();
    if (code.isEmpty())
        return;
    DataSet *meters = dataform().zbzl;
    if (meters->findRow(u"zbbh"_s, {code}) < 0)
        ReopenDataSet(meters);
    if (!ds->isEditing() && !ds->edit())
        return;
    ds->setValue(u"zbbh"_s, code);
}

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
            if (ds && (ds->isEditing() || main_dbf->edit()))
                ds->setValue(box->dataField(), u""_s);
            return true;
        }
    }
    return Tbaseform_one2::eventFilter(watched, event);
}

} // namespace tapbill
