/*
 * Turns a list kind and its criteria into one SQL statement with bound values, over hbjl for the
 * change records and jmda for the other lists. The calls go in order: meterListDatesGiven checks
 * the dates, filledMeterListCriteria pads the typed text, and meterListStatement builds the query.
 * The last one takes its criteria as they come, so an unpadded number or an upper bound left empty
 * beside a lower one would select the wrong rows. No state is kept between calls.
 */
#include "reports/meterlists/meterlist_service.h"

#include "core/rules/customer_code.h"
#include "core/rules/reading_sequence.h"
#include "platform/data/dialect.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

bool hasRange(MeterListKind kind)
{
    // These two kinds use only the year of rq1, so a missing rq2 must not stop them.
    return kind != MeterListKind::PastLife && kind != MeterListKind::YearsInUse;
}

QVariant startOf(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

// The install year of the meter, read the same way from the stored text (SQLite) and the timestamp.
QString installYear(const Dialect &dialect)
{
    // Works on the leading four characters, so a date whose text is 2015-06-01 gives the integer
    // 2015.
    return dialect.castToInteger(u"SUBSTR("_s + dialect.castToText(u"xyrq"_s) + u", 1, 4)"_s);
}

} // namespace

bool meterListDatesGiven(MeterListKind kind, const MeterListCriteria &c)
{
    return c.rq1.isValid() && (!hasRange(kind) || c.rq2.isValid());
}

MeterListCriteria filledMeterListCriteria(const MeterListCriteria &typed, int codelen, bool lauto)
{
    MeterListCriteria c = typed;
    c.book1 = c.book1.trimmed();
    c.book2 = c.book2.trimmed();
    // One book typed in the lower box selects just that book. The reverse is not filled: an upper
    // bound alone leaves the lower one empty.
    if (c.book2.isEmpty())
        c.book2 = c.book1;
    c.code1 = CodeZeroPad(c.code1, codelen, lauto);
    c.code2 = CodeZeroPad(c.code2, codelen, lauto);
    // Copied after the padding, so both ends have the same form.
    if (c.code2.isEmpty())
        c.code2 = c.code1;
    c.seq1 = SequenceZeroPad(c.seq1);
    c.seq2 = SequenceZeroPad(c.seq2);
    if (c.seq2.isEmpty())
        c.seq2 = c.seq1;
    c.reason = c.reason.trimmed();
    c.calibre = c.calibre.trimmed();
    return c;
}

SqlStatement meterListStatement(MeterListKind kind, const MeterListCriteria &c, const Dialect &dialect)
{
    SqlStatement st;
    QString &sql = st.sql;
    QVariantMap &p = st.params;
    // Every range covers its whole last day, whatever the time stored with the date.
    const auto dateRange = [&](const QString &column) {
        // Half open on purpose: for 1 to 31 March the bounds are 1 March 00:00 and 1 April 00:00,
        // so a record stamped 31 March 23:59 still counts.
        sql += column + u" >= :rq1 AND "_s + column + u" < :rq2"_s;
        p.insert(u"rq1"_s, startOf(c.rq1));
        p.insert(u"rq2"_s, startOf(c.rq2.addDays(1)));
    };
    // Each case leaves a WHERE with at least one condition in it, because everything added further
    // down starts with AND.
    switch (kind) {
    case MeterListKind::Changes:
        sql = u"SELECT * FROM hbjl WHERE "_s;
        dateRange(u"hbrq"_s);
        break;
    case MeterListKind::HandheldChanges:
        sql = u"SELECT * FROM hbjl WHERE auto = 1 AND shbj = 0 AND "_s;
        dateRange(u"hbrq"_s);
        break;
    case MeterListKind::Installed:
        sql = u"SELECT * FROM jmda WHERE "_s;
        dateRange(u"czrq"_s);
        break;
    case MeterListKind::ChangedMeters:
        sql = u"SELECT * FROM jmda WHERE "_s;
        dateRange(u"hbrq"_s);
        sql += u" AND hbbz = 1"_s;
        break;
    case MeterListKind::PastLife: {
        const QString year = installYear(dialect);
        // Installed in 2010 with xyqx 6 and asked for 2018, a meter has 8 years, more than 6, and
        // ygsj is 2. At exactly 6 years it is not listed yet. A null xyrq makes the comparison
        // null, which drops the row.
        sql = u"SELECT *, (:year1 - "_s + year + u" - xyqx) AS ygsj FROM jmda WHERE :year2 - "_s + year
            + u" > xyqx AND xyqx <> 0"_s;
        p.insert(u"year1"_s, c.rq1.year());
        p.insert(u"year2"_s, c.rq1.year());
        break;
    }
    case MeterListKind::YearsInUse:
        // A customer without an install date has no years to show.
        sql = u"SELECT *, (:year - "_s + installYear(dialect) + u") AS syq FROM jmda WHERE xyqx <> 0 AND xyrq IS NOT NULL"_s;
        p.insert(u"year"_s, c.rq1.year());
        break;
    }
    if (!c.code1.isEmpty() || !c.code2.isEmpty()) {
        sql += u" AND code >= :code1 AND code <= :code2"_s;
        p.insert(u"code1"_s, c.code1);
        p.insert(u"code2"_s, c.code2);
    }
    if (!c.book1.isEmpty() || !c.book2.isEmpty()) {
        // Compares only the four-character prefix, while the sequence range below compares the
        // whole zbxh. With both given, a row must satisfy both.
        sql += u" AND SUBSTR(zbxh, 1, 4) >= :book1 AND SUBSTR(zbxh, 1, 4) <= :book2"_s;
        p.insert(u"book1"_s, c.book1);
        p.insert(u"book2"_s, c.book2);
    }
    if (!c.seq1.isEmpty() || !c.seq2.isEmpty()) {
        sql += u" AND zbxh >= :seq1 AND zbxh <= :seq2"_s;
        p.insert(u"seq1"_s, c.seq1);
        p.insert(u"seq2"_s, c.seq2);
    }
    // The other kinds ignore a reason or calibre even when the criteria carry one.
    if (kind == MeterListKind::Changes) {
        if (!c.reason.isEmpty()) {
            sql += u" AND yybh = :yybh"_s;
            p.insert(u"yybh"_s, c.reason);
        }
        if (!c.calibre.isEmpty()) {
            sql += u" AND sbxh = :sbxh"_s;
            p.insert(u"sbxh"_s, c.calibre);
        }
    }
    // Printed in this order; a change record may lack its customer number, the archive never does. The
    // changes of one day come by customer and then as registered, the same on every printing.
    if (kind == MeterListKind::Changes)
        sql += u" ORDER BY "_s + dialect.orderByNullsLowest({u"hbrq"_s, u"code"_s, u"id"_s});
    else if (kind == MeterListKind::HandheldChanges)
        sql += u" ORDER BY "_s + dialect.orderNullsLowest(u"code"_s);
    else
        sql += u" ORDER BY code"_s;
    return st;
}

} // namespace tapbill
