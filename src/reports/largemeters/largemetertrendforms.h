#pragma once

// The large-meter trend windows: the customers a trend procedure finds, the reading history of the
// customer the list stands on, and a chart of that customer's daily average over the reading dates.

#include "core/forms/toolwindow.h"
#include "reports/largemeters/largemeter_trend_rules.h"

class QAbstractAxis;
class QAbstractSeries;
class QCategoryAxis;
class QBarSeries;
class QChart;
class QChartView;
class QComboBox;
class QLineEdit;
class QLineSeries;
class QPushButton;
class QSplitter;
class QToolButton;
class QValueAxis;

namespace tapbill {

class DataGrid;
class DataSet;
class DbDateEdit;
class DbEdit;
class DbLookupComboBox;

// The design both windows share; the kind chooses the procedure, the columns, the chart title and
// the colours of the history.
class TFX_trendform : public ToolWindow
{
    Q_OBJECT
public:
    explicit TFX_trendform(LargeMeterTrend kind, QWidget *parent = nullptr);

    void FormCreate() override;
    void FormShow() override; // maximised

    void cmd_runClick();
    void cmd_nextClick();
    void cmd_priorClick();
    void f_qsExit();
    void cxComboBox1Change();

    // What the criteria boxes hold now.
    LargeMeterTrendCriteria criteria() const;
    LargeMeterTrend kind() const { return m_kind; }

    DataSet *tmp;   // the customers the procedure found
    DataSet *tmpcb; // the current customer's readings in the range

    // criteria
    DbDateEdit *rq1;
    DbDateEdit *rq2;
    QLineEdit *code1;
    QLineEdit *code2;
    QLineEdit *zbxh1;
    QLineEdit *zbxh2;
    DbLookupComboBox *cbch;
    QLineEdit *hm;
    QLineEdit *f_qs;
    QComboBox *cxComboBox1; // 图样
    QPushButton *cmd_run;

    // tool bar
    QToolButton *SpeedButton3; // 返回(&H)
    QToolButton *cmd_prior;
    QToolButton *cmd_next;
    DbEdit *DBEdit1; // 抄表序号
    DbEdit *DBEdit2; // 户名
    DbEdit *DBEdit3; // 表径
    DbEdit *DBEdit4; // 地址

    DataGrid *DBGridEh2; // the history (DBGridEh1 is the customer list)
    QChartView *DBChart1;
    QChart *chart;
    QLineSeries *Series1;
    QBarSeries *Series2;
    QCategoryAxis *axisX; // the reading dates, labelled as many as fit
    QValueAxis *axisY;
    QSplitter *Splitter1; // criteria | the rest
    QSplitter *Splitter2; // grids over the chart
    QSplitter *Splitter3; // list | history

private:
    void buildToolBar();
    void buildCriteria();
    void buildListsAndChart();
    // The change hook: the current customer's history and chart, from the criteria's dates.
    void followCustomer();
    void clearHistory();
    void fillChart();
    // The chart redraws itself from its series once the current customer has settled (see the .cpp).
    void makeSeries();
    void makeAxes();
    void replaceChartContent();
    void detachChart();
    void queueAttach();
    void attachChart();

    LargeMeterTrend m_kind;
    bool m_following = false; // after the first successful run
    bool m_running = false;
    bool m_chartAttached = true;  // the series and axes are in the chart
    bool m_attachQueued = false;
    QList<QAbstractSeries *> m_leaving; // still drawn until the new series go in
    QList<QAbstractAxis *> m_leavingAxes;
    QDate m_from;
    QDate m_to;
    DataSource *m_historySource;
    DataSource *m_listSource;
    DataSet *m_books; // the window's own view of the areas and books
};

// 大表水量差异查询 : customers whose daily average changed by at least 相差度数.
class TFX_dbslfrm : public TFX_trendform
{
    Q_OBJECT
public:
    explicit TFX_dbslfrm(QWidget *parent = nullptr);
};

// 日均用水量超标用户资料: customers above their calibre's rated daily flow.
class TFX_dbllfrm : public TFX_trendform
{
    Q_OBJECT
public:
    explicit TFX_dbllfrm(QWidget *parent = nullptr);
};

} // namespace tapbill
