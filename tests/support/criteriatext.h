#pragma once

// A search window's criteria written on one line of a test table, as name=value;...: code1, code2,
// zbxh1 and zbxh2 the ranges, date1 and date2 ISO days, year and month the period; hm, dz and phone
// the typed boxes; any other name a look-up's key under that control name (rate=2;sbKJ=20), an empty
// value a look-up whose tick is off.

#include "core/rules/search_criteria.h"

#include <QString>

namespace tapbill::test {

inline SearchCriteria criteriaFromText(const QString &line)
{
    using namespace Qt::StringLiterals;
    SearchCriteria c;
    for (const QString &pair : line.split(u';', Qt::SkipEmptyParts)) {
        const QString name = pair.section(u'=', 0, 0);
        const QString value = pair.section(u'=', 1);
        if (name == u"code1") c.code1 = value;
        else if (name == u"code2") c.code2 = value;
        else if (name == u"zbxh1") c.zbxh1 = value;
        else if (name == u"zbxh2") c.zbxh2 = value;
        else if (name == u"date1") c.date1 = QDate::fromString(value, Qt::ISODate);
        else if (name == u"date2") c.date2 = QDate::fromString(value, Qt::ISODate);
        else if (name == u"year") c.year = value.toInt();
        else if (name == u"month") c.month = value.toInt();
        else if (name == u"hm" || name == u"dz" || name == u"phone") c.texts.insert(name, value);
        else c.keys.insert(name, value);
    }
    return c;
}

} // namespace tapbill::test
