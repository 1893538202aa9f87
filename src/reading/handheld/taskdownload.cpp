/*
 * Lets the operator choose books or a range of customer numbers, build the task rows for a month
 * and send them to a terminal. cmd_runClick stores the ticked books as the workstation's
 * selection, checks the input, runs N_getcbzl2 into Tjmda, counts the rows by mark and then
 * enables sending. cmd_sendClick turns the rows into records, writes the task file and starts the
 * transfer once that file is complete. Choosing a reader narrows the book grid, and leaving a
 * range box chooses the reader of its first book. The category box filters only what is viewed,
 * not the counters or the file.
 */
#include "reading/handheld/taskdownload.h"

#include "core/datamodule/datamodule.h"
#include "core/helpers/formhelpers.h"
#include "core/windows/busyopen.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/datasource.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"
#include "reading/handheld/rules/exchange_rules.h"
#include "reading/handheld/taskfile_service.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// sele is a constant 0 in the query, so each reopening of this data set brings the books back
// without ticks. 取销 relies on that.
const QString kBooks = u"select 0 AS sele, bh, name, cby, parent from cbjda where lb = 1 order by parent, bh"_s;
// The categories of the task rows, in the order of the category box.
const QStringList kCategoryFilters{{}, u"post_Flag = ' '"_s, u"post_Flag = '4'"_s, u"post_Flag = '3'"_s};

QRadioButton *taskRadio(const QString &name, const QString &text, QWidget *parent)
{
    auto *r = new QRadioButton(text, parent);
    r->setObjectName(name);
    return r;
}

// The grid row holding `widget` takes the spare height.
void stretchTaskRow(QGridLayout *grid, QWidget *widget)
{
    // The row is read from the layout, so the widget must already be placed in this grid.
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(widget), &row, &column, &rowSpan, &columnSpan);
    grid->setRowStretch(row, 1);
}

HandheldTaskSetup ordinaryTaskSetup()
{
    // The grid's field names must be among the columns N_getcbzl2 returns, since Tjmda is filled
    // from that procedure.
    return {u"抄表任务下载到抄表机"_s,
            u"57600"_s,
            u"生成抄表数据"_s,
            {
                GridColumn(u"cbid"_s, u"抄表ID"_s, 50),
                GridColumn(u"code"_s, u"用户编号"_s, 80),
                GridColumn(u"zbxh"_s, u"抄表序号"_s, 80),
                GridColumn(u"hm"_s, u"户名"_s, 120),
                GridColumn(u"dz"_s, u"地址"_s, 180),
                GridColumn(u"cbrq"_s, u"抄表日期"_s, 84),
                GridColumn(u"byxzds"_s, u"水表底度"_s, 70),
                GridColumn(u"syxd"_s, u"上期用水量"_s, 70),
                GridColumn(u"yhlb"_s, u"用水性质"_s, 80),
                GridColumn(u"sbxh"_s, u"口径"_s, 50),
                GridColumn(u"cnys"_s, u"欠交期数"_s, 60),
                GridColumn(u"bj"_s, u"备注"_s, 160),
            },
            QSize(1180, 720)};
}

} // namespace

