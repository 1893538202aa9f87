/*
 * Moves tier schemes between the editor's data sets and the tables jtlb and jtbhs, and answers two
 * smaller requests about one customer. tierSchemeOf() and tierStepsOf() copy the rows into plain
 * values, which saveTierScheme() completes, checks and writes. Saving and deleting each run in one
 * transaction, and a return before the commit leaves the stored scheme and steps as they were.
 * Numbers and texts pass through the small converters first, so that blank input is stored as null
 * and the rest in the precision of the columns.
 */
#include "customers/tiers/tier_service.h"

#include "platform/data/database.h"
#include "platform/data/dataset.h"

#include <QDate>
#include <QSqlQuery>
#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

const QString kSchemeGone = u"要修改的记录已不存在（可能已被其他人删除），数据没有保存"_s;

// Returns false so that callers can report and leave in one statement. The text is the database's
// latest error, so call this straight after the failed statement, before another one runs.
bool fail(Database &db, QString *error)
{
    if (error)
        *error = db.error().text;
    return false;
}

bool isBlank(const QVariant &v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// A whole number as NUMERIC(18,0) keeps it (halves away from zero); null stays null. Values come as the
// data set typed them (whole numbers as integers) or as typed text.
QVariant wholeNumber(const QVariant &v)
{
    if (isBlank(v))
        return {};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return qint64(std::llround(v.toDouble()));
    default:
        break;
    }
    bool ok = false;
    // Whole numbers are parsed directly because Money spends part of its 64 bits on four decimals
    // and could not hold all 18 digits. Other text goes through Money: "2.5" is no integer and
    // becomes 3.
    const qint64 whole = v.toString().trimmed().toLongLong(&ok);
    if (ok)
        return whole;
    return qint64(Money::fromVariant(v).rounded(0).raw() / Money::Scale);
}

// A multiplier as NUMERIC(18,3) keeps it.
QVariant multiplier(const QVariant &v)
{
    if (isBlank(v))
        return {};
    return QVariant::fromValue(Money::fromVariant(v).rounded(3));
}

// Text left empty is stored as no text.
QVariant text(const QString &s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

bool insertSteps(Database &db, const QList<TierStepValues> &steps)
{
    // A scheme without steps is allowed; a VALUES clause with no rows would not be valid SQL.
    if (steps.isEmpty())
        return true;
    // One statement for the whole scheme.
    QStringList rows;
    QVariantMap p;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const TierStepValues &s = steps.at(i);
        // The row's index makes its placeholders unique within the joined statement: the first
        // step binds :bh0, :jb0 and so on, the second :bh1, :jb1. A new column has to be added to
        // the row text, to the bindings and to the column list below, in the same position.
        const QString n = QString::number(i);
        rows << u"(:bh%1, :jb%1, :name%1, :st%1, :ed%1, :bl%1, :meno%1, :hst%1, :hed%1, :rs%1, :sl%1)"_s.arg(n);
        p.insert(u"bh"_s + n, s.bh);
        p.insert(u"jb"_s + n, wholeNumber(s.jb));
        p.insert(u"name"_s + n, text(s.name));
        p.insert(u"st"_s + n, wholeNumber(s.st));
        p.insert(u"ed"_s + n, wholeNumber(s.ed));
        p.insert(u"bl"_s + n, multiplier(s.bl));
        p.insert(u"meno"_s + n, text(s.meno));
        // Unlike the other numbers, a blank flag is stored as 0 and not as null; a filled one is
        // reduced to 0 or 1.
        p.insert(u"hst"_s + n, isBlank(s.hst) ? QVariant(0) : QVariant(s.hst.toBool() ? 1 : 0));
        p.insert(u"hed"_s + n, isBlank(s.hed) ? QVariant(0) : QVariant(s.hed.toBool() ? 1 : 0));
        p.insert(u"rs"_s + n, wholeNumber(s.rs));
        p.insert(u"sl"_s + n, wholeNumber(s.sl));
    }
    return db.exec(u"INSERT INTO jtbhs (bh, jb, name, st, ed, bl, meno, Hst, Hed, rs, sl) VALUES "_s
                       + rows.join(u", "_s),
                   p);
}

} // namespace

