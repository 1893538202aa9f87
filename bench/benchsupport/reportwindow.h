#pragma once

// A grouped report's kind run through its window as the operator runs it: the kind chosen, 计算
// clicked, the rows in the kind's data set and the footers of its grid drawn. The caller sets the
// criteria first.

#include "platform/data/dataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "reports/frame/groupedreportform.h"

#include <QElapsedTimer>
#include <QPushButton>

#include <cstdio>

namespace tapbill::bench {

// Milliseconds for kind `xh`, -1 when the run failed or drew no footer; `rows` gets the count.
inline double runKindThroughWindow(TGroupedReportForm *w, int xh, int *rows)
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

} // namespace tapbill::bench
