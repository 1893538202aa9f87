#include "platform/data/money.h"

#include <QTest>

using tapbill::Money;
using namespace Qt::StringLiterals;

class TestMoney : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("raw");
        QTest::newRow("whole") << u"12"_s << true << qint64(120000);
        QTest::newRow("negative") << u"-12.5"_s << true << qint64(-125000);
        QTest::newRow("four decimals") << u"12.3456"_s << true << qint64(123456);
        QTest::newRow("fifth decimal rounds up") << u"0.00005"_s << true << qint64(1);
        QTest::newRow("fifth decimal rounds away from zero") << u"-0.00005"_s << true << qint64(-1);
        QTest::newRow("fifth decimal below half") << u"1.23454"_s << true << qint64(12345);
        QTest::newRow("grouping and blanks") << u" 1,234.50 "_s << true << qint64(12345000);
        QTest::newRow("leading point") << u".5"_s << true << qint64(5000);
        QTest::newRow("plus") << u"+3"_s << true << qint64(30000);
        QTest::newRow("exponent") << u"1e2"_s << true << qint64(1000000);
        QTest::newRow("empty") << QString() << false << qint64(0);
        QTest::newRow("letters") << u"12a"_s << false << qint64(0);
        QTest::newRow("two points") << u"1.2.3"_s << false << qint64(0);
        QTest::newRow("sign only") << u"-"_s << false << qint64(0);
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, raw);
        const auto m = Money::parse(text);
        QCOMPARE(m.has_value(), ok);
        if (ok)
            QCOMPARE(m->raw(), raw);
    }

    void format_data()
    {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("two") << qint64(123456) << 2 << u"12.35"_s;
        QTest::newRow("half away") << qint64(-125) << 2 << u"-0.01"_s;
        QTest::newRow("zero decimals") << qint64(125000) << 0 << u"13"_s;
        QTest::newRow("four") << qint64(1) << 4 << u"0.0001"_s;
        QTest::newRow("negative small") << qint64(-49) << 2 << u"0.00"_s;
    }
    void format()
    {
        QFETCH(qint64, raw);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(Money::fromRaw(raw).toString(decimals), text);
    }

    void fromVariant_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("raw");
        QTest::newRow("sqlite real 12.3") << QVariant(12.3) << qint64(123000);
        QTest::newRow("sum of 0.1 and 0.2") << QVariant(0.1 + 0.2) << qint64(3000);
        QTest::newRow("integer") << QVariant(qlonglong(7)) << qint64(70000);
        QTest::newRow("exact text") << QVariant(u"0.30"_s) << qint64(3000);
        QTest::newRow("null") << QVariant(QMetaType::fromType<double>()) << qint64(0);
        // Doubles that are not a ten-thousandth: rounded on their fifteen-digit text, half away from zero.
        QTest::newRow("fifth decimal rounds up") << QVariant(0.12345) << qint64(1235);
        QTest::newRow("negative fifth decimal") << QVariant(-2.00005) << qint64(-20001);
        QTest::newRow("binary noise below a fen") << QVariant(1.0 / 3.0) << qint64(3333);
        QTest::newRow("tiny, in exponent form") << QVariant(5e-05) << qint64(1);
        QTest::newRow("negative amount") << QVariant(-1234.56) << qint64(-12345600);
        QTest::newRow("large amount") << QVariant(98765432109.99) << qint64(987654321099900);
        QTest::newRow("negative zero") << QVariant(-0.0) << qint64(0);
    }
    void fromVariant()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, raw);
        QCOMPARE(Money::fromVariant(value).raw(), raw);
    }
};

QTEST_APPLESS_MAIN(TestMoney)
#include "test_money.moc"
