/*
 * Turns the unpaid bills of a bank into a collection file and stores their recomputed late fees.
 * Rows become BankBill values through bankBillsFrom, recomputeBankLateFees refreshes fees and
 * totals in memory, and exportCollection writes those values as they stand, so recomputing has to
 * come before exporting. Within the export, the bank's lock, the file and the bill updates share
 * one transaction, and the rename comes just before the database commit. exportAgreements is
 * separate: it queries the customers itself and writes a spreadsheet without touching lock or
 * bills.
 */
#include "charging/bank/bank_export_service.h"

#include "charging/rules/late_fee.h"
#include "platform/data/database.h"
#include "platform/sheet/biffwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// An index outside the row, negative included, gives a default Money instead of reading past the
// end.
Money moneyAt(const QVariantList &row, int i)
{
    return i >= 0 && i < row.size() ? Money::fromVariant(row.at(i)) : Money();
}

// Keeps the Money type inside the QVariant, so amounts do not pass through double on their way
// into rows and bindings.
QVariant m(Money v)
{
    return QVariant::fromValue(v);
}

// The file is written beside its final name and renamed when the export commits; a failed export
// leaves nothing (QSaveFile removes what it wrote unless committed).
bool openTarget(QSaveFile &file, QString *error)
{
    // With the fallback on, QSaveFile would write straight into the final file when the folder
    // refuses a temporary one, and a failed export could no longer be undone.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = u"文件无法写入："_s + QDir::toNativeSeparators(file.fileName()) + u"\n"_s + file.errorString();
        return false;
    }
    return true;
}

// Puts the finished file in place, removing an earlier one of the same name first. QSaveFile's
// commit also fails if an earlier write did, so a late write error is still caught here.
bool finishTarget(QSaveFile &file, QString *error)
{
    if (QFile::exists(file.fileName()) && !QFile::remove(file.fileName())) {
        *error = u"文件无法替换："_s + QDir::toNativeSeparators(file.fileName());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = u"文件无法写入："_s + QDir::toNativeSeparators(file.fileName()) + u"\n"_s + file.errorString();
        return false;
    }
    return true;
}

// The spreadsheet cells of the collection list: the first six columns of N_getyhout, as the office's
// spreadsheet export writes them (the bill key and texts as trimmed texts, the total as a number).
void writeCollectionSheet(sheet::BiffWriter &w, const QList<BankBill> &bills)
{
    w.writeBof();
    // There is no heading row: the first bill lands in row 0.
    for (int r = 0; r < bills.size(); ++r) {
        const BankBill &b = bills.at(r);
        w.writeLabel(r, 0, QString::number(b.id));
        w.writeLabel(r, 1, b.code.trimmed());
        w.writeLabel(r, 2, b.yhzh.trimmed());
        w.writeLabel(r, 3, b.kfmc.trimmed());
        w.writeNumber(r, 4, b.zje.toDouble());
        w.writeLabel(r, 5, b.lsh.trimmed());
    }
    w.writeEof();
}

} // namespace

// The reading time is dropped and only its date passed on. Texts go over untrimmed, unlike in the
// spreadsheet, which trims them itself.
CollectionLine BankBill::line() const
{
    CollectionLine l;
    l.code = code;
    l.yhzh = yhzh;
    l.kfmc = kfmc;
    l.sfje = sfje;
    l.pwje = pwje;
    l.wwf1 = wwf1;
    l.cnje = cnje;
    l.zje = zje;
    l.cbrq = cbrq.date();
    l.cyear = cyear;
    l.cmonth = cmonth;
    return l;
}

