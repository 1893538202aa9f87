/*
 * Reads and moves the per-operator counters in `mmk`, and converts document numbers between typed
 * text, qint64 and the stamped eight-digit form. Both updating functions get their SET text and
 * bound values from numberAssignments(), so the text and the parameter map have to go into the
 * same statement. Neither opens a transaction; the caller's one decides whether an advance lasts.
 */
#include "charging/services/operator_counters.h"

#include "platform/data/database.h"

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

QString noOperatorText(const QString &operatorCode)
{
    return u"操作员"_s + operatorCode + u"不存在！"_s;
}

QString failureText(Database &db, const QString &fallback)
{
    return db.error().text.isEmpty() ? fallback : db.error().text;
}

// The SET part for the used numbers and their bound values.
QString numberAssignments(const UsedDocumentNumbers &used, QVariantMap &params)
{
    // Each part opens with a comma and a blank so that it can follow `lsh = lsh + 1`;
    // setDocumentNumbers() relies on that prefix being two characters.
    QString set;
    if (used.waterInvoice) {
        set += u", sf_no = :sf_no"_s;
        params.insert(u"sf_no"_s, *used.waterInvoice + 1);
    }
    if (used.sewageVoucher) {
        set += u", wf_no = :wf_no"_s;
        params.insert(u"wf_no"_s, *used.sewageVoucher + 1);
    }
    return set;
}

} // namespace

Checked<OperatorCounters> readOperatorCounters(Database &db, const QString &operatorCode)
{
    QSqlQuery q;
    if (!db.exec(u"SELECT dm, xm, lsh, sf_no, wf_no FROM mmk WHERE dm = :dm"_s, {{u"dm"_s, operatorCode}}, &q))
        return Checked<OperatorCounters>::failure(failureText(db, noOperatorText(operatorCode)));
    if (!q.next())
        return Checked<OperatorCounters>::failure(noOperatorText(operatorCode));
    OperatorCounters c;
    c.dm = q.value(0).toString();
    c.xm = q.value(1).toString();
    c.lsh = q.value(2).toLongLong();
    c.sf_no = q.value(3).toLongLong();
    c.wf_no = q.value(4).toLongLong();
    return c;
}

Checked<qint64> takeReceiptSerial(Database &db, const QString &operatorCode, const UsedDocumentNumbers &used)
{
    QVariantMap params{{u"dm"_s, operatorCode}};
    const QString set = numberAssignments(used, params);
    QSqlQuery q;
    // RETURNING sees the row after the update, so one is taken off: a stored 57 becomes 58 and 57
    // is answered.
    if (!db.exec(u"UPDATE mmk SET lsh = lsh + 1"_s + set + u" WHERE dm = :dm RETURNING lsh - 1"_s, params, &q))
        return Checked<qint64>::failure(failureText(db, noOperatorText(operatorCode)));
    if (!q.next())
        return Checked<qint64>::failure(noOperatorText(operatorCode));
    return q.value(0).toLongLong();
}

Checked<bool> setDocumentNumbers(Database &db, const QString &operatorCode, const UsedDocumentNumbers &used)
{
    QVariantMap params{{u"dm"_s, operatorCode}};
    const QString set = numberAssignments(used, params);
    // An empty SET part would be broken SQL, so this succeeds without checking that the operator
    // exists.
    if (set.isEmpty())
        return true;
    QSqlQuery q;
    if (!db.exec(u"UPDATE mmk SET "_s + set.mid(2) + u" WHERE dm = :dm"_s, params, &q))
        return Checked<bool>::failure(failureText(db, noOperatorText(operatorCode)));
    if (q.numRowsAffected() != 1)
        return Checked<bool>::failure(noOperatorText(operatorCode));
    return true;
}

QString documentNumberText(qint64 number)
{
    // The width is a minimum: 42 becomes 00000042, while a ninth digit would be kept.
    return QStringLiteral("%1").arg(number, 8, 10, QChar(u'0'));
}

QString unusedDocumentNumber()
{
    // Not QString(): a null string is bound as NULL.
    return QString::fromLatin1("", 0);
}

std::optional<qint64> parseDocumentNumber(const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty() || t.size() > 8)
        return std::nullopt;
    // Compared against ASCII because QChar::isDigit() also accepts other scripts' digits. At most
    // eight of them cannot overflow a qint64; "00000042" gives 42.
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return t.toLongLong();
}

} // namespace tapbill
