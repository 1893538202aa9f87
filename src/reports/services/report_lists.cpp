/*
 * Declares the report-kinds list to the shared list registry and hands callers its data set and
 * data source, both looked up by name in the current data module.
 */
#include "reports/services/report_lists.h"

#include "core/datamodule/datamodule.h"
#include "core/datamodule/sharedlists.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

ReportLists listsOf(Tdataform &dm)
{
    ReportLists lists;
    lists.report = dm.dataSet(u"report"_s);
    lists.report_s = dm.dataSource(u"report_s"_s);
    return lists;
}

} // namespace

void registerReportLists()
{
    // Lets repeated calls return early, so the list is added to the registry once.
    static bool done = false;
    if (done)
        return;
    done = true;
    SharedListRegistry &r = SharedListRegistry::instance();
    r.addList({u"report"_s, u"select * from report order by bh"_s, {u"report"_s}, false, true});
}

ReportLists &reportLists()
{
    return followDataModule(&listsOf, &registerReportLists);
}

} // namespace tapbill
