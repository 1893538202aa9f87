/*
 * Two windows that generate a month's bill rows or remove them again through the procedures
 * crea_cb and deledb. The shared base makes the year and month boxes and the exit button, while
 * each derived constructor lays them out beside its own controls. A click puts its questions to
 * the database first, then asks the operator, and lets runProcedure start the procedure. The
 * procedures repeat the same checks themselves, since another workstation may change the month
 * between the question and the run.
 */
#include "reading/monthcycle/monthcyclewindows.h"

#include "core/helpers/formhelpers.h"
#include "core/settings/systemini.h"
#include "core/windows/busyopen.h"
#include "core/windows/windowregistry.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/widgets/messages.h"
#include "reading/monthcycle/monthcycle_procedures.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

// --- MonthCycleWindow

MonthCycleWindow::MonthCycleWindow(QWidget *parent)
    : ToolWindow(parent)
{
    QVBoxLayout *root = rootLayout();
    root->setContentsMargins(18, 14, 18, 10);
    m_boxes = new QGridLayout;
    m_boxes->setHorizontalSpacing(8);
    root->addLayout(m_boxes);
    cyear = new QSpinBox(this);
    cyear->setObjectName(u"cyear"_s);
    cyear->setRange(1999, 2050);
    cmonth = new QComboBox(this);
    cmonth->setObjectName(u"cmonth"_s);
    for (int m = 1; m <= 12; ++m)
        cmonth->addItem(QString::number(m), m);
    root->addSpacing(8);
    m_buttons = addCommandRow({});
    cmd_exit = new QPushButton(u"退出"_s, this);
    cmd_exit->setObjectName(u"cmd_exit"_s);
    bindClose(cmd_exit);
}

void MonthCycleWindow::FormCreate()
{
    ToolWindow::FormCreate();
    const QDate today = Clock::today();
    cyear->setValue(today.year());
    cmonth->setCurrentIndex(today.month() - 1);
}

int MonthCycleWindow::year() const
{
    return cyear->value();
}

// The first item is January, so index 2 gives 3. With nothing selected the index is -1 and the
// result 0, which the procedures refuse as outside 1 to 12.
int MonthCycleWindow::month() const
{
    return cmonth->currentIndex() + 1;
}

bool MonthCycleWindow::runProcedure(const QString &name, const QVariantMap &params, const QString &failed)
{
    QString error;
    // No data set is passed because these procedures return no rows, so the error text comes back
    // through the last argument. Opened here just means the run completed.
    const BusyOutcome outcome = RunProcedureWithBusyWindow(nullptr, name, ProcParams(params), this, nullptr, &error);
    if (outcome == BusyOutcome::Failed)
        ReportFailed(failed, error, this);
    return outcome == BusyOutcome::Opened;
}

// --- Tcreadbfrm

Tcreadbfrm::Tcreadbfrm(QWidget *parent)
    : MonthCycleWindow(parent)
{
    setWindowTitle(u"生成抄表数据"_s);
    cbrq = new QDateEdit(this);
    cbrq->setObjectName(u"cbrq"_s);
    cbrq->setDisplayFormat(u"yyyy-MM-dd"_s);
    cbrq->setCalendarPopup(true);
    m_boxes->addWidget(new QLabel(u"生成日期"_s, this), 0, 0);
    // Spans three columns, so the date reaches across the year, the month label and the month
    // below it.
    m_boxes->addWidget(cbrq, 0, 1, 1, 3);
    m_boxes->addWidget(new QLabel(u"所属年份"_s, this), 1, 0);
    m_boxes->addWidget(cyear, 1, 1);
    m_boxes->addWidget(new QLabel(u"月份"_s, this), 1, 2);
    m_boxes->addWidget(cmonth, 1, 3);
    cmd_run = new QPushButton(u"生成资料"_s, this);
    cmd_run->setObjectName(u"cmd_run"_s);
    cmd_default = new QPushButton(u"设为默认月份"_s, this);
    cmd_default->setObjectName(u"cmd_default"_s);
    m_buttons->addWidget(cmd_run);
    m_buttons->addWidget(cmd_default);
    m_buttons->addWidget(cmd_exit);
    connect(cmd_run, &QPushButton::clicked, this, [this] { cmd_runClick(); });
    resize(360, 150);
}

