/*
 * Declares the statements behind the shared lists of the customer accounts and gives the lists
 * their lookups, display formats and new-row defaults. registerCustomerLists() puts the statements
 * and the setUp() callback into SharedListRegistry, and customerLists() returns pointers that
 * listsOf() fetches by name from the data module. A list name therefore has to be spelled the same
 * in both functions. The jmda list begins with a statement that finds no rows, and
 * setJmdaStatement() exchanges it for the one a caller needs.
 */
#include "customers/services/customer_lists.h"

#include "core/datamodule/datamodule.h"
#include "core/datamodule/sharedlists.h"
#include "core/rules/checked.h"
#include "core/rules/late_fee_calendar.h"
#include "core/session/session.h"
#include "core/settings/systemini.h"
#include "platform/data/clock.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/data/money.h"

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// Declared ahead because registerCustomerLists() passes it on before its body appears.
void setUp(Tdataform &dm);

// Fetches the lists and data sources of one data module by name. The pointers hold for that module
// only, so setUp() calls this with the module it was given and does not go through
// customerLists().
CustomerLists listsOf(Tdataform &dm)
{
    CustomerLists lists;
    lists.hbjl = dm.dataSet(u"hbjl"_s);
    lists.ratesb = dm.dataSet(u"ratesb"_s);
    lists.hbyy = dm.dataSet(u"hbyy"_s);
    lists.cbjda = dm.dataSet(u"cbjda"_s);
    lists.sblx = dm.dataSet(u"sblx"_s);
    lists.cbyk = dm.dataSet(u"cbyk"_s);
    lists.cbzq = dm.dataSet(u"cbzq"_s);
    lists.jffs = dm.dataSet(u"jffs"_s);
    lists.rate = dm.dataSet(u"rate"_s);
    lists.pwlb = dm.dataSet(u"pwlb"_s);
    lists.bhlb = dm.dataSet(u"bhlb"_s);
    lists.zbbh = dm.dataSet(u"zbbh"_s);
    lists.cnjrq = dm.dataSet(u"cnjrq"_s);
    lists.Tcnjrq = dm.dataSet(u"Tcnjrq"_s);
    lists.cnjts = dm.dataSet(u"cnjts"_s);
    lists.dnhmjl = dm.dataSet(u"dnhmjl"_s);
    lists.dnratejl = dm.dataSet(u"dnratejl"_s);
    lists.dnxhjl = dm.dataSet(u"dnxhjl"_s);
    lists.dncbjl = dm.dataSet(u"dncbjl"_s);
    lists.dnzbjl = dm.dataSet(u"dnzbjl"_s);
    lists.dndsjl = dm.dataSet(u"dndsjl"_s);
    lists.dntbjl = dm.dataSet(u"dntbjl"_s);
    lists.dnfbjl = dm.dataSet(u"dnfbjl"_s);
    lists.dnyhzhjl = dm.dataSet(u"dnyhzhjl"_s);
    lists.yflb = dm.dataSet(u"yflb"_s);
    lists.gsfs = dm.dataSet(u"gsfs"_s);
    lists.gslb = dm.dataSet(u"gslb"_s);
    lists.wwflb = dm.dataSet(u"wwflb"_s);
    lists.jmda = dm.dataSet(u"jmda"_s);
    lists.Tjmda = dm.dataSet(u"Tjmda"_s);
    lists.qtxm = dm.dataSet(u"qtxm"_s);
    lists.skfs = dm.dataSet(u"skfs"_s);
    lists.dkyh = dm.dataSet(u"dkyh"_s);
    lists.ytzl = dm.dataSet(u"ytzl"_s);
    lists.kkyy = dm.dataSet(u"kkyy"_s);
    lists.jtbhs = dm.dataSet(u"jtbhs"_s);
    lists.jtlb = dm.dataSet(u"jtlb"_s);
    lists.zbzl = dm.dataSet(u"zbzl"_s);
    lists.sbzt = dm.dataSet(u"sbzt"_s);
    lists.qh = dm.dataSet(u"qh"_s);
    lists.cbch = dm.dataSet(u"cbch"_s);
    // A data source carries the name of its list with _s added. Lists such as jmda, hbjl and the
    // change records have none here.
    lists.rate_s = dm.dataSource(u"rate_s"_s);
    lists.pwlb_s = dm.dataSource(u"pwlb_s"_s);
    lists.cbyk_s = dm.dataSource(u"cbyk_s"_s);
    lists.cbjda_s = dm.dataSource(u"cbjda_s"_s);
    lists.bhlb_s = dm.dataSource(u"bhlb_s"_s);
    lists.jffs_s = dm.dataSource(u"jffs_s"_s);
    lists.ratesb_s = dm.dataSource(u"ratesb_s"_s);
    lists.hbyy_s = dm.dataSource(u"hbyy_s"_s);
    lists.qtxm_s = dm.dataSource(u"qtxm_s"_s);
    lists.skfs_s = dm.dataSource(u"skfs_s"_s);
    lists.cnjrq_s = dm.dataSource(u"cnjrq_s"_s);
    lists.dkyh_s = dm.dataSource(u"dkyh_s"_s);
    lists.cbzq_s = dm.dataSource(u"cbzq_s"_s);
    lists.ytzl_s = dm.dataSource(u"ytzl_s"_s);
    lists.jtlb_s = dm.dataSource(u"jtlb_s"_s);
    lists.zbzl_s = dm.dataSource(u"zbzl_s"_s);
    lists.wwflb_s = dm.dataSource(u"wwflb_s"_s);
    lists.sblx_s = dm.dataSource(u"sblx_s"_s);
    lists.gsfs_s = dm.dataSource(u"gsfs_s"_s);
    lists.gslb_s = dm.dataSource(u"gslb_s"_s);
    lists.yflb_s = dm.dataSource(u"yflb_s"_s);
    lists.sbzt_s = dm.dataSource(u"sbzt_s"_s);
    lists.qh_s = dm.dataSource(u"qh_s"_s);
    lists.cbch_s = dm.dataSource(u"cbch_s"_s);
    return lists;
}

} // namespace

