#pragma once

// What the grouped report benchmarks share beyond the bare SELECT: a kind run through its window (the
// click on 计算, the rows in the kind's data set, its grid and footers drawn), and the rounds of the
// three measures of one case with the lines they print.

#include "benchsupport/baretiming.h"

#include "platform/data/dataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "reports/frame/groupedreportform.h"

#include <QElapsedTimer>
#include <QPushButton>

#include <cstdio>
#include <functional>
#include <vector>

namespace tapbill::bench {

// Milliseconds for kind `xh` run through the window with the criteria already set, -1 when it fails
// or draws no footer; `rows` gets the data set's rows.
inline double windowRun(TGroupedReportForm *w, int xh, int *rows)
{
    w->repname->setKeyValue(xh);
    QElapsedTimer t;
    t.start();
    w->cmd_run->click();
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

// The bare SELECT, the procedure or statement alone and the window run, one after another for each
// round; prints the best of each with its ratio to the bare SELECT. False when a measure failed.
inline bool timeReportCase(const char *label, int rounds, bool statementAlone, const Measure &bareRun,
                           const Measure &aloneRun, const Measure &windowRun)
{
    std::vector<double> bareMs, aloneMs, windowMs;
    int bareRows = 0, aloneRows = 0, windowRows = 0;
    for (int round = 0; round < rounds; ++round) {
        bareMs.push_back(bareRun(&bareRows));
        aloneMs.push_back(aloneRun(&aloneRows));
        windowMs.push_back(windowRun(&windowRows));
        if (bareMs.back() < 0 || aloneMs.back() < 0 || windowMs.back() < 0)
            return false;
    }
    const double b = best(bareMs), a = best(aloneMs), win = best(windowMs);
    std::printf("%s: rows %d / %d / %d\n", label, bareRows, aloneRows, windowRows);
    std::printf("  bare SELECT:              %8.0f ms\n", b);
    std::printf("  %-25s %8.0f ms   ratio %.2f (target 1.5)\n", statementAlone ? "statement alone:" : "procedure alone:",
                a, a / b);
    std::printf("  through the window:       %8.0f ms   ratio %.2f\n", win, win / b);
    return true;
}

} // namespace tapbill::bench
