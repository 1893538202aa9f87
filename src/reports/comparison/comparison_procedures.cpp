/*
 * Answers the comparison and tax-detail procedures with SQL over the bills in cb. For the
 * comparisons the bill builder makes the condition, sumsBy adds the grouping and reads the sums
 * into ComparisonFigures, and the calling function orders the groups, totals them where shares are
 * wanted and writes the cells. The tax detail takes another way: taxDetailStatement writes a
 * statement of its own, which taxDetail runs and which is also registered as it stands. No state
 * is kept between calls, and a failure travels up as false with its reason in error.
 */
#include "reports/comparison/comparison_procedures.h"

#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/money.h"
#include "reports/services/bill_aggregate.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tapbill {

// Values are matched to these names by position, so the order is a contract with the windows:
// TR_nfxfrm blanks index 3, which is rq2 here. A name put in the middle would shift what they
// pass.
QStringList comparisonParameters()
{
    return {u"jffs"_s, u"cby"_s,  u"rq1"_s, u"rq2"_s, u"bh1"_s,  u"bh2"_s,
            u"qhbh"_s, u"cbch"_s, u"sky"_s, u"yslb"_s, u"sbxh"_s, u"zbbh"_s};
}

// The years stand at index 2 and 3, and their names cross with the window's: TR_tqnfxfrm puts its
// cyear box at index 2, read here as cyear1, and its own cyear1 box at index 3, read here as
// cyear2.
QStringList sameMonthsParameters()
{
    return {u"jffs"_s, u"cby"_s,  u"cyear1"_s, u"cyear2"_s, u"bh1"_s,  u"bh2"_s,
            u"qhbh"_s, u"cbch"_s, u"sky"_s,    u"yslb"_s,   u"sbxh"_s, u"zbbh"_s};
}

QStringList taxDetailParameters()
{
    return {u"jffs"_s, u"cby"_s,  u"rq1"_s, u"rq2"_s, u"bh1"_s,  u"bh2"_s,
            u"qhbh"_s, u"cbch"_s, u"sky"_s, u"yslb"_s, u"sbxh"_s};
}

