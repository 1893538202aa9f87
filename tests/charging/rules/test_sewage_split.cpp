/*
 * Checks how SplitSewageFee divides a bill's sewage fee into two tiers of price, volume and
 * amount. Each table row gives a class, a reading date and the six figures expected, as text;
 * split() turns them into money values and compares them by position, so the order in the list
 * must stay as it is. A separate test follows values with more decimals through the rounding.
 */
#include "charging/rules/sewage_split.h"
#include "core/rules/money_testing.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using tapbill::test::money;

class TestSewageSplit : public QObject
{
    Q_OBJECT
private slots:
    void split_data()
    {
        QTest::addColumn<bool>("classFound");
        QTest::addColumn<QString>("a5");
        QTest::addColumn<QString>("dj1");
        QTest::addColumn<QDate>("cbrq");
        // expected: pwdj1, pwsl1, pwje1, pwdj2, pwsl2, pwje2
        QTest::addColumn<QStringList>("expected");

        // The bill: 100 cubic metres, stored sewage price 0.75 and fee 60.00; the class: share 0.8 of
        // the volume, of which 0.6 at 1.00 and the rest at 1.20.
        QTest::newRow("tiered prices") << true << u"0.8"_s << u"1.00"_s << QDate(2010, 5, 10)
                                       << QStringList{u"1.00"_s, u"48"_s, u"48.00"_s, u"1.20"_s, u"32"_s, u"38.40"_s};
        // Volumes split as for new prices: 100 × 0.8 = 80, of which 80 × 0.6 = 48 and the
        // remaining 32. The prices are 0.60 and 0.50 whatever the class says, and the second
        // amount is the remainder 60.00 − 28.80 = 31.20, not 0.50 × 32 = 16.00.
        QTest::newRow("old prices keep the stored total")
            << true << u"0.8"_s << u"1.00"_s << QDate(2005, 12, 20)
            << QStringList{u"0.60"_s, u"48"_s, u"28.80"_s, u"0.50"_s, u"32"_s, u"31.20"_s};
        QTest::newRow("first day of 2006 still old") << true << u"0.8"_s << u"1.00"_s << QDate(2006, 1, 1)
                                                     << QStringList{u"0.60"_s, u"48"_s, u"28.80"_s, u"0.50"_s,
                                                                    u"32"_s, u"31.20"_s};
        // From this day the class prices count and the stored fee no longer limits the sum: 48.00
        // + 38.40 = 86.40 against 60.00.
        QTest::newRow("second day of 2006 new") << true << u"0.8"_s << u"1.00"_s << QDate(2006, 1, 2)
                                                << QStringList{u"1.00"_s, u"48"_s, u"48.00"_s, u"1.20"_s, u"32"_s,
                                                               u"38.40"_s};
        QTest::newRow("no reading date counts as old") << true << u"0.8"_s << u"1.00"_s << QDate()
                                                       << QStringList{u"0.60"_s, u"48"_s, u"28.80"_s, u"0.50"_s,
                                                                      u"32"_s, u"31.20"_s};
        // With no class nothing is split: the stored price, the whole volume and the stored fee
        // land in the first tier.
        QTest::newRow("class missing") << false << u"0.8"_s << u"1.00"_s << QDate(2010, 5, 10)
                                       << QStringList{u"0.75"_s, u"100"_s, u"60.00"_s, u"0"_s, u"0"_s, u"0"_s};
        QTest::newRow("share 0") << true << u"0"_s << u"1.00"_s << QDate(2010, 5, 10)
                                 << QStringList{u"0.75"_s, u"100"_s, u"60.00"_s, u"0"_s, u"0"_s, u"0"_s};
        // The share still reduces the volume, 100 × 0.8 = 80, while price and amount fall back to
        // the stored ones.
        QTest::newRow("no first-tier price") << true << u"0.8"_s << u"0"_s << QDate(2010, 5, 10)
                                             << QStringList{u"0.75"_s, u"80"_s, u"60.00"_s, u"0"_s, u"0"_s, u"0"_s};
    }
    void split()
    {
        QFETCH(bool, classFound);
        QFETCH(QString, a5);
        QFETCH(QString, dj1);
        QFETCH(QDate, cbrq);
        QFETCH(QStringList, expected);
        const SewageSplitBill bill{money(u"100"_s), money(u"0.75"_s), money(u"60.00"_s), cbrq};
        // Stays empty for a missing class, which is a different input from a class whose values
        // are zero.
        std::optional<SewageClassSplit> c;
        if (classFound)
            c = SewageClassSplit{money(a5), money(dj1), money(u"0.6"_s), money(u"1.20"_s)};
        const SewageSplit s = SplitSewageFee(bill, c);
        QCOMPARE(s.pwdj1, money(expected[0]));
        QCOMPARE(s.pwsl1, money(expected[1]));
        QCOMPARE(s.pwje1, money(expected[2]));
        QCOMPARE(s.pwdj2, money(expected[3]));
        QCOMPARE(s.pwsl2, money(expected[4]));
        QCOMPARE(s.pwje2, money(expected[5]));
    }

    // Shares with more decimals keep four decimals; the list rounds them half away from zero.
    void keepsFourDecimals()
    {
        const SewageSplitBill bill{money(u"17"_s), money(u"0.75"_s), money(u"12.8"_s), QDate(2010, 5, 10)};
        const SewageSplit s =
            SplitSewageFee(bill, SewageClassSplit{money(u"0.9"_s), money(u"0.83"_s), money(u"0.35"_s), money(u"0.97"_s)});
        QCOMPARE(s.pwsl1, money(u"5.355"_s));   // 17 × 0.9 × 0.35
        QCOMPARE(s.pwje1, money(u"4.4446"_s));  // 0.83 × 5.355 = 4.44465, ties to even
        QCOMPARE(s.pwsl2, money(u"9.945"_s));   // 15.3 − 5.355
        QCOMPARE(s.pwje2, money(u"9.6466"_s));  // 0.97 × 9.945 = 9.64665, ties to even
        QCOMPARE(s.pwje1.rounded(2), money(u"4.44"_s));
        QCOMPARE(s.pwsl1.rounded(2), money(u"5.36"_s));
    }
};

QTEST_GUILESS_MAIN(TestSewageSplit)
#include "test_sewage_split.moc"
