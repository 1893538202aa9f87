/*
 * Builds the criteria windows of the meter lists and runs their queries for printing. One base
 * class does the work, and the derived constructors supply only a kind and a Setup. The
 * constructor makes the boxes and data sets, FormCreate fills in the dates and books and loads the
 * template, and cmd_runClick checks and fills the criteria, opens temp and enables printing. The
 * run and the report share temp, so reopening it changes what the report has to print. Where the
 * lb box exists, it decides both the query and the template.
 */
#include "reports/meterlists/meterlistwindows.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/printmenu.h"
#include "core/helpers/formhelpers.h"
#include "core/windows/busyopen.h"
#include "core/windows/windowregistry.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

DbDateEdit *dateBox(const QString &name, QWidget *parent)
{
    auto *d = new DbDateEdit(parent);
    d->setObjectName(name);
    return d;
}

QLineEdit *textBox(const QString &name, int maxLength, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// A filled number may be longer than the box lets the operator type (ten-character sequence numbers,
// customer numbers filled beyond eight): the box widens rather than cut what the next run reads.
void writeBack(QLineEdit *box, const QString &text)
{
    if (box->maxLength() < text.size())
        box->setMaxLength(text.size());
    box->setText(text);
}

QDate dateOf(const DbDateEdit *box)
{
    // Takes a null pointer because rq2 is not created in a window with one date. The invalid QDate
    // it returns is what meterListDatesGiven counts as missing.
    return !box || box->isNull() ? QDate() : box->date();
}

} // namespace

Tmeterlistform::Tmeterlistform(MeterListKind kind, const Setup &setup, QWidget *parent)
    : ToolWindow(parent)
    , m_kind(kind)
    , m_setup(setup)
{
    setWindowTitle(setup.caption);
    // A small window: it may be minimised, never maximised.
    setWindowFlags((windowFlags() | Qt::WindowMinimizeButtonHint) & ~Qt::WindowMaximizeButtonHint);
    CustomerLists &lists = customerLists();
    // Where the shared list is absent, the window reads the table through a data set of its own.
    m_books = lists.cbjda ? lists.cbjda->clone(this) : new DataSet(u"select * from cbjda order by bh"_s, this);
    temp = new DataSet(this);
    temp->setObjectName(u"temp"_s);
    temp->setReadOnly(true);

    QVBoxLayout *root = rootLayout();
    root->setContentsMargins(9, 9, 9, 9);
    root->setSpacing(6);
    auto *grid = new QGridLayout;
    root->addLayout(grid);
    int row = 0;
    // Lays out one row of the grid and moves on to the next, so the order of the calls is the
    // order on screen. Without a second box the row also loses its from and to words.
    const auto pair = [&](const QString &caption, QWidget *from, QWidget *to) {
        grid->addWidget(new QLabel(caption + (to ? u"：从"_s : QString()), this), row, 0);
        grid->addWidget(from, row, 1);
        if (to) {
            grid->addWidget(new QLabel(u"到"_s, this), row, 2);
            grid->addWidget(to, row, 3);
        }
        ++row;
    };
    rq1 = dateBox(u"rq1"_s, this);
    if (setup.range) {
        rq2 = dateBox(u"rq2"_s, this);
        pair(setup.dateCaption, rq1, rq2);
    } else {
        pair(setup.dateCaption, rq1, nullptr);
    }
    code1 = textBox(u"code1"_s, 8, this);
    // A length of 0 makes textBox set no limit, so only the lower box is held to eight characters.
    code2 = textBox(u"code2"_s, 0, this);
    pair(u"用户编号"_s, code1, code2);
    zbxh1 = new QComboBox(this);
    zbxh2 = new QComboBox(this);
    zbxh1->setObjectName(u"zbxh1"_s);
    zbxh2->setObjectName(u"zbxh2"_s);
    for (QComboBox *b : {zbxh1, zbxh2})
        b->setEditable(true);
    pair(u"抄表册号"_s, zbxh1, zbxh2);
    zbxh3 = textBox(u"zbxh3"_s, 8, this);
    zbxh4 = textBox(u"zbxh4"_s, 0, this);
    pair(u"抄表序号"_s, zbxh3, zbxh4);
    if (setup.reasonAndCalibre) {
        m_reasons = lists.hbyy ? lists.hbyy->clone(this) : new DataSet(u"select * from hbyy order by bh"_s, this);
        m_calibres = lists.ratesb ? lists.ratesb->clone(this) : new DataSet(u"select * from ratesb order by sbxh"_s, this);
        yybh = new DbLookupComboBox(this);
        yybh->setObjectName(u"yybh"_s);
        yybh->setListDataSet(m_reasons);
        yybh->setKeyField(u"bh"_s);
        yybh->setListFields(u"yymc"_s);
        sbxh = new DbLookupComboBox(this);
        sbxh->setObjectName(u"sbxh"_s);
        sbxh->setListDataSet(m_calibres);
        sbxh->setKeyField(u"sbxh"_s);
        sbxh->setListFields(u"sbxh"_s);
        pair(u"换表原因"_s, yybh, nullptr);
        pair(u"水表口径"_s, sbxh, nullptr);
    }
    if (kind == MeterListKind::HandheldChanges || kind == MeterListKind::Changes) {
        // The reasons' names of the print come with the window, whatever other windows opened.
        if (!m_reasons)
            m_reasons = lists.hbyy ? lists.hbyy->clone(this) : new DataSet(u"select * from hbyy order by bh"_s, this);
        // A row's yybh is matched against bh in the reasons, and the yymc found there appears in
        // temp as Thbyy.
        temp->addLookupField(u"Thbyy"_s, u"yybh"_s, m_reasons, u"bh"_s, u"yymc"_s);
    }
    if (setup.installType) {
        lb = new QComboBox(this);
        lb->setObjectName(u"lb"_s);
        // The order counts: kind() and templateFile() both test for index 1, the second entry.
        lb->addItems({u"新装户"_s, u"换表户"_s});
        pair(u"统计类型"_s, lb, nullptr);
    }

    auto *buttons = new QHBoxLayout;
    cmd_run = new QPushButton(u"计算(&S)"_s, this);
    cmd_run->setObjectName(u"cmd_run"_s);
    cmd_print = new QToolButton(this);
    cmd_print->setObjectName(u"cmd_print"_s);
    cmd_print->setText(u"打印(&P)"_s);
    // One menu is attached to the button and bound to the report, and the button itself is bound
    // further down.
    bindReportMenu(attachPrintMenu(cmd_print, this));
    cmd_exit = new QPushButton(u"返回(X)"_s, this);
    cmd_exit->setObjectName(u"cmd_exit"_s);
    buttons->addStretch();
    buttons->addWidget(cmd_run);
    buttons->addWidget(cmd_print);
    buttons->addWidget(cmd_exit);
    root->addLayout(buttons);

    connect(cmd_run, &QPushButton::clicked, this, [this] { cmd_runClick(); });
    bindReportButtons(cmd_print, nullptr, nullptr);
    bindClose(cmd_exit);
}

