/*
 * Runs the cash counter: customer numbers are typed or read from a card, their unpaid periods are
 * gathered, and payment is taken through a receipt dialog. The model holds the customers, periods
 * and totals; the two grids are copies rebuilt from it after each change, and a grid row is
 * matched to the model by its position alone. A number takes one path however it arrives, from the
 * box through the lookup to the totals, the grids and the customer display. Input then goes back
 * to the empty box, where a one-second timer starts the next card read. Commands therefore change
 * the model first, refresh the lists next and update the display last.
 */
#include "charging/counter/counter.h"

#include "charging/counter/counter_windows.h"
#include "charging/rules/late_fee.h"
#include "charging/services/counter_devices.h"
#include "core/datamodule/datamodule.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/session/session.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

const QString kMoney = u"0.00"_s;

// Watches the number box: entering it, leaving it and keys typed into it.
class BoxWatcher : public QObject
{
public:
    using Handler = std::function<void(QEvent *)>;
    BoxWatcher(QObject *parent, Handler handler)
        : QObject(parent)
        , m_handler(std::move(handler))
    {
    }

protected:
    // The handler runs before the box itself gets the event, so on a key press the box still holds
    // its old text. Returning false passes the event on; returning true would stop typing and
    // focus changes from reaching the box.
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::KeyPress:
            m_handler(event);
            break;
        default:
            break;
        }
        return false;
    }

private:
    Handler m_handler;
};

// Holds the header. A window narrower than the header scrolls it sideways instead of cutting off boxes
// or buttons; its height is the header's, with room for the scroll bar only while that shows, so that
// the grids below take all the height left. It takes no focus itself, so Tab and Enter go from control
// to control as before, and it scrolls to the control that takes the focus (the number box after 取消,
// the next box after Enter), which may lie out of sight.
class SidewaysScroll : public QScrollArea
{
public:
    SidewaysScroll(QWidget *content, QWidget *parent)
        : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        // Lets the header grow with the area while there is room. Below the header's minimum width
        // the area scrolls instead of squeezing it.
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The fixed vertical policy makes the layout use the height from sizeHint, which heightAt
        // works out.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFocusPolicy(Qt::NoFocus);
        setWidget(content);
        // The connection is kept so that the destructor can cut it before the base class frees the
        // header.
        m_following = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            if (now && widget()->isAncestorOf(now))
                ensureWidgetVisible(now);
        });
    }
    // The focus moves while the header's controls are freed with the area: no scrolling then.
    ~SidewaysScroll() override { disconnect(m_following); }
    QSize sizeHint() const override { return {widget()->sizeHint().width(), heightAt(width())}; }
    QSize minimumSizeHint() const override { return {QScrollArea::minimumSizeHint().width(), heightAt(width())}; }

protected:
    // The height changes only when the scroll bar comes or goes, so the layout is asked again only
    // at that point. With a header at least 900 wide, going from 950 to 880 calls updateGeometry,
    // while going on from 880 to 860 does not.
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        if (scrollsAt(event->size().width()) != scrollsAt(event->oldSize().width()))
            updateGeometry();
    }

private:
    bool scrollsAt(int width) const { return width < widget()->minimumSizeHint().width(); }
    // The header's minimum height, plus the bar's when it shows. For a header 120 high and a bar
    // 15 high this gives 120 in a wide window and 135 in a narrow one.
    int heightAt(int width) const
    {
        const int bar = scrollsAt(width) ? horizontalScrollBar()->sizeHint().height() : 0;
        return widget()->minimumSizeHint().height() + bar;
    }

    QMetaObject::Connection m_following;
};

// A box for a computed figure: read only, and without focus so that Tab passes over it.
QLineEdit *totalBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setFocusPolicy(Qt::NoFocus);
    box->setMinimumWidth(80);
    return box;
}

// A command with no visible button. QAbstractButton::click() works on a hidden button as long as
// it is enabled, so other methods can trigger it and its connected slot runs before click()
// returns.
QPushButton *hiddenCommand(QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    b->setVisible(false);
    return b;
}

// Opens one of the counter's dialogs modally. A dialog of the same kind that was closed but not yet
// freed (its deletion waits for the event loop) is freed first, so the new run starts on a fresh one
// that reads the counter as it is now.
int showCounterDialog(const QString &className)
{
    // Only a dialog that is no longer visible is deleted; one still on screen is left alone.
    if (QWidget *old = WindowRegistry::instance().window(className); old && !old->isVisible())
        delete old;
    return ShowModalForm(className);
}

QVariant money(Money m)
{
    return QVariant::fromValue(m);
}

