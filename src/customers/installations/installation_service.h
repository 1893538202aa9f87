#pragma once

// New installations: the number a new installation takes. No widgets here: the windows call these.

#include <QString>

#include <optional>

namespace tapbill {

class Database;

// The number after `highest`, left-filled with '0' to eight characters (a result of eight or more
// digits gets no zeros); 00000001 when the archive holds no number made of digits.
QString installationNumberAfter(const std::optional<quint64> &highest);

// The highest customer number made of digits only, by its value ("00001234" is higher than "999");
// numbers holding letters are passed over. Nothing when there is none. False with `error` set when
// the archive cannot be read.
bool highestDigitNumber(Database &db, std::optional<quint64> *highest, QString *error);

// The number proposed for a new installation: the highest customer number made of digits plus one,
// left-filled to eight. Empty with `error` set when the archive cannot be read.
QString proposeInstallationNumber(Database &db, QString *error);

} // namespace tapbill
