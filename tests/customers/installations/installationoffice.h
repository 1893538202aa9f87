#pragma once

// The office of the new-installation tests: the archive tests' office (eight approved customers, one
// numbered with a letter) and four customers waiting for approval, on a fixed day.

#include "customers/archive/archiveoffice.h"
#include "customers/installations/installations_windows.h"

namespace tapbill::installationtest {

using namespace Qt::StringLiterals;
using namespace tapbill::test;

// The day the tests run on.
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
        registerInstallationWindows();
    }
}

// Waiting for approval (shbj 0), none of them filed under a book:
//
//  code      hm          applied     zbxh        notes
//  00000012  赵十二      2024-06-10  0103000012  category 2, calibre 20
//  00000021  新装甲      2024-06-01  0103000001  meter fitted 2018 for 6 years
//  00000022  旧申请      2024-04-01  0103000002  applied more than thirty days ago
//  00000023  O'Brien%新  2024-06-14  0201000009  meter fitted 2010 for 6 years
inline bool seedPending(Database &db)
{
    struct Pending
    {
        QString code, hm, zbxh, yslb, sbxh;
        QDate applied, fitted;
    };
    const QList<Pending> rows{
        {u"00000012"_s, u"赵十二"_s, u"0103000012"_s, u"2"_s, u"20"_s, QDate(2024, 6, 10), QDate(2020, 1, 1)},
        {u"00000021"_s, u"新装甲"_s, u"0103000001"_s, u"1"_s, u"15"_s, QDate(2024, 6, 1), QDate(2018, 3, 1)},
        {u"00000022"_s, u"旧申请"_s, u"0103000002"_s, u"1"_s, u"15"_s, QDate(2024, 4, 1), QDate(2020, 1, 1)},
        {u"00000023"_s, u"O'Brien%新"_s, u"0201000009"_s, u"1"_s, u"15"_s, QDate(2024, 6, 14), QDate(2010, 1, 1)},
    };
    for (const Pending &p : rows) {
        if (!db.exec(u"INSERT INTO jmda (code, hm, dz, zbxh, yslb, pwlb, wwflb, jffs, sbxh, cbzq, czrq, xyrq, xyqx, "
                     u"byxzds, shbj) VALUES (:code, :hm, '新区路', :zbxh, :yslb, '1', 'Z', '2', :sbxh, '1', :czrq, "
                     u":xyrq, 6, 0, 0)"_s,
                     {{u"code"_s, p.code}, {u"hm"_s, p.hm}, {u"zbxh"_s, p.zbxh}, {u"yslb"_s, p.yslb},
                      {u"sbxh"_s, p.sbxh}, {u"czrq"_s, p.applied}, {u"xyrq"_s, p.fitted}}))
            return false;
    }
    return true;
}

} // namespace tapbill::installationtest
