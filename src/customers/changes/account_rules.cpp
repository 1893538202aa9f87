// The meter events and the account records as kinds of account change: what each copies from the
// archive, what state it refuses, and what its approval (and un-approval) writes into the archive.

#include "customers/changes/change_rules.h"

#include "platform/data/database.h"
#include "platform/data/money.h"

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

bool suspended(const QVariantMap &customer)
{
    return customer.value(u"tbbz"_s).toInt() != 0;
}

QString statusOf(const QVariantMap &customer)
{
    return customer.value(u"sbztbh"_s).toString().trimmed();
}

const QString kRemoved = u"03"_s;

ArchiveWrite write(const QString &statement, QList<std::pair<QString, QString>> params = {})
{
    return ArchiveWrite{statement, std::move(params)};
}

// The names each kind is known by: its two windows with their captions, and the right that opens them.
// Plain literals, so that the table is there before any other file's start-up code asks for a kind.
struct KindNames
{
    const char16_t *id;
    const char16_t *manageWindow;
    const char16_t *manageCaption;
    const char16_t *registerWindow;
    const char16_t *registerCaption;
    const char16_t *rightCode;
};

// clang-format off
constexpr KindNames kKindNames[] = {
    {u"removal", u"Tcbglfrm", u"拆表记录管理", u"Tcbeditfrm", u"拆表登记", u"B070"},
    {u"reinstallation", u"Tzbglfrm", u"拆表重装记录管理", u"Tzbeditfrm", u"拆表重装登记", u"B080"},
    {u"baseReading", u"Tdsglfrm", u"修改水表底度管理", u"Thdseditfrm", u"修改水表底度登记", u"B100"},
    {u"suspension", u"Ttbglfrm", u"用户报停记录管理", u"Ttbeditfrm", u"用户报停记录登记", u"B110"},
    {u"resumption", u"Tfbglfrm", u"用户恢复供水记录管理", u"Tfbeditfrm", u"用户恢复供水记录登记", u"B120"},
    {u"rename", u"Thmglfrm", u"用户改名记录管理", u"Thmeditfrm", u"改名登记", u"B030"},
    {u"category", u"Trateglfrm", u"用水性质更改记录管理", u"Trateeditfrm", u"用水性质更改记录登记", u"B040"},
    {u"closure", u"Txhglfrm", u"销户记录管理", u"Txheditfrm", u"销户登记", u"B050"},
    {u"bankAccount", u"Thyhzhglfrm", u"用户更改银行帐号管理", u"Thyhzheditfrm", u"用户更改代扣银行资料", u"A110"},
};
// clang-format on

// A kind carrying the names of the row with this id.
ChangeKind named(const QString &id)
{
    ChangeKind k;
    for (const KindNames &n : kKindNames) {
        if (QStringView(n.id) != id)
            continue;
        k.id = QString::fromUtf16(n.id);
        k.manageWindow = QString::fromUtf16(n.manageWindow);
        k.manageCaption = QString::fromUtf16(n.manageCaption);
        k.registerWindow = QString::fromUtf16(n.registerWindow);
        k.registerCaption = QString::fromUtf16(n.registerCaption);
        k.rightCode = QString::fromUtf16(n.rightCode);
        break;
    }
    return k;
}

// What the five meter events share: one table told apart by lb, the reading before the event taken
// from the archive's current one, and the reason required.
ChangeKind meterEvent(const QString &id, int lb, const QString &list)
{
    ChangeKind k = named(id);
    k.table = u"dncbjl"_s;
    k.list = list;
    k.lb = lb;
    k.order = {u"rq"_s, u"id"_s};
    k.lengthCounter = false;
    k.copies = {{u"hm"_s, u"hm"_s}, {u"zbxh"_s, u"zbxh"_s}, {u"byxzds"_s, u"syxzds"_s}};
    k.notFound = FocusBox;
    k.requiredLabels = {u"lbl_code"_s, u"lbl_yy"_s};
    k.requiredEditors = {u"new"_s, u"yy"_s};
    return k;
}

