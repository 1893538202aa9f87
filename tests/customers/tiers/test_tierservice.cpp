// Tier schemes in the database without windows: a scheme saved and deleted whole with its steps, all or
// nothing; a customer's average consumption over a year; the survey mark.

#include "customers/tiers/tier_service.h"
#include "support/fullschema.h"
#include "support/testdatabase.h"
#include "tieroffice.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using namespace tapbill::tiertest;

using Steps = QList<TierStepValues>;
// QTest keeps table cells as metatypes, so these types have to be declared before addColumn and
// QFETCH can carry them. QFETCH must name the same type as addColumn; the alias Steps also keeps
// the template brackets out of the macros.
Q_DECLARE_METATYPE(TierSchemeValues)
Q_DECLARE_METATYPE(Steps)
Q_DECLARE_METATYPE(TierSchemeSave)

namespace {

// Builds one step for a table row. A step typed without a number is given as {} for bh, and jb is
// a QVariant so that a missing level can be expressed too. The text in bl must be one Money::parse
// accepts, because its result is dereferenced at once.
TierStepValues step(const QString &bh, QVariant jb, const QString &name, qint64 st, qint64 ed, const QString &bl)
{
    TierStepValues s;
    s.bh = bh;
    s.jb = std::move(jb);
    s.name = name;
    s.st = st;
    s.ed = ed;
    s.bl = QVariant::fromValue(*Money::parse(bl));
    return s;
}

// The seeded schemes as storedSchemes prints them: bh, name, rs, sl. Cases that must write nothing
// expect exactly this list back.
const QStringList kSchemes{u"01 居民阶梯 3 5"_s, u"02 单位 0 0"_s};
// The seeded steps as storedSteps prints them: scheme, jb, name, st-ed, factor with three
// decimals, rs, sl. The expected order is by scheme and then by level, so an added scheme 03 comes
// last.
const QStringList kSteps{u"01 1 一级 0-10 x1.000 3 5"_s, u"01 2 二级 10-20 x1.500 3 5"_s,
                         u"01 3 三级 20-9999999999999 x2.000 3 5"_s, u"02 1 一级 0-9999999999999 x1.000 0 0"_s};

} // namespace

// The tests call the service functions directly and then read the tables back, so they check what
// was stored as well as what was returned. Each test opens and fills its own database, and none
// depends on the rows of another.
class TestTierService : public QObject
{
    Q_OBJECT
private slots:
    // Rows added in initTestCase_data are global: Qt Test repeats each test function for each of
    // them, combined with the function's own data rows.
    void initTestCase_data() { test::addDialects(); }