Tcboutfrm::Tcboutfrm(QWidget *parent)
    : HandheldTaskWindow(ordinaryTaskSetup(), parent)
{
    // The books are held twice: this list serves the two range boxes and is not filtered, while
    // cbch below feeds the tick grid and is filtered by reader. With a single data set, choosing a
    // reader would also cut the range boxes' choices.
    m_bookList = customerLists().cbch ? customerLists().cbch->clone(this)
                                      : new DataSet(u"select * from cbjda where lb = 1 order by parent, bh"_s, this);
    cbch = new DataSet(kBooks, this);
    cbch->setObjectName(u"cbch"_s);
    // Ticks live in the window until a build writes them: the rows are never written back.
    cbch->setBatchMode(true);
    m_booksSource = new DataSource(cbch, this);

    // --- the left side: month, order, how the task is chosen, then the terminal and the two steps
    FormBuilder side = sidePanel();
    FormBuilder month = side.group(u"GroupBox_month"_s, u"所属月份"_s);
    cyear = month.make<QSpinBox>(u"cyear"_s);
    cyear->setRange(1999, 2050);
    cmonth = month.make<QComboBox>(u"cmonth"_s);
    // Month m stands at index m - 1 with two digits, March being "03" at index 2. FormCreate uses
    // that index and the build passes the text.
    for (int m = 1; m <= 12; ++m)
        cmonth->addItem(u"%1"_s.arg(m, 2, 10, QChar(u'0')));
    month.addWide(month.cell({cyear, month.label(u"年"_s), cmonth, month.label(u"月"_s)}, -1));

    FormBuilder order = side.group(u"GroupBox_order"_s, u"抄表顺序排列方式"_s);
    RDB_id = taskRadio(u"RDB_id"_s, u"按抄表ID排列"_s, this);
    RDB_code = taskRadio(u"RDB_code"_s, u"按用户编号排列"_s, this);
    RDB_id->setChecked(true);
    order.addWide(order.cell({RDB_id, RDB_code}, -1));

    FormBuilder mode = side.group(u"GroupBox_mode"_s, u"生成数据方式"_s);
    // The mode radio buttons share a cell of their own, apart from the order ones.
    RD_cbch = taskRadio(u"RD_cbch"_s, u"按抄表册"_s, this);
    // Radio buttons with the same parent exclude one another, so in a common cell choosing a mode
    // would clear the chosen order.
    RD_code = taskRadio(u"RD_code"_s, u"按用户编号"_s, this);
    RD_cbch->setChecked(true);
    mode.addWide(mode.cell({RD_cbch, RD_code}, -1));
    SpeedButton6 = new QPushButton(u"全选"_s, this);
    SpeedButton6->setObjectName(u"SpeedButton6"_s);
    cmd_undo = new QPushButton(u"取销"_s, this);
    cmd_undo->setObjectName(u"cmd_undo"_s);
    // The reader box comes from the base class and is placed here because its choice decides which
    // books the grid below lists.
    mode.place(u"抄表员"_s, mode.cell({cby, SpeedButton6, cmd_undo}));
    DBGridEh2 = new DataGrid(this);
    DBGridEh2->setObjectName(u"DBGridEh2"_s);
    DBGridEh2->setDataSource(m_booksSource);
    // Only the tick is the operator's; the books are shown as they are.
    GridColumns books;
    books.tick(u"sele"_s, u"选"_s, 30);
    books.readOnly(u"bh"_s, u"册号"_s, 60);
    books.readOnly(u"name"_s, u"册名"_s, 150);
    DBGridEh2->setColumns(books);
    // Row selection and the read-only state are both off so that the tick cell can be edited; the
    // other columns are protected one by one through readOnly.
    DBGridEh2->setRowSelect(false);
    DBGridEh2->setReadOnly(false);
    DBGridEh2->setMinimumHeight(180);
    mode.addWide(DBGridEh2);
    // Two stretches are needed: this one gives the group's spare height to the book grid, the next
    // gives the panel's spare height to the group.
    stretchTaskRow(mode.layout(), DBGridEh2);
    stretchTaskRow(side.layout(), mode.groupBox());
    cbch1 = mode.make<DbLookupComboBox>(u"cbch1"_s);
    cbch2 = mode.make<DbLookupComboBox>(u"cbch2"_s);
    for (DbLookupComboBox *b : {cbch1, cbch2}) {
        b->setListDataSet(m_bookList);
        b->setKeyField(u"bh"_s);
        b->setListFields(u"bh;name"_s);
        b->setDisplayField(u"bh"_s);
        // Leaving either box is noticed in eventFilter, which then calls cbch1Exit.
        b->installEventFilter(this);
    }
    mode.place(u"抄表册：从"_s, mode.cell({cbch1, mode.label(u"到"_s), cbch2}, -1));
    code1 = mode.make<QLineEdit>(u"code1"_s);
    code2 = mode.make<QLineEdit>(u"code2"_s);
    mode.place(u"用户编号：从"_s, mode.cell({code1, mode.label(u"到"_s), code2}, -1));
    // Comes after the last row of this window so that the terminal box and the two steps end up at
    // the foot of the panel.
    finishSidePanel(side);

    // --- the counters beside 总户数, and the category
    ych = makeCounter(u"ych"_s);
    tch = makeCounter(u"tch"_s);
    tbh = makeCounter(u"tbh"_s);
    const QList<std::pair<QString, QLineEdit *>> shown{{u"应抄户"_s, ych}, {u"停抄户"_s, tch}, {u"停表户"_s, tbh}};
    for (const auto &[caption, edit] : shown) {
        addToCounterRow(new QLabel(caption, this));
        addToCounterRow(edit);
    }
    addToCounterRow(new QLabel(u"分类查询"_s, this), 16);
    lb = new QComboBox(this);
    lb->setObjectName(u"lb"_s);
    // The order must match kCategoryFilters, which applyCategory reads by this box's index.
    lb->addItems({u"全部"_s, u"应抄户"_s, u"停抄户"_s, u"停表户"_s});
    addToCounterRow(lb);

    connect(cby, &DbLookupComboBox::keyValueChanged, this, [this] { cbyPropertiesChange(); });
    // All four buttons share one handler. It looks only at RD_cbch, so a click on an order button
    // just sets the same state again.
    for (QRadioButton *r : {RDB_id, RDB_code, RD_cbch, RD_code})
        connect(r, &QRadioButton::clicked, this, [this] { RD_cbchClick(); });
    connect(SpeedButton6, &QPushButton::clicked, this, [this] { SpeedButton6Click(); });
    connect(cmd_undo, &QPushButton::clicked, this, [this] { cmd_undoClick(); });
    // activated is sent for the operator's choice and not for setCurrentIndex, so resetting the
    // box after a build does not run the filter again.
    connect(lb, &QComboBox::activated, this, [this] { lbClick(); });
}

