/*
 * Fetches the terminal's file and shows it on the first click, then stages and records its
 * readings on the second. Three members carry the state between the clicks: m_table holds the
 * file, m_records the raw values to upload and Tcb the display copy for the grid. A new fetch
 * drops all three first, and sending is enabled only once a fetch has gone through completely. The
 * reading and the upload run behind busy windows and hand their results back through captured
 * locals.
 */
#include "reading/largeexchange/largemeterupload.h"

#include "core/forms/formwidgets.h"
#include "core/helpers/formhelpers.h"
#include "core/windows/busyopen.h"
#include "core/windows/busywork.h"
#include "core/windows/windowregistry.h"
#include "customers/services/customer_lists.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messages.h"
#include "reading/handheld/leftoutlist.h"
#include "reading/handheld/rules/exchange_rules.h"
#include "reading/largeexchange/largeexchange_service.h"
#include "reading/largeexchange/rules/largeexchange_rules.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tapbill {

Tdbcbinfrm::Tdbcbinfrm(QWidget *parent)
    : ToolWindow(parent)
{
    setWindowTitle(u"大表抄表结果上传到电脑"_s);
    CustomerLists &lists = customerLists();
    m_readers = lists.cbyk ? lists.cbyk->clone(this) : new DataSet(u"select * from cbyk order by bh"_s, this);
    Tcb = new DataSet(this);
    Tcb->setObjectName(u"Tcb"_s);
    // The rows are a worked-out copy: an edit in the grid would reach neither the file nor
    // m_records, from which the upload is made.
    Tcb->setReadOnly(true);
    main_dbf->setDataSet(Tcb);

    SpeedButton3 = addToolButton(u"SpeedButton3"_s, u"返回(&H)"_s, ImgReturn);

    // The terminal and the two steps on the left, the fetched records beside them.
    FormBuilder side = sidePanel();
    terminal = makeTerminalSettingsBox(this, u"38400"_s);
    side.addWide(terminal.group);
    cmd_run = side.make<QPushButton>(u"cmd_run"_s);
    cmd_run->setText(u"取抄表机数据"_s);
    cmd_send = side.make<QPushButton>(u"cmd_send"_s);
    cmd_send->setText(u"数据上传服务器"_s);
    for (QPushButton *b : {cmd_run, cmd_send}) {
        b->setMinimumSize(130, 30);
        side.addWide(b);
    }
    side.addStretch();

    // The names are those of the file's fields, from which Tcb takes its columns. BJ and SYXD show
    // what shownFetchedRecord() worked out, not what the terminal wrote.
    addMainGrid({
        GridColumn(u"BH"_s, u"用户编号"_s, 80),
        GridColumn(u"ZBXH"_s, u"抄表序号"_s, 80),
        GridColumn(u"HM"_s, u"用户名称"_s, 160),
        GridColumn(u"DZ"_s, u"地址"_s, 200),
        GridColumn(u"RQ"_s, u"抄表日期"_s, 84),
        GridColumn(u"SYXZDS"_s, u"上期行度"_s, 70),
        GridColumn(u"BYXZDS"_s, u"本月行度"_s, 70),
        GridColumn(u"SYXD"_s, u"实用水量"_s, 70),
        GridColumn(u"BJ"_s, u"备注"_s, 120),
    });
    DBGridEh1->setColumnDisplayFormat(u"RQ"_s, u"yyyy-mm-dd"_s);
    DBGridEh1->setRowSelect(true);
    addStatusBar();

    connect(cmd_run, &QPushButton::clicked, this, [this] { cmd_runClick(); });
    connect(cmd_send, &QPushButton::clicked, this, [this] { cmd_sendClick(); });
    bindClose(SpeedButton3);
    resize(1000, 640);
}

Tdbcbinfrm::~Tdbcbinfrm() = default;

void Tdbcbinfrm::FormCreate()
{
    RightCode = u"D030"_s;
    // cb_port and cb_baud are references to the members of terminal, so these lines set the very
    // boxes that are handed to the transfer.
    cb_port->setCurrentText(u"COM1"_s);
    cb_baud->setCurrentText(u"38400"_s);
    cmd_send->setEnabled(false);
    m_readers->reopen();
    ToolWindow::FormCreate();
}

