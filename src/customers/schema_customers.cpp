// Tables of the customer accounts and reference data.

#include "customers/schema_customers.h"

#include "customers/services/customer_lists.h"
#include "customers/archive/archive_service.h"
#include "platform/data/schema.h"

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// Assembles one table definition. The lists are taken by value and moved into place, so callers
// can write them in braces. Key and indexes may be left out; tables such as cnjts and hbjl pass an
// empty key because they have an identity() column instead of a code, and still need to give their
// indexes after it.
TableDef table(const QString &name, QList<ColumnDef> columns, QStringList key = {}, QList<IndexDef> indexes = {})
{
    TableDef t{name};
    t.columns = std::move(columns);
    t.primaryKey = std::move(key);
    t.indexes = std::move(indexes);
    return t;
}


// Declares jmda, the customer archive with one row per code. Where a text lives in a small table,
// the archive stores its key: yslb, pwlb, wwflb, cbzq, jffs, sbztbh, zbbh and jtbh are looked up
// that way by the jmda list. Such a column has to stay as wide as the key it points to, as sbztbh
// and sbzt.ztbh are with 6 characters; widening one side alone would admit codes the other cannot
// hold.
void declareArchive(SchemaRegistry &reg)
{
    using namespace col;
    // Every flag is set or cleared, never left empty; a customer added anywhere but in the
    // new-installation window counts as approved.
    reg.addTable(table(
        u"jmda"_s,
        {
            text(u"code"_s, 10, true), text(u"hm"_s, 50), text(u"dz"_s, 50), text(u"phone"_s, 50),
            text(u"hand"_s, 30), text(u"xtl"_s, 30), text(u"mail"_s, 30), dateTime(u"czrq"_s),
            text(u"sbztbh"_s, 6), flag(u"tbbz"_s, true), flag(u"cbbz"_s, true), flag(u"fbbz"_s, true),
            flag(u"xhbz"_s, true), flag(u"hbbz"_s, true), flag(u"fkbz"_s, true), flag(u"shbj"_s, true, 1),
            text(u"jybz"_s, 1), text(u"odl"_s, 50), text(u"zgbz"_s, 1), flag(u"zjsbj"_s, true),
            text(u"zjsh"_s, 20), text(u"bj"_s, 120), smallInt(u"lb"_s), text(u"jffs"_s, 1), text(u"yslb"_s, 1),
            text(u"pwlb"_s, 1), text(u"wwflb"_s, 1), money(u"qtsf1"_s), text(u"qtsf1bz"_s, 100),
            money(u"qtsf2"_s), money(u"qtsf3"_s), money(u"qtsf4"_s), text(u"qtsf2bz"_s, 100),
            text(u"qtsf3bz"_s, 100), text(u"qtsf4bz"_s, 100), flag(u"jtbz"_s, true), text(u"jtbh"_s, 6),
            whole(u"jtysrl"_s), flag(u"jtdtbj"_s, true), text(u"zbbh"_s, 6), text(u"qhbh"_s, 6),
            text(u"cbch"_s, 4), text(u"zbxh"_s, 10), smallInt(u"cbid"_s), text(u"cbzq"_s, 1),
            text(u"cbydh"_s, 2), dateTime(u"cbrq"_s), whole(u"syxzds"_s, 10), whole(u"byxzds"_s, 10),
            whole(u"syxd"_s, 10), whole(u"rysl"_s, 10), text(u"sbxh"_s, 6), text(u"lxbh"_s, 20),
            text(u"sbno"_s, 20), text(u"sbcd"_s, 20), whole(u"kdjxz"_s), dateTime(u"gsrq"_s),
            dateTime(u"hbrq"_s), dateTime(u"xyrq"_s), whole(u"xyqx"_s), decimal(u"bs"_s, 4, 2),
            dateTime(u"zxrq"_s), text(u"yhbh"_s, 6), text(u"kfyh"_s, 30), text(u"yhzh"_s, 30),
            text(u"kfmc"_s, 50), dateTime(u"kfrq"_s), text(u"yhhth"_s, 12), text(u"ytbh"_s, 10),
            flag(u"ytbz"_s, true), flag(u"dtbj"_s, true), dateTime(u"dtrq"_s), text(u"tsdm"_s, 3),
            money(u"qkje"_s, 19), price(u"sfdj"_s, 19), price(u"pwdj"_s, 19), money(u"zysje"_s, 19),
            money(u"ftf"_s, 19), text(u"djlbbz"_s, 1), whole(u"dkyj"_s), whole(u"ksf"_s), whole(u"mycd"_s),
            // The period of the latest reading, written by manual reading entry.
            smallInt(u"cyear"_s), smallInt(u"cmonth"_s),
        },
        {u"code"_s},
        // Lookups by book and position, by reading sequence number (typed at the counter and in
        // every look-up box), by bank account (the mailing list) and by mailing key.
        {index({u"cbch"_s, u"cbid"_s}), index({u"zbxh"_s}), index({u"yhzh"_s}), index({u"ytbh"_s}),
         index({u"qhbh"_s}), index({u"zbbh"_s})}));
}

