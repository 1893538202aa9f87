// Tables of the application core: operators and their rights, the function names, the system
// parameters, the print formats and the program-made tables of the arrears text messages.

#include "core/schema/schema_step.h"

#include "platform/data/database.h"
#include "platform/data/schema.h"

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

struct RightName
{
    const char16_t *code;
    const char16_t *name;
};

// Every right code that a menu item or a window tests, with the name the rights editor shows.
// Where one code guards several windows the name says so.
constexpr RightName kRights[] = {
    {u"A010", u"操作员管理"},
    {u"A020", u"操作员权限管理"},
    {u"A030", u"用水性质、卫生费单价及阶梯水价设定"},
    {u"A040", u"污处费类型维护"},
    {u"A050", u"水表口径资料维护"},
    {u"A060", u"水表型号维护及系统参数设置"},
    {u"A070", u"换表原因资料维护"},
    {u"A080", u"总表编号资料维护"},
    {u"A090", u"抄表员资料维护"},
    {u"A100", u"区域及抄表册资料维护"},
    {u"A110", u"代扣银行资料管理"},
    {u"A120", u"收款方式资料维护"},
    {u"A130", u"交费方式资料维护"},
    {u"B010", u"用户档案资料管理"},
    {u"B012", u"用户基本资料修改"},
    {u"B020", u"新报装用户资料管理"},
    {u"B030", u"用户改名记录管理"},
    {u"B040", u"用水性质更改记录管理"},
    {u"B050", u"销户记录管理"},
    {u"B060", u"换表记录管理"},
    {u"B070", u"拆表记录管理"},
    {u"B080", u"拆表重装记录管理"},
    {u"B100", u"修改水表底度管理"},
    {u"B110", u"用户报停记录管理"},
    {u"B120", u"用户复用记录管理"},
    {u"B130", u"银行代扣邮寄地址管理"},
    {u"B133", u"用户银行代扣资料登记"},
    {u"B140", u"发卡资料查询"},
    {u"B150", u"发卡登记"},
    {u"B160", u"阶梯计费用户资料登记"},
    {u"C010", u"营业厅收费作业"},
    {u"C020", u"未交水费管理"},
    {u"C030", u"已交水费管理"},
    {u"C040", u"票据作废资料查询"},
    {u"C050", u"单个用户水费资料查询"},
    {u"C060", u"水费呆帐资料管理"},
    {u"C070", u"水费修改记录查询"},
    {u"C080", u"迟纳金参数设定"},
    {u"C090", u"迟纳金减免天数及抄表天数设定"},
    {u"C100", u"其他收费项目及票据打印格式设定"},
    {u"C110", u"其他应收帐款管理"},
    {u"D020", u"抄表任务下载到抄表机"},
    {u"D030", u"抄表结果上传到电脑"},
    {u"D040", u"手工输入抄表数据"},
    {u"D110", u"总表抄表记录管理"},
};

// The first operator of a new database: a supervisor who logs in with an empty password (stored
// empty, as the scrambler turns an empty text into an empty one) and holds every right.
const QString kSupervisorCode = u"00001"_s;
const QString kSupervisorName = u"系统管理员"_s;