// Turns the model's customers into grid rows. Names and values are matched by position, so a new
// column must go into the same place in both lists. The rows keep the model's order, which
// currentCustomer relies on.
ProcResult customerRows(const QList<CounterCustomer> &customers)
{
    ProcResult r;
    r.columns = {u"code"_s, u"hm"_s, u"phone"_s, u"qfqs"_s, u"sfje"_s, u"pwje"_s, u"wwf"_s, u"qt1"_s,
                 u"cnje"_s, u"zje"_s, u"qkje"_s, u"bcyc"_s, u"bcje"_s, u"Tyhlb"_s, u"Tsbzt"_s, u"sbxh"_s,
                 u"dz"_s, u"Tccbzq"_s, u"xtl"_s, u"hand"_s, u"fkbz"_s, u"Tpwlb"_s, u"cbrq"_s, u"jtys"_s,
                 u"sfqs"_s, u"sbztbh"_s, u"yslb"_s, u"pwlb"_s, u"cbzq"_s, u"jffs"_s, u"yhzh"_s, u"jtdtbj"_s,
                 u"bs"_s, u"lb"_s, u"dtbj"_s};
    for (const CounterCustomer &c : customers)
        r.addRow({c.code, c.hm, c.phone, c.qfqs, money(c.sfje), money(c.pwje), money(c.wwf), money(c.qt1),
                  money(c.cnje), money(c.zje), money(c.qkje), money(c.bcyc), money(c.bcje), c.Tyhlb, c.Tsbzt,
                  c.sbxh, c.dz, c.Tccbzq, c.xtl, c.hand, c.fkbz, c.Tpwlb, c.cbrq, c.jtys, c.sfqs, c.sbztbh,
                  c.yslb, c.pwlb, c.cbzq, c.jffs, c.yhzh, c.jtdtbj, money(c.bs), c.lb, c.dtbj});
    return r;
}

// The same for the billing periods: names and values pair up by position and rows follow the
// model's order, as currentPeriod expects. The column o_id carries the period's id.
ProcResult periodRows(const QList<BillPeriod> &periods)
{
    ProcResult r;
    r.columns = {u"qs"_s,    u"code"_s,  u"hm"_s,   u"cyear"_s, u"cmonth"_s, u"cbrq"_s, u"syxzds"_s,
                 u"byxzds"_s, u"ysds"_s, u"jmsy"_s, u"sysl"_s,  u"price"_s,  u"sfje"_s, u"pwdj"_s,
                 u"pwje"_s,  u"wwf"_s,   u"qt1"_s,  u"cnj"_s,   u"cnjts"_s,  u"cnje"_s, u"zje"_s,
                 u"syqj"_s,  u"sjje"_s,  u"yhlb"_s, u"cjffs"_s, u"j1sl"_s,   u"j2sl"_s, u"j3sl"_s,
                 u"rs"_s,    u"o_id"_s,  u"zbxh"_s, u"scbrq"_s, u"shyf"_s,   u"jffs"_s, u"dz"_s,
                 u"pwdj1"_s, u"pwsl1"_s, u"pwje1"_s, u"pwdj2"_s, u"pwsl2"_s, u"pwje2"_s};
    for (const BillPeriod &p : periods)
        r.addRow({p.qs, p.code, p.hm, p.cyear, p.cmonth, p.cbrq, p.syxzds, p.byxzds, p.ysds, p.jmsy, p.sysl,
                  money(p.price), money(p.sfje), money(p.pwdj), money(p.pwje), money(p.wwf), money(p.qt1),
                  p.cnj, p.cnjts, money(p.cnje), money(p.zje), money(p.syqj), money(p.sjje), p.yhlb, p.cjffs,
                  money(p.j1sl), money(p.j2sl), money(p.j3sl), p.rs, p.id, p.zbxh, p.scbrq, p.shyf, p.jffs, p.dz,
                  // The split keeps four decimals; the list shows it as its columns round.
                  money(p.split.pwdj1.rounded(2)), money(p.split.pwsl1.rounded(2)), money(p.split.pwje1.rounded(2)),
                  money(p.split.pwdj2.rounded(2)), money(p.split.pwsl2.rounded(2)), money(p.split.pwje2.rounded(2))});
    return r;
}

} // namespace

