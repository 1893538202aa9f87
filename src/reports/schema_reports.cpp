// The report kinds of the report windows.

#include "reports/schema_reports.h"

#include "reports/analysis/analysis_procedures.h"
#include "reports/receivable/receivable_procedures.h"
#include "reports/largemeters/largemeter_procedures.h"
#include "reports/received/received_procedures.h"
#include "reports/sewage/sewage_procedures.h"
#include "reports/annual/annual_procedures.h"
#include "reports/comparison/comparison_procedures.h"
#include "reports/arrears/arrears_procedures.h"
#include "reports/services/report_lists.h"
#include "platform/data/schema.h"

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

struct Kind
{
    int lb;
    const char16_t *window;
    int xh;
    const char16_t *name;
};

// The kinds each window offers; bh is the window's number in three digits and the kind in two. Kinds
// are only ever added: a site's renamed kind keeps its name.
constexpr Kind kKinds[] = {
    {1, u"TR_ysrbfrm", 1, u"按用水性质汇总"},
    {1, u"TR_ysrbfrm", 2, u"按水表口径汇总"},
    {1, u"TR_ysrbfrm", 3, u"按所属区域汇总"},
    {1, u"TR_ysrbfrm", 4, u"按抄表册汇总"},
    {1, u"TR_ysrbfrm", 5, u"应收水费明细表"},
    {2, u"TR_ysybfrm", 1, u"按用水性质汇总"},
    {2, u"TR_ysybfrm", 2, u"按水表口径汇总"},
    {2, u"TR_ysybfrm", 3, u"按所属区域汇总"},
    {2, u"TR_ysybfrm", 4, u"按抄表册汇总"},
    {2, u"TR_ysybfrm", 5, u"应收水费明细表"},
    {2, u"TR_ysybfrm", 6, u"按所属总表汇总"},
    {3, u"TR_rsrbfrm", 1, u"按用水性质汇总"},
    {3, u"TR_rsrbfrm", 2, u"按水表口径汇总"},
    {3, u"TR_rsrbfrm", 3, u"按所属区域汇总"},
    {3, u"TR_rsrbfrm", 4, u"按抄表册汇总"},
    {3, u"TR_rsrbfrm", 5, u"已收水费明细表"},
    {3, u"TR_rsrbfrm", 6, u"按收款方式汇总"},
    {4, u"TR_rsybfrm", 1, u"按用水性质汇总"},
    {4, u"TR_rsybfrm", 2, u"按水表口径汇总"},
    {4, u"TR_rsybfrm", 3, u"按所属区域汇总"},
    {4, u"TR_rsybfrm", 4, u"按抄表册汇总"},
    {4, u"TR_rsybfrm", 5, u"已收水费明细表"},
    {4, u"TR_rsybfrm", 6, u"按收款方式汇总"},
    {5, u"TR_qjtjfrm", 1, u"按用水性质汇总"},
    {5, u"TR_qjtjfrm", 2, u"按水表口径汇总"},
    {5, u"TR_qjtjfrm", 3, u"按所属区域汇总"},
    {5, u"TR_qjtjfrm", 4, u"按抄表册汇总"},
    {5, u"TR_qjtjfrm", 5, u"欠费明细表"},
    {5, u"TR_qjtjfrm", 6, u"欠费户期数统计"},
    {6, u"TR_nbfrm", 1, u"各月金额水量"},
    {6, u"TR_nbfrm", 2, u"各用水性质金额水量"},
    {6, u"TR_nbfrm", 3, u"各月水量"},
    {6, u"TR_nbfrm", 4, u"各用水性质水量"},
    {7, u"TR_yfxfrm", 1, u"用水量分类比例"},
    {7, u"TR_yfxfrm", 2, u"水费金额分类比例"},
    {7, u"TR_yfxfrm", 3, u"按水表口径对比"},
    {8, u"TR_nfxfrm", 1, u"各月用水量比例"},
    {8, u"TR_nfxfrm", 2, u"各月水费金额比例"},
    {8, u"TR_nfxfrm", 3, u"按水表口径对比"},
    {9, u"TR_tqnfxfrm", 1, u"同期用水量对比"},
    {9, u"TR_tqnfxfrm", 2, u"同期水费金额对比"},
    {10, u"TR_rspwybfrm", 1, u"按用水性质汇总"},
    {10, u"TR_rspwybfrm", 2, u"按水表口径汇总"},
    {10, u"TR_rspwybfrm", 3, u"按所属区域汇总"},
    {10, u"TR_rspwybfrm", 4, u"按抄表册汇总"},
    {10, u"TR_rspwybfrm", 5, u"已收污处费明细表"},
    {10, u"TR_rspwybfrm", 6, u"按收款方式汇总"},
    {11, u"TR_yspwybfrm", 1, u"按用水性质汇总"},
    {11, u"TR_yspwybfrm", 2, u"按水表口径汇总"},
    {11, u"TR_yspwybfrm", 3, u"按所属区域汇总"},
    {11, u"TR_yspwybfrm", 4, u"按抄表册汇总"},
    {11, u"TR_yspwybfrm", 5, u"应收污处费明细表"},
    {11, u"TR_yspwybfrm", 6, u"按所属总表汇总"},
    {12, u"TR_rswwffrm", 1, u"按卫生费类别汇总"},
    {12, u"TR_rswwffrm", 5, u"已收卫生费明细表"},
    {12, u"TR_rswwffrm", 6, u"按收款方式汇总"},
    {200, u"TR_zjsmxfrm", 1, u"增值税户已交明细表"},
    {200, u"TR_zjsmxfrm", 2, u"增值税户已交水费金额"},
};

} // namespace