// Registers the lists once; later calls return at the flag. An entry gives the list name, its
// statement, the tables it reads and two flags. The first flag is true only for jtbhs, whose
// statement contains a parameter. The second is true for exactly those lists whose _s data source
// listsOf() fetches, so a list that gains or loses its source has to be changed in both places.
void registerCustomerLists()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    SharedListRegistry &r = SharedListRegistry::instance();
    r.addList({u"hbjl"_s, u"select * from hbjl order by code"_s, {u"hbjl"_s}, false, false});
    // sbxh is text, and plain text order would put 100 before 15, so the order expression comes
    // from lists::numericOrder().
    r.addList({u"ratesb"_s, u"select * from ratesb order by "_s + lists::numericOrder(u"sbxh"_s), {u"ratesb"_s}, false, true});
    r.addList({u"hbyy"_s, u"select * from hbyy order by bh"_s, {u"hbyy"_s}, false, true});
    r.addList({u"cbjda"_s, u"select * from cbjda order by parent, bh"_s, {u"cbjda"_s}, false, true});
    r.addList({u"sblx"_s, u"select * from sblx order by "_s + lists::numericOrder(u"lxbh"_s), {u"sblx"_s}, false, true});
    r.addList({u"cbyk"_s, u"select * from cbyk order by bh"_s, {u"cbyk"_s}, false, true});
    r.addList({u"cbzq"_s, u"select * from cbzq order by e01"_s, {u"cbzq"_s}, false, true});
    r.addList({u"jffs"_s, u"select * from jffs order by d1"_s, {u"jffs"_s}, false, true});
    // yslb leaves this statement as lb, and price appears twice, as itself and as dj. Lookups into
    // the list have to search lb, as those for jmda and dnratejl do.
    r.addList({u"rate"_s, u"select yslb as lb, yhlb, price, fjf, price as dj from rate order by yslb"_s, {u"rate"_s}, false, true});
    r.addList({u"pwlb"_s, u"select * from pwlb order by a1"_s, {u"pwlb"_s}, false, true});
    r.addList({u"bhlb"_s, u"select * from bhlb order by tsdm"_s, {u"bhlb"_s}, false, true});
    // Despite its name this list reads bhlb. The zbbh column of a customer is looked up in zbzl.
    r.addList({u"zbbh"_s, u"select * from bhlb order by tsdm"_s, {u"bhlb"_s}, false, false});
    r.addList({u"cnjrq"_s, u"select * from cnjrq limit 1"_s, {u"cnjrq"_s}, false, true});
    // Reads just the two columns that the calculated field rq needs. :cyear and :cmonth do not
    // occur in the statement, but rq reads them as parameters, so a caller has to set them first.
    r.addList({u"Tcnjrq"_s, u"select a1, a3 from cnjrq limit 1"_s, {u"cnjrq"_s}, false, false});
    r.addList({u"cnjts"_s, u"select * from cnjts order by id"_s, {u"cnjts"_s}, false, false});
    // Records of the same date are put in a fixed order by id; rq alone would leave it open.
    r.addList({u"dnhmjl"_s, u"select * from dnhmjl order by rq, id"_s, {u"dnhmjl"_s}, false, false});
    r.addList({u"dnratejl"_s, u"select * from dnratejl order by rq, id"_s, {u"dnratejl"_s}, false, false});
    r.addList({u"dnxhjl"_s, u"select * from dnxhjl order by rq, id"_s, {u"dnxhjl"_s}, false, false});
    // This statement and the next four are the same and do not filter by lb, so as opened here
    // each list reads all five kinds. They differ in their lookups and in the lb given to new
    // rows.
    r.addList({u"dncbjl"_s, u"select * from dncbjl order by rq, id"_s, {u"dncbjl"_s}, false, false});
    r.addList({u"dnzbjl"_s, u"select * from dncbjl order by rq, id"_s, {u"dncbjl"_s}, false, false});
    r.addList({u"dndsjl"_s, u"select * from dncbjl order by rq, id"_s, {u"dncbjl"_s}, false, false});
    r.addList({u"dntbjl"_s, u"select * from dncbjl order by rq, id"_s, {u"dncbjl"_s}, false, false});
    r.addList({u"dnfbjl"_s, u"select * from dncbjl order by rq, id"_s, {u"dncbjl"_s}, false, false});
    r.addList({u"dnyhzhjl"_s, u"select * from dnyhzhjl order by rq, id"_s, {u"dnyhzhjl"_s}, false, false});
    r.addList({u"yflb"_s, u"select * from yflb order by b1"_s, {u"yflb"_s}, false, true});
    r.addList({u"gsfs"_s, u"select * from gsfs order by c1"_s, {u"gsfs"_s}, false, true});
    r.addList({u"gslb"_s, u"select * from gslb order by a1"_s, {u"gslb"_s}, false, true});
    r.addList({u"wwflb"_s, u"select * from wwflb order by bh"_s, {u"wwflb"_s}, false, true});
    r.addList({u"jmda"_s, defaultJmdaStatement(), {u"jmda"_s}, false, false});
    r.addList({u"Tjmda"_s, u"select code, dz, phone from jmda order by code"_s, {u"jmda"_s}, false, false});
    r.addList({u"qtxm"_s, u"select * from qtxm order by bh"_s, {u"qtxm"_s}, false, true});
    r.addList({u"skfs"_s, u"select * from skfs order by bh"_s, {u"skfs"_s}, false, true});
    r.addList({u"dkyh"_s, u"select * from dkyh order by yhbh"_s, {u"dkyh"_s}, false, true});
    r.addList({u"ytzl"_s, u"select * from ytzl order by zbxh"_s, {u"ytzl"_s}, false, true});
    r.addList({u"kkyy"_s, u"select * from kkyy order by bh"_s, {u"kkyy"_s}, false, false});
    r.addList({u"jtbhs"_s, u"select * from jtbhs where bh = :bh order by jb"_s, {u"jtbhs"_s}, true, false});
    r.addList({u"jtlb"_s, u"select * from jtlb order by bh"_s, {u"jtlb"_s}, false, true});
    r.addList({u"zbzl"_s, u"select * from zbzl order by zbbh"_s, {u"zbzl"_s}, false, true});
    r.addList({u"sbzt"_s, u"select * from sbzt order by ztbh"_s, {u"sbzt"_s}, false, true});
    // qh and cbch split the one table by lb, areas in the first and books in the second, whereas
    // the cbjda list holds both.
    r.addList({u"qh"_s, u"select * from cbjda where lb = 0 order by parent, bh"_s, {u"cbjda"_s}, false, true});
    r.addList({u"cbch"_s, u"select * from cbjda where lb = 1 order by parent, bh"_s, {u"cbjda"_s}, false, true});
    r.addSetUp(u"customers"_s, setUp);
}

