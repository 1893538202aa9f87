#pragma once

// The search of the other-receivables list: entries by date, customer number, name and collection state.

#include <QDate>
#include <QString>
#include <QVariantMap>

namespace tapbill {

class Dialect;

struct ReceivableSearch
{
    enum class State { All, Open, Collected };

    QDate rq1, rq2;       // entry dates, both days whole
    QString code1, code2; // customer numbers as the boxes hold them (filled already)
    QString hm;           // part of the name, taken literally
    State state = State::All;
};

struct ReceivableStatement
{
    QString sql;
    QVariantMap params;
};

// The statement over `qtsf`, every typed value bound, ordered by date and entry.
ReceivableStatement receivableSearchStatement(const ReceivableSearch &search, const Dialect &dialect);

} // namespace tapbill