void registerReportTables()
{
    // The data module's lists over these tables are declared with them.
    registerReportLists();
    static bool done = false;
    if (done)
        return;
    done = true;
    using namespace col;
    SchemaRegistry &reg = SchemaRegistry::instance();

    TableDef report{u"report"_s};
    report.columns = {identity(), text(u"bh"_s, 5, true), text(u"name"_s, 40), text(u"repname"_s, 40),
                      integer(u"lb"_s), integer(u"xh"_s)};
    report.primaryKey = {u"bh"_s};
    report.indexes = {index({u"lb"_s, u"xh"_s}, true)};
    reg.addTable(report);

    SeedRows kinds{u"report"_s, {u"lb"_s, u"xh"_s}, {u"bh"_s, u"name"_s, u"repname"_s, u"lb"_s, u"xh"_s}, {}, {}};
    for (const Kind &k : kKinds) {
        const QString bh = u"%1%2"_s.arg(k.lb, 3, 10, QChar(u'0')).arg(k.xh, 2, 10, QChar(u'0'));
        kinds.rows.append({bh, QString::fromUtf16(k.name), QString::fromUtf16(k.window), k.lb, k.xh});
    }
    reg.addSeed(kinds);

    // Indexes the reports read instead of the bills. A year's report sums every bill of the year: read
    // from the table that is a gigabyte for 200,000 customers. Each index holds every column its reports
    // read (the period, the state, the criteria and the amounts), so the database reads the index alone,
    // a fraction of the table, and in the order of its first columns, so that the bills come summed by
    // class (or by month) with each group's customers in order and nothing is sorted. An index lacking a
    // column a report reads would be worse than none: SQLite would walk it and fetch the bills from the
    // table one by one.
    //
    // The month's generation writes little into them: its rows (nothing to pay yet) go to the end of the
    // by-month index, into neither the paid nor the owed one, and into the by-class index one entry a
    // bill beside the customer's earlier months. A payment adds its bills to the paid index, takes them
    // from the owed one and changes the by-month and by-class entries in place.
    //
    // PostgreSQL sums a long period in a parallel scan of the table and reads from these indexes only the
    // (group, customer) pairs it counts: it keeps the first four columns of each (`coveringFrom`), a
    // fifth of the size, which halves the walk that counts a year's households and what every write to
    // the bills costs.
    reg.addIndex(u"cb"_s, partialIndex(u"ix_cb_paid_by_class"_s,
                                       {u"yslb"_s, u"code"_s, u"yjbz"_s, u"jkrq"_s,
                                        // the amounts
                                        u"sysl"_s, u"sfje"_s, u"cnje"_s, u"pwje"_s, u"wwf"_s, u"qt1"_s, u"zje"_s,
                                        u"autoc"_s, u"cbbz"_s, u"jtbj"_s, u"price"_s, u"j2bl"_s, u"j2sl"_s,
                                        u"j3bl"_s, u"j3sl"_s, u"ysds"_s, u"jmsy"_s,
                                        // the criteria, the other groups and the receipts
                                        u"jffs"_s, u"cby"_s, u"qhbh"_s, u"cbch"_s, u"sky"_s, u"sbxh"_s, u"zbbh"_s,
                                        u"yhbh"_s, u"sf_no"_s, u"skfsbh"_s, u"lsh"_s},
                                       u"yjbz = '1'"_s, 4));
    reg.addIndex(u"cb"_s, IndexDef{u"ix_cb_reports_by_month"_s,
                                   {u"cyear"_s, u"cmonth"_s, u"code"_s, u"yjbz"_s, u"sysl"_s, u"sfje"_s, u"pwje"_s,
                                    u"wwf"_s, u"qt1"_s, u"autoc"_s, u"cbbz"_s, u"cnje"_s, u"zje"_s, u"yslb"_s,
                                    u"jffs"_s, u"cby"_s, u"qhbh"_s, u"cbch"_s, u"sky"_s, u"sbxh"_s, u"zbbh"_s},
                                   false,
                                   {},
                                   4});
    // The annual report by class: the same bills in class order, with each class's customers in order,
    // so that neither database sorts the year's bills to sum them by class and count the households.
    // No month: the by-month index serves the reports of a month.
    reg.addIndex(u"cb"_s, IndexDef{u"ix_cb_reports_by_class"_s,
                                   {u"cyear"_s, u"yslb"_s, u"code"_s, u"yjbz"_s, u"sysl"_s, u"sfje"_s, u"pwje"_s,
                                    u"wwf"_s, u"qt1"_s, u"autoc"_s, u"cbbz"_s, u"cnje"_s, u"jffs"_s, u"cby"_s,
                                    u"qhbh"_s, u"cbch"_s, u"sky"_s, u"sbxh"_s, u"zbbh"_s},
                                   false,
                                   {},
                                   4});
    // The bills still owed, by customer and period: the arrears reports list a tenth of the bills in
    // this order.
    reg.addIndex(u"cb"_s, partialIndex(u"ix_cb_owed"_s, {u"code"_s, u"cyear"_s, u"cmonth"_s}, u"yjbz = '0'"_s));

    // The report procedures live with the report tables.
    registerReceivableProcedures();
    registerReceivedProcedures();
    registerLargeMeterTrendProcedures();
    registerSewageProcedures();
    registerArrearsProcedures();
    registerAnnualProcedures();
    registerAnalysisProcedures();
    registerComparisonProcedures();
}

} // namespace tapbill
