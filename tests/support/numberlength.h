#pragma once

// Seeding steps for an office whose customer numbers are not eight characters long: the office's
// number length and fill switch in `syscs`, and a customer moved to a number of that length, so that a
// test can type a short number and see whether a window finds him.

#include "platform/data/database.h"

#include <QStringList>

namespace tapbill::test {

using namespace Qt::StringLiterals;

inline bool setNumberLength(Database &db, int codelen, bool lauto)
{
    return db.exec(u"UPDATE syscs SET codelen = :len, Lauto = :fill"_s,
                   {{u"len"_s, codelen}, {u"fill"_s, lauto ? 1 : 0}});
}

// Moves customer `from` to the number `to` in the column `code` of each of `tables`.
inline bool renumberIn(Database &db, const QString &from, const QString &to, const QStringList &tables)
{
    for (const QString &table : tables)
        if (!db.exec(u"UPDATE "_s + table + u" SET code = :to WHERE code = :from"_s, {{u"to"_s, to}, {u"from"_s, from}}))
            return false;
    return true;
}

} // namespace tapbill::test
