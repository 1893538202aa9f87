#include "charging/paid/storedreceipt.h"

#include "charging/services/bill_periods.h"
#include "platform/data/database.h"

#include <QSqlQuery>

namespace tapbill {

using namespace Qt::StringLiterals;

ReceiptGroup readStoredReceiptGroup(Database &db, const ReceiptKey &key, const MonthLabelStyle &style)
{
    ReceiptGroup group;
    QList<BillPeriod> periods;
    {
        QSqlQuery q = db.newQuery();
        if (!db.exec(billPeriodSelect() + u" WHERE cb.code = :code AND cb.lsh = :lsh AND cb.jkrq = :jkrq AND "
                                          "cb.sky = :sky AND cb.yjbz = '1' ORDER BY cb.cyear, cb.cmonth, cb.cbrq"_s,
                     {{u"code"_s, key.code}, {u"lsh"_s, key.lsh}, {u"jkrq"_s, key.jkrq}, {u"sky"_s, key.sky}}, &q))
            return group;
        while (q.next())
            periods.append(readBillPeriod(q));
    } // the customer's row is read on the same connection, after this statement is done with
    for (const BillPeriod &p : periods) {
        if (group.isEmpty()) {
            const Money bs =
                Money::fromVariant(db.scalar(u"select bs from jmda where code = :code"_s, {{u"code"_s, p.code}}));
            group = ReceiptGroup(p, bs, style);
        } else {
            group.add(p);
        }
    }
    return group;
}

} // namespace tapbill
