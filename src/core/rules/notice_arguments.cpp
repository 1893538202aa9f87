/*
 * Lays the search criteria out in the order N_dxcrea and N_tzdmx register their parameters, so no
 * entry may move.
 */
#include "core/rules/notice_arguments.h"

#include <QDateTime>

namespace tapbill {

using namespace Qt::StringLiterals;

QVariantList noticeListArguments(const SearchCriteria &c, const QDate &lateFeeDay)
{
    // A missing year or month is passed as 0; an empty zbxh2 stays empty.
    return {c.year.value_or(0),
            c.month.value_or(0),
            c.key(u"zbbh"_s),
            c.key(u"qhbh"_s),
            c.key(u"cbch"_s),
            c.text(u"hm"_s),
            c.text(u"dz"_s),
            c.code1,
            c.codeUpper(),
            c.key(u"jffs"_s),
            c.key(u"rate"_s),
            c.key(u"sbKJ"_s),
            c.zbxh1,
            c.zbxh2,
            QDateTime(lateFeeDay, QTime())};
}

} // namespace tapbill