TierSchemeSave saveTierScheme(Database &db, const TierSchemeValues &scheme, bool isNew, QList<TierStepValues> steps,
                              QString *reason)
{
    // steps is the function's own copy, so completing it leaves the caller's list alone. The check
    // comes before the transaction opens, so a refusal touches no table.
    completeSteps(steps, scheme);
    if (const QString refusal = stepsRefusal(steps); !refusal.isEmpty()) {
        if (reason)
            *reason = refusal;
        return TierSchemeSave::Refused;
    }
    const QVariantMap values{{u"bh"_s, scheme.bh},
                              {u"name"_s, text(scheme.name)},
                              {u"rs"_s, wholeNumber(scheme.rs)},
                              {u"sl"_s, wholeNumber(scheme.sl)},
                              {u"meno"_s, text(scheme.meno)}};
    // Statements that write outlive the transaction: a failed one is freed only after the rollback.
    QSqlQuery q;
    // From here on each early return leaves without a commit, and the transaction is rolled back
    // when tx goes out of scope.
    Transaction tx(&db);
    if (!tx.isActive()) {
        fail(db, reason);
        return TierSchemeSave::Failed;
    }
    if (isNew) {
        const QVariant taken = db.scalar(u"SELECT COUNT(*) FROM jtlb WHERE bh = :bh"_s, {{u"bh"_s, scheme.bh}});
        // COUNT(*) yields a row even when nothing matches, so an invalid value means that the
        // query itself failed.
        if (!taken.isValid()) {
            fail(db, reason);
            return TierSchemeSave::Failed;
        }
        if (taken.toInt() > 0) {
            if (reason)
                *reason = u"此编号以存在！"_s;
            return TierSchemeSave::NumberExists;
        }
        if (!db.exec(u"INSERT INTO jtlb (bh, name, rs, sl, meno) VALUES (:bh, :name, :rs, :sl, :meno)"_s, values, &q)) {
            fail(db, reason);
            return TierSchemeSave::Failed;
        }
    } else {
        if (!db.exec(u"UPDATE jtlb SET name = :name, rs = :rs, sl = :sl, meno = :meno WHERE bh = :bh"_s, values, &q)) {
            fail(db, reason);
            return TierSchemeSave::Failed;
        }
        // An UPDATE that finds no row is not an error in SQL. Without this test the steps would be
        // written under a number whose scheme row has been deleted in the meantime.
        if (q.numRowsAffected() != 1) {
            if (reason)
                *reason = kSchemeGone;
            return TierSchemeSave::Failed;
        }
    }
    // The steps as the editor shows them replace those stored: new, changed and deleted ones alike,
    // whatever levels were swapped among them.
    if (!db.exec(u"DELETE FROM jtbhs WHERE bh = :bh"_s, {{u"bh"_s, scheme.bh}}, &q) || !insertSteps(db, steps)
        || !tx.commit()) {
        // The three calls above stop at the first failure, so the error read here belongs to the
        // one that failed.
        fail(db, reason);
        return TierSchemeSave::Failed;
    }
    return TierSchemeSave::Saved;
}

bool deleteTierScheme(Database &db, const QString &bh, QString *error)
{
    QSqlQuery q;
    Transaction tx(&db);
    if (!tx.isActive())
        return fail(db, error);
    if (!db.exec(u"DELETE FROM jtbhs WHERE bh = :bh"_s, {{u"bh"_s, bh}}, &q))
        return fail(db, error);
    if (!db.exec(u"DELETE FROM jtlb WHERE bh = :bh"_s, {{u"bh"_s, bh}}, &q))
        return fail(db, error);
    // q now holds the result of the second DELETE, so this counts scheme rows and not steps; a
    // scheme without steps can still be deleted. Returning here also undoes the deletion of the
    // steps.
    if (q.numRowsAffected() != 1) {
        if (error)
            *error = u"要删除的记录已不存在（可能已被其他人删除）"_s;
        return false;
    }
    if (!tx.commit())
        return fail(db, error);
    return true;
}

TierSchemeValues tierSchemeOf(const DataSet &scheme)
{
    TierSchemeValues v;
    // The number is trimmed because it is the key the statements match on. rs and sl stay
    // variants, so an empty field remains null instead of turning into 0.
    v.bh = scheme.value(u"bh"_s).toString().trimmed();
    v.name = scheme.value(u"name"_s).toString();
    v.rs = scheme.value(u"rs"_s);
    v.sl = scheme.value(u"sl"_s);
    v.meno = scheme.value(u"meno"_s).toString();
    return v;
}

QList<TierStepValues> tierStepsOf(const DataSet &steps)
{
    QList<TierStepValues> out;
    // An inactive data set gives an empty list. saveTierScheme() takes such a list as a scheme
    // with no steps and removes the stored ones, so the steps must be open before they are
    // collected for a save.
    if (!steps.isActive())
        return out;
    for (int row = 0; row < steps.recordCount(); ++row) {
        TierStepValues s;
        s.bh = steps.valueAt(row, u"bh"_s).toString().trimmed();
        s.jb = steps.valueAt(row, u"jb"_s);
        s.name = steps.valueAt(row, u"name"_s).toString();
        s.st = steps.valueAt(row, u"st"_s);
        s.ed = steps.valueAt(row, u"ed"_s);
        s.bl = steps.valueAt(row, u"bl"_s);
        s.meno = steps.valueAt(row, u"meno"_s).toString();
        s.hst = steps.valueAt(row, u"Hst"_s);
        s.hed = steps.valueAt(row, u"Hed"_s);
        s.rs = steps.valueAt(row, u"rs"_s);
        s.sl = steps.valueAt(row, u"sl"_s);
        out.append(s);
    }
    return out;
}

bool readConsumptionAverage(Database &db, const QString &code, int year, ConsumptionAverage *out, QString *error)
{
    // The year as a range of reading dates, so that the customer's bills are found by his number.
    QSqlQuery q;
    if (!db.exec(u"SELECT COALESCE(SUM(sysl), 0), COUNT(*) FROM cb WHERE code = :code AND cbrq >= :from AND cbrq < :to"_s,
                 {{u"code"_s, code}, {u"from"_s, QDate(year, 1, 1)}, {u"to"_s, QDate(year + 1, 1, 1)}}, &q))
        return fail(db, error);
    ConsumptionAverage a;
    // A customer without bills in the year still gives one row, with sum 0 and count 0, which
    // ConsumptionAverage treats as zero. For 2023 the range runs from 1 January 2023 up to, but
    // not including, 1 January 2024.
    if (q.next()) {
        a.total = Money::fromVariant(q.value(0));
        a.bills = q.value(1).toLongLong();
    }
    if (out)
        *out = a;
    return true;
}

bool markSurveyPrinted(Database &db, const QString &code, QString *error)
{
    // True means that the statement ran; a code that matches no customer also gives true.
    if (!db.exec(u"UPDATE jmda SET jtdtbj = 1 WHERE code = :code"_s, {{u"code"_s, code}}))
        return fail(db, error);
    return true;
}

} // namespace tapbill