void Tcboutfrm::FormCreate()
{
    const QDate today = Clock::today();
    cyear->setValue(today.year());
    cmonth->setCurrentIndex(today.month() - 1);
    // A configured length of 0 or less falls back to 10 characters, the width of BH in the
    // ordinary exchange file.
    const int codelen = dataform().syscscodelen();
    for (QLineEdit *bound : {code1, code2})
        bound->setMaxLength(codelen > 0 ? codelen : 10);
    m_bookList->reopen();
    reopenBooks(false);
    // Brings the range boxes in line with the mode the constructor checked, since setChecked does
    // not send clicked.
    RD_cbchClick();
    HandheldTaskWindow::FormCreate();
}

bool Tcboutfrm::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed: it goes on to the base class, so the box still handles its own
    // loss of focus.
    if (event->type() == QEvent::FocusOut && (watched == cbch1 || watched == cbch2))
        cbch1Exit();
    return HandheldTaskWindow::eventFilter(watched, event);
}

void Tcboutfrm::cbyPropertiesChange()
{
    const QString reader = readerCode();
    // No reader means all books are listed, so the filter is lifted instead of comparing with an
    // empty code.
    if (reader.isEmpty()) {
        cbch->setFiltered(false);
        return;
    }
    // The code goes in as a quoted literal: reader 07 gives the filter cby = '07'.
    cbch->setFilter(u"cby = "_s + sqlStringLiteral(reader));
    cbch->setFiltered(true);
}

void Tcboutfrm::cbch1Exit()
{
    // The first box decides, whichever of the two was left. Its book is looked up in the
    // unfiltered list, so a book of another reader is found as well. Setting or clearing cby
    // changes its key, and the connected cbyPropertiesChange then filters the tick grid.
    const QVariant first = cbch1->keyValue();
    const QVariant reader = first.isNull()
        ? QVariant()
        : m_bookList->lookup(u"bh"_s, {first}, u"cby"_s);
    if (reader.isNull() || reader.toString().trimmed().isEmpty())
        cby->clearValue();
    else
        cby->setKeyValue(reader.toString().trimmed());
}

void Tcboutfrm::RD_cbchClick()
{
    // This switches only the range boxes. The tick grid stays usable in both modes and no tick is
    // changed.
    const bool byBooks = RD_cbch->isChecked();
    cbch1->setEnabled(byBooks);
    cbch2->setEnabled(byBooks);
    code1->setEnabled(!byBooks);
    code2->setEnabled(!byBooks);
}

