#pragma once

// The office the mailing-record tests work on: the archive's small office with a second bank and five
// mailing records, and the customers enrolled on them.

#include "../archive/archiveoffice.h"
#include "customers/mailing/mailing_windows.h"

namespace tapbill::mailingtest {

using namespace Qt::StringLiterals;
using namespace tapbill::test;

inline void registerOnce()
{
    static bool done = false;
    if (!done) {
        done = true;
        archivetest::registerOnce();
        registerMailingWindows();
    }
}

//  id  zbxh        yhzh      kfmc      bank  yhhth  rq          ytbz  ytdz
//  1   0101000001  6222001   张三      1     K001   2012-05-01  1     人民路1号
//  2   0101000001  6222002   张三妻    2     K002   2012-06-01  0
//  3   0102000001  6222003   O'Neil张  1     K003   2012-07-01  1     解放路'2'号
//  4   (empty)     6222009   无序号    1
//  5   0201000001  6222001   下划_线   2     K005   2012-08-01  0     西湖路1号
//
// Customers 00000001 and 00000003 are on record 1 (key 0101000001, account 6222001), 00000002 has the
// same key with account 6222002, 00000006 holds the account of the record without key (and an
// empty mailing key). All others pay at
// the counter and have no mailing key.
inline bool seedMailing(Database &db)
{
    if (!db.exec(u"INSERT INTO dkyh (yhbh, yhmc, lock) VALUES ('2', '建设银行', 0)"_s))
        return false;
    struct Record
    {
        QString zbxh, yhzh, kfmc, yhbh, yhhth;
        QDate rq;
        int ytbz;
        QString ytdz;
    };
    const QList<Record> records{
        {u"0101000001"_s, u"6222001"_s, u"张三"_s, u"1"_s, u"K001"_s, QDate(2012, 5, 1), 1, u"人民路1号"_s},
        {u"0101000001"_s, u"6222002"_s, u"张三妻"_s, u"2"_s, u"K002"_s, QDate(2012, 6, 1), 0, QString()},
        {u"0102000001"_s, u"6222003"_s, u"O'Neil张"_s, u"1"_s, u"K003"_s, QDate(2012, 7, 1), 1, u"解放路'2'号"_s},
        {QString(), u"6222009"_s, u"无序号"_s, u"1"_s, QString(), QDate(2012, 7, 2), 0, QString()},
        {u"0201000001"_s, u"6222001"_s, u"下划_线"_s, u"2"_s, u"K005"_s, QDate(2012, 8, 1), 0, u"西湖路1号"_s},
    };
    for (const Record &r : records) {
        // A posted record has its postal code and addressee; its address is in the table above.
        if (!db.exec(u"INSERT INTO ytzl (zbxh, yhzh, kfmc, yhbh, yhhth, rq, zjlx, zjbh, lxr, ytbz, ytdz, ytbh, ytr) "
                     u"VALUES (:zbxh, :yhzh, :kfmc, :yhbh, :yhhth, :rq, '身份证', '330100', '联系人', :ytbz, :ytdz, "
                     u"CASE WHEN :ytbz = 1 THEN '310000' END, CASE WHEN :ytbz = 1 THEN :kfmc END)"_s,
                     {{u"zbxh"_s, r.zbxh}, {u"yhzh"_s, r.yhzh}, {u"kfmc"_s, r.kfmc}, {u"yhbh"_s, r.yhbh},
                      {u"yhhth"_s, r.yhhth}, {u"rq"_s, r.rq}, {u"ytbz"_s, r.ytbz},
                      {u"ytdz"_s, r.ytdz.isEmpty() ? QVariant() : QVariant(r.ytdz)}}))
            return false;
    }
    const QStringList enrolled{
        u"UPDATE jmda SET ytbh = '0101000001', yhzh = '6222001', jffs = '3' WHERE code IN ('00000001', '00000003')"_s,
        u"UPDATE jmda SET ytbh = '0101000001', yhzh = '6222002', jffs = '3' WHERE code = '00000002'"_s,
        u"UPDATE jmda SET yhzh = '6222009', ytbh = '' WHERE code = '00000006'"_s,
    };
    for (const QString &s : enrolled)
        if (!db.exec(s))
            return false;
    return true;
}

// The values of one column for each code, as "code:value", in code order.
inline QStringList customerColumn(Database &db, const QString &column, const QStringList &codes)
{
    QStringList out;
    for (const QString &code : codes)
        out << code + u':' + db.scalar(u"SELECT "_s + column + u" FROM jmda WHERE code = :c"_s, {{u"c"_s, code}}).toString();
    return out;
}

// The codes the data set holds, in its order.
inline QStringList codesOf(const DataSet *ds, const QString &field = u"code"_s)
{
    QStringList out;
    if (!ds || !ds->isActive())
        return {u"<closed>"_s};
    for (int row = 0; row < ds->recordCount(); ++row)
        out << ds->valueAt(row, field).toString();
    return out;
}

} // namespace tapbill::mailingtest
