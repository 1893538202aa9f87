#pragma once

// What the grouped report benchmarks share beyond the bare SELECT: a kind run through its window (the
// click on 计算, the rows in the kind's data set, its grid and footers drawn), and the rounds of the
// three measures of one case with the lines they print.

#include "benchsupport/baretiming.h"
#include "benchsupport/interfacegap.h"

#include "platform/data/dataset.h"
#include "platform/data/procedure_registry.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "reports/frame/groupedreportform.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include <cstdio>
#include <functional>
#include <vector>

namespace tapbill::bench {

// Milliseconds for kind `xh` run through the window with the criteria already set, -1 when it fails
// or draws no footer; `rows` gets the data set's rows, `pause` the longest gap between the ticks of a
// timer on the interface thread meanwhile.
inline double windowRun(TGroupedReportForm *w, int xh, int *rows, double *pause = nullptr)
{
    w->repname->setKeyValue(xh);
    QElapsedTimer t;
    t.start();
    const double longest = longestPauseDuring([w] { w->cmd_run->click(); });
    if (pause)
        *pause = longest;
    DataGrid *grid = w->kindGrid(xh);
    QString footer;
    for (int i = 0; i < grid->columnCount(); ++i)
        footer += grid->footerText(i);
    DataSet *ds = w->kindDataSet(xh);
    if (!ds->isActive()) {
        std::printf("window run failed: %s\n", qUtf8Printable(ds->lastError()));
        return -1;
    }
    *rows = ds->recordCount();
    return footer.isEmpty() ? -1 : t.nsecsElapsed() / 1e6;
}

// One measure of a round: milliseconds (-1 when it failed), the rows it read into `rows`.
using Measure = std::function<double(int *rows)>;
// The window's run: as a Measure, with the longest pause of the interface thread into `pause`.
using WindowMeasure = std::function<double(int *rows, double *pause)>;

// The bare SELECT, the procedure or statement alone and the window run, one after another for each
// round; prints the best of each with its ratio to the bare SELECT, and the longest pause of the
// interface thread during the window's runs (target: none over 100 ms). False when a measure failed.
inline bool timeReportCase(const char *label, int rounds, bool statementAlone, const Measure &bareRun,
                           const Measure &aloneRun, const WindowMeasure &windowRun, double target = 1.5)
{
    std::vector<double> bareMs, aloneMs, windowMs;
    int bareRows = 0, aloneRows = 0, windowRows = 0;
    double pause = 0;
    for (int round = 0; round < rounds; ++round) {
        bareMs.push_back(bareRun(&bareRows));
        aloneMs.push_back(aloneRun(&aloneRows));
        double p = 0;
        windowMs.push_back(windowRun(&windowRows, &p));
        pause = std::max(pause, p);
        if (bareMs.back() < 0 || aloneMs.back() < 0 || windowMs.back() < 0)
            return false;
    }
    const double b = best(bareMs), a = best(aloneMs), win = best(windowMs);
    std::printf("%s: rows %d / %d / %d\n", label, bareRows, aloneRows, windowRows);
    std::printf("  bare SELECT:              %8.0f ms\n", b);
    std::printf("  %-25s %8.0f ms   ratio %.2f (target %.1f)\n",
                statementAlone ? "statement alone:" : "procedure alone:", a, a / b, target);
    std::printf("  through the window:       %8.0f ms   ratio %.2f\n", win, win / b);
    std::printf("  longest pause of the interface thread: %.0f ms (target 100)\n", pause);
    return true;
}

// The statement form of a registered procedure with these arguments by position, its values written
// into the text: the bare SELECT of exactly the work the procedure asks of the database.
inline bool procedureStatement(const QString &procedure, const QVariantList &args, Database::Kind kind, QString *sql,
                               QVariantMap *params)
{
    const ProcedureRegistry::StatementBuilder build = ProcedureRegistry::instance().statementOf(procedure);
    if (!build)
        return false;
    const ProcParams p = ProcedureRegistry::instance().positionalParams(procedure, args);
    ProcedureRegistry::Statement st;
    QString error;
    if (!build(p, kind, st, error))
        return false;
    *sql = st.sql;
    *params = st.params;
    return true;
}

} // namespace tapbill::bench
