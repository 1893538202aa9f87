// Bank direct debit over the generated office (tools/gendata, 200,000 customers): about 20,000 unpaid
// debit bills of one bank (the office's debit customers moved to bank 2, a text bank, inside a
// transaction that every round rolls back, so the kept office never changes).
//
//   export: 生成数据 (N_getyhout and the late fees to a penalty date) plus 输出数据 (text file, lock, the
//           fees stored), against the bare SELECT read value by value, the bare per-row UPDATE and a
//           bare line-by-line write of the same rows;
//   import: 读入数据 of the matching result file (read and staged) plus 数据上传 (matched and posted),
//           against a bare line-by-line read, the bare per-row INSERT of the stage and the bare per-row
//           UPDATE marking the bills paid.
//
// Prints the best of the rounds and the ratios, on SQLite and on PostgreSQL when TAPBILL_TEST_PG names
// a server.
//
//   bench_bank [customers]

#include "benchsupport/keptoffice.h"
#include "benchsupport/office.h"
#include "benchsupport/postgres.h"

#include "charging/bank/bank_export_service.h"
#include "charging/bank/bank_import_service.h"
#include "charging/schema_charging.h"
#include "core/schema/schema_step.h"
#include "customers/schema_customers.h"
#include "platform/data/database.h"
#include "platform/data/procedure_registry.h"
#include "platform/text/gbk.h"
#include "reading/schema_reading.h"
#include "reports/schema_reports.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 2;
const QString kBank = u"2"_s;
const QString kFrom = u"201201"_s;
const QString kTo = u"201212"_s;

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// Inside the round's transaction: about 20,000 unpaid debit bills for bank 2, unlocked.
bool setUp(Database &db)
{
    const QVariant edge = db.scalar(u"SELECT code FROM jmda WHERE jffs = '3' AND yhbh IN ('1', '3') "
                                    u"ORDER BY code LIMIT 1 OFFSET 12000"_s);
    return db.exec(u"UPDATE jmda SET yhbh = :b WHERE jffs = '3' AND yhbh IN ('1', '3') AND code <= :edge"_s,
                   {{u"b"_s, kBank}, {u"edge"_s, edge}})
        && db.exec(u"UPDATE dkyh SET lock = 0, filetype = '.txt' WHERE yhbh = :b"_s, {{u"b"_s, kBank}});
}

BankLateFeeSettings lateFees(Database &db)
{
    BankLateFeeSettings s;
    s.charge = true;
    s.penaltyDate = QDate(2013, 3, 1);
    s.pair = RoundingPair::twoDecimals();
    QString error;
    BankExportService(&db).readLateFeeParameters(&s.parameters, &error);
    return s;
}

struct Times
{
    double exportWork = 0, exportBare = 0, importWork = 0, importBare = 0;
    int bills = 0;
};

bool measureWork(Database &db, const QString &folder, Times *t)
{
    // 生成数据 + 输出数据
    QElapsedTimer clock;
    clock.start();
    ProcResult rows;
    if (!ProcedureRegistry::instance().call(db, u"N_getyhout"_s,
                                            ProcParams({{u"ny1"_s, kFrom}, {u"ny2"_s, kTo}, {u"yhbh"_s, kBank}}), &rows)) {
        std::printf("N_getyhout failed: %s\n", qUtf8Printable(db.error().text));
        return false;
    }
    QList<BankBill> bills = bankBillsFrom(rows);
    const QString problem = recomputeBankLateFees(bills, lateFees(db));
    if (!problem.isEmpty()) {
        std::printf("late fees: %s\n", qUtf8Printable(problem));
        return false;
    }
    const BankExportOutcome out = BankExportService(&db).exportCollection(
        kBank, folder + u"/DATAIN.txt"_s, u".txt"_s, BankSite::QVA, bills);
    if (out.kind != BankExportOutcome::Kind::Written) {
        std::printf("export: %s\n", qUtf8Printable(out.message));
        return false;
    }
    t->exportWork = ms(clock);
    t->bills = int(bills.size());

    // The bank's answer (not timed): every bill debited.
    QByteArray answer;
    for (const BankBill &b : bills)
        answer += toGbk(u"%1|%2|%3|%4|%5|%6|20130310||0000|\r\n"_s
                            .arg(b.code.trimmed(), b.cbrq.date().toString(u"yyyy-MM-dd"_s), b.yhzh, b.kfmc,
                           shortestAmount(b.pwje), shortestAmount(b.zje - b.pwje)));
    const QString resultPath = folder + u"/result.txt"_s;
    QFile f(resultPath);
    if (!f.open(QIODevice::WriteOnly) || f.write(answer) != answer.size())
        return false;
    f.close();

    // 读入数据 + 数据上传
    clock.restart();
    const ResultReading reading = readBankResultFile(BankSite::QVA, false, resultPath);
    BankImportService service(&db, u"bench"_s);
    QString error;
    if (!reading.error.isEmpty() || !service.stage(kBank, reading.rows, &error)) {
        std::printf("reading: %s %s\n", qUtf8Printable(reading.error), qUtf8Printable(error));
        return false;
    }
    ProcResult stage;
    if (!service.readStage(&stage, &error))
        return false;
    QString message;
    if (service.post(kBank, &message) != BankImportService::PostOutcome::Posted) {
        std::printf("posting: %s\n", qUtf8Printable(message));
        return false;
    }
    t->importWork = ms(clock);
    return db.scalar(u"SELECT COUNT(*) FROM cb WHERE yjbz = '1' AND jkrq = :d"_s,
                     {{u"d"_s, QDateTime(QDate(2013, 3, 10), QTime(0, 0))}})
               .toInt()
        == t->bills;
}

