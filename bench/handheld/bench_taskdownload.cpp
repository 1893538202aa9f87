// A handheld reading task of 20,000 customers over the generated office (tools/gendata, 200,000
// customers): the task rows built by N_getcbzl2 (by customer numbers) and written into the exchange
// table from its template, against a bare loop writing the same records into a copy of the template
// with shapelib's own attribute calls, in the same run; and the download window's 数据发送到抄表机
// (the task file written off the interface thread behind the busy window, then sent to a folder
// terminal), with the longest the interface thread went without answering a 10 ms timer meanwhile.
// Prints the best of the rounds and the ratios. SQLite always, PostgreSQL when TAPBILL_TEST_PG names a
// server. The office is kept between runs.
//
//   bench_taskdownload [customers] [task size]

#include "benchsupport/everyright.h"
#include "benchsupport/interfacegap.h"
#include "benchsupport/keptoffice.h"
#include "benchsupport/office.h"

#include "core/datamodule/datamodule.h"
#include "core/login/session_start.h"
#include "core/windows/windowregistry.h"
#include "platform/data/procedure_registry.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"
#include "platform/dbase/dbftable.h"
#include "platform/text/gbk.h"
#include "reading/handheld/rules/exchange_rules.h"
#include "reading/handheld/taskdownload.h"
#include "reading/handheld/taskfile_service.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <shapefil.h>

#include <algorithm>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 3;

