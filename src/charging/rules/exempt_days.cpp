#include "charging/rules/exempt_days.h"

#include "core/rules/late_fee_calendar.h"
#include "platform/data/database.h"
#include "platform/data/money.h"

using namespace Qt::StringLiterals;

namespace tapbill {

QString exemptDaysMonth(const QDate &date)
{
    return date.toString(u"yyyyMM"_s);
}

Checked<int> readExemptDays(Database &db, const QDate &cbrq)
{
    if (!cbrq.isValid())
        return Checked<int>::failure(dateErrorText());
    QSqlQuery q;
    if (!db.exec(u"SELECT COALESCE(SUM(ts), 0) FROM cnjts WHERE cny >= :cny"_s,
                 {{u"cny"_s, exemptDaysMonth(cbrq)}}, &q)
        || !q.next())
        return Checked<int>::failure(db.error().text.isEmpty() ? u"读取免收滞纳金天数失败！"_s : db.error().text);
    // The sum comes back as an integer, an exact numeric text or a real, depending on the database
    // and the column's type; days are whole numbers.
    const Money sum = Money::fromVariant(q.value(0));
    return int(sum.rounded(0).raw() / Money::Scale);
}

} // namespace tapbill