bool measureBare(Database &db, const QString &folder, Times *t)
{
    // The export's statements and file, bare.
    QElapsedTimer clock;
    clock.start();
    QSqlQuery q = db.newQuery();
    q.setForwardOnly(true);
    q.prepare(u"SELECT cb.id, cb.code, j.yhzh, j.kfmc, cb.zje, cb.cbrq, cb.bs, cb.zbxh, cb.hm, cb.sfje, cb.pwje, "
              u"cb.wwf, cb.qt1, cb.cnje, cb.cnjts, cb.cyear, cb.cmonth, cb.cnj, cb.wwflb, cb.wwfdj "
              u"FROM jmda j JOIN cb ON cb.code = j.code WHERE j.yhbh = :yhbh AND TRIM(COALESCE(j.yhzh, '')) <> '' "
              u"AND cb.yjbz = '0' AND cb.jffs = '3' AND cb.cyear * 100 + cb.cmonth >= :a "
              u"AND cb.cyear * 100 + cb.cmonth <= :b ORDER BY cb.code, cb.cbrq, cb.id"_s);
    db.bind(q, {{u"yhbh"_s, kBank}, {u"a"_s, kFrom.toInt()}, {u"b"_s, kTo.toInt()}});
    if (!q.exec())
        return false;
    struct Row
    {
        qint64 id;
        QString line;
        QVariant zje;
        QString code;
        QDateTime cbrq;
    };
    std::vector<Row> rows;
    const int columns = q.record().count();
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < columns; ++i)
            values << q.value(i).toString();
        rows.push_back({q.value(0).toLongLong(), values.mid(1, 5).join(u'|') + u"|\r\n"_s, q.value(4),
                        q.value(1).toString().trimmed(), Database::readDateTime(q.value(5))});
    }
    QFile out(folder + u"/bare.txt"_s);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    for (const Row &r : rows)
        out.write(r.line.toUtf8());
    out.close();
    QSqlQuery up = db.newQuery();
    up.prepare(u"UPDATE cb SET cnje = :c, zje = :z WHERE id = :id"_s);
    for (const Row &r : rows) {
        db.bind(up, {{u"c"_s, 0}, {u"z"_s, r.zje}, {u"id"_s, r.id}});
        if (!up.exec())
            return false;
    }
    if (!db.exec(u"UPDATE dkyh SET lock = 1 WHERE yhbh = :b"_s, {{u"b"_s, kBank}}))
        return false;
    t->exportBare = ms(clock);

    // The import's file read and statements, bare.
    clock.restart();
    QFile in(folder + u"/bare.txt"_s);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    int lines = 0;
    while (!in.atEnd())
        lines += in.readLine().split('|').size() > 1 ? 1 : 0;
    QSqlQuery ins = db.newQuery();
    ins.prepare(u"INSERT INTO tmpyhin (wsid, code, cbrq, yhbh, skje, ykje, bj) VALUES ('bare', :c, :d, :b, :s, :s, 0)"_s);
    QSqlQuery pay = db.newQuery();
    pay.prepare(u"UPDATE cb SET yjbz = '1', jkrq = :d WHERE id = :id AND yjbz = '0'"_s);
    for (const Row &r : rows) {
        db.bind(ins, {{u"c"_s, r.code}, {u"d"_s, r.cbrq}, {u"b"_s, kBank}, {u"s"_s, r.zje}});
        db.bind(pay, {{u"d"_s, QDateTime(QDate(2013, 3, 10), QTime(0, 0))}, {u"id"_s, r.id}});
        if (!ins.exec() || !pay.exec())
            return false;
    }
    if (!db.exec(u"UPDATE dkyh SET lock = 0 WHERE yhbh = :b"_s, {{u"b"_s, kBank}}))
        return false;
    t->importBare = ms(clock);
    return lines == int(rows.size());
}

// Runs `measure` inside a transaction that is rolled back, so the kept office stays as it was.
bool inRolledBackRound(Database &db, const std::function<bool()> &measure)
{
    if (!db.begin())
        return false;
    const bool ok = setUp(db) && measure();
    db.rollback();
    return ok;
}

bool run(const char *label, Database &db, int customers)
{
    std::printf("\n== %s, %d customers\n", label, customers);
    if (!bench::ensureOffice(db, bench::officeOptions(customers)))
        return false;
    QTemporaryDir dir;
    std::vector<Times> rounds;
    for (int round = 0; round < kRounds; ++round) {
        Times t;
        if (!inRolledBackRound(db, [&] { return measureWork(db, dir.path(), &t); })
            || !inRolledBackRound(db, [&] { return measureBare(db, dir.path(), &t); })) {
            std::printf("round failed: %s\n", qUtf8Printable(db.error().text));
            return false;
        }
        rounds.push_back(t);
    }
    auto best = [&](double Times::*m) {
        double b = rounds.front().*m;
        for (const Times &t : rounds)
            b = std::min(b, t.*m);
        return b;
    };
    const double ew = best(&Times::exportWork), eb = best(&Times::exportBare), iw = best(&Times::importWork),
                 ib = best(&Times::importBare);
    std::printf("bills of the bank: %d; best of %d rounds\n", rounds.front().bills, kRounds);
    std::printf("生成数据 + 输出数据:  %7.0f ms   bare select + updates + lines: %7.0f ms   ratio %.2f\n", ew, eb, ew / eb);
    std::printf("读入数据 + 数据上传:  %7.0f ms   bare lines + inserts + updates: %7.0f ms   ratio %.2f\n", iw, ib, iw / ib);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int customers = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;
    bench::registerAllTables();
    return bench::runOnKeptOffices(u"tapbill_bench_office_%1"_s.arg(customers),
                                   [&](Database &db) { return run(bench::dialectName(db), db, customers); });
}
