/*
 * Builds the one SELECT that reads bills with their joined classes, and turns its rows into
 * BillPeriod and SewageClassSplit values. Values are fetched by position, so the Column enum and
 * the name lists in billPeriodSelect must keep the same order and length; no check catches a
 * mismatch. Both readers take the query's current row without moving it, so the caller steps onto
 * a row first and may then call them in either order.
 */
#include "charging/services/bill_periods.h"

#include "platform/data/database.h"

#include <QSqlQuery>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// The selected columns, in the order the reader takes them.
enum Column {
    // Numbering starts at 0 with Id; Sjje is 42, so the joined columns begin at 43 with Cjffs. A
    // column added to only one of the two lists shifts every later field.
    Id, Code, Hm, Zbxh, Sbxh, Yslb, Yhlb, Jffs, Cyear, Cmonth, Cbrq, Scbrq, Shyf, Syxzds, Byxzds, Ysds, Jmsy,
    Jbxf, Sysl, Price, Sfje, Pwlb, Pwdj, Pwje, Wwflb, Wwfdj, Wwf, Qt1, Jtbj, Jtbh, Rs, J1sl, J1bl, J2sl, J2bl,
    J3sl, J3bl, Cnj, Cnjts, Cnje, Zje, Syqj, Sjje,
    // joined
    Cjffs, PwClass, PwA5, PwDj1, PwBl1, PwDj2, WwfMc, WwfDw, WwfLx, WwfMj,
};

QString text(const QSqlQuery &q, int c) { return q.value(c).toString(); }
// A null turns into 0 here, and into an empty text or false in text and flag, so a BillPeriod
// cannot show that a reading was missing.
qint64 whole(const QSqlQuery &q, int c) { return q.value(c).toLongLong(); }
Money money(const QSqlQuery &q, int c) { return Money::fromVariant(q.value(c)); }
bool flag(const QSqlQuery &q, int c) { return q.value(c).toInt() != 0; }

} // namespace

QString billPeriodSelect()
{
    // Built on the first call and kept for the life of the program.
    static const QString sql = [] {
        const QStringList bill{u"id"_s,    u"code"_s,  u"hm"_s,    u"zbxh"_s,   u"sbxh"_s,   u"yslb"_s,   u"yhlb"_s,
                               u"jffs"_s,  u"cyear"_s, u"cmonth"_s, u"cbrq"_s,  u"scbrq"_s,  u"shyf"_s,   u"syxzds"_s,
                               u"byxzds"_s, u"ysds"_s, u"jmsy"_s,  u"jbxf"_s,   u"sysl"_s,   u"price"_s,  u"sfje"_s,
                               u"pwlb"_s,  u"pwdj"_s,  u"pwje"_s,  u"wwflb"_s,  u"wwfdj"_s,  u"wwf"_s,    u"qt1"_s,
                               u"jtbj"_s,  u"jtbh"_s,  u"rs"_s,    u"j1sl"_s,   u"j1bl"_s,   u"j2sl"_s,   u"j2bl"_s,
                               u"j3sl"_s,  u"j3bl"_s,  u"cnj"_s,   u"cnjts"_s,  u"cnje"_s,   u"zje"_s,    u"syqj"_s,
                               u"sjje"_s};
        QStringList columns;
        // The prefix is needed because jffs, pwlb and wwflb are names of cb columns and of joined
        // tables alike.
        for (const QString &c : bill)
            columns.append(u"cb."_s + c);
        columns << u"jffs.d2"_s << u"pwlb.a1"_s << u"pwlb.a5"_s << u"pwlb.dj1"_s << u"pwlb.bl1"_s << u"pwlb.dj2"_s
                << u"wwflb.mc"_s << u"wwflb.dw"_s << u"wwflb.lx"_s << u"wwflb.mj"_s;
        // The left joins keep a bill whose class or payment method is not found, with nulls in the
        // joined columns. A key occurring twice in a joined table would return the bill twice.
        return QString(u"SELECT "_s + columns.join(u", "_s)
                       + u" FROM cb LEFT JOIN jffs ON jffs.d1 = cb.jffs LEFT JOIN pwlb ON pwlb.a1 = cb.pwlb"
                         u" LEFT JOIN wwflb ON wwflb.bh = cb.wwflb"_s);
    }();
    return sql;
}

BillPeriod readBillPeriod(const QSqlQuery &q)
{
    BillPeriod p;
    p.id = whole(q, Id);
    p.code = text(q, Code);
    p.hm = text(q, Hm);
    p.zbxh = text(q, Zbxh);
    p.sbxh = text(q, Sbxh);
    p.yslb = text(q, Yslb);
    p.yhlb = text(q, Yhlb);
    p.jffs = text(q, Jffs);
    p.cyear = q.value(Cyear).toInt();
    p.cmonth = q.value(Cmonth).toInt();
    p.cbrq = Database::readDate(q.value(Cbrq));
    p.scbrq = Database::readDate(q.value(Scbrq));
    p.shyf = text(q, Shyf);
    p.syxzds = whole(q, Syxzds);
    p.byxzds = whole(q, Byxzds);
    p.ysds = whole(q, Ysds);
    p.jmsy = whole(q, Jmsy);
    p.jbxf = whole(q, Jbxf);
    p.sysl = whole(q, Sysl);
    p.price = money(q, Price);
    p.sfje = money(q, Sfje);
    p.pwlb = text(q, Pwlb);
    p.pwdj = money(q, Pwdj);
    p.pwje = money(q, Pwje);
    p.wwflb = text(q, Wwflb);
    p.wwfdj = money(q, Wwfdj);
    p.wwf = money(q, Wwf);
    p.qt1 = money(q, Qt1);
    p.jtbj = flag(q, Jtbj);
    p.jtbh = text(q, Jtbh);
    p.rs = whole(q, Rs);
    p.j1sl = money(q, J1sl);
    p.j1bl = money(q, J1bl);
    p.j2sl = money(q, J2sl);
    p.j2bl = money(q, J2bl);
    p.j3sl = money(q, J3sl);
    p.j3bl = money(q, J3bl);
    p.cnj = flag(q, Cnj);
    p.cnjts = q.value(Cnjts).toInt();
    p.cnje = money(q, Cnje);
    p.zje = money(q, Zje);
    p.syqj = money(q, Syqj);
    p.sjje = money(q, Sjje);
    p.cjffs = text(q, Cjffs);
    // Filled by position, so the order follows the members of the class type. A bill without a
    // matching class gets four empty texts.
    p.wwfClass = {text(q, WwfMc), text(q, WwfDw), text(q, WwfLx), text(q, WwfMj)};
    return p;
}

std::optional<SewageClassSplit> readSewageClass(const QSqlQuery &q)
{
    // a1 is the join key, so it is null only when no class matched. A class that was found but has
    // a null price still gives a split, with 0 for that price.
    if (q.value(PwClass).isNull())
        return std::nullopt;
    return SewageClassSplit{money(q, PwA5), money(q, PwDj1), money(q, PwBl1), money(q, PwDj2)};
}

} // namespace tapbill
