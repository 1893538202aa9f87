// The master-meter procedures and the services behind the reading windows: generating a month, the
// water-loss statistic, and the master meter moving only forward.

#include "masteroffice.h"
#include "platform/data/procedure_registry.h"
#include "reading/mastermeter/mastermeter_service.h"
#include "reading/mastermeter/rules/water_loss.h"
#include "support/testdatabase.h"

#include <QSqlQuery>
#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace tapbill::mastertest;
using namespace Qt::StringLiterals;

namespace {

// The year and the operator are fixed and only the month and the date vary. The month goes in as
// text, so callers can try "06", "6" or something that is no number, and the date is a QVariant so
// that a null one can be passed. The operator given as jbr comes back in the czy column of the
// generated rows.
bool generate(Database &db, const QString &month, const QVariant &cbrq = QDate(2024, 6, 15))
{
    return ProcedureRegistry::instance().call(
        db, u"crea_zbcb"_s, ProcParams({{u"cyear"_s, u"2024"_s}, {u"cmonth"_s, month}, {u"cbrq"_s, cbrq}, {u"jbr"_s, u"王操作"_s}}));
}

} // namespace

class TestMasterMeterProcedures : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test takes the rows added here as global data and runs each test function once per row.
    void initTestCase_data() { addDialects(); }
    void initTestCase() { registerOnce(); }

    // Loss is (measured - delivered) / measured as a percentage, so 1000 against 950 gives 5 and
    // 1000 against 1200 gives -20. With nothing measured there is no divisor, and the result is
    // the 7.5 that waterLoss() passes as third argument.
    void waterLoss_data()
    {
        QTest::addColumn<QString>("measured");
        QTest::addColumn<QString>("delivered");
        QTest::addColumn<QString>("loss");
        QTest::newRow("customers used less") << u"1000"_s << u"950"_s << u"5.0000"_s;
        QTest::newRow("customers used more") << u"1000"_s << u"1200"_s << u"-20.0000"_s;
        QTest::newRow("nothing measured keeps what was given") << u"0"_s << u"950"_s << u"7.5000"_s;
        QTest::newRow("kept to four decimals, half up") << u"3"_s << u"1"_s << u"66.6667"_s;
        QTest::newRow("half away from zero below zero") << u"3"_s << u"5"_s << u"-66.6667"_s;
        // The exact loss is 99.9999999989, which becomes 100.0000 at four decimals.
        QTest::newRow("a large meter does not overflow") << u"90000000000"_s << u"1"_s << u"100.0000"_s;
    }
    void waterLoss()
    {
        QFETCH(QString, measured);
        QFETCH(QString, delivered);
        QFETCH(QString, loss);
        const Money result =
            waterLossPercent(*Money::parse(measured), *Money::parse(delivered), *Money::parse(u"7.5"_s));
        QCOMPARE(result.toString(4), loss);
    }

    void generatingAMonth()
    {
        TAPBILL_OPEN_OFFICE(t, seedMeters);
        QVERIFY2(generate(*t.db(), u"06"_s), qPrintable(t->error().text));
        QSqlQuery q;
        QVERIFY(t->exec(u"SELECT bh, cyear, cmonth, cbrq, scbrq, syxzds, byxzds, sysl, cby, czy FROM zbcbjl "
                        u"WHERE cmonth = 6 ORDER BY bh"_s, {}, &q));
        QStringList rows;
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < 10; ++i) {
                // The two date columns go through readDate and print as ISO text, or "-" when
                // there is none, so the comparison doesn't depend on how a driver returns dates.
                if (i == 3 || i == 4) {
                    const QDate d = Database::readDate(q.value(i));
                    r << (d.isValid() ? d.toString(Qt::ISODate) : u"-"_s);
                } else {
                    // Numbers pass through double so that 1000 and 1000.0 print alike. The text
                    // columns 0, 8 and 9 would turn into 0 here, so the next step overwrites them
                    // with their own text.
                    r << (q.value(i).isNull() ? u"-"_s : QString::number(q.value(i).toDouble()));
                    if (i == 0 || i == 8 || i == 9)
                        r.last() = q.value(i).isNull() ? u"-"_s : q.value(i).toString();
                }
            }
            rows << r.join(u' ');
        }
        // The newest reading's reader, not the last entered; a meter never dated starts from its reading.
        QCOMPARE(rows, (QStringList{
                           u"Z1 2024 6 2024-06-15 2024-05-31 1000 1000 0 张抄表 王操作"_s,
                           u"Z2 2024 6 2024-06-15 2024-07-01 500 500 0 - 王操作"_s,
                           u"Z3 2024 6 2024-06-15 - 30 30 0 - 王操作"_s,
                       }));
        // Twice adds nothing; a meter added since gets its row.
        QVERIFY(t->exec(u"INSERT INTO zbzl (zbbh, zbmc) VALUES ('Z4', '四号总表')"_s));
        // "6" must reach the same month as "06" above: the three rows already there stay single
        // and Z4 brings the count to 4. Z4 was inserted without a reading, so its row starts from
        // 0.
        QVERIFY(generate(*t.db(), u"6"_s));
        QCOMPARE(rowCount(*t.db(), u"zbcbjl"_s, u"cmonth = 6"_s), 4);
        QCOMPARE(t->scalar(u"SELECT syxzds FROM zbcbjl WHERE bh = 'Z4'"_s).toInt(), 0);
    }

    void generatingRefusesBadInput_data()
    {
        QTest::addColumn<QString>("month");
        QTest::addColumn<QVariant>("cbrq");
        QTest::newRow("month 13") << u"13"_s << QVariant(QDate(2024, 6, 15));
        QTest::newRow("month not a number") << u"六"_s << QVariant(QDate(2024, 6, 15));
        QTest::newRow("no date") << u"06"_s << QVariant();
    }
    void generatingRefusesBadInput()
    {
        QFETCH(QString, month);
        QFETCH(QVariant, cbrq);
        TAPBILL_OPEN_OFFICE(t, seedMeters);
        QVERIFY(!generate(*t.db(), month, cbrq));
        QVERIFY(!t->error().text.isEmpty());
        // A refused call must leave the table as it was, with just the two seeded readings of
        // April and May.
        QCOMPARE(rowCount(*t.db(), u"zbcbjl"_s), 2);
    }

    // Z1's bills of 500 and 450 make 950 from 2 customers, a loss of 5.00 on 1000. Z2's single
    // bill of 1200 exceeds its 1000 and gives -20.00. Z3 keeps its generated usage of 0 and has no
    // bills, yet is still listed, with a loss of 0.00.
    void lossStatistic()
    {
        TAPBILL_OPEN_OFFICE(t, seedMeters, seedBills);
        QVERIFY(generate(*t.db(), u"06"_s));
        // Generated rows start with a usage of 0, so Z1 and Z2 are given 1000 each. The end
        // reading is raised along with sysl to keep the two consistent.
        QVERIFY(t->exec(u"UPDATE zbcbjl SET byxzds = syxzds + 1000, sysl = 1000 WHERE cmonth = 6 AND bh IN ('Z1', 'Z2')"_s));
        ProcResult r;
        QVERIFY2(ProcedureRegistry::instance().call(*t.db(), u"N_zbsxtj"_s,
                                                    ProcParams({{u"cyear"_s, u"2024"_s}, {u"cmonth"_s, u"06"_s}}), &r),
                 qPrintable(t->error().text));
        QCOMPARE(r.columns, (QStringList{u"zbbh"_s, u"zbmc"_s, u"zb_sysl"_s, u"fb_sysl"_s, u"hs"_s, u"sx"_s}));
        QStringList rows;
        for (const QVariantList &row : r.rows)
            rows << row[0].toString() + u' ' + row[1].toString() + u' ' + row[2].value<Money>().toString(0) + u' '
                    + row[3].value<Money>().toString(0) + u' ' + row[4].toString() + u' '
                    + row[5].value<Money>().toString(2);
        // Counted by the meter the bills carry, read rows only, of the month only.
        QCOMPARE(rows, (QStringList{u"Z1 一号总表 1000 950 2 5.00"_s, u"Z2 二号总表 1000 1200 1 -20.00"_s,
                                    u"Z3 三号总表 0 0 0 0.00"_s}));
    }

    // A reading is taken when its date is the same as or later than the one the meter holds, or
    // when the meter holds none. Otherwise both the number and the date stay.
    void meterMovesOnlyForward_data()
    {
        QTest::addColumn<QString>("meter");
        QTest::addColumn<QDate>("cbrq");
        QTest::addColumn<QString>("after");
        QTest::newRow("later reading") << u"Z1"_s << QDate(2024, 6, 15) << u"1234@2024-06-15"_s;
        QTest::newRow("same day") << u"Z1"_s << QDate(2024, 5, 31) << u"1234@2024-05-31"_s;
        QTest::newRow("older reading leaves it") << u"Z2"_s << QDate(2024, 6, 15) << u"500@2024-07-01"_s;
        QTest::newRow("meter without date takes it") << u"Z3"_s << QDate(2024, 6, 15) << u"1234@2024-06-15"_s;
    }
    void meterMovesOnlyForward()
    {
        QFETCH(QString, meter);
        QFETCH(QDate, cbrq);
        QFETCH(QString, after);
        TAPBILL_OPEN_OFFICE(t, seedMeters);
        QString error;
        // The call must succeed for the older reading too: leaving the meter alone is a normal
        // outcome, not an error.
        QVERIFY2(moveMasterMeterForward(*t.db(), meter, 1234, cbrq.startOfDay(), &error), qPrintable(error));
        QCOMPARE(meterState(*t.db(), meter), after);
    }

    void carryingAMonth()
    {
        TAPBILL_OPEN_OFFICE(t, seedMeters);
        QVERIFY(generate(*t.db(), u"06"_s));
        // May's reading of Z1 changed afterwards, June's typed for Z1 and Z2 (Z2 holds a later date), Z3
        // left as generated.
        QVERIFY(t->exec(u"UPDATE zbcbjl SET byxzds = 1010 WHERE cmonth = 5"_s));
        QVERIFY(t->exec(u"UPDATE zbcbjl SET byxzds = 1200 WHERE cmonth = 6 AND bh = 'Z1'"_s));
        QVERIFY(t->exec(u"UPDATE zbcbjl SET byxzds = 650 WHERE cmonth = 6 AND bh = 'Z2'"_s));
        QString error;
        // Only June is carried, so the 1010 written to May must not show up in Z1. Z2 ignores its
        // 650 because it holds 1 July, later than 15 June. Z3 keeps 30 but gains the date of its
        // generated row.
        QVERIFY2(carryMonthToMasterMeters(*t.db(), 2024, 6, &error), qPrintable(error));
        QCOMPARE(meterState(*t.db(), u"Z1"_s), u"1200@2024-06-15"_s);
        QCOMPARE(meterState(*t.db(), u"Z2"_s), u"500@2024-07-01"_s);
        QCOMPARE(meterState(*t.db(), u"Z3"_s), u"30@2024-06-15"_s);
    }

    void latestReading()
    {
        TAPBILL_OPEN_OFFICE(t, seedMeters);
        LatestMasterReading latest;
        QString error;
        // May's reading was inserted before April's, so getting 1000 and its reader shows that the
        // date decides, not the order of entry.
        QVERIFY(latestMasterReading(*t.db(), u"Z1"_s, &latest, &error));
        QVERIFY(latest.found);
        QCOMPARE(latest.byxzds.toInt(), 1000);
        QCOMPARE(latest.cby, u"张抄表"_s);
        // No reading for Z3 is still a successful call. The struct is reused from Z1, so found has
        // to be set back to false.
        QVERIFY(latestMasterReading(*t.db(), u"Z3"_s, &latest, &error));
        QVERIFY(!latest.found);
    }
};

QTEST_MAIN(TestMasterMeterProcedures)
#include "test_mastermeter_procedures.moc"
