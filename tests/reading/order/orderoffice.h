#pragma once

// The small office of the reading-order tests (seeded into the office fixture of
// support/officefixture.h): books whose positions are shuffled against the customer numbers, one with
// gaps, and books that must stay untouched.

#include "customers/archive/archive_service.h"
#include "platform/data/procedure_registry.h"
#include "reading/order/readingorder_service.h"
#include "support/officefixture.h"

#include <QSqlQuery>
#include <QStringList>

#include <atomic>

namespace tapbill::ordertest {

using namespace Qt::StringLiterals;
using namespace tapbill::test;

// How often changecbid ran since the count was last reset.
inline std::atomic<int> &changecbidCalls()
{
    static std::atomic<int> calls{0};
    return calls;
}

// changecbid as the archive registers it, counted: the windows must not call it for a move that
// changes nothing. Registered before the schema registers the real one, which then leaves it alone.
inline void registerCountedChangecbid()
{
    ProcedureRegistry::instance().add(
        u"changecbid"_s, {u"Code"_s, u"AdjMode"_s, u"Movecbid"_s},
        [](Database &db, const ProcParams &p, ProcResult &result, QString &error) {
            ++changecbidCalls();
            int taken = 0;
            if (!moveCustomerInBook(db, p.value(u"Code"_s).toString().trimmed(), p.value(u"Movecbid"_s).toInt(),
                                    &error, &taken))
                return false;
            result.columns = {u"cbid"_s};
            result.addRow({taken});
            return true;
        });
}

// Area 01 with books 0101 (nine customers, positions shuffled against the numbers) and 0102 (four,
// positions 1, 2, 4, 7); area 02 with book 0201 (three) and the empty book 0202.
//
//  code      hm       book pos  zbxh
//  00000001  张三     0101  3   0101000001
//  00000002  李四     0101  1   0101000002   meter fitted 2006 for 6 years
//  00000003  王五     0101  2   0101000003   meter fitted 2000 for 6 years
//  00000004  张一     0101  5   0101000004
//  00000005  赵五     0101  4   0101000005   category 2
//  00000006  钱六     0101  9   0101000006
//  00000007  张二     0101  7   0101000007
//  00000008  O'Neil   0101  6   0101000008
//  00000009  孙九     0101  8   1000000000
//  00000011..14       0102  1, 2, 4, 7
//  00000021, 22, 25   0201  1, 2, 3
inline bool seedOffice(Database &db)
{
    const QStringList statements{
        u"INSERT INTO cbjda (bh, name, lb, parent, bmpid, cbid) VALUES ('01', '城东片区', 0, NULL, 0, 1)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent, bmpid, cbid) VALUES ('02', '城西片区', 0, NULL, 0, 1)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent, bmpid, cbid) VALUES ('0101', '人民路册', 1, '01', 1, 10)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent, bmpid, cbid) VALUES ('0102', '解放路册', 1, '01', 1, 8)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent, bmpid, cbid) VALUES ('0201', '西区册', 1, '02', 1, 4)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent, bmpid, cbid) VALUES ('0202', '新区册', 1, '02', 1, 1)"_s,
        u"INSERT INTO rate (yslb, yhlb, price, fjf) VALUES ('1', '居民生活用水', 1.8, 0)"_s,
        u"INSERT INTO rate (yslb, yhlb, price, fjf) VALUES ('2', '行政事业用水', 2.5, 0)"_s,
        u"INSERT INTO ratesb (sbxh, sbcd) VALUES ('15', '十五口径')"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    struct Customer
    {
        QString code, hm, book;
        int position;
        QString zbxh;
    };
    const QList<Customer> customers{
        {u"00000001"_s, u"张三"_s, u"0101"_s, 3, u"0101000001"_s},
        {u"00000002"_s, u"李四"_s, u"0101"_s, 1, u"0101000002"_s},
        {u"00000003"_s, u"王五"_s, u"0101"_s, 2, u"0101000003"_s},
        {u"00000004"_s, u"张一"_s, u"0101"_s, 5, u"0101000004"_s},
        {u"00000005"_s, u"赵五"_s, u"0101"_s, 4, u"0101000005"_s},
        {u"00000006"_s, u"钱六"_s, u"0101"_s, 9, u"0101000006"_s},
        {u"00000007"_s, u"张二"_s, u"0101"_s, 7, u"0101000007"_s},
        {u"00000008"_s, u"O'Neil"_s, u"0101"_s, 6, u"0101000008"_s},
        {u"00000009"_s, u"孙九"_s, u"0101"_s, 8, u"1000000000"_s},
        {u"00000011"_s, u"周一"_s, u"0102"_s, 1, u"0102000001"_s},
        {u"00000012"_s, u"周二"_s, u"0102"_s, 2, u"0102000002"_s},
        {u"00000013"_s, u"周三"_s, u"0102"_s, 4, u"0102000003"_s},
        {u"00000014"_s, u"周四"_s, u"0102"_s, 7, u"0102000004"_s},
        {u"00000021"_s, u"吴一"_s, u"0201"_s, 1, u"0201000001"_s},
        {u"00000022"_s, u"吴二"_s, u"0201"_s, 2, u"0201000002"_s},
        {u"00000025"_s, u"吴五"_s, u"0201"_s, 3, u"0201000003"_s},
    };
    for (const Customer &c : customers) {
        if (!db.exec(u"INSERT INTO jmda (code, hm, dz, phone, cbch, zbxh, cbid, qhbh, yslb, pwlb, sbxh, sbztbh, "
                     u"jffs, cbzq, wwflb, lb, bs, byxzds) VALUES (:code, :hm, :dz, :phone, :cbch, :zbxh, :cbid, "
                     u":qhbh, :yslb, '1', '15', '01', '2', '1', 'Z', 0, 1, 100)"_s,
                     {{u"code"_s, c.code}, {u"hm"_s, c.hm}, {u"dz"_s, QString(u"人民路"_s + c.code.right(2) + u"号"_s)},
                      {u"phone"_s, QString(u"0571-8888"_s + c.code.right(4))}, {u"cbch"_s, c.book}, {u"zbxh"_s, c.zbxh},
                      {u"cbid"_s, c.position}, {u"qhbh"_s, c.book.left(2)},
                      {u"yslb"_s, c.code == u"00000005" ? u"2"_s : u"1"_s}}))
            return false;
    }
    return db.exec(u"UPDATE jmda SET xyrq = :x, xyqx = 6 WHERE code = '00000002'"_s, {{u"x"_s, QDate(2006, 5, 1)}})
        && db.exec(u"UPDATE jmda SET xyrq = :x, xyqx = 6 WHERE code = '00000003'"_s, {{u"x"_s, QDate(2000, 1, 1)}});
}

// A book's codes in reading order, as "code:position".
inline QStringList bookOrder(Database &db, const QString &book)
{
    QSqlQuery q;
    QStringList out;
    if (!db.exec(u"SELECT code, cbid FROM jmda WHERE cbch = :b ORDER BY cbid, code"_s, {{u"b"_s, book}}, &q))
        return {u"<failed>"_s};
    while (q.next())
        out << q.value(0).toString() + u':' + QString::number(q.value(1).toInt());
    return out;
}

// "code:1", "code:2", ... for codes in the order given.
inline QStringList numbered(const QStringList &codes)
{
    QStringList out;
    for (int i = 0; i < codes.size(); ++i)
        out << codes.at(i) + u':' + QString::number(i + 1);
    return out;
}

// Makes updates of one customer's row fail, as a database refusing a statement part-way would.
inline bool refuseUpdateOf(Database &db, const QString &code)
{
    if (db.kind() == Database::Kind::SQLite)
        return db.exec(u"CREATE TRIGGER refuse_one BEFORE UPDATE ON jmda WHEN NEW.code = '"_s + code
                       + u"' BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    return db.exec(u"CREATE OR REPLACE FUNCTION refuse_one() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                   u"'refused'; END $$ LANGUAGE plpgsql"_s)
        && db.exec(u"CREATE TRIGGER refuse_one BEFORE UPDATE ON jmda FOR EACH ROW WHEN (NEW.code = '"_s + code
                   + u"') EXECUTE FUNCTION refuse_one()"_s);
}

} // namespace tapbill::ordertest
