/*
 * Defines the received sanitation-fee window, which reports a month's paid bills by fee class, by
 * collection way and bill by bill. Unlike the water-fee windows it names no stored procedures:
 * buildQuery() writes the SQL for each kind straight over the bill table cb. addCriteria() creates
 * the window's own inputs, FormCreate() fills their lists and adds lookup and money fields to the
 * result sets, and buildQuery() later reads the inputs. Field names in sanitationFamily(),
 * FormCreate() and the SQL have to agree.
 */
#include "reports/received/sanitationreport.h"

#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "customers/services/customer_lists.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/dialect.h"
#include "platform/widgets/dbeditors.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// These four names are the aliases that buildQuery() gives the sums of kinds 1 and 6.
QList<ReportColumn> fees()
{
    return {ReportColumn::money(u"wwf"_s, u"水量金额"_s), ReportColumn::money(u"qt1"_s, u"定额金额"_s), ReportColumn::money(u"hj"_s, u"合计金额"_s),
            ReportColumn::sum(u"hs"_s, u"户数"_s)};
}

// The names looked up from the lists, with the footer's label.
ReportColumn wwfName()
{
    ReportColumn c = ReportColumn::lookupOf(u"wwfmc"_s, u"名称"_s);
    c.footer = ReportColumn::Footer::Label;
    return c;
}

ReportColumn wayName()
{
    ReportColumn c = ReportColumn::lookupOf(u"mc"_s, u"名称"_s);
    c.footer = ReportColumn::Footer::Label;
    return c;
}

} // namespace

// No kind gets a procedure name here. The numbers 1, 5 and 6 are the cases buildQuery() answers
// and the ones FormCreate() fetches data sets for, so a new kind needs an entry in all three.
ReportFamily sanitationFamily()
{
    ReportFamily f;
    f.caption = u"已收卫生费统计查询"_s;
    f.lb = 12;
    f.monthly = true;
    ReportKind byClass;
    byClass.xh = 1;
    byClass.dataSet = u"wwf_lb"_s;
    byClass.columns = QList<ReportColumn>{ReportColumn::plain(u"wwflb"_s, u"编号"_s), wwfName()}
        + fees();
    byClass.frozen = 2;
    byClass.templateFile = u"rswwf_rate.apt"_s;
    ReportKind detail;
    detail.xh = 5;
    detail.dataSet = u"mx"_s;
    ReportColumn paid = ReportColumn::count(u"jkrq"_s, u"收款日期"_s);
    paid.format = u"yyyy-mm-dd"_s;
    ReportColumn read = ReportColumn::plain(u"cbrq"_s, u"抄表日期"_s);
    read.format = u"yyyy-mm-dd"_s;
    ReportColumn price = ReportColumn::money(u"wwfdj"_s, u"单价"_s);
    detail.columns = {ReportColumn::plain(u"code"_s, u"用户编号"_s), ReportColumn::label(u"hm"_s, u"户名"_s), paid,
                      ReportColumn::sum(u"syxzds"_s, u"上月行度"_s), ReportColumn::plain(u"byxzds"_s, u"本月行度"_s),
                      ReportColumn::sum(u"sysl"_s, u"实用数量"_s), price, ReportColumn::money(u"wwf"_s, u"水量金额"_s),
                      ReportColumn::money(u"qt1"_s, u"定额金额"_s), ReportColumn::money(u"hj"_s, u"合计"_s),
                      ReportColumn::lookupOf(u"Tsky"_s, u"收款员"_s), read, ReportColumn::plain(u"lsh"_s, u"流水号"_s),
                      ReportColumn::plain(u"sf_no"_s, u"水费票号"_s), ReportColumn::plain(u"wf_no"_s, u"污处费票号"_s)};
    detail.frozen = 2;
    detail.templateFile = u"rswwf_mx.apt"_s;
    ReportKind byWay;
    byWay.xh = 6;
    byWay.dataSet = u"skfstj"_s;
    byWay.columns = QList<ReportColumn>{ReportColumn::plain(u"skfsbh"_s, u"编号"_s), wayName()}
        + fees();
    byWay.frozen = 1;
    byWay.templateFile = u"rswwf_skfs.apt"_s;
    // Kinds 2 to 4 are not among this window's kinds: their pages stay unreachable.
    f.kinds = {byClass, detail, byWay};
    return f;
}

