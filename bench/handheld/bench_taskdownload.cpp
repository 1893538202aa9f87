// A handheld reading task of 5,000 customers over the generated office (tools/gendata, 200,000
// customers): the task rows built by N_getcbzl2 (by customer numbers) and written into the exchange
// table from its template, against a bare loop writing the same records into a copy of the template
// with shapelib's own attribute calls, in the same run. Prints the best of the rounds and the ratios.
// SQLite always, PostgreSQL when TAPBILL_TEST_PG names a server. The office is kept between runs.
//
//   bench_taskdownload [customers] [task size]

#include "benchsupport/keptoffice.h"
#include "benchsupport/office.h"

#include "platform/data/procedure_registry.h"
#include "platform/dbase/dbftable.h"
#include "platform/text/gbk.h"
#include "reading/handheld/rules/exchange_rules.h"
#include "reading/handheld/taskfile_service.h"

#include <QCoreApplication>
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
    const double b = best(bareMs), w = best(writeMs), q = best(buildMs);
    std::printf("best of %d rounds; %d task rows\n", kRounds, rows);
    std::printf("bare shapelib loop:             %7.1f ms\n", b);
    std::printf("task file written whole:        %7.1f ms   ratio %.2f\n", w, w / b);
    std::printf("task rows built (N_getcbzl2):   %7.1f ms\n", q);
    std::printf("built and written:              %7.1f ms   ratio %.2f\n", q + w, (q + w) / b);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int customers = argc > 1 ? std::max(1000, atoi(argv[1])) : 200000;
    const int size = argc > 2 ? std::max(1, atoi(argv[2])) : 5000;
    bench::registerAllTables();
    return bench::runOnKeptOffices(u"tapbill_bench_office_%1"_s.arg(customers),
                                   [&](Database &db) { return run(bench::dialectName(db), db, customers, size); });
}
