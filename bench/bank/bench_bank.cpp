// Bank direct debit over a generated office of its own (tools/gendata, 200,000 customers): every debit
// customer belongs to bank 2, a text bank at a QVA site, so the bank's list holds all unpaid debit bills
// of 2012. Each round drives the two bank windows as an operator does and then puts the bills and the
// bank's lock back as they were, so that every round (and every run) starts alike. The rounds run in a
// row, as postings follow each other in the office: a plan that goes wrong only on a repeat shows.
//
//   生成数据 + 输出数据: the list and the collection file, against the bare SELECT read value by value,
//                       the bare per-row UPDATE of the fees and a bare line-by-line write;
//   读入数据:           the result file read and staged (and the stage read back for the grid), against a
//                       bare line-by-line read with the bare per-row INSERT of the stage;
//   数据上传:           matched and posted, against the bare set-based statements doing the same work
//                       (one UPDATE matching the stage to the bills, one UPDATE paying them, the unlock).
//
// For each window command it prints the time, the longest gap between the ticks of a 10 ms timer on the
// interface thread (how long a click or a repaint waits), every round and the ratios, on SQLite and on
// PostgreSQL when TAPBILL_TEST_PG names a server. The bare work commits as the program does: a
// commit that writes tens of thousands of bills is part of what the operator waits for.
//
//   bench_bank [customers] [rounds]

#include "benchsupport/everyright.h"
#include "benchsupport/interfacegap.h"
#include "benchsupport/keptoffice.h"
#include "benchsupport/office.h"
#include "benchsupport/postgres.h"

#include "charging/bank/bank_export_service.h"
#include "charging/bank/bank_import_service.h"
#include "charging/bank/bank_windows.h"
#include "charging/bank/bankexport.h"
#include "charging/bank/bankimport.h"
#include "core/datamodule/datamodule.h"
#include "core/windows/windowregistry.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/dialect.h"
#include "platform/text/gbk.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

const QString kBank = u"2"_s;
const QDateTime kPosted(QDate(2013, 3, 10), QTime(0, 0));

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// The office made ready once: every debit customer at bank 2, the site QVA, and the unpaid debit bills
// of 2012 as generated kept aside, so that every round can put them back.
bool prepare(Database &db)
{
    if (!db.tableExists(u"bench_bank_bills"_s)
        && !db.exec(u"CREATE TABLE bench_bank_bills AS SELECT id, cnje, zje, jkrq FROM cb "
                    u"WHERE jffs = '3' AND yjbz = '0' AND cyear = 2012"_s))
        return false;
    return db.exec(u"UPDATE jmda SET yhbh = :b WHERE jffs = '3' AND yhbh <> :b"_s, {{u"b"_s, kBank}})
        && db.exec(u"UPDATE dkyh SET filetype = '.txt' WHERE yhbh = :b"_s, {{u"b"_s, kBank}})
        && db.exec(u"UPDATE syscs1 SET name = 'QVA' WHERE bh = 'DW'"_s);
}

// The bills and the lock as before the round, the bare stage gone (the window's last stage stays, for its
// 读入数据 to empty); then the stage's statistics are made afresh.
bool restore(Database &db)
{
    if (!db.begin())
        return false;
    if (!db.exec(u"UPDATE cb SET yjbz = '0', jkrq = k.jkrq, cnje = k.cnje, zje = k.zje "
                 u"FROM bench_bank_bills k WHERE cb.id = k.id"_s)
        || !db.exec(u"UPDATE dkyh SET lock = 0 WHERE yhbh = :b"_s, {{u"b"_s, kBank}})
        || !db.exec(u"DELETE FROM tmpyhin WHERE wsid = 'bare'"_s)) {
        db.rollback();
        return false;
    }
    return db.commit() && db.exec(u"ANALYZE tmpyhin"_s);
}

struct Measured
{
    double time = 0, gap = 0;
};

