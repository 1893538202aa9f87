/*
 * Drives the manual entry of meter readings, one customer at a time. Leaving the number box looks
 * the customer up and puts a stored or a new bill row into the in-memory tmpcb; changes to its
 * fields then set off the adapter's fee computation. Saving checks the row, hands it with the
 * archive's values to saveReading() and proposes the next customer. The hidden bj box carries the
 * state between these steps: T nothing ready to save, N a new row, M an existing row, R the choice
 * cancelled. FormCreate() must run before any entry, because it makes the adapter.
 */
#include "reading/entry/readingentry.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/dbspinedit.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/session/session.h"
#include "core/settings/systemini.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"
#include "reading/services/archive_fill.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <tuple>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

const QString kSaveFailed = u"存盘失败，请检查！"_s;

// The amounts the bill row shows with a fixed number of decimals.
const QList<std::pair<QString, QString>> &fieldFormats()
{
    static const QList<std::pair<QString, QString>> formats{
        {u"j1sl"_s, u"0.00"_s}, {u"j2sl"_s, u"0.00"_s}, {u"j3sl"_s, u"0.00"_s}, {u"pwdj"_s, u"0.000"_s}};
    return formats;
}

// A null data set, a missing field and a null value all read as 0, so a caller cannot tell "not
// entered" from a real zero. The checks in saveCurrent() count on that.
Money moneyOf(const DataSet *ds, const QString &field)
{
    const Field *f = ds ? ds->field(field) : nullptr;
    return f && !f->isNull() ? f->asMoney() : Money();
}

// Unlike moneyOf(), this also tests that the set is open: a closed look-up gives empty text, which
// the callers treat as "not set".
QString textOf(const DataSet *ds, const QString &field)
{
    const Field *f = ds && ds->isActive() ? ds->field(field) : nullptr;
    return f ? f->asString() : QString();
}

} // namespace

// --- ReadingDateEdit

ReadingDateEdit::ReadingDateEdit(QWidget *parent)
    : QDateEdit(parent)
{
    setDisplayFormat(u"yyyy-MM-dd"_s);
    setCalendarPopup(true);
    // The lowest date doubles as "no date": QDateEdit shows its special text exactly when the date
    // equals the minimum.
    setMinimumDate(DbDateEdit::nullDate());
    // The text has to be one blank, since an empty string would switch the special text off and
    // show the sentinel date itself.
    setSpecialValueText(u" "_s);
}

bool ReadingDateEdit::isEmpty() const
{
    return date() == DbDateEdit::nullDate();
}

void ReadingDateEdit::clear()
{
    setDate(DbDateEdit::nullDate());
}

// Turns the sentinel into an invalid QDate, so that callers test isValid() and never see the null
// date as a real day.
QDate ReadingDateEdit::value() const
{
    return isEmpty() ? QDate() : date();
}

