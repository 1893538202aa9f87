#include "charging/bank/bank_import_service.h"

#include "charging/bank/bank_procedures.h"
#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/sheet/biffreader.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace tapbill {

QString bankWorkstationId()
{
    static const QString id = QSysInfo::machineHostName().left(32) + u'/'
        + QString::number(QCoreApplication::applicationPid()) + u'/'
        + QString::number(QRandomGenerator::global()->generate(), 16);
    return id;
}

QString noWorkbookText()
{
    return u"请选择EXCEL数据表格！"_s;
}

ResultReading readBankResultFile(BankSite site, bool spreadsheet, const QString &path)
{
    ResultReading r;
    if (!siteReadsResultFiles(site) || (spreadsheet && site == BankSite::QVB)) {
        r.error = bankSiteErrorText();
        return r;
    }
    if (spreadsheet) {
        sheet::SheetContent content;
        if (path.isEmpty() || !sheet::readFirstSheet(path, &content)) {
            r.error = noWorkbookText();
            return r;
        }
        return readResultSheet(content.texts());
    }
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        r.error = u"文件打开失败："_s + path + u"\n"_s + f.errorString();
        return r;
    }
    return readResultText(site, f.readAll());
}

BankImportService::BankImportService(Database *db, const QString &workstation)
    : m_db(db)
    , m_wsid(workstation)
{
}

Database &BankImportService::db() const
{
    return m_db ? *m_db : *Database::current();
}

bool BankImportService::clearStage(QString *error)
{
    if (!db().exec(u"DELETE FROM tmpyhin WHERE wsid = :wsid"_s, {{u"wsid"_s, m_wsid}})) {
        *error = db().error().text;
        return false;
    }
    return true;
}

bool BankImportService::stage(const QString &yhbh, const QList<ResultRow> &rows, QString *error)
{
    Database &d = db();
    Transaction tx(&d);
    if (!tx.isActive() || !clearStage(error)) {
        if (error->isEmpty())
            *error = d.error().text;
        return false;
    }
    QSqlQuery q = d.newQuery();
    q.prepare(u"INSERT INTO tmpyhin (wsid, code, cbrq, yhbh, yhzh, kfmc, ykje, skje, jkrq, yybh, bj) "
              u"VALUES (:wsid, :code, :cbrq, :yhbh, :yhzh, :kfmc, :ykje, :skje, :jkrq, :yybh, 0)"_s);
    for (const ResultRow &r : rows) {
        d.bind(q, {{u"wsid"_s, m_wsid},
                   {u"code"_s, r.code.left(10)},
                   {u"cbrq"_s, QDateTime(r.cbrq, QTime(0, 0))},
                   {u"yhbh"_s, yhbh},
                   {u"yhzh"_s, r.yhzh.left(30)},
                   {u"kfmc"_s, r.kfmc.left(50)},
                   {u"ykje"_s, QVariant::fromValue(r.ykje)},
                   {u"skje"_s, QVariant::fromValue(r.skje)},
                   {u"jkrq"_s, r.jkrq.isValid() ? QVariant(QDateTime(r.jkrq, QTime(0, 0))) : QVariant()},
                   {u"yybh"_s, r.yybh.left(10)}});
        if (!d.readyForStatement() || !q.exec()) {
            d.setError(q.lastError());
            *error = d.error().text;
            tx.rollback();
            return false;
        }
    }
    if (!tx.commit()) {
        *error = d.error().text;
        return false;
    }
    // The planner's idea of the stage may date from when it was empty (autovacuum, or SQLite's
    // statistics at the close of a session): matching and posting plan on what is there now. The rows
    // are in whatever comes of it; a login that may not analyse the table only gets a warning.
    d.exec(u"ANALYZE tmpyhin"_s);
    d.clearError();
    return true;
}

bool BankImportService::readAndStage(BankSite site, bool spreadsheet, const QString &path, const QString &yhbh,
                                     ResultReading *reading, QString *error)
{
    *reading = readBankResultFile(site, spreadsheet, path);
    if (!reading->error.isEmpty() && !spreadsheet)
        return true;
    return stage(yhbh, reading->rows, error);
}

QString BankImportService::stageStatement()
{
    return u"SELECT t.id, t.bj, t.code, j.hm, t.cbrq, t.yhbh, t.yhzh, t.kfmc, t.ykje, t.skje, t.jkrq, t.yybh, "
           u"k.name AS yyname FROM tmpyhin t LEFT JOIN jmda j ON j.code = t.code LEFT JOIN kkyy k ON k.bh = t.yybh "
           u"WHERE t.wsid = :wsid ORDER BY t.id"_s;
}

QVariantMap BankImportService::stageParams() const
{
    return {{u"wsid"_s, m_wsid}};
}