// The condition is never true, so the list opens with the columns of jmda and without rows.
// Windows can bind to it without the whole archive being read.
QString defaultJmdaStatement()
{
    return u"select a.* from jmda a where 1 = 0 order by a.code"_s;
}

// Puts a new statement into the shared jmda list, opens it and goes to the first row. Other users
// of the list see the new rows too. When opening fails it returns false with the new statement
// still in place; the former one is not restored, so the caller has to set a working statement
// before the list can be used again.
bool setJmdaStatement(const QString &sql, const QVariantMap &params)
{
    DataSet *jmda = customerLists().jmda;
    jmda->close();
    jmda->setSql(sql);
    // Parameters left from the former statement must not mix with those of the new one.
    jmda->clearParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        jmda->setParam(it.key(), it.value());
    if (!jmda->open())
        return false;
    jmda->first();
    return true;
}

CustomerLists &customerLists()
{
    return followDataModule(&listsOf, &registerCustomerLists);
}

namespace {

// Completes the lists of one data module: first lookups and formats, then new-row defaults, and
// last the handler that fills in a replacement record. Field names are plain strings here, so a
// column renamed in the schema or in a statement above has to be renamed here as well.
void setUp(Tdataform &dm)
{
    const CustomerLists l = listsOf(dm);
    using lists::format;
    using lists::lookup;

    // The arguments are the list, the new field, the code column, the list searched, its key, the
    // column shown and an optional label. A record with yybh 3 shows the yymc of the hbyy row
    // whose bh is 3.
    lookup(l.hbjl, u"Tyymc"_s, u"yybh"_s, l.hbyy, u"bh"_s, u"yymc"_s, u"换表原因"_s);
    format(l.hbjl, u"dj"_s, u"0.00"_s);

    format(l.rate, u"fjf"_s, u".0.00"_s);
    format(l.rate, u"price"_s, u"0.000"_s);
    format(l.rate, u"dj"_s, u"0.000"_s);
    // The display format does not cover typing, so the edit format is set separately to keep three
    // decimals there too.
    l.rate->declareField(u"dj"_s)->setEditFormat(u"0.000"_s);

    format(l.pwlb, u"a3"_s, u"0.00"_s);
    format(l.pwlb, u"a5"_s, u"0.00"_s);
    format(l.cnjrq, u"a5"_s, u"0.00"_s);
    format(l.wwflb, u"dj"_s, u"0.0000"_s);
    format(l.jtbhs, u"bl"_s, u"0.000"_s);

    // The due date is worked out here rather than by the database. rq: the day before the date
    // (:cyear, :cmonth, day a1) moved a3 months on; null when the parameters cannot give a date.
    l.Tcnjrq->setReadOnly(true);
    // With :cyear 2024, :cmonth 5, a1 "15" and a3 1, the date 15 May moves to 15 June and rq is 14
    // June 2024.
    l.Tcnjrq->addCalculatedField(u"rq"_s, FieldType::Date, [](const DataSet &ds, int row) -> QVariant {
        // a3 is rounded to a whole number as Money first. raw() counts in steps of Money::Scale,
        // so dividing by it gives the plain count of months: a stored 1 comes out as 1.
        const Checked<QDate> due = LateFeeDueDate(ds.param(u"cyear"_s).toInt(), ds.param(u"cmonth"_s).toInt(),
                                                  ds.valueAt(row, u"a1"_s).toString(),
                                                  int(Money::fromVariant(ds.valueAt(row, u"a3"_s)).rounded(0).raw()
                                                      / Money::Scale));
        return due ? QVariant(*due) : QVariant();
    });

    lookup(l.dnhmjl, u"Tjjrxm"_s, u"jbr"_s, dm.login, u"dh"_s, u"xm"_s, u"经办人"_s);
    lookup(l.dnratejl, u"Told_yslb"_s, u"old_yslb"_s, l.rate, u"lb"_s, u"yhlb"_s);
    lookup(l.dnratejl, u"Tnew_yslb"_s, u"new_yslb"_s, l.rate, u"lb"_s, u"yhlb"_s);
    lookup(l.dnratejl, u"Told_pwlb"_s, u"old_pwlb"_s, l.pwlb, u"a1"_s, u"a2"_s);
    lookup(l.dnratejl, u"Tnew_pwlb"_s, u"new_pwlb"_s, l.pwlb, u"a1"_s, u"a2"_s);
    lookup(l.dnratejl, u"Tjbr"_s, u"jbr"_s, dm.login, u"dh"_s, u"xm"_s);
    lookup(l.dnxhjl, u"Tjbr"_s, u"jbr"_s, dm.login, u"dh"_s, u"xm"_s);
    lookup(l.dncbjl, u"Tjbr"_s, u"jbr"_s, l.cbyk, u"bh"_s, u"name"_s, u"拆表人员"_s);
    lookup(l.dnzbjl, u"Tjbr"_s, u"jbr"_s, l.cbyk, u"bh"_s, u"name"_s, u"装表人员"_s);
    lookup(l.dndsjl, u"Tjbr"_s, u"jbr"_s, dm.login, u"dh"_s, u"xm"_s);
    lookup(l.dntbjl, u"Tjbr"_s, u"jbr"_s, dm.login, u"dh"_s, u"xm"_s);
    lookup(l.dnfbjl, u"Tjbr"_s, u"jbr"_s, dm.login, u"dh"_s, u"xm"_s);
    lookup(l.dnyhzhjl, u"new_yhmc"_s, u"new_yhbh"_s, l.dkyh, u"yhbh"_s, u"yhmc"_s);
    lookup(l.dnyhzhjl, u"old_yhmc"_s, u"old_yhbh"_s, l.dkyh, u"yhbh"_s, u"yhmc"_s);

    // The state code is looked up twice: sbztmc gets its name and Tsbtbbz its tbbz flag, which
    // among the first rows is 1 for 02 alone.
    lookup(l.jmda, u"sbztmc"_s, u"sbztbh"_s, l.sbzt, u"ztbh"_s, u"ztmc"_s, u"用户状态"_s);
    lookup(l.jmda, u"Tsbtbbz"_s, u"sbztbh"_s, l.sbzt, u"ztbh"_s, u"tbbz"_s);
    lookup(l.jmda, u"Tyslb"_s, u"yslb"_s, l.rate, u"lb"_s, u"yhlb"_s);
    lookup(l.jmda, u"Tpwlb"_s, u"pwlb"_s, l.pwlb, u"a1"_s, u"a2"_s);
    lookup(l.jmda, u"Tcbzq"_s, u"cbzq"_s, l.cbzq, u"e01"_s, u"e02"_s);
    lookup(l.jmda, u"Tjffs"_s, u"jffs"_s, l.jffs, u"d1"_s, u"d2"_s);
    lookup(l.jmda, u"Tzbmc"_s, u"zbbh"_s, l.zbzl, u"zbbh"_s, u"zbmc"_s);
    lookup(l.jmda, u"jtname"_s, u"jtbh"_s, l.jtlb, u"bh"_s, u"name"_s);
    lookup(l.jmda, u"wwfname"_s, u"wwflb"_s, l.wwflb, u"bh"_s, u"mc"_s);
    format(l.jmda, u"qtsf1"_s, u"0.00"_s);
    format(l.jmda, u"bs"_s, u"0.00"_s);

    lookup(l.ytzl, u"yhmc"_s, u"yhbh"_s, l.dkyh, u"yhbh"_s, u"yhmc"_s, u"代扣银行"_s);

    // New-row defaults.
    l.hbjl->setOnNewRecord([](DataSet &ds) {
        ds.setValue(u"shbj"_s, false);
        // dj and xyqx start at 0 and are replaced as soon as a known sbxh is entered, by the
        // handler at the end of this function.
        ds.setValue(u"dj"_s, 0);
        ds.setValue(u"xyqx"_s, 0);
        ds.setValue(u"hbrq"_s, Clock::today());
        ds.setValue(u"zbrq"_s, Clock::today());
    });
    // Change records start unapproved and dated today. The handlers below capture this lambda by
    // copy, because they run after setUp() has returned and its locals are gone.
    const auto approvalAndDate = [](DataSet &ds) {
        ds.setValue(u"shbj"_s, false);
        ds.setValue(u"rq"_s, Clock::today());
    };
    l.dnratejl->setOnNewRecord(approvalAndDate);
    l.dnxhjl->setOnNewRecord(approvalAndDate);
    l.dnhmjl->setOnNewRecord([approvalAndDate](DataSet &ds) {
        approvalAndDate(ds);
        // Read when the row is added, not during setUp(), so it names the operator of that moment.
        ds.setValue(u"jbr"_s, OperatorCode);
    });
    // One table, five kinds of record told apart by lb.
    const QList<DataSet *> meterRecords = {l.dncbjl, l.dnzbjl, l.dndsjl, l.dntbjl, l.dnfbjl};
    // The position in meterRecords is the lb written: dncbjl gives 0, dnzbjl 1, dndsjl 2, dntbjl 3
    // and dnfbjl 4. Changing the order would file new records under another kind.
    for (int kind = 0; kind < meterRecords.size(); ++kind) {
        meterRecords[kind]->setOnNewRecord([approvalAndDate, kind](DataSet &ds) {
            approvalAndDate(ds);
            ds.setValue(u"lb"_s, kind);
        });
    }
    l.dnyhzhjl->setOnNewRecord([approvalAndDate](DataSet &ds) {
        approvalAndDate(ds);
        ds.setValue(u"jbr"_s, OperatorName);
    });
    l.ytzl->setOnNewRecord([](DataSet &ds) {
        ds.setValue(u"zbxh"_s, QString());
        ds.setValue(u"rq"_s, Clock::today());
        ds.setValue(u"zjlx"_s, u"身份证"_s);
        ds.setValue(u"ytbz"_s, true);
        // A preset that the operator can change; yhmc shows a bank name only if dkyh has a row
        // with the code 1.
        ds.setValue(u"yhbh"_s, u"1"_s);
    });
    l.qh->setOnNewRecord([](DataSet &ds) {
        // The qh statement selects lb = 0, so a row saved without this value would be missing when
        // the list is read again.
        ds.setValue(u"lb"_s, 0);
        ds.setValue(u"bmpid"_s, 0);
    });
    l.cbjda->setOnNewRecord([](DataSet &ds) {
        // New rows in this list are books by default, although it shows areas as well. To add an
        // area through it, lb has to be set to 0 afterwards.
        ds.setValue(u"lb"_s, 1);
        ds.setValue(u"cbid"_s, 1);
    });
    l.jmda->setOnNewRecord([](DataSet &ds) {
        ds.setValue(u"wwflb"_s, u"Z"_s);
        ds.setValue(u"jtbz"_s, false);
        ds.setValue(u"ytbz"_s, false);
        // These codes start as empty strings and not as null, since an SQL comparison such as yhzh
        // = '' does not match a null.
        for (const QString &f : {u"zbbh"_s, u"cbch"_s, u"sbxh"_s, u"qhbh"_s, u"yslb"_s, u"yhzh"_s, u"yhbh"_s})
            ds.setValue(f, QString());
        ds.setValue(u"cbrq"_s, Clock::today());
        ds.setValue(u"byxzds"_s, 0);
        ds.setValue(u"lb"_s, 0);
        ds.setValue(u"bs"_s, 1);
    });
    l.wwflb->setOnNewRecord([](DataSet &ds) { ds.setValue(u"lb"_s, 0); });

    // A new calibre brings its price, name and service life along, when the calibre is known.
    l.hbjl->onFieldChange(u"sbxh"_s, [ratesb = l.ratesb](Field &field) {
        DataSet *ds = field.dataSet();
        // Values are copied only while the record is being edited, and only once ratesb is open,
        // which may not have happened yet when the first record is entered.
        if (!ds || !ds->isEditing() || !EnsureOpen(ratesb))
            return;
        const int row = ratesb->findRow(u"sbxh"_s, {field.value()});
        // An unknown calibre leaves dj, sbcd and xyqx as they are, including values brought along
        // by a calibre entered before.
        if (row < 0)
            return;
        ds->setValue(u"dj"_s, ratesb->valueAt(row, u"dj"_s));
        ds->setValue(u"sbcd"_s, ratesb->valueAt(row, u"sbcd"_s));
        ds->setValue(u"xyqx"_s, ratesb->valueAt(row, u"xyqx"_s));
    });
}

} // namespace

} // namespace tapbill
