// The handheld result upload over the generated office (tools/gendata, 200,000 customers): the readings
// of 40 reading books (20,000 customers), read on the terminal about as a reader does (most read, one
// in ten with a meter change, a few not read, a few impossible roll-overs), in the month generated for
// them. Measured, best of the rounds, on both databases:
//   - the bare set-based statements that do the same writing (the staged rows inserted a few hundred to
//     a statement through one prepared INSERT with values bound by position, completed from the archive
//     by one UPDATE; the generated rows filled by one UPDATE
//     ... FROM, the meter changes by one INSERT ... SELECT, the archive by one UPDATE ... FROM, the
//     staged rows emptied), without the program's decisions;
//   - the same bare statements committed as the window's upload commits them (the staging in one
//     transaction, the carrying in another), on a month kept like the window's: what the database takes
//     to make the writing last (on SQLite the write-ahead log played into the file) counts in both;
//   - the program's staging (stageReadings) and carrying (N_readhd) alone, and the whole upload as the
//     window runs it (数据上传服务器, on the worker connection behind the busy window);
//   - how long the interface thread went without answering a 10 ms timer while the window fetched the
//     terminal's file (取抄表机数据), while the operator went through the categories (分类查询) over the
//     fetched records, and while it uploaded.
// The program alone and the first bare statements run inside transactions that are rolled back; the
// window's upload and the committed bare statements commit, so everything runs on a copy of the kept
// office made for the run (a file copy on SQLite, a template copy on PostgreSQL), each round in a month
// of its own.
//
//   bench_upload [customers] [books]

#include "benchsupport/everyright.h"
#include "benchsupport/baretiming.h"
#include "benchsupport/interfacegap.h"
#include "benchsupport/keptoffice.h"
#include "benchsupport/office.h"
#include "benchsupport/sqlitefile.h"

#include "core/datamodule/datamodule.h"
#include "core/login/session_start.h"
#include "core/windows/windowregistry.h"
#include "platform/data/procedure_registry.h"
#include "platform/dbase/dbftable.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"
#include "reading/entry/readingentry.h"
#include "reading/handheld/handheld_procedures.h"
#include "reading/handheld/rules/exchange_rules.h"
#include "reading/handheld/taskfile_service.h"
#include "reading/upload/resultupload.h"
#include "reading/upload/upload_service.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 3;
// Months no generated office holds: the window's upload in 2031, the program alone in 2032, the bare
// statements in 2033 (rolled back) and 2034 (committed), month `round + 1` each.
constexpr int kWindowYear = 2031;
constexpr int kAloneYear = 2032;
constexpr int kBareYear = 2033;
constexpr int kCommittedBareYear = 2034;

double worst(const std::vector<double> &v)
{
    return *std::max_element(v.begin(), v.end());
}

bool generateMonth(Database &db, int year, int month)
{
    if (ProcedureRegistry::instance().call(db, u"crea_cb"_s,
                                           ProcParams({{u"Mcbrq"_s, QDate(year, month, 1)},
                                                       {u"cyear"_s, year},
                                                       {u"cmonth"_s, month},
                                                       {u"jbr"_s, u"bench"_s}}))) {
        // The office uploads days after the month was made, when the server has counted its rows: without
        // that, PostgreSQL takes the new month for empty and walks it per staged row in the bare statements.
        if (db.kind() == Database::Kind::PostgreSQL && !db.exec(u"ANALYZE cb"_s)) {
            std::printf("ANALYZE cb: %s\n", qUtf8Printable(db.error().text));
            return false;
        }
        return true;
    }
    std::printf("crea_cb: %s\n", qUtf8Printable(db.error().text));
    return false;
}