// Builds the header, the two grids, the menu and all connections. Nothing is read from the
// database here; that is left to FormCreate.
Tqtsffrm::Tqtsffrm(QWidget *parent)
    : ToolWindow(parent)
{
    setWindowTitle(u"营业厅收费"_s);
    setProperty("tapbillMaximized", true);

    QVBoxLayout *outer = rootLayout();
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(4);

    // --- the header: number, collection way and date, totals, commands
    auto *header = new QWidget(this);
    header->setObjectName(u"Panel1"_s);
    // Four pairs a row and the commands on a row of their own keep the header within a 1024-pixel
    // screen.
    FormBuilder b(header, nullptr, 4);
    b.layout()->setContentsMargins(2, 2, 2, 2);
    b.layout()->setHorizontalSpacing(6);
    b.layout()->setVerticalSpacing(4);
    b.setEditorStretch(0, 2);

    code = b.make<QLineEdit>(u"code"_s);
    QFont bold = code->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 3);
    code->setFont(bold);
    code->setStyleSheet(u"color: red;"_s);
    code->setMinimumWidth(130);
    L_len = b.label(u"0"_s, u"L_len"_s);
    L_len->setStyleSheet(u"color: red;"_s);
    SpeedButton1 = b.make<QToolButton>(u"SpeedButton1"_s);
    SpeedButton1->setText(u"查询"_s);
    b.place(u"用户编号"_s, b.cell({code, L_len, SpeedButton1}));
    skfs = b.lookup(u"skfs"_s, u"收款方式"_s, customerLists().skfs, u"bh"_s, u"fs"_s);
    skfs->setMinimumWidth(100);
    skrq = b.make<QDateEdit>(u"skrq"_s);
    skrq->setCalendarPopup(true);
    skrq->setDisplayFormat(u"yyyy-MM-dd"_s);
    b.place(u"收款日期"_s, skrq);
    hs = totalBox(header, u"hs"_s);
    hs->setMinimumWidth(40);
    b.place(u"户数"_s, hs);
    b.nextRow();

    wwf = totalBox(header, u"wwf"_s);
    pwjehj = totalBox(header, u"pwjehj"_s);
    sfjehj = totalBox(header, u"sfjehj"_s);
    cnjehj = totalBox(header, u"cnjehj"_s);
    zjehj = totalBox(header, u"zjehj"_s);
    qjke = totalBox(header, u"qjke"_s);
    bcyc = totalBox(header, u"bcyc"_s);
    bcje = totalBox(header, u"bcje"_s);
    QFont totalFont = zjehj->font();
    totalFont.setBold(true);
    zjehj->setFont(totalFont);
    const QList<QPair<QString, QLineEdit *>> totals{
        {u"水费金额"_s, sfjehj}, {u"污处费金额"_s, pwjehj}, {u"卫生费"_s, wwf},        {u"滞纳金"_s, cnjehj},
        {u"合计金额"_s, zjehj},  {u"预付金额"_s, qjke},     {u"预付金支付"_s, bcyc}, {u"实交金额"_s, bcje}};
    for (const auto &[text, box] : totals)
        b.place(text, box);

    cmd_sk = b.make<QPushButton>(u"cmd_sk"_s);
    cmd_sk->setText(u"收费打单(&P)"_s);
    cmd_undo = b.make<QPushButton>(u"cmd_undo"_s);
    cmd_undo->setText(u"取消(&U)"_s);
    cmd_exit = b.make<QPushButton>(u"cmd_exit"_s);
    cmd_exit->setText(u"返回(&X)"_s);
    hprn = b.makeCheck<QCheckBox>(u"hprn"_s, u"合单打印"_s);
    chk_sksf = b.makeCheck<QCheckBox>(u"chk_sksf"_s, u"刷卡收费"_s);
    Label16 = b.label(QString(), u"Label16"_s);
    QFont statusFont = Label16->font();
    statusFont.setBold(true);
    statusFont.setPointSize(statusFont.pointSize() + 3);
    Label16->setFont(statusFont);
    Label16->setStyleSheet(u"color: red;"_s);
    Label16->setMinimumWidth(90);
    // The status text takes the spare width, so the commands keep to the right.
    b.addWide(b.cell({hprn, chk_sksf, Label16, cmd_sk, cmd_undo, cmd_exit}, 2));

    // These four commands are reached from code, not by the cashier: looking up a number, reading
    // a card, refreshing the customer display and working out the prepayment.
    cmd_sf = hiddenCommand(header, u"cmd_sf"_s);
    cmd_readk = hiddenCommand(header, u"cmd_readk"_s);
    cmd_lcd = hiddenCommand(header, u"cmd_lcd"_s);
    cmd_yejs = hiddenCommand(header, u"cmd_yejs"_s);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    // One tick a second; Timer1Timer counts the ticks and starts the card read.
    Timer1->setInterval(1000);
    outer->addWidget(new SidewaysScroll(header, this));

    // --- the two lists, customers above their periods
    Tjmda = new DataSet(this);
    Tjmda->setObjectName(u"Tjmda"_s);
    tmpcb = new DataSet(this);
    tmpcb->setObjectName(u"tmpcb"_s);
    // The grids see the data sets through these sources, so reopening a data set in refreshLists
    // is enough to renew a grid.
    m_customersSource = new DataSource(Tjmda, this);
    m_periodsSource = new DataSource(tmpcb, this);

    auto *split = new QSplitter(Qt::Vertical, this);
    DBGridEh2 = new DataGrid(split);
    DBGridEh2->setObjectName(u"DBGridEh2"_s);
    DBGridEh2->setDataSource(m_customersSource);
    DBGridEh2->setReadOnly(true);
    DBGridEh2->setFooterVisible(true);
    GridColumns columns;
    columns.add(u"code"_s, u"用户编号"_s, 90);
    columns.add(u"hm"_s, u"户名"_s, 140, GridFooter::count());
    columns.add(u"phone"_s, u"电话"_s, 100);
    columns.add(u"qfqs"_s, u"期数"_s, 40);
    columns.add(u"sfje"_s, u"水费金额"_s, 80, kMoney);
    columns.add(u"pwje"_s, u"污处费"_s, 70, kMoney);
    columns.add(u"wwf"_s, u"卫生费"_s, 70, kMoney);
    columns.add(u"qt1"_s, u"卫生费定额"_s, 80, kMoney);
    columns.add(u"cnje"_s, u"滞纳金"_s, 70, kMoney);
    columns.add(u"zje"_s, u"总金额"_s, 80, kMoney);
    columns.add(u"qkje"_s, u"预付金额"_s, 70, kMoney);
    columns.add(u"bcyc"_s, u"预付金支付"_s, 80, kMoney);
    columns.add(u"bcje"_s, u"实交金额"_s, 80, kMoney);
    columns.add(u"Tyhlb"_s, u"用水性质"_s, 90);
    columns.add(u"Tsbzt"_s, u"用户状态"_s, 70);
    columns.add(u"sbxh"_s, u"水表口径"_s, 60);
    columns.add(u"dz"_s, u"地址"_s, 180);
    columns.add(u"Tccbzq"_s, u"抄表周期"_s, 70);
    columns.add(u"xtl"_s, u"小灵通"_s, 90);
    columns.add(u"hand"_s, u"手机"_s, 100);
    columns.add(u"fkbz"_s, u"发卡"_s, 40);
    columns.add(u"Tpwlb"_s, u"污水类别"_s, 80);
    columns.add(u"cbrq"_s, u"最后抄表日期"_s, 90, u"yyyy-mm-dd"_s);
    columns.add(u"jtys"_s, u"阶梯"_s, 40);
    DBGridEh2->setColumns(columns);
    DBGridEh2->setFrozenColumns(2);

    DBGridEh1 = new DataGrid(split);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setDataSource(m_periodsSource);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setFooterVisible(true);
    GridColumns periods;
    periods.add(u"qs"_s, u"期"_s, 30);
    periods.add(u"code"_s, u"用户编号"_s, 90);
    periods.add(u"hm"_s, u"户名"_s, 120, GridFooter::label(u"合   计"_s));
    periods.add(u"cyear"_s, u"所属月份|年"_s, 45);
    periods.add(u"cmonth"_s, u"所属月份|月"_s, 30);
    periods.add(u"cbrq"_s, u"所属月份|抄表日期"_s, 85, GridFooter::count(), u"yyyy-mm-dd"_s);
    periods.add(u"syxzds"_s, u"抄表情况|上月行度"_s, 65);
    periods.add(u"byxzds"_s, u"抄表情况|本月行度"_s, 65);
    periods.add(u"ysds"_s, u"抄表情况|实用水量"_s, 65);
    periods.add(u"jmsy"_s, u"抄表情况|追减水量"_s, 65);
    periods.add(u"sysl"_s, u"抄表情况|计费水量"_s, 65, GridFooter::sum());
    periods.add(u"price"_s, u"水费|单价"_s, 55);
    periods.money(u"sfje"_s, u"水费|金额"_s, 75);
    periods.add(u"pwdj"_s, u"污水处理费|单价"_s, 55, u"0.00"_s);
    periods.money(u"pwje"_s, u"污水处理费|金额"_s, 75);
    periods.money(u"wwf"_s, u"卫生费|水量计算"_s, 70);
    periods.money(u"qt1"_s, u"卫生费|定额收费"_s, 70);
    periods.add(u"cnj"_s, u"滞纳金|固定"_s, 36).checkBox = true;
    periods.add(u"cnjts"_s, u"滞纳金|天数"_s, 45);
    periods.money(u"cnje"_s, u"滞纳金|金额"_s, 65);
    periods.money(u"zje"_s, u"总金额"_s, 80);
    periods.money(u"syqj"_s, u"预付金支付"_s, 75);
    periods.money(u"sjje"_s, u"实交金额"_s, 75);
    periods.add(u"yhlb"_s, u"用水性质"_s, 90);
    periods.add(u"cjffs"_s, u"交费方式"_s, 80);
    periods.add(u"j1sl"_s, u"阶梯用水|一级水量"_s, 60);
    periods.add(u"j2sl"_s, u"阶梯用水|二级水量"_s, 60);
    periods.add(u"j3sl"_s, u"阶梯用水|三级水量"_s, 60);
    periods.add(u"rs"_s, u"人数"_s, 40);
    DBGridEh1->setColumns(periods);
    // The tier quantities and the head count are in the rows but hidden at first.
    for (const QString &hidden : {u"j1sl"_s, u"j2sl"_s, u"j3sl"_s, u"rs"_s})
        DBGridEh1->setColumnVisible(hidden, false);
    DBGridEh1->setFrozenColumns(3);
    split->addWidget(DBGridEh2);
    split->addWidget(DBGridEh1);
    // Spare height is shared one to two: of 300 extra pixels the customers get about 100 and the
    // periods about 200.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    outer->addWidget(split, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    N1 = PopupMenu1->addAction(u"取消收款"_s);
    N1->setObjectName(u"N1"_s);
    N3 = PopupMenu1->addAction(u"设置收款期数"_s);
    N3->setObjectName(u"N3"_s);
    N5 = PopupMenu1->addAction(u"取消此编号全部迟纳金"_s);
    N5->setObjectName(u"N5"_s);
    DBGridEh2->setPopupMenu(PopupMenu1);

    // --- behaviour
    code->installEventFilter(new BoxWatcher(this, [this](QEvent *event) {
        switch (event->type()) {
        case QEvent::FocusIn:
            codeEnter();
            break;
        case QEvent::FocusOut: {
            // The lookup is put off with a zero timer until the focus change is complete, because
            // it may open message boxes and move the focus itself. The box can be emptied in
            // between, for instance by a lookup already made, so codeExit checks the text again.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // Leaving the box, not the window: a message box or another program taking the focus is
            // no exit.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !code->text().isEmpty())
                QTimer::singleShot(0, this, [this] { codeExit(); });
            break;
        }
        case QEvent::KeyPress:
            // A key typed while a card read waits cancels the read.
            if (m_devices && m_devices->isReading())
                cancelCardRead();
            break;
        default:
            break;
        }
    }));
    // Shows the number of characters typed, so the cashier can compare it with the length of a
    // full number.
    connect(code, &QLineEdit::textChanged, this, [this](const QString &t) { L_len->setText(QString::number(t.size())); });
    connect(cmd_sf, &QPushButton::clicked, this, [this] { cmd_sfClick(); });
    connect(cmd_sk, &QPushButton::clicked, this, [this] { cmd_skClick(); });
    connect(cmd_undo, &QPushButton::clicked, this, [this] { cmd_undoClick(); });
    connect(cmd_exit, &QPushButton::clicked, this, [this] { cmd_exitClick(); });
    connect(cmd_readk, &QPushButton::clicked, this, [this] { cmd_readkClick(); });
    connect(cmd_lcd, &QPushButton::clicked, this, [this] { cmd_lcdClick(); });
    connect(cmd_yejs, &QPushButton::clicked, this, [this] { cmd_yejsClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    connect(N3, &QAction::triggered, this, [this] { N3Click(); });
    connect(N5, &QAction::triggered, this, [this] { N5Click(); });
    connect(DBGridEh1, &DataGrid::dblClick, this, [this] { DBGridEh1DblClick(); });
    // Ticking starts the wait for a card. If the number box already has the focus, setFocus would
    // bring no FocusIn event, so codeEnter is called directly; otherwise the focus change calls
    // it. Unticking gives up a read in progress.
    connect(chk_sksf, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            if (code->hasFocus())
                codeEnter();
            else
                code->setFocus();
        } else if (m_devices && m_devices->isReading()) {
            cancelCardRead();
        }
    });
    // 查询 stays off until the customer search is offered.
    const auto searchOffered = [this] {
        SpeedButton1->setEnabled(WindowRegistry::instance().isRegistered(customerSearchWindow()));
    };
    // Run once for the present state; the connection below repeats it whenever a window is
    // registered or removed.
    searchOffered();
    connect(&WindowRegistry::instance(), &WindowRegistry::registrationChanged, this, searchOffered);
}

