#include "customers/changes/change_rules.h"

#include "core/rules/customer_code.h"
#include "core/rules/reading_sequence.h"
#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/money.h"
#include "platform/data/sqltext.h"

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// The note a terminal's meter-change reading is carried with.
const QString kChangeNote = u"换表"_s;

ChangeKind makeMeterChange()
{
    ChangeKind k;
    k.id = u"meter"_s;
    k.table = u"hbjl"_s;
    k.list = u"hbjl"_s;
    k.manageWindow = u"Thbglfrm"_s;
    k.manageCaption = u"换表资料管理"_s;
    k.registerWindow = u"Thbeditfrm"_s;
    k.registerCaption = u"换表登记"_s;
    k.rightCode = u"B060"_s;
    k.dateColumn = u"hbrq"_s;
    k.order = {u"zbxh"_s};
    // Meter changes are many: the first run looks at the last few days only.
    k.firstDays = 3;
    k.copies = {{u"hm"_s, u"hm"_s},       {u"byxzds"_s, u"byxzds"_s}, {u"sbxh"_s, u"osbxh"_s},
                {u"lxbh"_s, u"olxbh"_s},  {u"sbno"_s, u"osbno"_s},   {u"zbxh"_s, u"zbxh"_s},
                {u"dz"_s, u"dz"_s},       {u"gsrq"_s, u"ozbrq"_s}};
    k.notFound = ClearBox;
    k.approvalCheck = [](const QVariantMap &record) -> QString {
        if (Money::fromVariant(record.value(u"xyqx"_s)).raw() <= 0)
            return u"请输入水表使用期限！"_s;
        if (record.value(u"sbxh"_s).toString().trimmed().isEmpty())
            return u"请输入水表口径！"_s;
        return {};
    };
    // The new meter goes into the archive; its initial reading becomes the customer's current one.
    // The reading of last month, the meter's origin and its date of use stay.
    const QString newMeter = u"update jmda set sbxh = :sbxh, gsrq = :zbrq, xyqx = :syqx, lxbh = :lxbh, "
                             u"hbrq = :hbrq, hbbz = 1, sbno = :sbno"_s;
    const QList<std::pair<QString, QString>> newMeterParams{
        {u"sbxh"_s, u"sbxh"_s}, {u"zbrq"_s, u"zbrq"_s}, {u"syqx"_s, u"xyqx"_s},
        {u"lxbh"_s, u"lxbh"_s}, {u"hbrq"_s, u"hbrq"_s}, {u"sbno"_s, u"sbno"_s}};
    k.approve.statement = newMeter + u", byxzds = :byxzds where code = :code"_s;
    k.approve.params = newMeterParams;
    k.approve.params.append({u"byxzds"_s, u"Nbyxzds"_s});
    // The office may enter the new meter's first reading before it approves the change (a change
    // captured on a terminal waits for approval while its reading is keyed in or carried). The archive
    // then stands on that reading already: the initial reading written over it would bill the same
    // water again next month. A reading is on the new meter when it is dated after the change day, or
    // on that day as a meter-change reading (entered as such, or carried from a terminal as 换表); the
    // old meter's last reading on the change day is not.
    ArchiveStanding taken;
    taken.find = [](const QVariantMap &record) {
        SqlStatement st;
        const QDate day = Database::readDate(record.value(u"hbrq"_s));
        st.sql = u"select c.cbrq, a.byxzds from cb c join jmda a on a.code = c.code "
                 u"where c.code = :code and c.cbbz = 1 and c.cbrq >= :day "
                 u"and (c.cbrq >= :nextday or c.inputfs = '2' or trim(c.zt) = :changed) "
                 u"order by c.cbrq desc, c.id desc"_s;
        st.params = {{u"code"_s, record.value(u"code"_s)},
                     {u"day"_s, day},
                     {u"nextday"_s, day.addDays(1)},
                     {u"changed"_s, kChangeNote}};
        return st;
    };
    taken.keeping.statement = newMeter + u" where code = :code"_s;
    taken.keeping.params = newMeterParams;
    taken.notice = [](const QVariantMap &record, const QVariantMap &found) {
        return u"用户%1换表后已于%2抄表，水表行度保留为%3，未改为新表初始行度%4。"_s.arg(
            record.value(u"code"_s).toString().trimmed(),
            Database::readDate(found.value(u"cbrq"_s)).toString(u"yyyy-MM-dd"_s),
            Money::fromVariant(found.value(u"byxzds"_s)).toShortestString(),
            Money::fromVariant(record.value(u"nbyxzds"_s)).toShortestString());
    };
    // Two changes of one customer approved out of order: the archive already stands on a meter changed
    // on a later day, which is the one on the wall. Writing the earlier meter over it would start the
    // next bill from that meter's initial reading and bill the later meter's first water again.
    ArchiveStanding later;
    later.find = [](const QVariantMap &record) {
        SqlStatement st;
        st.sql = u"select hbrq, sbno from jmda where code = :code and hbrq >= :nextday"_s;
        st.params = {{u"code"_s, record.value(u"code"_s)},
                     {u"nextday"_s, Database::readDate(record.value(u"hbrq"_s)).addDays(1)}};
        return st;
    };
    later.notice = [](const QVariantMap &record, const QVariantMap &found) {
        return u"用户%1已于%2换表（表号%3），此记录的换表日期%4在其之前：记录已审核，用户档案仍为后换的水表。"_s.arg(
            record.value(u"code"_s).toString().trimmed(),
            Database::readDate(found.value(u"hbrq"_s)).toString(u"yyyy-MM-dd"_s),
            found.value(u"sbno"_s).toString().trimmed(),
            Database::readDate(record.value(u"hbrq"_s)).toString(u"yyyy-MM-dd"_s));
    };
    k.standing = {later, taken};
    // Un-approving clears the flag only: the archive keeps the meter the approval wrote.
    k.unapprove = ArchiveWrite{};
    k.notApprovedMessage = u"此记录尚未审核！"_s;
    k.unapproveQuestion = u"是否确认反审核吗？"_s;
    k.requiredLabels = {u"lbl_code"_s, u"lbl_hbrq"_s, u"lbl_zbrq"_s, u"lbl_sbxh"_s, u"lbl_xyqx"_s, u"lbl_Nbyxzds"_s};
    k.requiredEditors = {u"new"_s, u"hbrq"_s, u"zbrq"_s, u"sbxh"_s, u"xyqx"_s, u"nbyxzds"_s};
    return k;
}

} // namespace

