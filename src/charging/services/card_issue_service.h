#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace tapbill {

class Database;

// The customer as card issuing shows him.
struct CardCustomer
{
    QString code;
    QString hm;
    QString zbxh;
    bool fkbz = false; // holds a card already
    QString dz;
    QString phone;
};

// Reads the customer with the number `code`: nullopt when there is none. A failed read answers nullopt
// with the database's text in `error` (left empty when the customer simply does not exist).
std::optional<CardCustomer> findCardCustomer(Database &db, const QString &code, QString *error = nullptr);

// One card written: the register row as the dialog holds it.
struct CardIssue
{
    QString code;
    QString zbxh;
    QString hm;
    QVariant lkr;
    QString shz;
    QDate rq;
    QVariant bz;
    QString jbr;
};

// Records a written card in one transaction: its register row in fkzl, and the customer marked as
// holding a card. On failure nothing is recorded and `error` holds the database's text.
bool recordCardIssue(Database &db, const CardIssue &issue, QString *error = nullptr);

} // namespace tapbill