// The task of the books as the download makes it, read on the terminal: the records of the exchange
// file.
bool readTask(Database &db, const QStringList &books, QList<QVariantMap> *records)
{
    QString error;
    if (!selectTaskBooks(db, books, u"00:00:00"_s, &error)) {
        std::printf("books: %s\n", qUtf8Printable(error));
        return false;
    }
    ProcResult task;
    if (!ProcedureRegistry::instance().call(db, u"N_getcbzl2"_s,
                                            ProcParams({{u"cbch1"_s, books.first()}, {u"cbch2"_s, books.last()},
                                                        {u"year"_s, 2012}, {u"month"_s, 12}, {u"lb"_s, 1},
                                                        {u"pxlb"_s, 1}}),
                                            &task)) {
        std::printf("N_getcbzl2: %s\n", qUtf8Printable(db.error().text));
        return false;
    }
    ProcedureRegistry::instance().call(db, u"N_dcbsele"_s, {});
    records->clear();
    int i = 0;
    for (const QVariantList &row : std::as_const(task.rows)) {
        QVariantMap values;
        for (int c = 0; c < task.columns.size(); ++c)
            values.insert(task.columns.at(c), row.at(c));
        QVariantMap r = ordinaryTaskRecord(values, u"01"_s);
        if (r.value(u"POST_FLAG"_s).toString().trimmed().isEmpty()) {
            const qint64 previous = r.value(u"SYXZDS"_s).toLongLong();
            const qint64 last = std::max<qint64>(1, r.value(u"SYXD"_s).toLongLong());
            if (i % 20 == 13) {
                // not read
            } else if (i % 50 == 7) {
                r.insert(u"POST_FLAG"_s, PostFlag::Read);
                r.insert(u"BYXZDS"_s, std::max<qint64>(0, previous - 1)); // past the dial: by hand
            } else if (i % 10 == 9) {
                r.insert(u"POST_FLAG"_s, PostFlag::MeterChanged);
                r.insert(u"BYXZDS"_s, previous + std::max<qint64>(1, last / 2));
            } else {
                r.insert(u"POST_FLAG"_s, PostFlag::Read);
                r.insert(u"BYXZDS"_s, previous + last);
            }
        }
        records->append(r);
        ++i;
    }
    return true;
}

// The records as the fetch shows them, for the program's staging and carrying alone.
bool fetchedRecords(const QString &path, QStringList *fields, QList<QVariantList> *records)
{
    FetchedTable fetched;
    QString error;
    if (!markFetchedTable(path, &fetched, &error)) {
        std::printf("marking: %s\n", qUtf8Printable(error));
        return false;
    }
    *fields = fetched.rows.columns;
    *records = fetched.rows.rows;
    return true;
}

// The staging rows of the read records, for `year` and `month`.
QList<QVariantMap> stagingRows(const QStringList &fields, const QList<QVariantList> &records, int year, int month)
{
    const StagingContext context{year, month, QDate(year, month, 20).startOfDay(), QString(), u"01"_s, u"bench"_s};
    QList<QVariantMap> rows;
    for (const QVariantList &values : records) {
        QVariantMap record;
        for (int f = 0; f < fields.size(); ++f)
            record.insert(fields.at(f), values.at(f));
        FetchedReading r;
        r.flag = record.value(u"POST_FLAG"_s).toString().trimmed();
        r.syxzds = Money::fromVariant(record.value(u"SYXZDS"_s)).raw() / Money::Scale;
        r.byxzds = Money::fromVariant(record.value(u"BYXZDS"_s)).raw() / Money::Scale;
        r.kdjxz = Money::fromVariant(record.value(u"KDJXZ"_s)).raw() / Money::Scale;
        if (stagingRefusal(r) == StagingRefusal::None)
            rows.append(stagedRow(record, context));
    }
    return rows;
}

