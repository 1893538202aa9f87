// The customer list's " 查找数据" over the 200,000-customer office of tools/gendata: one reading book,
// a name fragment and every customer, each against a bare forward-only QSqlQuery that runs the same statement and reads every
// value of the same rows, in the same run. Prints the ratios and the absolute times (best of the rounds):
//   - the search as the window runs it (statement built, shared customer rows reopened with their
//     lookups, grid reset), and with the grid painted;
//   - the shared customer rows reopened alone;
//   - how long the interface thread went without answering a 10 ms timer while the search ran (the
//     search runs on a worker connection behind the busy window).
// SQLite always (the office is kept in /tmp between runs); PostgreSQL when TAPBILL_TEST_PG names a server.
//
//   bench_archive [customers]

#include "core/datamodule/datamodule.h"
#include "benchsupport/everyright.h"
#include "benchsupport/postgres.h"
#include "core/windows/windowregistry.h"
#include "customers/archive/archive_service.h"
#include "customers/archive/customerlist.h"
#include "customers/refdata/nodetree.h"
#include "gendata/gendata.h"
#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/widgets/datagrid.h"
#include "customers/services/customer_lists.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 5;

double best(std::vector<double> v)
{
    return *std::min_element(v.begin(), v.end());
}

// Runs the statement bare and reads every value; returns milliseconds, the rows through `rows`.
double bare(Database &db, const SqlStatement &st, int *rows)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q = db.newQuery();
    q.setForwardOnly(true);
    q.prepare(st.sql);
    db.bind(q, st.params);
    if (!q.exec()) {
        std::printf("bare query failed: %s\n", qUtf8Printable(q.lastError().text()));
        return 0;
    }
    const int columns = q.record().count();
    int n = 0;
    qint64 sink = 0;
    while (q.next()) {
        ++n;
        for (int c = 0; c < columns; ++c)
            sink += q.value(c).isNull() ? 0 : 1;
    }
    *rows = n;
    const double ms = t.nsecsElapsed() / 1e6;
    return sink < 0 ? 0 : ms;
}

struct Figures
{
    std::vector<double> bare, window, painted, dataSet;
    std::vector<double> longestPause; // the longest the interface thread went without a timer tick
    int rows = 0;
};

void report(const char *what, const Figures &f)
{
    const double b = best(f.bare), w = best(f.window), p = best(f.painted), d = best(f.dataSet);
    std::printf("%-14s %6d rows  bare %6.1f ms | search %6.1f ms  ratio %5.2f | + grid painted %6.1f ms  ratio %5.2f"
                " | rows reopened alone %6.1f ms  ratio %5.2f\n",
                what, f.rows, b, w, w / b, p, p / b, d, d / b);
    if (!f.longestPause.empty())
        std::printf("%-14s while searching, the interface thread answered a 10 ms timer within %.0f ms at worst"
                    " (worst of %d rounds)\n",
                    what, *std::max_element(f.longestPause.begin(), f.longestPause.end()), int(f.longestPause.size()));
}

void run(Database &db, const char *label)
{
    std::printf("\n== %s\n", label);
    Database::setCurrent(&db);
    Tdataform dm(&db);
    setDataform(&dm);
    bench::grantEveryRight();
    Tdnglfrm *w = CreateForm<Tdnglfrm>();
    w->resize(1280, 760);
    w->show();
    QApplication::processEvents();

    // The largest book, and a two-character name fragment of a customer in the middle of the archive.
    const QString book = db.scalar(u"SELECT cbch FROM jmda GROUP BY cbch ORDER BY COUNT(*) DESC, cbch LIMIT 1"_s)
                             .toString();
    const QString fragment =
        db.scalar(u"SELECT hm FROM jmda ORDER BY code LIMIT 1 OFFSET "_s
                  + QString::number(db.scalar(u"SELECT COUNT(*) FROM jmda"_s).toInt() / 2))
            .toString()
            .left(2);
    std::printf("book %s, name fragment \"%s\"\n", qUtf8Printable(book), qUtf8Printable(fragment));

    const auto measure = [&](Figures &f, const std::function<void()> &setUp) {
        w->chk_auto->setChecked(false);
        setUp();
        const SqlStatement st = customerSearchStatement(w->criteria(), db.dialect());
        for (int round = 0; round < kRounds; ++round) {
            f.bare.push_back(bare(db, st, &f.rows));
            // A timer on the interface thread: the longest gap between its ticks is how long an operator's
            // key or click would wait while the search runs.
            QElapsedTimer tick;
            double pause = 0;
            QTimer probe;
            probe.setInterval(10);
            QObject::connect(&probe, &QTimer::timeout, [&] {
                pause = std::max(pause, tick.nsecsElapsed() / 1e6);
                tick.restart();
            });
            QElapsedTimer t;
            t.start();
            tick.start();
            probe.start();
            w->getdaClick();
            QApplication::processEvents();
            probe.stop();
            pause = std::max(pause, tick.nsecsElapsed() / 1e6);
            f.window.push_back(t.nsecsElapsed() / 1e6);
            f.longestPause.push_back(pause);
            w->DBGridEh1->viewport()->grab();
            f.painted.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            setJmdaStatement(st.sql, st.params);
            f.dataSet.push_back(t.nsecsElapsed() / 1e6);
            if (customerLists().jmda->recordCount() != f.rows)
                std::printf("row counts differ: %d / %d\n", customerLists().jmda->recordCount(), f.rows);
        }
    };
    Figures byBook, byName, everyone;
    measure(byBook, [&] {
        w->chk_cbch->setChecked(true);
        w->DBTreeView1->setCurrentItem(w->DBTreeView1->nodeOf(book));
        w->hm->clear();
    });
    measure(byName, [&] {
        w->chk_cbch->setChecked(false);
        w->hm->setText(fragment);
    });
    measure(everyone, [&] {
        w->chk_cbch->setChecked(false);
        w->hm->clear();
    });
    std::printf("best of %d rounds\n", kRounds);
    report("one book", byBook);
    report("name fragment", byName);
    report("all customers", everyone);
    delete w;
    setDataform(nullptr);
    setRightsLookup({});
}

bool ensureOffice(Database &db, int customers)
{
    if (db.tableExists(u"jmda"_s) && db.scalar(u"SELECT COUNT(*) FROM jmda"_s).toInt() >= customers)
        return true;
    QElapsedTimer t;
    t.start();
    gendata::Options options;
    options.customers = customers;
    options.months = 1; // the archive search reads no bills
    QString error;
    const bool ok = gendata::generate(db, options, [](const QString &line) {
        std::printf("  %s\n", qUtf8Printable(line));
        std::fflush(stdout);
    }, &error);
    if (!ok)
        std::printf("gendata: %s\n", qUtf8Printable(error));
    else
        std::printf("office generated in %.0f s\n", t.elapsed() / 1000.0);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int customers = argc > 1 ? std::atoi(argv[1]) : 200000;
    {
        Database db;
        ConnectionParams p;
        p.database = u"/tmp/tapbill_bench_archive_%1.db"_s.arg(customers);
        if (!db.open(p)) {
            std::printf("SQLite: %s\n", qUtf8Printable(db.error().text));
            return 1;
        }
        if (ensureOffice(db, customers))
            run(db, "SQLite");
    }
    // The generated office is kept between runs: making it takes far longer than the searches.
    return bench::runOnPostgres(
        u"tapbill_bench_archive_%1"_s.arg(customers),
        [&](Database &db) {
            if (!ensureOffice(db, customers))
                return false;
            run(db, "PostgreSQL");
            return true;
        },
        bench::KeepDatabase::Yes);
}
