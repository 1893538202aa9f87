// Opening a customer-sized list: 200,000 rows of 40 columns into a DataSet shown in a table view,
// against a bare forward-only QSqlQuery that reads every value of the same rows. Prints the ratio
// (goal: at most 1.5), the absolute times, the memory the rows take (goal: under 300 MB), and the
// times of a sort and a filter over all rows. SQLite always (a file in /tmp); PostgreSQL when
// TAPBILL_TEST_PG names a server (user from TAPBILL_TEST_PG_USER).
//
//   bench_dataset [rows]

#include "platform/data/backgroundopen.h"
#include "platform/data/database.h"
#include "benchsupport/postgres.h"
#include "benchsupport/sqlitefile.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/schema.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <time.h>
#include <functional>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// One column, described once for both databases. populate() takes the table definition, the DDL,
// the INSERT column list and the SELECT list from the same entry, so a new column needs both
// expressions and a type that suits them.
struct Column
{
    const char *name;
    ColumnType type;
    // Handed on to the dialect's column type and to the table definition. The entries give 0 for
    // integers, dates, times and flags, which have no length of their own.
    int size;
    const char *sqlite; // value expression over the series number i
    // The same value as the SQLite expression in the other dialect's syntax, so both servers are
    // timed over equal rows. For i = 42 both forms of code give 00000042.
    const char *postgres;
};

// A customer archive row as the office keeps it: mostly short texts, some amounts, dates and flags.
const std::vector<Column> &columns()
{
    // Built on the first call and kept, so the reference stays valid for the whole run. The order
    // here is the column order of the table and of select *. The zero padding of code makes its
    // text order the numeric order of i.
    static const std::vector<Column> c = {
        {"code", ColumnType::Text, 10, "printf('%08d', i)", "lpad(i::text, 8, '0')"},
        {"hm", ColumnType::Text, 50, "'用户' || (i * 7919 % 99991)", "'用户' || (i * 7919 % 99991)"},
        {"dz", ColumnType::Text, 100, "'城关镇人民路' || (i % 500) || '号' || (i % 30) || '单元'", "'城关镇人民路' || (i % 500) || '号' || (i % 30) || '单元'"},
        {"phone", ColumnType::Text, 20, "'0571' || (8000000 + i)", "'0571' || (8000000 + i)"},
        {"hand", ColumnType::Text, 20, "'139' || (10000000 + i)", "'139' || (10000000 + i)"},
        {"yslb", ColumnType::Text, 4, "'0' || (i % 5)", "'0' || (i % 5)"},
        {"pwlb", ColumnType::Text, 4, "'0' || (i % 3)", "'0' || (i % 3)"},
        {"wwflb", ColumnType::Text, 4, "'Z'", "'Z'"},
        {"sbxh", ColumnType::Text, 6, "'' || (15 + i % 4 * 5)", "'' || (15 + i % 4 * 5)"},
        {"zbxh", ColumnType::Text, 10, "printf('%04d%06d', i % 400, i)", "lpad((i % 400)::text, 4, '0') || lpad(i::text, 6, '0')"},
        {"cbch", ColumnType::Text, 4, "printf('%04d', i % 400)", "lpad((i % 400)::text, 4, '0')"},
        {"qhbh", ColumnType::Text, 4, "printf('%04d', i % 20)", "lpad((i % 20)::text, 4, '0')"},
        {"cbid", ColumnType::Integer, 0, "i % 500", "i % 500"},
        {"byxzds", ColumnType::Money, 12, "(i % 99999) / 10.0", "(i % 99999) / 10.0"},
        {"syxd", ColumnType::Money, 12, "(i % 333) * 1.0", "(i % 333) * 1.0"},
        {"qtsf1", ColumnType::Money, 12, "(i % 7) * 2.5", "(i % 7) * 2.5"},
        {"bs", ColumnType::Money, 12, "1", "1"},
        {"cbrq", ColumnType::Date, 0, "date('2012-01-01', '+' || (i % 365) || ' days') || ' 00:00:00'", "DATE '2012-01-01' + (i % 365)"},
        {"kfrq", ColumnType::Date, 0, "date('2005-01-01', '+' || (i % 3000) || ' days') || ' 00:00:00'", "DATE '2005-01-01' + (i % 3000)"},
        {"czrq", ColumnType::DateTime, 0, "datetime('2012-01-01', '+' || (i % 86400) || ' seconds')", "TIMESTAMP '2012-01-01' + (i % 86400) * INTERVAL '1 second'"},
        {"jtbz", ColumnType::Boolean, 0, "i % 2", "i % 2"},
        {"ytbz", ColumnType::Boolean, 0, "i % 3 = 0", "(i % 3 = 0)::int"},
        {"tbbz", ColumnType::Boolean, 0, "0", "0"},
        {"xhbz", ColumnType::Boolean, 0, "0", "0"},
        {"yhbh", ColumnType::Text, 6, "'' || (i % 9)", "'' || (i % 9)"},
        {"yhzh", ColumnType::Text, 30, "'6222020' || (100000000 + i)", "'6222020' || (100000000 + i)"},
        {"sbno", ColumnType::Text, 20, "'SB' || i", "'SB' || i"},
        {"bj", ColumnType::Text, 50, "CASE WHEN i % 10 = 0 THEN '备注' ELSE NULL END", "CASE WHEN i % 10 = 0 THEN '备注' ELSE NULL END"},
        {"jtbh", ColumnType::Text, 4, "'01'", "'01'"},
        {"jtysrl", ColumnType::Integer, 0, "1 + i % 6", "1 + i % 6"},
        {"cyear", ColumnType::Integer, 0, "2012", "2012"},
        {"cmonth", ColumnType::Integer, 0, "1 + i % 12", "1 + i % 12"},
        {"lb", ColumnType::Integer, 0, "0", "0"},
        {"sbztbh", ColumnType::Text, 2, "'01'", "'01'"},
        {"jffs", ColumnType::Text, 2, "'0' || (i % 3)", "'0' || (i % 3)"},
        {"cbzq", ColumnType::Text, 2, "'01'", "'01'"},
        {"zbbh", ColumnType::Text, 6, "''", "''"},
        {"mail", ColumnType::Text, 40, "'u' || i || '@example.cn'", "'u' || i || '@example.cn'"},
        {"xtl", ColumnType::Text, 20, "NULL", "NULL"},
        {"price", ColumnType::Price, 12, "1.8 + (i % 3) * 0.35", "1.8 + (i % 3) * 0.35"},
    };
    return c;
}