ChangeKind makeRemoval()
{
    ChangeKind k = meterEvent(u"removal"_s, 0, u"dncbjl"_s);
    // Removal lists take the sequence numbers as typed.
    k.fillSequence = false;
    k.stateCheck = [](const QVariantMap &c) {
        return statusOf(c) == kRemoved ? u"此编号的用户已拆表！"_s : QString();
    };
    k.approve = write(u"update jmda set sbztbh = '03' where code = :code"_s);
    return k;
}

ChangeKind makeReinstallation()
{
    ChangeKind k = meterEvent(u"reinstallation"_s, 1, u"dnzbjl"_s);
    k.stateCheck = [](const QVariantMap &c) {
        return statusOf(c) != kRemoved ? u"此编号的用户没有拆表！"_s : QString();
    };
    k.approve = write(u"update jmda set sbztbh = '01' where code = :code"_s);
    return k;
}

// A reading as the operator is told it; the archive may hold none.
QString readingText(const QVariant &reading)
{
    return reading.isNull() ? u"空"_s : Money::fromVariant(reading).toShortestString();
}

// A base-reading correction is made against the reading the archive held when it was registered (its
// syxzds). Once the archive has moved on, by a reading taken since or a meter changed on or after the
// record's day, writing the corrected reading (or, un-approving, the registered one back) would put one
// meter's reading onto another, or move the reading back past water already billed so that the next
// month bills it again. Then the flag changes alone and the operator is told what the archive kept.
QList<ArchiveStanding> correctionStanding(bool approving)
{
    // What the archive must still hold for the write, and what the write would put there.
    const QString held = approving ? u"syxzds"_s : u"byxzds"_s;
    const QString written = approving ? u"byxzds"_s : u"syxzds"_s;
    const QString outcome = approving ? u"记录已审核"_s : u"记录已取消审核"_s;
    const QString notMoved = approving ? u"未改为"_s : u"未改回"_s;

    ArchiveStanding changed;
    changed.find = [](const QVariantMap &record) {
        SqlStatement st;
        st.sql = u"select hbrq, sbno, byxzds from jmda where code = :code and hbrq >= :day"_s;
        st.params = {{u"code"_s, record.value(u"code"_s)}, {u"day"_s, Database::readDate(record.value(u"rq"_s))}};
        return st;
    };
    changed.notice = [=](const QVariantMap &record, const QVariantMap &found) {
        return u"用户%1已于%2换表（表号%3），不早于此记录的日期%4：%5，水表行度保持为%6，%7%8。"_s.arg(
            record.value(u"code"_s).toString().trimmed(),
            Database::readDate(found.value(u"hbrq"_s)).toString(u"yyyy-MM-dd"_s),
            found.value(u"sbno"_s).toString().trimmed(),
            Database::readDate(record.value(u"rq"_s)).toString(u"yyyy-MM-dd"_s), outcome,
            readingText(found.value(u"byxzds"_s)), notMoved, readingText(record.value(written)));
    };

    ArchiveStanding moved;
    moved.find = [=](const QVariantMap &record) {
        SqlStatement st;
        const QVariant expected = record.value(held);
        st.sql = u"select byxzds from jmda where code = :code and "_s
                 + (expected.isNull() ? u"byxzds is not null"_s : u"(byxzds is null or byxzds <> :held)"_s);
        st.params = {{u"code"_s, record.value(u"code"_s)}};
        if (!expected.isNull())
            st.params.insert(u"held"_s, expected);
        return st;
    };
    moved.notice = [=](const QVariantMap &record, const QVariantMap &found) {
        return u"用户%1的水表行度已为%2，不是此记录%3的%4：%5，水表行度保持为%2，%6%7。"_s.arg(
            record.value(u"code"_s).toString().trimmed(), readingText(found.value(u"byxzds"_s)),
            approving ? u"登记时"_s : u"修改后"_s, readingText(record.value(held)), outcome, notMoved,
            readingText(record.value(written)));
    };
    return {changed, moved};
}