TR_rswwffrm::TR_rswwffrm(QWidget *parent)
    : TGroupedReportForm(sanitationFamily(), parent)
{
}

// The period of the query comes from cyear and month(); the two date boxes made here are read by
// criteriaVariables().
void TR_rswwffrm::addCriteria(FormBuilder &b)
{
    {
        FormBuilder g = b.group(u"GroupBox_rq"_s, u"统计日期"_s, 1);
        rq1 = g.add<DbDateEdit>(u"rq1"_s, u"从"_s);
        rq2 = g.add<DbDateEdit>(u"rq2"_s, u"到"_s);
    }
    pjbh1 = b.add<QLineEdit>(u"pjbh1"_s, u"收据编号:从"_s);
    pjbh2 = b.add<QLineEdit>(u"pjbh2"_s, u"到"_s);
    pjbh1->setMaxLength(8);
    pjbh2->setMaxLength(10);
    lb = b.add<DbLookupComboBox>(u"lb"_s, u"类别"_s);
    yhbh = b.add<DbLookupComboBox>(u"yhbh"_s, u"代扣银行"_s);
    auto *box = new QGroupBox(u"分    类"_s);
    box->setObjectName(u"GroupBox_wwf_dlb"_s);
    auto *row = new QHBoxLayout(box);
    // The group is no widget and belongs to the form, while the radio buttons belong to the box.
    // Their ids follow the order of the choices, and buildQuery() depends on them: 0 is 全部, 1 镇户
    // and 2 村户, so reordering the texts would change what each one filters.
    wwf_dlb = new QButtonGroup(this);
    wwf_dlb->setObjectName(u"wwf_dlb"_s);
    const QStringList choices{u"全部"_s, u"镇户"_s, u"村户"_s};
    for (int i = 0; i < choices.size(); ++i) {
        auto *r = new QRadioButton(choices.at(i), box);
        r->setObjectName(u"wwf_dlb%1"_s.arg(i));
        wwf_dlb->addButton(r, i);
        row->addWidget(r);
    }
    wwf_dlb->button(0)->setChecked(true);
    b.placeWhole(box);
}

