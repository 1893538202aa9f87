// The arrears message as the switches and the amounts make it, and its length in GB2312 bytes with
// the number of messages the gateway makes of it.

#include "charging/messages/rules/arrears_message.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

class TestArrearsMessage : public QObject
{
    Q_OBJECT
private slots:
    void text_data()
    {
        QTest::addColumn<QString>("switches"); // name, code, month: 1 ticked
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("hm");
        // Water fee has no column because the text names it in every row. The first three amounts
        // decide which other fees are named; the sum printed is zje as given, not added up from
        // them.
        QTest::addColumn<QList<qint64>>("cents"); // pwje, wwf, cnje, zje
        QTest::addColumn<QString>("text");
        const QString closing = u"，多谢您一直以来的支持。【XX供水】"_s;
        QTest::newRow("every part")
            << u"111"_s << u"尊敬的"_s << u"张三"_s << QList<qint64>{500, 300, 120, 4570}
            << u"尊敬的张三您好！水表编号：00000123在2024年06月止水费、污处费、卫生费、滞纳金共欠45.70元"_s + closing;
        QTest::newRow("no sewage, sanitation or late fee")
            << u"111"_s << u"尊敬的"_s << u"张三"_s << QList<qint64>{0, 0, 0, 2000}
            << u"尊敬的张三您好！水表编号：00000123在2024年06月止水费共欠20.00元"_s + closing;
        QTest::newRow("late fee alone")
            << u"111"_s << u"尊敬的"_s << u"张三"_s << QList<qint64>{0, 0, 30, 2030}
            << u"尊敬的张三您好！水表编号：00000123在2024年06月止水费、滞纳金共欠20.30元"_s + closing;
        // The name takes 您好！ with it and the month takes 在 and 止 with it, while the opening and
        // the fees remain.
        QTest::newRow("every switch off")
            << u"000"_s << u"尊敬的"_s << u"张三"_s << QList<qint64>{500, 0, 0, 2500}
            << u"尊敬的水费、污处费共欠25.00元"_s + closing;
        QTest::newRow("texts trimmed, no thousands separator")
            << u"100"_s << u"  尊敬的 "_s << u" 张三  "_s << QList<qint64>{0, 300, 0, 123456}
            << u"尊敬的张三您好！水费、卫生费共欠1234.56元"_s + closing;
    }
    void text()
    {
        QFETCH(QString, switches);
        QFETCH(QString, opening);
        QFETCH(QString, hm);
        QFETCH(QList<qint64>, cents);
        QFETCH(QString, text);
        ArrearsMessageSettings s;
        s.opening = opening;
        // Blanks around the closing, the month and the code must vanish from the text; the leading
        // zero of 06 must stay.
        s.closing = u" ，多谢您一直以来的支持。【XX供水】 "_s;
        s.withName = switches.at(0) == u'1';
        s.withCode = switches.at(1) == u'1';
        s.withMonth = switches.at(2) == u'1';
        s.year = u"2024"_s;
        s.month = u"06 "_s;
        ArrearsNotice n;
        n.code = u"00000123  "_s;
        n.hm = hm;
        n.pwje = Money::fromCents(cents.at(0));
        n.wwf = Money::fromCents(cents.at(1));
        n.cnje = Money::fromCents(cents.at(2));
        n.zje = Money::fromCents(cents.at(3));
        QCOMPARE(arrearsMessageText(s, n), text);
    }

    void length_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // A Chinese character counts two bytes: 67 x 2 = 134, the most that fits one message. One
        // more digit makes 135 and a second message.
        QTest::newRow("134 bytes: one message") << QString(67, u'水') << u"134字符（1条短信）"_s;
        QTest::newRow("135 bytes: two messages") << QString(67, u'水') + u'1' << u"135字符（2条短信）"_s;
        // Three Chinese characters and five single-byte ones: 3 x 2 + 5 = 11.
        QTest::newRow("digits count one byte") << u"共欠20.00元"_s << u"11字符（1条短信）"_s;
    }
    void length()
    {
        // The count and the number of messages are compared as one string, so the full-width
        // brackets belong to the expected result.
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(arrearsMessageLengthText(text), shown);
    }
};

// Both functions under test are plain text rules, so no widgets application is needed.
QTEST_GUILESS_MAIN(TestArrearsMessage)
#include "test_arrears_message.moc"
