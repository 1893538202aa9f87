#pragma once

// A window's own view of the reading books narrowed to the books of one area (the book list's
// `parent` is the area's code). The code reaches the filter as a quoted literal, its quotes doubled.

#include "platform/data/dataset.h"

#include <QString>

namespace tapbill {

inline bool narrowBooksToArea(DataSet *books, const QString &area)
{
    QString quoted = area;
    quoted.replace(u'\'', QStringLiteral("''"));
    if (!books->setFilter(QStringLiteral("parent = '") + quoted + u'\''))
        return false;
    books->setFiltered(true);
    return true;
}

} // namespace tapbill