// A read may still be waiting if the window is destroyed without going through FormClose.
Tqtsffrm::~Tqtsffrm()
{
    if (m_devices)
        m_devices->cancelCardRead();
}

// Prepares the counter in a fixed order: lists and settings first, then the model, which works
// with those settings, then the devices. A model that fails to open is reported, but the window
// still comes up.
void Tqtsffrm::FormCreate()
{
    RightCode = u"C010"_s;
    ToolWindow::FormCreate();

    // Merged printing is on unless the flag is exactly "0"; an empty or other value leaves it
    // ticked.
    hprn->setChecked(MergedPrintFlag != u"0");
    DBGridEh1->setColumnDisplayFormat(u"price"_s, PriceFormat);
    Tdataform &dm = dataform();
    const int codelen = dm.syscscodelen();
    // A length of 0 or less sets no limit on the box.
    if (codelen > 0)
        code->setMaxLength(codelen);
    Label16->clear();
    for (DataSet *list : sharedLists())
        ReopenDataSet(list);
    // Must follow the reopening of the lists, since it takes its value from the first row of the
    // collection ways.
    presetCollectionWay();

    CounterSettings settings;
    settings.codelen = codelen;
    settings.lauto = dm.syscsLauto();
    settings.operatorCode = OperatorCode;
    settings.lateFeeRounding = LateFeeRounding;
    m_model.setSettings(settings);
    const QString problem = m_model.open();
    if (!problem.isEmpty())
        ReportFailed(u"读取滞纳金参数或收款员票号失败！"_s, problem, this);
    skrq->setDate(Clock::today());

    m_devices = makeCounterDevices();
    connect(m_devices.get(), &CounterDevices::cardRead, this,
            [this](int result, const QString &text) { onCardRead(result, text); });
    // The model has no customers yet. This gives both grids their columns without rows and fills
    // in the totals.
    refreshLists(0);
    applyRights();
}

