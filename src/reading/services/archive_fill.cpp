/*
 * Turns a customer's archive row and the tariffs joined to it into the starting values of a bill
 * row. One table of cycle codes feeds both the C++ arithmetic and the SQL CASE text, so the two
 * agree on the months of a code. The look-up columns, the joins and the SELECT are built from
 * shared pieces, and the fill steps refer to look-up columns by alias, so renaming an alias means
 * changing the step that names it.
 */
#include "reading/services/archive_fill.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

struct Cycle
{
    const char16_t *code;
    int months;
};
// The cycles the office knows; any other code counts as monthly.
constexpr Cycle kCycles[] = {{u"1", 1}, {u"2", 2}, {u"3", 3}, {u"4", 6}};

// The months of the archive's cycle, spelled for SQL from the same table.
QString cycleMonthsSql(const QString &column)
{
    // `column` is spliced in as it stands, so an expression works as well as a name. A null
    // matches no WHEN and falls to ELSE 1.
    QString sql = u"CASE "_s + column;
    for (const Cycle &c : kCycles)
        sql += u" WHEN '"_s + QString::fromUtf16(c.code) + u"' THEN "_s + QString::number(c.months);
    return sql + u" ELSE 1 END"_s;
}

} // namespace

// Blanks around the code are ignored, so "3 " gives 3; an empty or null code matches no entry and
// gives 1.
int cycleMonths(const QString &cbzq)
{
    const QString code = cbzq.trimmed();
    for (const Cycle &c : kCycles)
        if (code == QStringView(c.code))
            return c.months;
    return 1;
}

int cycleDays(const QString &cbzq)
{
    return 30 * cycleMonths(cbzq);
}

// The divisor is at least 30 * Scale, so it cannot be zero. A volume of -100 over 30 days gives
// -3, not -4.
qint64 dailyVolume(Money sysl, const QString &cbzq)
{
    // The whole part, towards zero.
    return sysl.raw() / (Money::Scale * cycleDays(cbzq));
}

const QList<CustomerLookupColumn> &customerLookupColumns()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<CustomerLookupColumn> columns = [] {
        QList<CustomerLookupColumn> c;
        for (const QString &archive :
             {u"code"_s, u"hm"_s, u"dz"_s, u"byxzds"_s, u"yslb"_s, u"cbrq"_s, u"jffs"_s, u"tsdm"_s, u"cbzq"_s,
              u"zbxh"_s, u"kfrq"_s, u"jtbz"_s, u"jtbh"_s, u"zbbh"_s, u"qhbh"_s, u"cbch"_s, u"sbztbh"_s, u"cbid"_s,
              u"qtsf1"_s, u"bs"_s, u"syxd"_s, u"jtdtbj"_s})
            c.append({archive, u"a."_s + archive});
        c.append({u"rs"_s, u"a.jtysrl"_s});
        c.append({u"yhlb"_s, u"r.yhlb"_s});
        c.append({u"price"_s, u"r.price"_s});
        c.append({u"sbxh"_s, u"s.sbxh"_s});
        c.append({u"kdjxz"_s, u"s.kdjxz"_s});
        c.append({u"jbxf"_s, u"COALESCE(s.jbxf, 0)"_s, true});
        // The class code comes from the joined tariff, not the archive: a customer whose class has
        // no row in pwlb gets null here, as with wwflb below.
        c.append({u"pwlb"_s, u"p.a1"_s});
        c.append({u"pwmc"_s, u"p.a2"_s});
        c.append({u"pwdj"_s, u"p.a3"_s});
        c.append({u"pwbl"_s, u"p.a5"_s});
        c.append({u"wwflb"_s, u"w.bh"_s});
        c.append({u"wwfdj"_s, u"w.dj"_s});
        c.append({u"wwfmc"_s, u"w.mc"_s});
        c.append({u"wwfje"_s, u"w.je"_s});
        // What the fill computes: the cycle's fixed sanitation amount (kept at cents, as stored) and
        // the multiplier.
        c.append({u"fill_qt1"_s,
                  u"ROUND((CASE WHEN COALESCE(a.qtsf1, 0) <> 0 THEN a.qtsf1 ELSE COALESCE(w.je, 0) END) * ("_s
                      + cycleMonthsSql(u"a.cbzq"_s) + u"), 2)"_s,
                  true});
        // A null, zero or negative multiplier fails the comparison and becomes 1.
        c.append({u"fill_bs"_s, u"CASE WHEN a.bs > 0 THEN a.bs ELSE 1 END"_s, true});
        return c;
    }();
    return columns;
}

