#include "charging/services/receivable_search.h"

#include "platform/data/dialect.h"
#include "platform/data/sqltext.h"

using namespace Qt::StringLiterals;

namespace tapbill {

ReceivableStatement receivableSearchStatement(const ReceivableSearch &s, const Dialect &dialect)
{
    ReceivableStatement st;
    // The last day counts whole, whatever time of day a date column may carry.
    st.sql = u"select * from qtsf where rq >= :rq1 and rq < :rq2"_s;
    st.params.insert(u"rq1"_s, s.rq1);
    st.params.insert(u"rq2"_s, s.rq2.addDays(1));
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

} // namespace tapbill
