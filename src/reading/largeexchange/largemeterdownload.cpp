/*
 * Loads the large meters' task, writes it into the prepared file and passes that file to a
 * terminal. The dataset Tjmda, the grid and the transfer come from the base window; this class
 * supplies the setup, the procedure and the record format. The work takes two clicks: the first
 * fills Tjmda and enables sending, the second turns those rows into the file.
 */
#include "reading/largeexchange/largemeterdownload.h"

#include "core/helpers/formhelpers.h"
#include "core/windows/busyopen.h"
#include "platform/data/dataset.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"
#include "reading/handheld/rules/exchange_rules.h"
#include "reading/largeexchange/largeexchange_service.h"
#include "reading/largeexchange/rules/largeexchange_rules.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// A free function because the base constructor needs the setup before this window's own part
// exists. The first name in each GridColumn is a column of the task rows.
HandheldTaskSetup largeMeterTaskSetup()
{
    return {u"大表抄表任务下载到抄表机"_s,
            u"38400"_s,
            u"生成大表抄表数据"_s,
            {
                GridColumn(u"code"_s, u"用户编号"_s, 80),
                GridColumn(u"zbxh"_s, u"抄表序号"_s, 80),
                GridColumn(u"hm"_s, u"户名"_s, 140),
                GridColumn(u"dz"_s, u"地址"_s, 180),
                GridColumn(u"cbrq"_s, u"抄表日期"_s, 84),
                GridColumn(u"syxzds"_s, u"上期行度"_s, 70),
                GridColumn(u"byxzds"_s, u"本期行度"_s, 70),
                GridColumn(u"sysl"_s, u"上期水量"_s, 70),
                GridColumn(u"yhlb"_s, u"用水性质"_s, 90),
                GridColumn(u"sbxh"_s, u"口径"_s, 50),
                GridColumn(u"bj"_s, u"备注"_s, 160),
            },
            QSize(1100, 680)};
}

} // namespace

Tdbcboutfrm::Tdbcboutfrm(QWidget *parent)
    : HandheldTaskWindow(largeMeterTaskSetup(), parent)
{
    FormBuilder side = sidePanel();
    FormBuilder reader = side.group(u"GroupBox_cby"_s, u"抄表员"_s);
    reader.addWide(cby);
    finishSidePanel(side);
    side.addStretch();
    DBGridEh1->setRowSelect(true);
}

void Tdbcboutfrm::cmd_runClick()
{
    // Switched off first, so that a cancelled or failed run leaves sending disabled; only a
    // complete result turns it on again.
    cmd_send->setEnabled(false);
    const BusyOutcome outcome = RunProcedureWithBusyWindow(Tjmda, u"N_getdbcbzl"_s, ProcParams(), this);
    if (outcome == BusyOutcome::Cancelled)
        return;
    if (outcome == BusyOutcome::Failed || !Tjmda->isActive()) {
        ReportFailed(u"大表抄表资料生成失败！"_s, Tjmda->lastError(), this);
        return;
    }
    zhs->setText(QString::number(Tjmda->recordCount()));
    Tjmda->first();
    cmd_send->setEnabled(true);
}

void Tdbcboutfrm::cmd_sendClick()
{
    const QString reader = readerCode();
    if (reader.isEmpty()) {
        ShowInfo(u"请选择抄表员！"_s, this);
        cby->setFocus();
        return;
    }
    if (!Tjmda->isActive())
        return;
    // The records made and the file written off the interface thread, behind the busy window.
    const QString path = largeMeterTaskPath();
    LargeTaskFileResult written;
    // The callback can answer the busy window only with success or not, so the finer outcome is
    // kept in the captured variable for the switch below.
    const BusyOutcome busy = writeTaskRecords(largeMeterTaskRecord, [&](const QList<QVariantMap> &records,
                                                                        const std::function<bool(qint64)> &progress) {
        written = writeLargeMeterTaskFile(path, records, progress);
        return written.outcome == LargeTaskFileOutcome::Written;
    });
    // A stop asked for after the file was emptied no longer interrupts the filling. Written
    // therefore outweighs Cancelled, and the finished file is still sent.
    if (busy == BusyOutcome::Cancelled && written.outcome != LargeTaskFileOutcome::Written)
        return;
    switch (written.outcome) {
    case LargeTaskFileOutcome::Cancelled:
        return;
    case LargeTaskFileOutcome::OpenFailed:
        ShowInfo(u"数据下载到DBF文件失败！"_s, this);
        return;
    // Both come with a reason, such as the field a value does not fit, which is shown along with
    // the message.
    case LargeTaskFileOutcome::PackFailed:
    case LargeTaskFileOutcome::RecordRefused:
        showFailure(this, u"数据下载到DBF文件失败！"_s, written.detail);
        return;
    case LargeTaskFileOutcome::Written:
        break;
    }
    sendToTerminal(largeMeterTaskPath());
}

} // namespace tapbill