// Declares the code lists, areas, master meters, late-fee tables and tier tables. The archive and
// the change records store the short text keys of many of them. The definitions name no foreign
// keys, so a code deleted or renamed here does not change the rows that already use it.
void declareTariffs(SchemaRegistry &reg)
{
    using namespace col;
    // The rate list does not pass these names on unchanged: it selects yslb as lb and price a
    // second time as dj. Renaming a column here means changing that statement too, and lookups on
    // the list go by lb.
    reg.addTable(table(u"rate"_s, {text(u"yslb"_s, 1, true), text(u"yhlb"_s, 12), price(u"price"_s, 18, 3), money(u"fjf"_s)},
                       {u"yslb"_s}));
    // a1 is what jmda.pwlb and the old and new codes in dnratejl hold, and a2 is the text shown
    // for it. a5 stores three decimals while its list shows two, so the screen can show less than
    // the stored value.
    reg.addTable(table(u"pwlb"_s,
                       {text(u"a1"_s, 1, true), text(u"a2"_s, 12), price(u"a3"_s, 18, 2), text(u"a4"_s, 12),
                        decimal(u"a5"_s, 18, 3), price(u"dj1"_s, 18, 2), decimal(u"bl1"_s, 18, 2),
                        price(u"dj2"_s, 18, 2), decimal(u"bl2"_s, 18, 2)},
                       {u"a1"_s}));
    // The default for lb serves rows inserted without that column. A row added through the wwflb
    // list gets the same 0 from its new-row handler, so both ways have to be changed together.
    reg.addTable(table(u"wwflb"_s,
                       {text(u"bh"_s, 1, true), text(u"mc"_s, 50), price(u"dj"_s, 18, 4), text(u"dw"_s, 10),
                        text(u"lx"_s, 20), text(u"mj"_s, 20), money(u"je"_s), withDefault(smallInt(u"lb"_s), 0),
                        flag(u"sys"_s)},
                       {u"bh"_s}));
    // Choosing an sbxh in a replacement record copies dj, sbcd and xyqx from here into hbjl. The
    // copy of sbcd always fits, as hbjl.sbcd takes 40 characters and this one 30.
    reg.addTable(table(u"ratesb"_s,
                       {text(u"sbxh"_s, 6, true), whole(u"jbxf"_s, 10), whole(u"kdjxz"_s, 10), text(u"sblx"_s, 20),
                        text(u"sbcd"_s, 30), whole(u"xyqx"_s), money(u"dj"_s), text(u"meno"_s, 50), whole(u"rysl"_s)},
                       {u"sbxh"_s}));
    // lxbh is text, but the sblx list sorts it through lists::numericOrder(), so codes are
    // expected to be numbers in text form.
    reg.addTable(table(u"sblx"_s,
                       {text(u"lxbh"_s, 6, true), text(u"mc"_s, 30), text(u"sbcd"_s, 50), whole(u"syqx"_s),
                        whole(u"sbdj"_s), text(u"bz"_s, 50)},
                       {u"lxbh"_s}));
    // hbjl.yybh stores bh, and the hbjl list shows yymc for it.
    reg.addTable(table(u"hbyy"_s, {text(u"bh"_s, 6, true), text(u"yymc"_s, 30)}, {u"bh"_s}));
    // The column dncbjl.jbr is looked up here only by the lists for kinds 0 and 1. The lists for
    // kinds 2, 3 and 4 look the same column up in the login list, so the meaning of a jbr code
    // depends on lb.
    reg.addTable(table(u"cbyk"_s, {text(u"bh"_s, 2, true), text(u"name"_s, 10), text(u"bz"_s, 20)}, {u"bh"_s}));
    reg.addTable(table(u"qtxm"_s, {text(u"bh"_s, 6, true), text(u"name"_s, 30), text(u"meno"_s, 50)}, {u"bh"_s}));
    // The lock is tested with "lock = 0", so it is never empty.
    reg.addTable(table(u"dkyh"_s,
                       {text(u"yhbh"_s, 6, true), text(u"yhmc"_s, 30), text(u"dz"_s, 40), text(u"lxr"_s, 20),
                        text(u"phone"_s, 30), text(u"meno"_s, 50), text(u"filetype"_s, 20), flag(u"lock"_s, true)},
                       {u"yhbh"_s}));
    reg.addTable(table(u"skfs"_s, {text(u"bh"_s, 4, true), text(u"fs"_s, 8)}, {u"bh"_s}));
    reg.addTable(table(u"jffs"_s, {text(u"d1"_s, 1, true), text(u"d2"_s, 8), real(u"ssf"_s)}, {u"d1"_s}));
    reg.addTable(table(u"kkyy"_s, {text(u"bh"_s, 10, true), text(u"name"_s, 40)}, {u"bh"_s}));

    // Lists that come with the database and have no window.
    reg.addTable(table(u"sbzt"_s, {text(u"ztbh"_s, 6, true), text(u"ztmc"_s, 20), flag(u"tbbz"_s)}, {u"ztbh"_s}));
    // e01 is a code and not a number of months: 3 stands for the three-month cycle, but 4 for the
    // six-month one. Code that needs the length has to translate it.
    reg.addTable(table(u"cbzq"_s, {text(u"e01"_s, 1, true), text(u"e02"_s, 20)}, {u"e01"_s}));
    reg.addTable(table(u"gsfs"_s, {text(u"c1"_s, 1, true), text(u"c2"_s, 20)}, {u"c1"_s}));
    reg.addTable(table(u"gslb"_s, {text(u"a1"_s, 10, true), text(u"a2"_s, 30)}, {u"a1"_s}));
    reg.addTable(table(u"yflb"_s, {text(u"b1"_s, 1, true), text(u"b2"_s, 20)}, {u"b1"_s}));
    reg.addTable(table(u"bhlb"_s, {text(u"tsdm"_s, 3, true), text(u"tsmc"_s, 30)}, {u"tsdm"_s}));

    // Areas (lb 0) and reading books (lb 1) in one code space.
    reg.addTable(table(u"cbjda"_s,
                       {identity(), text(u"bh"_s, 4, true), text(u"name"_s, 100), smallInt(u"lb"_s),
                        text(u"parent"_s, 4), text(u"cby"_s, 2), text(u"code1"_s, 10), text(u"code2"_s, 10),
                        smallInt(u"bmpid"_s), text(u"up"_s, 50), smallInt(u"cbid"_s)},
                       {u"bh"_s}, {index({u"parent"_s, u"bh"_s})}));
    // zbbh is the number that jmda.zbbh refers to and that pickMasterMeter() returns; zbmc is the
    // text the archive list shows for it.
    reg.addTable(table(u"zbzl"_s,
                       {text(u"zbbh"_s, 6, true), text(u"zbmc"_s, 50), text(u"dz"_s, 100), text(u"bz"_s, 100),
                        text(u"sbxh"_s, 10), whole(u"byxzds"_s), dateTime(u"cbrq"_s), whole(u"syxzds"_s),
                        whole(u"sysl"_s), money(u"dj"_s)},
                       {u"zbbh"_s}));

    // The one late-fee parameter row; a1 is the day as text without a leading zero.
    reg.addTable(table(u"cnjrq"_s,
                       {text(u"a1"_s, 2, true), decimal(u"a2"_s, 18, 4), whole(u"a3"_s), whole(u"a4"_s),
                        money(u"a5"_s), whole(u"a6"_s), whole(u"a7"_s), flag(u"bj"_s)},
                       {u"a1"_s}));
    // The second index is unique, so a year and month can have one row at most, and adding the
    // same month again fails in the database. The index on cny only speeds up searching and lets
    // values repeat.
    reg.addTable(table(u"cnjts"_s,
                       {identity(), whole(u"cyear"_s), whole(u"cmonth"_s), dateTime(u"rq1"_s), dateTime(u"rq2"_s),
                        whole(u"ts"_s), text(u"cny"_s, 6), text(u"meno"_s, 50)},
                       {}, {index({u"cny"_s}), index({u"cyear"_s, u"cmonth"_s}, true)}));

    // jmda.jtbh names a row here by bh, and the archive list shows its name as jtname.
    reg.addTable(table(u"jtlb"_s,
                       {text(u"bh"_s, 6, true), text(u"name"_s, 20), whole(u"rs"_s), whole(u"sl"_s), text(u"meno"_s, 50)},
                       {u"bh"_s}));
    // The key joins bh and jb, so one bh can have several rows as long as their jb differs. The
    // jtbhs list reads the rows of a single :bh in the order of jb.
    reg.addTable(table(u"jtbhs"_s,
                       {text(u"bh"_s, 6, true), whole(u"jb"_s), text(u"name"_s, 20), whole(u"st"_s), whole(u"ed"_s),
                        decimal(u"bl"_s, 18, 3), text(u"meno"_s, 50), flag(u"Hst"_s), flag(u"Hed"_s), whole(u"rs"_s),
                        whole(u"sl"_s)},
                       {u"bh"_s, u"jb"_s}));
}