void ReadingDateEdit::keyPressEvent(QKeyEvent *event)
{
    // Delete and Backspace empty the box only when the whole text is selected or it is empty
    // already; otherwise they edit the current section as usual.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
        && (lineEdit()->selectedText() == lineEdit()->text() || isEmpty())) {
        clear();
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

// --- Thandfrm

Thandfrm::Thandfrm(QWidget *parent)
    : ToolWindow(parent)
{
    setWindowTitle(u"手工输入抄表数据"_s);

    tmpcb = new DataSet(entryRowSql(), this);
    tmpcb->setObjectName(u"tmpcb"_s);
    // The row lives only here until the save writes it.
    tmpcb->setBatchMode(true);
    Tjmda = new DataSet(customerLookupSql(), this);
    Tjmda->setObjectName(u"Tjmda"_s);
    Tjmda->setBatchMode(true); // the calibre box edits this copy only
    for (const CustomerLookupColumn &c : customerLookupColumns())
        if (c.amount)
            Tjmda->declareField(c.alias)->setDataType(FieldType::Money);
    tmpcb2 = new DataSet(unreadGeneratedRowsSql(), this);
    tmpcb2->setObjectName(u"tmpcb2"_s);
    tmpcb2->setReadOnly(true);
    tmpcb1 = new DataSet(periodRowsSql(), this);
    tmpcb1->setObjectName(u"tmpcb1"_s);
    tmpcb1->setReadOnly(true);
    jtlb = new DataSet(u"select * from jtlb order by bh"_s, this);
    jtlb->setObjectName(u"jtlb"_s);
    jtlb->setReadOnly(true);
    jtbhs = new DataSet(u"select * from jtbhs order by bh, jb"_s, this);
    jtbhs->setObjectName(u"jtbhs"_s);
    jtbhs->setReadOnly(true);
    tmpcb1_s = new DataSource(tmpcb1, this);
    tmpcb1_s->setObjectName(u"tmpcb1_s"_s);
    m_lookup = new DataSource(Tjmda, this);
    m_lookup->setObjectName(u"Tjmda_s"_s);
    m_lookup->setAutoEdit(true);
    main_dbf->setDataSet(tmpcb);
    main_dbf->setAutoEdit(true);

    // The data sets and sources above must exist before the controls bind to them, and the
    // connections below need the finished controls. setUpRow() puts its hooks in place before
    // FormCreate() opens the row for the first time.
    buildControls();
    setUpRow();

    connect(qApp, &QApplication::focusChanged, this, &Thandfrm::onFocusChanged);
    connect(code, &QLineEdit::textChanged, this, [this] { codePropertiesChange(); });
    connect(cbrq, &QDateEdit::dateChanged, this, [this] { scbrqPropertiesChange(); });
    connect(cxComboBox1, &QComboBox::activated, this, [this] { cxComboBox1Click(); });
    connect(cmd_save, &QPushButton::clicked, this, [this] { cmd_saveClick(); });
    bindClose(cmd_exit);
}

Thandfrm::~Thandfrm()
{
    // With the flag up, onFocusChanged(), runPendingExits() and both exit handlers return at once,
    // whatever the focus does while the window is taken down.
    m_closing = true;
    // The handlers on the row's fields may outlive the adapter; nothing must run while the window goes.
    if (m_adapter)
        m_adapter->uninstall();
}

void Thandfrm::buildControls()
{
    rootLayout()->setContentsMargins(10, 8, 10, 8);
    auto *area = new QWidget(this);
    rootLayout()->addWidget(area);
    FormBuilder b(area, main_dbf, 3);
    b.setLabelPrefix(u"lbl_"_s).setLookupWidth(100);
    buildPeriodAndCustomer(b);
    buildReadings(b);
    buildFees(b);
    buildTiersAndKind(b);
    b.addStretch();

    // The state and the plausibility switch are no part of what the clerk sees.
    bj = new QLineEdit(this);
    bj->setObjectName(u"bj"_s);
    bj->setVisible(false);
    PDXCHK = new QCheckBox(u"抄表数据偏大、偏小不检查"_s, this);
    PDXCHK->setObjectName(u"PDXCHK"_s);
    PDXCHK->setVisible(false);

    cmd_save = new QPushButton(u"保存(&S)"_s, this);
    cmd_save->setObjectName(u"cmd_save"_s);
    cmd_exit = new QPushButton(u"返回(&X)"_s, this);
    cmd_exit->setObjectName(u"cmd_exit"_s);
    addCommandRow({cmd_save, cmd_exit});

    // What the clerk cannot change.
    for (DbEdit *e : std::initializer_list<DbEdit *>{hm, dz, sysl, yhlb, sfje, pwmc, pwdj, pwje, wwfmc, wwfdj, qt1, zje,
                                                     j1sl, j2sl, j3sl})
        e->setForcedReadOnly(true);
    // Disabled boxes are also skipped by focusTo(), so no check can send the clerk to one of them.
    for (QWidget *w : std::initializer_list<QWidget *>{ysts, cbzq, bs, jbxf, jtbj, jtbh})
        w->setEnabled(false);
    setEntryFocusOrder();
    resize(std::max(780, sizeHint().width()), sizeHint().height());
}

void Thandfrm::buildPeriodAndCustomer(FormBuilder &b)
{
    // Period and ordering.
    cyear = b.make<QSpinBox>(u"cyear"_s);
    // The spin box clamps to these bounds, so year() stays within 1999 to 2050 whatever the clock
    // says.
    cyear->setRange(1999, 2050);
    cmonth = b.make<QComboBox>(u"cmonth"_s);
    // The months are added in order from 1, so that index + 1 is the month; month() and
    // FormCreate() rely on this.
    for (int m = 1; m <= 12; ++m)
        cmonth->addItem(QString::number(m), m);
    b.place(u"所属月份："_s, b.cell({cyear, b.label(u"年"_s), cmonth, b.label(u"月"_s)}, -1));
    cxComboBox1 = b.make<QComboBox>(u"cxComboBox1"_s);
    cxComboBox1->addItems(entryOrderNames());
    b.place(u"编号排列"_s, cxComboBox1, 2);

    // Customer.
    code = b.make<DbEdit>(u"code"_s);
    L_len = b.label(u"0"_s, u"L_len"_s);
    L_len->setStyleSheet(u"color: red;"_s);
    L_len->setMinimumWidth(20);
    b.place(u"用户编号"_s, b.cell({code, L_len}));
    hm = b.add<DbEdit>(u"hm"_s, u"用户名称"_s, 2);
    dz = lookupShown(b, u"dz"_s);
    b.place(u"地    址"_s, dz, 3);
}

DbEdit *Thandfrm::lookupShown(FormBuilder &b, const QString &name)
{
    // Shown from the customer look-up, not from the row.
    DbEdit *e = b.make<DbEdit>(name);
    e->setDataSource(m_lookup);
    e->setDataField(name);
    return e;
}

void Thandfrm::buildReadings(FormBuilder &b)
{
    // Period of use and readings.
    scbrq = b.make<DbDateEdit>(u"scbrq"_s);
    // The date lives in the box while the clerk works: billContext() hands it to the computation
    // from here, and saveCurrent() copies it into the row's cbrq just before saving.
    cbrq = b.make<ReadingDateEdit>(u"cbrq"_s);
    ysts = b.make<QLineEdit>(u"ysts"_s);
    ysts->setMaximumWidth(60);
    ysts->setStyleSheet(u"color: red;"_s);
    cbzq = b.makeLookup(u"cbzq"_s, customerLists().cbzq, u"e01"_s, u"e02"_s);
    b.place(u"用水期间"_s, b.cell({scbrq, b.label(u"～"_s), cbrq, ysts, b.label(u"天"_s), cbzq}, -1), 3);
    syxzds = b.add<DbNumberEdit>(u"syxzds"_s, u"上期行度"_s);
    byxzds = b.add<DbNumberEdit>(u"byxzds"_s, u"本期行度"_s);
    b.skip();
    sbxh = lookupShown(b, u"sbxh"_s);
    b.place(u"水表口径"_s, sbxh);
    bs = b.add<DbNumberEdit>(u"bs"_s, u"倍    数"_s);
    m_bsLabel = FormBuilder::captionOf(bs);
    b.skip();
    jmsy = b.add<DbNumberEdit>(u"jmsy"_s, u"追减度数"_s);
    ysds = b.make<DbNumberEdit>(u"ysds"_s);
    jbxf = b.make<DbNumberEdit>(u"jbxf"_s);
    jbxf->setMaximumWidth(60);
    b.place(u"实用度数"_s, b.cell({ysds, jbxf}));
    sysl = b.add<DbNumberEdit>(u"sysl"_s, u"计费度数"_s);
}

void Thandfrm::buildFees(FormBuilder &b)
{
    yhlb = b.make<DbEdit>(u"yhlb"_s);
    price = b.make<DbNumberEdit>(u"price"_s);
    b.place(u"水费单价"_s, b.cell({yhlb, price}), 2);
    sfje = b.add<DbNumberEdit>(u"sfje"_s, u"水费金额"_s);
    pwmc = lookupShown(b, u"pwmc"_s);
    pwdj = b.make<DbNumberEdit>(u"pwdj"_s);
    b.place(u"污处费单价"_s, b.cell({pwmc, pwdj}), 2);
    pwje = b.add<DbNumberEdit>(u"pwje"_s, u"污处费金额"_s);
    wwfmc = lookupShown(b, u"wwfmc"_s);
    wwfdj = b.make<DbNumberEdit>(u"wwfdj"_s);
    b.place(u"卫生费单价"_s, b.cell({wwfmc, wwfdj}), 2);
    wwf = b.add<DbNumberEdit>(u"wwf"_s, u"卫生费金额"_s);
    qt1 = b.add<DbNumberEdit>(u"qt1"_s, u"卫生费定额"_s);
    zje = b.add<DbNumberEdit>(u"zje"_s, u"合计金额"_s);
    zje->setStyleSheet(u"color: blue; font-weight: bold;"_s);
    b.skip();
    // The second name is the bill column bj. It has nothing to do with the hidden box of the same
    // name, which holds the entry state and is made in buildControls().
    remark = b.bind<DbEdit>(u"remark"_s, u"bj"_s, u"备    注"_s, 3);
}

void Thandfrm::buildTiersAndKind(FormBuilder &b)
{
    FormBuilder g = b.group(u"GroupBox_jt"_s, u"阶梯水价"_s, 3);
    rs = g.add<DbNumberEdit>(u"rs"_s, u"用水人数"_s);
    jtbj = g.check(u"jtbj"_s, u"阶梯计费"_s);
    jtbh = g.lookup(u"jtbh"_s, u"阶梯类别:"_s, jtlb, u"bh"_s, u"name"_s);
    j1sl = g.add<DbNumberEdit>(u"j1sl"_s, u"一级水量"_s);
    j2sl = g.add<DbNumberEdit>(u"j2sl"_s, u"二级水量"_s);
    j3sl = g.add<DbNumberEdit>(u"j3sl"_s, u"三级水量"_s);

    cby = b.lookup(u"cby"_s, u"抄 表 员"_s, customerLists().cbyk, u"bh"_s, u"name"_s);
    shyf = b.add<DbEdit>(u"shyf"_s, u"所属月份"_s);
    b.skip();

    // Reading kind, written to inputfs.
    inputfs = new QFrame(b.area());
    inputfs->setObjectName(u"inputfs"_s);
    inputfs->setFrameShape(QFrame::StyledPanel);
    auto *kinds = new QHBoxLayout(inputfs);
    kinds->setContentsMargins(6, 2, 6, 2);
    m_kinds = new QButtonGroup(inputfs);
    const auto kind = [&](const QString &name, const QString &text, int id) {
        auto *r = new QRadioButton(text, inputfs);
        r->setObjectName(name);
        kinds->addWidget(r);
        m_kinds->addButton(r, id);
        return r;
    };
    // The button ids 1 to 3 are the very codes stored in inputfs: a click writes the id as text,
    // and refreshKind() compares the stored text with them.
    inputfs1 = kind(u"inputfs1"_s, u"正常抄表"_s, 1);
    inputfs2 = kind(u"inputfs2"_s, u"换表抄表"_s, 2);
    inputfs3 = kind(u"inputfs3"_s, u"拆表抄表"_s, 3);
    kinds->addStretch(1);
    b.placeWhole(inputfs, 3);
    // idClicked comes from clicks and not from setChecked(), so refreshKind() does not set this
    // off again. The refresh after a click matters when the row is not being edited: the buttons
    // then fall back to what the row holds.
    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int id) {
        if (tmpcb->isEditing())
            tmpcb->setValue(u"inputfs"_s, QString::number(id));
        refreshKind();
    });
    // Catches changes of the kind that do not come from the buttons, such as freshRow() carrying
    // over the last customer's kind.
    connect(tmpcb, &DataSet::fieldChanged, this, [this](int index) {
        const Field *f = tmpcb->field(index);
        if (f && f->name().compare(u"inputfs"_s, Qt::CaseInsensitive) == 0)
            refreshKind();
    });
    connect(tmpcb, &DataSet::recordChanged, this, [this] { refreshKind(); });
}