void Tcreadbfrm::FormCreate()
{
    MonthCycleWindow::FormCreate();
    cbrq->setDate(Clock::today());
}

void Tcreadbfrm::cmd_runClick()
{
    Database *db = Database::current();
    if (!db) {
        ReportError(u"数据库没有连接"_s, this);
        return;
    }
    bool generated = false;
    QString error;
    // A false answer means the query failed and generated tells nothing; whether the month exists
    // is read from generated after this.
    if (!monthGenerated(*db, year(), month(), &generated, &error)) {
        ReportFailed(u"不能读取此月份的抄表资料！"_s, error, this);
        return;
    }
    if (generated) {
        ShowInfo(u"此月份资料已存在！"_s, this);
        return;
    }
    if (!askYesNo(this, u"是否生成此月份的抄表资料，确认吗？"_s))
        return;
    // The parameter names have to match those registered for crea_cb; Mcbrq becomes the date in
    // the register row.
    if (runProcedure(u"crea_cb"_s, {{u"Mcbrq"_s, cbrq->date()},
                                    {u"cyear"_s, year()},
                                    {u"cmonth"_s, month()},
                                    {u"jbr"_s, OperatorCode}},
                     u"此月份的抄表资料没有生成！"_s))
        ShowInfo(u"资料生成完毕！"_s, this);
}

// --- Tdeledbfrm

Tdeledbfrm::Tdeledbfrm(QWidget *parent)
    : MonthCycleWindow(parent)
{
    setWindowTitle(u"删除抄表数据"_s);
    m_boxes->addWidget(new QLabel(u"所属年份"_s, this), 0, 0);
    m_boxes->addWidget(cyear, 0, 1);
    m_boxes->addWidget(new QLabel(u"月份"_s, this), 0, 2);
    m_boxes->addWidget(cmonth, 0, 3);
    cmd_delete = new QPushButton(u"删除资料"_s, this);
    cmd_delete->setObjectName(u"cmd_delete"_s);
    m_buttons->addWidget(cmd_delete);
    m_buttons->addWidget(cmd_exit);
    connect(cmd_delete, &QPushButton::clicked, this, [this] { cmd_deleteClick(); });
    resize(340, 120);
}

void Tdeledbfrm::cmd_deleteClick()
{
    Database *db = Database::current();
    if (!db) {
        ReportError(u"数据库没有连接"_s, this);
        return;
    }
    int read = 0;
    bool generated = false;
    QString error;
    // Short-circuit: the register is asked only when no row has been read, so generated stays
    // false when, say, read is 3. That is why read is tested before generated below; the other way
    // round would report such a month as missing.
    if (!readGeneratedRows(*db, year(), month(), &read, &error)
        || (read == 0 && !monthGenerated(*db, year(), month(), &generated, &error))) {
        ReportFailed(u"不能读取此月份的抄表资料！"_s, error, this);
        return;
    }
    if (read > 0) {
        ShowInfo(u"此月份已抄表，不能删除抄表资料！"_s, this);
        return;
    }
    if (!generated) {
        ShowInfo(u"无此月份资料的抄表资料！"_s, this);
        return;
    }
    if (!askYesNo(this, u"是否删除此月份的抄表资料，确认吗？"_s))
        return;
    // A reading saved since the question makes deledb refuse; runProcedure then shows the refusal
    // and the success message is left out.
    if (runProcedure(u"deledb"_s, {{u"year"_s, year()}, {u"month"_s, month()}}, u"此月份的抄表资料没有删除！"_s))
        ShowInfo(u"资料删除完毕！"_s, this);
}

} // namespace tapbill