// Runs `click` while a 10 ms timer ticks on the interface thread: the time and the longest gap.
Measured measureClick(const std::function<void()> &click)
{
    Measured m;
    m.time = bench::timedWithTicks(click, &m.gap);
    return m;
}

struct Round
{
    Measured list, exportFile, reading, posting;
    double exportBare = 0, readingBare = 0, postingBare = 0;
    int bills = 0;
};

struct Windows
{
    Tyhdkoutfrm *out = nullptr;
    Tyhdkinfrm *in = nullptr;
    QString lastMessage;
};

bool expect(const Windows &w, const QString &message)
{
    if (w.lastMessage == message)
        return true;
    std::printf("expected \"%s\", got \"%s\"\n", qUtf8Printable(message), qUtf8Printable(w.lastMessage));
    return false;
}

// The bank's answer to a collection list: every bill debited in full.
QByteArray answerOf(const QList<BankBill> &bills)
{
    QByteArray answer;
    for (const BankBill &b : bills)
        answer += toGbk(u"%1|%2|%3|%4|%5|%6|20130310||0000|\r\n"_s.arg(
            b.code.trimmed(), b.cbrq.date().toString(u"yyyy-MM-dd"_s), b.yhzh, b.kfmc, b.pwje.toShortestString(),
            (b.zje - b.pwje).toShortestString()));
    return answer;
}

bool throughWindows(Database &db, Windows &w, const QString &folder, Round *r)
{
    // 生成数据 and 输出数据
    w.out->cmd_canel->click();
    w.out->yhbh->setKeyValue(kBank);
    w.out->cyear1->setValue(2012);
    w.out->cmonth1->setCurrentText(u"01"_s);
    w.out->cyear2->setValue(2012);
    w.out->cMonth2->setCurrentText(u"12"_s);
    w.out->rq->setDate(QDate(2013, 3, 1));
    w.out->chk_cnj->setChecked(true);
    r->list = measureClick([&] { w.out->cmd_getdata->click(); });
    if (!expect(w, u"数据生成完毕！"_s))
        return false;
    r->bills = int(w.out->bills().size());
    w.out->L_path->setText(folder);
    w.out->filename->setText(u"DATAIN"_s);
    r->exportFile = measureClick([&] { w.out->cmd_outdata->click(); });
    if (!expect(w, u"资料输出完毕！"_s))
        return false;

    // The bank's answer (not timed).
    const QString resultPath = folder + u"/result.txt"_s;
    QFile f(resultPath);
    const QByteArray answer = answerOf(w.out->bills());
    if (!f.open(QIODevice::WriteOnly) || f.write(answer) != answer.size())
        return false;
    f.close();

    // 读入数据 and 数据上传
    w.in->filename->setText(resultPath);
    w.in->yhbh->setKeyValue(kBank);
    r->reading = measureClick([&] { w.in->cmd_getdata->click(); });
    if (!expect(w, u"数据读入完毕！"_s))
        return false;
    if (w.in->tmp()->recordCount() != r->bills) {
        std::printf("staged %d of %d bills\n", w.in->tmp()->recordCount(), r->bills);
        return false;
    }
    r->posting = measureClick([&] { w.in->cmd_outdata->click(); });
    if (!expect(w, u"数据上传完毕！"_s))
        return false;
    const int paid = db.scalar(u"SELECT COUNT(*) FROM cb WHERE yjbz = '1' AND jkrq = :d"_s, {{u"d"_s, kPosted}}).toInt();
    if (paid != r->bills) {
        std::printf("paid %d of %d bills\n", paid, r->bills);
        return false;
    }
    return true;
}