// The same writing by bare set-based statements: staging (milliseconds into `staging`) and carrying.
// `commits`: each in a transaction of its own, committed within its time, as the window's upload commits.
bool bareStatements(Database &db, const QList<QVariantMap> &rows, double *staging, double *carrying,
                    bool commits = false)
{
    const QVariantMap ws{{u"wsid"_s, workstationKey(db)}};
    QStringList columns;
    for (const QVariantMap &row : rows)
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            if (!columns.contains(it.key()))
                columns.append(it.key());
    QElapsedTimer t;
    t.start();
    if ((commits && !db.begin()) || !db.exec(u"DELETE FROM cbtmp WHERE wsid = :wsid"_s, ws))
        return false;
    // One INSERT prepared for each batch size, its values bound by position: binding thousands of named
    // values per statement costs Qt more than the database takes to insert the rows.
    const qsizetype perInsert = 4000 / (columns.size() + 1);
    QSqlQuery insert = db.newQuery();
    qsizetype prepared = 0;
    for (qsizetype from = 0; from < rows.size(); from += perInsert) {
        const qsizetype count = std::min<qsizetype>(rows.size() - from, perInsert);
        if (count != prepared) {
            QStringList tuples;
            const QString tuple = u"(?, "_s + QStringList(columns.size(), u"?"_s).join(u", "_s) + u", 1, 0, 'C')"_s;
            for (qsizetype i = 0; i < count; ++i)
                tuples.append(tuple);
            insert = db.newQuery();
            if (!insert.prepare(u"INSERT INTO cbtmp (wsid, "_s + columns.join(u", "_s)
                                + u", cbbz, autoc, inputfs) VALUES "_s + tuples.join(u", "_s))) {
                db.setError(insert.lastError());
                return false;
            }
            prepared = count;
        }
        int position = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            insert.bindValue(position++, db.toDb(ws.value(u"wsid"_s)));
            for (const QString &column : columns)
                insert.bindValue(position++, db.toDb(rows.at(i).value(column)));
        }
        if (!insert.exec()) {
            db.setError(insert.lastError());
            return false;
        }
    }
    insert.finish();
    if (!db.exec(u"UPDATE cbtmp SET jtbj = COALESCE(b.jtbz, 0), jtbh = b.jtbh, rs = b.jtysrl, sbztbh = b.sbztbh, "
                 "qhbh = b.qhbh, zbbh = b.zbbh, cbch = b.cbch FROM jmda b WHERE b.code = cbtmp.code "
                 "AND cbtmp.wsid = :wsid"_s,
                 ws)
        || (commits && !db.commit()))
        return false;
    *staging = t.nsecsElapsed() / 1e6;
    t.restart();
    if (commits && !db.begin())
        return false;
    QStringList assignments;
    for (const QString &c : columns)
        assignments.append(c + u" = t."_s + c);
    assignments << u"jtbj = t.jtbj"_s << u"jtbh = t.jtbh"_s << u"rs = t.rs"_s << u"pwje = t.sfje"_s
                << u"zje = t.sfje"_s << u"yjbz = '0'"_s << u"cbbz = 1"_s << u"inputfs = 'C'"_s;
    const bool ok = db.exec(u"UPDATE cb SET "_s + assignments.join(u", "_s)
                                + u" FROM cbtmp t WHERE cb.code = t.code AND cb.cyear = t.cyear AND cb.cmonth = "
                                  "t.cmonth AND cb.autoc = 1 AND cb.cbbz = 0 AND t.wsid = :wsid"_s,
                            ws)
        && db.exec(u"INSERT INTO hbjl (code, hbrq, zbrq, cby, shbj, auto, dj, xyqx) SELECT t.code, t.cbrq, t.cbrq, "
                   "t.cby, 0, 1, 0, 0 FROM cbtmp t WHERE t.wsid = :wsid AND t.zt = :changed ORDER BY t.id"_s,
                   {{u"wsid"_s, ws.value(u"wsid"_s)}, {u"changed"_s, ReadingNote::MeterChanged}})
        && db.exec(u"UPDATE jmda SET rysl = CAST(t.sysl AS BIGINT) / 30, syxzds = t.syxzds, byxzds = t.byxzds, "
                   "syxd = t.sysl, cbrq = t.cbrq, cyear = t.cyear, cmonth = t.cmonth FROM cbtmp t "
                   "WHERE jmda.code = t.code AND t.wsid = :wsid"_s,
                   ws)
        && db.exec(u"DELETE FROM cbtmp WHERE wsid = :wsid"_s, ws) && (!commits || db.commit());
    *carrying = t.nsecsElapsed() / 1e6;
    return ok;
}

