#include "reading/services/reading_data_search.h"

#include "core/rules/reading_sequence.h"
#include "customers/archive/archive_service.h"
#include "platform/data/dialect.h"
#include "platform/data/sqltext.h"

using namespace Qt::StringLiterals;

namespace tapbill {

ReadingDataSearch readingDataSearchOf(const SearchCriteria &c, bool byPeriod)
{
    ReadingDataSearch s;
    s.jffs = c.key(u"jffs"_s);
    takeBillCriteria(c, s);
    s.rq1 = c.date1;
    s.rq2 = c.date2;
    if (byPeriod) {
        s.cyear = c.year;
        s.cmonth = c.month;
    }
    return s;
}

QString readingDataCriteriaProblem(const SearchCriteria &c, bool byPeriod)
{
    const int month = c.month.value_or(0);
    if (byPeriod && (month < 1 || month > 12))
        return u"所属月份输入有误，请输入 1 至 12！"_s;
    return {};
}

ReadingDataStatement readingDataStatement(const ReadingDataSearch &s, const Dialect &dialect)
{
    ReadingDataStatement st;
    // The archive is joined for its address and for the reading position that orders a book.
    st.sql = u"select a.* from cb a left outer join jmda b on a.code = b.code where a.code like '%'"_s;
    const auto bind = [&st](const QString &name, const QVariant &value) -> QString {
        st.params.insert(name, value);
        return u":"_s + name;
    };
    if (s.book)
        st.sql += u" and a.cbch = "_s + bind(u"cbch"_s, s.book->trimmed());
    if (!s.jffs.isEmpty())
        st.sql += u" and a.jffs = "_s + bind(u"jffs"_s, s.jffs);
    // An upper bound alone covers everything up to it; a lower bound alone is that one value. A missing
    // lower bound is compared as the empty text: bound as null it would let no row through.
    if (!s.code1.isEmpty() || !s.code2.isEmpty()) {
        st.sql += u" and a.code >= "_s + bind(u"code1"_s, s.code1.isEmpty() ? u""_s : s.code1);
        st.sql += u" and a.code <= "_s + bind(u"code2"_s, s.code2.isEmpty() ? s.code1 : s.code2);
    }
    if (!s.zbxh1.isEmpty() || !s.zbxh2.isEmpty()) {
        const QString low = s.zbxh1.isEmpty() ? u""_s : SequenceZeroPad(s.zbxh1);
        const QString high = s.zbxh2.isEmpty() ? low : SequenceZeroPad(s.zbxh2);
        st.sql += u" and a.zbxh >= "_s + bind(u"zbxh1"_s, low);
        st.sql += u" and a.zbxh <= "_s + bind(u"zbxh2"_s, high);
    }
    if (!s.hm.isEmpty())
        st.sql += u" and "_s + dialect.containsCondition(u"a.hm"_s, bind(u"hm"_s, likeContainsPattern(s.hm)));
    if (!s.dz.isEmpty())
        st.sql += u" and "_s + dialect.containsCondition(u"b.dz"_s, bind(u"dz"_s, likeContainsPattern(s.dz)));
    if (s.rq1 && s.rq2) {
        // Whole days: a reading taken in the afternoon of the last day belongs to the range.
        st.sql += u" and a.cbrq >= "_s + bind(u"rq1"_s, s.rq1->startOfDay());
        st.sql += u" and a.cbrq < "_s + bind(u"rq2"_s, s.rq2->addDays(1).startOfDay());
    }
    if (!s.yslb.isEmpty())
        st.sql += u" and a.yslb = "_s + bind(u"yslb"_s, s.yslb);
    if (!s.sbxh.isEmpty())
        st.sql += u" and a.sbxh = "_s + bind(u"sbxh"_s, s.sbxh);
    if (s.cyear)
        st.sql += u" and a.cyear = "_s + bind(u"cyear"_s, *s.cyear);
    if (s.cmonth)
        st.sql += u" and a.cmonth = "_s + bind(u"cmonth"_s, *s.cmonth);
    // Listed and exported in this order; the condition on the number leaves no bill without one.
    st.sql += u" order by "_s + dialect.orderByNullsLowest({u"a.cbch"_s, u"b.cbid"_s}) + u", a.code, "_s
        + dialect.orderNullsLowest(u"a.cbrq"_s);
    return st;
}

QString emptyReadingDataStatement()
{
    return u"select a.* from cb a where 1 = 0 order by a.code, a.cbrq"_s;
}

} // namespace tapbill
