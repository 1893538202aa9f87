/*
 * Reports on tiered water bills in cb, those with jtbj = 1. The first form lists one month's bills
 * that reached the second tier: acceptCriteria vets the month, statement() builds the query with
 * bound values, and FormCreate has already declared the fields that query returns. Its button
 * leads to the basic-consumption switch, with a question before anything is written. The second
 * form is a small window that adds up the tier volumes over a range of months within one year and
 * writes them into read-only boxes, all in a single click handler.
 */
#include "reports/analysis/tierreports.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/windows/busyopen.h"
#include "core/windows/windowregistry.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/dialect.h"
#include "platform/data/money.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"
#include "reports/analysis/basic_consumption_service.h"
#include "reports/received/received_procedures.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tapbill {

// ---------------------------------------------------------------- 每月超标水用户明细表

Tjtcbmxfrm::Tjtcbmxfrm(QWidget *parent)
    : TCustomerAnalysisForm(u"每月超标水用户明细表"_s, u"cbzl"_s, u"jtcbmx.apt"_s, parent)
{
}

void Tjtcbmxfrm::addCriteria(FormBuilder &b)
{
    {
        FormBuilder g = b.group(u"GroupBox_month"_s, u"统计月份"_s, 1);
        Cyear = makeYearBox(g, u"Cyear"_s, u"年份"_s);
        Cmonth = makeMonthBox(g, u"Cmonth"_s, u"月份"_s);
    }
    addCustomerCriteria(b);
    f_qs = b.add<QDoubleSpinBox>(u"f_qs"_s, u"用水天数"_s);
    // No decimals, so the later conversion to qint64 is exact, and the lower bound of 0 doubles as
    // the setting that leaves the day filter out.
    f_qs->setDecimals(0);
    f_qs->setRange(0, 10000000000.0);
    Button1 = new QPushButton(u"启动最低消费"_s);
    Button1->setObjectName(u"Button1"_s);
    b.placeWhole(Button1);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void Tjtcbmxfrm::FormCreate()
{
    TCustomerAnalysisForm::FormCreate();
    CustomerLists &c = customerLists();
    // The tier schemes the 类别 column reads, opened here so it never stays empty.
    DataSet *schemes = ownList(u"jtlb"_s, c.jtlb);

    const QList<QPair<QString, QString>> titles{
        {u"code"_s, u"用户编号"_s},  {u"hm"_s, u"户名"_s},         {u"syxzds"_s, u"上月行度"_s},
        {u"byxzds"_s, u"本月行度"_s}, {u"sysl"_s, u"计费度数"_s},   {u"jtbh"_s, u"阶梯类别"_s},
        {u"rs"_s, u"用水人数"_s},    {u"j1sl"_s, u"一级水量"_s},   {u"j2sl"_s, u"二级水量"_s},
        {u"j3sl"_s, u"三级水量"_s},  {u"j1bl"_s, u"一级倍数"_s},   {u"j2bl"_s, u"二级倍数"_s},
        {u"j3bl"_s, u"三级倍数"_s},  {u"scbrq"_s, u"上抄日期"_s},  {u"cbrq"_s, u"本抄日期"_s},
        {u"cbsl"_s, u"超标水量"_s},  {u"cbje"_s, u"超标金额"_s},   {u"ysts"_s, u"用水天数"_s}};
    // Declares more fields than the grid shows; the tier volumes and multiples, the head count and
    // jtbh get no column below. Names here must match the column names and aliases in statement().
    for (const auto &[field, title] : titles)
        result->declareField(field)->setDisplayLabel(title);
    for (const QString &f : {u"j1sl"_s, u"j2sl"_s, u"j3sl"_s, u"cbsl"_s})
        result->declareField(f)->setDisplayFormat(u"0.00"_s);
    for (const QString &f : {u"syxzds"_s, u"byxzds"_s, u"sysl"_s, u"rs"_s})
        result->declareField(f)->setDisplayFormat(u"0"_s);
    // A sum computed by the database: the same exact type on both.
    result->declareField(u"cbsl"_s)->setDataType(FieldType::Money);
    // The amount arrives already rounded to the dime, so one decimal shows all of it: 1230 fen /
    // 100.0 is 12.3.
    Field *amount = result->declareField(u"cbje"_s);
    amount->setDataType(FieldType::Money);
    amount->setDisplayFormat(u"0.0"_s);
    // jtname is not a column of the query. It is found by matching the bill's jtbh against bh in
    // the schemes, so jtbh must stay in the SELECT even though the grid shows only the name.
    result->addLookupField(u"jtname"_s, u"jtbh"_s, schemes, u"bh"_s, u"name"_s)->setDisplayLabel(u"类别"_s);

    GridColumns columns;
    for (const QString &f : {u"code"_s, u"hm"_s, u"syxzds"_s, u"byxzds"_s, u"sysl"_s, u"jtname"_s, u"scbrq"_s,
                             u"cbrq"_s, u"ysts"_s, u"cbsl"_s, u"cbje"_s}) {
        // jtname is missing from titles, so its heading is set first and the search leaves it
        // alone; every other field takes the heading declared above, which keeps grid and field
        // labels the same.
        QString title = f == u"jtname"_s ? u"类别"_s : QString();
        for (const auto &[field, t] : titles)
            if (field == f)
                title = t;
        const bool day = f == u"scbrq"_s || f == u"cbrq"_s;
        columns.add(f, title, f == u"hm"_s ? 170 : 85, day ? u"yyyy-MM-dd"_s : QString());
    }
    grid()->setColumns(columns);
    grid()->setFrozenColumns(2);
}

bool Tjtcbmxfrm::acceptCriteria()
{
    fillCodes();
    // The month box can hold text that is no month. Stopping here keeps statement() from running
    // with its fallback month of 0.
    if (!monthOf(Cmonth)) {
        ShowInfo(u"月份输入有误！"_s, this);
        Cmonth->setFocus();
        return false;
    }
    return true;
}

bool Tjtcbmxfrm::statement(QString &sql, QVariantMap &params)
{
    Database *db = Database::current();
    if (!db)
        return false;
    // The days between the previous and this reading date, by calendar date; Null when either is missing.
    const QString days = db->dialect().daysBetween(u"b.scbrq"_s, u"b.cbrq"_s);
    // The bill's fields the list shows and its template prints (a month's over-limit bills are few among
    // many, and reading every column of each cost more than finding them), then the over-limit amount
    // rounded half away from zero to the dime on its exact value, in fen.
    sql = u"SELECT b.code, b.hm, b.syxzds, b.byxzds, b.sysl, b.jtbh, b.rs, b.j1sl, b.j2sl, b.j3sl, b.j1bl, "
          u"b.j2bl, b.j3bl, b.scbrq, b.cbrq, ("_s + receivedmeasures::overLimitFenExpression() + u") / 100.0 AS cbje, "
        + u"COALESCE(b.j2sl, 0) + COALESCE(b.j3sl, 0) AS cbsl, "_s + days + u" AS ysts FROM cb b "
        + u"WHERE b.jtbj = 1 AND b.j2sl > 0 AND b.cyear = :cyear AND b.cmonth = :cmonth"_s;
    // The customer conditions are appended to a WHERE clause that already exists and add their own
    // values to params, so params must be filled before that call and not reassigned after it. The
    // b. prefix ties their columns to the alias of cb.
    params = {{u"cyear"_s, Cyear->value()}, {u"cmonth"_s, monthOf(Cmonth).value_or(0)}};
    appendCustomerConditions(sql, params, u"b."_s);
    const qint64 least = qint64(f_qs->value());
    // With 0 the condition is omitted, not written as >= 0, because a comparison with Null is
    // never true and would drop bills lacking a reading date. With 30, a bill read on 1 March and
    // 5 April (35 days) stays, one read on 1 and 29 March (28 days) goes, and one without a date
    // goes too.
    if (least != 0) {
        sql += u" AND "_s + days + u" >= :f_qs"_s;
        params.insert(u"f_qs"_s, least);
    }
    // Printed in this order.
    sql += u" ORDER BY "_s + db->dialect().orderByNullsLowest({u"b.code"_s, u"b.cbrq"_s});
    return true;
}

QList<QPair<QString, QVariant>> Tjtcbmxfrm::criteriaVariables()
{
    return QList<QPair<QString, QVariant>>{{u"统计年份"_s, Cyear->text()}, {u"统计月份"_s, Cmonth->currentText()}}
        + customerVariables();
}

// Reads the state first so that the question is asked only when there is something to switch. The
// service checks again in its transaction, since the row may have appeared while the question was
// open; that case comes back as AlreadyOn and passes without a message.
void Tjtcbmxfrm::Button1Click()
{
    Database *db = Database::current();
    if (!db)
        return;
    bool on = false;
    QString error;
    if (!basicConsumptionOn(*db, &on, &error)) {
        ReportFailed(u"数据读取失败，请检查原因！"_s, error, this);
        return;
    }
    if (on)
        return; // switched on already: nothing changes and nothing is said
    if (!askYesNo(this, u"启动最低消费将清除所有用户的最低消费标志，确认吗？"_s))
        return;
    const BasicConsumptionSwitch r = switchOnBasicConsumption(*db);
    if (r.outcome == BasicConsumptionSwitch::Outcome::Failed) {
        ReportFailed(u"启动最低消费失败！"_s, r.error, this);
    } else if (r.outcome == BasicConsumptionSwitch::Outcome::Switched) {
        ShowInfo(u"基本消费启动完毕！"_s, this);
    }
    // Reached after every outcome of the switch, failure included, so the shared syscs1 data set
    // is read afresh even when the row came from elsewhere.
    ReopenDataSet(dataform().syscs1);
}

// ---------------------------------------------------------------- 阶梯用水量统计

Tjtystjfrm::Tjtystjfrm(QWidget *parent)
    : ToolWindow(parent)
{
    setWindowTitle(u"阶梯用水量统计"_s);
    // A small window of its own outside the MDI area, whose title bar offers only closing.
    setProperty("tapbillOwnWindow", true);
    // CustomizeWindowHint turns off the default title bar buttons, so just the ones listed here
    // remain and there is no minimise or maximise.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::CustomizeWindowHint);
    TJ = new DataSet(this);
    TJ->setObjectName(u"TJ"_s);
    TJ->setReadOnly(true);
}

void Tjtystjfrm::FormCreate()
{
    QVBoxLayout *outer = rootLayout();
    outer->setContentsMargins(9, 9, 9, 9);
    outer->setSpacing(6);
    auto *panel = new QWidget(this);
    outer->addWidget(panel);
    FormBuilder b(panel, nullptr, 1);
    b.setLabelPrefix(u"lbl_"_s);
    cyear = TAnalysisForm::makeYearBox(b, u"cyear"_s, u"年份"_s);
    cmonth1 = TAnalysisForm::makeMonthBox(b, u"cmonth1"_s, u"从"_s);
    // Only the first month gets a starting value here. The boxes accept typed text, so
    // cmd_saveClick has to check both again.
    cmonth1->setEditText(u"1"_s);
    cmonth2 = TAnalysisForm::makeMonthBox(b, u"cmonth2"_s, u"到"_s);
    j1sl = b.add<QLineEdit>(u"j1sl"_s, u"一级水量"_s);
    j2sl = b.add<QLineEdit>(u"j2sl"_s, u"二级水量"_s);
    j3sl = b.add<QLineEdit>(u"j3sl"_s, u"三级水量"_s);
    for (QLineEdit *e : {j1sl, j2sl, j3sl})
        e->setReadOnly(true);
    cmd_save = new QPushButton(u"统计"_s, this);
    cmd_save->setObjectName(u"cmd_save"_s);
    cmd_exit = new QPushButton(u"返回(&X)"_s, this);
    cmd_exit->setObjectName(u"cmd_exit"_s);
    addCommandRow({cmd_save, cmd_exit});
    connect(cmd_save, &QPushButton::clicked, this, [this] { cmd_saveClick(); });
    bindClose(cmd_exit);
    ToolWindow::FormCreate();
}

void Tjtystjfrm::cmd_saveClick()
{
    const auto m1 = TAnalysisForm::monthOf(cmonth1);
    const auto m2 = TAnalysisForm::monthOf(cmonth2);
    if (!m1 || !m2) {
        // A valid first month means the second is at fault; when both are bad, the focus goes to
        // the first.
        ShowInfo(u"月份输入有误！"_s, this);
        (m1 ? cmonth2 : cmonth1)->setFocus();
        return;
    }
    // The old result goes before the new query starts, so after a failure or a cancel the boxes
    // are empty instead of showing figures for other months.
    TJ->close();
    for (QLineEdit *e : {j1sl, j2sl, j3sl})
        e->clear();
    // The first tier is what remains after the upper two, not the stored j1sl. A bill with sysl
    // 30, j2sl 8 and j3sl Null gives 22, 8 and 0; without COALESCE the Null would make the whole
    // difference Null and SUM would skip that bill.
    const QString sql = u"SELECT SUM(sysl) AS sysl, "
                        u"SUM(COALESCE(sysl, 0) - COALESCE(j2sl, 0) - COALESCE(j3sl, 0)) AS j1sl, "
                        u"SUM(COALESCE(j2sl, 0)) AS j2sl, SUM(COALESCE(j3sl, 0)) AS j3sl FROM cb "
                        u"WHERE cyear = :cyear AND cmonth >= :m1 AND cmonth <= :m2 AND jtbj = 1"_s;
    const BusyOutcome outcome =
        OpenWithBusyWindow(TJ, sql, {{u"cyear"_s, cyear->value()}, {u"m1"_s, *m1}, {u"m2"_s, *m2}}, this);
    if (outcome == BusyOutcome::Failed) {
        TJ->close();
        ReportFailed(u"数据读取失败，请检查原因！"_s, TJ->lastError(), this);
        return;
    }
    // Cancelling is the user's own choice, so it ends without a message.
    if (outcome == BusyOutcome::Cancelled)
        return;
    // A SUM without GROUP BY returns one row even when no bill matches, so there is a row to read
    // here.
    TJ->first();
    const QList<std::pair<QLineEdit *, QString>> boxes{{j1sl, u"j1sl"_s}, {j2sl, u"j2sl"_s}, {j3sl, u"j3sl"_s}};
    for (const auto &[edit, field] : boxes) {
        const QVariant v = TJ->fieldByName(field).value();
        // No matching bills give Null sums and blank boxes, which differs from bills whose tier
        // volume adds up to zero: those show 0.00.
        edit->setText(v.isNull() ? QString() : Money::fromVariant(v).toString(2));
    }
    ShowInfo(u"统计完毕！"_s, this);
}

} // namespace tapbill
