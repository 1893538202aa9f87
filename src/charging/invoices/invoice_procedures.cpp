#include "charging/invoices/invoice_procedures.h"

#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"

#include <QDate>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

// The conditions both halves share, on the columns of `alias`; their values go into `params`.
QString conditions(const QString &alias, const ProcParams &p, QVariantMap &params)
{
    QString where = u"TRIM(COALESCE(%1.sf_no, '')) <> ''"_s.arg(alias);
    // Whole days: a payment at any time of the last day counts. The bounds stay plain comparisons
    // on jkrq, so that the payment-date index serves a month.
    if (!p.isNullOrEmpty(u"rq1"_s)) {
        params.insert(u"d1"_s, p.value(u"rq1"_s).toDate().startOfDay());
        where += u" AND %1.jkrq >= :d1"_s.arg(alias);
    }
    if (!p.isNullOrEmpty(u"rq2"_s)) {
        params.insert(u"d2"_s, p.value(u"rq2"_s).toDate().addDays(1).startOfDay());
        where += u" AND %1.jkrq < :d2"_s.arg(alias);
    }
    if (!p.isNullOrEmpty(u"no1"_s)) {
        params.insert(u"no1"_s, invoiceNumberBound(p.value(u"no1"_s).toString()));
        where += u" AND %1.sf_no >= :no1"_s.arg(alias);
    }
    if (!p.isNullOrEmpty(u"no2"_s)) {
        params.insert(u"no2"_s, invoiceNumberBound(p.value(u"no2"_s).toString()));
        where += u" AND %1.sf_no <= :no2"_s.arg(alias);
    }
    if (!p.isNullOrEmpty(u"sky"_s)) {
        params.insert(u"sky"_s, p.value(u"sky"_s).toString().trimmed());
        where += u" AND %1.sky = :sky"_s.arg(alias);
    }
    return where;
}

bool fazl(Database &db, const ProcParams &p, ProcResult &result, QString &error)
{
    QVariantMap params;
    // Receipts as they stand in the bills: one row per invoice, the fixed sanitation fee counted in
    // the sanitation fee as the receipt printed it.
    QString sql = u"SELECT b.lsh, b.sf_no, MAX(b.wf_no) AS wf_no, SUM(COALESCE(b.sfje, 0)) AS sfje, "
                  "SUM(COALESCE(b.pwje, 0)) AS pwje, SUM(COALESCE(b.wwf, 0) + COALESCE(b.qt1, 0)) AS wwf, "
                  "SUM(COALESCE(b.cnje, 0)) AS cnje, b.sky, b.code, b.jkrq, 0 AS zf, '' AS cpdh FROM cb b WHERE "_s
        + conditions(u"b"_s, p, params) + u" GROUP BY b.sf_no, b.jkrq, b.code, b.lsh, b.sky"_s;
    const QVariant mzf = p.value(u"Mzf"_s);
    if (mzf.isNull() || mzf.toBool()) {
        // Voided receipts: their bills' rows in the register (void marks them with cnj 1; a reversal
        // row has no reading date), with the number of the reversal invoice of the same void.
        sql += u" UNION ALL SELECT g.lsh, g.sf_no, g.wf_no, g.sfje, g.pwje, g.wwf, g.cnje, g.sky, g.code, g.jkrq, "
               "1 AS zf, (SELECT MAX(r.sf_no) FROM cbzf r WHERE r.code = g.code AND r.lsh = g.ccbzq "
               "AND r.cbrq IS NULL) AS cpdh FROM (SELECT z.lsh, z.sf_no, MAX(z.wf_no) AS wf_no, "
               "SUM(COALESCE(z.sfje, 0)) AS sfje, SUM(COALESCE(z.pwje, 0)) AS pwje, SUM(COALESCE(z.wwf, 0)) AS wwf, "
               "SUM(COALESCE(z.cnje, 0)) AS cnje, z.sky, z.code, z.jkrq, MAX(z.ccbzq) AS ccbzq FROM cbzf z WHERE "
               "z.cnj = 1 AND z.cbrq IS NOT NULL AND "_s
            + conditions(u"z"_s, p, params) + u" GROUP BY z.sf_no, z.jkrq, z.code, z.lsh, z.sky) g"_s;
    }
    // Grouped in the order of the list: SQLite then sorts the groups for the order at less cost. The list
    // prints and exports in this order.
    const Dialect &dialect = db.dialect();
    sql += u" ORDER BY sf_no, "_s + dialect.orderByNullsLowest({u"jkrq"_s, u"code"_s});

    QSqlQuery q = db.newQuery();
    q.setForwardOnly(true);
    if (!db.exec(sql, params, &q)) {
        error = db.error().text;
        return false;
    }
    result.columns = invoiceListColumns();
    const auto money = [&q](int i) { return QVariant::fromValue(Money::fromVariant(q.value(i))); };
    const auto text = [&q](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString().trimmed(); };
    while (q.next())
        result.addRow({text(0), text(1), text(2), money(3), money(4), money(5), money(6), text(7), text(8),
                       Database::readDateTime(q.value(9)), q.value(10).toInt(), text(11)});
    return true;
}

} // namespace

QStringList invoiceListColumns()
{
    return {u"lsh"_s, u"sf_no"_s, u"wf_no"_s, u"sfje"_s, u"pwje"_s, u"wwf"_s,
            u"cnje"_s, u"sky"_s,  u"code"_s,  u"jkrq"_s, u"zf"_s,   u"cpdh"_s};
}

QString invoiceNumberBound(const QString &typed)
{
    const QString t = typed.trimmed();
    return allDigits(t) ? t.rightJustified(8, u'0') : t;
}

void registerInvoiceProcedures()
{
    ProcedureRegistry &registry = ProcedureRegistry::instance();
    if (registry.contains(u"fazl"_s))
        return;
    registry.add(u"fazl"_s, {u"rq1"_s, u"rq2"_s, u"no1"_s, u"no2"_s, u"sky"_s, u"Mzf"_s}, fazl);
}

} // namespace tapbill
