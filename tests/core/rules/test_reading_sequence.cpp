// The reading-sequence zero fill: what a typed sequence number, or a book or area code typed into a
// sequence box, is searched as.

#include "core/rules/reading_sequence.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

class TestReadingSequence : public QObject
{
    Q_OBJECT
private slots:
    void zeroFill_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // Zeros are appended on the right up to ten characters, so the typed text stays the
        // leading part of the number.
        QTest::newRow("one character gets nine zeros") << u"1"_s << u"1000000000"_s;
        QTest::newRow("a book stands for its first number") << u"0101"_s << u"0101000000"_s;
        QTest::newRow("an area of two characters") << u"02"_s << u"0200000000"_s;
        QTest::newRow("seven characters get three zeros") << u"0201000"_s << u"0201000000"_s;
        QTest::newRow("eight characters get two zeros") << u"01010000"_s << u"0101000000"_s;
        // Because the zero goes to the end, the final 1 moves one place up and reads as 10.
        QTest::newRow("nine characters get one zero") << u"010100001"_s << u"0101000010"_s;
        QTest::newRow("ten stay as typed") << u"0201000004"_s << u"0201000004"_s;
        QTest::newRow("longer stay as typed") << u"02010000045"_s << u"02010000045"_s;
        // The blanks must go before counting: with them the text has six characters and would get
        // four zeros instead of six.
        QTest::newRow("blanks around are dropped first") << u" 0101 "_s << u"0101000000"_s;
        QTest::newRow("letters are kept as typed") << u"a1"_s << u"a100000000"_s;
        // An empty box must not turn into ten zeros, which would be a search of its own.
        QTest::newRow("an empty box stays empty") << u"   "_s << QString();
        QTest::newRow("nothing stays nothing") << QString() << QString();
    }
    void zeroFill()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        const QString filled = SequenceZeroPad(typed);
        QCOMPARE(filled, expected);
        // Longer input is never cut, so ten is a lower limit here and not an exact length.
        QVERIFY(filled.isEmpty() || filled.size() >= kReadingSequenceLength);
    }
};

QTEST_APPLESS_MAIN(TestReadingSequence)
#include "test_reading_sequence.moc"
