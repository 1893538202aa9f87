/*
 * Fills a test database with a fixed set of banks, customers and bills, and can rename the site.
 * seedBankOffice() writes the settings first, then the customers, then the bills, and stops with
 * false at the first statement that fails, leaving the earlier rows in place. It expects the
 * tables to exist and to hold none of these rows yet, because it clears only the late-fee
 * settings. The bill keys in the table above hold only if the database numbers new rows from 1.
 */
#pragma once

// A small office with debit banks, their customers and bills, for the bank export and import tests.
//
// Banks: 01 工商银行 (.txt), 02 农业银行 (.xls). Late fees: a1 25, a3 1 (the bill of January 2010 falls
// due on 24 February 2010), rate 0.003 a day, minimum 1.00 with bj set.
//
//  customer  bank  account            name  registered   pays
//  00000001  01    6222000011112222   张三  2010-01-10   3 (bank debit)
//  00000002  01    (none)             李四  2010-01-10   3
//  00000003  01    6222000033334444   王五  2009-12-01   3
//  00000004  02    6222000044445555   赵六  2010-01-10   3
//
// Bills (by key order):
//  key  customer  month    read        fees (sfje pwje wwf qt1)  cnje  cnj  state  jffs
//  1    00000001  2010/01  2010-01-05  20 0 0 0                  0     0    0      3
//  2    00000001  2010/02  2010-02-05  10 2 1 0.5                4     1    0      3   (fixed fee, 9 days)
//  3    00000001  2009/12  2009-12-05  20 0 0 0                  0     0    1      3   (paid)
//  4    00000002  2010/01  2010-01-05  20 0 0 0                  0     0    0      3   (no account)
//  5    00000003  2010/01  2010-01-06  30 0 0 0                  0.5   0    0      3
//  6    00000004  2010/01  2010-01-05  40 0 0 0                  0     0    0      3   (bank 02)
//  7    00000001  2010/01  2010-01-05  5 0 0 0                   0     0    0      1   (counter)

#include "platform/data/database.h"
#include "platform/data/money.h"

#include <QDateTime>
#include <QStringList>