void declareOperatorTables(SchemaRegistry &reg)
{
    TableDef mmk{u"mmk"_s};
    mmk.columns = {
        col::text(u"dm"_s, 5, true),
        col::text(u"xm"_s, 14),
        // The scrambled password is stored as hex text: two characters per scrambled byte.
        col::text(u"pw"_s, 80),
        col::money(u"cnje"_s),
        col::withDefault(col::whole(u"lsh"_s), 1),
        col::withDefault(col::whole(u"sf_no"_s), 0),
        col::withDefault(col::whole(u"wf_no"_s), 0),
    };
    mmk.primaryKey = {u"dm"_s};
    reg.addTable(mmk);

    TableDef useright{u"useright"_s};
    useright.columns = {
        col::text(u"user_id"_s, 6, true), col::text(u"pbh"_s, 4), col::text(u"pename"_s, 16, true),
        col::flag(u"run"_s), col::flag(u"new"_s), col::flag(u"edit"_s), col::flag(u"del"_s),
        col::flag(u"prn"_s), col::flag(u"true"_s), col::flag(u"untrue"_s), col::flag(u"logt"_s),
        col::flag(u"out"_s),
    };
    useright.primaryKey = {u"user_id"_s, u"pename"_s};
    reg.addTable(useright);

    TableDef pn{u"pn"_s};
    pn.columns = {col::text(u"pename"_s, 16, true), col::text(u"pcname"_s, 40)};
    pn.primaryKey = {u"pename"_s};
    reg.addTable(pn);

    SeedRows names{u"pn"_s, {u"pename"_s}, {u"pename"_s, u"pcname"_s}, {}, {}};
    SeedRows rights{u"useright"_s, {u"user_id"_s, u"pename"_s},
                    {u"user_id"_s, u"pbh"_s, u"pename"_s, u"run"_s, u"new"_s, u"edit"_s, u"del"_s, u"prn"_s,
                     u"true"_s, u"untrue"_s, u"logt"_s, u"out"_s},
                    {}, u"mmk"_s};
    for (const RightName &r : kRights) {
        const QString code = QString::fromUtf16(r.code);
        names.rows.append({code, QString::fromUtf16(r.name)});
        rights.rows.append({kSupervisorCode, code, code, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    }
    reg.addSeed(names);
    reg.addSeed(SeedRows{u"mmk"_s, {u"dm"_s}, {u"dm"_s, u"xm"_s, u"pw"_s, u"cnje"_s, u"lsh"_s, u"sf_no"_s, u"wf_no"_s},
                         {{kSupervisorCode, kSupervisorName, QString(), 0, 1, 0, 0}}, u"mmk"_s});
    reg.addSeed(rights);
}

void declareParameterTables(SchemaRegistry &reg)
{
    TableDef syscs{u"syscs"_s};
    syscs.columns = {col::smallInt(u"codelen"_s), col::flag(u"Lauto"_s)};
    reg.addTable(syscs);
    reg.addSeed(SeedRows{u"syscs"_s, {}, {u"codelen"_s, u"Lauto"_s}, {{8, 1}}, {}});

    TableDef syscs1{u"syscs1"_s};
    syscs1.columns = {
        col::text(u"bh"_s, 3, true), col::text(u"name"_s, 50), col::smallInt(u"cs"_s),
        col::smallInt(u"minc"_s), col::smallInt(u"maxc"_s), col::text(u"bz"_s, 100), col::flag(u"sys"_s),
    };
    syscs1.primaryKey = {u"bh"_s};
    reg.addTable(syscs1);
    // The parameter rows a new installation starts with. Each holds the value that a missing row
    // would mean, except the two roundings, which keep fen as the stored amounts do. Rows whose mere
    // presence switches a site feature on ('QVC', 'DSG', 'DUZ') are not delivered; the site code
    // 'DW' is delivered empty (the plain layout of bank files).
    reg.addSeed(SeedRows{
        u"syscs1"_s,
        {u"bh"_s},
        {u"bh"_s, u"name"_s, u"cs"_s, u"minc"_s, u"maxc"_s, u"bz"_s, u"sys"_s},
        {
            {u"001"_s, u"显示倍数"_s, 1, 0, 1, u"0：隐藏抄表倍数；1：显示"_s, 1},
            {u"002"_s, u"显示水费户/电费户"_s, 1, 0, 1, u"0：隐藏用户类别；1：显示"_s, 1},
            {u"003"_s, u"单价显示小数位数"_s, 3, 0, 3, u"1～3：单价显示的小数位数；其他：不设格式"_s, 1},
            {u"004"_s, u"水费金额保留小数位数"_s, 2, 0, 2, u"0：元；1：角；2：分"_s, 1},
            {u"007"_s, u"打印污处费收费单"_s, 1, 0, 1, u"1：收费时另打污处费收费单"_s, 1},
            {u"008"_s, u"卫生费收费单"_s, 0, 0, 2, u"1：村户另打卫生费收费单；2：打印前提示"_s, 1},
            {u"009"_s, u"打印发票前提示"_s, 0, 0, 1, u"1：打印水费发票前提示"_s, 1},
            {u"010"_s, u"打印污处费收费单前提示"_s, 0, 0, 1, u"1：打印污处费收费单前提示"_s, 1},
            {u"011"_s, u"滞纳金保留小数位数"_s, 2, 0, 2, u"0：元；1：角；2：分"_s, 1},
            {u"012"_s, u"月份显示格式"_s, 0, 0, 1, u"0：2010.4；1：2010年4月"_s, 1},
            {u"013"_s, u"手工抄表可修改实用度数"_s, 0, 0, 1, u"1：可修改实用度数"_s, 1},
            {u"DW"_s, QString(), 0, 0, 0, u"单位代码：名称为空、QVA、QVB 或 QVC"_s, 1},
        },
        {}});

    TableDef pjgs{u"pjgs"_s};
    pjgs.columns = {col::text(u"bh"_s, 2, true), col::text(u"name"_s, 16), col::text(u"report"_s, 50),
                    col::text(u"bz"_s, 50)};
    pjgs.primaryKey = {u"bh"_s};
    reg.addTable(pjgs);
    // One format per template that a window prints on pre-printed paper; the code chooses the sample
    // values the designer shows (01, 02, 05, 06, 09 bills; 03 survey; 04 registration; 07 label;
    // 08 tier survey).
    reg.addSeed(SeedRows{u"pjgs"_s,
                         {u"bh"_s},
                         {u"bh"_s, u"name"_s, u"report"_s, u"bz"_s},
                         {
                             {u"01"_s, u"水费发票"_s, u"sfd.apt"_s, u"营业厅及银行代扣水费发票"_s},
                             {u"02"_s, u"污处费收费单"_s, u"pwd.apt"_s, u"污水处理费收费单"_s},
                             {u"03"_s, u"用户资料调查表"_s, u"dcb.apt"_s, u"打印调查登记表"_s},
                             {u"04"_s, u"发卡登记表"_s, u"fkdjb.apt"_s, u"发卡登记"_s},
                             {u"05"_s, u"电费户水费发票"_s, u"dfd.apt"_s, u"电费户的水费发票"_s},
                             {u"06"_s, u"卫生费收费单(无污)"_s, u"pwd1.apt"_s, u"无污处费时的卫生费收费单"_s},
                             {u"07"_s, u"邮寄地址标签"_s, u"yh_yt.apt"_s, u"银行代扣邮寄地址"_s},
                             {u"08"_s, u"阶梯用户调查表"_s, u"jtdcb.apt"_s, u"阶梯计费用户资料登记"_s},
                             {u"09"_s, u"卫生费收费单"_s, u"wwf.apt"_s, u"村户卫生费收费单"_s},
                         },
                         {}});
}

// The program-made tables, exactly as the schema step has always created them.
void declareMessageTables(SchemaRegistry &reg)
{
    TableDef dxdm{u"dxdm"_s};
    dxdm.columns = {col::identity(), col::text(u"bh"_s, 4), col::text(u"mess"_s, 100)};
    reg.addTable(dxdm);

    // Key (id, bh): the identity alone already tells the rows apart.
    TableDef upver{u"upver"_s};
    upver.columns = {col::identity(), col::text(u"bh"_s, 20, true), col::text(u"lb"_s, 10), col::text(u"nov"_s, 20),
                     col::dateTime(u"rq"_s)};
    reg.addTable(upver);

    TableDef dxjl{u"dxjl"_s};
    dxjl.columns = {col::identity(), col::text(u"dh"_s, 12, true), col::dateTime(u"rq"_s), col::smallInt(u"cyear"_s),
                    col::smallInt(u"cmonth"_s), col::text(u"bz"_s, 200), col::text(u"name"_s, 30),
                    col::smallInt(u"lb"_s)};
    // Two workstations saving a batch at once must not share a batch number.
    dxjl.indexes = {col::index({u"dh"_s}, true), col::index({u"rq"_s})};
    reg.addTable(dxjl);

    TableDef dxtzmx{u"dxtzmx"_s};
    dxtzmx.columns = {
        col::identity(), col::text(u"dh"_s, 15), col::text(u"code"_s, 10, true), col::text(u"phone"_s, 20),
        col::integer(u"qs"_s), col::money(u"sfje"_s), col::money(u"wwf"_s), col::money(u"pwje"_s),
        col::money(u"cnje"_s), col::money(u"zje"_s), col::text(u"dtrq"_s, 50),
        ColumnDef{u"dtbj"_s, ColumnType::Boolean}, col::integer(u"cs"_s), col::text(u"hm"_s, 50),
        col::text(u"dm"_s, 50),
    };
    dxtzmx.indexes = {col::index({u"dh"_s, u"code"_s})};
    reg.addTable(dxtzmx);

    TableDef dxzh{u"dxzh"_s};
    dxzh.columns = {col::identity(), col::text(u"bh"_s, 12), col::text(u"pw"_s, 50), col::text(u"vr1"_s, 100),
                    col::text(u"vr2"_s, 100), col::text(u"vr3"_s, 100), col::text(u"vr4"_s, 100)};
    dxzh.afterCreate = [](Database &db) {
        return db.exec(u"INSERT INTO dxzh (bh) VALUES ('test')"_s);
    };
    reg.addTable(dxzh);
}

} // namespace

void registerCoreTables()
{
    SchemaRegistry &reg = SchemaRegistry::instance();
    static bool done = false;
    if (!done) {
        done = true;
        declareOperatorTables(reg);
        declareParameterTables(reg);
        declareMessageTables(reg);
    }
    registerCoreProcedures();
}

} // namespace tapbill