namespace {

// The aliases r, s, p and w are the ones the column expressions use. Outer joins keep a customer
// whose tariff row is absent. The leading blank matters, as the text is appended directly.
const QString kTariffJoins = u" LEFT JOIN rate r ON r.yslb = a.yslb LEFT JOIN ratesb s ON s.sbxh = a.sbxh "
                             "LEFT JOIN pwlb p ON p.a1 = a.pwlb LEFT JOIN wwflb w ON w.bh = a.wwflb"_s;

} // namespace

QString customerLookupFrom()
{
    return u"jmda a"_s + kTariffJoins;
}

QString customerLookupJoin(const QString &join, const QString &on)
{
    return join + u" jmda a ON "_s + on + kTariffJoins;
}

// The outer parentheses let the result stand inside a larger expression, for instance as a
// divisor. TRIM matches the trimming in cycleMonths.
QString cycleDaysSql(const QString &column)
{
    return u"(30 * ("_s + cycleMonthsSql(u"TRIM("_s + column + u")"_s) + u"))"_s;
}

QString customerLookupSql()
{
    QStringList select;
    for (const CustomerLookupColumn &c : customerLookupColumns())
        select.append(c.expression + u" AS "_s + c.alias);
    return u"SELECT "_s + select.join(u", "_s) + u" FROM "_s + customerLookupFrom() + u" WHERE a.code = :code"_s;
}

const QList<FillStep> &archiveFill()
{
    static const QList<FillStep> steps = [] {
        // Without `from`, the look-up alias is the bill column's own name.
        const auto lookup = [](const QString &column, const QString &from = {}) {
            return FillStep{column, FillSource::Lookup, from.isEmpty() ? column : from, {}};
        };
        const auto constant = [](const QString &column, const QVariant &value) {
            return FillStep{column, FillSource::Constant, {}, value};
        };
        QList<FillStep> s;
        // The archive's current reading and date become the bill's previous ones: byxzds 120 there
        // starts the bill with syxzds 120, while the bill's own byxzds is set to zero further
        // down.
        s << lookup(u"hm"_s) << lookup(u"syxzds"_s, u"byxzds"_s) << lookup(u"scbrq"_s, u"cbrq"_s);
        for (const QString &c : {u"yslb"_s, u"yhlb"_s, u"sbxh"_s, u"price"_s, u"pwlb"_s, u"pwdj"_s, u"tsdm"_s,
                                 u"jffs"_s, u"cbzq"_s, u"zbxh"_s})
            s << lookup(c);
        s << constant(u"yjbz"_s, u"0"_s) << constant(u"zt"_s, u"已抄"_s) << constant(u"cnj"_s, false);
        s << lookup(u"wwflb"_s) << lookup(u"wwfdj"_s) << lookup(u"qt1"_s, u"fill_qt1"_s);
        s << lookup(u"jtbj"_s, u"jtbz"_s) << lookup(u"jtbh"_s) << lookup(u"rs"_s);
        for (const QString &c : {u"j1sl"_s, u"j1bl"_s, u"j2sl"_s, u"j2bl"_s, u"j3sl"_s, u"j3bl"_s, u"byxzds"_s,
                                 u"sysl"_s})
            s << constant(c, QVariant::fromValue(Money()));
        // These steps carry no value; whoever applies the list supplies the period.
        s << FillStep{u"cyear"_s, FillSource::Year, {}, {}} << FillStep{u"cmonth"_s, FillSource::Month, {}, {}};
        for (const QString &c : {u"zbbh"_s, u"qhbh"_s, u"cbch"_s, u"sbztbh"_s})
            s << lookup(c);
        s << constant(u"autoc"_s, false) << lookup(u"bs"_s, u"fill_bs"_s);
        return s;
    }();
    return steps;
}

} // namespace tapbill