void Thandfrm::setEntryFocusOrder()
{
    // The tab order: number, current reading, save, return, reading kind; the other boxes are reached by
    // mouse (or by the window moving the focus there).
    const QList<QWidget *> all{cyear, cmonth, cxComboBox1, code, hm, dz, scbrq, cbrq, ysts, cbzq, syxzds, byxzds,
                               sbxh, bs, jmsy, ysds, jbxf, sysl, yhlb, price, sfje, pwmc, pwdj, pwje, wwfmc, wwfdj,
                               wwf, qt1, zje, remark, rs, jtbj, jtbh, j1sl, j2sl, j3sl, cby, shyf};
    for (QWidget *w : all)
        w->setFocusPolicy(Qt::ClickFocus);
    for (QWidget *w : std::initializer_list<QWidget *>{code, byxzds, cmd_save, cmd_exit, inputfs1, inputfs2, inputfs3})
        w->setFocusPolicy(Qt::StrongFocus);
    // cbrq, scbrq and syxzds are linked into the chain although Tab does not stop at them. Their
    // place counts once the focus is there: from cbrq, Tab goes on to byxzds.
    QWidget *previous = code;
    for (QWidget *w : std::initializer_list<QWidget *>{cbrq, scbrq, syxzds, byxzds, cmd_save, cmd_exit, inputfs1,
                                                       inputfs2, inputfs3}) {
        setTabOrder(previous, w);
        previous = w;
    }
}

void Thandfrm::setUpRow()
{
    // New rows: unpaid, no volume, no adjustment, read normally.
    tmpcb->setOnNewRecord([](DataSet &ds) {
        // These are only starting values: freshRow() puts a kept inputfs over the default
        // afterwards, and the archive fill may set other columns.
        ds.setValue(u"yjbz"_s, u"0"_s);
        ds.setValue(u"ysds"_s, QVariant::fromValue(Money()));
        ds.setValue(u"jmsy"_s, QVariant::fromValue(Money()));
        ds.setValue(u"inputfs"_s, u"1"_s);
    });
    // Runs at every opening, and the row is closed and opened again for each customer, so sizes
    // and formats are applied anew to the fields each time.
    tmpcb->setAfterOpen([](DataSet &ds) {
        // The number box takes as many characters as the office's numbers have.
        if (Tdataform *dm = dataformInstance())
            if (const int codelen = dm->syscscodelen(); codelen > 0)
                if (Field *f = ds.field(u"code"_s))
                    f->setSize(codelen);
        for (const auto &[field, format] : fieldFormats())
            if (Field *f = ds.field(field))
                f->setDisplayFormat(format);
        if (!PriceFormat.isEmpty())
            if (Field *f = ds.field(u"price"_s))
                f->setDisplayFormat(PriceFormat);
    });
    // The period's days follow the previous reading date as well as the reading date box.
    tmpcb->onFieldChange(u"scbrq"_s, [this](Field &) { scbrqPropertiesChange(); });
}

