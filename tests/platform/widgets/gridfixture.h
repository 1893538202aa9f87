/*
 * Creates and fills two related tables, gridbill and gridrate, in a database that a test supplies.
 * install is the entry point: it declares the tables in the registry, builds the CREATE statements
 * from the same definitions, and inserts the rows. Tests then read the bills through billSql,
 * whose order makes grid row n the nth entry of bills(). Expected sums and texts in the grid tests
 * are worked out from these rows, so changing a value here means changing them there.
 */
#pragma once

// A small bill list for the grid tests: declared in the schema registry so fields take their types,
// with names, amounts, dates and flags, and texts holding quotes and wildcard characters.

#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/money.h"
#include "platform/data/schema.h"

#include <QDate>
#include <QStringList>

namespace tapbill::gridfixture {

using namespace Qt::StringLiterals;

// The name is taken as Latin-1, and the scale stays at the default of ColumnDef.
inline ColumnDef col(const char *name, ColumnType type, int size = 0, bool notNull = false)
{
    ColumnDef c;
    c.name = QLatin1StringView(name);
    c.type = type;
    c.size = size;
    c.notNull = notNull;
    return c;
}

inline TableDef billTable()
{
    // No primaryKey is set here, so createSql adds no PRIMARY KEY clause for this table.
    TableDef t;
    t.name = u"gridbill"_s;
    t.columns = {col("id", ColumnType::Identity),       col("code", ColumnType::Text, 10, true),
                 col("hm", ColumnType::Text, 20),        col("cyear", ColumnType::Integer),
                 col("cmonth", ColumnType::Integer),     col("sysl", ColumnType::Integer),
                 col("sfje", ColumnType::Money, 12),     col("wwf", ColumnType::Money, 12),
                 col("cbrq", ColumnType::Date),          col("jkrq", ColumnType::DateTime),
                 col("jtbz", ColumnType::Boolean, 0, true), col("yslb", ColumnType::Text, 4),
                 col("bz", ColumnType::Text, 30)};
    return t;
}

inline TableDef rateTable()
{
    TableDef t;
    t.name = u"gridrate"_s;
    // yslb is the key that the bills store and yhlb the text for it, which is the pair a lookup
    // column needs.
    t.columns = {col("yslb", ColumnType::Text, 4, true), col("yhlb", ColumnType::Text, 20)};
    t.primaryKey = {u"yslb"_s};
    return t;
}

inline void declare()
{
    // The registry is shared by the whole process, while install runs for each database opened, so
    // the tables are added the first time and skipped after that. An inline function has one such
    // flag even when several sources include this header.
    static bool done = false;
    if (done)
        return;
    done = true;
    SchemaRegistry::instance().addTable(billTable());
    SchemaRegistry::instance().addTable(rateTable());
}

inline QString createSql(const Database &db, const TableDef &t)
{
    // For gridrate this gives CREATE TABLE gridrate (yslb type NOT NULL, yhlb type, PRIMARY KEY
    // (yslb)), with each type worded by the dialect of the database.
    QStringList parts;
    for (const ColumnDef &c : t.columns) {
        QString s = c.name + u' ' + db.dialect().columnType(c.type, c.size, c.scale);
        if (c.notNull)
            s += u" NOT NULL"_s;
        parts.append(s);
    }
    if (!t.primaryKey.isEmpty())
        parts.append(u"PRIMARY KEY (%1)"_s.arg(t.primaryKey.join(u',')));
    return u"CREATE TABLE %1 (%2)"_s.arg(t.name, parts.join(u", "_s));
}

struct Bill
{
    const char16_t *code;
    const char16_t *hm;
    int cyear, cmonth, sysl;
    // Amounts are kept as text and parsed into Money, so they never pass through a binary
    // fraction.
    const char *sfje;
    const char *wwf;
    QDate cbrq;
    QDateTime jkrq;
    bool jtbz;
    const char16_t *yslb;
    const char16_t *bz;
};

// Ten bills; record numbers follow the order of `id`.
inline QList<Bill> bills()
{
    const QTime noon(12, 30);
    // The sysl values add up to 198, sfje to 248.45 and wwf to 7.65; the five bills with yslb 01
    // have a sysl sum of 145. The footer tests expect these totals. Other values are deliberate
    // pairs: "aBc" and "abc" differ in case alone, and two jkrq times lie at the two ends of 5
    // March 2024.
    return {
        {u"00001023", u"张三", 2024, 1, 10, "12.50", "1.00", QDate(2024, 1, 15), QDateTime(QDate(2024, 2, 1), noon), true, u"01", u"正常"},
        {u"00010230", u"李四", 2024, 1, 9, "7.05", "0.50", QDate(2024, 1, 16), QDateTime(QDate(2024, 2, 2), noon), false, u"02", u"50*抄表"},
        {u"00000003", u"张'五", 2024, 2, 100, "130.00", "2.00", QDate(2024, 2, 15), QDateTime(), false, u"01", u"O'Brien"},
        {u"00000004", u"王六", 2024, 2, 0, "0.00", "0.00", QDate(2024, 2, 16), QDateTime(QDate(2024, 3, 5), QTime(0, 0)), true, u"03", u"5%折"},
        {u"00000005", u"赵七", 2024, 3, 25, "31.25", "1.50", QDate(2024, 3, 5), QDateTime(QDate(2024, 3, 5), QTime(23, 59)), false, u"02", u"aBc"},
        {u"00000006", u"钱八", 2024, 3, 3, "3.90", "0.10", QDate(2024, 3, 6), QDateTime(), false, u"01", u"abc"},
        {u"00000007", u"孙九", 2024, 4, 12, "15.00", "0.60", QDate(2024, 4, 1), QDateTime(QDate(2024, 4, 30), noon), true, u"01", u""},
        {u"00000008", u"周十", 2024, 4, 11, "13.75", "0.55", QDate(2024, 4, 2), QDateTime(), false, u"03", u"正常"},
        {u"00000009", u"吴一", 2024, 5, 8, "10.00", "0.40", QDate(2024, 5, 3), QDateTime(), false, u"02", u"5折"},
        {u"00000010", u"郑二", 2024, 5, 20, "25.00", "1.00", QDate(2024, 5, 4), QDateTime(), false, u"01", u"张三代缴"},
    };
}

inline bool install(Database &db)
{
    declare();
    // The statements have no IF NOT EXISTS, so the database must not hold these tables yet. A
    // failure returns at once and leaves whatever was created before it.
    if (!db.exec(createSql(db, billTable())) || !db.exec(createSql(db, rateTable())))
        return false;
    for (const Bill &b : bills()) {
        // The amount literals must be ones that Money::parse accepts, because its result is
        // dereferenced directly. An invalid jkrq is bound as an empty variant, so the column holds
        // NULL rather than a made-up date.
        QVariantMap p{{u"code"_s, QString::fromUtf16(b.code)},
                      {u"hm"_s, QString::fromUtf16(b.hm)},
                      {u"cyear"_s, b.cyear},
                      {u"cmonth"_s, b.cmonth},
                      {u"sysl"_s, b.sysl},
                      {u"sfje"_s, QVariant::fromValue(*Money::parse(QString::fromLatin1(b.sfje)))},
                      {u"wwf"_s, QVariant::fromValue(*Money::parse(QString::fromLatin1(b.wwf)))},
                      {u"cbrq"_s, b.cbrq},
                      {u"jkrq"_s, b.jkrq.isValid() ? QVariant(b.jkrq) : QVariant()},
                      {u"jtbz"_s, b.jtbz},
                      {u"yslb"_s, QString::fromUtf16(b.yslb)},
                      {u"bz"_s, QString::fromUtf16(b.bz)}};
        // id is left out so that the database numbers the rows itself, in the order of insertion.
        if (!db.exec(u"INSERT INTO gridbill (code, hm, cyear, cmonth, sysl, sfje, wwf, cbrq, jkrq, jtbz, yslb, bz) "
                     u"VALUES (:code, :hm, :cyear, :cmonth, :sysl, :sfje, :wwf, :cbrq, :jkrq, :jtbz, :yslb, :bz)"_s,
                     p))
            return false;
    }
    // Covers each yslb the bills use (01, 02 and 03), so a lookup finds a text for every bill.
    const QList<QStringList> rates{{u"01"_s, u"居民生活"_s}, {u"02"_s, u"行政事业"_s}, {u"03"_s, u"经营服务"_s}};
    for (const QStringList &r : rates) {
        if (!db.exec(u"INSERT INTO gridrate (yslb, yhlb) VALUES (:a, :b)"_s, {{u"a"_s, r[0]}, {u"b"_s, r[1]}}))
            return false;
    }
    return true;
}

inline QString billSql() { return u"select * from gridbill order by id"_s; }

} // namespace tapbill::gridfixture
