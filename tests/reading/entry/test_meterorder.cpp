// The meter the archive stands on, whatever order the office works in: the old meter's reading keyed
// in or carried after the change is approved, two changes of one customer approved out of order, a
// base-reading correction approved or un-approved around a change or a reading, one record approved at
// two workstations. Every order must leave the archive on the meter on the wall and
// at its latest reading, and keep every reading on its bill row.

#include "reading/readingoffice.h"

#include "customers/changes/change_rules.h"
#include "customers/changes/change_service.h"
#include "platform/data/dataset.h"
#include "platform/data/procedure_registry.h"
#include "reading/entry/reading_entry_service.h"
#include "reading/upload/rules/upload_rules.h"
#include "reading/upload/upload_service.h"
#include "support/fullschema.h"

#include <QTest>

#include <barrier>
#include <thread>

using namespace tapbill;
using namespace tapbill::readingtest;
using namespace Qt::StringLiterals;

namespace {

const QString kCode = u"00000001"_s;

// Customer 00000001 reads 100 on meter OLD001, last on 2013-01-01. Two changes are registered and not
// approved: on 2013-02-10 to EARLY10 (initial reading 0) and on 2013-02-14 to NEW001 (initial 5). Two
// base-reading corrections are registered and not approved: on 2013-02-10 of OLD001, 100 → 110, and on
// 2013-02-20 of NEW001, 5 → 8.
bool seedChanges(Database &db)
{
    for (const auto &[day, registered, corrected] : {std::tuple{10, 100, 110}, std::tuple{20, 5, 8}}) {
        if (!db.exec(u"INSERT INTO dncbjl (code, hm, zbxh, syxzds, byxzds, rq, shbj, yy, lb) "
                     u"VALUES (:c, '张三', '0101000001', :s, :b, :d, 0, '底度有误', 2)"_s,
                     {{u"c"_s, kCode}, {u"s"_s, registered}, {u"b"_s, corrected}, {u"d"_s, QDate(2013, 2, day)}}))
            return false;
    }
    if (!db.exec(u"UPDATE jmda SET sbno = 'OLD001' WHERE code = :c"_s, {{u"c"_s, kCode}}))
        return false;
    for (const auto &[day, meter, initial] : {std::tuple{10, u"EARLY10"_s, 0}, std::tuple{14, u"NEW001"_s, 5}}) {
        const QDate changed(2013, 2, day);
        if (!db.exec(u"INSERT INTO hbjl (code, hm, zbxh, hbrq, zbrq, shbj, sbxh, xyqx, Nbyxzds, sbno, lxbh, osbno, "
                     u"byxzds) VALUES (:c, '张三', '0101000001', :d, :d, 0, '15', 6, :n, :sbno, 'LXS', 'OLD001', 100)"_s,
                     {{u"c"_s, kCode}, {u"d"_s, changed}, {u"n"_s, initial}, {u"sbno"_s, meter}}))
            return false;
    }
    return true;
}

// A change record of the customer as a workstation's list holds it, standing on the change of `day`; of
// the base-reading corrections where `correction`.
std::unique_ptr<DataSet> changeList(Database &db, int day, bool correction = false)
{
    auto list = std::make_unique<DataSet>(correction ? u"select * from dncbjl where code = :c and lb = 2 order by id"_s
                                                     : u"select * from hbjl where code = :c order by id"_s);
    list->setDatabase(&db);
    list->setParam(u"c"_s, kCode);
    if (!list->open())
        return {};
    for (list->first(); !list->eof(); list->next())
        if (Database::readDate(list->value(correction ? u"rq"_s : u"hbrq"_s)).day() == day)
            return list;
    return {};
}

// What an approval (or un-approval) told the operator: its notice, or why it wrote nothing.
QString approve(DataSet &list, const ChangeKind &kind = meterChangeKind(), bool approving = true)
{
    QString error;
    QString notice;
    const ApprovalResult r = setChangeApproval(list, kind, approving, &error, &notice);
    return r == ApprovalResult::Done ? notice : error;
}

// A reading saved through manual entry as the entry window saves it: the bill row, the archive moved.
QString enter(Database &db, const QDate &day, qint64 previous, qint64 current, const QString &inputfs)
{
    ReadingSave save;
    const Money volume = Money::fromYuan(current - previous);
    save.row = {{u"code"_s, kCode},          {u"cyear"_s, day.year()},         {u"cmonth"_s, day.month()},
                {u"cbrq"_s, day.startOfDay()}, {u"syxzds"_s, previous},          {u"byxzds"_s, current},
                {u"sysl"_s, QVariant::fromValue(volume)},                      {u"inputfs"_s, inputfs},
                {u"cbbz"_s, 1},               {u"yjbz"_s, u"0"_s},                {u"autoc"_s, 0}};
    save.archive = ArchiveReading{kCode, u"1"_s, previous, current, volume, day.startOfDay(), day.year(), day.month()};
    QString error;
    return saveReading(db, save, nullptr, &error) == SaveOutcome::Saved ? QString() : error;
}

// A reading carried from a terminal: read ('1') or read as a meter change ('2').
QString upload(Database &db, const QDate &day, qint64 previous, qint64 current, const QString &flag)
{
    const QVariantMap record{{u"BH"_s, kCode},         {u"POST_FLAG"_s, flag}, {u"SYXZDS"_s, previous},
                             {u"BYXZDS"_s, current},   {u"KDJXZ"_s, 9999},     {u"JBYS"_s, 0},
                             {u"PRICE"_s, 2.00},       {u"PWDJ"_s, 0.80},      {u"HM"_s, u"张三"_s},
                             {u"ZBXH"_s, u"0101000001"_s}};
    const StagingContext context{day.year(), day.month(), day.startOfDay(), QString(), u"01"_s, u"9"_s};
    ProcResult notCarried;
    if (stageReadings(db, {stagedRow(record, context)}, std::nullopt).step != StagingStep::Staged
        || !ProcedureRegistry::instance().call(db, u"N_readhd"_s, ProcParams(), &notCarried))
        return db.error().text;
    return notCarried.rows.isEmpty() ? QString() : notCarried.rows.first().value(1).toString();
}

// The archive's meter, its change day and its reading.
QString archive(Database &db)
{
    QSqlQuery q;
    if (!db.exec(u"SELECT sbno, hbrq, byxzds FROM jmda WHERE code = :c"_s, {{u"c"_s, kCode}}, &q) || !q.next())
        return db.error().text;
    return u"%1 %2 %3"_s.arg(q.value(0).toString().trimmed(),
                              Database::readDate(q.value(1)).toString(u"MM-dd"_s),
                              QString::number(q.value(2).toLongLong()));
}

const QString kApproved = u"此记录已审核！"_s;

QString laterMeter(int earlierDay)
{
    return u"用户00000001已于2013-02-14换表（表号NEW001），此记录的换表日期2013-02-%1在其之前：记录已审核，"
           u"用户档案仍为后换的水表。"_s.arg(earlierDay, 2, 10, QChar(u'0'));
}

// A correction of 2013-02-10 kept off the archive by the change of 2013-02-14 to NEW001, which reads `held`.
QString correctionBeforeChange(bool approving, int held)
{
    return u"用户00000001已于2013-02-14换表（表号NEW001），不早于此记录的日期2013-02-10：%1，水表行度保持为%2，%3。"_s.arg(
        approving ? u"记录已审核"_s : u"记录已取消审核"_s, QString::number(held),
        approving ? u"未改为110"_s : u"未改回100"_s);
}

// A correction of 2013-02-10 kept off the archive by a reading taken since, of 130.
QString correctionAfterReading(bool approving)
{
    return approving ? u"用户00000001的水表行度已为130，不是此记录登记时的100：记录已审核，水表行度保持为130，未改为110。"_s
                     : u"用户00000001的水表行度已为130，不是此记录修改后的110：记录已取消审核，水表行度保持为130，未改回100。"_s;
}

} // namespace