// Builds the working state in a fixed order: settings, lists, adapter, reading date, tier steps,
// first empty row. The adapter comes before freshRow() so that its reactions are already in place
// when the first row is made.
void Thandfrm::FormCreate()
{
    ToolWindow::FormCreate();
    RightCode = u"D040"_s;
    LoadRights();
    m_canEdit = CanEdit;
    Tdataform &dm = dataform();
    // A ticked box means that saveCurrent() skips the comparison with the last volume. Without an
    // ini file the box stays unticked and the comparison runs.
    PDXCHK->setChecked(systemIni() && sysini::read(sysini::SecCBset, sysini::KeyNoReadingCheck) == u"1");
    // It is the presence of the parameter that counts here, not its value: a DUZ of 0 switches
    // this on as well.
    m_basicConsumption = dm.syscs1Parameter(u"DUZ"_s).has_value();
    const QDate today = Clock::today();
    cyear->setValue(today.year());
    cmonth->setCurrentIndex(today.month() - 1);

    CustomerLists &lists = customerLists();
    for (DataSet *list : {lists.cbyk, lists.rate, lists.ratesb, lists.pwlb, lists.cbzq})
        ReopenDataSet(list);
    ReopenDataSet(jtlb);

    m_adapter = std::make_unique<BillRowAdapter>(*tmpcb, BillRules::manualEntry(m_basicConsumption), billContext());
    m_adapter->install();
    cbrq->setDate(today);
    loadTiers(today);
    freshRow({});
    setEntryState(u"T"_s);

    // The multiplier only where the office shows it; the metered volume typed only where allowed.
    const std::optional<int> multiplier = dm.syscs1Parameter(u"001"_s);
    // Only a stored 0 hides the multiplier; when the parameter is missing, it is shown.
    const bool hideMultiplier = multiplier && *multiplier == 0;
    bs->setVisible(!hideMultiplier);
    if (m_bsLabel)
        m_bsLabel->setVisible(!hideMultiplier);
    const std::optional<int> volume = dm.syscs1Parameter(u"013"_s);
    // The opposite default of the multiplier: a missing parameter, or one other than 1, leaves the
    // metered volume read-only.
    ysds->setForcedReadOnly(!(volume && *volume == 1));
    scbrqPropertiesChange();
}

void Thandfrm::FormShow()
{
    ToolWindow::FormShow();
    code->setFocus();
}

// Hands the adapter functions rather than values, so each recomputation reads the customer, date
// and tier steps as they are at that moment. They capture this window, which is why the destructor
// uninstalls the adapter first.
BillRowContext Thandfrm::billContext()
{
    BillRowContext c;
    c.rounding = FeeRounding;
    c.tiers = [this](QStringView jtbh) {
        // A tier computation for a reading date in another month reads the steps afresh.
        const QDate date = cbrq->value();
        // An empty date box keeps the steps loaded last instead of clearing them.
        if (date.isValid() && (date.year() != m_tiersYear || date.month() != m_tiersMonth))
            loadTiers(date);
        return m_tiers.lookup(jtbh);
    };
    // The class passed in is ignored, because the ratio comes with the customer's look-up row. No
    // customer or a null ratio gives "unknown", which is not the same as a ratio of 0.
    c.sewageRatio = [this](QStringView) -> std::optional<Money> {
        const Field *f = Tjmda->isActive() && !Tjmda->isEmpty() ? Tjmda->field(u"pwbl"_s) : nullptr;
        if (!f || f->isNull())
            return std::nullopt;
        return f->asMoney();
    };
    // Without a customer the terms keep their defaults, so a reaction on an empty row finds
    // something to work with.
    c.meter = [this] {
        MeterTerms terms;
        if (!Tjmda->isActive() || Tjmda->isEmpty())
            return terms;
        terms.kdjxz = moneyOf(Tjmda, u"kdjxz"_s);
        terms.minimumVolume = moneyOf(Tjmda, u"jbxf"_s);
        const Field *f = Tjmda->field(u"jtdtbj"_s);
        terms.jtdtbj = f && f->asBoolean();
        return terms;
    };
    c.readingDate = [this] { return readingDate(); };
    c.report = [this](BillIssues issues) { reportBill(issues); };
    return c;
}

// A missing water or sewage price, alone or both together, is passed over in silence. As soon as
// another issue comes with them, the text for the whole set is shown.
void Thandfrm::reportBill(BillIssues issues)
{
    const QString text = billIssueText(issues);
    if (text.isEmpty() || issues == BillIssues(BillIssue::WaterPriceMissing)
        || issues == BillIssues(BillIssue::SewagePriceMissing)
        || issues == (BillIssue::WaterPriceMissing | BillIssue::SewagePriceMissing))
        return;
    ShowInfo(text, this);
    // A tier fault belongs to the customer's setup, so the focus returns to the number. If the
    // period is wrong as well, the focus stays where the clerk can correct it.
    if (issues.testFlag(BillIssue::TierSetupFault) && !issues.testFlag(BillIssue::PeriodNotPositive))
        focusTo(code);
}

// Notes the month before it reads anything, so a failed read is not repeated by every computation
// of that month. The catalog is left empty then, and saveCurrent() refuses tiered bills because
// their scheme is not found.
bool Thandfrm::loadTiers(const QDate &forDate)
{
    m_tiersYear = forDate.year();
    m_tiersMonth = forDate.month();
    m_tiers.clear();
    // The schemes are read again only when their set is closed, whereas the steps are reopened on
    // every call.
    if (!jtlb->isActive() && !ReopenDataSet(jtlb))
        return false;
    if (!ReopenDataSet(jtbhs))
        return false;
    for (int row = 0; row < jtlb->recordCount(); ++row)
        m_tiers.addScheme(TierScheme{jtlb->valueAt(row, u"bh"_s).toString(),
                                     Money::fromVariant(jtlb->valueAt(row, u"rs"_s)),
                                     Money::fromVariant(jtlb->valueAt(row, u"sl"_s))});
    // raw() counts ten-thousandths: level 2 arrives as 20000 and becomes 2 after the division by
    // the scale.
    for (int row = 0; row < jtbhs->recordCount(); ++row)
        m_tiers.addStep(TierStep{jtbhs->valueAt(row, u"bh"_s).toString(),
                                 // The level is a whole number the data set may hand over as an amount.
                                 int(Money::fromVariant(jtbhs->valueAt(row, u"jb"_s)).raw() / Money::Scale),
                                 Money::fromVariant(jtbhs->valueAt(row, u"st"_s)),
                                 Money::fromVariant(jtbhs->valueAt(row, u"ed"_s)),
                                 Money::fromVariant(jtbhs->valueAt(row, u"bl"_s))});
    return true;
}

QString Thandfrm::entryState() const
{
    return bj->text();
}

// The choice dialog answers through this method too; codeExit() reads the state back once the
// dialog has closed.
void Thandfrm::setEntryState(const QString &state)
{
    bj->setText(state);
}

int Thandfrm::year() const
{
    return cyear->value();
}

int Thandfrm::month() const
{
    return cmonth->currentIndex() + 1;
}