// The right is remembered because the button depends on a second condition, the model's block on
// printing, which changes with the customers listed. updatePrintButton joins the two.
void Tqtsffrm::UpdateToolbar()
{
    ToolWindow::UpdateToolbar();
    // 收费打单 follows the operator's print right of the counter's right code.
    m_printRight = CanPrint;
    updatePrintButton();
}

void Tqtsffrm::FormShow()
{
    ToolWindow::FormShow();
    // Ticking the box fires its toggled handler, which already moves the focus to the number box;
    // the call below covers the case without card charging.
    if (CardChargingFlag == u"1")
        chk_sksf->setChecked(true);
    code->setFocus();
}

// Escape is taken here only while a card read is waiting. At other times it goes to the base
// class, like all other keys.
void Tqtsffrm::FormKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_devices && m_devices->isReading()) {
        cancelCardRead();
        event->accept();
        return;
    }
    ToolWindow::FormKeyDown(event);
}

// The read and the timer are stopped before the window closes, so neither calls back into it, and
// the customer display is cleared of the last amount.
void Tqtsffrm::FormClose(CloseAction &action)
{
    cancelCardRead();
    Timer1->stop();
    if (m_devices)
        m_devices->clearScreen(DisplayPortNo);
    ToolWindow::FormClose(action);
}

