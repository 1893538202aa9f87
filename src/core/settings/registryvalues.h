#pragma once

#include <QString>

#include <memory>

class QSettings;

namespace tapbill {

// The workstation's personal values that the office system keeps in the registry, under the
// organisation "KetovaSOFT" with the same key paths. On Linux they live in the user's QSettings store
// (~/.config/KetovaSOFT.conf); tests point them at a file of their own.
namespace registry {

inline const QString OrganizationName = QStringLiteral("KetovaSOFT");

// Remembered login: USERID (operator chosen with 记住登陆信息), BMID (a department code kept as it was).
inline const QString LoginKey = QStringLiteral("GS/USERSET");
inline const QString UserId = QStringLiteral("USERID");
inline const QString DepartmentId = QStringLiteral("BMID");

// Personalisation: the main window's picture, whether to keep the built-in one, the input method.
inline const QString PersonalKey = QStringLiteral("Water/USERSET");
inline const QString MainFile = QStringLiteral("mainfile");
inline const QString MainFileFlag = QStringLiteral("mainfilebj");
inline const QString ImeNameValue = QStringLiteral("imename");

// The store itself (a fresh handle each time; it sees what other handles wrote).
std::unique_ptr<QSettings> open();

// A string value; an absent value reads as empty.
QString readString(const QString &key, const QString &name);
// Writes at once; false when the store cannot be written.
bool writeString(const QString &key, const QString &name, const QString &value);

// Keeps the values in this INI file instead of the user's store (tests); empty restores the store.
void setStorageFile(const QString &path);

} // namespace registry
} // namespace tapbill
