#include "reports/arrears/arrearsreport.h"

#include "charging/rules/late_fee.h"
#include "core/datamodule/datamodule.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/session/session.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/dataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"

#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <deque>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

constexpr int kTimeout = 240;

// A switch column: a flag read as such, or a number that is not 0.
bool isSet(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return Money::fromVariant(v) != Money();
}

ReportColumn dated(ReportColumn c)
{
    c.format = u"yyyy-mm-dd"_s;
    return c;
}

// The grouped grids show no late fee; the templates get it.
QList<ReportColumn> measuresOf(bool byClass)
{
    return {ReportColumn::sum(u"sysl"_s, byClass ? u"用水量"_s : u"实用水量"_s), ReportColumn::money(u"sfje"_s, u"水费金额"_s),
            ReportColumn::money(u"pwje"_s, byClass ? u"污处费金额"_s : u"污处费"_s), ReportColumn::money(u"wwf"_s, u"卫生费"_s),
            ReportColumn::money(u"zje"_s, u"总金额"_s), ReportColumn::sum(u"hs"_s, u"户数"_s)};
}

ReportKind kindOf(int xh, const QString &dataSet, const QString &procedure, QList<ReportColumn> columns,
                  const QString &templateFile, int frozen = 0)
{
    return ReportKind::of(xh, dataSet, procedure, std::move(columns), templateFile, frozen, kTimeout);
}

} // namespace

ReportFamily arrearsFamily()
{
    ReportFamily f;
    f.caption = u"欠交水费统计查询"_s;
    f.lb = 5;
    f.monthly = false;
    QList<ReportColumn> detail{ReportColumn::plain(u"code"_s, u"用户编号"_s),
                               ReportColumn::label(u"hm"_s, u"户名"_s),
                               dated(ReportColumn::count(u"cbrq"_s, u"抄表日期"_s)),
                               ReportColumn::sum(u"syxzds"_s, u"上月行度"_s),
                               ReportColumn::plain(u"byxzds"_s, u"本月行度"_s),
                               ReportColumn::sum(u"sysl"_s, u"实用数量"_s),
                               ReportColumn::sum(u"price"_s, u"单价"_s),
                               ReportColumn::money(u"sfje"_s, u"水费金额"_s),
                               ReportColumn::money(u"pwje"_s, u"污处费"_s),
                               ReportColumn::money(u"wwf"_s, u"卫生费"_s),
                               ReportColumn::plain(u"qt1"_s, u"卫生费定额"_s),
                               ReportColumn::money(u"cnje"_s, u"迟纳金"_s),
                               ReportColumn::money(u"zje"_s, u"总金额"_s),
                               ReportColumn::lookupOf(u"phone"_s, u"电话"_s),
                               ReportColumn::plain(u"hand"_s, u"手机"_s)};
    ReportKind mx = kindOf(5, u"yrbmxb"_s, u"N_QJmxb"_s, detail, u"qjtj_mx.apt"_s, 2);
    mx.priceField = u"price"_s;
    QList<ReportColumn> perCustomer{ReportColumn::plain(u"bh"_s, u"用户编号"_s),
                                    ReportColumn::label(u"name"_s, u"户名"_s),
                                    ReportColumn::sum(u"hs"_s, u"期数"_s),
                                    ReportColumn::sum(u"sysl"_s, u"实用水量"_s),
                                    ReportColumn::money(u"sfje"_s, u"水费金额"_s),
                                    ReportColumn::money(u"pwje"_s, u"污处费"_s),
                                    ReportColumn::money(u"cnje"_s, u"迟纳金"_s),
                                    ReportColumn::money(u"zje"_s, u"总金额"_s),
                                    dated(ReportColumn::plain(u"mincbrq"_s, u"起始日期"_s)),
                                    dated(ReportColumn::plain(u"maxcbrq"_s, u"终止日期"_s)),
                                    ReportColumn::plain(u"phone"_s, u"电话"_s),
                                    ReportColumn::plain(u"dz"_s, u"地址"_s)};
    f.kinds = {
        kindOf(1, u"yshzrate"_s, u"N_QJrate"_s,
               QList<ReportColumn>{ReportColumn::plain(u"yslb"_s, u"类别编号"_s), ReportColumn::label(u"yhlb"_s, u"名称"_s)}
                   + measuresOf(true),
               u"qjtj_rate.apt"_s),
        kindOf(2, u"ysrsbkj"_s, u"N_QJsbkj"_s,
               QList<ReportColumn>{ReportColumn::plain(u"sbxh"_s, u"水表口径"_s)} + measuresOf(false), u"qjtj_sbkj.apt"_s),
        kindOf(3, u"ystjqh"_s, u"N_QJqh"_s,
               QList<ReportColumn>{ReportColumn::plain(u"qhbh"_s, u"区号"_s), ReportColumn::label(u"qhmc"_s, u"区号名称"_s)}
                   + measuresOf(false),
               u"qjtj_qhbh.apt"_s),
        kindOf(4, u"ystjcbch"_s, u"N_QJcbch"_s,
               QList<ReportColumn>{ReportColumn::plain(u"bh"_s, u"册号"_s), ReportColumn::label(u"name"_s, u"册号名称"_s)}
                   + measuresOf(false),
               u"qjtj_cbch.apt"_s),
        mx,
        kindOf(6, u"QJQS"_s, u"N_QJQS"_s, perCustomer, u"qjtj_qs.apt"_s, 2),
    };
    return f;
}

