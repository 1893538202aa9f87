/*
 * Creates a small database and fills it with fixed rows that the data set tests can rely on. One
 * list of table definitions serves twice: it is registered with the schema registry and turned
 * into CREATE TABLE statements in the database's own dialect, so declared and real columns cannot
 * drift apart. Installation registers first, then creates the tables, then inserts the rows, and
 * reports failure if any statement fails. One further table is created by plain SQL and left out
 * of the registry, so its field types can come only from the database.
 */
#pragma once

// A small office database for the data set tests: operators, tariffs, calibres and bills declared in
// the schema registry (so fields take the declared types), plus one table only the catalog knows.

#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/money.h"
#include "platform/data/schema.h"

#include <QDate>
#include <QStringList>

namespace tapbill::fixture {

using namespace Qt::StringLiterals;

// An invalid default means that the column has none, which is different from a default of 0. Scale
// is given only where a column needs it, as in the decimal column with 12 digits, 3 of them after
// the point.
inline ColumnDef col(const char *name, ColumnType type, int size = 0, int scale = 0, bool notNull = false,
                     QVariant def = {})
{
    ColumnDef c;
    c.name = QLatin1StringView(name);
    c.type = type;
    c.size = size;
    c.scale = scale;
    c.notNull = notNull;
    c.defaultValue = def;
    return c;
}

// Builds the list anew on each call. Registration and installation both read it, so a column added
// here appears in the registry and in the database; the inserts into rate name no columns and must
// then be changed too.
inline QList<TableDef> tables()
{
    TableDef mmk;
    mmk.name = QStringLiteral("mmk");
    mmk.columns = {col("dm", ColumnType::Text, 5, 0, true), col("xm", ColumnType::Text, 14),
                   col("pw", ColumnType::Text, 40), col("cnje", ColumnType::Money, 12),
                   col("lsh", ColumnType::Integer, 0, 0, true, 1)};
    mmk.primaryKey = {QStringLiteral("dm")};

    TableDef rate;
    rate.name = QStringLiteral("rate");
    rate.columns = {col("yslb", ColumnType::Text, 4, 0, true), col("yhlb", ColumnType::Text, 20),
                    col("price", ColumnType::Price, 12), col("fjf", ColumnType::Money, 12)};
    rate.primaryKey = {QStringLiteral("yslb")};

    TableDef ratesb;
    ratesb.name = QStringLiteral("ratesb");
    ratesb.columns = {col("sbxh", ColumnType::Text, 6, 0, true), col("dj", ColumnType::Money, 12),
                      col("sbcd", ColumnType::Text, 10), col("xyqx", ColumnType::Integer)};
    ratesb.primaryKey = {QStringLiteral("sbxh")};

    TableDef bill;
    bill.name = QStringLiteral("bill");
    // The inserts below leave this column out, so its values come from the database. The table
    // names no primary key of its own here, and createSql() then adds no key clause.
    bill.columns = {col("id", ColumnType::Identity),
                    col("code", ColumnType::Text, 10, 0, true),
                    col("hm", ColumnType::Text, 20),
                    col("yslb", ColumnType::Text, 4),
                    col("cyear", ColumnType::Integer),
                    col("cmonth", ColumnType::Integer),
                    col("sfje", ColumnType::Money, 12),
                    col("sl", ColumnType::Decimal, 12, 3),
                    col("rq", ColumnType::Date),
                    col("cbrq", ColumnType::DateTime),
                    col("jtbz", ColumnType::Boolean, 0, 0, true, 0),
                    col("bl", ColumnType::Float),
                    col("bz", ColumnType::Memo)};
    return {mmk, rate, ratesb, bill};
}

inline void declare()
{
    // The registry lives as long as the process, while install() may run for several databases;
    // the flag keeps the tables from being added twice.
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const TableDef &t : tables())
        SchemaRegistry::instance().addTable(t);
}

inline QString createSql(const Database &db, const TableDef &t)
{
    QStringList parts;
    for (const ColumnDef &c : t.columns) {
        // The dialect chooses the SQL type, so the same definition works for each database it
        // supports.
        QString s = c.name + u' ' + db.dialect().columnType(c.type, c.size, c.scale);
        if (c.notNull)
            s += QStringLiteral(" NOT NULL");
        // The value is put in as it stands, without quotes. That suits the numbers used here (1
        // for lsh, 0 for jtbz); a text default would need quoting.
        if (c.defaultValue.isValid())
            s += QStringLiteral(" DEFAULT ") + c.defaultValue.toString();
        parts.append(s);
    }
    if (!t.primaryKey.isEmpty())
        parts.append(QStringLiteral("PRIMARY KEY (%1)").arg(t.primaryKey.join(u',')));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, parts.join(u", "));
}

// Amounts are written as text, so that 12.30 is parsed as a decimal and never passes through a
// binary fraction. The text must be a valid amount, since the result is used unchecked.
inline QVariant money(const char *text)
{
    return QVariant::fromValue(Money::parse(QString::fromLatin1(text)).value());
}