void Tcboutfrm::reopenBooks(bool tickAll)
{
    // After a failed read the failure is reported and the filter and ticks are left alone.
    if (!cbch->reopen()) {
        ReportFailed(u"抄表册读取失败，请检查原因！"_s, cbch->lastError(), this);
        return;
    }
    // The reader's filter goes on before the ticking, so 全选 is limited to the books of the chosen
    // reader.
    cbyPropertiesChange();
    if (!tickAll)
        return;
    // With the controls disabled the grid does not follow each step of the loop. No path leaves
    // between here and enableControls, so the two calls stay paired.
    cbch->disableControls();
    for (int row = 0; row < cbch->recordCount(); ++row) {
        // Record numbers start at 1 while the loop counts from 0. Each row has to become the
        // current one, because edit, setValue and post act on the current record.
        cbch->setRecNo(row + 1);
        cbch->edit();
        cbch->setValue(u"sele"_s, 1);
        cbch->post();
    }
    cbch->first();
    cbch->enableControls();
}

void Tcboutfrm::SpeedButton6Click()
{
    reopenBooks(true);
}

void Tcboutfrm::cmd_undoClick()
{
    reopenBooks(false);
}

// The order of the steps matters. A tick still being edited is posted before the ticks are read,
// and sending is switched off before the input checks, so a build that stops at a check or fails
// later cannot be sent. Sending comes back on at the very end.
void Tcboutfrm::cmd_runClick()
{
    Database *db = Database::current();
    // 1. The ticked books of the grid become this workstation's selection.
    cbch->post();
    // Reading by row number leaves the grid's current row where it is. An empty sele converts to 0
    // and counts as not ticked.
    QStringList books;
    for (int row = 0; row < cbch->recordCount(); ++row)
        if (cbch->valueAt(row, u"sele"_s).toInt() != 0)
            books.append(cbch->valueAt(row, u"bh"_s).toString().trimmed());
    QString error;
    // The selection is stored in both modes, even when it is empty; the check for a missing book
    // comes later. Testing db first keeps a missing connection from being dereferenced, and the
    // message then has no further detail.
    if (!db || !selectTaskBooks(*db, books, Clock::now().time().toString(u"HH:mm:ss"_s), &error)) {
        showFailure(this, u"抄表资料生成失败！"_s, error);
        return;
    }
    // 2.
    cmd_send->setEnabled(false);
    // 3.-6.
    const bool byBooks = RD_cbch->isChecked();
    if (byBooks && books.isEmpty()) {
        ShowInfo(u"请选择抄表册号！"_s, this);
        cbch1->setFocus();
        return;
    }
    // Both ends of the range are required, since the procedure compares with each of them.
    if (!byBooks && (code1->text().trimmed().isEmpty() || code2->text().trimmed().isEmpty())) {
        ShowInfo(u"请输入用户编号！"_s, this);
        code1->setFocus();
        return;
    }
    // An empty upper box takes the lower one's book: from 05 to nothing becomes 05 to 05.
    if (cbch2->keyValue().isNull())
        cbch2->setKeyValue(cbch1->keyValue());
    if (readerCode().isEmpty()) {
        ShowInfo(u"请选择抄表员！"_s, this);
        cby->setFocus();
        return;
    }
    // 7. The task rows behind the busy window.
    ProcParams params;
    // Year and month travel as text; the procedure trims and parses them, so "03" arrives as 3.
    params.set(u"year"_s, cyear->text());
    params.set(u"month"_s, cmonth->currentText());
    if (byBooks) {
        params.set(u"cbch1"_s, cbch1->keyValue().toString());
        params.set(u"cbch2"_s, cbch2->keyValue().toString());
        // With 1 the procedure takes the books stored under this workstation's key; with 2 it
        // takes the range of customer numbers.
        params.set(u"lb"_s, 1);
    } else {
        // The same two parameters carry customer numbers in this mode.
        params.set(u"cbch1"_s, code1->text().trimmed());
        params.set(u"cbch2"_s, code2->text().trimmed());
        params.set(u"lb"_s, 2);
    }
    params.set(u"pxlb"_s, RDB_id->isChecked() ? 1 : 2);
    // A category left over from the last build would otherwise hide part of the new rows from the
    // counting loop below.
    Tjmda->setFiltered(false);
    const BusyOutcome outcome = RunProcedureWithBusyWindow(Tjmda, u"N_getcbzl2"_s, params, this);
    // The operator knows about a cancelled build, so there is no message; sending stays off.
    if (outcome == BusyOutcome::Cancelled)
        return;
    // A data set that is not open counts as a failure too, because the steps below read its rows.
    if (outcome == BusyOutcome::Failed || !Tjmda->isActive()) {
        showFailure(this, u"抄表资料生成失败！"_s, Tjmda->lastError());
        return;
    }
    // 8. The counters always count the whole task.
    int toRead = 0;
    int stopped = 0;
    int suspended = 0;
    for (int row = 0; row < Tjmda->recordCount(); ++row) {
        // Trimming turns the mark ' ' into an empty string, which is the case counted as to be
        // read. The procedure gives only ' ', '3' or '4', so the three counters add up to the
        // total: of 200 rows with five '4' and three '3', 192 remain to be read.
        const QString flag = Tjmda->valueAt(row, u"post_Flag"_s).toString().trimmed();
        if (flag.isEmpty())
            ++toRead;
        else if (flag == PostFlag::ReadingStopped)
            ++stopped;
        else if (flag == PostFlag::MeterStopped)
            ++suspended;
    }
    zhs->setText(QString::number(Tjmda->recordCount()));
    ych->setText(QString::number(toRead));
    tch->setText(QString::number(stopped));
    tbh->setText(QString::number(suspended));
    // The category shown is the rows shown.
    lb->setCurrentIndex(0);
    Tjmda->first();
    // Reached only after a complete build, so the button stands for rows that are ready to send.
    cmd_send->setEnabled(true);
}