// The export's statements and file, bare: the list read value by value, the fees stored row by row and
// the lines written, in one transaction committed as the export commits (the next restore undoes it).
bool bareExport(Database &db, const QString &folder, Round *r)
{
    if (!db.begin())
        return false;
    QElapsedTimer clock;
    clock.start();
    QSqlQuery q = db.newQuery();
    q.setForwardOnly(true);
    q.prepare(u"SELECT cb.id, cb.code, j.yhzh, j.kfmc, cb.zje, cb.cbrq, cb.bs, cb.zbxh, cb.hm, cb.sfje, cb.pwje, "
              u"cb.wwf, cb.qt1, cb.cnje, cb.cnjts, cb.cyear, cb.cmonth, cb.cnj, cb.wwflb, cb.wwfdj "
              u"FROM jmda j JOIN cb ON cb.code = j.code WHERE j.yhbh = :yhbh AND TRIM(COALESCE(j.yhzh, '')) <> '' "
              u"AND cb.yjbz = '0' AND cb.jffs = '3' AND cb.cyear * 100 + cb.cmonth >= 201201 "
              u"AND cb.cyear * 100 + cb.cmonth <= 201212 ORDER BY cb.code, cb.cbrq, cb.id"_s);
    db.bind(q, {{u"yhbh"_s, kBank}});
    if (!q.exec()) {
        db.rollback();
        return false;
    }
    std::vector<std::pair<qint64, QVariant>> fees;
    QByteArray lines;
    const int columns = q.record().count();
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < columns; ++i)
            values << q.value(i).toString();
        lines += values.mid(1, 5).join(u'|').toUtf8() + "|\r\n";
        fees.emplace_back(q.value(0).toLongLong(), q.value(4));
    }
    QFile out(folder + u"/bare.txt"_s);
    if (!out.open(QIODevice::WriteOnly) || out.write(lines) != lines.size()) {
        db.rollback();
        return false;
    }
    out.close();
    QSqlQuery up = db.newQuery();
    up.prepare(u"UPDATE cb SET cnje = :c, zje = :z WHERE id = :id"_s);
    for (const auto &[id, zje] : fees) {
        db.bind(up, {{u"c"_s, 0}, {u"z"_s, zje}, {u"id"_s, id}});
        if (!up.exec()) {
            db.rollback();
            return false;
        }
    }
    const bool ok = db.exec(u"UPDATE dkyh SET lock = 1 WHERE yhbh = :b"_s, {{u"b"_s, kBank}});
    if (!ok) {
        db.rollback();
        return false;
    }
    const bool committed = db.commit();
    r->exportBare = ms(clock);
    return committed && int(fees.size()) == r->bills;
}

// The reading bare: the result file read line by line and staged row by row in one transaction,
// committed as the staging commits.
bool bareReading(Database &db, const QString &folder, Round *r)
{
    if (!db.begin())
        return false;
    QElapsedTimer clock;
    clock.start();
    QFile in(folder + u"/result.txt"_s);
    if (!in.open(QIODevice::ReadOnly)) {
        db.rollback();
        return false;
    }
    QSqlQuery ins = db.newQuery();
    ins.prepare(u"INSERT INTO tmpyhin (wsid, code, cbrq, yhbh, yhzh, kfmc, ykje, skje, jkrq, yybh, bj) "
                u"VALUES ('bare', :c, :d, :b, :z, :k, :s, :s, :j, :y, 0)"_s);
    int lines = 0;
    bool ok = true;
    while (ok && !in.atEnd()) {
        const QStringList f = fromGbk(in.readLine()).split(u'|');
        if (f.size() < 9)
            continue;
        ++lines;
        db.bind(ins, {{u"c"_s, f[0]},
                      {u"d"_s, QDateTime(QDate::fromString(f[1], u"yyyy-MM-dd"_s), QTime(0, 0))},
                      {u"b"_s, kBank},
                      {u"z"_s, f[2]},
                      {u"k"_s, f[3]},
                      {u"s"_s, QVariant::fromValue(*Money::parse(f[4]) + *Money::parse(f[5]))},
                      {u"j"_s, kPosted},
                      {u"y"_s, f[8]}});
        ok = ins.exec();
    }
    if (!ok) {
        db.rollback();
        return false;
    }
    const bool committed = db.commit();
    r->readingBare = ms(clock);
    return committed && lines == r->bills;
}