namespace tapbill::test {

inline bool seedBankOffice(Database &db)
{
    using namespace Qt::StringLiterals;
    // The late-fee settings are deleted before the insert, so that exactly one row of cnjrq
    // remains whatever the schema came with.
    const QStringList statements{
        u"INSERT INTO dkyh (yhbh, yhmc, filetype, lock) VALUES ('01', '工商银行', '.txt', 0)"_s,
        u"INSERT INTO dkyh (yhbh, yhmc, filetype, lock) VALUES ('02', '农业银行', '.xls', 0)"_s,
        u"INSERT INTO kkyy (bh, name) VALUES ('0000', '扣款成功')"_s,
        u"INSERT INTO kkyy (bh, name) VALUES ('3001', '余额不足')"_s,
        u"DELETE FROM cnjrq"_s,
        u"INSERT INTO cnjrq (a1, a2, a3, a5, bj) VALUES ('25', 0.003, 1, 1.00, 1)"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    struct Customer
    {
        const char16_t *code, *bank, *account, *name;
        QDate registered;
    };
    const Customer customers[] = {
        {u"00000001", u"01", u"6222000011112222", u"张三", QDate(2010, 1, 10)},
        {u"00000002", u"01", u"", u"李四", QDate(2010, 1, 10)},
        {u"00000003", u"01", u"6222000033334444", u"王五", QDate(2009, 12, 1)},
        {u"00000004", u"02", u"6222000044445555", u"赵六", QDate(2010, 1, 10)},
    };
    // The value bound as :hm is used twice, so the account holder kfmc equals the customer's name.
    // Payment way 3 and shbj 1 are the same for all four customers; a bill carries its own jffs,
    // which may differ, as bill 7 shows.
    for (const Customer &c : customers)
        if (!db.exec(u"INSERT INTO jmda (code, hm, yhbh, yhzh, kfmc, kfrq, jffs, shbj) "
                     u"VALUES (:code, :hm, :yhbh, :yhzh, :hm, :kfrq, '3', 1)"_s,
                     {{u"code"_s, QString::fromUtf16(c.code)}, {u"hm"_s, QString::fromUtf16(c.name)},
                      {u"yhbh"_s, QString::fromUtf16(c.bank)}, {u"yhzh"_s, QString::fromUtf16(c.account)},
                      {u"kfrq"_s, QDateTime(c.registered, QTime(0, 0))}}))
            return false;
    // Amounts are held as text so that they are parsed straight into Money and never pass through
    // a binary fraction.
    struct Bill
    {
        const char16_t *code;
        int year, month;
        QDate read;
        const char *sfje, *pwje, *wwf, *qt1, *cnje;
        int cnjts, cnj;
        const char16_t *yjbz, *jffs;
    };
    // The insert names no key, so the position here decides it. Add new bills at the end: a row
    // put in between would shift the keys of those after it.
    const Bill bills[] = {
        {u"00000001", 2010, 1, QDate(2010, 1, 5), "20", "0", "0", "0", "0", 0, 0, u"0", u"3"},
        {u"00000001", 2010, 2, QDate(2010, 2, 5), "10", "2", "1", "0.5", "4", 9, 1, u"0", u"3"},
        {u"00000001", 2009, 12, QDate(2009, 12, 5), "20", "0", "0", "0", "0", 0, 0, u"1", u"3"},
        {u"00000002", 2010, 1, QDate(2010, 1, 5), "20", "0", "0", "0", "0", 0, 0, u"0", u"3"},
        {u"00000003", 2010, 1, QDate(2010, 1, 6), "30", "0", "0", "0", "0.5", 0, 0, u"0", u"3"},
        {u"00000004", 2010, 1, QDate(2010, 1, 5), "40", "0", "0", "0", "0", 0, 0, u"0", u"3"},
        {u"00000001", 2010, 1, QDate(2010, 1, 5), "5", "0", "0", "0", "0", 0, 0, u"0", u"1"},
    };
    for (const Bill &b : bills) {
        // The parse result is dereferenced unchecked, so every amount in the table has to be a
        // well-formed number; write "0" rather than an empty text.
        auto m = [](const char *t) { return QVariant::fromValue(*Money::parse(QString::fromLatin1(t))); };
        // The total includes the fixed fee qt1 and the late fee. Bill 2 gives 10 + 2 + 1 + 0.5 + 4
        // = 17.50, bill 5 gives 30 + 0.5 = 30.50.
        const Money zje = *Money::parse(QString::fromLatin1(b.sfje)) + *Money::parse(QString::fromLatin1(b.pwje))
            + *Money::parse(QString::fromLatin1(b.wwf)) + *Money::parse(QString::fromLatin1(b.qt1))
            + *Money::parse(QString::fromLatin1(b.cnje));
        // The reading is stored at 08:30, not midnight, so a query by day has to cover the whole
        // day to find it. The name is left empty on the bill, and columns not listed take the
        // table's defaults.
        if (!db.exec(u"INSERT INTO cb (code, hm, cyear, cmonth, cbrq, sfje, pwje, wwf, qt1, cnje, cnjts, cnj, zje, "
                     u"yjbz, jffs) VALUES (:code, '', :y, :m, :rq, :sfje, :pwje, :wwf, :qt1, :cnje, :cnjts, :cnj, "
                     u":zje, :yjbz, :jffs)"_s,
                     {{u"code"_s, QString::fromUtf16(b.code)}, {u"y"_s, b.year}, {u"m"_s, b.month},
                      {u"rq"_s, QDateTime(b.read, QTime(8, 30))}, {u"sfje"_s, m(b.sfje)}, {u"pwje"_s, m(b.pwje)},
                      {u"wwf"_s, m(b.wwf)}, {u"qt1"_s, m(b.qt1)}, {u"cnje"_s, m(b.cnje)}, {u"cnjts"_s, b.cnjts},
                      {u"cnj"_s, b.cnj}, {u"zje"_s, QVariant::fromValue(zje)}, {u"yjbz"_s, QString::fromUtf16(b.yjbz)},
                      {u"jffs"_s, QString::fromUtf16(b.jffs)}}))
            return false;
    }
    return true;
}

inline bool setSite(Database &db, const QString &site)
{
    // Changes the existing DW row only. Where that row is absent the update matches nothing, which
    // is no SQL error, and no name is stored.
    return db.exec(QStringLiteral("UPDATE syscs1 SET name = :n WHERE bh = 'DW'"), {{QStringLiteral("n"), site}});
}

} // namespace tapbill::test