// Columns are looked up by name once, before the loop, so the order in which the rows deliver them
// does not matter.
QList<BankBill> bankBillsFrom(const ProcResult &rows)
{
    const auto c = [&](const char16_t *name) { return rows.columnIndex(QString::fromUtf16(name)); };
    const int id = c(u"id"), code = c(u"code"), yhzh = c(u"J_yhzh"), kfmc = c(u"kfmc"), zje = c(u"zje"),
              lsh = c(u"lsh"), cbrq = c(u"cbrq"), bs = c(u"bs"), zbxh = c(u"zbxh"), hm = c(u"hm"),
              sfje = c(u"sfje"), pwje = c(u"pwje"), wwf = c(u"wwf"), qt1 = c(u"qt1"), cnje = c(u"cnje"),
              wwf1 = c(u"wwf1"), yhhth = c(u"yhhth"), cnjts = c(u"cnjts"), cyear = c(u"cyear"),
              cmonth = c(u"cmonth"), cnj = c(u"cnj"), wwflb = c(u"wwflb"), wwfdj = c(u"wwfdj");
    // A cell that is not there becomes an invalid QVariant, which converts to an empty text, 0 or
    // false rather than failing.
    const auto v = [](const QVariantList &row, int i) { return i >= 0 && i < row.size() ? row.at(i) : QVariant(); };
    QList<BankBill> out;
    out.reserve(rows.rows.size());
    for (const QVariantList &row : rows.rows) {
        BankBill b;
        b.id = v(row, id).toLongLong();
        b.code = v(row, code).toString();
        b.yhzh = v(row, yhzh).toString();
        b.kfmc = v(row, kfmc).toString();
        b.zje = moneyAt(row, zje);
        b.lsh = v(row, lsh).toString();
        b.cbrq = Database::readDateTime(v(row, cbrq));
        b.bs = moneyAt(row, bs);
        b.zbxh = v(row, zbxh).toString();
        b.hm = v(row, hm).toString();
        b.sfje = moneyAt(row, sfje);
        b.pwje = moneyAt(row, pwje);
        b.wwf = moneyAt(row, wwf);
        b.qt1 = moneyAt(row, qt1);
        b.cnje = moneyAt(row, cnje);
        b.wwf1 = moneyAt(row, wwf1);
        b.yhhth = v(row, yhhth).toString();
        b.cnjts = v(row, cnjts).toInt();
        b.cyear = v(row, cyear).toInt();
        b.cmonth = v(row, cmonth).toInt();
        b.cnj = v(row, cnj).toInt() != 0;
        b.wwflb = v(row, wwflb).toString();
        b.wwfdj = moneyAt(row, wwfdj);
        out.append(b);
    }
    return out;
}

// The 23 names and the values added per row match by position only, so a new column must go into
// the same place in both lists. The flag cnj goes out as 0 or 1.
ProcResult bankBillsResult(const QList<BankBill> &bills)
{
    ProcResult r;
    r.columns = {u"id"_s,   u"code"_s,  u"J_yhzh"_s, u"kfmc"_s,  u"zje"_s,  u"lsh"_s,   u"cbrq"_s, u"bs"_s,
                 u"zbxh"_s, u"hm"_s,    u"sfje"_s,   u"pwje"_s,  u"wwf"_s,  u"qt1"_s,   u"cnje"_s, u"wwf1"_s,
                 u"yhhth"_s, u"cnjts"_s, u"cyear"_s, u"cmonth"_s, u"cnj"_s, u"wwflb"_s, u"wwfdj"_s};
    r.rows.reserve(bills.size());
    for (const BankBill &b : bills)
        r.addRow({b.id, b.code, b.yhzh, b.kfmc, m(b.zje), b.lsh, b.cbrq, m(b.bs), b.zbxh, b.hm, m(b.sfje), m(b.pwje),
                  m(b.wwf), m(b.qt1), m(b.cnje), m(b.wwf1), b.yhhth, b.cnjts, b.cyear, b.cmonth, int(b.cnj), b.wwflb,
                  m(b.wwfdj)});
    return r;
}

QString recomputeBankLateFees(QList<BankBill> &bills, const BankLateFeeSettings &settings)
{
    // Without a parameter row the defaults of LateFeeParameters stand in. Whether they are usable
    // matters only when fees are charged.
    const LateFeeParameters parameters = settings.parameters.value_or(LateFeeParameters{});
    if (settings.charge && !parameters.isUsable())
        return parameters.problem();
    const LateFeePolicy policy = LateFeePolicy::bankExport(settings.charge);
    // The work is done on a copy, so that an error at a later bill leaves the caller's list as it
    // was and not half recomputed.
    QList<BankBill> result = bills;
    for (BankBill &b : result) {
        LateFeeBill bill;
        bill.cyear = b.cyear;
        bill.cmonth = b.cmonth;
        bill.cbrq = b.cbrq.date();
        bill.sfje = b.sfje;
        bill.pwje = b.pwje;
        bill.wwf = b.wwf;
        bill.qt1 = b.qt1;
        bill.cnj = b.cnj;
        bill.cnjts = b.cnjts;
        bill.cnje = b.cnje;
        bill.zje = b.zje;
        const Checked<LateFeeResult> fee =
            lateFeeForBill(bill, parameters, settings.pair, policy, settings.penaltyDate);
        if (!fee)
            return fee.error();
        b.cnjts = fee->cnjts;
        b.cnje = fee->cnje;
        // A reading date of 5 March 2024 gives 20240305; an invalid date gives an empty text.
        b.lsh = b.cbrq.date().toString(u"yyyyMMdd"_s);
        // The total is built anew and not adjusted: 30.00 + 5.00 + 2.00 + 1.00 with a late fee of
        // 0.50 gives 38.50. wwf1 is not part of it.
        b.zje = b.sfje + b.pwje + b.wwf + b.qt1 + b.cnje;
    }
    bills = std::move(result);
    return {};
}

