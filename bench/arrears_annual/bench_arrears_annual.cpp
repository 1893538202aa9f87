// The arrears and annual reports over the generated office (tools/gendata, 200,000 customers, the bills
// of 2012): arrears kind 5 with the default dates (every unpaid bill read up to today, the late fees
// recomputed through the window) and kind 6, and annual kinds 1 and 2 over the year 2012. Each is timed
// as its procedure opened in a data set alone and through the window's run (the rows in the kind's data
// set, its grid and footers), against the bare baseline: the set-based statement the procedure hands
// the database, read through a plain forward-only QSqlQuery in the same run. Prints the plans, the
// ratios and the absolute times (best of the rounds), and the longest pause of the interface thread
// during the window's runs. Targets: the procedure within 1.2 times the bare SELECT and within 2 s; no
// pause over 100 ms. SQLite always, PostgreSQL when TAPBILL_TEST_PG names a server. The office is kept
// between runs. On SQLite the data layer reads rows straight from the statement, so there the same
// statement is also stepped through SQLite's own interface (every value read in the kind it is stored,
// no driver value made), and the procedure and the window are set against that floor as well.
//
//   bench_arrears_annual [customers]     (TAPBILL_BENCH_ONLY=<part of a label> runs only the cases it names)

#include "benchsupport/baretiming.h"
#include "benchsupport/keptoffice.h"
#include "benchsupport/office.h"
#include "benchsupport/reportwindowtiming.h"
#include "benchsupport/searchtiming.h"

#include "core/datamodule/datamodule.h"
#include "core/windows/windowregistry.h"
#include "platform/data/dataset.h"
#include "platform/data/procedure_registry.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "reports/annual/annual_procedures.h"
#include "reports/annual/annualreport.h"
#include "reports/arrears/arrears_procedures.h"
#include "reports/arrears/arrearsreport.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 3;

struct Case
{
    const char *label;
    bool annual;
    int xh;
    QString procedure;
};

QList<Case> cases()
{
    return {
        {"arrears kind 5 (detail), every unpaid bill", false, 5, u"N_QJmxb"_s},
        {"arrears kind 6 (per customer), every unpaid bill", false, 6, u"N_QJQS"_s},
        {"annual kind 1 (by month), 2012", true, 1, u"N_nb1"_s},
        {"annual kind 2 (by class), 2012", true, 2, u"N_nb2"_s},
    };
}

QVariantList arguments(const Case &c)
{
    const QVariant n;
    return c.annual ? QVariantList{n, n, 2012, 6, n, n, n, n, n, n, n, n}
                    : QVariantList{n, n, QDate(1900, 1, 1), QDate(2099, 12, 31), n, n, n, n, n, n, n, n};
}

// The set-based statement the procedure hands the database, with its values: the bare baseline does
// exactly that work and reads every value of every row.
bool bareStatement(Database &db, const Case &c, QString *sql, QVariantMap *params)
{
    if (!c.annual)
        return bench::procedureStatement(c.procedure, arguments(c), db.kind(), sql, params);
    const QStringList names = annualReportParameters();
    ProcParams p;
    const QVariantList args = arguments(c);
    for (int i = 0; i < names.size() && i < args.size(); ++i)
        p.set(names.at(i), args.at(i));
    QString error;
    return annualReportStatement(p, c.xh == 2 || c.xh == 4, c.xh <= 2, db.kind(), sql, params, &error);
}

// Milliseconds for the bound statement stepped through SQLite's interface, every value of every row
// read in its stored kind (texts as the stored UTF-8); -1 when it fails or on another database.
double stepped(Database &db, const QString &sql, const QVariantMap &params, long *rows)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q = db.newQuery();
    q.setForwardOnly(true);
    q.prepare(sql);
    db.bind(q, params);
    if (!q.exec())
        return -1;
    const QVariant h = q.result()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return -1;
    sqlite3_stmt *stmt = *static_cast<sqlite3_stmt *const *>(h.constData());
    const int columns = sqlite3_column_count(stmt);
    long sum = 0;
    *rows = 0;
    // The driver has stepped to the first row already.
    for (bool row = sqlite3_data_count(stmt) > 0; row; row = sqlite3_step(stmt) == SQLITE_ROW) {
        ++*rows;
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER: sum += long(sqlite3_column_int64(stmt, i)); break;
            case SQLITE_FLOAT: sum += long(sqlite3_column_double(stmt, i)); break;
            case SQLITE_NULL: break;
            default: sum += long(sqlite3_column_bytes(stmt, i)) + (sqlite3_column_text(stmt, i) ? 1 : 0); break;
            }
        }
    }
    return sum == -1 ? -1 : t.nsecsElapsed() / 1e6;
}

