// The simulated meter reader leaves a task as a terminal would: stopped meters untouched, read records
// with readings that follow their previous ones, one roll-over, some unread.

#include "handheldsim/handheldsim.h"
#include "platform/dbase/dbftable.h"
#include "reading/handheld/rules/exchange_rules.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

// Builds a terminal's task table, lets the simulator fill it in, then checks the returned counts
// and the records themselves.
class TestHandheldSim : public QObject
{
    Q_OBJECT

private slots:
    void readsLikeAMeterReader_data()
    {
        QTest::addColumn<bool>("large");
        QTest::newRow("ordinary") << false;
        QTest::newRow("large meters") << true;
    }
    void readsLikeAMeterReader()
    {
        QFETCH(bool, large);
        QTemporaryDir dir;
        const QString path = handheldsim::terminalTablePath(dir.path(), 0);
        // Index 0 leads into the COM1 folder, which has to exist before the table is created in
        // it.
        QVERIFY(QDir().mkpath(dir.filePath(u"COM1"_s)));
        QVERIFY(DbfTable::create(path, exchangeFields(large ? ExchangeKind::LargeMeter : ExchangeKind::Ordinary)));
        {
            // The block closes the writing table before readTask works on the same file.
            DbfTable t;
            QVERIFY(t.open(path, DbfTable::Mode::Write));
            for (int i = 0; i < 60; ++i) {
                // Of 60 records, six get flag 3 and six get flag 4. These are the 12 stopped
                // meters expected below, which leaves 48 to be read, changed or left unread.
                const QString flag = i % 10 == 3 ? u"3"_s : i % 10 == 4 ? u"4"_s : u" "_s;
                // Previous readings run from 100 to 159, and the highest possible is 9999.
                QVERIFY(t.append({{u"BH"_s, u"%1"_s.arg(i, 8, 10, QChar(u'0'))}, {u"SYXZDS"_s, 100 + i},
                                  {u"KDJXZ"_s, 9999}, {u"POST_FLAG"_s, flag}, {u"BJ"_s, u"原备注"_s}})
                        >= 0);
            }
        }
        const handheldsim::Outcome r = handheldsim::readTask(path, {7, QDate(2013, 2, 14), large});
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.stopped, 12);
        QCOMPARE(r.rolledOver, 1);
        QCOMPARE(r.read + r.meterChanged + r.unread, 48);
        QVERIFY(r.read > 10 && r.meterChanged > 0 && r.unread > 0);

        DbfTable t;
        QVERIFY(t.open(path));
        int rolled = 0;
        for (int rec : t.visibleRecords()) {
            const QString flag = t.value(rec, u"POST_FLAG"_s).toString().trimmed();
            const qint64 previous = t.value(rec, u"SYXZDS"_s).toLongLong();
            const qint64 current = t.value(rec, u"BYXZDS"_s).toLongLong();
            QCOMPARE(t.value(rec, u"BJ"_s).toString(), u"原备注"_s);
            if (flag == u"1"_s) {
                // A reading below its previous one on a read record can only be the roll-over, so
                // counting these must give 1.
                if (current < previous)
                    ++rolled;
                // The reading date is filled in for large meters and stays null for ordinary ones.
                QCOMPARE(t.value(rec, u"RQ"_s).isNull(), !large);
            } else if (flag.isEmpty() || flag == u"3"_s || flag == u"4"_s) {
                // Unread and stopped records must show no trace of a reading; records with a
                // changed meter match neither branch.
                QVERIFY(t.value(rec, u"BYXZDS"_s).isNull());
                QVERIFY(t.value(rec, u"RQ"_s).isNull());
            }
        }
        QCOMPARE(rolled, 1);
    }

    void aMissingTableIsReported()
    {
        QTemporaryDir dir;
        // No table was created in this directory, so the outcome has to carry an error text.
        const handheldsim::Outcome r = handheldsim::readTask(handheldsim::terminalTablePath(dir.path(), 1), {});
        QVERIFY(!r.error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHandheldSim)
#include "test_handheldsim.moc"
