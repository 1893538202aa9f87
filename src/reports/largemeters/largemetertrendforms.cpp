#include "reports/largemeters/largemetertrendforms.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/focusleave.h"
#include "core/forms/formbuilder.h"
#include "core/forms/formwidgets.h"
#include "core/helpers/formhelpers.h"
#include "core/windows/busyopen.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"

#include <QCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <QValueAxis>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

const QColor kNavy(0x00, 0x00, 0x80);
const QColor kMaroon(0x80, 0x00, 0x00);
constexpr int kYTicks = 5; // a value axis' own starting count
// A year of readings gives some 300 dates: written side by side each would be cut to "...". Every
// n-th date is written instead, at most this many, on its own reading.
constexpr int kDateLabels = 12;

QLineEdit *criterion(QWidget *parent, const QString &name, int maxLength)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMaxLength(maxLength);
    return box;
}

// Red bars fading to a lighter red at the top.
QBrush barBrush()
{
    const QColor top(Qt::red);
    QLinearGradient g(0, 0, 0, 1);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, top.lighter(150));
    g.setColorAt(1, top);
    return QBrush(g);
}

} // namespace

TFX_trendform::TFX_trendform(LargeMeterTrend kind, QWidget *parent)
    : ToolWindow(parent)
    , m_kind(kind)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    tmp = new DataSet(this);
    tmp->setObjectName(u"tmp"_s);
    tmp->setReadOnly(true);
    tmpcb = new DataSet(this);
    tmpcb->setObjectName(u"tmpcb"_s);
    tmpcb->setReadOnly(true);
    tmpcb->addCalculatedField(u"ts"_s, FieldType::Integer, [](const DataSet &ds, int row) {
        return readingDays(ds.valueAt(row, u"scbrq"_s), ds.valueAt(row, u"cbrq"_s));
    });
    m_listSource = new DataSource(tmp, this);
    m_historySource = new DataSource(tmpcb, this);
    main_dbf->setDataSet(tmp);
    m_books = customerLists().cbjda ? customerLists().cbjda->clone(this)
                                    : new DataSet(u"select * from cbjda order by parent, bh"_s, this);

    buildToolBar();
    buildCriteria();
    buildListsAndChart();

    bindClose(SpeedButton3);
    connect(cmd_run, &QPushButton::clicked, this, [this] { cmd_runClick(); });
    connect(cmd_next, &QToolButton::clicked, this, [this] { cmd_nextClick(); });
    connect(cmd_prior, &QToolButton::clicked, this, [this] { cmd_priorClick(); });
    connect(cxComboBox1, &QComboBox::currentIndexChanged, this, [this] { cxComboBox1Change(); });
    connect(tmp, &DataSet::currentChanged, this, [this](int row, int previous) {
        if (m_following && !m_running && row != previous)
            followCustomer();
    });
    whenLeaving(this, f_qs, [this] { f_qsExit(); });
    resize(1200, 760);
}

void TFX_trendform::buildToolBar()
{
    // Return, the moves and the current customer.
    FlatToolBar *bar = toolBar();
    SpeedButton3 = addToolButton(u"SpeedButton3"_s, u"返回(&H)"_s, ImgReturn);
    bar->addSeparator();
    cmd_prior = addToolButton(u"cmd_prior"_s, QString(), -1);
    cmd_prior->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    cmd_prior->setToolTip(u"上一户"_s);
    cmd_next = addToolButton(u"cmd_next"_s, QString(), -1);
    cmd_next->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    cmd_next->setToolTip(u"下一户"_s);
    const auto shown = [&](const QString &name, const QString &caption, const QString &field, int width) {
        auto *label = new QLabel(caption, bar);
        auto *box = new DbEdit(bar);
        box->setObjectName(name);
        box->setDataSource(m_listSource);
        box->setDataField(field);
        box->setForcedReadOnly(true);
        box->setReadOnly(true);
        label->setBuddy(box);
        bar->addWidget(label);
        bar->addWidget(box);
        if (width > 0) {
            box->setFixedWidth(width);
        } else {
            // The address takes the bar's spare width (instead of the bar's closing stretch, its last
            // item): on an 800-wide screen little is left for it.
            box->setMinimumWidth(120);
            if (auto *row = qobject_cast<QBoxLayout *>(bar->layout())) {
                row->setStretchFactor(box, 1);
                row->setStretch(row->count() - 1, 0);
            }
        }
        return box;
    };
    DBEdit1 = shown(u"DBEdit1"_s, u"抄表序号"_s, u"zbxh"_s, 100);
    DBEdit2 = shown(u"DBEdit2"_s, u"户名"_s, u"hm"_s, 180);
    DBEdit3 = shown(u"DBEdit3"_s, u"表径"_s, u"sbxh"_s, 60);
    DBEdit4 = shown(u"DBEdit4"_s, u"地址"_s, u"dz"_s, 0);
}