void Tcboutfrm::applyCategory()
{
    // Index 1 selects ' ', 2 selects '4' and 3 selects '3'. Index 0 gives an empty filter, and so
    // does -1, because value() answers an empty string outside the list; both show all rows.
    const QString filter = kCategoryFilters.value(lb->currentIndex());
    if (filter.isEmpty()) {
        Tjmda->setFiltered(false);
        return;
    }
    Tjmda->setFilter(filter);
    Tjmda->setFiltered(true);
}

void Tcboutfrm::lbClick()
{
    // Before the first build there are no rows to filter, so the choice has no effect yet.
    if (Tjmda->isActive())
        applyCategory();
}

void Tcboutfrm::setReportVariables()
{
    report().setVariable(u"年份"_s, cyear->text());
    report().setVariable(u"月份"_s, cmonth->currentText());
    // The printed book is the one in the first range box, not the ticked ones; with none chosen
    // there it prints empty.
    report().setVariable(u"册号"_s, cbch1->keyValue().isNull() ? QString() : cbch1->keyValue().toString());
}

void Tcboutfrm::cmd_sendClick()
{
    if (!Tjmda->isActive())
        return;
    // Every task row goes to the terminal, whatever the category shows.
    TaskFileResult written;
    // Both paths are worked out before the work starts, so the worker uses finished strings.
    // `written` is filled inside the work and read here once the busy window has returned.
    const QString templatePath = ordinaryTemplatePath();
    const QString taskPath = ordinaryTaskPath();
    const BusyOutcome busy = writeTaskRecords(ordinaryTaskRecord, [&](const QList<QVariantMap> &records,
                                                                      const std::function<bool(qint64)> &progress) {
        written = writeTaskFile(templatePath, taskPath, records, progress);
        // Anything short of a complete file answers false; the exact cause stays in `written` for
        // the messages below.
        return written.outcome == TaskFileOutcome::Written;
    });
    // 取消 may come just as the last record is written. The file is then complete although the busy
    // window reports a cancel, so the code carries on and sends it.
    if (busy == BusyOutcome::Cancelled && written.outcome != TaskFileOutcome::Written)
        return;
    // Every outcome except Written returns, so the transfer below starts only with a complete
    // file.
    switch (written.outcome) {
    case TaskFileOutcome::Cancelled:
        return;
    case TaskFileOutcome::TemplateMissing:
        ShowInfo(u"抄表机所需的抄表文件不存在！！"_s, this);
        return;
    case TaskFileOutcome::CopyFailed:
        ShowInfo(u"抄表文件复制失败！"_s, this);
        return;
    case TaskFileOutcome::OpenFailed:
        showFailure(this, u"数据下载数据失败(文件打不开)！"_s, written.detail);
        return;
    case TaskFileOutcome::RecordRefused:
        showFailure(this, u"数据下载数据失败！"_s, written.detail);
        return;
    case TaskFileOutcome::Written:
        break;
    }
    sendToTerminal(ordinaryTaskPath());
}

} // namespace tapbill