// Account-change records. Copies of archive columns are as wide as the archive's.
void declareChangeRecords(SchemaRegistry &reg)
{
    using namespace col;
    // dj, sbcd and xyqx are copies taken when sbxh is entered, not lookups. A later price change
    // in ratesb therefore leaves existing replacement records as they were, while yymc, which is
    // looked up by yybh, follows changes in hbyy.
    reg.addTable(table(u"hbjl"_s,
                       {identity(), text(u"code"_s, 10), text(u"hm"_s, 50), whole(u"syxzds"_s), whole(u"byxzds"_s),
                        whole(u"zjsl"_s), whole(u"Nbyxzds"_s), dateTime(u"hbrq"_s), dateTime(u"xyrq"_s),
                        whole(u"xyqx"_s), text(u"sbxh"_s, 6), text(u"osbxh"_s, 6), dateTime(u"zbrq"_s),
                        memo(u"wxjl"_s), memo(u"yffk"_s), text(u"sbcd"_s, 40), money(u"dj"_s), text(u"sbno"_s, 20),
                        text(u"yybh"_s, 6), flag(u"shbj"_s), text(u"zbxh"_s, 10), text(u"lxbh"_s, 20),
                        text(u"cby"_s, 10), integer(u"auto"_s), text(u"olxbh"_s, 20), text(u"osbno"_s, 20),
                        text(u"dz"_s, 50), text(u"lxr"_s, 20), text(u"phone"_s, 20), dateTime(u"ozbrq"_s)},
                       {}, {index({u"hbrq"_s}), index({u"code"_s})}));
    // jbr holds a login code: the dnhmjl list presets it from OperatorCode and looks the name up
    // by it. oldhm and newhm are 50 wide to match jmda.hm.
    reg.addTable(table(u"dnhmjl"_s,
                       {identity(), text(u"code"_s, 10), text(u"zbxh"_s, 10), text(u"oldhm"_s, 50),
                        text(u"newhm"_s, 50), text(u"yy"_s, 50), text(u"meno"_s, 50), text(u"phone"_s, 30),
                        text(u"jbr"_s, 5), dateTime(u"rq"_s), text(u"loginid"_s, 5), flag(u"shbj"_s)},
                       {}, {index({u"rq"_s})}));
    // Old and new codes are stored without their texts. The dnratejl list looks up all four, so
    // renaming a class in rate or pwlb also changes what earlier records show.
    reg.addTable(table(u"dnratejl"_s,
                       {identity(), text(u"code"_s, 10), text(u"hm"_s, 50), text(u"old_yslb"_s, 1),
                        text(u"old_pwlb"_s, 1), text(u"new_yslb"_s, 1), text(u"new_pwlb"_s, 1), text(u"meno"_s, 50),
                        text(u"jbr"_s, 5), dateTime(u"rq"_s), flag(u"shbj"_s), text(u"loginid"_s, 5),
                        text(u"zbxh"_s, 10)},
                       {}, {index({u"rq"_s})}));
    // shbj and rq may stay empty as far as the table goes. The list sets them to false and today
    // for a new row; a statement that inserts directly has to supply both itself.
    reg.addTable(table(u"dnxhjl"_s,
                       {identity(), text(u"code"_s, 10), text(u"hm"_s, 50), whole(u"syxzds"_s), whole(u"byxzds"_s),
                        whole(u"btsl"_s), dateTime(u"rq"_s), text(u"jbr"_s, 5), flag(u"shbj"_s), text(u"xhyy"_s, 30),
                        text(u"meno"_s, 30), text(u"loginid"_s, 5), text(u"zbxh"_s, 10)},
                       {}, {index({u"rq"_s})}));
    // Removal (lb 0), reinstallation (1), base-reading change (2), suspension (3), resumption (4).
    reg.addTable(table(u"dncbjl"_s,
                       {identity(), text(u"code"_s, 10), text(u"hm"_s, 50), text(u"zbxh"_s, 10), whole(u"syxzds"_s),
                        whole(u"byxzds"_s), whole(u"tbsy"_s), dateTime(u"rq"_s), text(u"jbr"_s, 5), flag(u"shbj"_s),
                        text(u"yy"_s, 50), text(u"meno"_s, 50), text(u"loginid"_s, 5), text(u"gcdh"_s, 16),
                        whole(u"lb"_s)},
                       {}, {index({u"lb"_s, u"rq"_s})}));
    // jbr is wider here than the 5 characters in the other records because the list presets it
    // with OperatorName, a name, and not with the operator's code. It is therefore not looked up.
    reg.addTable(table(u"dnyhzhjl"_s,
                       {identity(), text(u"code"_s, 10), dateTime(u"rq"_s), text(u"old_yhzh"_s, 50),
                        text(u"old_kfmc"_s, 50), dateTime(u"old_rq"_s), text(u"new_yhzh"_s, 50),
                        text(u"new_kfmc"_s, 50), flag(u"shbj"_s), text(u"bz"_s, 50), text(u"jbr"_s, 14),
                        text(u"old_yhbh"_s, 6), text(u"new_yhbh"_s, 6), text(u"hm"_s, 50)},
                       {}, {index({u"rq"_s})}));
    // zbxh and yhzh are as wide as in jmda, 10 and 30 characters, so a customer's values can be
    // stored uncut and compared as they are. Cutting either one would break the join.
    reg.addTable(table(u"ytzl"_s,
                       {identity(), text(u"zbxh"_s, 10), text(u"yhzh"_s, 30), text(u"kfmc"_s, 50), text(u"yhbh"_s, 6),
                        text(u"yhhth"_s, 12), dateTime(u"rq"_s), text(u"zjlx"_s, 10), text(u"zjbh"_s, 50),
                        text(u"lxr"_s, 40), text(u"lxphone"_s, 30), flag(u"ytbz"_s), text(u"ytbh"_s, 6),
                        text(u"ytdz"_s, 50), text(u"ytr"_s, 30), text(u"ytphone"_s, 30), memo(u"bz"_s)},
                       // A customer finds his record by key and account (the debit bills join on both), so
                       // a pair names one record; the editor tests it first, the index holds against a
                       // second workstation saving the same pair at the same moment.
                       {}, {index({u"zbxh"_s, u"yhzh"_s}, true)}));
}