// Brings in a number from outside the box by the same way as a typed one, so the same checks and
// messages apply.
void Tqtsffrm::addCustomerNumber(const QString &number)
{
    code->setText(number);
    cmd_sf->click();
}

// Only asks for a card and starts the timer. The read itself begins when Timer1Timer has counted
// far enough.
void Tqtsffrm::codeEnter()
{
    if (!chk_sksf->isChecked())
        return;
    Label16->setText(u"请刷卡"_s);
    Timer1->start();
}

// Leaving the box with a number in it looks the number up. During a lookup the box can lose the
// focus again, and m_inLookup keeps that from starting another. Letters are put in upper case
// first: a12 is looked up as A12.
void Tqtsffrm::codeExit()
{
    if (code->text().isEmpty() || m_inLookup)
        return;
    code->setText(code->text().toUpper());
    cmd_sf->click();
}

QList<DataSet *> Tqtsffrm::sharedLists() const
{
    CustomerLists &lists = customerLists();
    return {lists.sbzt, lists.rate, lists.skfs, lists.jffs, lists.cnjrq, lists.dkyh};
}

// Chooses the first collection way of the list. With the list closed or empty, the present choice
// stays.
void Tqtsffrm::presetCollectionWay()
{
    DataSet *ways = customerLists().skfs;
    if (ways && ways->isActive() && !ways->isEmpty())
        skfs->setKeyValue(ways->valueAt(0, u"bh"_s));
}

void Tqtsffrm::reopenMissingLists()
{
    // A list the opening could not read (the database out of reach) is read now; a failure here is
    // the lookup's to tell.
    bool waysWereMissing = false;
    for (DataSet *list : sharedLists()) {
        if (!list || list->isActive())
            continue;
        // Noted before the attempt to open. If the list stays closed, presetCollectionWay finds it
        // inactive and does nothing.
        waysWereMissing = waysWereMissing || list == customerLists().skfs;
        if (list->open())
            list->first();
    }
    // A way the cashier has already chosen is not overwritten.
    if (waysWereMissing && skfs->keyValue().toString().trimmed().isEmpty())
        presetCollectionWay();
}

// Looks up the number in the box and adds its customer to the list. The timer stands still
// meanwhile; the outcomes that end in InputReset start it again.
void Tqtsffrm::cmd_sfClick()
{
    if (m_inLookup)
        return;
    Timer1->stop();
    const QString number = code->text();
    if (number.trimmed().isEmpty())
        return;
    // Set until the model has answered, so a nested call from a focus change or a click returns at
    // once.
    m_inLookup = true;
    // The number is already held in a local variable. Emptying the box keeps a later codeExit from
    // looking the same number up again.
    code->clear();
    reopenMissingLists();
    const CounterModel::LookupResult r = m_model.lookup(number);
    m_inLookup = false;
    switch (r.outcome) {
    case CounterModel::LookupOutcome::Ignored:
        return;
    // The timer is not restarted here, so the message is followed by an empty, focused box and no
    // immediate card read.
    case CounterModel::LookupOutcome::NotFound:
        ShowInfo(r.message, this);
        code->clear();
        code->setFocus();
        return;
    case CounterModel::LookupOutcome::AlreadyListed:
    // These outcomes add no customer, so totals, grids and display need no refresh.
    case CounterModel::LookupOutcome::NoArrears:
    case CounterModel::LookupOutcome::BadParameters:
        ShowInfo(r.message, this);
        InputReset();
        return;
    case CounterModel::LookupOutcome::Failed:
        ReportFailed(u"读取此编号的欠费失败！"_s, r.message, this);
        InputReset();
        return;
    case CounterModel::LookupOutcome::Added:
        break;
    }
    updatePrintButton();
    // The new customer changes how the prepayment is spread and what the totals are, so both are
    // worked out before the grids copy the figures.
    cmd_yejsClick();
    // Selects the last customer, the one just added: with three customers the index is 2, which
    // refreshLists turns into row 3.
    refreshLists(int(m_model.customers().size()) - 1);
    tmpcb->first();
    cmd_lcdClick();
    // 收费打单 went off without a word otherwise: the cashier is told why.
    if (!r.notice.isEmpty())
        ShowInfo(r.notice, this);
    InputReset();
}

