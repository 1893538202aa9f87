// One payment at the counter over the generated office (tools/gendata, 200,000 customers, the bills of
// 2012): the lookup of one customer through the counter's model (archive row, unpaid bills with their
// classes, late-fee parameters, exempt days, operator counters; late fees and sewage split computed) and
// the posting of all his periods through the posting service, receipt by receipt as the receipt dialog
// groups them, without printing. The baseline is the same work as bare QSqlQuery statements in the same
// run: the archive row, the unpaid bills, the parameter row, the exempt days, the sewage classes and the
// operator row, then per receipt one transaction with the operator's counter and each bill's guarded
// update.
//
// Two disjoint samples of customers with 1, 3 and 12 unpaid periods each: the baseline runs on one while
// the counter runs on the other, then the other way round. Prints per period count the ratio of the
// medians and the median and 95th-percentile time per payment beside it. The sample customers' bills are
// put back as they were at the end, so the kept office stays as generated.
// SQLite always, PostgreSQL when TAPBILL_TEST_PG names a server.
//
//   bench_counter [customers] [payments per period count and sample]

#include "benchsupport/office.h"
#include "benchsupport/keptoffice.h"
#include "benchsupport/postgres.h"

#include "charging/rules/receipt_group.h"
#include "charging/schema_charging.h"
#include "charging/services/counter_model.h"
#include "charging/services/receipt_posting_service.h"
#include "core/schema/schema_step.h"
#include "customers/schema_customers.h"
#include "reading/schema_reading.h"
#include "reports/schema_reports.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <map>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

const QString kOperator = u"BENCH"_s;
const QList<int> kPeriodCounts{1, 3, 12};
const QDate kToday(2013, 1, 15);
const QDate kPaid(2013, 1, 15);

// The columns of a sample customer's bills that a payment changes, to put them back afterwards.
const QString kSaved = u"yjbz, jkrq, sky, skfsbh, lsh, sf_no, wf_no, cnjts, cnje, zje, syqj, sjje, byqj, tsdm"_s;

struct Saved
{
    qint64 id;
    QVariantList values;
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5));
    return v[i];
}

// Customers paid at the counter with twelve bills of 2012 and nothing left unpaid before the sample.
QStringList pickCustomers(Database &db, int count)
{
    QSqlQuery q;
    db.exec(u"SELECT j.code FROM jmda j WHERE j.jffs = '2' AND (SELECT COUNT(*) FROM cb WHERE cb.code = j.code) = 12 "
            u"ORDER BY j.code LIMIT :n"_s,
            {{u"n"_s, count * 7}}, &q);
    QStringList all;
    while (q.next())
        all.append(q.value(0).toString());
    // Spread over the archive rather than the first numbers only.
    QStringList picked;
    for (int i = 0; i < all.size() && picked.size() < count; i += 7)
        picked.append(all[i]);
    return picked;
}

bool save(Database &db, const QStringList &codes, std::vector<Saved> &saved)
{
    for (const QString &code : codes) {
        QSqlQuery q;
        if (!db.exec(u"SELECT id, "_s + kSaved + u" FROM cb WHERE code = :c"_s, {{u"c"_s, code}}, &q))
            return false;
        while (q.next()) {
            Saved s{q.value(0).toLongLong(), {}};
            for (int i = 1; i < q.record().count(); ++i)
                s.values.append(q.value(i));
            saved.push_back(s);
        }
    }
    return true;
}

bool restore(Database &db, const std::vector<Saved> &saved)
{
    const QStringList columns = QString(kSaved).remove(u' ').split(u',');
    QStringList set;
    for (const QString &c : columns)
        set.append(c + u" = :"_s + c);
    const QString sql = u"UPDATE cb SET "_s + set.join(u", "_s) + u" WHERE id = :id"_s;
    Transaction tx(&db);
    for (const Saved &s : saved) {
        QSqlQuery q = db.newQuery();
        q.prepare(sql);
        for (int i = 0; i < columns.size(); ++i)
            q.bindValue(u':' + columns[i], s.values[i]);
        q.bindValue(u":id"_s, s.id);
        if (!q.exec()) {
            std::printf("restore failed: %s\n", qUtf8Printable(q.lastError().text()));
            return false;
        }
    }
    return tx.commit();
}

// The customer owes his latest `periods` bills; the others are paid.
bool owe(Database &db, const QString &code, int periods)
{
    return db.exec(u"UPDATE cb SET yjbz = '1' WHERE code = :c"_s, {{u"c"_s, code}})
        && db.exec(u"UPDATE cb SET yjbz = '0' WHERE code = :c AND cyear * 100 + cmonth > :from"_s,
                   {{u"c"_s, code}, {u"from"_s, 201212 - periods}});
}

// --- the baseline: the bare statements of the same work

bool bareQuery(Database &db, const QString &sql, const QVariantMap &params, QSqlQuery &q)
{
    q = db.newQuery();
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return false;
    db.bind(q, params);
    return q.exec();
}