ChangeKind makeBaseReading()
{
    ChangeKind k = meterEvent(u"baseReading"_s, 2, u"dndsjl"_s);
    k.notFound = ClearCode;
    k.requiredLabels.clear();
    k.requiredEditors.clear();
    const QString statement = u"update jmda set byxzds = :byxzds where code = :code"_s;
    k.approve = write(statement, {{u"byxzds"_s, u"byxzds"_s}});
    k.standing = correctionStanding(true);
    // Back to the reading the archive had when the correction was registered, while it still holds the
    // corrected one.
    k.unapprove = write(statement, {{u"byxzds"_s, u"syxzds"_s}});
    k.unapproveStanding = correctionStanding(false);
    return k;
}

ChangeKind makeSuspension()
{
    ChangeKind k = meterEvent(u"suspension"_s, 3, u"dntbjl"_s);
    k.numberFill = NumberFill::Always;
    k.limitCodeLength = false;
    k.limitRegisterCode = false;
    k.stateCheck = [](const QVariantMap &c) { return suspended(c) ? u"此编号的用户已停表！"_s : QString(); };
    k.approve = write(u"update jmda set tbbz = 1, sbztbh = '02' where code = :code"_s);
    return k;
}

ChangeKind makeResumption()
{
    ChangeKind k = meterEvent(u"resumption"_s, 4, u"dnfbjl"_s);
    k.numberFill = NumberFill::Always;
    k.limitCodeLength = false;
    k.limitRegisterCode = false;
    k.stateCheck = [](const QVariantMap &c) { return suspended(c) ? QString() : u"此编号的用户没有停表！"_s; };
    k.approve = write(u"update jmda set tbbz = 0, sbztbh = '01' where code = :code"_s);
    return k;
}

// What the four account records share.
ChangeKind accountRecord(const QString &id, const QString &table)
{
    ChangeKind k = named(id);
    k.table = table;
    k.list = table;
    k.order = {u"rq"_s, u"id"_s};
    k.lookUpWhileModifying = true;
    return k;
}

ChangeKind makeRename()
{
    ChangeKind k = accountRecord(u"rename"_s, u"dnhmjl"_s);
    k.nameColumn = u"oldhm"_s;
    k.copies = {{u"hm"_s, u"oldhm"_s}, {u"zbxh"_s, u"zbxh"_s}};
    k.notFound = KeepBox;
    const QString statement = u"update jmda set hm = :hm where code = :code"_s;
    k.approve = write(statement, {{u"hm"_s, u"newhm"_s}});
    k.unapprove = write(statement, {{u"hm"_s, u"oldhm"_s}});
    // An empty new name would blank the customer's name on approval.
    k.requiredLabels = {u"lbl_code"_s, u"lbl_yy"_s, u"lbl_newhm"_s};
    k.requiredEditors = {u"new"_s, u"yy"_s, u"edit"_s};
    return k;
}

ChangeKind makeCategory()
{
    ChangeKind k = accountRecord(u"category"_s, u"dnratejl"_s);
    // The new values start as the old ones: the operator changes what changes.
    k.copies = {{u"hm"_s, u"hm"_s},           {u"yslb"_s, u"old_yslb"_s}, {u"yslb"_s, u"new_yslb"_s},
                {u"pwlb"_s, u"old_pwlb"_s},   {u"pwlb"_s, u"new_pwlb"_s}, {u"zbxh"_s, u"zbxh"_s}};
    k.notFound = KeepBox;
    const QString statement = u"update jmda set yslb = :yslb, pwlb = :pwlb where code = :code"_s;
    k.approve = write(statement, {{u"yslb"_s, u"new_yslb"_s}, {u"pwlb"_s, u"new_pwlb"_s}});
    k.unapprove = write(statement, {{u"yslb"_s, u"old_yslb"_s}, {u"pwlb"_s, u"old_pwlb"_s}});
    k.requiredLabels = {u"lbl_code"_s, u"lbl_meno"_s};
    k.requiredEditors = {u"new"_s, u"yy"_s};
    return k;
}