// Makes the counter ready for the next customer. With the count back at 1, the first tick that
// finds the box empty raises it to 2 and fires the card read command, about a second later.
void Tqtsffrm::InputReset()
{
    code->clear();
    code->setFocus();
    Timer1->start();
    m_ticks = 1;
}

// The prepayment is split first because the totals include the part it pays. Only the model
// changes here; the caller refreshes the lists afterwards.
void Tqtsffrm::cmd_yejsClick()
{
    m_model.splitPrepayment();
    m_model.recomputeTotals();
}

// Shows the current customer's text on the customer display, so it must run after refreshLists has
// put the cursor on the right row.
void Tqtsffrm::cmd_lcdClick()
{
    if (!m_devices)
        return;
    // While the list cannot be charged here, the customer is shown no amount to pay.
    if (m_model.printingBlocked())
        m_devices->clearScreen(DisplayPortNo);
    else
        m_devices->showText(DisplayPortNo, m_model.displayText(currentCustomer()));
}

// Turns the data set's row number, which starts at 1, into a model index from 0: row 3 is index 2.
// A closed list gives -1. The click handlers check the range before they use the index.
int Tqtsffrm::currentCustomer() const
{
    return Tjmda->isActive() ? Tjmda->recNo() - 1 : -1;
}

int Tqtsffrm::currentPeriod() const
{
    return tmpcb->isActive() ? tmpcb->recNo() - 1 : -1;
}

void Tqtsffrm::showTotals()
{
    const CounterTotals &t = m_model.totals();
    hs->setText(QString::number(m_model.customers().size()));
    sfjehj->setText(t.sfje.toString(2));
    pwjehj->setText(t.pwje.toString(2));
    wwf->setText(t.wwf.toString(2));
    cnjehj->setText(t.cnje.toString(2));
    zjehj->setText(t.zje.toString(2));
    qjke->setText(t.qkje.toString(2));
    bcyc->setText(t.bcyc.toString(2));
    bcje->setText(t.bcje.toString(2));
}

// Rebuilds both grids and the totals from the model and puts the cursors back. A customerIndex
// below 0 keeps the present customer; the period row is kept in either case.
void Tqtsffrm::refreshLists(int customerIndex)
{
    // Both positions are read before openResult, since reopening a data set loses its cursor.
    const int customer = customerIndex >= 0 ? customerIndex : currentCustomer();
    const int period = currentPeriod();
    Tjmda->openResult(customerRows(m_model.customers()));
    tmpcb->openResult(periodRows(m_model.periods()));
    // The row is limited to what is left. If index 4 was selected and only three customers remain,
    // min(5, 3) selects row 3.
    if (customer >= 0 && Tjmda->recordCount() > 0)
        Tjmda->setRecNo(std::min<int>(customer + 1, Tjmda->recordCount()));
    if (period >= 0 && tmpcb->recordCount() > 0)
        tmpcb->setRecNo(std::min<int>(period + 1, tmpcb->recordCount()));
    showTotals();
}

// Needs both the operator's right and a model that does not block printing, so it has to be called
// again whenever either may have changed.
void Tqtsffrm::updatePrintButton()
{
    cmd_sk->setEnabled(m_printRight && !m_model.printingBlocked());
}

// Checks that there is a customer and a collection way, then opens the receipt dialog. The call
// waits until the dialog is closed.
void Tqtsffrm::cmd_skClick()
{
    if (m_model.customers().isEmpty()) {
        InputReset();
        return;
    }
    m_ticks = 1;
    // A card read still waiting would otherwise put a new number into the box behind the dialog.
    cancelCardRead();
    if (!skfs->keyValue().isValid() || skfs->keyValue().toString().trimmed().isEmpty()) {
        ShowInfo(u"请输入收款方式！"_s, this);
        skfs->setFocus();
        return;
    }
    tmpcb->first();
    // While this is set, cmd_readkClick refuses to start a read, even if the timer fires during
    // the dialog.
    m_receiptOpen = true;
    Timer1->stop();
    showCounterDialog(receiptDialogWindow());
    m_receiptOpen = false;
    if (m_model.customers().isEmpty())
        code->setFocus();
}

// Brings the window up to date after the receipt dialog. The recomputation and the refresh are
// done in both cases; the customer display is renewed only while unpaid periods remain.
void Tqtsffrm::receiptDialogClosed()
{
    if (!m_model.periods().isEmpty()) {
        m_model.recomputeAfterPayment();
        refreshLists(0);
        cmd_lcdClick();
    } else {
        m_model.recomputeAfterPayment();
        refreshLists(0);
    }
    InputReset();
}

// Takes one customer out by number and selects the first of those left.
void Tqtsffrm::dropCustomer(const QString &customerCode)
{
    m_model.removeCustomer(customerCode);
    refreshLists(0);
    cmd_lcdClick();
}

// Empties the whole list. The print button is updated after the model is cleared, because the
// block on printing depends on what the model holds.
void Tqtsffrm::cmd_undoClick()
{
    cancelCardRead();
    m_model.clear();
    refreshLists(0);
    if (m_devices)
        m_devices->clearScreen(DisplayPortNo);
    updatePrintButton();
    InputReset();
}

