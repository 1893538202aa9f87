#pragma once

// The office of the account-change tests: the archive tests' office with meter data, calibres, change
// reasons, a meter reader, and meter-change records around a fixed day.

#include "customers/archive/archiveoffice.h"
#include "customers/changes/change_service.h"
#include "customers/changes/changes_windows.h"
#include "platform/data/dataset.h"

namespace tapbill::changetest {

using namespace Qt::StringLiterals;
using namespace tapbill::test;

inline QDate today()
{
    return QDate(2024, 6, 15);
}

inline void registerOnce()
{
    static bool done = false;
    if (!done) {
        done = true;
        archivetest::registerOnce();
        registerChangeWindows();
    }
}

// Calibres 25 (price 120.50, 宁波水表厂, six years) and 32 (no price, a life of 0) beside the archive office's 15 and 20 (no price, no
// life); reasons 01 表坏 and 02 到期; reader 01 陈师傅. Customer 00000001 has meter OLD001 of type LXS,
// fitted 2006-05-01, read 80 last month and 100 now; customer 00000030 has the sequence number
// 0301000000 (a book's first) and a meter fitted 2015-07-01.
//
// Meter changes (id, customer, sequence number, change date, flag, reason, calibre, life, reading):
//  1  00000001  0101000001  2024-06-14        0  01  25  6  5
//  2  00000002  0101000002  2024-06-13        1  02  25  6  0
//  3  00000004  0102000001  2024-06-12        0  01  15  0  0   (no service life)
//  4  00000005  0102000002  2024-06-01        0  01  25  6  0
//  5  00000006  0102000003  2024-06-15 23:30  0  01  25  6  0
//  6  00000099  0999000001  2024-06-14        0  01  25  6  0   (no such customer)
inline bool seedChanges(Database &db)
{
    const QStringList statements{
        u"INSERT INTO ratesb (sbxh, sbcd, dj, xyqx) VALUES ('25', '宁波水表厂', 120.5, 6)"_s,
        u"INSERT INTO ratesb (sbxh, sbcd, dj, xyqx) VALUES ('32', '无期限厂', 0, 0)"_s,
        u"INSERT INTO hbyy (bh, yymc) VALUES ('01', '表坏')"_s,
        u"INSERT INTO hbyy (bh, yymc) VALUES ('02', '到期')"_s,
        u"INSERT INTO cbyk (bh, name) VALUES ('01', '陈师傅')"_s,
        u"UPDATE jmda SET sbno = 'OLD001', lxbh = 'LXS', syxzds = 80, sbcd = '老厂' WHERE code = '00000001'"_s,
        u"INSERT INTO jmda (code, hm, dz, zbxh, cbch, cbid, sbxh, lxbh, sbno, byxzds, lb, bs) VALUES ('00000030', "
        u"'三十户', '新村1号', '0301000000', '0301', 1, '20', 'LXS', 'OLD030', 30, 0, 1)"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    if (!db.exec(u"UPDATE jmda SET gsrq = :g WHERE code = '00000001'"_s, {{u"g"_s, QDate(2006, 5, 1)}})
        || !db.exec(u"UPDATE jmda SET gsrq = :g WHERE code = '00000030'"_s, {{u"g"_s, QDate(2015, 7, 1)}}))
        return false;
    struct Change
    {
        QString code, hm, zbxh;
        QDateTime hbrq;
        int shbj;
        QString yybh, sbxh;
        int xyqx, reading;
    };
    const QDateTime day14 = QDate(2024, 6, 14).startOfDay();
    const QList<Change> rows{
        {u"00000001"_s, u"张三"_s, u"0101000001"_s, day14, 0, u"01"_s, u"25"_s, 6, 5},
        {u"00000002"_s, u"李四"_s, u"0101000002"_s, QDate(2024, 6, 13).startOfDay(), 1, u"02"_s, u"25"_s, 6, 0},
        {u"00000004"_s, u"O'Neil张"_s, u"0102000001"_s, QDate(2024, 6, 12).startOfDay(), 0, u"01"_s, u"15"_s, 0, 0},
        {u"00000005"_s, u"百分之%百"_s, u"0102000002"_s, QDate(2024, 6, 1).startOfDay(), 0, u"01"_s, u"25"_s, 6, 0},
        {u"00000006"_s, u"百分之五十"_s, u"0102000003"_s, QDateTime(QDate(2024, 6, 15), QTime(23, 30)), 0, u"01"_s,
         u"25"_s, 6, 0},
        {u"00000099"_s, u"无此户"_s, u"0999000001"_s, day14, 0, u"01"_s, u"25"_s, 6, 0},
    };
    for (const Change &c : rows) {
        if (!db.exec(u"INSERT INTO hbjl (code, hm, zbxh, hbrq, zbrq, shbj, yybh, sbxh, xyqx, Nbyxzds, dj, sbno, "
                     u"lxbh, osbxh, sbcd) VALUES (:code, :hm, :zbxh, :hbrq, :zbrq, :shbj, :yybh, :sbxh, :xyqx, :n, "
                     u"120.5, 'NEW001', 'LXS', '15', '宁波水表厂')"_s,
                     {{u"code"_s, c.code}, {u"hm"_s, c.hm}, {u"zbxh"_s, c.zbxh}, {u"hbrq"_s, c.hbrq},
                      {u"zbrq"_s, c.hbrq}, {u"shbj"_s, c.shbj}, {u"yybh"_s, c.yybh}, {u"sbxh"_s, c.sbxh},
                      {u"xyqx"_s, c.xyqx}, {u"n"_s, c.reading}}))
            return false;
    }
    return true;
}

// The customer's latest record of `kind` approved (or un-approved) at another workstation: its own
// connection, its own list. True when that approval was made.
inline bool approveElsewhere(const ConnectionParams &params, const ChangeKind &kind, const QString &code, bool approve)
{
    Database other;
    if (!other.open(params))
        return false;
    DataSet list(u"select * from "_s + kind.table + u" where code = :c"_s
                 + (kind.lb ? u" and lb = %1"_s.arg(*kind.lb) : QString()) + u" order by id desc"_s);
    list.setDatabase(&other);
    list.setParam(u"c"_s, code);
    QString error;
    return list.open() && !list.isEmpty() && setChangeApproval(list, kind, approve, &error) == ApprovalResult::Done;
}

} // namespace tapbill::changetest
