#include "reading/services/reading_lists.h"

#include "core/datamodule/datamodule.h"
#include "core/datamodule/sharedlists.h"
#include "customers/services/customer_lists.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "reading/largemeters/largemeter_service.h"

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
    r.addList({u"jmda_db"_s, largeMeterRegisterSql(), {u"jmda_db"_s, u"jmda"_s, u"rate"_s, u"pwlb"_s, u"sbzt"_s}, false,
               false});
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
    // Large-meter customers read the archive's columns of the same customer with the register rows
    // (largeMeterRegisterSql), whatever the customer rows hold now; only the register's columns are written.
    l.jmda_db->setUpdateTable(u"jmda_db"_s);

    l.cbts->setOnNewRecord([](DataSet &ds) {
        ds.setValue(u"yts"_s, 0);
        ds.setValue(u"cbts"_s, 0);
    });
}

} // namespace

} // namespace tapbill