double best(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

QList<QVariantMap> taskRecords(const ProcResult &r)
{
    QList<QVariantMap> records;
    records.reserve(r.rows.size());
    for (const QVariantList &row : r.rows) {
        QVariantMap values;
        for (int i = 0; i < r.columns.size(); ++i)
            values.insert(r.columns.at(i), row.at(i));
        records.append(ordinaryTaskRecord(values, u"01"_s));
    }
    return records;
}

// The same records through shapelib's attribute calls, text converted to GBK and cut as the layer does.
double bareWrite(const QString &templatePath, const QString &path, const QList<QVariantMap> &records)
{
    QElapsedTimer t;
    t.start();
    QFile::remove(path);
    if (!QFile::copy(templatePath, path))
        return -1;
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    DBFHandle h = DBFOpen(QFile::encodeName(path).constData(), "rb+");
    if (!h)
        return -1;
    const QList<DbfField> fields = exchangeFields(ExchangeKind::Ordinary);
    int row = DBFGetRecordCount(h);
    for (const QVariantMap &r : records) {
        for (int f = 0; f < fields.size(); ++f) {
            const DbfField &field = fields.at(f);
            const QVariant v = r.value(field.name);
            if (!v.isValid() || v.isNull()) {
                DBFWriteNULLAttribute(h, row, f);
            } else if (field.type == 'C') {
                DBFWriteStringAttribute(h, row, f, gbkCut(toGbk(v.toString()), field.width).constData());
            } else {
                DBFWriteDoubleAttribute(h, row, f, v.toDouble());
            }
        }
        ++row;
    }
    DBFClose(h);
    return t.nsecsElapsed() / 1e6;
}

// The download window's send of the task it built, timed, with the longest gap between the ticks of
// a 10 ms timer on the interface thread meanwhile; -1 when it failed.
double windowSend(Database &db, const QString &first, const QString &last, int rounds, double *longestGap,
                  int *records)
{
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
    QDir().mkpath(program.filePath(u"cbdata"_s));
    double result = -1;
    if (DbfTable::create(program.filePath(u"cbdata/cbtmp.dbf"_s), exchangeFields(ExchangeKind::Ordinary))) {
        std::unique_ptr<Tcboutfrm> w(CreateForm<Tcboutfrm>());
        w->resize(1180, 720);
        w->show();
        QApplication::processEvents();
        w->RD_code->click();
        w->code1->setText(first);
        w->code2->setText(last);
        w->cby->setKeyValue(u"01"_s);
        w->cmd_runClick();
        *records = w->Tjmda->isActive() ? w->Tjmda->recordCount() : 0;
        std::vector<double> sendMs;
        *longestGap = 0;
        for (int round = 0; round < rounds && shown.isEmpty(); ++round) {
            double gap = 0;
            sendMs.push_back(bench::timedWithTicks([&] { w->cmd_sendClick(); }, &gap));
            *longestGap = std::max(*longestGap, gap);
        }
        // The terminal holds the task: the transfer answered 通信成功 and nothing else was said.
        if (shown.isEmpty() && QFile::exists(program.filePath(u"handheld/COM1/cbdata.dbf"_s)))
            result = best(sendMs);
        else
            std::printf("the window's send: %s\n", qUtf8Printable(shown.join(u" | "_s)));
    }
    setMessageHook({});
    setRightsLookup({});
    setDataform(nullptr);
    return result;
}

bool run(const char *label, Database &db, int customers, int size)
{
    std::printf("\n== %s, %d customers, a task of %d\n", label, customers, size);
    if (!bench::ensureOffice(db, bench::officeOptions(customers)))
        return false;
    const QString first = db.scalar(u"SELECT MIN(code) FROM jmda WHERE xhbz = 0"_s).toString();
    const QString last = db.scalar(u"SELECT code FROM jmda WHERE xhbz = 0 AND COALESCE(sbztbh, '') <> '05' "
                                   "ORDER BY code LIMIT 1 OFFSET :n"_s,
                                   {{u"n"_s, size - 1}})
                             .toString();
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(u"cbtmp.dbf"_s);
    if (!DbfTable::create(templatePath, exchangeFields(ExchangeKind::Ordinary)))
        return false;
    const QString taskPath = dir.filePath(u"cbdata.dbf"_s);
    const QString barePath = dir.filePath(u"bare.dbf"_s);
    const ProcParams params({{u"cbch1"_s, first}, {u"cbch2"_s, last}, {u"year"_s, 2012}, {u"month"_s, 12},
                             {u"lb"_s, 2}, {u"pxlb"_s, 1}});

    std::vector<double> buildMs, writeMs, bareMs;
    int rows = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        ProcResult result;
        if (!ProcedureRegistry::instance().call(db, u"N_getcbzl2"_s, params, &result)) {
            std::printf("N_getcbzl2 failed: %s\n", qUtf8Printable(db.error().text));
            return false;
        }
        const QList<QVariantMap> records = taskRecords(result);
        buildMs.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        const TaskFileResult written = writeTaskFile(templatePath, taskPath, records);
        if (written.outcome != TaskFileOutcome::Written) {
            std::printf("writing failed: %s\n", qUtf8Printable(written.detail));
            return false;
        }
        writeMs.push_back(t.nsecsElapsed() / 1e6);
        bareMs.push_back(bareWrite(templatePath, barePath, records));
        if (bareMs.back() < 0)
            return false;
        rows = int(records.size());
    }
    double gap = 0;
    int shownRows = 0;
    const double send = windowSend(db, first, last, kRounds, &gap, &shownRows);
    if (send < 0)
        return false;
    const double b = best(bareMs), w = best(writeMs), q = best(buildMs);
    std::printf("best of %d rounds; %d task rows (%d in the window)\n", kRounds, rows, shownRows);
    std::printf("bare shapelib loop:             %7.1f ms\n", b);
    std::printf("task file written whole:        %7.1f ms   ratio %.2f\n", w, w / b);
    std::printf("task rows built (N_getcbzl2):   %7.1f ms\n", q);
    std::printf("built and written:              %7.1f ms   ratio %.2f\n", q + w, (q + w) / b);
    std::printf("the window's send (file and folder terminal): %7.1f ms   ratio %.2f\n", send, send / b);
    std::printf("interface thread, longest gap between 10 ms ticks while sending: %.0f ms\n", gap);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int customers = argc > 1 ? std::max(1000, atoi(argv[1])) : 200000;
    const int size = argc > 2 ? std::max(1, atoi(argv[2])) : 20000;
    bench::registerAllTables();
    return bench::runOnKeptOffices(u"tapbill_bench_office_%1"_s.arg(customers),
                                   [&](Database &db) { return run(bench::dialectName(db), db, customers, size); });
}
