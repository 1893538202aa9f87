/*
 * Builds the common window for sending a reading task to a terminal and carries its rows to the
 * file and the transfer. The constructor makes the widgets and an empty Tjmda, and FormCreate sets
 * the starting state. A derived window lays out the side panel, closes it with finishSidePanel and
 * fills Tjmda in its cmd_runClick. For sending, writeTaskRecords copies the rows on the interface
 * thread, then converts and writes them in the worker, after which sendToTerminal can transfer the
 * file. Grid, report and writer all work from the same Tjmda.
 */
#include "reading/handheld/handheldtaskwindow.h"

#include "core/forms/formwidgets.h"
#include "core/windows/busywork.h"
#include "customers/services/customer_lists.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tapbill {

HandheldTaskWindow::HandheldTaskWindow(const HandheldTaskSetup &setup, QWidget *parent)
    : ToolWindow(parent)
    , m_baud(setup.baud)
{
    setWindowTitle(setup.title);
    CustomerLists &lists = customerLists();
    // The shared reader list is cloned where there is one, so this window reopens a data set of
    // its own; otherwise it queries cbyk itself.
    m_readers = lists.cbyk ? lists.cbyk->clone(this) : new DataSet(u"select * from cbyk order by bh"_s, this);
    Tjmda = new DataSet(this);
    Tjmda->setObjectName(u"Tjmda"_s);
    Tjmda->setReadOnly(true);
    main_dbf->setDataSet(Tjmda);

    const ReportTools tools = addReportTools();
    SpeedButton1 = tools.preview;
    SpeedButton2 = tools.print;
    SpeedButton4 = tools.design;
    SpeedButton3 = tools.back;

    cby = new DbLookupComboBox(this);
    cby->setObjectName(u"cby"_s);
    cby->setListDataSet(m_readers);
    cby->setKeyField(u"bh"_s);
    cby->setListFields(u"name"_s);
    cby->setMinimumWidth(140);
    terminal = makeTerminalSettingsBox(this, setup.baud);
    cmd_run = new QPushButton(setup.runText, this);
    cmd_run->setObjectName(u"cmd_run"_s);
    cmd_send = new QPushButton(u"数据发送到抄表机"_s, this);
    cmd_send->setObjectName(u"cmd_send"_s);
    for (QPushButton *b : {cmd_run, cmd_send})
        b->setMinimumHeight(30);

    // The stretch added below has to stay the last item of this row, because addToCounterRow
    // counts back from the end to find its place.
    m_counters = new QHBoxLayout;
    zhs = makeCounter(u"zhs"_s);
    m_counters->addWidget(new QLabel(u"总户数"_s, this));
    m_counters->addWidget(zhs);
    m_counters->addStretch();
    mainArea()->addLayout(m_counters);
    addMainGrid(setup.columns);
    DBGridEh1->setColumnDisplayFormat(u"cbrq"_s, u"yyyy-mm-dd"_s);
    addStatusBar();

    // The lambdas call the virtual methods at the time of the click, so the derived window's
    // versions run although the connection is made in the base constructor.
    connect(cmd_run, &QPushButton::clicked, this, [this] { cmd_runClick(); });
    connect(cmd_send, &QPushButton::clicked, this, [this] { cmd_sendClick(); });
    resize(setup.size);
}

void HandheldTaskWindow::finishSidePanel(FormBuilder &side)
{
    // The box and both buttons exist since the constructor and are only placed here, so a derived
    // window calls this after placing its own rows.
    side.addWide(terminal.group);
    side.addWide(side.cell({cmd_run, cmd_send}, -1));
}

void HandheldTaskWindow::addToCounterRow(QWidget *widget, int spaceBefore)
{
    // Before the closing stretch.
    if (spaceBefore > 0)
        m_counters->insertSpacing(m_counters->count() - 1, spaceBefore);
    // The count is read again because a spacing may just have been added. With label, counter and
    // stretch it is 3: a spacing goes in at 2, the count becomes 4 and the widget goes in at 3,
    // behind the spacing and before the stretch.
    m_counters->insertWidget(m_counters->count() - 1, widget);
}

QLineEdit *HandheldTaskWindow::makeCounter(const QString &name)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(name);
    e->setReadOnly(true);
    // Room for a whole office's count even where the window is no wider than its layout needs.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(u"000000"_s) + 12);
    e->setMaximumWidth(80);
    e->setAlignment(Qt::AlignRight);
    return e;
}

void HandheldTaskWindow::FormCreate()
{
    // Set before the base FormCreate runs at the end, so that it already finds the right code.
    RightCode = u"D020"_s;
    cb_port->setCurrentText(u"COM1"_s);
    cb_baud->setCurrentText(m_baud);
    // Stays off until a derived window's build succeeds and turns it on.
    cmd_send->setEnabled(false);
    m_readers->reopen();
    cby->clearValue();
    ToolWindow::FormCreate();
}

QString HandheldTaskWindow::readerCode() const
{
    // An empty string stands for no reader chosen, so callers need to test only isEmpty.
    const QVariant key = cby->keyValue();
    return key.isNull() ? QString() : key.toString().trimmed();
}

bool HandheldTaskWindow::prepareReport()
{
    if (!report().loadTemplate(u"cbmx.apt"_s)) {
        showError(this, report().errorString());
        return false;
    }
    setReportVariables();
    report().setDataSet(Tjmda);
    // Without a build the answer is false with no message, unlike the template failure above,
    // which is shown to the operator.
    return Tjmda->isActive();
}

BusyOutcome HandheldTaskWindow::writeTaskRecords(
    const TaskRecord &record,
    const std::function<bool(const QList<QVariantMap> &, const std::function<bool(qint64)> &)> &write)
{
    // The rows are taken whole here, on the interface thread; the worker touches no data set.
    const bool filtered = Tjmda->isFiltered();
    // With the filter on, the loop would copy just the category on view. It is put back below only
    // if it was on before.
    Tjmda->setFiltered(false);
    const QStringList names = Tjmda->fieldNames();
    QList<QVariantList> rows;
    rows.reserve(Tjmda->recordCount());
    for (int row = 0; row < Tjmda->recordCount(); ++row) {
        QVariantList values;
        values.reserve(names.size());
        for (int f = 0; f < names.size(); ++f)
            values.append(Tjmda->valueAt(row, f));
        rows.append(std::move(values));
    }
    if (filtered)
        Tjmda->setFiltered(true);
    const QString reader = readerCode();
    // The work captures rows, names, reader and both functions by reference, so this call must not
    // return before the work has ended.
    return RunFileWorkWithBusyWindow(
        [&](FileWorkControl &control) {
            QList<QVariantMap> records;
            records.reserve(rows.size());
            for (const QVariantList &row : rows) {
                QVariantMap values;
                // The second bound keeps the index inside a row that has fewer values than there
                // are names.
                for (int f = 0; f < names.size() && f < row.size(); ++f)
                    values.insert(names.at(f), row.at(f));
                records.append(record(values, reader));
            }
            // This callback is how 取消 reaches the writer: it reports the count and answers false
            // once a stop was requested. A `write` that seldom calls it is slow to stop.
            return write(records, [&control](qint64 done) {
                control.setDone(done);
                return !control.stopRequested();
            });
        },
        this, u"正在写抄表文件"_s, u"已写入 %1 条"_s);
}

void HandheldTaskWindow::sendToTerminal(const QString &path)
{
    runTerminalTransfer(this, StatusBar1, TransferDirection::Send, path, terminal);
}

} // namespace tapbill