bool barePayment(Database &db, const QString &code)
{
    QSqlQuery q;
    if (!bareQuery(db, u"SELECT * FROM jmda WHERE code = :c"_s, {{u"c"_s, code}}, q) || !q.next())
        return false;
    if (!bareQuery(db, u"SELECT * FROM cb WHERE code = :c AND yjbz = '0' ORDER BY cyear, cmonth, cbrq"_s,
                   {{u"c"_s, code}}, q))
        return false;
    const QSqlRecord r = q.record();
    const int id = r.indexOf(u"id"_s), price = r.indexOf(u"price"_s), pwdj = r.indexOf(u"pwdj"_s),
              wwfdj = r.indexOf(u"wwfdj"_s), qt1 = r.indexOf(u"qt1"_s), pwlb = r.indexOf(u"pwlb"_s),
              cbrq = r.indexOf(u"cbrq"_s), zje = r.indexOf(u"zje"_s), jtbj = r.indexOf(u"jtbj"_s),
              j2sl = r.indexOf(u"j2sl"_s), j3sl = r.indexOf(u"j3sl"_s);
    QList<BillPeriod> bills;
    QStringList classes;
    QString earliest;
    while (q.next()) {
        BillPeriod p;
        p.code = code;
        p.id = q.value(id).toLongLong();
        p.price = Money::fromVariant(q.value(price));
        p.pwdj = Money::fromVariant(q.value(pwdj));
        p.wwfdj = Money::fromVariant(q.value(wwfdj));
        p.qt1 = Money::fromVariant(q.value(qt1));
        p.zje = Money::fromVariant(q.value(zje));
        p.jtbj = q.value(jtbj).toInt() != 0;
        p.j2sl = Money::fromVariant(q.value(j2sl));
        p.j3sl = Money::fromVariant(q.value(j3sl));
        const QString month = Database::readDate(q.value(cbrq)).toString(u"yyyyMM"_s);
        if (earliest.isEmpty() || month < earliest)
            earliest = month;
        const QString c = q.value(pwlb).toString();
        if (!classes.contains(c))
            classes.append(c);
        bills.append(p);
    }
    if (bills.isEmpty())
        return false;
    if (!bareQuery(db, u"SELECT a1, a2, a3, a5, bj FROM cnjrq"_s, {}, q) || !q.next())
        return false;
    if (!bareQuery(db, u"SELECT cny, ts FROM cnjts WHERE cny >= :m"_s, {{u"m"_s, earliest}}, q))
        return false;
    while (q.next()) {
    }
    for (const QString &c : classes) {
        if (!bareQuery(db, u"SELECT * FROM pwlb WHERE a1 = :a1"_s, {{u"a1"_s, c}}, q))
            return false;
        while (q.next()) {
        }
    }
    if (!bareQuery(db, u"SELECT dm, xm, lsh, sf_no, wf_no FROM mmk WHERE dm = :dm"_s, {{u"dm"_s, kOperator}}, q)
        || !q.next())
        return false;

    const bool merge = !bills.last().usesUpperTiers();
    while (!bills.isEmpty()) {
        const int n = receiptGroupSize(bills, merge);
        if (!db.sql().transaction())
            return false;
        if (!bareQuery(db, u"UPDATE mmk SET lsh = lsh + 1, sf_no = :sf WHERE dm = :dm RETURNING lsh - 1"_s,
                       {{u"sf"_s, 1001}, {u"dm"_s, kOperator}}, q)
            || !q.next())
            return false;
        const QString lsh = QString::number(q.value(0).toLongLong()).rightJustified(8, u'0');
        q = QSqlQuery();
        for (int i = 0; i < n; ++i) {
            if (!bareQuery(db,
                           u"UPDATE cb SET lsh = :lsh, sf_no = :sf_no, wf_no = :wf_no, cnjts = :cnjts, cnje = :cnje, "
                           u"zje = :zje, yjbz = '1', jkrq = :jkrq, skfsbh = :skfs, sky = :sky, syqj = :syqj, "
                           u"sjje = :sjje, byqj = :byqj WHERE id = :id AND yjbz = '0'"_s,
                           {{u"lsh"_s, lsh},
                            {u"sf_no"_s, u"00001000"_s},
                            {u"wf_no"_s, u"00000500"_s},
                            {u"cnjts"_s, 0},
                            {u"cnje"_s, QVariant::fromValue(Money())},
                            {u"zje"_s, QVariant::fromValue(bills[i].zje)},
                            {u"jkrq"_s, kPaid},
                            {u"skfs"_s, u"001"_s},
                            {u"sky"_s, kOperator},
                            {u"syqj"_s, QVariant::fromValue(Money())},
                            {u"sjje"_s, QVariant::fromValue(bills[i].zje)},
                            {u"byqj"_s, QVariant::fromValue(Money())},
                            {u"id"_s, bills[i].id}},
                           q)
                || q.numRowsAffected() != 1) {
                db.sql().rollback();
                return false;
            }
        }
        if (!db.sql().commit())
            return false;
        bills.remove(0, n);
    }
    return true;
}