    void saving_data()
    {
        QTest::addColumn<TierSchemeValues>("scheme");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<Steps>("steps");
        // Table and event are separated by one blank, as saving() and deleting() split the text
        // there. When it is left out, no write is made to fail.
        QTest::addColumn<QString>("refused"); // "table EVENT" made to fail
        QTest::addColumn<TierSchemeSave>("result");
        QTest::addColumn<QString>("reason"); // contained in the reason given
        QTest::addColumn<QStringList>("schemes");
        QTest::addColumn<QStringList>("steps_");

        // Number 03 is free in the seeded data, so this scheme can be inserted. Its rs 4 and sl 6
        // differ from those of both seeded schemes, which shows where the steps got theirs.
        const TierSchemeValues fresh{u"03"_s, u"新阶梯"_s, QVariant(4), QVariant(6), {}};
        const Steps typed{step({}, 1, u"一级"_s, 0, 12, u"1"_s), step({}, 2, u"二级"_s, 12, 9999999999999, u"1.25"_s)};
        QTest::newRow("a new scheme: steps typed without a number take the scheme's, rs and sl")
            << fresh << true << typed << QString() << TierSchemeSave::Saved << QString()
            << (kSchemes + QStringList{u"03 新阶梯 4 6"_s})
            << (kSteps + QStringList{u"03 1 一级 0-12 x1.000 4 6"_s, u"03 2 二级 12-9999999999999 x1.250 4 6"_s});
        QTest::newRow("a new scheme under a number that exists writes nothing")
            << TierSchemeValues{u"01"_s, u"重复"_s, QVariant(1), QVariant(1), {}} << true << typed << QString()
            << TierSchemeSave::NumberExists << u"此编号以存在！"_s << kSchemes << kSteps;
        // Whichever of the two tables is written first, neither may keep a row: the scheme and its
        // steps share one transaction.
        QTest::newRow("a failed step write leaves the new scheme unwritten")
            << fresh << true << typed << u"jtbhs INSERT"_s << TierSchemeSave::Failed << u"refused"_s << kSchemes
            << kSteps;
        // The result is Refused and not Failed: a broken rule is told apart from a write the
        // database turned down.
        QTest::newRow("a step without its level is refused before anything is written")
            << fresh << true << Steps{step({}, QVariant(), u"一级"_s, 0, 12, u"1"_s)} << QString()
            << TierSchemeSave::Refused << u"级别不能为空！"_s << kSchemes << kSteps;

        // Scheme 01 corrected: persons 4, the second step deleted, the third changed, a new one added,
        // the first unchanged; every step takes the new rs.
        const TierSchemeValues corrected{u"01"_s, u"居民阶梯"_s, QVariant(4), QVariant(5), u"居民"_s};
        // The list is the complete new set of steps, so leaving level 2 out is what deletes it.
        // The third step now starts at 10 where the deleted one did, and the new step has no
        // number and must receive 01.
        const Steps edited{step(u"01"_s, 1, u"一级"_s, 0, 10, u"1"_s),
                           step(u"01"_s, 3, u"三级"_s, 10, 9999999999999, u"2.5"_s),
                           step({}, 4, u"四级"_s, 50, 60, u"3"_s)};
        QTest::newRow("corrected: a deleted step is gone, changes and new steps are stored")
            << corrected << false << edited << QString() << TierSchemeSave::Saved << QString()
            << QStringList{u"01 居民阶梯 4 5"_s, u"02 单位 0 0"_s}
            << QStringList{u"01 1 一级 0-10 x1.000 4 5"_s, u"01 3 三级 10-9999999999999 x2.500 4 5"_s,
                           u"01 4 四级 50-60 x3.000 4 5"_s, u"02 1 一级 0-9999999999999 x1.000 0 0"_s};
        // Writing the first step alone over the stored ones would put two steps on level 2 for a
        // moment, so the save has to replace the set as a whole. The third step is not in the list
        // and therefore goes.
        QTest::newRow("levels swapped between two steps")
            << TierSchemeValues{u"01"_s, u"居民阶梯"_s, QVariant(3), QVariant(5), u"居民"_s} << false
            << Steps{step(u"01"_s, 2, u"一级"_s, 0, 10, u"1"_s), step(u"01"_s, 1, u"二级"_s, 10, 20, u"1.5"_s)}
            << QString() << TierSchemeSave::Saved << QString() << kSchemes
            << QStringList{u"01 1 二级 10-20 x1.500 3 5"_s, u"01 2 一级 0-10 x1.000 3 5"_s,
                           u"02 1 一级 0-9999999999999 x1.000 0 0"_s};
        // Failing here must also undo the change of rs from 3 to 4 and bring back any step already
        // removed.
        QTest::newRow("a failed step write leaves the corrected scheme as it was")
            << corrected << false << edited << u"jtbhs INSERT"_s << TierSchemeSave::Failed << u"refused"_s << kSchemes
            << kSteps;
        QTest::newRow("a failed scheme write writes no step")
            << corrected << false << edited << u"jtlb UPDATE"_s << TierSchemeSave::Failed << u"refused"_s << kSchemes
            << kSteps;
        // With isNew false the scheme must already be there. Finding no row 09 counts as a
        // failure, and the typed steps must not be stored without a scheme.
        QTest::newRow("a scheme deleted meanwhile is not brought back")
            << TierSchemeValues{u"09"_s, u"已删除"_s, QVariant(1), QVariant(1), {}} << false << typed << QString()
            << TierSchemeSave::Failed << u"已不存在"_s << kSchemes << kSteps;
    }

    void saving()
    {
        QFETCH(TierSchemeValues, scheme);
        QFETCH(bool, isNew);
        QFETCH(Steps, steps);
        QFETCH(QString, refused);
        QFETCH(TierSchemeSave, result);
        QFETCH(QString, reason);
        QFETCH(QStringList, schemes);
        QFETCH(QStringList, steps_);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        QVERIFY(seedSchemes(*t.db()));
        // The refusal is set up after seeding, since seeding itself has to insert into the same
        // tables.
        if (!refused.isEmpty())
            QVERIFY(test::refuse(*t.db(), refused.section(u' ', 0, 0), refused.section(u' ', 1, 1)));
        QString given;
        QCOMPARE(saveTierScheme(*t.db(), scheme, isNew, steps, &given), result);
        QVERIFY2(given.contains(reason), qPrintable(given));
        QCOMPARE(storedSchemes(*t.db()), schemes);
        QCOMPARE(storedSteps(*t.db()), steps_);
        // Success, refusal and failure must all leave no transaction open; one left behind would
        // take in the next caller's writes.
        QCOMPARE(t->transactionDepth(), 0);
    }