// Gives the start of the chosen day, or an invalid date-time when the box is empty.
QDateTime Thandfrm::readingDate() const
{
    const QDate d = cbrq->value();
    return d.isValid() ? d.startOfDay() : QDateTime();
}

// "No period" and "a bad period" are kept apart. A missing date gives nullopt, which only blanks
// the day count, while a value of 0 or less makes saveCurrent() refuse the row.
std::optional<float> Thandfrm::period() const
{
    const QDateTime date = readingDate();
    if (!date.isValid() || !tmpcb->isActive())
        return std::nullopt;
    // A row without a previous reading date has no period yet (the computation's day 0 is no date).
    const Field *f = tmpcb->field(u"scbrq"_s);
    if (!f || !f->asDateTime().isValid())
        return std::nullopt;
    return periodDays(f->asDateTime(), date);
}

// A move made here passes through onFocusChanged() like one made by the clerk, so leaving the
// number or date box this way can queue its exit handler.
void Thandfrm::focusTo(QWidget *w)
{
    if (w && w->isEnabled())
        w->setFocus(Qt::OtherFocusReason);
}

// Collects what stays the same from one customer to the next. It must be called before freshRow()
// drops the row; with no row open the values stay invalid, and freshRow() then keeps its defaults.
Thandfrm::Kept Thandfrm::keptValues() const
{
    Kept k;
    if (tmpcb->isActive() && !tmpcb->isEmpty()) {
        k.cby = tmpcb->value(u"cby"_s);
        k.shyf = tmpcb->value(u"shyf"_s);
        k.inputfs = tmpcb->value(u"inputfs"_s);
    }
    return k;
}

// Replaces whatever row is open, saved or not, with a new one and resets everything saveReading()
// would use to recognise an existing row. Callers that need m_periodWasEmpty set it after this
// call.
bool Thandfrm::freshRow(const Kept &kept)
{
    tmpcb->close();
    // No row has a null id, so the query returns the columns of cb without any record, and
    // append() adds the single new one.
    tmpcb->setParam(u"Mid"_s, QVariant(QMetaType::fromType<qlonglong>()));
    if (!tmpcb->open()) {
        ReportError(tmpcb->lastError(), this);
        return false;
    }
    if (!tmpcb->append()) {
        ReportError(tmpcb->lastError(), this);
        return false;
    }
    if (kept.cby.isValid())
        tmpcb->setValue(u"cby"_s, kept.cby);
    if (kept.shyf.isValid())
        tmpcb->setValue(u"shyf"_s, kept.shyf);
    if (kept.inputfs.isValid())
        tmpcb->setValue(u"inputfs"_s, kept.inputfs);
    m_loaded.clear();
    m_loadedState = u"0"_s;
    m_periodWasEmpty = false;
    refreshKind();
    scbrqPropertiesChange();
    return true;
}

// Loads a stored row for changing and returns true only when it is open for editing. If the row
// has vanished, an empty new row takes its place and the caller has to stop.
bool Thandfrm::openExistingRow(qint64 id)
{
    tmpcb->close();
    tmpcb->setParam(u"Mid"_s, id);
    if (!tmpcb->open()) {
        ReportError(tmpcb->lastError(), this);
        return false;
    }
    if (tmpcb->isEmpty()) {
        // Gone since it was listed (another workstation deleted it).
        freshRow({});
        return false;
    }
    m_loaded.clear();
    // The snapshot has to be taken before edit() and before any reaction. saveReading() writes
    // only the columns that differ from it and uses its yjbz and cbbz to detect a change made at
    // another workstation.
    for (const Field *f : tmpcb->fields())
        m_loaded.insert(f->name(), f->value());
    m_loadedState = tmpcb->value(u"yjbz"_s).toString().trimmed();
    m_periodWasEmpty = false;
    if (!tmpcb->edit()) {
        ReportError(tmpcb->lastError(), this);
        return false;
    }
    refreshKind();
    // The row came with its previous reading date: the days follow it, not the row shown before.
    scbrqPropertiesChange();
    return true;
}

// Takes the steps in the order archiveFill() lists them. Tjmda must be standing on the customer,
// and year and month come from the period boxes, not from the calendar. Each setValue() is an
// ordinary field change, so the adapter may compute on a half-filled row along the way.
void Thandfrm::fillFromArchive()
{
    for (const FillStep &step : archiveFill()) {
        QVariant value;
        switch (step.source) {
        case FillSource::Lookup:
            value = Tjmda->value(step.lookup);
            break;
        case FillSource::Constant:
            value = step.value;
            break;
        case FillSource::Year:
            value = year();
            break;
        case FillSource::Month:
            value = month();
            break;
        }
        tmpcb->setValue(step.column, value);
    }
}

void Thandfrm::codePropertiesChange()
{
    L_len->setText(QString::number(code->text().size()));
}

// Called for a change of either end of the period, the date box or the row's scbrq, and after a
// row is replaced; otherwise the days of the previous row would remain on show.
void Thandfrm::scbrqPropertiesChange()
{
    const std::optional<float> days = period();
    if (!days) {
        ysts->clear();
        return;
    }
    ysts->setText(QString::number(double(*days)));
}

void Thandfrm::cxComboBox1Click()
{
    // The index is cast straight to the enum, so entryOrderNames() must list the orderings in the
    // enum's order. The clamp turns "nothing selected", -1, into the first ordering.
    m_order = EntryOrder(std::clamp(cxComboBox1->currentIndex(), 0, 3));
}

void Thandfrm::refreshKind()
{
    const QString kind = tmpcb->isActive() && !tmpcb->isEmpty() ? tmpcb->value(u"inputfs"_s).toString().trimmed()
                                                               : QString();
    // An exclusive group does not let its checked button be unchecked. It is lifted for a moment
    // so that a row without a known kind can show all three buttons off.
    m_kinds->setExclusive(false);
    inputfs1->setChecked(kind == u"1");
    inputfs2->setChecked(kind == u"2");
    inputfs3->setChecked(kind == u"3");
    m_kinds->setExclusive(true);
}

void Thandfrm::onFocusChanged(QWidget *old, QWidget *now)
{
    // Leaving a box for another control of this window (not for a message box or another window).
    if (m_closing || !old || !now || now->window() != this)
        return;
    // A box may contain smaller widgets that take the focus themselves; moving between those is
    // not leaving the box.
    const auto leaves = [&](QWidget *box) {
        return (old == box || box->isAncestorOf(old)) && now != box && !box->isAncestorOf(now);
    };
    // The handler is queued because it may open message boxes and move the focus itself, which
    // should wait until this focus change is complete. The flag stops a second call from being
    // queued for the same exit.
    if (leaves(code) && !m_codeExitPending) {
        m_codeExitPending = true;
        QMetaObject::invokeMethod(this, [this] { runPendingExits(); }, Qt::QueuedConnection);
    }
    if (leaves(cbrq) && !m_cbrqExitPending) {
        m_cbrqExitPending = true;
        QMetaObject::invokeMethod(this, [this] { runPendingExits(); }, Qt::QueuedConnection);
    }
}

