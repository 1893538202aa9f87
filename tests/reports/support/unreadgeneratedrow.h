#pragma once

// A bill row as the month generation leaves it until its reading is taken: made by the generation
// (autoc 1), not read (cbbz 0), nothing to pay (yjbz '3'), no reading date, zero volume and fees and a
// total of 0, yet carrying the customer's fixed sanitation fee qt1 ready for the reading.

#include "platform/data/database.h"
#include "platform/data/money.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace tapbill::test {

struct UnreadGeneratedRow
{
    QString code;
    int cyear = 0;
    int cmonth = 0;
    QString qt1;      // the fixed sanitation fee, as text ("10.00")
    QString yslb;     // class, calibre, area, book and master meter of the customer
    QString sbxh;
    QString qhbh;
    QString cbch;
    QString zbbh;
};

inline bool addUnreadGeneratedRow(Database &db, const UnreadGeneratedRow &r)
{
    using namespace Qt::StringLiterals;
    auto text = [](const QString &s) { return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s); };
    const QVariantMap v{
        {u"code"_s, r.code},     {u"hm"_s, QString(u"生成"_s + r.code)}, {u"cyear"_s, r.cyear},
        {u"cmonth"_s, r.cmonth}, {u"yslb"_s, text(r.yslb)},                {u"sbxh"_s, text(r.sbxh)},
        {u"qhbh"_s, text(r.qhbh)}, {u"cbch"_s, text(r.cbch)},              {u"zbbh"_s, text(r.zbbh)},
        {u"qt1"_s, QVariant::fromValue(*Money::parse(r.qt1))},
        {u"cbrq"_s, QVariant(QMetaType::fromType<QDateTime>())},
    };
    return db.exec(u"INSERT INTO cb (code, hm, cyear, cmonth, yslb, sbxh, qhbh, cbch, zbbh, cbrq, syxzds, byxzds, "
                   "sysl, ysds, jmsy, price, sfje, pwje, wwf, qt1, cnje, zje, yjbz, autoc, cbbz, inputfs) VALUES "
                   "(:code, :hm, :cyear, :cmonth, :yslb, :sbxh, :qhbh, :cbch, :zbbh, :cbrq, 100, 100, 0, 0, 0, 2, 0, "
                   "0, 0, :qt1, 0, 0, '3', 1, 0, '1')"_s,
                   v);
}

} // namespace tapbill::test