    void deleting_data()
    {
        QTest::addColumn<QString>("bh");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QStringList>("schemes");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("the scheme goes with its steps")
            << u"01"_s << QString() << true << QStringList{u"02 单位 0 0"_s}
            << QStringList{u"02 1 一级 0-9999999999999 x1.000 0 0"_s};
        // Only the delete on jtlb fails, so steps removed before it have to come back.
        QTest::newRow("a refused scheme delete keeps its steps")
            << u"01"_s << u"jtlb DELETE"_s << false << kSchemes << kSteps;
        QTest::newRow("a scheme no longer there") << u"07"_s << QString() << false << kSchemes << kSteps;
    }

    void deleting()
    {
        QFETCH(QString, bh);
        QFETCH(QString, refused);
        QFETCH(bool, deleted);
        QFETCH(QStringList, schemes);
        QFETCH(QStringList, steps);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        QVERIFY(seedSchemes(*t.db()));
        if (!refused.isEmpty())
            QVERIFY(test::refuse(*t.db(), refused.section(u' ', 0, 0), refused.section(u' ', 1, 1)));
        QString error;
        QCOMPARE(deleteTierScheme(*t.db(), bh, &error), deleted);
        // The error text is filled exactly when the delete returns false, which includes a scheme
        // that was not found.
        QCOMPARE(error.isEmpty(), deleted);
        QCOMPARE(storedSchemes(*t.db()), schemes);
        QCOMPARE(storedSteps(*t.db()), steps);
    }

    // Bills read in the year count, to the last moment of its last day; others do not.
    void average()
    {
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        // The first two bills sit on the very edges of 2023 and count. The next two lie just
        // outside, and the last belongs to another customer; each of these has 100, so counting
        // one by mistake would shift the average clearly.
        const QList<std::tuple<QString, QDateTime, int>> bills{
            {u"00000001"_s, QDateTime(QDate(2023, 1, 1), QTime(0, 0)), 10},
            {u"00000001"_s, QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)), 15},
            {u"00000001"_s, QDateTime(QDate(2022, 12, 31), QTime(23, 59)), 100},
            {u"00000001"_s, QDateTime(QDate(2024, 1, 1), QTime(0, 0)), 100},
            {u"00000002"_s, QDateTime(QDate(2023, 6, 1), QTime(8, 0)), 100},
        };
        // All bills carry cyear 2023 and cmonth 1, even those read in 2022 and 2024. The expected
        // result therefore holds only if the year is taken from the reading date cbrq.
        for (const auto &[code, read, volume] : bills)
            QVERIFY(t->exec(u"INSERT INTO cb (code, cyear, cmonth, cbrq, sysl) VALUES (:c, 2023, 1, :r, :v)"_s,
                            {{u"c"_s, code}, {u"r"_s, read}, {u"v"_s, volume}}));
        ConsumptionAverage a;
        QString error;
        QVERIFY(readConsumptionAverage(*t.db(), u"00000001"_s, 2023, &a, &error));
        QCOMPARE(a.bills, qint64(2));
        // Two bills of 10 and 15 give 25 / 2 = 12.5.
        QCOMPARE(a.value().toString(4), u"12.5000"_s);
        // The same result object is used again, so a year without bills must overwrite the earlier
        // count of 2. Having no bills is a success with a zero average, not an error.
        QVERIFY(readConsumptionAverage(*t.db(), u"00000001"_s, 2021, &a, &error));
        QCOMPARE(a.bills, qint64(0));
        QVERIFY(a.isZero());
        // The quote must reach the database as part of the value. Pasted into the statement it
        // would break the SQL and the call would fail instead of finding no bills.
        QVERIFY(readConsumptionAverage(*t.db(), u"0000'001"_s, 2023, &a, &error));
        QCOMPARE(a.bills, qint64(0));
    }

    void surveyMark()
    {
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        QVERIFY(t->exec(u"INSERT INTO jmda (code, hm) VALUES ('00000001', '张三'), ('00000002', '李四')"_s));
        QString error;
        QVERIFY(markSurveyPrinted(*t.db(), u"00000001"_s, &error));
        // The count shows that one customer was marked and the next check shows which one, so an
        // update without its condition on code would be noticed.
        QCOMPARE(test::count(*t.db(), u"SELECT COUNT(*) FROM jmda WHERE jtdtbj = 1"_s), 1);
        QCOMPARE(test::count(*t.db(), u"SELECT jtdtbj FROM jmda WHERE code = '00000001'"_s), 1);
        // Updates are refused only from here on, because the first mark had to succeed.
        QVERIFY(test::refuse(*t.db(), u"jmda"_s, u"UPDATE"_s));
        QVERIFY(!markSurveyPrinted(*t.db(), u"00000002"_s, &error));
        QVERIFY(error.contains(u"refused"_s));
    }
};

// The class with Q_OBJECT is defined in this source, so its moc output is included below; without
// it the meta-object would be missing at link time.
QTEST_MAIN(TestTierService)
#include "test_tierservice.moc"