// Runs whatever exits are due, the number before the date, since cbrqExit() needs a number in the
// row. If both were queued, the first call does the work and the second finds both flags down.
void Thandfrm::runPendingExits()
{
    if (m_closing)
        return;
    if (m_codeExitPending) {
        // Lowered before the call: a message box in the handler runs its own event loop, and a
        // flag still up would start the same exit again from there.
        m_codeExitPending = false;
        codeExit();
    }
    if (m_cbrqExitPending) {
        m_cbrqExitPending = false;
        cbrqExit();
    }
}

// Turns the typed number into a loaded customer. An unread generated row of the period is used
// first; failing that, a period without rows gets a new row filled from the archive, and a period
// with rows leads to the choice dialog. The state stays T on the paths that stop early, which
// keeps saveCurrent() from storing a half-prepared row.
void Thandfrm::codeExit()
{
    // Message boxes and the dialog below keep events running, so a further focus change could come
    // back in here; m_loading turns that call away.
    if (m_loading || m_closing)
        return;
    code->commit();
    const QString typed = code->text().trimmed();
    if (typed.isEmpty())
        return;
    m_loading = true;
    // Lowers the flag on every one of the returns below.
    const auto done = qScopeGuard([this] { m_loading = false; });
    Tdataform &dm = dataform();
    // Filled first, then upper-cased: ab12 becomes 0000AB12.
    const QString number = CodeZeroPad(typed, dm.syscscodelen(), dm.syscsLauto()).toUpper();
    // Every customer starts from a new row: what was typed for another one stays with him.
    if (!freshRow(keptValues()))
        return;
    tmpcb->setValue(u"code"_s, number);
    setEntryState(u"T"_s);

    // Emptying the row's number is part of the refusal: cbrqExit() and saveCurrent() both send the
    // clerk back to the number box while it is missing.
    const auto refuse = [&](const QString &text) {
        ShowInfo(text, this);
        tmpcb->setValue(u"code"_s, QVariant());
        focusTo(code);
    };
    Tjmda->setParam(u"code"_s, number);
    if (!ReopenDataSet(Tjmda))
        return;
    if (Tjmda->isEmpty()) {
        refuse(u"此编号用户资料不存在！"_s);
        return;
    }
    // Use class, sewage class and meter calibre are checked before any row is prepared, so that no
    // bill is started for an archive lacking one of them.
    if (textOf(Tjmda, u"yhlb"_s).trimmed().isEmpty()) {
        refuse(u"此编号的用水性质没设置 , 请修改用户档案资料"_s);
        return;
    }
    if (textOf(Tjmda, u"pwlb"_s).trimmed().isEmpty()) {
        refuse(u"此编号的污处费类别没设置 , 请修改用户档案资料"_s);
        return;
    }
    if (textOf(Tjmda, u"sbxh"_s).trimmed().isEmpty()) {
        refuse(u"此编号的水表口径没设置 , 请修改用户档案资料"_s);
        return;
    }

    // Both queries ask for the same customer and period, so they take the same three parameters.
    const QVariantMap period{{u"code"_s, number}, {u"cyear"_s, year()}, {u"cmonth"_s, month()}};
    for (auto it = period.cbegin(); it != period.cend(); ++it) {
        tmpcb2->setParam(it.key(), it.value());
        tmpcb1->setParam(it.key(), it.value());
    }
    // A generated row of the period not yet read is the one to read: it holds the archive already.
    if (!ReopenDataSet(tmpcb2))
        return;
    // With several unread rows, the query's order makes this the one with the lowest id. It is
    // taken without asking, even if the period has other rows.
    if (!tmpcb2->isEmpty()) {
        if (!openExistingRow(tmpcb2->value(u"id"_s).toLongLong()))
            return;
        // It was stored owing nothing; read here it owes at least its fixed sanitation charge, as a
        // row prepared here does from its fill.
        m_adapter->react(u"qt1"_s);
        setEntryState(u"M"_s);
        focusTo(cbrq);
        return;
    }
    if (!ReopenDataSet(tmpcb1))
        return;
    if (tmpcb1->isEmpty()) {
        setEntryState(u"N"_s);
        fillFromArchive();
        // Set after freshRow() has reset it. It makes saveReading() count the period's rows again
        // and refuse the save if another workstation has added one since.
        m_periodWasEmpty = true;
        return;
    }
    // Without the right to edit, a period that already has a row ends here: neither a change nor a
    // second row is offered.
    if (!m_canEdit) {
        ShowInfo(u"此编号该月份水费资料已输入！"_s, this);
        focusTo(code);
        return;
    }
    // The dialog shows tmpcb1 itself, so the row selected there is still its current row
    // afterwards. An answer other than R, N or M matches no branch and leaves the prepared empty
    // row in state T.
    Thand1frm dialog(this, this);
    dialog.FormCreate();
    dialog.exec();
    // The focus comes back here, wherever the dialog left it.
    activateWindow();
    const QString chosen = entryState();
    if (chosen == u"R") {
        focusTo(code);
        setEntryState(u"T"_s);
    } else if (chosen == u"N") {
        // A second row for the period, added on purpose: m_periodWasEmpty stays false, so
        // saveReading() does not refuse it because of the rows already there.
        if (!freshRow(keptValues()))
            return;
        fillFromArchive();
        // freshRow() has dropped the number entered earlier, so the row needs it once more.
        tmpcb->setValue(u"code"_s, number);
        setEntryState(u"N"_s);
    } else if (chosen == u"M") {
        // The row may have been deleted while the dialog was open; openExistingRow() then leaves
        // an empty row, and the state goes back to T.
        if (!openExistingRow(tmpcb1->value(u"id"_s).toLongLong())) {
            setEntryState(u"T"_s);
            return;
        }
        setEntryState(u"M"_s);
        focusTo(syxzds);
    }
}