void TFX_trendform::buildCriteria()
{
    // On the left, beside the lists.
    Splitter1 = bodySplitter();
    Splitter1->setObjectName(u"Splitter1"_s);
    FormBuilder side = sidePanel(u"Panel_criteria"_s);
    FormBuilder b = side.group(u"GroupBox1"_s, u"查询条件"_s);
    QWidget *fields = b.area();
    const auto range = [&](const QString &caption, QWidget *from, QWidget *to) {
        b.place(caption + u" 从"_s, from);
        b.place(u"到"_s, to);
    };
    rq1 = b.make<DbDateEdit>(u"rq1"_s);
    rq2 = b.make<DbDateEdit>(u"rq2"_s);
    range(u"统计日期"_s, rq1, rq2);
    code1 = criterion(fields, u"code1"_s, 10);
    code2 = criterion(fields, u"code2"_s, 10);
    range(u"用户编号"_s, code1, code2);
    zbxh1 = criterion(fields, u"zbxh1"_s, 10);
    zbxh2 = criterion(fields, u"zbxh2"_s, 10);
    range(u"抄表序号"_s, zbxh1, zbxh2);
    cbch = b.lookup(u"cbch"_s, u"抄表册号"_s, m_books, u"bh"_s, u"bh;name"_s);
    hm = criterion(fields, u"hm"_s, 38);
    b.place(u"户名"_s, hm);
    f_qs = criterion(fields, u"f_qs"_s, 9);
    f_qs->setText(u"0"_s);
    f_qs->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Whole numbers only; a negative one is turned to 0 on leaving.
    f_qs->setValidator(new QRegularExpressionValidator(QRegularExpression(u"-?[0-9]{0,8}"_s), f_qs));
    b.place(u"相差度数"_s, f_qs);
    cxComboBox1 = b.make<QComboBox>(u"cxComboBox1"_s);
    cxComboBox1->addItems({u"曲线图"_s, u"柱状图"_s});
    b.place(u"图样"_s, cxComboBox1);
    if (m_kind == LargeMeterTrend::OverRatedFlow) {
        f_qs->setVisible(false);
        if (QWidget *caption = fields->findChild<QWidget *>(u"lbl_f_qs"_s))
            caption->setVisible(false);
    }
    cmd_run = b.make<QPushButton>(u"cmd_run"_s);
    cmd_run->setText(u"计算(&S)"_s);
    b.addWide(cmd_run);
    side.addStretch();
}

void TFX_trendform::buildListsAndChart()
{
    // The list and the history over the chart.
    Splitter2 = new QSplitter(Qt::Vertical, this);
    Splitter2->setObjectName(u"Splitter2"_s);
    mainArea()->addWidget(Splitter2, 1);
    Splitter3 = new QSplitter(Qt::Horizontal, Splitter2);
    Splitter3->setObjectName(u"Splitter3"_s);
    DBGridEh1 = new DataGrid(Splitter3);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setDataSource(m_listSource);
    QList<GridColumn> listColumns{{u"zbxh"_s, u"抄表序号"_s, 90}, {u"code"_s, u"用户编号"_s, 80},
                                  {u"hm"_s, u"户名"_s, 150}};
    if (m_kind == LargeMeterTrend::Change) {
        listColumns.append(GridColumn(u"maxsl"_s, u"最大水量差"_s, 80));
    } else {
        listColumns.append(GridColumn(u"sbxh"_s, u"口径"_s, 50));
        listColumns.append(GridColumn(u"rysl"_s, u"日流量"_s, 70));
    }
    DBGridEh1->setColumns(listColumns);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setRowTextColor([](int) { return kNavy; });

    DBGridEh2 = new DataGrid(Splitter3);
    DBGridEh2->setObjectName(u"DBGridEh2"_s);
    DBGridEh2->setDataSource(m_historySource);
    DBGridEh2->setColumns({{u"scbrq"_s, u"上次抄表日期"_s, 90},
                           {u"cbrq"_s, u"本次抄表日期"_s, 90},
                           {u"ts"_s, u"天数"_s, 40},
                           {u"rysl"_s, u"日平均水量"_s, 70},
                           {u"syxzds"_s, u"上期行度"_s, 70},
                           {u"byxzds"_s, u"本期行度"_s, 70},
                           {u"sysl"_s, u"实用水量"_s, 70},
                           {u"srysl"_s, u"上期日平均水量"_s, 90}});
    DBGridEh2->setColumnDisplayFormat(u"scbrq"_s, u"yyyy-mm-dd"_s);
    DBGridEh2->setColumnDisplayFormat(u"cbrq"_s, u"yyyy-mm-dd"_s);
    DBGridEh2->setReadOnly(true);
    if (m_kind == LargeMeterTrend::Change) {
        DBGridEh2->setRowTextColor([](int) { return kNavy; });
    } else {
        DBGridEh2->setRowTextColor([this](int row) {
            return aboveRatedFlow(tmpcb->valueAt(row, u"rysl"_s), tmpcb->valueAt(row, u"trysl"_s)) ? QColor(Qt::red)
                                                                                                    : QColor();
        });
    }

    // The chart of the daily average.
    chart = new QChart;
    chart->setTitle(initialTrendChartTitle());
    chart->legend()->setVisible(false);
    makeSeries();
    chart->addSeries(Series2);
    chart->addSeries(Series1);
    makeAxes();
    // Before the first run: whole numbers on the scale (its own 0 to 1 read "0 0 1 1 1").
    axisY->setRange(0, 100);
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    for (QAbstractSeries *s : {static_cast<QAbstractSeries *>(Series1), static_cast<QAbstractSeries *>(Series2)}) {
        s->attachAxis(axisX);
        s->attachAxis(axisY);
    }
    DBChart1 = new QChartView(chart, Splitter2);
    DBChart1->setObjectName(u"DBChart1"_s);
    DBChart1->setRenderHint(QPainter::Antialiasing);

    // The chart gets the larger part: the grids hold a few columns and scroll.
    DBChart1->setMinimumHeight(240);
    Splitter2->setSizes({300, 460});
    Splitter3->setSizes({480, 620});
}