// The posting bare: on a stage as the window leaves it (staged and analysed, not timed), the
// set-based statements that match, pay and unlock, in one transaction committed as the posting commits
// (the next restore undoes it).
bool barePosting(Database &db, const QString &folder, Round *r)
{
    BankImportService service(&db, u"bare"_s);
    ResultReading reading;
    QString error;
    if (!service.readAndStage(BankSite::QVA, false, folder + u"/result.txt"_s, kBank, &reading, &error)) {
        std::printf("bare stage: %s\n", qUtf8Printable(error));
        return false;
    }
    const Dialect &d = db.dialect();
    const QVariantMap ws{{u"w"_s, u"bare"_s}};
    if (!db.begin())
        return false;
    QElapsedTimer clock;
    clock.start();
    QSqlQuery pay = db.newQuery();
    int paid = -1;
    const bool ok =
        db.exec(u"UPDATE tmpyhin SET bj = 1, cb_id = m.id FROM (SELECT t.id AS tid, MIN(cb.id) AS id FROM tmpyhin t "
                u"JOIN cb ON cb.code = TRIM(t.code) AND cb.yjbz = '0' AND cb.jffs = '3' "
                u"JOIN jmda j ON j.code = cb.code AND j.yhbh = t.yhbh "
                u"WHERE t.wsid = :w AND SUBSTR(%1, 1, 10) = SUBSTR(%2, 1, 10) GROUP BY t.id HAVING COUNT(*) = 1) m "
                u"WHERE tmpyhin.id = m.tid"_s.arg(d.castToText(u"cb.cbrq"_s), d.castToText(u"t.cbrq"_s)),
                ws)
        && db.exec(u"UPDATE cb SET yjbz = '1', jkrq = p.jkrq FROM (SELECT cb_id, MAX(jkrq) AS jkrq FROM tmpyhin "
                   u"WHERE wsid = :w AND bj = 1 AND skje <> 0 AND cb_id IS NOT NULL GROUP BY cb_id) p "
                   u"WHERE cb.id = p.cb_id AND cb.yjbz = '0'"_s,
                   ws, &pay)
        // SQLite answers the rows of the connection's last statement: read before the unlock.
        && (paid = pay.numRowsAffected(), true)
        && db.exec(u"UPDATE dkyh SET lock = 0 WHERE yhbh = :b"_s, {{u"b"_s, kBank}});
    const bool committed = ok && db.commit();
    if (!ok)
        db.rollback();
    r->postingBare = ms(clock);
    service.clearStage(&error);
    if (!committed || paid != r->bills) {
        std::printf("bare posting paid %d of %d: %s\n", paid, r->bills, qUtf8Printable(db.error().text));
        return false;
    }
    return true;
}

double best(const std::vector<Round> &rounds, double Round::*m)
{
    double b = rounds.front().*m;
    for (const Round &r : rounds)
        b = std::min(b, r.*m);
    return b;
}

double best(const std::vector<Round> &rounds, Measured Round::*m, double Measured::*v)
{
    double b = (rounds.front().*m).*v;
    for (const Round &r : rounds)
        b = std::min(b, (r.*m).*v);
    return b;
}

double worst(const std::vector<Round> &rounds, Measured Round::*m, double Measured::*v)
{
    double b = 0;
    for (const Round &r : rounds)
        b = std::max(b, (r.*m).*v);
    return b;
}