void Thandfrm::cbrqExit()
{
    if (m_closing)
        return;
    if (textOf(tmpcb, u"code"_s).trimmed().isEmpty()) {
        focusTo(code);
        return;
    }
    const QDate date = cbrq->value();
    if (!date.isValid()) {
        ShowInfo(u"请输入抄表日期！"_s, this);
        focusTo(cbrq);
        return;
    }
    // The steps are kept per month, so moving from the 3rd to the 20th of one month changes
    // nothing here. A new month needs both the reload and an explicit recomputation, because a
    // change in the date box alone only refreshes the day count.
    if (date.year() != m_tiersYear || date.month() != m_tiersMonth) {
        loadTiers(date);
        m_adapter->recomputeWaterFee();
    }
}

void Thandfrm::cmd_saveClick()
{
    // What leaving the boxes for the button starts runs first.
    runPendingExits();
    saveCurrent();
}

// Runs the checks in a fixed order and stops at the first that fails, usually with the focus on
// the box to correct. True is returned only after saveReading() has stored the row and the
// archive; until then nothing reaches the database.
bool Thandfrm::saveCurrent()
{
    // True lets the save go on; with any other answer the caller returns to the box in question.
    const auto askNo = [this](const QString &question) {
        return askYesNo(this, question, messageTitle(), QMessageBox::No);
    };
    if (!tmpcb->isActive() || !tmpcb->isEditing())
        return false;
    // A number typed but not yet left is loaded, as leaving the box would: nothing is saved under it.
    if (code->isDirty() && code->text().trimmed() != textOf(tmpcb, u"code"_s)) {
        // The save ends here even if the customer loads, so the clerk sees the new row and has to
        // save again.
        codeExit();
        return false;
    }
    // Other typed text reaches the row first (and starts its reactions); a box that refuses its text
    // ends the save there.
    if (!tmpcb->commitEditors())
        return false;
    // 1. The period: a reading dated on or before the previous one would bill stale fees.
    if (const std::optional<float> days = period(); days && *days <= 0) {
        ShowInfo(u"用水期间输入有误！"_s, this);
        focusTo(cbrq);
        return false;
    }
    // 2., 3.
    if (textOf(tmpcb, u"code"_s).trimmed().isEmpty()) {
        focusTo(code);
        return false;
    }
    if (!cbrq->value().isValid()) {
        ShowInfo(u"请输入抄表日期！"_s, this);
        focusTo(cbrq);
        return false;
    }
    // A tiered bill whose scheme or steps are missing has no true water fee.
    if (tmpcb->field(u"jtbj"_s)->asBoolean()) {
        const TierLookup tiers = m_tiers.lookup(textOf(tmpcb, u"jtbh"_s));
        if (!tiers.scheme || !tiers.steps[0] || !tiers.steps[1] || !tiers.steps[2]) {
            ShowInfo(u"阶梯水价设置有问题，请检查！"_s, this);
            focusTo(code);
            return false;
        }
    }
    // 4. - 8. The readings.
    const Money previous = moneyOf(tmpcb, u"syxzds"_s);
    const Money current = moneyOf(tmpcb, u"byxzds"_s);
    const Money volume = moneyOf(tmpcb, u"ysds"_s);
    // An empty reading also comes out of moneyOf() as 0, so a 0 after a non-zero previous reading
    // is taken as "not typed". Where both are 0, the next question, about no use this month,
    // applies instead.
    if (current.isZero() && !previous.isZero()) {
        ShowInfo(u"请输入本期行度！"_s, this);
        focusTo(byxzds);
        return false;
    }
    if (current == previous && !askNo(u"此用户本月无用水吗？"_s)) {
        focusTo(byxzds);
        return false;
    }
    if (volume.isNegative()) {
        ShowInfo(u"本期行度输入有误！"_s, this);
        focusTo(byxzds);
        return false;
    }
    // A reading below the previous one needs confirming when the volume is still positive, for
    // example previous 9990, current 15 and volume 25. A volume of 0 passes without this question,
    // and a negative one has been refused above.
    if (current < previous && volume.raw() > 0 && !askNo(u"此用户的水表本月倒行吗？"_s)) {
        focusTo(byxzds);
        return false;
    }
    if (!PDXCHK->isChecked()) {
        // Compared in whole numbers, so no rounding enters. With a last volume of 20, 30 gives 60
        // ≥ 60 and is questioned as large, 10 gives 20 ≤ 20 and is questioned as small, and 11 to
        // 29 pass. With a last volume of 0, any volume left at this point counts as large.
        const Money last = moneyOf(Tjmda, u"syxd"_s);
        const QString lastText = last.toString(0);
        // volume ≥ 1.5 × last, volume ≤ 0.5 × last, in whole ten-thousandths.
        if (volume.raw() * 2 >= last.raw() * 3
            && !askNo(u" 上次用水度数："_s + lastText + u"，本次抄表数据偏大，是否继续？"_s)) {
            focusTo(byxzds);
            return false;
        }
        if (volume.raw() * 2 <= last.raw()
            && !askNo(u" 上次用水度数："_s + lastText + u"，本次抄表数据偏小，是否继续？"_s)) {
            focusTo(byxzds);
            return false;
        }
    }
    // 9.
    if (entryState() == u"T") {
        // A number may be in the row without its customer being loaded, as the one proposed after
        // a save is. Nothing may be stored until leaving the number box has set N or M.
        focusTo(cbrq);
        return false;
    }
    // 10. Complete the row.
    const Money billed = moneyOf(tmpcb, u"sysl"_s);
    tmpcb->setValue(u"cbrq"_s, readingDate());
    // Worked out from the state at loading, not from the row's present one. A row loaded as 3
    // becomes 0 with a total of 12.50 and stays 3 with a total of 0.
    tmpcb->setValue(u"yjbz"_s, stateAfterReading(m_loadedState, billed, moneyOf(tmpcb, u"zje"_s)));
    // Marks the row as read, which also takes it out of the unread generated rows that codeExit()
    // looks for first.
    tmpcb->setValue(u"cbbz"_s, true);
    tmpcb->setValue(u"jby"_s, OperatorCode);
    for (const QString &fee : {u"qt1"_s, u"sfje"_s, u"pwje"_s, u"wwf"_s})
        if (tmpcb->field(fee)->isNull())
            tmpcb->setValue(fee, QVariant::fromValue(Money()));
    // 11. Fees that a volume and a price must give.
    if (!billed.isZero()) {
        const QList<std::tuple<QString, QString, QString>> fees{
            {u"price"_s, u"sfje"_s, u"水费金额计算有误，请检查！"_s},
            {u"pwdj"_s, u"pwje"_s, u"污处费金额计算有误，请检查！"_s},
            {u"wwfdj"_s, u"wwf"_s, u"卫生费金额计算有误，请检查！"_s}};
        // A pair is refused only when its unit price is set and its fee is 0; with no price, a fee
        // of 0 is accepted. A billed volume of 0 skips all three pairs.
        for (const auto &[unit, fee, text] : fees) {
            if (!moneyOf(tmpcb, unit).isZero() && moneyOf(tmpcb, fee).isZero()) {
                ShowInfo(text, this);
                return false;
            }
        }
    }
    // 12. - 14. The row and the archive, together or not at all.
    ReadingSave save;
    // Only fields of kind Data go into the save, so look-up or computed ones are not offered as
    // columns of cb.
    for (const Field *f : tmpcb->fields())
        if (f->kind() == Field::Kind::Data)
            save.row.insert(f->name(), f->value());
    // The id travels in save.id instead, where its presence decides between changing a row and
    // adding one.
    save.row.remove(u"id"_s);
    // Both conditions are needed for an update: state M and the snapshot openExistingRow() took.
    // Anything else is stored as a new row.
    if (entryState() == u"M" && !m_loaded.isEmpty()) {
        save.id = m_loaded.value(u"id"_s).toLongLong();
        save.loaded = m_loaded;
    }
    save.periodWasEmpty = m_periodWasEmpty;
    ArchiveReading &a = save.archive;
    a.code = textOf(tmpcb, u"code"_s);
    // The reading cycle is the customer's, from the look-up; saveReading() works out the daily
    // volume of the archive with it.
    a.cbzq = textOf(Tjmda, u"cbzq"_s);
    a.syxzds = tmpcb->value(u"syxzds"_s);
    a.byxzds = tmpcb->value(u"byxzds"_s);
    a.sysl = billed;
    a.cbrq = readingDate();
    a.cyear = tmpcb->value(u"cyear"_s).toInt();
    a.cmonth = tmpcb->value(u"cmonth"_s).toInt();
    Database *db = tmpcb->database() ? tmpcb->database() : Database::current();
    QString why;
    const SaveOutcome outcome = db ? saveReading(*db, save, nullptr, &why) : SaveOutcome::Failed;
    if (outcome != SaveOutcome::Saved) {
        // The row stays open with its values after a failure, so the clerk can correct it or try
        // again.
        showFailure(this, kSaveFailed, db ? why : u"数据库没有连接"_s, QMessageBox::Information);
        return false;
    }
    // 15. The next customer of the ordering is proposed.
    const Kept kept = keptValues();
    // Everything the next look-up needs is gathered now, because freshRow() drops the bill row and
    // Tjmda is closed further down.
    EntryPosition from;
    from.code = code->text().trimmed();
    from.zbbh = textOf(tmpcb, u"zbbh"_s);
    from.cbch = textOf(tmpcb, u"cbch"_s);
    from.cbid = Tjmda->isActive() && !Tjmda->isEmpty() ? Tjmda->value(u"cbid"_s) : QVariant();
    QString next;
    // The reading is already stored at this point, so a failure here is reported but does not turn
    // the result into false; the number box is merely left empty.
    if (!nextCustomer(*db, m_order, from, &next, &why))
        ReportError(why, this);
    freshRow(kept);
    if (!next.isEmpty())
        tmpcb->setValue(u"code"_s, next);
    // Closes the look-up so that the old customer's address, classes and sewage ratio are not
    // shown or used with the proposed number.
    Tjmda->close();
    setEntryState(u"T"_s);
    focusTo(code);
    return true;
}