void TFX_trendform::FormCreate()
{
    ToolWindow::FormCreate();
    if (DataSet *shared = customerLists().cbjda)
        ReopenDataSet(shared);
    ReopenDataSet(m_books);
    rq1->setDate(Clock::today().addDays(-30));
    rq2->setDate(Clock::today());
}

void TFX_trendform::FormShow()
{
    ToolWindow::FormShow();
    setWindowState(windowState() | Qt::WindowMaximized);
}

LargeMeterTrendCriteria TFX_trendform::criteria() const
{
    LargeMeterTrendCriteria c;
    c.rq1 = rq1->isNull() ? QDate() : rq1->date();
    c.rq2 = rq2->isNull() ? QDate() : rq2->date();
    c.cys = m_kind == LargeMeterTrend::Change ? f_qs->text().trimmed() : u"0"_s;
    c.code1 = code1->text().trimmed();
    c.code2 = code2->text().trimmed();
    c.zbxh1 = zbxh1->text().trimmed();
    c.zbxh2 = zbxh2->text().trimmed();
    const QVariant book = cbch->keyValue();
    c.book = book.isValid() && !book.isNull() ? book.toString().trimmed() : QString();
    c.hm = hm->text().trimmed();
    return c;
}

void TFX_trendform::cmd_runClick()
{
    const LargeMeterTrendCriteria c = filledTrendCriteria(criteria(), dataform().syscscodelen());
    const std::optional<QVariantList> args = largeMeterTrendArguments(c);
    if (!args) {
        ShowInfo(u"请输入统计日期！"_s, this);
        (rq1->isNull() ? rq1 : rq2)->setFocus();
        return;
    }
    code1->setText(c.code1);
    code2->setText(c.code2);
    zbxh1->setText(c.zbxh1);
    zbxh2->setText(c.zbxh2);

    const QString procedure = largeMeterTrendProcedure(m_kind);
    const ProcParams params = ProcedureRegistry::instance().positionalParams(procedure, *args);

    m_running = true;
    m_following = false;
    tmp->close();
    clearHistory();
    // The busy window shows while the procedure runs and is gone on every way out.
    const BusyOutcome outcome = RunProcedureWithBusyWindow(tmp, procedure, params, this);
    m_running = false;
    if (outcome == BusyOutcome::Failed) {
        const QString reason = tmp->lastError();
        tmp->close();
        ReportError(reason.isEmpty() ? u"数据读取失败，请检查原因！"_s : reason, this);
        return;
    }
    if (outcome != BusyOutcome::Opened) {
        tmp->close();
        return;
    }
    m_from = c.rq1;
    m_to = c.rq2;
    m_following = true;
    cmd_next->setEnabled(true);
    cmd_prior->setEnabled(true);
    tmp->first();
    followCustomer();
}

