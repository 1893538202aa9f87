/*
 * Builds the missed-reading query and reads the month box. Each optional criterion adds its
 * condition and its parameter together, so the SQL and the bound values always match.
 */
#include "reading/mastermeter/missedreading_service.h"

using namespace Qt::StringLiterals;

namespace tapbill {

MissedReadingStatement missedReadingStatement(const MissedReadingCriteria &c)
{
    MissedReadingStatement st;
    // A row counts as read unless the month generation made it and nobody has read it since.
    st.sql = u"SELECT * FROM jmda WHERE NOT EXISTS (SELECT 1 FROM cb WHERE cb.code = jmda.code "
             u"AND cb.cyear = :cyear AND cb.cmonth = :cmonth AND NOT (cb.autoc = 1 AND cb.cbbz = 0)) "
             u"AND (jmda.czrq IS NULL OR jmda.czrq < :nextmonth)"_s;
    st.params.insert(u"cyear"_s, c.year);
    st.params.insert(u"cmonth"_s, c.month);
    // For December 2024 this is 2025-01-01, so a customer created on 31 December still counts. The
    // month must be 1 to 12, or the date is invalid.
    st.params.insert(u"nextmonth"_s, QDate(c.year, c.month, 1).addMonths(1));
    if (!c.code1.isEmpty()) {
        st.sql += u" AND jmda.code >= :code1"_s;
        st.params.insert(u"code1"_s, c.code1);
    }
    if (!c.code2.isEmpty()) {
        st.sql += u" AND jmda.code <= :code2"_s;
        st.params.insert(u"code2"_s, c.code2);
    }
    if (c.leaveOutStopped)
        st.sql += u" AND jmda.tbbz <> 1"_s;
    // Column names come from this fixed list and double as parameter names; the criteria supply
    // only bound values.
    const std::pair<const char16_t *, const QString *> choices[] = {
        {u"zbbh", &c.zbbh}, {u"cbch", &c.cbch}, {u"qhbh", &c.qhbh}, {u"yslb", &c.yslb}, {u"sbxh", &c.sbxh}};
    for (const auto &[column, value] : choices) {
        if (value->isEmpty())
            continue;
        const QString name = QString::fromUtf16(column);
        st.sql += u" AND jmda."_s + name + u" = :"_s + name;
        st.params.insert(name, *value);
    }
    st.sql += u" ORDER BY jmda.code, jmda.cbrq"_s;
    return st;
}

std::optional<int> monthOfText(const QString &text)
{
    bool ok = false;
    const QString t = text.trimmed();
    const int month = t.toInt(&ok);
    // The length is tested after trimming: "003" converts to 3 but is refused for its three
    // characters, and 0 and 13 fail the range.
    if (!ok || t.size() > 2 || month < 1 || month > 12)
        return std::nullopt;
    return month;
}

} // namespace tapbill