class TestMeterOrder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { test::addDialects(); }
    void initTestCase() { registerOnce(); }

    // Each row is a sequence of events, one per line:
    //   approve D       workstation A approves the change of 2013-02-D from a list it loads then
    //   approve D at B  workstation B approves it from the list it loaded before the first event
    //   correct D       the base-reading correction of 2013-02-D approved; uncorrect D: un-approved
    //   enter MM-DD P C K   a reading P → C of that day keyed in (K: inputfs, 1 正常抄表, 2 换表抄表)
    //   upload MM-DD P C F  a reading carried from a terminal (F: POST_FLAG, 1 read, 2 meter change)
    // `said` holds what each event answered (empty where it said nothing), `archive` the archive's meter,
    // change day and reading afterwards.
    void everyOrder_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QString>("archive");

        // The old meter's last reading, keyed in or carried before or after the approval.
        QTest::newRow("old reading keyed in, then approved")
            << QStringList{u"enter 02-12 100 120 1"_s, u"approve 14"_s} << QStringList{QString(), QString()}
            << u"NEW001 02-14 5"_s;
        QTest::newRow("approved, then the old reading keyed in")
            << QStringList{u"approve 14"_s, u"enter 02-12 100 120 1"_s} << QStringList{QString(), QString()}
            << u"NEW001 02-14 5"_s;
        QTest::newRow("old reading carried, then approved")
            << QStringList{u"upload 02-12 100 120 1"_s, u"approve 14"_s} << QStringList{QString(), QString()}
            << u"NEW001 02-14 5"_s;
        QTest::newRow("approved, then the old reading carried")
            << QStringList{u"approve 14"_s, u"upload 02-12 100 120 1"_s} << QStringList{QString(), QString()}
            << u"NEW001 02-14 5"_s;
        QTest::newRow("approved, then the old meter's reading of the change day keyed in")
            << QStringList{u"approve 14"_s, u"enter 02-14 100 120 1"_s} << QStringList{QString(), QString()}
            << u"NEW001 02-14 5"_s;
        QTest::newRow("approved, then the old meter's reading of the change day carried")
            << QStringList{u"approve 14"_s, u"upload 02-14 100 120 1"_s} << QStringList{QString(), QString()}
            << u"NEW001 02-14 5"_s;
        // The new meter's readings move the archive in either order.
        QTest::newRow("approved, then the new meter's reading keyed in as 换表抄表")
            << QStringList{u"approve 14"_s, u"enter 02-14 5 9 2"_s} << QStringList{QString(), QString()}
            << u"NEW001 02-14 9"_s;
        QTest::newRow("approved, then a terminal's 换表 reading of the change day")
            << QStringList{u"approve 14"_s, u"upload 02-14 5 9 2"_s} << QStringList{QString(), QString()}
            << u"NEW001 02-14 9"_s;
        QTest::newRow("approved, then the next month's reading carried")
            << QStringList{u"approve 14"_s, u"enter 02-12 100 120 1"_s, u"upload 03-05 5 12 1"_s}
            << QStringList{QString(), QString(), QString()} << u"NEW001 02-14 12"_s;
        QTest::newRow("the new meter's reading keyed in, then approved")
            << QStringList{u"enter 02-20 5 12 1"_s, u"approve 14"_s}
            << QStringList{QString(), u"用户00000001换表后已于2013-02-20抄表，水表行度保留为12，未改为新表初始行度5。"_s}
            << u"NEW001 02-14 12"_s;
        // Two changes approved in either order: the later meter stays.
        QTest::newRow("earlier change approved, then the later")
            << QStringList{u"approve 10"_s, u"approve 14"_s} << QStringList{QString(), QString()}
            << u"NEW001 02-14 5"_s;
        QTest::newRow("later change approved, then the earlier")
            << QStringList{u"approve 14"_s, u"approve 10"_s} << QStringList{QString(), laterMeter(10)}
            << u"NEW001 02-14 5"_s;
        QTest::newRow("later change approved and read, then the earlier")
            << QStringList{u"approve 14"_s, u"upload 03-05 5 12 1"_s, u"approve 10"_s}
            << QStringList{QString(), QString(), laterMeter(10)} << u"NEW001 02-14 12"_s;
        QTest::newRow("the earlier change's old reading after both approvals")
            << QStringList{u"approve 14"_s, u"approve 10"_s, u"enter 02-08 100 110 1"_s}
            << QStringList{QString(), laterMeter(10), QString()} << u"NEW001 02-14 5"_s;
        // A base-reading correction moves the archive only from the reading it was registered against,
        // and never across a meter changed on or after its day.
        QTest::newRow("correction approved")
            << QStringList{u"correct 10"_s} << QStringList{QString()} << u"OLD001  110"_s;
        QTest::newRow("correction approved, then un-approved")
            << QStringList{u"correct 10"_s, u"uncorrect 10"_s} << QStringList{QString(), QString()}
            << u"OLD001  100"_s;
        QTest::newRow("correction approved, then the change")
            << QStringList{u"correct 10"_s, u"approve 14"_s} << QStringList{QString(), QString()}
            << u"NEW001 02-14 5"_s;
        QTest::newRow("change approved, then the earlier correction")
            << QStringList{u"approve 14"_s, u"correct 10"_s} << QStringList{QString(), correctionBeforeChange(true, 5)}
            << u"NEW001 02-14 5"_s;
        QTest::newRow("change approved and read, then the earlier correction")
            << QStringList{u"approve 14"_s, u"enter 02-20 5 9 1"_s, u"correct 10"_s}
            << QStringList{QString(), QString(), correctionBeforeChange(true, 9)} << u"NEW001 02-14 9"_s;
        QTest::newRow("correction approved, the change, then the correction un-approved")
            << QStringList{u"correct 10"_s, u"approve 14"_s, u"uncorrect 10"_s}
            << QStringList{QString(), QString(), correctionBeforeChange(false, 5)} << u"NEW001 02-14 5"_s;
        QTest::newRow("old reading keyed in, then the correction approved")
            << QStringList{u"enter 02-12 100 130 1"_s, u"correct 10"_s}
            << QStringList{QString(), correctionAfterReading(true)} << u"OLD001  130"_s;
        QTest::newRow("correction approved, read, then un-approved")
            << QStringList{u"correct 10"_s, u"enter 02-12 110 130 1"_s, u"uncorrect 10"_s}
            << QStringList{QString(), QString(), correctionAfterReading(false)} << u"OLD001  130"_s;
        QTest::newRow("the new meter's correction approved after the change")
            << QStringList{u"approve 14"_s, u"correct 20"_s} << QStringList{QString(), QString()}
            << u"NEW001 02-14 8"_s;
        QTest::newRow("the new meter's correction approved and un-approved after the change")
            << QStringList{u"approve 14"_s, u"correct 20"_s, u"uncorrect 20"_s}
            << QStringList{QString(), QString(), QString()} << u"NEW001 02-14 5"_s;
        // One record approved at two workstations.
        QTest::newRow("approved at B from its list while nobody else did")
            << QStringList{u"approve 14 at B"_s} << QStringList{QString()} << u"NEW001 02-14 5"_s;
        QTest::newRow("approved at A, read, then at B from its earlier list")
            << QStringList{u"approve 14"_s, u"enter 02-20 5 9 1"_s, u"approve 14 at B"_s}
            << QStringList{QString(), QString(), kApproved} << u"NEW001 02-14 9"_s;
        QTest::newRow("approved at A, the earlier change too, then the later at B")
            << QStringList{u"approve 14"_s, u"approve 10"_s, u"approve 14 at B"_s}
            << QStringList{QString(), laterMeter(10), kApproved} << u"NEW001 02-14 5"_s;
    }
    void everyOrder()
    {
        QFETCH(QStringList, events);
        QFETCH(QStringList, said);
        QFETCH(QString, archive);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Database &db = *t.db();
        QVERIFY(seedOffice(db));
        QVERIFY(seedChanges(db));
        Database b;
        QVERIFY2(b.open(t.params()), qPrintable(b.error().text));
        const std::unique_ptr<DataSet> listAtB = changeList(b, 14);
        QVERIFY(listAtB);
        int readings = 0;
        QStringList answers;
        for (const QString &event : events) {
            const QStringList w = event.split(u' ');
            const auto day = [&] { return QDate::fromString(u"2013-"_s + w.at(1), u"yyyy-MM-dd"_s); };
            if (w.at(0) == u"correct" || w.at(0) == u"uncorrect") {
                const std::unique_ptr<DataSet> list = changeList(db, w.at(1).toInt(), true);
                QVERIFY(list);
                answers << approve(*list, baseReadingKind(), w.at(0) == u"correct");
            } else if (w.at(0) == u"approve") {
                const std::unique_ptr<DataSet> list = w.size() > 2 ? nullptr : changeList(db, w.at(1).toInt());
                QVERIFY(w.size() > 2 || list);
                answers << approve(w.size() > 2 ? *listAtB : *list);
            } else if (w.at(0) == u"enter") {
                answers << enter(db, day(), w.at(2).toLongLong(), w.at(3).toLongLong(), w.at(4));
                ++readings;
            } else {
                answers << upload(db, day(), w.at(2).toLongLong(), w.at(3).toLongLong(), w.at(4));
                ++readings;
            }
        }
        QCOMPARE(answers, said);
        QCOMPARE(::archive(db), archive);
        // Every reading is on its bill row, whatever the archive took of it.
        QCOMPARE(test::rowCount(db, u"cb"_s, u"code = :c AND cbbz = 1"_s, {{u"c"_s, kCode}}), readings);
        // Once B has acted, its list shows the record as it stands.
        if (events.last().endsWith(u"at B"_s))
            QCOMPARE(listAtB->value(u"shbj"_s).toInt(),
                     test::count(db, u"SELECT shbj FROM hbjl WHERE id = :id"_s, {{u"id"_s, listAtB->value(u"id"_s)}}));
    }

    // Two workstations approve one record at the same moment: exactly one approval is made, the other is
    // told it was.
    void approvedAtTwoWorkstationsAtOnce()
    {
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Database &db = *t.db();
        QVERIFY(seedOffice(db));
        QVERIFY(seedChanges(db));
        constexpr int kRounds = 15;
        const ConnectionParams params = t.params();
        QStringList answers[2];
        // Each round: both lists loaded, both approve at once, then the office is put back.
        std::barrier sync(3);
        const auto work = [&](int side) {
            Database own;
            const bool open = own.open(params);
            for (int i = 0; i < kRounds; ++i) {
                const std::unique_ptr<DataSet> list = open ? changeList(own, 14) : nullptr;
                sync.arrive_and_wait();
                QString error = open ? QString() : own.error().text;
                const ApprovalResult r = list ? setChangeApproval(*list, meterChangeKind(), true, &error)
                                              : ApprovalResult::Failed;
                answers[side] << (r == ApprovalResult::Done ? u"Done"_s : error);
                sync.arrive_and_wait();
                sync.arrive_and_wait();
            }
        };
        std::thread a(work, 0);
        std::thread b(work, 1);
        bool reset = true;
        for (int i = 0; i < kRounds; ++i) {
            sync.arrive_and_wait();
            sync.arrive_and_wait();
            reset = reset && db.exec(u"UPDATE hbjl SET shbj = 0"_s)
                && db.exec(u"UPDATE jmda SET sbno = 'OLD001', hbrq = NULL, byxzds = 100 WHERE code = :c"_s,
                           {{u"c"_s, kCode}});
            sync.arrive_and_wait();
        }
        a.join();
        b.join();
        QVERIFY2(reset, qPrintable(db.error().text));
        for (int i = 0; i < kRounds; ++i) {
            const QStringList both{answers[0].at(i), answers[1].at(i)};
            QVERIFY2(both.count(u"Done"_s) == 1 && both.count(kApproved) == 1, qPrintable(both.join(u" / "_s)));
        }
    }
};

QTEST_GUILESS_MAIN(TestMeterOrder)
#include "test_meterorder.moc"