TR_qjtjfrm::TR_qjtjfrm(QWidget *parent)
    : TGroupedReportForm(arrearsFamily(), parent)
    , m_recomputeError(std::make_shared<QString>())
{
}

void TR_qjtjfrm::FormCreate()
{
    TGroupedReportForm::FormCreate();
    // Every arrear up to today by default.
    rq1->setMinimumDate(QDate(1900, 1, 1));
    rq1->setDate(QDate(1900, 1, 1));

    // The template designer keeps its command under another name: SpeedButton4 and SpeedButton5 are the
    // periods filter's here.
    SpeedButton6 = TGroupedReportForm::SpeedButton4;
    SpeedButton6->setObjectName(u"SpeedButton6"_s);

    CustomerLists &c = customerLists();
    if (DataSet *masters = ownList(u"bhlb"_s, c.bhlb))
        ReopenDataSet(masters);
    DataSet *customers = ownList(u"Tjmda"_s, c.Tjmda);
    if (customers)
        ReopenDataSet(customers);
    m_parameters.reset();
    if (DataSet *rates = ownList(u"cnjrq"_s, c.cnjrq)) {
        ReopenDataSet(rates);
        if (rates->isActive() && rates->recordCount() > 0) {
            rates->first();
            LateFeeParameters p;
            p.a1 = rates->value(u"a1"_s).toString();
            p.a2 = Money::fromVariant(rates->value(u"a2"_s));
            // Numbers may come back as amounts: read every one through Money.
            p.a3 = int(Money::fromVariant(rates->value(u"a3"_s)).rounded(0).raw() / Money::Scale);
            p.a5 = Money::fromVariant(rates->value(u"a5"_s));
            p.bj = isSet(rates->value(u"bj"_s));
            m_parameters = p;
        }
    }

    // The detail's rows are the window's to recompute; its phone from the customer list.
    DataSet *detail = kindDataSet(5);
    detail->setReadOnly(false);
    if (customers)
        detail->addLookupField(u"phone"_s, u"code"_s, customers, u"code"_s, u"phone"_s)->setDisplayLabel(u"电话"_s);

    // The periods filter under the per-customer grid; filtering is on from the start, with no filter.
    auto *bar = new QHBoxLayout;
    auto *caption = new QLabel(u"期数"_s, tabs.at(5));
    f_qs = new QSpinBox(tabs.at(5));
    f_qs->setObjectName(u"f_qs"_s);
    f_qs->setRange(0, 100);
    caption->setBuddy(f_qs);
    SpeedButton4 = new QPushButton(u"确认(&R)"_s, tabs.at(5));
    SpeedButton4->setObjectName(u"SpeedButton4"_s);
    SpeedButton5 = new QPushButton(u"取消(&R)"_s, tabs.at(5));
    SpeedButton5->setObjectName(u"SpeedButton5"_s);
    bar->addWidget(caption);
    bar->addWidget(f_qs);
    bar->addWidget(SpeedButton4);
    bar->addWidget(SpeedButton5);
    bar->addStretch(1);
    if (auto *l = qobject_cast<QBoxLayout *>(tabs.at(5)->layout()))
        l->addLayout(bar);
    f_qs->installEventFilter(this);
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(SpeedButton5, &QPushButton::clicked, this, [this] { SpeedButton5Click(); });
    DataSet *perCustomer = kindDataSet(6);
    perCustomer->setFilter(QString());
    perCustomer->setFiltered(true);
}

bool TR_qjtjfrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == f_qs && event->type() == QEvent::FocusOut)
        f_qsExit();
    return TGroupedReportForm::eventFilter(watched, event);
}

void TR_qjtjfrm::f_qsExit()
{
    // An empty or negative number of periods reads as 0.
    const QString text = f_qs->text().trimmed();
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 0) {
        f_qs->setValue(0);
        if (auto *edit = f_qs->findChild<QLineEdit *>())
            edit->setText(u"0"_s);
    }
}

void TR_qjtjfrm::SpeedButton4Click()
{
    f_qsExit();
    bool ok = false;
    const int n = f_qs->text().trimmed().toInt(&ok);
    if (!ok || n <= 0)
        return; // the filter stays as it was
    DataSet *rows = kindDataSet(6);
    rows->setFilter(u"hs >= %1"_s.arg(n));
    rows->setFiltered(true);
}