MeterListKind Tmeterlistform::kind() const
{
    // The first entry, no selection and a window without the box all keep the kind given to the
    // constructor.
    if (lb && lb->currentIndex() == 1)
        return MeterListKind::ChangedMeters;
    return m_kind;
}

QString Tmeterlistform::templateFile() const
{
    // Tests the same condition as kind(). The two must change together, or the rows of one list
    // would be printed on the template of the other.
    if (lb && lb->currentIndex() == 1)
        return u"tjc1.apt"_s;
    return m_setup.templateFile;
}

void Tmeterlistform::loadTemplate()
{
    // A failed load is shown to the operator but does not stop the window; temp is attached either
    // way.
    if (!report().loadTemplate(templateFile()))
        showError(this, report().errorString());
    report().setDataSet(temp);
}

void Tmeterlistform::FormCreate()
{
    const QDate today = Clock::today();
    if (m_setup.range) {
        // On 31 March the range starts as 1 to 31 March, which is 31 days with both ends counted.
        rq1->setDate(today.addDays(-30));
        rq2->setDate(today);
    } else {
        rq1->setDate(today);
    }
    // Read again before the boxes are filled, since their entries are copies of the rows at this
    // moment.
    m_books->reopen();
    for (QComboBox *b : {zbxh1, zbxh2}) {
        // Cleared first so that a second call does not double the entries. The blank entry that
        // follows means no bound.
        b->clear();
        b->addItem(QString());
        for (int r = 0; r < m_books->recordCount(); ++r)
            b->addItem(m_books->valueAt(r, u"bh"_s).toString().trimmed());
    }
    if (m_reasons)
        m_reasons->reopen();
    if (m_calibres)
        m_calibres->reopen();
    // Stays off until a run has completed.
    cmd_print->setEnabled(false);
    loadTemplate();
    ToolWindow::FormCreate();
}

