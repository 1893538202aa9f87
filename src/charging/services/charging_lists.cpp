/*
 * Declares three shared lists to the registry and finds them again by the same names in the
 * current data module. Registration happens once per process and hands over setUp(), which adds
 * the look-up and the defaults of new rows. chargingLists() passes both the finder and the
 * registration to followDataModule().
 */
#include "charging/services/charging_lists.h"

#include "core/datamodule/datamodule.h"
#include "core/datamodule/sharedlists.h"
#include "core/session/session.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

void setUp(Tdataform &dm);

ChargingLists listsOf(Tdataform &dm)
{
    ChargingLists lists;
    lists.cbzf = dm.dataSet(u"cbzf"_s);
    lists.qtsf = dm.dataSet(u"qtsf"_s);
    lists.fkjl = dm.dataSet(u"fkjl"_s);
    return lists;
}

} // namespace

void registerChargingLists()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    registerCustomerLists();
    SharedListRegistry &r = SharedListRegistry::instance();
    // The condition 1 = 0 matches no row, so the query yields the columns alone.
    r.addList({u"cbzf"_s, u"select * from cbzf where 1 = 0"_s, {u"cbzf"_s}, false, false});
    r.addList({u"qtsf"_s, u"select * from qtsf order by id"_s, {u"qtsf"_s}, false, false});
    // The list is called fkjl but reads the table fkzl.
    r.addList({u"fkjl"_s, u"select * from fkzl where 1 = 0 order by code"_s, {u"fkzl"_s}, false, false});
    r.addSetUp(u"charging"_s, setUp);
}

ChargingLists &chargingLists()
{
    return followDataModule(&listsOf, &registerChargingLists);
}

namespace {

void setUp(Tdataform &dm)
{
    const ChargingLists l = listsOf(dm);
    lists::lookup(l.qtsf, u"Tbhmc"_s, u"bh"_s, dm.dataSet(u"qtxm"_s), u"bh"_s, u"name"_s, u"项目名称"_s);
    // The handler runs for each new record, so the date is taken when the row is made and not when
    // the module is set up.
    l.qtsf->setOnNewRecord([](DataSet &ds) {
        ds.setValue(u"shbj"_s, false);
        ds.setValue(u"rq"_s, Clock::today());
    });
    l.fkjl->setOnNewRecord([](DataSet &ds) {
        ds.setValue(u"jbr"_s, OperatorName);
        ds.setValue(u"rq"_s, Clock::today());
    });
}

} // namespace

} // namespace tapbill