bool BankImportService::readStage(ProcResult *rows, QString *error)
{
    Database &d = db();
    QSqlQuery q = d.newQuery();
    q.setForwardOnly(true);
    if (!d.exec(stageStatement(), stageParams(), &q)) {
        *error = d.error().text;
        return false;
    }
    *rows = {};
    rows->columns = {u"id"_s,   u"bj"_s,   u"code"_s, u"hm"_s,   u"cbrq"_s, u"yhbh"_s, u"yhzh"_s,
                     u"kfmc"_s, u"ykje"_s, u"skje"_s, u"jkrq"_s, u"yybh"_s, u"yyname"_s};
    while (q.next()) {
        const QDateTime jkrq = Database::readDateTime(q.value(10));
        rows->addRow({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                      Database::readDateTime(q.value(4)), q.value(5).toString(), q.value(6).toString(),
                      q.value(7).toString(), QVariant::fromValue(Money::fromVariant(q.value(8))),
                      QVariant::fromValue(Money::fromVariant(q.value(9))),
                      jkrq.isValid() ? QVariant(jkrq) : QVariant(QMetaType::fromType<QDateTime>()),
                      q.value(11).toString(), q.value(12).toString()});
    }
    return true;
}

bool BankImportService::readStageMarks(const ProcResult &known, ProcResult *rows, QString *error)
{
    Database &d = db();
    QSqlQuery q = d.newQuery();
    q.setForwardOnly(true);
    if (!d.exec(u"SELECT id, bj FROM tmpyhin WHERE wsid = :wsid ORDER BY id"_s, {{u"wsid"_s, m_wsid}}, &q)) {
        *error = d.error().text;
        return false;
    }
    // The grid's rows hold the ids in the same order; the archive's join and the amounts are what
    // takes the time of reading the stage whole.
    ProcResult marked = known;
    qsizetype i = 0;
    bool same = known.columns.value(0) == u"id"_s && known.columns.value(1) == u"bj"_s;
    while (same && q.next()) {
        same = i < marked.rows.size() && marked.rows.at(i).value(0).toLongLong() == q.value(0).toLongLong();
        if (same)
            marked.rows[i++][1] = q.value(1).toInt();
    }
    if (!same || i != marked.rows.size())
        return readStage(rows, error);
    *rows = std::move(marked);
    return true;
}

QString BankImportService::faultText()
{
    // The debited rows without a mark, and those of them whose customer's bill of that reading day is
    // paid already: a file posted before, or bills settled at the counter meanwhile. The operator is
    // told so rather than left to look for a fault in the file.
    Database &d = db();
    const Dialect &dialect = d.dialect();
    QSqlQuery q = d.newQuery();
    const bool counted = d.exec(
        u"SELECT COUNT(*), COALESCE(SUM(CASE WHEN EXISTS (SELECT 1 FROM cb JOIN jmda j ON j.code = cb.code AND "
        u"j.yhbh = t.yhbh WHERE cb.code = TRIM(t.code) AND cb.yjbz = '1' AND SUBSTR(%1, 1, 10) = SUBSTR(%2, 1, 10)) "
        u"THEN 1 ELSE 0 END), 0) FROM tmpyhin t WHERE t.wsid = :wsid AND t.skje <> 0 AND t.bj = 0"_s
            .arg(dialect.castToText(u"cb.cbrq"_s), dialect.castToText(u"t.cbrq"_s)),
        {{u"wsid"_s, m_wsid}}, &q);
    const int unmatched = counted && q.next() ? q.value(0).toInt() : 0;
    const int paid = unmatched > 0 ? q.value(1).toInt() : 0;
    d.clearError();
    if (paid <= 0)
        return bankResultFaultText();
    const QString already = u"文件中 %1 户的水费已经收取，不能再次上传！"_s.arg(paid);
    if (paid >= unmatched)
        return already;
    return bankResultFaultText() + u"\n"_s + already;
}

BankImportService::PostOutcome BankImportService::post(const QString &yhbh, QString *message)
{
    Database &d = db();
    ProcedureRegistry &procedures = ProcedureRegistry::instance();
    const ProcParams ws(QVariantMap{{u"wsid"_s, m_wsid}});
    auto failed = [&] {
        *message = d.error().text;
        return PostOutcome::Failed;
    };
    {
        // The trial and the posting commit together: nothing can settle a bill between them, the
        // posting pays for one commit instead of two, and a failure or a 取消 leaves the marks as well
        // as the bills as they were.
        Transaction tx(&d);
        if (!tx.isActive() || !procedures.call(d, u"yh_tryinput"_s, ws))
            return failed();
        const QVariant unmatched = d.scalar(
            u"SELECT COUNT(*) FROM tmpyhin WHERE wsid = :wsid AND skje <> 0 AND bj = 0"_s, {{u"wsid"_s, m_wsid}});
        if (!unmatched.isValid())
            return failed();
        if (unmatched.toInt() > 0) {
            // The marks stay, so that the grid shows which rows are at fault.
            *message = faultText();
            if (!tx.commit())
                return failed();
            return PostOutcome::Faulty;
        }
        if (beforePosting && !beforePosting()) {
            d.setError(u"数据上传已中止"_s);
            return failed();
        }
        if (procedures.call(d, u"yh_input"_s, ProcParams(QVariantMap{{u"wsid"_s, m_wsid}, {u"yhbh"_s, yhbh}})))
            return tx.commit() ? PostOutcome::Posted : failed();
        if (d.error().text != bankResultFaultText())
            return failed();
    }
    // A bill was settled elsewhere since the trial (another workstation's commit on a server): the
    // trial, again and on its own, marks the row at fault.
    if (!procedures.call(d, u"yh_tryinput"_s, ws))
        return failed();
    *message = faultText();
    return PostOutcome::Faulty;
}

} // namespace tapbill