void Tdbcbinfrm::cmd_runClick()
{
    // 1. The file is let go before the terminal's copy replaces it.
    cmd_send->setEnabled(false);
    // The old rows go before the transfer starts, so a failed one leaves an empty grid rather than
    // rows that no longer match the file on disk.
    Tcb->close();
    m_table.close();
    m_records.clear();
    // 2. An old file is replaced whole by the transfer, not deleted first.
    const QString path = fetchedTablePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (runTerminalTransfer(this, StatusBar1, TransferDirection::Receive, path, terminal) != TransferCode::Ok)
        return;
    // 3.-4. The file read off the interface thread; notes and volumes are worked out for the display
    // only. The file stays held while the window works with it.
    FetchedLargeMeterFile fetched;
    // Tells a table that could not be opened from one that opened but could not be read; the two
    // are reported differently below.
    bool opened = false;
    QString error;
    const BusyOutcome read = RunFileWorkWithBusyWindow(
        [&](FileWorkControl &control) {
            opened = m_table.open(path, DbfTable::Mode::Exclusive);
            if (!opened) {
                error = m_table.errorText();
                return false;
            }
            // Called before every 500th record. Answering false makes the reader give up and
            // return false itself.
            return readFetchedLargeMeterFile(m_table, &fetched, &error, [&control](qint64 done) {
                control.setDone(done);
                return !control.stopRequested();
            });
        },
        this, u"正在读取抄表数据"_s, u"已读取 %1 条"_s);
    // The table may still be open at this point; the next fetch closes it before the transfer.
    if (read == BusyOutcome::Cancelled)
        return;
    if (read != BusyOutcome::Opened) {
        if (opened)
            ReportFailed(u"读抄表数据失败！"_s, error, this);
        else
            showFailure(this, u"读抄表数据失败！"_s, error);
        return;
    }
    // The raw records are kept before the grid is filled. If openResult() fails, sending stays
    // disabled, so they are not uploaded unseen.
    m_records = std::move(fetched.records);
    if (!Tcb->openResult(fetched.shown)) {
        ReportFailed(u"读抄表数据失败！"_s, Tcb->lastError(), this);
        return;
    }
    // 5.
    Tcb->first();
    cmd_send->setEnabled(true);
}

void Tdbcbinfrm::cmd_sendClick()
{
    // 1.-4. Staged and recorded off the interface thread.
    LargeUploadOutcome outcome;
    bool ran = false;
    QString error;
    // The work uses its own copy instead of a member of the window. QList shares its data, so the
    // copy costs little.
    const QList<QVariantMap> records = m_records;
    const BusyOutcome busy = RunWorkWithBusyWindow(
        [&](Database &db, QString *) {
            // The callback answers true even when the upload failed, because the step in outcome
            // says more than a bool could. ran tells whether the callback was reached at all.
            outcome = uploadLargeMeterReadings(db, records);
            ran = true;
            return true;
        },
        this, &error, u"正在上传抄表数据"_s);
    // A cancel that came too late to prevent the recording is passed over: the refused rows still
    // have to be shown.
    if (busy == BusyOutcome::Cancelled && !(ran && outcome.step == LargeUploadStep::Recorded))
        return;
    // ran has to be tested too, since an untouched outcome already reads Recorded. Without a run
    // the reason is the busy window's own error.
    if (!ran || outcome.step == LargeUploadStep::SaveFailed) {
        showFailure(this, u"处理数据失败(保存)！"_s, ran ? outcome.detail : error);
        return;
    }
    if (outcome.step == LargeUploadStep::RecordFailed) {
        showFailure(this, u"处理数据失败(更新)！"_s, outcome.detail);
        return;
    }
    // 5. Success says nothing, unless some rows were not recorded: those are listed whole.
    QList<LeftOutRow> refused;
    // Each row is (code, reason); value() gives an empty entry where a row is too short, instead
    // of failing as at() would.
    for (const QVariantList &row : std::as_const(outcome.refused.rows))
        refused.append({row.value(0).toString().trimmed(), row.value(1).toString()});
    // The list of an earlier upload is closed so that two lists are not open side by side. The
    // QPointer turns null by itself when the list has been destroyed.
    if (refusedList)
        refusedList->close();
    refusedList = showLeftOutList(this, u"以下抄表数据未保存"_s, refused);
}

} // namespace tapbill