void TR_rswwffrm::FormCreate()
{
    TGroupedReportForm::FormCreate();
    // This window's panel has no master meter, area, reader, water class or calibre.
    const QList<QWidget *> unused{zbbh, qhbh, cby, yslb, sbxh};
    // Hidden and not deleted, because these are the frame's own members and it still holds the
    // pointers.
    for (QWidget *w : unused)
        w->hide();
    // A caption is recognised by the input it is the buddy of, so the labels need no names of
    // their own.
    for (QLabel *l : findChildren<QLabel *>())
        if (unused.contains(l->buddy()))
            l->hide();
    cyear->setRange(1999, 2050);
    // Both boxes start as null dates, which criteriaVariables() turns into empty values.
    rq1->setDate(DbDateEdit::nullDate());
    rq2->setDate(DbDateEdit::nullDate());

    CustomerLists &c = customerLists();
    struct Box
    {
        DbLookupComboBox *box;
        QString list;
        DataSet *shared;
        QString key;
        QString shown;
    };
    // Class and bank boxes are set up alike: open the window's view of the list, store the code,
    // show the name. The clearing stands outside the condition, so a box starts without a choice
    // even when there is no list.
    for (const Box &b : {Box{lb, u"wwflb"_s, c.wwflb, u"bh"_s, u"mc"_s}, Box{yhbh, u"dkyh"_s, c.dkyh, u"yhbh"_s, u"yhmc"_s}}) {
        if (DataSet *view = ownList(b.list, b.shared)) {
            ReopenDataSet(view);
            b.box->setKeyField(b.key);
            b.box->setListFields(b.shown);
            b.box->setListDataSet(view);
        }
        b.box->clearValue();
    }
    if (DataSet *masters = ownList(u"bhlb"_s, c.bhlb))
        ReopenDataSet(masters);
    DataSet *ways = ownList(u"skfs"_s, c.skfs);
    if (ways)
        ReopenDataSet(ways);

    // For each result row the lookup finds the list entry whose bh equals the row's wwflb and
    // shows its mc. The first argument must be the field name used in the column: wwfmc here, mc
    // for the ways and Tsky for the cashier.
    kindDataSet(1)->addLookupField(u"wwfmc"_s, u"wwflb"_s, list(u"wwflb"_s), u"bh"_s, u"mc"_s)->setDisplayLabel(u"名称"_s);
    kindDataSet(6)->addLookupField(u"mc"_s, u"skfsbh"_s, ways, u"bh"_s, u"fs"_s)->setDisplayLabel(u"名称"_s);
    kindDataSet(5)->addLookupField(u"Tsky"_s, u"sky"_s, list(u"login"_s), u"dh"_s, u"xm"_s)->setDisplayLabel(u"收款员"_s);
    // The sums and hj are computed by the query, so their type is declared here: Money with two
    // decimals, the same in all three kinds.
    for (int xh : {1, 5, 6})
        for (const QString &f : {u"wwf"_s, u"qt1"_s, u"hj"_s, u"wwfdj"_s}) {
            if (f == u"wwfdj"_s && xh != 5)
                continue; // the unit price is the detail's only
            Field *money = kindDataSet(xh)->declareField(f);
            money->setDataType(FieldType::Money);
            money->setDisplayFormat(u"0.00"_s);
        }
}

// The frame handles the event first, so that cbchExit() has the last word on the book list's
// filter when the focus leaves the box. The result stays the frame's.
bool TR_rswwffrm::eventFilter(QObject *watched, QEvent *event)
{
    const bool handled = TGroupedReportForm::eventFilter(watched, event);
    if (watched == cbch && event->type() == QEvent::FocusOut)
        cbchExit();
    return handled;
}

void TR_rswwffrm::cbchExit()
{
    // No area box here: the book list is never narrowed, whatever a filter left on it.
    if (DataSet *books = list(u"cbch"_s))
        books->setFiltered(false);
}