const ChangeKind &meterChangeKind()
{
    static const ChangeKind kind = makeMeterChange();
    return kind;
}

bool isMeterChangeReading(const QVariant &inputfs, const QVariant &zt)
{
    return inputfs.toString().trimmed() == u"2" || zt.toString().trimmed() == kChangeNote;
}

QDate archivesMeterBound(const QDate &reading, bool changeReading)
{
    return changeReading ? reading.addDays(1) : reading;
}

bool readsTheArchivesMeter(const QDate &reading, const QDate &changed, bool changeReading)
{
    return !changed.isValid() || changed < archivesMeterBound(reading, changeReading);
}

ChangeSearch changeSearchOf(const SearchCriteria &c)
{
    ChangeSearch s;
    s.code1 = c.code1;
    s.code2 = c.code2;
    s.zbxh1 = c.zbxh1;
    s.zbxh2 = c.zbxh2;
    s.rq1 = c.date1.value_or(QDate());
    s.rq2 = c.date2.value_or(QDate());
    s.name = c.text(u"hm"_s);
    return s;
}

ChangeSearch fillChangeSearch(const ChangeKind &kind, ChangeSearch s, int codelen, bool lauto)
{
    const bool fill = kind.numberFill == NumberFill::Always || lauto;
    s.code1 = CodeZeroPad(s.code1, codelen, fill);
    s.code2 = CodeZeroPad(s.code2, codelen, fill);
    if (s.code2.isEmpty() && !s.code1.isEmpty())
        s.code2 = s.code1;
    if (kind.fillSequence) {
        s.zbxh1 = SequenceZeroPad(s.zbxh1);
        s.zbxh2 = SequenceZeroPad(s.zbxh2);
    } else {
        s.zbxh1 = s.zbxh1.trimmed();
        s.zbxh2 = s.zbxh2.trimmed();
    }
    if (s.zbxh2.isEmpty() && !s.zbxh1.isEmpty())
        s.zbxh2 = s.zbxh1;
    return s;
}

SqlStatement changeSearchStatement(const ChangeKind &kind, const ChangeSearch &s, const Dialect &dialect)
{
    SqlStatement st;
    QString &sql = st.sql;
    QVariantMap &p = st.params;
    // The last day counts whole, whatever the time stored with the date.
    sql = u"select * from "_s + kind.table + u" where "_s + kind.dateColumn + u" >= :rq1 and "_s + kind.dateColumn
          + u" < :rq2"_s;
    p.insert(u"rq1"_s, s.rq1);
    p.insert(u"rq2"_s, s.rq2.addDays(1));
    if (kind.lb) {
        sql += u" and lb = :lb"_s;
        p.insert(u"lb"_s, *kind.lb);
    }
    // A range with only its upper end typed runs from the empty text.
    const auto range = [&](const QString &column, const QString &from, const QString &to) {
        if (from.isEmpty() && to.isEmpty())
            return;
        sql += u" and "_s + column + u" >= :"_s + column + u"1 and "_s + column + u" <= :"_s + column + u"2"_s;
        p.insert(column + u"1"_s, from);
        p.insert(column + u"2"_s, to);
    };
    range(u"code"_s, s.code1, s.code2);
    if (kind.sequenceCriteria)
        range(u"zbxh"_s, s.zbxh1, s.zbxh2);
    for (const ExtraCondition &c : s.extra) {
        if (c.value.isEmpty())
            continue;
        sql += u" and "_s + c.column + u" = :x_"_s + c.column;
        p.insert(u"x_"_s + c.column, c.value);
    }
    if (s.approval != 10) {
        sql += u" and shbj = :shbj"_s;
        p.insert(u"shbj"_s, s.approval);
    }
    if (!s.name.trimmed().isEmpty()) {
        sql += u" and "_s + dialect.containsCondition(kind.nameColumn, u":name"_s);
        p.insert(u"name"_s, likeContainsPattern(s.name.trimmed()));
    }
    sql += u" order by "_s + dialect.orderByNullsLowest(kind.order);
    return st;
}

QVariantMap archiveWriteParams(const ArchiveWrite &write, const QVariantMap &record)
{
    QVariantMap params;
    for (const auto &[param, column] : write.params)
        params.insert(param, record.value(column.toLower()));
    params.insert(u"code"_s, record.value(u"code"_s));
    return params;
}

} // namespace tapbill