// Starts a card read unless card charging is off, the receipt dialog is open or there are no
// devices. The box is emptied so that the number read does not join an old text. The answer
// arrives later in onCardRead.
void Tqtsffrm::cmd_readkClick()
{
    if (!chk_sksf->isChecked() || m_receiptOpen || !m_devices)
        return;
    code->clear();
    m_devices->startCardRead(CardReaderPort);
}

void Tqtsffrm::cancelCardRead()
{
    // With no read waiting nothing is touched, so a timer that is counting goes on.
    if (!m_devices || !m_devices->isReading())
        return;
    m_devices->cancelCardRead();
    // As an Esc on the reader: timer off, count back to 1, no status.
    Timer1->stop();
    m_ticks = 1;
    Label16->clear();
}

void Tqtsffrm::onCardRead(int result, const QString &text)
{
    switch (result) {
    // The number goes into the box and the focus moves on to the collection way. It is the loss of
    // focus that starts the lookup, through codeExit, as it does for a typed number.
    case 1:
        code->setText(text.trimmed());
        skfs->setFocus();
        break;
    // Ends in the same state as cancelCardRead: timer off, count at 1 and no status text.
    case -5:
        Timer1->stop();
        m_ticks = 1;
        Label16->clear();
        break;
    case -4:
        ShowInfo(u"读卡错误！"_s, this);
        Label16->setText(u"读卡错误"_s);
        break;
    case -1:
        ShowInfo(u"磁卡读写器连接的串口打不开！"_s, this);
        // Unticking may run cancelCardRead, which clears the status label, so the label is written
        // after it.
        chk_sksf->setChecked(false);
        Label16->setText(u"串口打不开"_s);
        break;
    default:
        break;
    }
}

// Counts only while the box is empty, so a number being typed holds back the card read. From 1,
// one tick with an empty box gives 2, which stops the timer and starts the read; the timer stays
// off until something starts it again.
void Tqtsffrm::Timer1Timer()
{
    if (code->text().isEmpty())
        ++m_ticks;
    if (m_ticks > 1) {
        Timer1->stop();
        cmd_readk->click();
    }
}

// Takes the selected customer off the list.
void Tqtsffrm::N1Click()
{
    const int c = currentCustomer();
    if (c < 0 || c >= m_model.customers().size())
        return;
    m_model.removeCustomer(m_model.customers()[c].code);
    // The same index now names the customer who followed, or the last one if the end of the list
    // was removed.
    refreshLists(c);
    cmd_lcdClick();
}

// Lets the cashier set how many periods the selected customer pays. The amounts are worked out
// again whether or not the dialog was accepted; only the customer display waits for an accepted
// change.
void Tqtsffrm::N3Click()
{
    const int c = currentCustomer();
    if (c < 0 || c >= m_model.customers().size())
        return;
    const bool changed = showCounterDialog(periodsDialogWindow()) == QDialog::Accepted;
    cmd_yejsClick();
    refreshLists(c);
    // Moves to the last period listed, in place of the row refreshLists has just restored.
    tmpcb->last();
    if (changed)
        cmd_lcdClick();
}

// Cancels the late fees of all periods of the selected customer, after a confirmation. The range
// check comes first, so an empty list asks no question.
void Tqtsffrm::N5Click()
{
    const int c = currentCustomer();
    if (c < 0 || c >= m_model.customers().size())
        return;
    if (!askYesNo(this, u"是否此编号全部取消迟纳金，确认吗？"_s))
        return;
    m_model.cancelLateFees(m_model.customers()[c].code);
    refreshLists(c);
    cmd_lcdClick();
}

// Opens the late-fee dialog for the period that was double-clicked, provided the operator may
// change a fee of this size.
void Tqtsffrm::DBGridEh1DblClick()
{
    const int p = currentPeriod();
    if (p < 0 || p >= m_model.periods().size())
        return;
    // The number is copied because the lists are rebuilt further down, when a position could no
    // longer be relied on.
    const QString customerCode = m_model.periods()[p].code;
    const int c = m_model.customerIndex(customerCode);
    if (c < 0)
        return;
    // Puts the customer list on the owner of the period, so that both grids point to the same
    // customer while the dialog is open.
    Tjmda->setRecNo(c + 1);
    // The check uses the customer's whole late fee, not that of the one period. A refusal is
    // silent, and the customer stays selected.
    if (!mayAdjustLateFee(m_model.customers()[c].cnje, OperatorLateFeeRange))
        return;
    showCounterDialog(lateFeeDialogWindow());
    // Run whatever the dialog returned, so the customer's figures match the periods before the
    // lists are rebuilt.
    m_model.settleLateFees(customerCode);
    refreshLists(c);
    cmd_lcdClick();
}

void Tqtsffrm::SpeedButton1Click()
{
    // The search belongs to the customer accounts; a program built without it still takes payments.
    if (!WindowRegistry::instance().isRegistered(customerSearchWindow())) {
        ShowInfo(u"用户资料查询不可用，请直接输入用户编号！"_s, this);
        code->setFocus();
        return;
    }
    showCounterDialog(customerSearchWindow());
    code->setFocus();
}

} // namespace tapbill
