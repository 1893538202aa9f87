/*
 * Session state is held in process-wide globals, and the two formatting functions turn parameters
 * into display text. FormatShortDate reads its format on each call, so a changed format applies at
 * once.
 */
#include "core/session/session.h"

#include "platform/data/displayformat.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace tapbill {

QString OperatorName;
int OperatorLateFeeRange = 0;
QString PriceFormat;
RoundingPair FeeRounding;
RoundingPair LateFeeRounding;
int SewageReceiptSwitch = 1;
int ReceiptOption008 = 0;
QString ShortDateFormat;

QString FormatShortDate(const QDate &date)
{
    if (!date.isValid())
        return {};
    if (ShortDateFormat.isEmpty())
        return QLocale::system().toString(date, QLocale::ShortFormat);
    return formatDateTime(ShortDateFormat, date.startOfDay());
}

QString priceFormatFor(std::optional<int> cs)
{
    // A missing row becomes 0 and takes the default branch, like an out-of-range number.
    switch (cs.value_or(0)) {
    case 1:
        return u"0.0"_s;
    case 2:
        return u"0.00"_s;
    case 3:
        return u"0.000"_s;
    default:
        return {};
    }
}

// These values must stay equal to the initialisers above, including the 1 of SewageReceiptSwitch.
void resetSession()
{
    OperatorName.clear();
    OperatorLateFeeRange = 0;
    PriceFormat.clear();
    FeeRounding = RoundingPair();
    LateFeeRounding = RoundingPair();
    SewageReceiptSwitch = 1;
    ReceiptOption008 = 0;
    ShortDateFormat.clear();
}

} // namespace tapbill
