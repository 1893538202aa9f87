#include "charging/rules/debit_bill_documents.h"
#include "charging/rules/receipt_documents.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

// The month that decides whether a village's sanitation fees go on a voucher of their own, as the counter
// and the debit-bill printing both read it.
class TestVillageVouchers : public QObject
{
    Q_OBJECT

private slots:
    void readingMonth_data()
    {
        QTest::addColumn<QDate>("cbrq");
        QTest::addColumn<bool>("byJuly2010");
        QTest::newRow("no reading date") << QDate() << true;
        QTest::newRow("an earlier year's December") << QDate(2009, 12, 31) << true;
        QTest::newRow("first of July 2010") << QDate(2010, 7, 1) << true;
        QTest::newRow("last of July 2010") << QDate(2010, 7, 31) << true;
        QTest::newRow("first of August 2010") << QDate(2010, 8, 1) << false;
        QTest::newRow("a later year's January") << QDate(2011, 1, 1) << false;
    }

    void readingMonth()
    {
        QFETCH(QDate, cbrq);
        QFETCH(bool, byJuly2010);
        QCOMPARE(readByJuly2010(cbrq), byJuly2010);
        // A debit bill follows the same month, for village bills only.
        QCOMPARE(isOldVillageBill(u"B"_s, cbrq), byJuly2010);
        QCOMPARE(isOldVillageBill(u"A"_s, cbrq), false);
    }

    void villageMark_data()
    {
        QTest::addColumn<QString>("tsdm");
        QTest::addColumn<bool>("village");
        QTest::newRow("village") << u"B"_s << true;
        QTest::newRow("village, padded") << u" B "_s << true;
        QTest::newRow("town") << u"A"_s << false;
        QTest::newRow("lower case is no mark") << u"b"_s << false;
        QTest::newRow("no mark") << QString() << false;
    }

    void villageMark()
    {
        QFETCH(QString, tsdm);
        QFETCH(bool, village);
        QCOMPARE(isOldVillageBill(tsdm, QDate(2010, 7, 31)), village);
        QCOMPARE(isOldVillageBill(tsdm, QDate(2010, 8, 1)), false);
    }
};

QTEST_GUILESS_MAIN(TestVillageVouchers)
#include "test_village_vouchers.moc"
