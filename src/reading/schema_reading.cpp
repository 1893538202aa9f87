// Tables of meter reading and billing.

#include "reading/schema_reading.h"

#include "reading/handheld/handheld_procedures.h"
#include "reading/largeexchange/largeexchange_procedures.h"
#include "reading/mastermeter/mastermeter_procedures.h"
#include "reading/monthcycle/monthcycle_procedures.h"
#include "reading/notices/notices_procedures.h"
#include "reading/order/readingorder_service.h"
#include "reading/services/reading_lists.h"
#include "reading/upload/upload_procedures.h"
using namespace Qt::StringLiterals;

namespace tapbill {

namespace {


// The column that keeps a workstation's rows of a shared work table apart, so that two clerks
// uploading at once never mix their readings.
ColumnDef workstationColumn()
{
    return col::text(u"wsid"_s, 64);
}

} // namespace

QList<ColumnDef> billColumns()
{
    using namespace col;
    return {
        identity(),
        // Customer and place.
        text(u"code"_s, 10), text(u"hm"_s, 50), text(u"dz"_s, 50), text(u"zbxh"_s, 10), text(u"cbch"_s, 10),
        text(u"qhbh"_s, 10), text(u"zbbh"_s, 6), text(u"sbxh"_s, 6), text(u"yslb"_s, 1), text(u"yhlb"_s, 12),
        text(u"cby"_s, 10), text(u"tsdm"_s, 3), text(u"jffs"_s, 1), text(u"cbzq"_s, 1), text(u"sbztbh"_s, 6),
        // Period and readings.
        smallInt(u"cyear"_s), smallInt(u"cmonth"_s), dateTime(u"cbrq"_s), dateTime(u"scbrq"_s), text(u"shyf"_s, 30),
        whole(u"syxzds"_s, 10), whole(u"byxzds"_s, 10), whole(u"ysds"_s, 19), whole(u"jmsy"_s, 19),
        whole(u"jbxf"_s, 19), whole(u"sysl"_s, 10), decimal(u"bs"_s, 4, 2),
        // Prices and fees.
        price(u"price"_s, 18, 3), money(u"sfje"_s), text(u"pwlb"_s, 1), price(u"pwdj"_s, 18, 3), money(u"pwje"_s),
        text(u"wwflb"_s, 1), price(u"wwfdj"_s, 18, 4), decimal(u"wwfsl"_s, 18, 3), money(u"wwf"_s),
        money(u"qt1"_s), money(u"qt2"_s), money(u"qt3"_s), money(u"wzhk"_s), money(u"jyf"_s), money(u"fjf"_s),
        money(u"ssf"_s), flag(u"cnj"_s, true), integer(u"cnjts"_s), money(u"cnje"_s), money(u"zje"_s),
        // Tiers.
        flag(u"jtbj"_s, true), text(u"jtbh"_s, 6), whole(u"rs"_s), decimal(u"j1sl"_s, 18, 2),
        decimal(u"j2sl"_s, 18, 2), decimal(u"j3sl"_s, 18, 2), decimal(u"j1bl"_s, 18, 2), decimal(u"j2bl"_s, 18, 2),
        decimal(u"j3bl"_s, 18, 2),
        // State and payment.
        withDefault(text(u"yjbz"_s, 1), u"0"_s), dateTime(u"jkrq"_s), text(u"sky"_s, 5), text(u"skfsbh"_s, 4),
        text(u"skfs"_s, 8), text(u"lsh"_s, 10), text(u"sf_no"_s, 10), text(u"wf_no"_s, 10), money(u"syqj"_s),
        money(u"sjje"_s), money(u"byqj"_s), flag(u"pr_sf"_s), flag(u"pr_pw"_s), flag(u"pr_yt"_s),
        text(u"skbj"_s, 1), text(u"ccbzq"_s, 10), text(u"yhbh"_s, 6), text(u"yhzh"_s, 30),
        // Marks and how the row came about.
        text(u"bj"_s, 50), text(u"bz"_s, 40), text(u"zt"_s, 20), flag(u"autoc"_s, true), flag(u"cbbz"_s, true),
        text(u"inputfs"_s, 1), text(u"jby"_s, 6),
    };
}

void registerReadingTables()
{
    // The data module's lists over these tables are declared with them.
    registerReadingLists();
    static bool done = false;
    if (done)
        return;
    done = true;
    using namespace col;
    SchemaRegistry &reg = SchemaRegistry::instance();

    TableDef cb{u"cb"_s};
    cb.columns = billColumns();
    cb.indexes = {
        index({u"code"_s, u"yjbz"_s}),   // the counter, the ledgers and every per-customer lookup
        // Monthly reports, and the month cycle's questions: its generated rows, read or not.
        index({u"cyear"_s, u"cmonth"_s, u"autoc"_s, u"cbbz"_s}),
        // Manual entry's rows of one customer and period, and the month generation's test that a
        // customer has a row of the month already.
        index({u"code"_s, u"cyear"_s, u"cmonth"_s}),
        index({u"lsh"_s, u"jkrq"_s}),     // the bills of one receipt
        // Received reports and the invoice list by payment date. SQLite cannot tell how many bills a range of bound dates
        // holds and always guesses a small share, so it walks this index even over a year, which
        // reads the bills in scattered order and takes two to three times as long as reading the
        // table. A range wider than about a month is therefore written on COALESCE(jkrq, jkrq), which
        // no index serves, on both databases; PostgreSQL reads the table for such a range anyway.
        index({u"jkrq"_s}),
        index({u"cbrq"_s}),              // receivable and arrears reports by reading date
        index({u"cbch"_s, u"yjbz"_s}),   // notices and lists of one book
    };
    reg.addTable(cb);

    TableDef cbyfzl{u"cbyfzl"_s};
    cbyfzl.columns = {identity(), smallInt(u"cyear"_s), smallInt(u"cmonth"_s), dateTime(u"rq"_s), flag(u"cls"_s),
                      text(u"jbr"_s, 14), flag(u"defa"_s)};
    cbyfzl.indexes = {index({u"cyear"_s, u"cmonth"_s}, true)};
    reg.addTable(cbyfzl);

    TableDef cbts{u"cbts"_s};
    cbts.columns = {identity(), whole(u"cyear"_s), whole(u"cmonth"_s), withDefault(whole(u"yts"_s), 0),
                    withDefault(whole(u"cbts"_s), 0)};
    cbts.indexes = {index({u"cyear"_s, u"cmonth"_s}, true)};
    reg.addTable(cbts);

    TableDef jmdaDb{u"jmda_db"_s};
    jmdaDb.columns = {identity(), text(u"code"_s, 10, true), dateTime(u"cbrq"_s), whole(u"syxzds"_s),
                      whole(u"byxzds"_s), whole(u"sysl"_s), whole(u"rysl"_s)};
    jmdaDb.primaryKey = {u"code"_s};
    reg.addTable(jmdaDb);

    TableDef cbDb{u"cb_db"_s};
    cbDb.columns = {identity(), text(u"code"_s, 10), text(u"zbxh"_s, 10), dateTime(u"cbrq"_s), dateTime(u"scbrq"_s),
                    whole(u"syxzds"_s), whole(u"byxzds"_s), whole(u"sysl"_s), whole(u"rysl"_s), whole(u"srysl"_s),
                    text(u"sbxh"_s, 6), text(u"cby"_s, 10)};
    cbDb.indexes = {index({u"code"_s, u"cbrq"_s}), index({u"cbrq"_s})};
    reg.addTable(cbDb);

    TableDef zbcbjl{u"zbcbjl"_s};
    zbcbjl.columns = {identity(), text(u"bh"_s, 6), smallInt(u"cyear"_s), smallInt(u"cmonth"_s), dateTime(u"cbrq"_s),
                      dateTime(u"scbrq"_s), whole(u"syxzds"_s), whole(u"byxzds"_s), whole(u"sysl"_s),
                      text(u"cby"_s, 10), text(u"czy"_s, 14), text(u"bz"_s, 60)};
    zbcbjl.indexes = {index({u"cyear"_s, u"cmonth"_s, u"bh"_s}), index({u"bh"_s, u"cbrq"_s})};
    reg.addTable(zbcbjl);

    // Work tables of the handheld exchange, each row marked with its workstation.
    TableDef cbsele{u"cbsele"_s};
    cbsele.columns = {identity(), workstationColumn(), text(u"bh"_s, 10), text(u"stime"_s, 30)};
    cbsele.indexes = {index({u"wsid"_s})};
    reg.addTable(cbsele);

    TableDef cbtmp{u"cbtmp"_s};
    cbtmp.columns = billColumns();
    cbtmp.columns.append(workstationColumn());
    // What the carrying decided for a staged row before it writes the bills: the generated row it
    // fills (none: a new row), whether it is the reading the customer's archive moves to, and whether
    // it is a meter change held back for manual entry that only registers its record.
    cbtmp.columns.append(col::bigInt(u"hd_cbid"_s));
    cbtmp.columns.append(col::flag(u"hd_jmda"_s));
    cbtmp.columns.append(col::flag(u"hd_held"_s));
    cbtmp.indexes = {index({u"wsid"_s, u"zbxh"_s})};
    reg.addTable(cbtmp);

    TableDef cbDbTmp{u"cb_dbtmp"_s};
    cbDbTmp.columns = {identity(), workstationColumn(), text(u"code"_s, 10), dateTime(u"cbrq"_s), whole(u"syxzds"_s),
                       whole(u"byxzds"_s), whole(u"sysl"_s), text(u"cby"_s, 10), whole(u"rysl"_s),
                       dateTime(u"scbrq"_s), whole(u"srysl"_s), text(u"zbxh"_s, 10), text(u"sbxh"_s, 6),
                       // "换表" for a reading the reader marked as a meter change.
                       text(u"zt"_s, 20)};
    cbDbTmp.indexes = {index({u"wsid"_s, u"zbxh"_s})};
    reg.addTable(cbDbTmp);

    // The procedures of the month cycle live with their tables.
    registerMonthCycleProcedures();
    registerReadingOrderProcedures();
    registerHandheldProcedures();
    registerLargeExchangeProcedures();
    registerNoticeProcedures();
    registerMasterMeterProcedures();
    registerUploadProcedures();
}

} // namespace tapbill