// Registers the rows a new database starts with. The values of a row are matched to the column
// names by position, so a column added to a seed needs a value at the same place in each of its
// rows. The second argument repeats the primary key of the table, except for cnjrq: its key a1 is
// the day itself, a setting and not a fixed code.
void declareFirstRows(SchemaRegistry &reg)
{
    // Customer states; the statistics count the codes 01 to 09, and 02 marks a suspended customer.
    reg.addSeed(SeedRows{u"sbzt"_s,
                         {u"ztbh"_s},
                         {u"ztbh"_s, u"ztmc"_s, u"tbbz"_s},
                         {{u"01"_s, u"在用水"_s, 0},
                          {u"02"_s, u"已停表"_s, 1},
                          {u"03"_s, u"已拆表"_s, 0},
                          {u"04"_s, u"已封表"_s, 0},
                          {u"05"_s, u"已销户"_s, 0},
                          {u"06"_s, u"临时表"_s, 0},
                          {u"07"_s, u"无水表"_s, 0},
                          {u"08"_s, u"无用水"_s, 0},
                          {u"09"_s, u"其他"_s, 0}},
                         {}});
    // Reading cycles of 1, 2, 3 and 6 months.
    reg.addSeed(SeedRows{u"cbzq"_s,
                         {u"e01"_s},
                         {u"e01"_s, u"e02"_s},
                         {{u"1"_s, u"月抄"_s}, {u"2"_s, u"双月抄"_s}, {u"3"_s, u"季抄"_s}, {u"4"_s, u"半年抄"_s}},
                         {}});
    // Customers store d1 in jmda.jffs, so these codes must keep their meaning once there are
    // customers. The series starts at 2, and ssf begins at 0 for both.
    reg.addSeed(SeedRows{u"jffs"_s,
                         {u"d1"_s},
                         {u"d1"_s, u"d2"_s, u"ssf"_s},
                         {{u"2"_s, u"营业厅交费"_s, 0.0}, {u"3"_s, u"银行代扣"_s, 0.0}},
                         {}});
    // Collection ways; the debit-bill printing presets 006.
    reg.addSeed(SeedRows{u"skfs"_s,
                         {u"bh"_s},
                         {u"bh"_s, u"fs"_s},
                         {{u"001"_s, u"现金"_s},
                          {u"002"_s, u"支票"_s},
                          {u"003"_s, u"转帐"_s},
                          {u"004"_s, u"电汇"_s},
                          {u"005"_s, u"其他"_s},
                          {u"006"_s, u"银行代扣"_s}},
                         {}});
    // Class 'Z' is what a new customer gets: no sanitation fee.
    reg.addSeed(SeedRows{u"wwflb"_s,
                         {u"bh"_s},
                         {u"bh"_s, u"mc"_s, u"dj"_s, u"dw"_s, u"je"_s, u"lb"_s},
                         {{u"Z"_s, u"不收卫生费"_s, 0, u"方"_s, 0, 0}},
                         {}});
    // Day 15 of the next month, no late fee until the office sets a rate.
    reg.addSeed(SeedRows{u"cnjrq"_s,
                         {},
                         {u"a1"_s, u"a2"_s, u"a3"_s, u"a4"_s, u"a5"_s, u"a6"_s, u"a7"_s, u"bj"_s},
                         {{u"15"_s, 0, 1, 0, 0, 0, 0, 0}},
                         {}});
    reg.addSeed(SeedRows{u"gsfs"_s, {u"c1"_s}, {u"c1"_s, u"c2"_s}, {{u"1"_s, u"直接供水"_s}, {u"2"_s, u"二次供水"_s}}, {}});
    reg.addSeed(SeedRows{u"gslb"_s,
                         {u"a1"_s},
                         {u"a1"_s, u"a2"_s},
                         {{u"1"_s, u"居民用水"_s}, {u"2"_s, u"非居民用水"_s}, {u"3"_s, u"特种用水"_s}},
                         {}});
    reg.addSeed(SeedRows{u"yflb"_s, {u"b1"_s}, {u"b1"_s, u"b2"_s}, {{u"1"_s, u"居民用户"_s}, {u"2"_s, u"单位用户"_s}}, {}});
}

} // namespace

// Hands the tables, first rows, lists and procedures to their registries. The lists are registered
// on each call, ahead of the test below, and rely on a flag of their own; the rest runs on the
// first call only.
void registerCustomerTables()
{
    // The data module's lists over these tables are declared with them.
    registerCustomerLists();
    // A plain flag without a lock: calls are expected one after another, not from several threads
    // at once.
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so that a step below that leads back here returns at once and
    // does not declare the tables twice.
    done = true;
    SchemaRegistry &reg = SchemaRegistry::instance();
    declareArchive(reg);
    declareTariffs(reg);
    declareChangeRecords(reg);
    // Comes after the table declarations because the seeds refer to tables by name; those named
    // there are declared by declareTariffs().
    declareFirstRows(reg);
    // The procedures of the customer accounts live with their tables.
    registerArchiveProcedures();
}

} // namespace tapbill