// --- the counter: the model's lookup and the posting service

bool counterPayment(Database &db, CounterModel &model, const QString &code)
{
    model.clear();
    if (model.lookup(code).outcome != CounterModel::LookupOutcome::Added)
        return false;
    const bool merge = !model.customers().first().jtys;
    while (!model.periods().isEmpty()) {
        const int n = receiptGroupSize(model.periods(), merge);
        ReceiptGroup g(model.periods().first(), model.customers().first().bs, MonthLabelStyle{});
        for (int i = 1; i < n; ++i)
            g.add(model.periods()[i]);
        const PostingOutcome o = postReceipt(
            db, counterReceiptPosting(g, 1000, 500, kOperator, kPaid, u"001"_s, false, false));
        if (!o.posted()) {
            std::printf("posting failed: %s\n", qUtf8Printable(o.error));
            return false;
        }
        model.takePaidPeriods(n);
    }
    return true;
}

struct Times
{
    std::vector<double> bare, counter;
};

bool run(const char *label, Database &db, int customers, int perSample)
{
    std::printf("\n== %s, %d customers\n", label, customers);
    if (!bench::ensureOffice(db, bench::officeOptions(customers)))
        return false;
    if (!db.scalar(u"SELECT 1 FROM mmk WHERE dm = :dm"_s, {{u"dm"_s, kOperator}}).isValid()
        && !db.exec(u"INSERT INTO mmk (dm, xm, pw, cnje, lsh, sf_no, wf_no) VALUES (:dm, '测试', '', 0, 1, 1000, 500)"_s,
                    {{u"dm"_s, kOperator}}))
        return false;

    const int each = perSample * int(kPeriodCounts.size());
    const QStringList picked = pickCustomers(db, 2 * each);
    if (picked.size() < 2 * each) {
        std::printf("not enough customers with twelve bills\n");
        return false;
    }
    std::vector<Saved> saved;
    if (!save(db, picked, saved))
        return false;
    // samples[s][k]: the customers of sample s owing kPeriodCounts[k] periods.
    QList<QStringList> samples[2];
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < kPeriodCounts.size(); ++k)
            samples[s].append(picked.mid(s * each + k * perSample, perSample));

    const auto prepare = [&db, &samples]() {
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < kPeriodCounts.size(); ++k)
                for (const QString &code : samples[s][k])
                    if (!owe(db, code, kPeriodCounts[k]))
                        return false;
        return true;
    };

    CounterModel model(&db);
    CounterSettings settings;
    settings.codelen = 8;
    settings.lauto = true;
    settings.operatorCode = kOperator;
    settings.lateFeeRounding = RoundingPair::twoDecimals();
    settings.asOf = kToday;
    model.setSettings(settings);
    if (!model.open().isEmpty())
        return false;

    std::map<int, Times> times;
    bool ok = true;
    for (int round = 0; round < 2 && ok; ++round) {
        ok = prepare();
        const int bareSample = round, counterSample = 1 - round;
        for (int k = 0; k < kPeriodCounts.size() && ok; ++k) {
            Times &t = times[kPeriodCounts[k]];
            for (int i = 0; i < perSample && ok; ++i) {
                QElapsedTimer clock;
                clock.start();
                ok = barePayment(db, samples[bareSample][k][i]);
                t.bare.push_back(clock.nsecsElapsed() / 1e6);
                clock.restart();
                ok = ok && counterPayment(db, model, samples[counterSample][k][i]);
                t.counter.push_back(clock.nsecsElapsed() / 1e6);
            }
        }
    }
    const bool restored = restore(db, saved);
    if (!ok || !restored) {
        std::printf("a payment failed: %s\n", qUtf8Printable(db.error().text));
        return false;
    }
    std::printf("%d payments per period count (two samples of %d, each run both ways)\n", 2 * perSample, perSample);
    std::printf("periods  baseline median / p95 ms   counter median / p95 ms   ratio of medians (target 1.5)\n");
    for (int periods : kPeriodCounts) {
        const Times &t = times[periods];
        const double bm = percentile(t.bare, 0.5), cm = percentile(t.counter, 0.5);
        std::printf("%7d  %8.2f / %8.2f          %8.2f / %8.2f         %5.2f\n", periods, bm, percentile(t.bare, 0.95), cm,
                    percentile(t.counter, 0.95), cm / bm);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int customers = argc > 1 ? std::max(1000, atoi(argv[1])) : 200000;
    const int perSample = argc > 2 ? std::max(1, atoi(argv[2])) : 40;
    bench::registerAllTables();
    return bench::runOnKeptOffices(u"tapbill_bench_counter_%1"_s.arg(customers), [&](Database &db) {
        Database::setCurrent(&db);
        const bool ok = run(bench::dialectName(db), db, customers, perSample);
        Database::setCurrent(nullptr);
        return ok;
    });
}
