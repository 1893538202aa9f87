#include "reading/services/reading_lists.h"

#include "core/datamodule/datamodule.h"
#include "core/datamodule/sharedlists.h"
#include "customers/services/customer_lists.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

void setUp(Tdataform &dm);

ReadingLists listsOf(Tdataform &dm)
{
    ReadingLists lists;
    lists.cbts = dm.dataSet(u"cbts"_s);
    lists.jmda_db = dm.dataSet(u"jmda_db"_s);
    return lists;
}

} // namespace

void registerReadingLists()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    registerCustomerLists();
    SharedListRegistry &r = SharedListRegistry::instance();
    r.addList({u"cbts"_s, u"select * from cbts"_s, {u"cbts"_s}, false, false});
    r.addList({u"jmda_db"_s, u"select * from jmda_db order by code"_s, {u"jmda_db"_s, u"jmda"_s}, false, false});
    r.addSetUp(u"reading"_s, setUp);
}

ReadingLists &readingLists()
{
    return followDataModule(&listsOf, &registerReadingLists);
}

namespace {

void setUp(Tdataform &dm)
{
    const ReadingLists l = listsOf(dm);
    // Large-meter customers show the archive's columns of the same customer, as far as jmda holds it.
    DataSet *jmda = dm.dataSet(u"jmda"_s);
    for (const QString &column : {u"hm"_s, u"dz"_s, u"phone"_s, u"sbxh"_s, u"czrq"_s, u"yslb"_s, u"pwlb"_s,
                                  u"zbxh"_s, u"xyrq"_s, u"xyqx"_s, u"hbbz"_s, u"cbbz"_s, u"xhbz"_s, u"fbbz"_s,
                                  u"bj"_s, u"tbbz"_s})
        lists::lookup(l.jmda_db, column, u"code"_s, jmda, u"code"_s, column);

    l.cbts->setOnNewRecord([](DataSet &ds) {
        ds.setValue(u"yts"_s, 0);
        ds.setValue(u"cbts"_s, 0);
    });
}

} // namespace

} // namespace tapbill
