#pragma once

// The office of the meter-event and account-record tests: the change office's customers in the states
// the kinds test, a second bank, and an operator.
//
// 00000001 张三: status 01, reading 100, category 1, sewage 1
// 00000002 李四: status 01, not suspended, bank 1 account 6222001 of 李四 applied 2010-01-01
// 00000003 王五: status 03 (meter removed)
// 00000004: suspended (tbbz 1, status 02)
// 00000005: status 02, not suspended
// 00000006: closed flag set by an earlier closure, status 01
// 00000007: status 05 (closed), category 2
// A0000009: suspended and status 03

#include "changeoffice.h"

namespace tapbill::changetest {

inline bool seedAccounts(Database &db)
{
    if (!seedChanges(db))
        return false;
    const QStringList statements{
        u"INSERT INTO dkyh (yhbh, yhmc, lock) VALUES ('2', '建设银行', 0)"_s,
        u"UPDATE jmda SET tbbz = 0, xhbz = 0"_s,
        u"UPDATE jmda SET yhbh = '1', yhzh = '6222001', kfmc = '李四' WHERE code = '00000002'"_s,
        u"UPDATE jmda SET sbztbh = '03' WHERE code = '00000003'"_s,
        u"UPDATE jmda SET tbbz = 1, sbztbh = '02' WHERE code = '00000004'"_s,
        u"UPDATE jmda SET xhbz = 1 WHERE code = '00000006'"_s,
        u"UPDATE jmda SET sbztbh = '05' WHERE code = '00000007'"_s,
        u"UPDATE jmda SET tbbz = 1, sbztbh = '03' WHERE code = 'A0000009'"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    return db.exec(u"UPDATE jmda SET kfrq = :d WHERE code = '00000002'"_s, {{u"d"_s, QDate(2010, 1, 1)}});
}

} // namespace tapbill::changetest
