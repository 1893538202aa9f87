#pragma once

// The mailing records of bank-debit customers (table ytzl). A customer belongs to a record when his
// mailing key (jmda.ytbh) equals the record's key (zbxh) and, for debit bills, his account (yhzh) equals
// the record's; one (key, account) pair names at most one record. The record list's search, the
// duplicate test of the record editor and the renumbering of a record with its customers live here,
// free of widgets; the windows call them.

#include "customers/archive/archive_service.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace tapbill {

class Database;
class Dialect;

// What the record list searches by; empty texts are no condition.
struct MailingSearch
{
    QString kfmc;         // the account holder contains this text as typed
    QString ytdz;         // the delivery address contains this text
    QString zbxh1, zbxh2; // key from / to (filled); a missing upper bound is the lower one
    QString book;         // a reading book: the keys beginning with its code
};

// The search of the list's criteria boxes (kfmc, ytdz, the sequence range, the book cbch).
MailingSearch mailingSearchOf(const SearchCriteria &criteria);

// Every record meeting the search, each condition bound, ordered by key (records without one first).
SqlStatement mailingSearchStatement(const MailingSearch &search, const Dialect &dialect);

// Whether a record other than `exceptId` (null: none excepted) holds the pair (key, account); nothing
// with `error` set when the question could not be asked.
std::optional<bool> mailingRecordExists(Database &db, const QString &key, const QString &account,
                                        const QVariant &exceptId, QString *error);

// Whether a customer has the reading sequence number `zbxh`; nothing with `error` on failure.
std::optional<bool> customerWithSequenceExists(Database &db, const QString &zbxh, QString *error);

enum class MailingRenumberResult {
    Renumbered,
    NoKey,        // the new key is empty
    KeyExists,    // a record already holds (new key, the record's account)
    Failed,       // a statement failed, or the record is gone or was changed elsewhere; nothing changed
};

// Gives record `id`, whose key was `oldKey` when the operator saw it, the key `newKey` (already
// filled), and moves its customers with it: those whose mailing key is the old key and whose account is
// the record's take the new key and the record's posting flag. One transaction: all or nothing.
// `moved` receives the number of customers that followed.
MailingRenumberResult renumberMailingRecord(Database &db, const QVariant &id, const QString &oldKey,
                                            const QString &newKey, QString *error, int *moved = nullptr);

} // namespace tapbill