bool run(const char *label, Database &db, int customers, int bookCount)
{
    std::printf("\n== %s, %d customers, %d books\n", label, customers, bookCount);
    Database::setCurrent(&db);
    Tdataform module(&db);
    setDataform(&module);
    bench::grantEveryRight();
    StartSession(u"bench"_s, u"测试员"_s, Money());
    QStringList shown;
    setMessageHook([&shown](const MessageRequest &r) {
        shown.append(r.text);
        return QMessageBox::Ok;
    });
    QTemporaryDir program;
    Database::setProgramFolder(program.path());
    QDir().mkpath(program.filePath(u"handheld/COM1"_s));
    QDir().mkpath(program.filePath(u"cbdata/up"_s));
    const QString templatePath = program.filePath(u"cbdata/cbtmp.dbf"_s);
    const QString terminalFile = program.filePath(u"handheld/COM1/cbdata.dbf"_s);
    if (!DbfTable::create(templatePath, exchangeFields(ExchangeKind::Ordinary)))
        return false;

    QStringList books;
    {
        QSqlQuery q = db.newQuery();
        if (!db.exec(u"SELECT bh FROM cbjda WHERE lb = 1 ORDER BY bh"_s, {}, &q))
            return false;
        while (q.next() && books.size() < bookCount)
            books.append(q.value(0).toString());
    }

    std::unique_ptr<Tcbinfrm> w(CreateForm<Tcbinfrm>());
    w->resize(1180, 680);
    w->show();
    QApplication::processEvents();

    std::vector<double> bareStage, bareCarry, committedStage, committedCarry, aloneStage, aloneCarry, fetchMs, windowMs;
    std::vector<double> fetchGap, categoryGap, windowGap;
    int readings = 0, staged = 0, notCarried = 0;
    for (int round = 0; round < kRounds; ++round) {
        const int month = round + 1;
        // The terminal's file and the window's month (generated and kept: the window commits).
        QList<QVariantMap> records;
        if (!readTask(db, books, &records) || !generateMonth(db, kWindowYear, month))
            return false;
        const TaskFileResult file = writeTaskFile(templatePath, terminalFile, records);
        if (file.outcome != TaskFileOutcome::Written) {
            std::printf("terminal file: %s\n", qUtf8Printable(file.detail));
            return false;
        }
        readings = int(records.size());

        // Through the window: 取抄表机数据, then 数据上传服务器.
        double gap = 0;
        shown.clear();
        fetchMs.push_back(bench::timedWithTicks([&] { w->cmd_runClick(); }, &gap));
        fetchGap.push_back(gap);
        // Each category shown in turn, ending on 全部 so that the upload takes every record as before.
        double categories = 0;
        for (int category : {1, 2, 3, 4, 5, 0}) {
            bench::timedWithTicks(
                [&] {
                    w->lb->setCurrentIndex(category);
                    w->lbClick();
                },
                &gap);
            categories = std::max(categories, gap);
        }
        categoryGap.push_back(categories);
        w->cyear->setValue(kWindowYear);
        w->cmonth->setCurrentIndex(month - 1);
        w->cbrq->setDate(QDate(kWindowYear, month, 20));
        w->cby->setKeyValue(u"01"_s);
        windowMs.push_back(bench::timedWithTicks([&] { w->cmd_upClick(); }, &gap));
        windowGap.push_back(gap);
        if (shown.value(0) != u"处理数据完毕！"_s) {
            std::printf("the window's upload: %s\n", qUtf8Printable(shown.join(u" | "_s)));
            return false;
        }
        notCarried = int(w->lastLeftOut.size());
        staged = db.scalar(u"SELECT COUNT(*) FROM cb WHERE cyear = :y AND cmonth = :m AND cbbz = 1"_s,
                           {{u"y"_s, kWindowYear}, {u"m"_s, month}})
                     .toInt();

        // The program's staging and carrying alone, on this connection, rolled back.
        QStringList fields;
        QList<QVariantList> fetched;
        if (!fetchedRecords(fetchedTablePath(), &fields, &fetched))
            return false;
        if (!db.begin() || !generateMonth(db, kAloneYear, month))
            return false;
        const QList<QVariantMap> rows = stagingRows(fields, fetched, kAloneYear, month);
        QElapsedTimer t;
        t.start();
        const StagingResult s = stageReadings(db, rows, std::nullopt);
        aloneStage.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        ProcResult left;
        const bool carried = s.step == StagingStep::Staged
            && ProcedureRegistry::instance().call(db, u"N_readhd"_s, ProcParams(), &left);
        aloneCarry.push_back(t.nsecsElapsed() / 1e6);
        if (!carried) {
            std::printf("the program alone: %s %s\n", qUtf8Printable(s.detail), qUtf8Printable(db.error().text));
            db.rollback();
            return false;
        }
        db.rollback();

        // The bare statements, rolled back.
        if (!db.begin() || !generateMonth(db, kBareYear, month))
            return false;
        double stage = 0, carry = 0;
        const bool bare = bareStatements(db, stagingRows(fields, fetched, kBareYear, month), &stage, &carry);
        if (!bare)
            std::printf("bare statements: %s\n", qUtf8Printable(db.error().text));
        db.rollback();
        if (!bare)
            return false;
        bareStage.push_back(stage);
        bareCarry.push_back(carry);

        // The bare statements committed, on a month kept as the window's is. They move every customer's
        // archive, the impossible roll-overs included, and register every meter change: the archive and
        // the register are put back afterwards, so that the next round reads the terminal as before.
        if (!generateMonth(db, kCommittedBareYear, month)
            || !db.exec(u"CREATE TEMPORARY TABLE bench_archive AS SELECT code, rysl, syxzds, byxzds, syxd, cbrq, "
                        "cyear, cmonth FROM jmda"_s)) {
            std::printf("archive kept: %s\n", qUtf8Printable(db.error().text));
            return false;
        }
        const qlonglong registered = db.scalar(u"SELECT COALESCE(MAX(id), 0) FROM hbjl"_s).toLongLong();
        if (!bareStatements(db, stagingRows(fields, fetched, kCommittedBareYear, month), &stage, &carry, true)) {
            std::printf("bare statements committed: %s\n", qUtf8Printable(db.error().text));
            db.rollback();
            return false;
        }
        if (!db.exec(u"UPDATE jmda SET rysl = k.rysl, syxzds = k.syxzds, byxzds = k.byxzds, syxd = k.syxd, "
                     "cbrq = k.cbrq, cyear = k.cyear, cmonth = k.cmonth FROM bench_archive k "
                     "WHERE jmda.code = k.code AND jmda.cyear = :year"_s,
                     {{u"year"_s, kCommittedBareYear}})
            || !db.exec(u"DELETE FROM hbjl WHERE id > :id"_s, {{u"id"_s, registered}})
            || !db.exec(u"DROP TABLE bench_archive"_s)) {
            std::printf("archive put back: %s\n", qUtf8Printable(db.error().text));
            return false;
        }
        committedStage.push_back(stage);
        committedCarry.push_back(carry);
    }
    w.reset();
    setMessageHook({});
    setRightsLookup({});
    setDataform(nullptr);

    const double cs = bench::best(committedStage), cc = bench::best(committedCarry);
    const double bs = bench::best(bareStage), bc = bench::best(bareCarry), as = bench::best(aloneStage),
                 ac = bench::best(aloneCarry), wu = bench::best(windowMs), wf = bench::best(fetchMs);
    std::printf("best of %d rounds; %d records on the terminal, %d bills carried, %d listed as not taken\n", kRounds,
                readings, staged, notCarried);
    std::printf("bare set-based statements: staging %8.1f ms, carrying %8.1f ms, together %8.1f ms\n", bs, bc, bs + bc);
    std::printf("staging (stageReadings):     %8.1f ms   ratio %.2f\n", as, as / bs);
    std::printf("carrying (N_readhd):         %8.1f ms   ratio %.2f\n", ac, ac / bc);
    std::printf("staging and carrying:        %8.1f ms   ratio %.2f\n", as + ac, (as + ac) / (bs + bc));
    std::printf("bare statements committed:   staging %8.1f ms, carrying %8.1f ms, together %8.1f ms\n", cs, cc,
                cs + cc);
    std::printf("the window's upload:         %8.1f ms   ratio %.2f (worker connection, busy window), "
                "%.2f against the committed bare statements\n",
                wu, wu / (bs + bc), wu / (cs + cc));
    std::printf("the window's fetch:          %8.1f ms   (terminal copy, notes and volumes written)\n", wf);
    std::printf("interface thread, longest gap between 10 ms ticks (worst of the rounds): fetch %.0f ms, "
                "category switch %.0f ms, upload %.0f ms\n",
                worst(fetchGap), worst(categoryGap), worst(windowGap));
    return true;
}