// Processor time of this thread: on a busy machine it varies far less than the wall clock.
double cpuMs()
{
    // The clock counts the calling thread only: time spent waiting for a database server, or used
    // by a worker thread, is not in it.
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Seconds and nanoseconds joined as milliseconds: 2 s and 500,000,000 ns give 2000 + 500 =
    // 2500.
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Resident memory of the process in kB, taken from the VmRSS line the Linux kernel provides. It
// returns 0 where the file or the line is absent, so a difference of two readings is then 0 as
// well.
long rssKb()
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Files under /proc report a size of 0, so the text is read whole and split instead of looping
    // until the end of the file. From "VmRSS:   51200 kB" the six characters of the label are cut,
    // the rest is trimmed, and the part before the space gives 51200.
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// The highest resident size in kB since the process started or since the last resetPeak(). It
// catches memory that was taken and given back between two rssKb() readings.
long peakKb()
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Writing 5 to clear_refs makes Linux lower the peak to the present resident size. Without it a
// high peak from an earlier round would stand and hide the growth of this one. If the file cannot
// be opened the old peak simply stays.
void resetPeak()
{
    QFile f(u"/proc/self/clear_refs"_s);
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Creates benchjmda from columns() and fills it with a single INSERT ... SELECT on the server, so
// no row travels through the client. On false the reason is in db.error().
bool populate(Database &db, int rows)
{
    TableDef def;
    def.name = u"benchjmda"_s;
    QStringList ddl, names, values;
    for (const Column &c : columns()) {
        ColumnDef cd;
        cd.name = QString::fromLatin1(c.name);
        cd.type = c.type;
        cd.size = c.size;
        def.columns.append(cd);
        ddl.append(cd.name + u' ' + db.dialect().columnType(c.type, c.size));
        names.append(cd.name);
        values.append(QString::fromUtf8(db.kind() == Database::Kind::SQLite ? c.sqlite : c.postgres));
    }
    def.primaryKey = {u"code"_s};
    // The definition holds only the portable types, so the one built for the second database
    // equals the first.
    SchemaRegistry::instance().addTable(def);
    // A run that stopped early may have left the table behind, and the CREATE below would then
    // fail.
    db.exec(u"DROP TABLE IF EXISTS benchjmda"_s);
    if (!db.exec(u"CREATE TABLE benchjmda (%1, PRIMARY KEY (code))"_s.arg(ddl.join(u", "))))
        return false;
    const QString select = u"SELECT %1 FROM "_s.arg(values.join(u", "));
    // Both forms count i from 1 to rows, the name the column expressions use; with 3 rows the
    // recursion adds 2 and 3 and stops because 3 < 3 is false. The row count is filled in first
    // and the two texts together in one call: the expressions contain sequences such as %08d,
    // which a later arg() would take for a place marker.
    const QString sql = db.kind() == Database::Kind::SQLite
        ? u"WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) INSERT INTO benchjmda (%2) %3 s"_s
              .arg(rows).arg(names.join(u", "), select)
        : u"INSERT INTO benchjmda (%2) %3 generate_series(1, %1) AS s(i)"_s.arg(rows).arg(names.join(u", "), select);
    if (!db.exec(sql))
        return false;
    // Statistics and row visibility are settled here, so that the first timed round does not pay
    // for them. VACUUM cannot run inside a transaction block.
    if (db.kind() == Database::Kind::PostgreSQL)
        db.exec(u"VACUUM ANALYZE benchjmda"_s);
    return true;
}

// The baseline the ratios divide by: runs the query and fetches every value without keeping any.
// Returns the wall time in milliseconds and passes the processor time through cpu.
double bareIteration(Database &db, const QString &sql, long *cells, double *cpu)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu0 = cpuMs();
    QSqlQuery q = db.newQuery(); // the same numeric policy the data set uses
    q.setForwardOnly(true);
    q.exec(sql);
    const int n = q.record().count();
    long count = 0;
    while (q.next()) {
        for (int i = 0; i < n; ++i) {
            const QVariant v = q.value(i);
            // Counting makes use of each fetched value. NULLs are left out, and bj is NULL in nine
            // rows of ten and xtl in every row, so the printed figure is below rows times columns.
            count += v.isNull() ? 0 : 1;
        }
    }
    *cells = count;
    *cpu = cpuMs() - cpu0;
    return timer.nsecsElapsed() / 1e6;
}

// The machine may be busy with other work: the best of several rounds is the figure least disturbed.
double best(const std::vector<double> &v)
{
    // The vector must not be empty; run() gets here only after every round has added its figure.
    return *std::min_element(v.begin(), v.end());
}

// Builds the table, then in each round times the bare query, the data set with its view and the
// background open one after another, so that a change in the machine's load touches all three
// alike. Any failure is printed and ends this database's run.
void run(const char *label, Database &db, int rows)
{
    std::printf("\n== %s, %d rows x %zu columns\n", label, rows, columns().size());
    QElapsedTimer fill;
    fill.start();
    if (!populate(db, rows)) {
        std::printf("could not build the table: %s\n", qUtf8Printable(db.error().text));
        return;
    }
    std::printf("table built in %.1f s\n", fill.elapsed() / 1000.0);
    const QString sql = u"select * from benchjmda order by code"_s;

    // One figure per round in each vector. Those in shown include the opening, as its timer is not
    // restarted.
    std::vector<double> bare, opened, shown, bareCpu, openedCpu, background;
    long cells = 0;
    long memoryKb = 0;
    long peakDeltaKb = 0;
    const int rounds = 5;
    for (int round = 0; round < rounds; ++round) {
        double cpu = 0;
        bare.push_back(bareIteration(db, sql, &cells, &cpu));
        bareCpu.push_back(cpu);

        malloc_trim(0); // what earlier rounds freed goes back, so the growth below is this round's
        const long before = rssKb();
        resetPeak();
        // Read after the reset, so it is close to the present resident size, and the later
        // difference is the peak of this round's opening and painting.
        const long peakBefore = peakKb();
        QElapsedTimer timer;
        timer.start();
        const double cpu0 = cpuMs();
        DataSet ds(sql);
        ds.setDatabase(&db);
        if (!ds.open()) {
            std::printf("open failed: %s\n", qUtf8Printable(ds.lastError()));
            return;
        }
        opened.push_back(timer.nsecsElapsed() / 1e6);
        openedCpu.push_back(cpuMs() - cpu0);
        // Declared after the data set and before the view, so destruction runs view, model, data
        // set and nothing outlives what it points to.
        DataSetModel model(&ds);
        QTableView view;
        view.setModel(&model);
        view.resize(1200, 700);
        view.show();
        QApplication::processEvents();
        // Grabbing the viewport forces the visible cells to be painted even on the offscreen
        // platform, so the time covers a drawn table.
        view.viewport()->grab();
        shown.push_back(timer.nsecsElapsed() / 1e6);
        // Taken before the background copy below exists, so it counts one set of rows, together
        // with the model and the view. The largest round is kept, while the times keep the
        // smallest.
        memoryKb = std::max(memoryKb, rssKb() - before);
        peakDeltaKb = std::max(peakDeltaKb, peakKb() - peakBefore);

        {
            // The same rows read on a worker thread over a connection of its own, until they are held.
            DataSet held;
            held.setDatabase(&db);
            BackgroundOpen job;
            QEventLoop loop;
            // Connected before the start, so the signal cannot arrive unheard.
            QObject::connect(&job, &BackgroundOpen::finished, &loop, &QEventLoop::quit);
            QElapsedTimer t;
            t.start();
            // The loop is entered only when the job has started; otherwise nothing would end it.
            // The outcome is checked afterwards in both cases, since the finished signal alone
            // does not tell success.
            if (job.start(&held, sql, {}))
                loop.exec();
            if (job.outcome() != BackgroundOpen::Outcome::Opened) {
                std::printf("background open failed: %s\n", qUtf8Printable(job.errorText()));
                return;
            }
            background.push_back(t.nsecsElapsed() / 1e6);
        }

        // Sorting and filtering change the data set, so they wait for the last round, when its
        // opening has already been measured.
        if (round == rounds - 1) {
            QElapsedTimer t;
            t.start();
            ds.setSort(u"hm"_s);
            const double sortText = t.nsecsElapsed() / 1e6;
            t.restart();
            ds.setSort(u"byxzds desc, cbrq"_s);
            const double sortNumbers = t.nsecsElapsed() / 1e6;
            t.restart();
            // The amount is (i % 99999) / 10.0, so the first row to pass on it is i = 90001 with
            // 9000.1, while i = 90000 gives exactly 9000 and does not.
            ds.setFilter(u"hm like '*123*' or byxzds > 9000"_s);
            ds.setFiltered(true);
            const double filter = t.nsecsElapsed() / 1e6;
            const int visible = ds.recordCount();
            t.restart();
            ds.locate(u"code"_s, u"00150000"_s);
            const double locate = t.nsecsElapsed() / 1e6;
            std::printf("sort by name %.0f ms, by amount and date %.0f ms, filter %.0f ms (%d rows), locate %.1f ms\n",
                        sortText, sortNumbers, filter, visible, locate);
        }
    }
    // Each best is picked on its own, so the two sides of a ratio may come from different rounds.
    const double b = best(bare), o = best(opened), s = best(shown);
    std::printf("best of %d rounds\n", rounds);
    std::printf("bare forward-only QSqlQuery: %.0f ms (%ld values)\n", b, cells);
    std::printf("DataSet::open:               %.0f ms   ratio %.2f (goal <= 1.5)\n", o, o / b);
    std::printf("open + model + table view:   %.0f ms   ratio %.2f\n", s, s / b);
    std::printf("open in the background:      %.0f ms   ratio %.2f (own connection, rows handed over)\n",
                best(background), best(background) / b);
    std::printf("processor time: bare %.0f ms, open %.0f ms, ratio %.2f\n", best(bareCpu), best(openedCpu),
                best(openedCpu) / best(bareCpu));
    // From kB to MB: 307200 / 1024 = 300.
    std::printf("memory of the rows: %.0f MB resident, peak while opening %.0f MB (goal < 300 MB)\n",
                memoryKb / 1024.0, peakDeltaKb / 1024.0);
    db.exec(u"DROP TABLE benchjmda"_s);
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QApplication, which chooses its platform plugin while it is
    // constructed. A value already set is kept, so the table can also be watched on a real screen.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // atoi gives 0 for text that is no number, and max lifts that to one row.
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;

    {
        const QString file = QDir::tempPath() + u"/bench_dataset.db"_s;
        // The name is fixed, so a file left by an earlier run is removed before opening.
        QFile::remove(file);
        Database db;
        ConnectionParams p;
        p.database = file;
        if (!db.open(p)) {
            std::printf("SQLite: %s\n", qUtf8Printable(db.error().text));
            return 1;
        }
        run("SQLite", db, rows);
        // Closed first, so the file is no longer in use when it is deleted.
        db.close();
        bench::removeSqliteFile(file);
    }

    // The process id in the name keeps runs on the same server apart.
    return bench::runOnPostgres(u"bench_dataset_%1"_s.arg(QCoreApplication::applicationPid()), [&](Database &db) {
        run("PostgreSQL", db, rows);
        return true;
    });
}
