#pragma once

// The large meters of the reading tests' office (largemeteroffice.h) and a few more register rows that
// the task leaves out or cuts:
//
//  register    why
//  00000003    archive state 03: in the task, flagged '4'
//  00000004    closed (flag): not in the task
//  00000005    closed (state 05): not in the task
//  99999999    not in the archive: not in the task
//  1234567890  a ten-character number with a thirty-character name: in the task, cut in the file

#include "reading/largemeters/largemeteroffice.h"

namespace tapbill::largeexchangetest {

using namespace Qt::StringLiterals;

// Thirty characters: 25 ASCII, then two-byte ones, so that the 26th byte falls inside a character.
inline const QString kLongName = QString(25, u'a') + QString(5, QChar(0x5F20));
inline const QString kLongCode = u"1234567890"_s;

inline bool seedExchange(Database &db)
{
    const QStringList statements{
        u"UPDATE jmda SET sbztbh = '03' WHERE code = '00000003'"_s,
        u"INSERT INTO jmda (code, hm, dz, cbch, zbxh, cbid, yslb, pwlb, sbxh, sbztbh, cbzq, byxzds, syxzds, xhbz) "
        u"VALUES ('1234567890', :hm, '长路1号', '0201', '0201000009', 9, '1', '1', '15', '01', '1', 7, 0, 0)"_s,
    };
    if (!db.exec(statements.at(0)) || !db.exec(statements.at(1), {{u"hm"_s, kLongName}}))
        return false;
    for (const QString &code : {u"00000003"_s, u"00000004"_s, u"00000005"_s, u"99999999"_s, kLongCode})
        if (!db.exec(u"INSERT INTO jmda_db (code, cbrq, syxzds, byxzds, sysl, rysl) VALUES (:code, :cbrq, 0, 7, 7, 0)"_s,
                     {{u"code"_s, code}, {u"cbrq"_s, QDateTime(QDate(2013, 1, 1), QTime(0, 0))}}))
            return false;
    return true;
}

} // namespace tapbill::largeexchangetest