void Thandfrm::cmd_exitClick()
{
    // Raised before the base class closes the window, so that focus changes on the way out do not
    // load a customer or ask for a date.
    m_closing = true;
    ToolWindow::cmd_exitClick();
}

void Thandfrm::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    ToolWindow::closeEvent(event);
}

// --- Thand1frm

Thand1frm::Thand1frm(Thandfrm *entry, QWidget *parent)
    : ToolWindow(parent)
    , m_entry(entry)
{
    setWindowTitle(u"提示信息"_s);
    QVBoxLayout *root = rootLayout();
    root->setContentsMargins(10, 10, 10, 10);
    Label1 = new QLabel(u"此编号在此月份抄表资料已存在，请选择操作？"_s, this);
    Label1->setObjectName(u"Label1"_s);
    root->addWidget(Label1);
    // The grid works on the entry window's own tmpcb1, not on a copy: selecting a line moves the
    // record whose id codeExit() opens afterwards.
    main_dbf->setDataSet(entry->tmpcb1);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setDataSource(main_dbf);
    DBGridEh1->setRowSelect(true);
    DBGridEh1->addColumn(u"cbrq"_s, u"抄表日期"_s, 100);
    DBGridEh1->addColumn(u"syxzds"_s, u"上期行度"_s, 80);
    DBGridEh1->addColumn(u"byxzds"_s, u"本期行度"_s, 80);
    DBGridEh1->addColumn(u"sysl"_s, u"实用水量"_s, 80);
    root->addWidget(DBGridEh1, 1);
    cmd_save = new QPushButton(u"修改(&E)"_s, this);
    cmd_save->setObjectName(u"cmd_save"_s);
    BitBtn1 = new QPushButton(u"新增(&N)"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    cmd_exit = new QPushButton(u"取消(&X)"_s, this);
    cmd_exit->setObjectName(u"cmd_exit"_s);
    addCommandRow({cmd_save, BitBtn1, cmd_exit});
    connect(cmd_save, &QPushButton::clicked, this, [this] { cmd_saveClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    bindClose(cmd_exit);
    resize(420, 260);
}

void Thand1frm::cmd_saveClick()
{
    const DataSet *rows = main_dbf->dataSet();
    if (!rows || rows->isEmpty())
        return;
    // A row already paid, state 1, cannot be chosen for changing; the dialog stays open so another
    // row or action can be picked.
    if (rows->value(u"yjbz"_s).toString().trimmed() == u"1") {
        ShowInfo(u"此记录已收款！"_s, this);
        return;
    }
    m_entry->setEntryState(u"M"_s);
    accept();
}

void Thand1frm::BitBtn1Click()
{
    m_entry->setEntryState(u"N"_s);
    accept();
}

// The dialog is a local variable of codeExit(), so closing may only hide it; freeing it here would
// destroy it twice.
void Thand1frm::FormClose(CloseAction &action)
{
    action = CloseAction::Hide;
}

void Thand1frm::cmd_exitClick()
{
    // R makes codeExit() return the focus to the number box and set the state back to T.
    m_entry->setEntryState(u"R"_s);
    reject();
}

} // namespace tapbill
