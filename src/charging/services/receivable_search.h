#pragma once

// The other-receivables list: its search (entries by date, customer number, name and collection state)
// and the collection of an entry.

#include <QDate>
#include <QString>
#include <QVariantMap>

namespace tapbill {

class Database;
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

enum class CollectionOutcome {
    Done,
    Refused, // the entry no longer stands as the list showed it: nothing written, `error` says so
    Failed,  // the database refused: nothing written, `error` says why
};

// Collects entry `id` on `day` by `collector` (or, with `collect` false, takes the collection back: the
// collector is cleared, the former date stays on record). The flag changes only from the state the list
// shows: an entry collected (or taken back) at another workstation meanwhile is refused with
// "此记录已收款！" (or "此记录未收款！"), never collected twice; one deleted there is refused as gone
// (recordGoneText()).
CollectionOutcome setCollection(Database &db, qint64 id, bool collect, const QString &collector, const QDate &day,
                                QString *error);

} // namespace tapbill