// The procedure opened in a data set alone, as the windows and every other caller open it.
double alone(Database &db, const Case &c, int *rows)
{
    const ProcParams params = ProcedureRegistry::instance().positionalParams(c.procedure, arguments(c));
    QElapsedTimer t;
    t.start();
    DataSet ds;
    ds.setDatabase(&db);
    if (!ds.openProcedure(c.procedure, params)) {
        std::printf("%s failed: %s\n", qUtf8Printable(c.procedure), qUtf8Printable(ds.lastError()));
        return -1;
    }
    *rows = ds.recordCount();
    return t.nsecsElapsed() / 1e6;
}

// Through the window: criteria, 计算, the rows in the grid and the footers drawn (the detail's late fees
// recomputed on the way in).
double throughWindow(const Case &c, TGroupedReportForm *w, int *rows, double *pause)
{
    if (c.annual) {
        w->cyear->setValue(2012);
    } else {
        w->rq1->setDate(QDate(1900, 1, 1));
        w->rq2->setDate(QDate(2099, 12, 31));
    }
    return bench::windowRun(w, c.xh, rows, pause);
}

bool run(const char *label, Database &db, int customers)
{
    std::printf("\n== %s, %d customers\n", label, customers);
    if (!bench::ensureOffice(db, bench::officeOptions(customers)))
        return false;
    Database::setCurrent(&db);
    Tdataform module(&db);
    setDataform(&module);
    std::unique_ptr<TGroupedReportForm> arrears(CreateForm<TR_qjtjfrm>());
    std::unique_ptr<TGroupedReportForm> annual(CreateForm<TR_nbfrm>());
    const QString only = qEnvironmentVariable("TAPBILL_BENCH_ONLY");
    bool ok = true;
    for (const Case &c : cases()) {
        if (!only.isEmpty() && !QString::fromLatin1(c.label).contains(only))
            continue;
        TGroupedReportForm *w = c.annual ? annual.get() : arrears.get();
        QString sql;
        QVariantMap params;
        if (!bareStatement(db, c, &sql, &params)) {
            std::printf("%s: no statement\n", c.label);
            return false;
        }
        std::printf("-- %s, plan of the bare SELECT:\n", c.label);
        bench::printPlan(db, sql, params);
        std::vector<double> steppedMs, aloneMs, windowMs;
        const bool sqlite = db.kind() == Database::Kind::SQLite;
        ok = bench::timeReportCase(
            c.label, kRounds, false,
            [&](int *rows) {
                long n = 0;
                const double ms = bench::bareBound(db, sql, params, &n);
                *rows = int(n);
                if (sqlite) {
                    long m = 0;
                    steppedMs.push_back(stepped(db, sql, params, &m));
                    if (m != n)
                        steppedMs.back() = -1;
                }
                return ms;
            },
            [&](int *rows) {
                aloneMs.push_back(alone(db, c, rows));
                return aloneMs.back();
            },
            [&](int *rows, double *pause) {
                windowMs.push_back(throughWindow(c, w, rows, pause));
                return windowMs.back();
            },
            1.2);
        if (!ok)
            break;
        if (sqlite) {
            const double floor = bench::best(steppedMs);
            if (floor <= 0) {
                std::printf("  statement stepped through SQLite: failed\n");
            } else {
                std::printf("  statement stepped through SQLite: %6.0f ms; procedure alone %.2f, window %.2f times that\n",
                            floor, bench::best(aloneMs) / floor, bench::best(windowMs) / floor);
            }
        }
    }
    arrears.reset();
    annual.reset();
    setDataform(nullptr);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int customers = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;
    bench::registerAllTables();
    registerArrearsProcedures();
    registerAnnualProcedures();
    return bench::runOnKeptOffices(u"tapbill_bench_office_%1"_s.arg(customers),
                                   [&](Database &db) { return run(bench::dialectName(db), db, customers); });
}