void Tmeterlistform::cmd_runClick()
{
    MeterListCriteria c;
    c.rq1 = dateOf(rq1);
    c.rq2 = dateOf(rq2);
    // Checks m_kind and not kind(): the lb box only switches between two kinds that both need a
    // range, so the answer is the same.
    if (!meterListDatesGiven(m_kind, c)) {
        ShowInfo(m_setup.missingDate, this);
        // With one date it is clear which box to return to; with a range the focus stays where it
        // is.
        if (!m_setup.range)
            rq1->setFocus();
        return;
    }
    c.code1 = code1->text();
    c.code2 = code2->text();
    c.book1 = zbxh1->currentText();
    c.book2 = zbxh2->currentText();
    c.seq1 = zbxh3->text();
    c.seq2 = zbxh4->text();
    // A null key means nothing was chosen. The reason then stays empty and adds no condition; the
    // calibre below works the same way.
    if (yybh && !yybh->keyValue().isNull())
        c.reason = yybh->keyValue().toString();
    if (sbxh && !sbxh->keyValue().isNull())
        c.calibre = sbxh->keyValue().toString();
    Tdataform &data = dataform();
    c = filledMeterListCriteria(c, data.syscscodelen(), data.syscsLauto());
    // The filled ranges are written back, as the operator will see them printed.
    writeBack(code1, c.code1);
    writeBack(code2, c.code2);
    // The lower book is not written back, because filling only trims it.
    zbxh2->setCurrentText(c.book2);
    writeBack(zbxh3, c.seq1);
    writeBack(zbxh4, c.seq2);
    Database *db = Database::current();
    if (!db)
        return;
    const SqlStatement st = meterListStatement(kind(), c, db->dialect());
    // A cancelled run ends without a message and a failed one shows the data set's error. Both
    // return before the template and its variables are touched, so the headings remain those of
    // the last completed run.
    const BusyOutcome outcome = OpenWithBusyWindow(temp, st.sql, st.params, this);
    if (outcome == BusyOutcome::Cancelled)
        return;
    if (outcome == BusyOutcome::Failed) {
        ReportFailed(u"数据读取失败，请检查原因！"_s, temp->lastError(), this);
        return;
    }
    // The headings are the run's: a later change of the criteria does not reach this print.
    if (lb)
        loadTemplate();
    // Set after the template of this run is in place. In a window with one date this is the only
    // date the print receives.
    report().setVariable(u"日期1"_s, c.rq1);
    if (m_setup.range)
        report().setVariable(u"日期2"_s, c.rq2);
    if (lb)
        report().setVariable(u"类别"_s, lb->currentText());
    report().setDataSet(temp);
    // An empty result is still a completed run, so printing is enabled and the message only
    // informs.
    cmd_print->setEnabled(true);
    if (temp->isEmpty())
        ShowInfo(u"无要统计的资料！"_s, this);
}

bool Tmeterlistform::prepareReport()
{
    return temp->isActive();
}

// The Setup values are given by position. The last two switch on the reason and calibre boxes and
// the lb box; here only the first pair is wanted.
Ttjafrm::Ttjafrm(QWidget *parent)
    : Tmeterlistform(MeterListKind::Changes,
                     {u"换表用户明细表"_s, u"换表日期"_s, true, u"请输入换表统计日期！"_s, u"tja.apt"_s, true, false}, parent)
{
}

// One date, of which the query uses only the year, so any day of 2024 gives the same list.
Ttjbfrm::Ttjbfrm(QWidget *parent)
    : Tmeterlistform(MeterListKind::PastLife,
                     {u"使用期已过的水表资料"_s, u"统计日期"_s, false, u"请输入统计日期！"_s, u"tjb.apt"_s, false, false},
                     parent)
{
}

// Opens as the list of installations. The second entry of lb turns the run into ChangedMeters on
// tjc1.apt.
Ttjcfrm::Ttjcfrm(QWidget *parent)
    : Tmeterlistform(MeterListKind::Installed,
                     {u"新装或换表用户资料"_s, u"统计日期"_s, true, u"请输入新装表统计日期！"_s, u"tjc.apt"_s, false, true},
                     parent)
{
}

Ttjdfrm::Ttjdfrm(QWidget *parent)
    : Tmeterlistform(MeterListKind::YearsInUse,
                     {u"水表已使用时间统计表"_s, u"统计日期"_s, false, u"请输入统计日期！"_s, u"tjd.apt"_s, false, false},
                     parent)
{
}

// No reason or calibre boxes, yet the print has the reason names, since the base adds that look-up
// by kind.
Ttjefrm::Ttjefrm(QWidget *parent)
    : Tmeterlistform(MeterListKind::HandheldChanges,
                     {u"抄表机换表用户明细表"_s, u"换表日期"_s, true, u"请输入换表统计日期！"_s, u"tje.apt"_s, false, false},
                     parent)
{
}

} // namespace tapbill