ConnectionParams serverParams(const QString &database)
{
    ConnectionParams p;
    p.server = qEnvironmentVariable("TAPBILL_TEST_PG");
    p.user = qEnvironmentVariable("TAPBILL_TEST_PG_USER", u"postgres"_s);
    p.password = qEnvironmentVariable("TAPBILL_TEST_PG_PASSWORD");
    p.database = database;
    return p;
}

bool ensureKeptOffice(Database &db, int customers)
{
    return bench::ensureOffice(db, bench::officeOptions(customers));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int customers = argc > 1 ? std::max(1000, atoi(argv[1])) : 200000;
    const int books = argc > 2 ? std::max(1, atoi(argv[2])) : 40;
    bench::registerAllTables();
    keepLocalZoneRead();
    const QString office = u"tapbill_bench_office_%1"_s.arg(customers);
    const QString scratch = u"tapbill_bench_upload_%1"_s.arg(customers);

    // SQLite: the kept office, copied for the run (left out when TAPBILL_TEST_DIALECT=postgresql).
    if (qEnvironmentVariable("TAPBILL_TEST_DIALECT") != u"postgresql"_s) {
        const QString officeFile = u"/tmp/%1.db"_s.arg(office);
        const QString scratchFile = u"/tmp/%1.db"_s.arg(scratch);
        {
            Database db;
            ConnectionParams p;
            p.database = officeFile;
            // The office's write-ahead log played into its file: the copy is of the file alone.
            if (!db.open(p) || !ensureKeptOffice(db, customers) || !db.exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s)) {
                std::printf("SQLite: %s\n", qUtf8Printable(db.error().text));
                return 1;
            }
        }
        // A log left beside the copy by a run that was stopped would be played into the new copy.
        const auto removeScratch = [&scratchFile] { bench::removeSqliteFile(scratchFile); };
        removeScratch();
        if (!QFile::copy(officeFile, scratchFile)) {
            std::printf("SQLite: the office could not be copied to %s\n", qUtf8Printable(scratchFile));
            return 1;
        }
        bool ok = false;
        {
            Database db;
            ConnectionParams p;
            p.database = scratchFile;
            ok = db.open(p) && run("SQLite", db, customers, books);
        }
        removeScratch();
        if (!ok)
            return 1;
    }

    // PostgreSQL: the kept office, copied as a template for the run.
    if (qEnvironmentVariableIsEmpty("TAPBILL_TEST_PG")) {
        std::printf("\nPostgreSQL skipped (set TAPBILL_TEST_PG)\n");
        return 0;
    }
    if (bench::runOnPostgres(office, [&](Database &db) { return ensureKeptOffice(db, customers); },
                             bench::KeepDatabase::Yes)
        != 0)
        return 1;
    {
        Database admin;
        if (!admin.open(serverParams(u"postgres"_s)) || !admin.exec(u"DROP DATABASE IF EXISTS "_s + scratch)
            || !admin.exec(u"CREATE DATABASE "_s + scratch + u" TEMPLATE "_s + office + u" STRATEGY FILE_COPY"_s)) {
            std::printf("PostgreSQL: %s\n", qUtf8Printable(admin.error().text));
            return 1;
        }
    }
    const int code = bench::runOnPostgres(scratch, [&](Database &db) { return run("PostgreSQL", db, customers, books); },
                                          bench::KeepDatabase::Yes);
    Database admin;
    if (admin.open(serverParams(u"postgres"_s)))
        admin.exec(u"DROP DATABASE IF EXISTS "_s + scratch);
    return code;
}
