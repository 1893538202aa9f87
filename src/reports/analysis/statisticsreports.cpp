#include "reports/analysis/statisticsreports.h"

#include "core/datamodule/datamodule.h"
#include "core/datamodule/sharedlists.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "customers/services/customer_lists.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/dialect.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// The state columns: "A" followed by the state code.
const QList<std::pair<QString, QString>> kStates{
    {u"01"_s, u"在用水"_s}, {u"02"_s, u"已停表"_s}, {u"03"_s, u"已拆表"_s}, {u"04"_s, u"已封表"_s},
    {u"05"_s, u"已销户"_s}, {u"06"_s, u"临时表"_s}, {u"07"_s, u"无水表"_s}, {u"08"_s, u"无用水"_s},
    {u"09"_s, u"其他"_s}};

} // namespace

// ---------------------------------------------------------------- 水表口径统计

Tsbtjfrm::Tsbtjfrm(QWidget *parent)
    : TCustomerAnalysisForm(u"水表口径统计"_s, u"tmp"_s, u"sbtj.apt"_s, parent)
{
}

void Tsbtjfrm::addCriteria(FormBuilder &b)
{
    {
        FormBuilder g = b.group(u"GroupBox_month"_s, u"统计月份"_s, 1);
        Cyear = makeYearBox(g, u"Cyear"_s, u"年份"_s);
        Cmonth = makeMonthBox(g, u"Cmonth"_s, u"月份"_s);
    }
    addCustomerCriteria(b);
    hs = b.add<QLineEdit>(u"hs"_s, u"在册户数"_s);
    hs->setReadOnly(true);
}

void Tsbtjfrm::FormCreate()
{
    TCustomerAnalysisForm::FormCreate();
    CustomerLists &c = customerLists();
    ownList(u"sbzt"_s, c.sbzt);

    GridColumns columns;
    columns.add(u"sbxh"_s, u"水表口径"_s, 90, GridFooter::label(u"合计"_s));
    // A count per state and their total, centred, summed beneath.
    const GridFooter counted = GridFooter::sum({}, u"0"_s);
    for (const auto &[code, title] : kStates)
        columns.add(u"A"_s + code, title, 70, counted).alignment = Qt::AlignCenter;
    columns.add(u"hj"_s, u"合计"_s, 70, counted).alignment = Qt::AlignCenter;
    grid()->setColumns(columns);
    grid()->setFooterVisible(true);
    result->declareField(u"sbxh"_s)->setDisplayLabel(u"水表口径"_s);
    for (const auto &[code, title] : kStates) {
        Field *f = result->declareField(u"A"_s + code);
        f->setDisplayLabel(title);
        f->setDisplayFormat(u"0"_s);
    }
    result->declareField(u"hj"_s)->setDisplayLabel(u"合计"_s);
    result->declareField(u"hj"_s)->setDisplayFormat(u"0"_s);

    if (Database *db = Database::current()) {
        const QVariant n = db->scalar(u"SELECT COUNT(*) AS hs FROM jmda"_s);
        if (n.isValid())
            hs->setText(QString::number(n.toLongLong()));
        else
            ReportFailed(u"数据读取失败，请检查原因！"_s, db->error().text, this);
    }
}

bool Tsbtjfrm::acceptCriteria()
{
    fillCodes();
    return true;
}

bool Tsbtjfrm::statement(QString &sql, QVariantMap &params)
{
    // One row per calibre of the list, in its order; a customer counts in the cell of its calibre and
    // state when the state is in the state list and has a column. The criteria narrow the customers,
    // never the rows.
    // The customers are counted per calibre and state first (one pass over the archive), then the few
    // counts are spread over the calibre list.
    QString where;
    params.clear();
    appendCustomerConditions(where, params);
    QStringList codes;
    for (const auto &state : kStates)
        codes << u"'"_s + state.first + u"'"_s;
    sql = u"SELECT r.sbxh"_s;
    for (const auto &state : kStates)
        sql += u", COALESCE(SUM(CASE WHEN g.sbztbh = '%1' THEN g.hs ELSE 0 END), 0) AS A%1"_s.arg(state.first);
    sql += u", COALESCE(SUM(g.hs), 0) AS hj FROM ratesb r LEFT JOIN (SELECT sbxh, sbztbh, COUNT(code) AS hs "
           u"FROM jmda WHERE sbztbh IN (SELECT ztbh FROM sbzt WHERE ztbh IN ("_s
        + codes.join(u", "_s) + u"))"_s + where + u" GROUP BY sbxh, sbztbh) g ON g.sbxh = r.sbxh "
        + u"GROUP BY r.sbxh ORDER BY "_s + lists::numericOrder(u"r.sbxh"_s) + u", r.sbxh"_s;
    return true;
}

QList<QPair<QString, QVariant>> Tsbtjfrm::criteriaVariables()
{
    return QList<QPair<QString, QVariant>>{{u"统计年份"_s, Cyear->text()}, {u"统计月份"_s, Cmonth->currentText()}}
        + customerVariables();
}

// ---------------------------------------------------------------- 卫生费户数统计

Twwfhstjfrm::Twwfhstjfrm(QWidget *parent)
    : Tbaseform_one1(parent)
{
    setWindowTitle(u"卫生费户数统计"_s);
    fkzl = new DataSet(this);
    fkzl->setObjectName(u"fkzl"_s);
    fkzl->setReadOnly(true);
    DBGridEh1->addColumn(u"wwflb"_s, u"编号"_s, 80);
    DBGridEh1->addColumn(u"mc"_s, u"名称"_s, 200);
    DBGridEh1->addColumn(u"hs"_s, u"户数"_s, 90);
}

void Twwfhstjfrm::FormCreate()
{
    RightCode = u"B010"_s;
    // Every customer counts, whatever its state; customers without a class form one row, which is
    // printed and exported first on either database.
    if (Database *db = Database::current())
        fkzl->setSql(u"SELECT a.wwflb, SUM(1) AS hs, b.mc FROM jmda a LEFT OUTER JOIN wwflb b ON a.wwflb = b.bh "
                     u"GROUP BY a.wwflb, b.mc ORDER BY "_s
                     + db->dialect().orderNullsLowest(u"a.wwflb"_s));
    main_dbf->setDataSet(fkzl);
    Tbaseform_one1::FormCreate();
    hideEditCommands();
    UpdateToolbar();
}

void Twwfhstjfrm::cmd_refreshClick()
{
    Tbaseform_one1::cmd_refreshClick();
    UpdateToolbar();
}

} // namespace tapbill