void TFX_trendform::cmd_nextClick()
{
    if (!tmp->isActive())
        return;
    cmd_next->setEnabled(true);
    cmd_prior->setEnabled(true);
    if (tmp->eof())
        cmd_next->setEnabled(false);
    tmp->next();
}

void TFX_trendform::cmd_priorClick()
{
    if (!tmp->isActive())
        return;
    cmd_next->setEnabled(true);
    cmd_prior->setEnabled(true);
    if (tmp->bof())
        cmd_prior->setEnabled(false);
    tmp->prior();
}

void TFX_trendform::f_qsExit()
{
    const QString kept = thresholdOnLeaving(f_qs->text());
    if (kept != f_qs->text())
        f_qs->setText(kept);
}

void TFX_trendform::cxComboBox1Change()
{
    const bool bars = cxComboBox1->currentIndex() == 1;
    Series1->setVisible(!bars);
    Series2->setVisible(bars);
    // Only the style shown is in the chart: a hidden bar series still builds a bar and a label per value.
    detachChart();
    attachChart();
}

void TFX_trendform::makeSeries()
{
    const bool bars = cxComboBox1 && cxComboBox1->currentIndex() == 1;
    Series1 = new QLineSeries(this);
    Series1->setObjectName(u"Series1"_s);
    Series1->setColor(kMaroon);
    Series1->setPointsVisible(true);
    Series1->setPointLabelsVisible(true);
    Series1->setPointLabelsClipping(false);
    // The daily averages are whole numbers; the value as it stands is "####0.###" of it.
    Series1->setPointLabelsFormat(u"@yPoint"_s);
    Series1->setPointLabelsColor(kMaroon);
    Series1->setVisible(!bars);
    Series2 = new QBarSeries(this);
    Series2->setObjectName(u"Series2"_s);
    Series2->setBarWidth(0.25);
    Series2->setLabelsVisible(true);
    Series2->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    Series2->setVisible(bars);
}

void TFX_trendform::makeAxes()
{
    axisX = new QCategoryAxis(this);
    axisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axisX->setGridLineVisible(false);
    axisY = new QValueAxis(this);
    axisY->setLabelFormat(u"%.0f"_s);
}

// A chart in Qt Charts re-measures its labels whenever an axis changes and builds each bar and its
// label as soon as a value arrives, visible or not: on every step through the list. So a customer's
// history goes into new series on new axes, out of the chart (an axis taken out of a chart keeps its
// drawing until the event loop deletes it, and that drawing would still follow every change), while
// the chart keeps showing the last customer; the new ones go in once the event loop turns, before the
// chart paints: one layout of the style shown, however fast the operator steps through the customers.
void TFX_trendform::queueAttach()
{
    if (!m_attachQueued) {
        m_attachQueued = true;
        QMetaObject::invokeMethod(this, [this] { attachChart(); }, Qt::QueuedConnection);
    }
}

void TFX_trendform::replaceChartContent()
{
    if (!m_chartAttached) {
        // Stepped again before the event loop turned: the new series are still out of the chart.
        Series1->clear();
        Series2->clear();
        for (const QString &label : axisX->categoriesLabels())
            axisX->remove(label);
        return;
    }
    m_chartAttached = false;
    m_leaving = chart->series();
    m_leavingAxes = {axisX, axisY};
    const qreal low = axisY->min();
    const qreal high = axisY->max();
    const int ticks = axisY->tickCount();
    makeSeries();
    makeAxes();
    axisY->setRange(low, high);
    axisY->setTickCount(ticks);
    queueAttach();
}

// Switching the style moves the same values into the other series' place.
void TFX_trendform::detachChart()
{
    if (!m_chartAttached)
        return;
    m_chartAttached = false;
    const QList<QAbstractSeries *> inChart = chart->series();
    for (QAbstractSeries *s : inChart) {
        chart->removeSeries(s);
        s->setParent(this);
    }
    const QStringList labels = axisX->categoriesLabels();
    QList<qreal> positions;
    for (const QString &label : labels)
        positions << axisX->endValue(label);
    const qreal first = axisX->min();
    const qreal last = axisX->max();
    const qreal low = axisY->min();
    const qreal high = axisY->max();
    const int ticks = axisY->tickCount();
    for (QAbstractAxis *a : {static_cast<QAbstractAxis *>(axisX), static_cast<QAbstractAxis *>(axisY)}) {
        chart->removeAxis(a);
        a->deleteLater();
    }
    makeAxes();
    for (qsizetype i = 0; i < labels.size(); ++i)
        axisX->append(labels.at(i), positions.at(i));
    axisX->setRange(first, last);
    axisY->setRange(low, high);
    axisY->setTickCount(ticks);
    queueAttach();
}