namespace {

// A share in millionths of two raw amounts, rounded half away from zero; 0 when the whole is 0.
double comparisonShare(qint64 part, qint64 whole)
{
    if (whole == 0)
        return 0.0;
    // Scaled before dividing, and in 128 bits because a large raw amount times a million would not
    // fit in 64. For part 2 of whole 3, q is 666666 and r is 2; twice 2 reaches 3, so q becomes
    // 666667 and the share 0.666667.
    const __int128 scaled = static_cast<__int128>(part) * 1000000;
    __int128 q = scaled / whole;
    const __int128 r = scaled % whole;
    // The sign is taken from the operands because q may be 0: part -1 of whole 2000000 gives q 0
    // and r -1000000, exactly half, which has to become -0.000001.
    const bool negative = (part < 0) != (whole < 0);
    const __int128 absWhole = whole < 0 ? -static_cast<__int128>(whole) : static_cast<__int128>(whole);
    if (r != 0 && 2 * (r < 0 ? -r : r) >= absWhole)
        q += negative ? -1 : 1;
    return double(static_cast<qint64>(q)) / 1e6;
}

// The figures of one group of bills. hs counts different customers inside the group, so adding it
// up over months would count a customer with bills in two of them twice.
struct ComparisonFigures
{
    Money sysl, sfje, cnje, pwje, zje;
    int hs = 0;
};

using Groups = QList<QPair<QString, ComparisonFigures>>;

// The condition over the bills (alias b) that the builder makes for the period and the criteria, with
// its bound values: the builder's statement without a group is "SELECT ... FROM cb b WHERE <condition>".
bool billCondition(Database::Kind kind, BillPeriod period, const QString &from, const QString &to,
                   const ProcParams &params, QString &condition, QVariantMap &bound, QString &error)
{
    BillReport bills;
    bills.period = period;
    bills.states = BillStates::Any;
    bills.periodFrom = from;
    bills.periodTo = to;
    bills.criteria = standardCriteria();
    bills.columns = {{u"code"_s, u"b.code"_s, ValueType::Text}};
    BuiltReport built;
    if (!buildBillReport(bills, params, kind, built, error))
        return false;
    static const QString kFrom = u" FROM cb b WHERE "_s;
    // Everything behind the marker is taken as the condition, so this depends on the builder's
    // exact spelling. Without the marker the call fails rather than run with no condition.
    const qsizetype at = built.sql.indexOf(kFrom);
    if (at < 0) {
        error = u"统计条件不正确！"_s;
        return false;
    }
    condition = built.sql.mid(at + kFrom.size());
    bound = built.params;
    return true;
}

// The sums of the bills that match `condition`, grouped by the key expressions. The keys are grouped
// as the columns stand, so that the databases can read the bills in the order of their index on
// (cyear, cmonth) instead of sorting them.
bool sumsBy(Database &db, const QString &condition, const QVariantMap &bound, const QStringList &keys,
            QList<QPair<QVariantList, ComparisonFigures>> &out, QString &error)
{
    // The keys come first, so with n keys the sums are at n to n + 4 and the customer count at n +
    // 5; the reads below follow that order. The groups come back in no promised order: the callers
    // sort them or place them by month.
    const QString sql = u"SELECT "_s + keys.join(u", "_s)
        + u", SUM(b.sysl), SUM(b.sfje), SUM(b.cnje), SUM(b.pwje), SUM(b.zje), COUNT(DISTINCT b.code) "
          "FROM cb b WHERE "_s
        + condition + u" GROUP BY "_s + keys.join(u", "_s);
    QSqlQuery q;
    if (!db.exec(sql, bound, &q)) {
        error = db.error().text;
        return false;
    }
    out.clear();
    const int n = int(keys.size());
    while (q.next()) {
        QVariantList key;
        for (int i = 0; i < n; ++i)
            key << q.value(i);
        ComparisonFigures f;
        f.sysl = Money::fromVariant(q.value(n));
        f.sfje = Money::fromVariant(q.value(n + 1));
        f.cnje = Money::fromVariant(q.value(n + 2));
        f.pwje = Money::fromVariant(q.value(n + 3));
        f.zje = Money::fromVariant(q.value(n + 4));
        f.hs = q.value(n + 5).toInt();
        out.append({key, f});
    }
    return true;
}

// Grouped by one key of text: bills without it (Null or empty) form one group with an empty key.
bool sumsBy(Database &db, BillPeriod period, const QString &from, const QString &to, const QString &key,
            const ProcParams &params, Groups &out, QString &error)
{
    QString condition;
    QVariantMap bound;
    QList<QPair<QVariantList, ComparisonFigures>> rows;
    // Null and empty text have to be folded inside the SQL. Grouped as they stand they would come
    // back as two rows, both with an empty key after toString.
    if (!billCondition(db.kind(), period, from, to, params, condition, bound, error)
        || !sumsBy(db, condition, bound, {u"COALESCE("_s + key + u", '')"_s}, rows, error))
        return false;
    out.clear();
    for (const auto &[k, f] : std::as_const(rows))
        out.append({k.at(0).toString(), f});
    return true;
}

// Twelve months in order, those without bills as zeros.
Groups twelveMonths(const Groups &byMonth)
{
    // Keys are compared as numbers, so "3" and "03" both mean March. Keys outside 1 to 12 are
    // dropped, and the result has twelve entries at fixed places, which sameMonths needs to pair
    // two years by index.
    QHash<int, ComparisonFigures> found;
    for (const auto &[k, f] : byMonth)
        found.insert(k.toInt(), f);
    Groups months;
    for (int m = 1; m <= 12; ++m)
        months.append({QString::number(m), found.value(m)});
    return months;
}

// Volumes go out as integers. Rounding first leaves the division by Scale no remainder to cut:
// 12.7 becomes 13, where dividing alone would give 12.
QVariant whole(Money v)
{
    return qlonglong(v.rounded(0).raw() / Money::Scale);
}

QVariant money(Money v)
{
    return QVariant::fromValue(v);
}

// Adds up sysl and sfje, the two figures that shares are taken of; the other fields of the total
// stay at their defaults.
ComparisonFigures totalOf(const Groups &groups)
{
    ComparisonFigures t;
    for (const auto &[k, f] : groups) {
        t.sysl = t.sysl + f.sysl;
        t.sfje = t.sfje + f.sfje;
    }
    return t;
}

enum class Shape { ByClass, ByMonth };

bool classOrMonth(Database &db, const ProcParams &params, ProcResult &result, QString &error, Shape shape)
{
    Groups groups;
    QHash<QString, QString> names;
    if (shape == Shape::ByClass) {
        if (!sumsBy(db, BillPeriod::BillingMonth, u"rq1"_s, u"rq2"_s, u"b.yslb"_s, params, groups, error))
            return false;
        // The order is that of text, so class "10" comes before "2", and the bills without a
        // class, whose key is empty, come first.
        std::sort(groups.begin(), groups.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QSqlQuery n;
        if (!db.exec(u"SELECT yslb, yhlb FROM rate"_s, {}, &n)) {
            error = db.error().text;
            return false;
        }
        while (n.next())
            names.insert(n.value(0).toString(), n.value(1).toString());
    } else {
        QString condition;
        QVariantMap bound;
        QList<QPair<QVariantList, ComparisonFigures>> rows;
        if (!billCondition(db.kind(), BillPeriod::BillingYear, u"rq1"_s, u"rq2"_s, params, condition, bound, error)
            || !sumsBy(db, condition, bound, {u"b.cmonth"_s}, rows, error))
            return false;
        for (const auto &[k, f] : std::as_const(rows))
            groups.append({k.at(0).toString(), f});
        groups = twelveMonths(groups);
    }
    // A share needs the whole result, so the total is made before any row: volumes of 30 and 10
    // get 0.75 and 0.25. By month it is taken after the filling to twelve, so it covers the months
    // shown.
    const ComparisonFigures total = totalOf(groups);
    result.columns = shape == Shape::ByClass ? QStringList{u"yslb"_s, u"yhlb"_s} : QStringList{u"cmon"_s};
    result.columns << u"sysl"_s << u"sfje"_s << u"cnje"_s << u"pwje"_s << u"zje"_s << u"hs"_s << u"slbl"_s
                   << u"sfbl"_s;
    result.rows.clear();
    for (const auto &[k, f] : std::as_const(groups)) {
        QVariantList row;
        if (shape == Shape::ByClass)
            row << k << names.value(k);
        else
            row << QString(k + u"月"_s);
        row << whole(f.sysl) << money(f.sfje) << money(f.cnje) << money(f.pwje) << money(f.zje) << f.hs
            << comparisonShare(f.sysl.raw(), total.sysl.raw()) << comparisonShare(f.sfje.raw(), total.sfje.raw());
        result.addRow(std::move(row));
    }
    return true;
}

bool byCalibre(Database &db, const ProcParams &params, ProcResult &result, QString &error)
{
    // Without a month the calibres cover the whole billing year.
    const BillPeriod period = params.isNullOrEmpty(u"rq2"_s) ? BillPeriod::BillingYear : BillPeriod::BillingMonth;
    Groups groups;
    if (!sumsBy(db, period, u"rq1"_s, u"rq2"_s, u"b.sbxh"_s, params, groups, error))
        return false;
    // As the calibre list orders them: codes left-filled with '0' to six.
    auto padded = [](const QString &k) { return QString(k).rightJustified(6, u'0'); };
    // Padding puts codes made of digits in number order: "15" and "100" compare as "000015" and
    // "000100", where plain text would put "100" first. Codes that pad alike, such as "15" and
    // "015", are settled by their text as stored.
    std::sort(groups.begin(), groups.end(), [&](const auto &a, const auto &b) {
        const QString pa = padded(a.first), pb = padded(b.first);
        return pa != pb ? pa < pb : a.first < b.first;
    });
    const ComparisonFigures total = totalOf(groups);
    result.columns = {u"sbxh"_s, u"sysl"_s, u"sfje"_s, u"cnje"_s, u"pwje"_s, u"zje"_s, u"hs"_s, u"slbl"_s};
    result.rows.clear();
    for (const auto &[k, f] : std::as_const(groups))
        result.addRow({k, whole(f.sysl), money(f.sfje), money(f.cnje), money(f.pwje), money(f.zje), f.hs,
                       comparisonShare(f.sysl.raw(), total.sysl.raw())});
    return true;
}

bool sameMonths(Database &db, const ProcParams &params, ProcResult &result, QString &error)
{
    // Both years in one reading of the bills: the condition is made for the first year and widened to
    // the second.
    qlonglong second = 0;
    // Checked here because the builder is told only of cyear1. A value that does not convert
    // directly is tried again as trimmed text; Null, text that is no number and years outside 1 to
    // 9999 end with the error.
    const QVariant secondYear = params.value(u"cyear2"_s);
    bool ok = !secondYear.isNull() && secondYear.isValid();
    if (ok) {
        second = secondYear.toLongLong(&ok);
        if (!ok) {
            const QString text = secondYear.toString().trimmed();
            second = text.toLongLong(&ok);
        }
    }
    if (!ok || second < 1 || second > 9999) {
        error = u"年份不正确！"_s;
        return false;
    }
    QString condition;
    QVariantMap bound;
    if (!billCondition(db.kind(), BillPeriod::BillingYear, u"cyear1"_s, QString(), params, condition, bound, error))
        return false;
    static const QString kOneYear = u"b.cyear = :p_year"_s;
    // The widening replaces the first characters of the condition, so the year test has to stand
    // there in this exact form. The criteria behind it stay as they are and hold for both years.
    if (!condition.startsWith(kOneYear)) {
        error = u"年份不正确！"_s;
        return false;
    }
    condition.replace(0, kOneYear.size(), u"b.cyear IN (:p_year, :p_year2)"_s);
    bound.insert(u"p_year2"_s, int(second));
    const int first = bound.value(u"p_year"_s).toInt();
    QList<QPair<QVariantList, ComparisonFigures>> rows;
    if (!sumsBy(db, condition, bound, {u"b.cyear"_s, u"b.cmonth"_s}, rows, error))
        return false;
    Groups firstYear;
    Groups secondYearRows;
    for (const auto &[k, f] : std::as_const(rows)) {
        const int year = k.at(0).toInt();
        const QString month = k.at(1).toString();
        // Two separate tests, not an else: when both years are the same, the query returns each
        // month once and that row has to fill both sides.
        if (year == first)
            firstYear.append({month, f});
        if (year == int(second))
            secondYearRows.append({month, f});
    }
    firstYear = twelveMonths(firstYear);
    secondYearRows = twelveMonths(secondYearRows);
    result.columns = {u"cmon"_s, u"bsysl"_s, u"bsfje"_s, u"bhs"_s, u"ssysl"_s, u"ssfje"_s, u"shs"_s};
    result.rows.clear();
    for (int i = 0; i < 12; ++i) {
        const ComparisonFigures &b = firstYear.at(i).second;
        const ComparisonFigures &s = secondYearRows.at(i).second;
        result.addRow({QString(firstYear.at(i).first + u"月"_s), whole(b.sysl), money(b.sfje), b.hs, whole(s.sysl),
                       money(s.sfje), s.hs});
    }
    return true;
}

// ---- The value-added-tax customers' paid bills.

struct Column
{
    const char16_t *name;
    ValueType kind;
};

using T = ValueType;

// The order here is that of the SELECT list and of the reads by index in taxDetail, with zjsh and
// skyname after the last entry. Each name is both a column of cb and the name of the result's
// column.
constexpr Column kTaxColumns[] = {
    {u"code", T::Text}, {u"hm", T::Text}, {u"syxzds", T::Whole}, {u"byxzds", T::Whole},
    {u"sysl", T::Whole}, {u"sfje", T::Money}, {u"cnje", T::Money}, {u"zje", T::Money},
    {u"pwje", T::Money}, {u"wwf", T::Money}, {u"price", T::Money}, {u"jyf", T::Money},
    {u"fjf", T::Money}, {u"ssf", T::Money}, {u"pwdj", T::Money}, {u"cbrq", T::Moment},
    {u"jkrq", T::Moment}, {u"scbrq", T::Moment}, {u"cby", T::Text}, {u"sky", T::Text},
    {u"id", T::Whole}, {u"dz", T::Text}, {u"jffs", T::Text}, {u"yjbz", T::Text},
    {u"yslb", T::Text}, {u"pwlb", T::Text}, {u"skbj", T::Text}, {u"cbzq", T::Text},
    {u"wwflb", T::Text}, {u"yhbh", T::Text}, {u"wzhk", T::Money}, {u"tsdm", T::Text},
    {u"sbxh", T::Text}, {u"bj", T::Text}, {u"zbxh", T::Text}, {u"skfs", T::Text},
    {u"zt", T::Text}, {u"yhlb", T::Text}, {u"ccbzq", T::Text}, {u"bz", T::Text},
    {u"lsh", T::Text}, {u"cnj", T::Count}, {u"cnjts", T::Count}, {u"sf_no", T::Text},
    {u"wf_no", T::Text}, {u"yhzh", T::Text},
};

// The payments of the value-added-tax customers as one statement: the window's data set reads its
// ~300,000 rows a year straight from it.
bool taxDetailStatement(const ProcParams &params, Database::Kind kind, ProcedureRegistry::Statement &out,
                        QString &error)
{
    QStringList where{u"b.yjbz = '1'"_s};
    QVariantMap &bound = out.params;
    bound.clear();
    const QDate from = Database::readDate(params.value(u"rq1"_s));
    const QDate to = Database::readDate(params.value(u"rq2"_s));
    // An invalid date can mean two things: an empty bound leaves its side open, while a filled one
    // that cannot be read is an error.
    if ((!params.isNullOrEmpty(u"rq1"_s) && !from.isValid()) || (!params.isNullOrEmpty(u"rq2"_s) && !to.isValid())) {
        error = u"统计日期不正确！"_s;
        return false;
    }
    // Over a long or open range SQLite would walk the payment-date index in scattered order; the
    // COALESCE form reads the table on both databases.
    const bool wide = !from.isValid() || !to.isValid() || from.daysTo(to) > 31;
    // The COALESCE form has the same value but keeps an index on jkrq from being used. 1 March to
    // 31 March is 30 days and takes the plain column; 1 January to 2 February is 32 days and takes
    // the COALESCE form.
    const QString paidAt = wide ? u"COALESCE(b.jkrq, b.jkrq)"_s : u"b.jkrq"_s;
    if (from.isValid()) {
        where << paidAt + u" >= :p_from"_s;
        bound.insert(u"p_from"_s, from);
    }
    if (to.isValid()) {
        where << paidAt + u" < :p_to"_s;
        // The last day counts whole: for 31 March the test is "before 1 April", so a payment made
        // at 15:00 on the 31st is still included.
        bound.insert(u"p_to"_s, to.addDays(1));
    }
    struct Criterion
    {
        const char16_t *parameter;
        const char16_t *condition; // with :v and, where the value is compared twice, :w
    };
    static constexpr Criterion criteria[] = {
        {u"jffs", u"b.jffs = :v"},  {u"cby", u"b.cby = :v"},   {u"bh1", u"b.code >= :v"},
        {u"bh2", u"b.code <= :v"},  {u"qhbh", u"j.tsdm = :v"}, {u"cbch", u"(b.cbch = :v OR b.qhbh = :w)"},
        {u"sky", u"b.sky = :v"},    {u"yslb", u"b.yslb = :v"}, {u"sbxh", u"b.sbxh = :v"},
    };
    int n = 0;
    for (const Criterion &c : criteria) {
        const QString parameter = QString::fromUtf16(c.parameter);
        if (params.isNullOrEmpty(parameter))
            continue;
        // Only filled criteria are numbered. With just cby and cbch filled, cby gets :c1 and cbch
        // becomes (b.cbch = :c2 OR b.qhbh = :d2), with its value bound under both names.
        ++n;
        const QString v = u"c%1"_s.arg(n), w = u"d%1"_s.arg(n);
        QString condition = QString::fromUtf16(c.condition);
        condition.replace(u":v"_s, u":"_s + v).replace(u":w"_s, u":"_s + w);
        where << condition;
        const QString value = params.value(parameter).toString();
        bound.insert(v, value);
        if (condition.contains(u":"_s + w))
            bound.insert(w, value);
    }
    QStringList select;
    out.types.clear();
    for (const Column &c : kTaxColumns) {
        const QString name = QString::fromUtf16(c.name);
        select << typedColumn(c.kind, u"b."_s + name) + u" AS "_s + name;
        out.types.insert(name, fieldTypeOf(c.kind));
    }
    // The collector's name joined by the operators' key: a sub-select per payment would run alone
    // after PostgreSQL's scan, for each of a year's payments.
    select << u"COALESCE(j.zjsh, '') AS zjsh"_s << u"COALESCE(m.xm, '') AS skyname"_s;
    // These two come from the joined tables, so they are not in kTaxColumns. The LEFT JOIN keeps a
    // payment whose sky has no entry in mmk and gives it an empty skyname; the inner join to jmda
    // drops the bills of customers without zjsbj = 1.
    out.types.insert(u"zjsh"_s, FieldType::String);
    out.types.insert(u"skyname"_s, FieldType::String);
    // Printed in this order; without a range a payment may lack its date.
    out.sql = u"SELECT "_s + select.join(u", "_s)
        + u" FROM cb b JOIN jmda j ON j.code = b.code AND j.zjsbj = 1 LEFT JOIN mmk m ON m.dm = b.sky WHERE "_s
        + where.join(u" AND "_s) + u" ORDER BY b.code, "_s + Database::dialectOf(kind).orderNullsLowest(u"b.jkrq"_s)
        + u", b.id"_s;
    return true;
}

// Runs the text made by taxDetailStatement and gathers the rows in memory, so both ways of asking
// for N_zjsmxb have the same columns and order.
bool taxDetail(Database &db, const ProcParams &params, ProcResult &result, QString &error)
{
    ProcedureRegistry::Statement st;
    if (!taxDetailStatement(params, db.kind(), st, error))
        return false;
    QSqlQuery q;
    if (!db.exec(st.sql, st.params, &q)) {
        error = db.error().text;
        return false;
    }
    result.columns.clear();
    for (const Column &c : kTaxColumns)
        result.columns << QString::fromUtf16(c.name);
    result.columns << u"zjsh"_s << u"skyname"_s;
    result.rows.clear();
    const int count = int(std::size(kTaxColumns));
    while (q.next()) {
        QVariantList row;
        row.reserve(count + 2);
        for (int i = 0; i < count; ++i)
            row.append(typed(kTaxColumns[i].kind, q.value(i)));
        row << typed(ValueType::Text, q.value(count)) << typed(ValueType::Text, q.value(count + 1));
        result.addRow(std::move(row));
    }
    return true;
}

} // namespace

void registerComparisonProcedures()
{
    ProcedureRegistry &registry = ProcedureRegistry::instance();
    const QStringList parameters = comparisonParameters();
    // The lambdas fix the shape, so that one function can serve two procedures under the
    // registry's signature.
    registry.add(u"N_yfxrate"_s, parameters, [](Database &db, const ProcParams &p, ProcResult &r, QString &e) {
        return classOrMonth(db, p, r, e, Shape::ByClass);
    });
    registry.add(u"N_nfxrate"_s, parameters, [](Database &db, const ProcParams &p, ProcResult &r, QString &e) {
        return classOrMonth(db, p, r, e, Shape::ByMonth);
    });
    registry.add(u"N_yfxsbkj"_s, parameters, byCalibre);
    registry.add(u"N_tqnfx"_s, sameMonthsParameters(), sameMonths);
    registry.add(u"N_zjsmxb"_s, taxDetailParameters(), taxDetail, taxDetailStatement);
}

} // namespace tapbill
