#pragma once

// What the text-message window keeps in the database: the gateway account (`dxzh`), the gateway's
// result codes with their meanings (`dxdm`) and the sent mark of a notice (`dxtzmx`). No widgets: the
// window calls these after each gateway answer.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

namespace tapbill {

class Database;

struct SmsRecordsOutcome
{
    bool saved = false;
    QString error; // not saved: the database's text
};

// The account as stored: the first by number. The password is still scrambled.
struct SmsAccount
{
    QString user;
    QString scrambledPassword;
};
std::optional<SmsAccount> readSmsAccount(Database &db);

// Saves the account over the first stored one, or as a new one when none is stored; one transaction.
SmsRecordsOutcome saveSmsAccount(Database &db, const SmsAccount &account);

// Adds the codes (number, meaning) whose number is not stored yet, all in one statement; the stored
// ones keep their meaning.
SmsRecordsOutcome addMissingSmsCodes(Database &db, const QList<std::pair<QString, QString>> &codes);

// Marks the notice sent on `day` with the gateway's code, and counts the send.
SmsRecordsOutcome markSmsNoticeSent(Database &db, const QVariant &noticeId, const QString &code, const QDate &day);

} // namespace tapbill