void TR_qjtjfrm::SpeedButton5Click()
{
    DataSet *rows = kindDataSet(6);
    rows->setFilter(QString());
    rows->setFiltered(true);
}

RowsFinish TR_qjtjfrm::rowsFinish(int xh)
{
    m_recomputeError->clear();
    if (xh != 5 || !m_parameters || !m_parameters->isUsable())
        return {};
    // What the step needs, copied: it runs on another thread while the window waits.
    return [parameters = *m_parameters, rounding = LateFeeRounding, today = Clock::today(),
            error = m_recomputeError](RowsOnTheWay &rows, const std::function<bool(qint64)> &done) {
        *error = recomputeLateFeeRows(rows, parameters, rounding, today, done);
    };
}

void TR_qjtjfrm::afterOpen(int xh, DataSet *)
{
    if (xh != 5)
        return;
    // A refused row, or unusable parameters, left every row as the procedure returned it.
    if (!m_parameters || !m_parameters->isUsable())
        ShowInfo(lateFeeParameterErrorText(), this);
    else if (!m_recomputeError->isEmpty())
        ShowInfo(*m_recomputeError, this);
}

QString recomputeLateFeeRows(RowsOnTheWay &rows, const LateFeeParameters &parameters, RoundingPair rounding,
                             const QDate &today, const std::function<bool(qint64)> &done)
{
    const LateFeePolicy policy = LateFeePolicy::arrearsReport();
    const int count = rows.rowCount();
    // Every row is computed first, so that a refused row leaves the whole result as it came. Only the
    // rows whose figures change are written back.
    struct Changed
    {
        int row;
        LateFeeResult result;
    };
    // In small blocks, which the allocator hands out again run after run: one block of a few megabytes
    // would be fresh memory every time, and the first touch of fresh memory costs more here than the
    // rule itself.
    std::deque<Changed> changed;
    const int cnj = rows.column(u"cnj"_s), cyear = rows.column(u"cyear"_s), cmonth = rows.column(u"cmonth"_s),
              cbrq = rows.column(u"cbrq"_s), sfje = rows.column(u"sfje"_s), pwje = rows.column(u"pwje"_s),
              wwf = rows.column(u"wwf"_s), qt1 = rows.column(u"qt1"_s), cnjts = rows.column(u"cnjts"_s),
              cnje = rows.column(u"cnje"_s), zje = rows.column(u"zje"_s);
    if (cnjts < 0 || cnje < 0 || zje < 0)
        return {};
    // The reading date counts only where the late fee runs from the reading month; turning the stored
    // moment into a local date costs more than the rest of a row's rule.
    const bool readingDate = policy.start == LateFeeStart::ReadingMonthAnchor;
    constexpr int kStep = 4096; // rows between two reports of how far it got
    for (int row = 0; row < count; ++row) {
        if (row % kStep == 0 && !done(row / 2))
            return {};
        auto v = [&](int f) { return f < 0 ? QVariant() : rows.value(row, f); };
        if (isSet(v(cnj)))
            continue; // a fixed late fee is kept as returned
        LateFeeBill bill;
        auto whole = [&](int f) {
            const QVariant value = v(f);
            // Whole numbers as such; a number that came back as an amount through Money.
            if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
                return value.toInt();
            return int(Money::fromVariant(value).rounded(0).raw() / Money::Scale);
        };
        bill.cyear = whole(cyear);
        bill.cmonth = whole(cmonth);
        if (readingDate)
            bill.cbrq = v(cbrq).toDate();
        bill.sfje = Money::fromVariant(v(sfje));
        bill.pwje = Money::fromVariant(v(pwje));
        bill.wwf = Money::fromVariant(v(wwf));
        bill.qt1 = Money::fromVariant(v(qt1));
        bill.cnjts = whole(cnjts);
        const QVariant storedFee = v(cnje), storedTotal = v(zje), storedDays = v(cnjts);
        bill.cnje = Money::fromVariant(storedFee);
        bill.zje = Money::fromVariant(storedTotal);
        const Checked<LateFeeResult> r = lateFeeForBill(bill, parameters, rounding, policy, today);
        if (!r)
            return r.error();
        // A Null figure is written even when its value would not change, so that the row shows one.
        if (r->cnjts != bill.cnjts || r->cnje != bill.cnje || r->zje != bill.zje || storedDays.isNull()
            || storedFee.isNull() || storedTotal.isNull())
            changed.push_back({row, *r});
    }
    const int writes = int(changed.size());
    for (int i = 0; i < writes; ++i) {
        if (i % kStep == 0 && !done(count / 2 + qint64(i) * (count - count / 2) / std::max(writes, 1)))
            return {};
        const Changed &c = changed[size_t(i)];
        rows.setValue(c.row, cnjts, c.result.cnjts);
        rows.setValue(c.row, cnje, QVariant::fromValue(c.result.cnje));
        rows.setValue(c.row, zje, QVariant::fromValue(c.result.zje));
    }
    done(count);
    return {};
}

} // namespace tapbill