bool run(const char *label, Database &db, int customers, int rounds)
{
    std::printf("\n== %s, %d customers\n", label, customers);
    if (!bench::ensureOffice(db, bench::officeOptions(customers)) || !prepare(db)) {
        std::printf("preparing: %s\n", qUtf8Printable(db.error().text));
        return false;
    }
    Database::setCurrent(&db);
    Tdataform dm(&db);
    setDataform(&dm);
    bench::grantEveryRight();
    Windows w;
    const MessageHook previous = setMessageHook([&w](const MessageRequest &m) {
        w.lastMessage = m.detail.isEmpty() ? m.text : m.text + u" / "_s + m.detail;
        return QMessageBox::Ok;
    });
    w.out = CreateForm<Tyhdkoutfrm>();
    w.in = CreateForm<Tyhdkinfrm>();
    for (QWidget *window : {static_cast<QWidget *>(w.out), static_cast<QWidget *>(w.in)}) {
        window->resize(1280, 760);
        window->show();
    }
    QApplication::processEvents();

    QTemporaryDir dir;
    std::vector<Round> done;
    bool ok = true;
    for (int i = 0; ok && i < rounds; ++i) {
        Round r;
        ok = restore(db) && throughWindows(db, w, dir.path(), &r) && restore(db) && bareExport(db, dir.path(), &r)
            && bareReading(db, dir.path(), &r) && barePosting(db, dir.path(), &r);
        if (!ok)
            break;
        std::printf("round %d: %d bills; 生成数据 %.0f ms (gap %.0f), 输出数据 %.0f ms (gap %.0f), 读入数据 %.0f ms "
                    "(gap %.0f), 数据上传 %.0f ms (gap %.0f); bare: export %.0f, reading %.0f, posting %.0f ms\n",
                    i + 1, r.bills, r.list.time, r.list.gap, r.exportFile.time, r.exportFile.gap, r.reading.time,
                    r.reading.gap, r.posting.time, r.posting.gap, r.exportBare, r.readingBare, r.postingBare);
        done.push_back(r);
    }
    if (!ok)
        std::printf("round failed: %s\n", qUtf8Printable(db.error().text));
    restore(db);
    delete w.in;
    delete w.out;
    setMessageHook(previous);
    setDataform(nullptr);
    if (!ok)
        return false;

    const double ew = best(done, &Round::list, &Measured::time) + best(done, &Round::exportFile, &Measured::time);
    const double eb = best(done, &Round::exportBare);
    const double rw = best(done, &Round::reading, &Measured::time), rb = best(done, &Round::readingBare);
    const double pw = best(done, &Round::posting, &Measured::time), pb = best(done, &Round::postingBare);
    auto worstTime = [&](Measured Round::*m) { return worst(done, m, &Measured::time); };
    auto worstGap = [&](Measured Round::*m) { return worst(done, m, &Measured::gap); };
    std::printf("best of %d rounds (worst round in brackets); longest gap between interface ticks of any round\n",
                rounds);
    std::printf("生成数据 + 输出数据: %7.0f ms (%7.0f)  bare select + updates + lines: %7.0f ms  ratio %.2f  gaps %.0f / %.0f ms\n",
                ew, worstTime(&Round::list) + worstTime(&Round::exportFile), eb, ew / eb, worstGap(&Round::list),
                worstGap(&Round::exportFile));
    std::printf("读入数据:            %7.0f ms (%7.0f)  bare lines + inserts:          %7.0f ms  ratio %.2f  gap %.0f ms\n",
                rw, worstTime(&Round::reading), rb, rw / rb, worstGap(&Round::reading));
    std::printf("数据上传:            %7.0f ms (%7.0f)  bare set-based statements:     %7.0f ms  ratio %.2f (worst %.2f)  gap %.0f ms\n",
                pw, worstTime(&Round::posting), pb, pw / pb, worstTime(&Round::posting) / pb, worstGap(&Round::posting));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int customers = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    bench::registerAllTables();
    registerBankWindows();
    // An office of its own: the rounds change bills and customers' banks (and put the bills back).
    return bench::runOnKeptOffices(u"tapbill_bench_bank_%1"_s.arg(customers),
                                   [&](Database &db) { return run(bench::dialectName(db), db, customers, rounds); });
}