ChangeKind makeClosure()
{
    ChangeKind k = accountRecord(u"closure"_s, u"dnxhjl"_s);
    k.numberFill = NumberFill::Always;
    k.limitCodeLength = false;
    // Only the closed status refuses: the closed flag alone, left by an earlier closure, does not.
    k.stateCheck = [](const QVariantMap &c) {
        return statusOf(c) == u"05"_s ? u"此编号的用户已销户！"_s : QString();
    };
    k.copies = {{u"hm"_s, u"hm"_s}, {u"zbxh"_s, u"zbxh"_s}, {u"byxzds"_s, u"syxzds"_s}};
    k.notFound = FocusBox;
    // The status code stays as it is: only the closed flag changes.
    k.approve = write(u"update jmda set xhbz = 1 where code = :code"_s);
    k.unapprove = write(u"update jmda set xhbz = 0 where code = :code"_s);
    k.requiredLabels = {u"lbl_code"_s, u"lbl_xhyy"_s};
    k.requiredEditors = {u"new"_s, u"yy"_s};
    return k;
}

ChangeKind makeBankAccount()
{
    ChangeKind k = accountRecord(u"bankAccount"_s, u"dnyhzhjl"_s);
    k.sequenceCriteria = false;
    // The old account is taken when the record is made, never again.
    k.lookUpWhileModifying = false;
    k.copies = {{u"hm"_s, u"hm"_s},
                {u"yhbh"_s, u"old_yhbh"_s},
                {u"yhzh"_s, u"old_yhzh"_s},
                {u"kfmc"_s, u"old_kfmc"_s},
                {u"kfrq"_s, u"old_rq"_s}};
    k.notFound = ClearBox | FocusBox;
    const QString statement
        = u"update jmda set kfrq = :kfrq, yhzh = :yhzh, kfmc = :kfmc, yhbh = :yhbh where code = :code"_s;
    k.approve = write(statement, {{u"kfrq"_s, u"rq"_s},
                                  {u"yhzh"_s, u"new_yhzh"_s},
                                  {u"kfmc"_s, u"new_kfmc"_s},
                                  {u"yhbh"_s, u"new_yhbh"_s}});
    k.unapprove = write(statement, {{u"kfrq"_s, u"old_rq"_s},
                                    {u"yhzh"_s, u"old_yhzh"_s},
                                    {u"kfmc"_s, u"old_kfmc"_s},
                                    {u"yhbh"_s, u"old_yhbh"_s}});
    k.notApprovedMessage = u"此记录尚未审核！"_s;
    k.unapproveQuestion = u"是否确认反审吗？"_s;
    k.requiredLabels = {u"lbl_code"_s, u"lbl_rq"_s, u"lbl_new_yhbh"_s, u"lbl_new_yhzh"_s, u"lbl_new_kfmc"_s};
    k.requiredEditors = {u"new"_s, u"rq"_s, u"new_yhbh"_s, u"new_yhzh"_s, u"new_kfmc"_s};
    return k;
}

} // namespace

#define TAPBILL_KIND(fn, make)                     \
    const ChangeKind &fn()                         \
    {                                              \
        static const ChangeKind kind = make();     \
        return kind;                               \
    }

TAPBILL_KIND(meterRemovalKind, makeRemoval)
TAPBILL_KIND(reinstallationKind, makeReinstallation)
TAPBILL_KIND(baseReadingKind, makeBaseReading)
TAPBILL_KIND(suspensionKind, makeSuspension)
TAPBILL_KIND(resumptionKind, makeResumption)
TAPBILL_KIND(renameKind, makeRename)
TAPBILL_KIND(categoryKind, makeCategory)
TAPBILL_KIND(closureKind, makeClosure)
TAPBILL_KIND(bankAccountKind, makeBankAccount)

#undef TAPBILL_KIND

} // namespace tapbill
