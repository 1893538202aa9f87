// Tables of charging and receivables.

#include "charging/schema_charging.h"

#include "charging/bank/bank_procedures.h"
#include "charging/debitprint/unsettled_debit_procedures.h"
#include "charging/invoices/invoice_procedures.h"
#include "charging/services/charging_lists.h"
#include "platform/data/schema.h"

using namespace Qt::StringLiterals;

namespace tapbill {

void registerChargingTables()
{
    // The data module's lists over these tables are declared with them.
    registerChargingLists();
    static bool done = false;
    if (done)
        return;
    done = true;
    using namespace col;
    SchemaRegistry &reg = SchemaRegistry::instance();

    // Log of state changes and deletions of bills (insert only).
    TableDef sfxg{u"sfxg"_s};
    sfxg.columns = {identity(), text(u"code"_s, 10), dateTime(u"cbrq"_s), whole(u"syxzds"_s, 10),
                    whole(u"byxzds"_s, 10), whole(u"sysl"_s, 10), money(u"sfje"_s), money(u"pwje"_s), money(u"zje"_s),
                    text(u"czy"_s, 10), dateTime(u"rq"_s), text(u"bj"_s, 12), text(u"yjbz"_s, 1), text(u"yslb"_s, 3)};
    sfxg.indexes = {index({u"rq"_s}), index({u"code"_s})};
    reg.addTable(sfxg);

    // Log of value corrections (insert only).
    TableDef sfgz{u"sfgz"_s};
    sfgz.columns = {identity(), text(u"code"_s, 10), dateTime(u"cbrq"_s), whole(u"o_syxzds"_s, 10),
                    whole(u"o_byxzds"_s, 10), whole(u"o_sysl"_s, 10), whole(u"n_syxzds"_s, 10),
                    whole(u"n_byxzds"_s, 10), whole(u"n_sysl"_s, 10), money(u"o_zje"_s), money(u"n_zje"_s),
                    text(u"czy"_s, 10), dateTime(u"rq"_s), text(u"bj"_s, 1), text(u"yjbz"_s, 1), text(u"yslb"_s, 3),
                    integer(u"rno"_s)};
    sfgz.indexes = {index({u"rq"_s})};
    reg.addTable(sfgz);

    // Voided-receipt register: one row per returned bill and one reversal row per void.
    TableDef cbzf{u"cbzf"_s};
    cbzf.columns = {identity(), text(u"code"_s, 10), text(u"hm"_s, 50), text(u"dz"_s, 50), dateTime(u"cbrq"_s),
                    dateTime(u"jkrq"_s), whole(u"syxzds"_s, 10), whole(u"byxzds"_s, 10), whole(u"sysl"_s, 10),
                    price(u"price"_s, 18, 3), money(u"sfje"_s), money(u"pwje"_s), money(u"cnje"_s), money(u"zje"_s),
                    money(u"wwf"_s), text(u"yslb"_s, 1), text(u"pwlb"_s, 1), price(u"pwdj"_s, 18, 3),
                    text(u"lsh"_s, 10), text(u"sf_no"_s, 10), text(u"wf_no"_s, 10), text(u"sbxh"_s, 6),
                    text(u"zbxh"_s, 10), text(u"sky"_s, 5), text(u"cby"_s, 10), text(u"jffs"_s, 1),
                    text(u"skfs"_s, 8), money(u"wzhk"_s), flag(u"cnj"_s), text(u"ccbzq"_s, 10),
                    dateTime(u"zfrq"_s), text(u"jbr"_s, 10), money(u"jyf"_s), money(u"fjf"_s), money(u"ssf"_s),
                    text(u"yjbz"_s, 1), text(u"tsdm"_s, 3), text(u"bj"_s, 50), text(u"skbj"_s, 1), text(u"zt"_s, 20),
                    text(u"cbzq"_s, 1), text(u"yhlb"_s, 12), text(u"bz"_s, 40), text(u"wwflb"_s, 1),
                    integer(u"cnjts"_s), dateTime(u"scbrq"_s)};
    // The invoice list reads the voided bills of a range of payment days.
    cbzf.indexes = {index({u"zfrq"_s}), index({u"code"_s, u"lsh"_s}), index({u"jkrq"_s})};
    reg.addTable(cbzf);

    // The serial of continuous printing, shared by every workstation: exactly one row.
    TableDef yhlsh{u"yhlsh"_s};
    yhlsh.columns = {whole(u"lsh"_s)};
    reg.addTable(yhlsh);
    reg.addSeed(SeedRows{u"yhlsh"_s, {}, {u"lsh"_s}, {{1}}, {}});

    // Stage of a bank's result file, private to the workstation that reads it; cb_id keeps the bill
    // that a staged row was matched to.
    TableDef tmpyhin{u"tmpyhin"_s};
    tmpyhin.columns = {identity(), text(u"wsid"_s, 64), text(u"code"_s, 10), dateTime(u"cbrq"_s),
                       text(u"yhbh"_s, 6), text(u"yhzh"_s, 30), text(u"kfmc"_s, 50), money(u"ykje"_s),
                       money(u"skje"_s), dateTime(u"jkrq"_s), text(u"yybh"_s, 10), flag(u"bj"_s, true),
                       bigInt(u"cb_id"_s)};
    // The posting finds each bill's staged row by the workstation and the bill; with the workstation
    // alone it read the whole stage once per bill.
    tmpyhin.indexes = {index({u"wsid"_s}), index({u"wsid"_s, u"cb_id"_s})};
    reg.addTable(tmpyhin);
    // The bank collection export lists the debit customers of one bank.
    reg.addIndex(u"jmda"_s, index({u"yhbh"_s}));
    registerBankProcedures();
    registerUnsettledDebitProcedures();
    registerInvoiceProcedures();

    // Other receivables.
    TableDef qtsf{u"qtsf"_s};
    qtsf.columns = {identity(), text(u"code"_s, 10), text(u"bh"_s, 6), text(u"hm"_s, 50), date(u"rq"_s),
                    money(u"je"_s), text(u"meno"_s, 50), text(u"jby"_s, 10), date(u"skrq"_s), text(u"sky"_s, 10),
                    flag(u"shbj"_s)};
    qtsf.indexes = {index({u"code"_s})};
    reg.addTable(qtsf);

    // Card register: one row per card written.
    TableDef fkzl{u"fkzl"_s};
    fkzl.columns = {identity(), text(u"code"_s, 10), text(u"zbxh"_s, 10), text(u"hm"_s, 50), text(u"lkr"_s, 20),
                    text(u"shz"_s, 20), date(u"rq"_s), text(u"bz"_s, 40), text(u"jbr"_s, 14)};
    fkzl.indexes = {index({u"code"_s}), index({u"rq"_s})};
    reg.addTable(fkzl);
}

} // namespace tapbill