QString collectionFilePath(const QString &folder, const QString &name, const QString &fileType)
{
    // No dot is added between name and type, so the type has to bring its own: "list" and ".txt "
    // give "list.txt".
    return QDir(folder).filePath(name + fileType.trimmed());
}

QByteArray collectionText(BankSite site, const QList<BankBill> &bills)
{
    QByteArray out;
    // The 128 bytes per bill only save reallocations; longer lines make the array grow.
    out.reserve(bills.size() * 128);
    for (const BankBill &b : bills)
        out += collectionLine(site, b.line());
    return out;
}

QString bankLockedText()
{
    return u"数据已送银行！"_s;
}

BankExportService::BankExportService(Database *db)
    : m_db(db)
{
}

Database &BankExportService::db() const
{
    // Looked up at each use, so a service built without a database follows the current one, which
    // must exist by then.
    return m_db ? *m_db : *Database::current();
}

bool BankExportService::readLateFeeParameters(std::optional<LateFeeParameters> *parameters, QString *error)
{
    // Cleared first, so a failed read or an empty table cannot leave older parameters behind.
    parameters->reset();
    QSqlQuery q;
    if (!db().exec(u"SELECT a1, a2, a3, a5, bj FROM cnjrq"_s, {}, &q)) {
        *error = db().error().text;
        return false;
    }
    if (q.next()) {
        LateFeeParameters p;
        p.a1 = q.value(0).toString();
        p.a2 = Money::fromVariant(q.value(1));
        p.a3 = q.value(2).toInt();
        p.a5 = Money::fromVariant(q.value(3));
        p.bj = q.value(4).toInt() != 0;
        *parameters = p;
    }
    return true;
}

// The flag present tells a missing row from one whose name is blank, since both give an empty
// code. On a database error neither output is set.
bool BankExportService::readSiteCode(QString *siteCode, bool *present, QString *error)
{
    QSqlQuery q;
    if (!db().exec(u"SELECT name FROM syscs1 WHERE bh = 'DW'"_s, {}, &q)) {
        *error = db().error().text;
        return false;
    }
    *present = q.next();
    *siteCode = *present ? q.value(0).toString().trimmed() : QString();
    return true;
}

