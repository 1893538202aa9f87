/*
 * Pins down the conversion between QString and GBK bytes, and the helpers that measure, cut and
 * pad text for fields of a fixed byte width. Widths count encoded bytes, so a Chinese character
 * takes two and an ASCII one takes one. Many cases put the limit in the middle of a two-byte
 * character, where a plain cut would leave half of it. The data tables cover whole text, text with
 * no GBK form, fields read back from bytes, and cuts made on raw bytes.
 */
#include "platform/text/gbk.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {
QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}
} // namespace

class TestGbk : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << u"COM3"_s << QByteArray("COM3");
        QTest::newRow("chinese") << u"中文"_s << hex("d6d0cec4");
        QTest::newRow("key of the card switch") << u"磁卡收费"_s << hex("b4c5bfa8cad5b7d1");
        // Symbols that plain GB2312 converters lack but code page 936 maps.
        QTest::newRow("euro is one byte") << u"€"_s << hex("80");
        QTest::newRow("middle dot and dash") << u"·—"_s << hex("a1a4a1aa");
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(toGbk(text), bytes);
        QCOMPARE(fromGbk(bytes), text);
        // The helper must give the encoded size, not the number of characters: "中文" is two
        // characters and four bytes.
        QCOMPARE(gbkLength(text), bytes.size());
        QVERIFY(isGbkEncodable(text));
    }

    void unencodable()
    {
        const QString text = u"水😀"_s;
        QVERIFY(!isGbkEncodable(text));
        // The emoji is two UTF-16 units but becomes one question mark (3f), after the two bytes
        // cbae. A replacement for each unit would give four bytes and shift whatever follows in a
        // record.
        QCOMPARE(toGbk(text), hex("cbae3f"));
        // The length helpers agree with what toGbk writes, so padded fields stay exactly wide.
        QCOMPARE(gbkLength(text), 3);
        QCOMPARE(gbkPadRight(text, 4).size(), 4);
    }

    // A field cut by its writer in the middle of a character must be noticed, never silently shortened
    // or filled with an invented character.
    void fieldDecoding_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<bool>("invalid");
        QTest::newRow("whole") << hex("d6d0cec4") << u"中文"_s << false << false;
        // The unpaired ce is reported through the cut flag, not as invalid, and adds nothing to
        // the text. The two flags keep a field that ended too early apart from one with bad bytes
        // inside.
        QTest::newRow("cut after lead byte") << hex("d6d0ce") << u"中"_s << true << false;
        QTest::newRow("lone lead byte") << hex("ce") << QString() << true << false;
        QTest::newRow("trail byte looks like ascii") << hex("b5c0") << u"道"_s << false << false;
        // 41 is the letter A on its own but a valid second byte after 81, so bytes must be read in
        // pairs from the start.
        QTest::newRow("trail byte is a letter") << hex("8141") << u"丄"_s << false << false;
        // 30 cannot be a second byte, so 81 alone becomes the replacement character, 30 stays the
        // digit 0, and the pair after it decodes normally.
        QTest::newRow("bad pair in the middle") << hex("8130d6d0") << u"\uFFFD0中"_s << false << true;
        QTest::newRow("padding kept") << QByteArray("ab  ") << u"ab  "_s << false << false;
        QTest::newRow("empty") << QByteArray() << QString() << false << false;
    }
    void fieldDecoding()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, text);
        QFETCH(bool, cut);
        QFETCH(bool, invalid);
        const GbkField f = decodeGbkField(field);
        QCOMPARE(f.text, text);
        QCOMPARE(f.cutCharacter, cut);
        QCOMPARE(f.invalidBytes, invalid);
        QCOMPARE(f.isClean(), !cut && !invalid);
    }

    // Fields are decoded one by one: a cut at the end of one field does not swallow the next field's
    // first byte (a stateful decoder would carry the lead byte over).
    void fieldsIndependent()
    {
        // The lead byte ce followed by 41 would form a valid pair, so a carried-over byte would
        // swallow the A of the second field.
        const QByteArray first = hex("d6d0ce");
        const QByteArray second = QByteArray("AB");
        QCOMPARE(decodeGbkField(first).text, u"中"_s);
        QCOMPARE(decodeGbkField(second).text, u"AB"_s);
    }

    void cutAndPad_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QByteArray>("padRight");
        QTest::addColumn<QByteArray>("padLeft");
        QTest::newRow("fits") << u"ab"_s << 4 << u"ab"_s << QByteArray("ab  ") << QByteArray("  ab");
        QTest::newRow("exact") << u"中文"_s << 4 << u"中文"_s << hex("d6d0cec4") << hex("d6d0cec4");
        // "a中" takes three bytes and the next character would need bytes four and five, so the cut
        // falls at three and one space (20) fills the width.
        QTest::newRow("would split a character") << u"a中文"_s << 4 << u"a中"_s << hex("61d6d020")
                                                 << hex("2061d6d0");
        // No character fits in one byte, so the text is empty, yet both pads still return the full
        // width.
        QTest::newRow("only half fits") << u"中"_s << 1 << QString() << QByteArray(" ") << QByteArray(" ");
        QTest::newRow("zero width") << u"abc"_s << 0 << QString() << QByteArray() << QByteArray();
        // The cut counts the emoji as the one byte it encodes to, but returns the original
        // character. The question mark appears only in the encoded results.
        QTest::newRow("surrogate pair is one character") << u"a😀b"_s << 2 << u"a😀"_s << QByteArray("a?")
                                                         << QByteArray("a?");
    }
    void cutAndPad()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, left);
        QFETCH(QByteArray, padRight);
        QFETCH(QByteArray, padLeft);
        QCOMPARE(gbkLeft(text, width), left);
        QCOMPARE(gbkPadRight(text, width), padRight);
        QCOMPARE(gbkPadLeft(text, width), padLeft);
    }

    void padFill()
    {
        QCOMPARE(gbkPadLeft(u"42"_s, 5, '0'), QByteArray("00042"));
    }

    void byteBoundary_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("boundary");
        // With 61 d6d0 cec4 a limit of 2 falls between d6 and d0, so the boundary moves back to 1.
        // A limit of 3 falls after the pair and stays.
        QTest::newRow("inside a pair") << hex("61d6d0cec4") << 2 << 1;
        QTest::newRow("after a pair") << hex("61d6d0cec4") << 3 << 3;
        QTest::newRow("trail byte that looks like ascii") << hex("d6d041") << 1 << 0;
        // Limits outside the array are brought back into it: 10 on two bytes gives 2, and the
        // negative one below gives 0.
        QTest::newRow("more than there is") << QByteArray("ab") << 10 << 2;
        QTest::newRow("negative") << QByteArray("ab") << -1 << 0;
        // A lead byte with no partner counts as a single byte here, so this cut does not remove
        // it; decodeGbkField is what reports it.
        QTest::newRow("lone lead at end counts as one") << hex("61ce") << 2 << 2;
    }
    void byteBoundary()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, max);
        QFETCH(int, boundary);
        QCOMPARE(gbkBoundary(bytes, max), boundary);
        QCOMPARE(gbkCut(bytes, max), bytes.left(boundary));
    }
};

// Runs without an application object.
QTEST_APPLESS_MAIN(TestGbk)
#include "test_gbk.moc"
