/*
 * Builds the query for the receivables list over `qtsf` and switches one entry's collected flag.
 * The query grows by one condition for each criterion in use, and the values go into the parameter
 * map beside it, so text and map must be executed together. The switch relies on the update itself
 * to test the old flag; the table is read again just to explain why no row changed.
 */
#include "charging/services/receivable_search.h"

#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/serviceoutcome.h"
#include "platform/data/sqltext.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace tapbill {

ReceivableStatement receivableSearchStatement(const ReceivableSearch &s, const Dialect &dialect)
{
    ReceivableStatement st;
    // The last day counts whole, whatever time of day a date column may carry.
    st.sql = u"select * from qtsf where rq >= :rq1 and rq < :rq2"_s;
    st.params.insert(u"rq1"_s, s.rq1);
    // With both days on 5 March the range is from 5 March up to but not including 6 March, so an
    // entry at 17:30 is found.
    st.params.insert(u"rq2"_s, s.rq2.addDays(1));
    // One filled box brings in both bounds, and neither end is copied to the other here, so the
    // range must arrive complete.
    if (!s.code1.isEmpty() || !s.code2.isEmpty()) {
        st.sql += u" and code >= :code1 and code <= :code2"_s;
        st.params.insert(u"code1"_s, s.code1);
        st.params.insert(u"code2"_s, s.code2);
    }
    if (s.state != ReceivableSearch::State::All) {
        // An entry written without the flag was never collected.
        st.sql += u" and COALESCE(shbj, 0) = :shbj"_s;
        st.params.insert(u"shbj"_s, s.state == ReceivableSearch::State::Collected ? 1 : 0);
    }
    if (!s.hm.isEmpty()) {
        st.sql += u" and "_s + dialect.containsCondition(u"hm"_s, u":hm"_s);
        st.params.insert(u"hm"_s, likeContainsPattern(s.hm));
    }
    st.sql += u" order by rq, id"_s;
    return st;
}

CollectionOutcome setCollection(Database &db, qint64 id, bool collect, const QString &collector, const QDate &day,
                                QString *error)
{
    QSqlQuery q;
    // Testing the flag inside the update makes check and write one step: of two workstations
    // collecting the same entry, the second matches no row. A null flag counts as 0 and can be
    // collected.
    const bool ok = collect
        ? db.exec(u"update qtsf set shbj = 1, skrq = :day, sky = :sky where id = :id and coalesce(shbj, 0) = 0"_s,
                  {{u"day"_s, day}, {u"sky"_s, collector}, {u"id"_s, id}}, &q)
        : db.exec(u"update qtsf set shbj = 0, sky = null where id = :id and coalesce(shbj, 0) = 1"_s, {{u"id"_s, id}},
                  &q);
    if (!ok) {
        failWith(db, error);
        return CollectionOutcome::Failed;
    }
    if (q.numRowsAffected() != 1) {
        // An empty answer means the lookup itself failed, which is different from an answer of
        // false for a deleted entry.
        const std::optional<bool> there = rowStillThere(db, u"qtsf"_s, id);
        if (!there) {
            failWith(db, error);
            return CollectionOutcome::Failed;
        }
        if (error)
            *error = !*there ? recordGoneText() : collect ? u"此记录已收款！"_s : u"此记录未收款！"_s;
        return CollectionOutcome::Refused;
    }
    return CollectionOutcome::Done;
}

} // namespace tapbill
