#include "customers/installations/installation_service.h"

#include "platform/data/database.h"
#include "platform/data/sqltext.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {
// The width of the code column: digit numbers left-filled to it compare as text by their value.
constexpr int kCodeWidth = 10;
constexpr int kInstallationWidth = 8;
} // namespace

QString installationNumberAfter(const std::optional<quint64> &highest)
{
    const quint64 next = highest ? *highest + 1 : 1;
    return QString::number(next).rightJustified(kInstallationWidth, u'0');
}

bool highestDigitNumber(Database &db, std::optional<quint64> *highest, QString *error)
{
    *highest = std::nullopt;
    // LTRIM with a set of characters strips every digit, so only numbers made of digits come out empty.
    // Filled to the column's width their text order is the order of their values, so MAX finds the
    // highest value also where numbers of different lengths were stored.
    const QString sql = u"SELECT MAX("_s + leftPadSql(u"code"_s, kCodeWidth)
        + u") FROM jmda WHERE code <> '' AND LTRIM(code, '0123456789') = ''"_s;
    QSqlQuery q;
    if (!db.exec(sql, {}, &q)) {
        if (error)
            *error = db.error().text;
        return false;
    }
    if (!q.next() || q.value(0).isNull())
        return true;
    bool ok = false;
    const quint64 value = q.value(0).toString().toULongLong(&ok);
    if (ok)
        *highest = value;
    return true;
}

QString proposeInstallationNumber(Database &db, QString *error)
{
    std::optional<quint64> highest;
    if (!highestDigitNumber(db, &highest, error))
        return {};
    return installationNumberAfter(highest);
}

} // namespace tapbill