// Puts the statement together in a fixed order: select part, period, chosen criteria, then the
// tail with grouping and ordering. Returns false without a current database or for a kind other
// than 1, 5 and 6.
bool TR_rswwffrm::buildQuery(int xh, QString &sql, QVariantMap &params)
{
    Database *db = Database::current();
    if (!db)
        return false;
    // Each kind prints in its order; a bill without a class, way, number, reading date or serial comes
    // first.
    const Dialect &dialect = db->dialect();
    // A missing fee counts as 0, since adding a null would lose the other one: wwf null with qt1
    // 5.00 gives 5.00. Such a bill does pass the condition below, because either fee different
    // from 0 is enough.
    const QString fees = u"COALESCE(b.wwf, 0) + COALESCE(b.qt1, 0)"_s;
    const QString sums = u"SUM(COALESCE(b.wwf, 0)) AS wwf, SUM(COALESCE(b.qt1, 0)) AS qt1, SUM("_s + fees
        + u") AS hj, COUNT(*) AS hs FROM cb b"_s;
    QString tail;
    switch (xh) {
    case 1:
        sql = u"SELECT b.wwflb, "_s + sums;
        tail = u" GROUP BY b.wwflb ORDER BY "_s + dialect.orderNullsLowest(u"b.wwflb"_s);
        break;
    case 5:
        sql = u"SELECT b.*, "_s + fees + u" AS hj FROM cb b"_s;
        // jkrq needs no placing of nulls, as the period condition already drops bills without a
        // payment date. The serial joins the order only when one cashier is chosen.
        tail = u" ORDER BY b.jkrq, "_s + dialect.orderByNullsLowest({u"b.code"_s, u"b.cbrq"_s});
        if (!criterion(sky).isNull())
            tail += u", "_s + dialect.orderNullsLowest(u"b.lsh"_s);
        break;
    case 6:
        sql = u"SELECT b.skfsbh, "_s + sums;
        tail = u" GROUP BY b.skfsbh ORDER BY "_s + dialect.orderNullsLowest(u"b.skfsbh"_s);
        break;
    default:
        return false;
    }
    // Paid bills carrying a sanitation fee, paid within the calendar month.
    sql += u" WHERE b.yjbz = '1' AND (b.wwf <> 0 OR b.qt1 <> 0) AND b.jkrq >= :p_from AND b.jkrq < :p_to"_s;
    params.clear();
    // The upper bound is the first day of the next month and is itself excluded, so payments late
    // on the last day still count. December 2024 runs from 2024-12-01 to before 2025-01-01.
    // Without a month, January is taken.
    const QDate first(cyear->value(), month().value_or(1), 1);
    params.insert(u"p_from"_s, first);
    params.insert(u"p_to"_s, first.addMonths(1));
    // 全部 leaves the value null, and the loop below then adds no condition on tsdm.
    const QVariant split = wwf_dlb->checkedId() == 1 ? QVariant(u"A"_s)
        : wwf_dlb->checkedId() == 2                  ? QVariant(u"B"_s)
                                                     : QVariant();
    // The text after the colon becomes the parameter name, :lb being bound as lb, so a condition
    // must end in its only placeholder. The receipt range is compared with wf_no here, where the
    // water-fee reports use sf_no, and each bound works without the other.
    const QList<std::pair<QString, QVariant>> conditions{
        {u" AND b.jffs = :jffs"_s, criterion(jffs)},    {u" AND b.code >= :code1"_s, criterion(code1)},
        {u" AND b.code <= :code2"_s, criterion(code2)}, {u" AND b.wf_no >= :pjbh1"_s, criterion(pjbh1)},
        {u" AND b.wf_no <= :pjbh2"_s, criterion(pjbh2)}, {u" AND b.cbch = :cbch"_s, criterion(cbch)},
        {u" AND b.sky = :sky"_s, criterion(sky)},       {u" AND b.wwflb = :lb"_s, criterion(lb)},
        {u" AND b.tsdm = :tsdm"_s, split},              {u" AND b.yhbh = :yhbh"_s, criterion(yhbh)},
    };
    for (const auto &[condition, value] : conditions) {
        if (value.isNull())
            continue;
        // Each condition brings its own AND, which fits because the WHERE above is already there;
        // the value is bound as a parameter, not written into the text.
        sql += condition;
        params.insert(condition.section(u':', 1), value);
    }
    // Grouping and ordering have to follow the last condition, which is why the tail was kept
    // apart until now.
    sql += tail;
    return true;
}

// Gives the criteria as a reader knows them: the boxes yield their displayed text rather than the
// codes the query uses, and an unset date yields an empty value.
QList<QPair<QString, QVariant>> TR_rswwffrm::criteriaVariables()
{
    auto day = [](const DbDateEdit *d) { return d->isNull() ? QVariant() : QVariant(d->date()); };
    return {{u"起始日期"_s, day(rq1)},         {u"终止日期"_s, day(rq2)},
            {u"册号"_s, cbch->displayText()},  {u"起始编号"_s, code1->text()},
            {u"终止编号"_s, code2->text()},    {u"收款方式"_s, jffs->displayText()},
            {u"收款员"_s, sky->displayText()}, {u"类别"_s, lb->displayText()}};
}

} // namespace tapbill