BankExportOutcome BankExportService::exportCollection(const QString &yhbh, const QString &path,
                                                      const QString &fileType, BankSite site,
                                                      const QList<BankBill> &bills)
{
    BankExportOutcome out;
    // Both layout checks come before the transaction, so an export turned down here has not
    // touched the bank's lock.
    const bool text = isTextCollectionFile(fileType);
    if (text && !siteWritesCollectionText(site)) {
        out.kind = BankExportOutcome::Kind::Refused;
        out.message = bankSiteErrorText();
        return out;
    }
    if (!text && bills.size() > sheet::BiffWriter::MaxRows) {
        out.message = sheet::tooManyRowsMessage(int(bills.size()));
        return out;
    }
    auto failed = [&](const QString &why) {
        out.kind = BankExportOutcome::Kind::Failed;
        out.message = why;
        return out;
    };

    Database &d = db();
    Transaction tx(&d);
    if (!tx.isActive())
        return failed(d.error().text);
    // Test and set in one statement: of two workstations exporting the bank at once, one gets it.
    QSqlQuery lock = d.newQuery();
    if (!d.exec(u"UPDATE dkyh SET lock = 1 WHERE yhbh = :yhbh AND lock = 0"_s, {{u"yhbh"_s, yhbh}}, &lock))
        return failed(d.error().text);
    // No row changed means that the lock was not 0 or that no row has this yhbh; both are reported
    // as locked.
    if (lock.numRowsAffected() != 1) {
        out.kind = BankExportOutcome::Kind::Locked;
        out.message = bankLockedText();
        return out;
    }

    QSaveFile file(path);
    QString why;
    if (!openTarget(file, &why))
        return failed(why);
    if (text) {
        const QByteArray bytes = collectionText(site, bills);
        // A short write counts as a failure too, as does the -1 of an error.
        if (file.write(bytes) != bytes.size())
            return failed(u"文件无法写入："_s + QDir::toNativeSeparators(path) + u"\n"_s + file.errorString());
    } else {
        sheet::BiffWriter writer(&file);
        writeCollectionSheet(writer, bills);
        if (!writer.ok())
            return failed(u"文件无法写入："_s + QDir::toNativeSeparators(path) + u"\n"_s + file.errorString());
    }
    if (afterFileWritten && !afterFileWritten())
        return failed(u"输出被中止。"_s);

    QSqlQuery up = d.newQuery();
    // The new fee is compared at two decimals, with a missing stored fee as 0. Stored 1.23 against
    // a new 1.234 counts as equal, and the bill then keeps its stored total as well.
    up.prepare(u"UPDATE cb SET cnje = :cnje, zje = :zje WHERE id = :id AND ROUND(COALESCE(cnje, 0), 2) <> :cnje2"_s);
    for (const BankBill &b : bills) {
        // A fixed fee is never overwritten, though the bill is still in the file.
        if (b.cnj)
            continue;
        d.bind(up, {{u"cnje"_s, m(b.cnje)}, {u"zje"_s, m(b.zje)}, {u"id"_s, b.id}, {u"cnje2"_s, m(b.cnje.rounded(2))}});
        if (!d.readyForStatement() || !up.exec()) {
            d.setError(up.lastError());
            const QString why = d.error().text;
            // Rolled back before the prepared statement goes, which an aborted transaction refuses.
            tx.rollback();
            return failed(why);
        }
        out.changedBills += up.numRowsAffected();
    }
    // The rename precedes the database commit because a failed rename can still roll the bills
    // back, which a committed transaction could not.
    if (!finishTarget(file, &why))
        return failed(why);
    if (!tx.commit()) {
        // The file already has its final name here, so it must be deleted by hand: the bills and
        // the lock it belongs to were not stored.
        QFile::remove(path);
        return failed(d.error().text);
    }
    out.kind = BankExportOutcome::Kind::Written;
    return out;
}

BankAgreementOutcome BankExportService::exportAgreements(const QString &yhbh, const QDate &since,
                                                         const QString &path)
{
    BankAgreementOutcome out;
    Database &d = db();
    QSqlQuery q = d.newQuery();
    q.setForwardOnly(true);
    // The start date is bound as midnight, so customers registered at any time on that day are
    // included.
    if (!d.exec(u"SELECT code, yhzh, kfmc, 0 AS zt FROM jmda WHERE yhbh = :yhbh AND kfrq >= :kfrq "
                u"AND kfmc <> '' AND yhzh <> '' AND jffs = '3' ORDER BY code"_s,
                {{u"yhbh"_s, yhbh}, {u"kfrq"_s, QDateTime(since, QTime(0, 0))}}, &q)) {
        out.message = d.error().text;
        return out;
    }
    QList<QStringList> rows;
    while (q.next())
        rows.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed()});
    // The earlier list goes before anything else happens, as the operator expects a fresh one.
    if (QFile::exists(path) && !QFile::remove(path)) {
        out.message = u"文件无法替换："_s + QDir::toNativeSeparators(path);
        return out;
    }
    // The earlier list is already gone at this point, so an empty result leaves no file at all.
    if (rows.isEmpty()) {
        out.kind = BankAgreementOutcome::Kind::Empty;
        return out;
    }
    if (rows.size() > sheet::BiffWriter::MaxRows) {
        out.message = sheet::tooManyRowsMessage(int(rows.size()));
        return out;
    }
    QSaveFile file(path);
    QString why;
    if (!openTarget(file, &why)) {
        out.message = why;
        return out;
    }
    sheet::BiffWriter w(&file);
    w.writeBof();
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 3; ++c)
            w.writeLabel(r, c, rows.at(r).at(c));
        // The fourth column holds the number 0 in every row.
        w.writeInteger(r, 3, 0);
    }
    w.writeEof();
    // If the writer failed, commit is not reached and QSaveFile discards the temporary file.
    if (!w.ok() || !file.commit()) {
        out.message = u"文件无法写入："_s + QDir::toNativeSeparators(path) + u"\n"_s + file.errorString();
        return out;
    }
    out.kind = BankAgreementOutcome::Kind::Written;
    out.rows = int(rows.size());
    return out;
}

} // namespace tapbill