// Builds the fixture database; used as the template installer of TAPBILL_OPEN_TEST_DB.
inline bool install(Database &db)
{
    declare();
    for (const TableDef &t : tables()) {
        if (!db.exec(createSql(db, t)))
            return false;
    }
    if (!db.exec(QStringLiteral("CREATE TABLE plain (k VARCHAR(8) NOT NULL PRIMARY KEY, n NUMERIC(10,2), "
                                "s SMALLINT, f DOUBLE PRECISION, d DATE)")))
        return false;
    // The statement is read as Latin-1, so Chinese text must come in through the bound values and
    // not stand in the SQL itself.
    const auto ins = [&db](const char *sql, const QVariantMap &p) { return db.exec(QLatin1StringView(sql), p); };
    using M = QVariantMap;
    // An empty variant, bound where a row should hold NULL.
    const QVariant null;
    // Each step below runs only if the ones before it succeeded, so the first failure skips the
    // remaining inserts and becomes the result.
    bool ok = true;
    const QList<QVariantList> operators = {{u"001"_s, u"张三"_s, money("2.5")},
                                           {u"002"_s, u"李四"_s, money("3.5")},
                                           {u"003"_s, u"王五"_s, money("0")}};
    for (const QVariantList &o : operators)
        ok = ok && ins("INSERT INTO mmk (dm, xm, pw, cnje, lsh) VALUES (:dm, :xm, '', :cnje, 1)",
                       M{{u"dm"_s, o[0]}, {u"xm"_s, o[1]}, {u"cnje"_s, o[2]}});
    // Without a column list the values must follow the order of the definition: yslb, yhlb, price,
    // fjf.
    ok = ok && ins("INSERT INTO rate VALUES (:a, :b, :c, :d)",
                   M{{u"a"_s, u"01"_s}, {u"b"_s, u"居民生活"_s}, {u"c"_s, money("1.8")}, {u"d"_s, money("0.2")}});
    ok = ok && ins("INSERT INTO rate VALUES (:a, :b, :c, :d)",
                   M{{u"a"_s, u"02"_s}, {u"b"_s, u"行政事业"_s}, {u"c"_s, money("2.5")}, {u"d"_s, money("0.35")}});
    // These codes tell text order from number order: as text they sort 100, 15, 20, as numbers 15,
    // 20, 100, and they are inserted in neither order.
    for (const char *code : {"15", "100", "20"})
        ok = ok && ins("INSERT INTO ratesb (sbxh, dj, sbcd, xyqx) VALUES (:a, 10, 'x', 6)", M{{u"a"_s, QString::fromLatin1(code)}});
    struct Bill
    {
        const char *code;
        QVariant hm;
        QVariant yslb;
        int year, month;
        QVariant sfje;
        QVariant rq;
        int jtbz;
    };
    // The rows differ where filters, sorting and sums need it: two share February 2012, one lies
    // in 2011, one name holds an apostrophe, and the last has NULL for name, tariff, amount and
    // date. The amounts that are not NULL add up to 119.35.
    const QList<Bill> bills = {
        {"00000001", u"张三"_s, u"01"_s, 2012, 1, money("12.30"), QDate(2012, 1, 15), 1},
        {"00000002", u"李四"_s, u"02"_s, 2012, 2, money("100"), QDate(2012, 2, 20), 0},
        {"00000003", u"王五"_s, u"01"_s, 2012, 3, money("7.05"), QDate(2012, 3, 1), 0},
        {"00000004", u"Smith O'Brien"_s, u"02"_s, 2011, 12, money("0"), QDate(2011, 12, 31), 1},
        {"00000005", null, null, 2012, 2, null, null, 0},
    };
    // One bound date fills both rq and cbrq, so the date-and-time column gets a value without a
    // time of its own. sl and bz are not set and stay NULL.
    for (const Bill &b : bills)
        ok = ok && ins("INSERT INTO bill (code, hm, yslb, cyear, cmonth, sfje, rq, cbrq, jtbz, bl) "
                       "VALUES (:code, :hm, :yslb, :y, :m, :je, :rq, :rq, :tb, 0.5)",
                       M{{u"code"_s, QString::fromLatin1(b.code)}, {u"hm"_s, b.hm}, {u"yslb"_s, b.yslb}, {u"y"_s, b.year},
                         {u"m"_s, b.month}, {u"je"_s, b.sfje}, {u"rq"_s, b.rq}, {u"tb"_s, b.jtbz}});
    // Values that survive only if each type is read properly: a fraction of 1.25 at two decimals,
    // 0.5 as floating point, and a leap day.
    ok = ok && ins("INSERT INTO plain VALUES ('a', 1.25, 3, 0.5, :d)", M{{u"d"_s, QDate(2020, 2, 29)}});
    return ok;
}

} // namespace tapbill::fixture