void TFX_trendform::attachChart()
{
    m_attachQueued = false;
    if (m_chartAttached)
        return;
    m_chartAttached = true;
    for (QAbstractSeries *s : std::exchange(m_leaving, {})) {
        chart->removeSeries(s);
        s->deleteLater();
    }
    for (QAbstractAxis *a : std::exchange(m_leavingAxes, {})) {
        chart->removeAxis(a);
        a->deleteLater();
    }
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    QAbstractSeries *shown = cxComboBox1->currentIndex() == 1 ? static_cast<QAbstractSeries *>(Series2)
                                                               : static_cast<QAbstractSeries *>(Series1);
    chart->addSeries(shown);
    shown->attachAxis(axisX);
    shown->attachAxis(axisY);
    // Laid out now: the paint waiting in the event loop would otherwise show the chart without axes
    // for a moment, before the layout it asked for.
    if (QGraphicsLayout *l = chart->layout())
        l->activate();
}

void TFX_trendform::clearHistory()
{
    tmpcb->close();
    replaceChartContent();
    chart->setTitle(initialTrendChartTitle());
}

void TFX_trendform::followCustomer()
{
    clearHistory();
    if (!tmp->isActive() || tmp->isEmpty() || tmp->recNo() < 1)
        return;
    const QString code = tmp->value(u"code"_s).toString().trimmed();
    const TrendHistoryStatement st = trendHistoryStatement(code, m_from, m_to);
    tmpcb->setSql(st.sql);
    for (auto it = st.params.cbegin(); it != st.params.cend(); ++it)
        tmpcb->setParam(it.key(), it.value());
    if (!tmpcb->open()) {
        const QString reason = tmpcb->lastError();
        tmpcb->close();
        ReportError(reason.isEmpty() ? u"数据读取失败，请检查原因！"_s : reason, this);
        return;
    }
    tmpcb->first();
    fillChart();
    chart->setTitle(trendChartTitle(m_kind, tmp->recNo(), tmp->value(u"zbxh"_s).toString().trimmed(),
                                    tmp->value(u"hm"_s).toString().trimmed()));
}

void TFX_trendform::fillChart()
{
    const int rows = tmpcb->recordCount();
    const int dateField = tmpcb->fieldIndex(u"cbrq"_s);
    const int averageField = tmpcb->fieldIndex(u"rysl"_s);
    QList<QPointF> points;
    QList<qreal> values;
    points.reserve(rows);
    values.reserve(rows);
    double top = 0;
    const int step = std::max(1, (rows + kDateLabels - 1) / kDateLabels);
    QSet<QString> written;
    for (int row = 0; row < rows; ++row) {
        const double y = Money::fromVariant(tmpcb->valueAt(row, averageField)).toDouble();
        top = std::max(top, y);
        points << QPointF(row, y);
        values << y;
        if (row % step != 0)
            continue;
        // The date alone: a date and time would be placed in the local zone. A label names one place
        // on the axis, so a second reading of a day written gets a blank after it.
        QString date = Database::readDate(tmpcb->valueAt(row, dateField)).toString(Qt::ISODate);
        while (written.contains(date))
            date += u" "_s;
        written.insert(date);
        axisX->append(date, row);
    }
    // Each reading has its slot, as the bars do.
    axisX->setRange(-0.5, rows > 0 ? rows - 0.5 : 0.5);
    // Out of the chart (see replaceChartContent), each filled in one call.
    Series1->replace(points);
    auto *bars = new QBarSet(QString());
    bars->setColor(Qt::red);
    bars->setLabelColor(Qt::black);
    bars->setBrush(barBrush());
    bars->append(values);
    Series2->append(bars);
    // Nice numbers change the tick count; each customer's scale starts from the same count, so that
    // it depends on that customer's readings alone and not on the customers looked at before.
    axisY->setTickCount(kYTicks);
    axisY->setRange(0, top > 0 ? top * 1.15 : 10);
    axisY->applyNiceNumbers();
}

TFX_dbslfrm::TFX_dbslfrm(QWidget *parent)
    : TFX_trendform(LargeMeterTrend::Change, parent)
{
    setWindowTitle(u"大表水量差异查询 "_s);
}

TFX_dbllfrm::TFX_dbllfrm(QWidget *parent)
    : TFX_trendform(LargeMeterTrend::OverRatedFlow, parent)
{
    setWindowTitle(u"日均用水量超标用户资料"_s);
}

} // namespace tapbill
