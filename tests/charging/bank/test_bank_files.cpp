// The bank files byte for byte: the collection lines of each site, the result lines and worksheet rows
// read back (with the lines and rows that cannot be read), and the worksheet reader on the office's own
// spreadsheets and on a workbook in its compound-document container.

#include "charging/bank/bank_file_rules.h"
#include "platform/sheet/biffreader.h"
#include "platform/sheet/biffwriter.h"
#include "platform/text/gbk.h"

#include <QBuffer>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

// The data tables below carry this type and the next through QVariant, from addColumn to QFETCH.
// The macro specialises a Qt template, so both lines must stay at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(tapbill::BankSite)
Q_DECLARE_METATYPE(tapbill::CollectionLine)

namespace {

// Dereferences the parse result unchecked, so it takes only literals that Money::parse accepts.
// The text goes through fromLatin1, which rules out full-width digits here.
Money yuan(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// The amounts are chosen so that each way of splitting them shows in a line: 10 + 3 + 2 + 0.35 =
// 15.35. The total is set by hand and not added up, so a change to one part has to be carried into
// zje and into the expected lines of collectionLines_data.
CollectionLine bill(const QString &code, const QString &yhzh, const QString &kfmc)
{
    CollectionLine b;
    b.code = code;
    b.yhzh = yhzh;
    b.kfmc = kfmc;
    b.sfje = yuan("10");
    b.pwje = yuan("3");
    b.wwf1 = yuan("2");
    b.cnje = yuan("0.35");
    b.zje = yuan("15.35");
    b.cbrq = QDate(2010, 1, 5);
    // Billing year and month are separate from the reading day. The December case changes these
    // two alone, and its line then shows 2010.01.05 beside 200912.
    b.cyear = 2010;
    b.cmonth = 1;
    return b;
}

QByteArray blanks(int n)
{
    return QByteArray(n, ' ');
}

// A workbook of the common binary format in its container, as spreadsheet programs save it: a
// globals part with the shared strings (one of them cut by a CONTINUE record), then the worksheet.
QByteArray compoundWorkbook()
{
    // Low byte first, as the format stores its numbers; u32 below builds on it by writing the low
    // half before the high half.
    auto u16 = [](QByteArray &b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); };
    auto u32 = [&](QByteArray &b, quint32 v) { u16(b, quint16(v & 0xffff)); u16(b, quint16(v >> 16)); };
    // A record is its type, the length of its body and the body. The length has 16 bits and leaves
    // out the four bytes of the head itself.
    auto record = [&](QByteArray &s, quint16 type, const QByteArray &body) {
        u16(s, type);
        u16(s, quint16(body.size()));
        s += body;
    };
    // Opening record of a part: 0x0005 starts the globals, 0x0010 the worksheet. Twelve zero bytes
    // fill the body up to 16.
    auto bof = [&](quint16 kind) {
        QByteArray b;
        u16(b, 0x0600);
        u16(b, kind);
        b += QByteArray(12, '\0');
        return b;
    };
    QByteArray stream;
    record(stream, 0x0809, bof(0x0005));
    // Shared strings: "code" (compressed), "张三" (two-byte), "ABCDEF" cut after "ABC".
    QByteArray sst;
    // Two counts come first: the uses of shared strings in cells, then the distinct strings. They
    // agree here because each of the three strings is used by exactly one cell.
    u32(sst, 3);
    u32(sst, 3);
    // The length in front of a string counts characters, not bytes. The flag byte after it gives
    // the width: 0 for one byte a character, 1 for two, so the two characters of the next string
    // take four bytes.
    u16(sst, 4);
    sst.append(char(0)).append("code");
    u16(sst, 2);
    sst.append(char(1));
    for (char16_t c : std::u16string_view(u"张三"))
        u16(sst, quint16(c));
    // The string announces six characters but this record ends after three. A reader has to
    // remember the three still owed and fetch them from the record that follows.
    u16(sst, 6);
    sst.append(char(0)).append("ABC");
    record(stream, 0x00FC, sst);
    QByteArray cont;
    // A string carried on in a CONTINUE record starts with a flag byte of its own. Here the width
    // changes from one byte to two in the middle of the string, so a reader that kept the old
    // width, or took the flag for a character, would not arrive at "ABCDEF".
    cont.append(char(1));
    for (char16_t c : std::u16string_view(u"DEF"))
        u16(cont, quint16(c));
    record(stream, 0x003C, cont);
    record(stream, 0x000A, {});
    // The globals part above has no entry for the worksheet or its position, so the reader has to
    // find the sheet without one.
    record(stream, 0x0809, bof(0x0010));
    // Row and column count from 0, and the last two bytes are the cell's format index. The cell at
    // (1, 1) therefore comes back as texts[1][1].
    auto cellHead = [&](int row, int col) {
        QByteArray b;
        u16(b, quint16(row));
        u16(b, quint16(col));
        u16(b, 0);
        return b;
    };
    QByteArray l = cellHead(0, 0);
    // The cell holds an index into the shared strings and no text: 0 gives "code", 1 the Chinese
    // name, 2 the string that was cut.
    u32(l, 0);
    record(stream, 0x00FD, l);
    l = cellHead(1, 1);
    u32(l, 1);
    record(stream, 0x00FD, l);
    l = cellHead(1, 3);
    u32(l, 2);
    record(stream, 0x00FD, l);
    // Column 2 is written after column 3, so the expected row also shows that cells are placed by
    // their column number and not by the order in which they arrive.
    QByteArray n = cellHead(1, 2);
    const double v = 20100705;
    quint64 bits;
    // Copies the bit pattern of the double; a cast would convert the value instead. The low 32
    // bits are written first.
    std::memcpy(&bits, &v, 8);
    u32(n, quint32(bits));
    u32(n, quint32(bits >> 32));
    record(stream, 0x0203, n);
    QByteArray mul; // 12.5 (RK: 1250 / 100) and 7 in columns 5 and 6 of row 2
    u16(mul, 2);
    u16(mul, 5);
    u16(mul, 0);
    // The two lowest bits say how to read the rest: bit 1 marks an integer, bit 0 a division by
    // 100. So (1250 << 2) | 3 = 5003 gives 5003 >> 2 = 1250 and then 12.5, while (7 << 2) | 2 = 30
    // gives plain 7.
    u32(mul, (1250u << 2) | 3u);
    u16(mul, 0);
    u32(mul, (7u << 2) | 2u);
    // The last column closes the record. With the first column it gives the number of values: 6 -
    // 5 + 1 = 2.
    u16(mul, 6);
    record(stream, 0x00BD, mul);
    record(stream, 0x000A, {});
    // A stream shorter than the 4096 bytes named in the header would belong in the container's
    // small-sector area, which is not built here. The filler records stand after the worksheet's
    // end record, so they add length and no cells. They bring the 173 bytes so far to 4229.
    while (stream.size() < 4200) // above the small-stream limit
        record(stream, 0x0000 + 0x00EF, QByteArray(100, '\0'));

    // Rounds up to whole sectors of 512 bytes: (4229 + 511) / 512 = 9, so the stream is filled
    // with zeros to 4608 bytes.
    const int sectors = int((stream.size() + 511) / 512);
    stream.append(QByteArray(sectors * 512 - stream.size(), '\0'));
    QByteArray header;
    header += QByteArray::fromHex("d0cf11e0a1b11ae1");
    header += QByteArray(16, '\0');
    u16(header, 0x003E);
    u16(header, 3);
    u16(header, 0xFFFE);
    // Sector sizes are given as powers of two: 9 for sectors of 512 bytes, 6 for small ones of 64.
    u16(header, 9);
    u16(header, 6);
    header += QByteArray(6, '\0');
    u32(header, 0); // directory sectors (version 3)
    u32(header, 1); // FAT sectors
    u32(header, 1); // first directory sector
    u32(header, 0);
    u32(header, 4096);
    u32(header, 0xFFFFFFFE); // no small-sector table
    u32(header, 0);
    u32(header, 0xFFFFFFFE); // no further table sectors
    u32(header, 0);
    // First of the 109 slots that tell where the FAT lies: sector 0. The loop starts at 1 because
    // this slot is taken, and the other 108 are marked unused, which makes the header exactly 512
    // bytes.
    u32(header, 0);
    for (int i = 1; i < 109; ++i)
        u32(header, 0xFFFFFFFF);
    // One entry for each sector. Sector 0 is marked as the table itself and sector 1, the
    // directory, ends its own chain. Sector s of the stream is sector s + 2 of the container and
    // points to s + 3, so nine sectors give 2 to 3, 3 to 4 and so on up to 10, which ends the
    // chain. The table is a single sector of 128 entries, so the stream must not exceed 126
    // sectors.
    QByteArray fat;
    u32(fat, 0xFFFFFFFD);
    u32(fat, 0xFFFFFFFE);
    for (int s = 0; s < sectors; ++s)
        u32(fat, s + 1 < sectors ? quint32(s + 3) : 0xFFFFFFFE);
    fat.append(QByteArray(512 - fat.size(), char(0xff)));
    // Builds a directory entry of 128 bytes. The name field is 64 bytes wide and its length is
    // counted in bytes with the closing zero, so "Workbook" gives (8 + 1) * 2 = 18. The root, type
    // 5, points to entry 1 as its child; without that link the workbook stream could not be
    // reached from the root.
    auto entry = [&](const QString &name, int type, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar c : name)
            u16(e, c.unicode());
        e.append(QByteArray(64 - e.size(), '\0'));
        u16(e, quint16((name.size() + 1) * 2));
        e.append(char(type)).append(char(1));
        u32(e, 0xFFFFFFFF);
        u32(e, 0xFFFFFFFF);
        u32(e, type == 5 ? 1 : 0xFFFFFFFF);
        e.append(QByteArray(36, '\0'));
        u32(e, start);
        u32(e, size);
        u32(e, 0);
        return e;
    };
    QByteArray directory = entry(u"Root Entry"_s, 5, 0xFFFFFFFE, 0) + entry(u"Workbook"_s, 2, 2, quint32(stream.size()));
    directory.append(QByteArray(512 - directory.size(), '\0'));
    // The order has to agree with the numbers written above: after the header the table is sector
    // 0, the directory sector 1, and the stream starts at sector 2.
    return header + fat + directory + stream;
}

} // namespace

// Most slots come in pairs: Qt Test runs the _data slot first and then calls its partner once for
// each row, where QFETCH takes the columns by name and type. A column renamed or retyped in one
// half must be changed in the other. The remaining slots build their own input.
class TestBankFiles : public QObject
{
    Q_OBJECT
private slots:
    // Expected lines are complete bytes in GBK with the closing CR LF, so a changed blank, bar or
    // line end fails the comparison.
    void collectionLines_data()
    {
        QTest::addColumn<BankSite>("site");
        QTest::addColumn<CollectionLine>("bill");
        QTest::addColumn<QByteArray>("line");

        QTest::newRow("plain site: fields as delivered, the number padded to ten")
            << BankSite::Plain << bill(u"00012345  "_s, u"6222000011112222"_s, u"张三 "_s)
            << toGbk(u"00012345  |6222000011112222|张三 |15.35|20100105|\r\n"_s);
        CollectionLine whole = bill(u"00012345  "_s, u"6222"_s, u"李四"_s);
        whole.zje = yuan("120");
        QTest::newRow("plain site: a whole amount has no point") << BankSite::Plain << whole
                                                                << toGbk(u"00012345  |6222|李四|120|20100105|\r\n"_s);
        // The second fee gathers sfje, wwf1 and cnje: 10 + 2 + 0.35 = 12.35, beside pwje 3 and the
        // total 15.35. The name loses its blanks while the customer number keeps its two.
        QTest::newRow("QVA: name trimmed, the fees split, the reading day and billing month")
            << BankSite::QVA << bill(u"00000001  "_s, u"6222"_s, u" 李四 "_s)
            << toGbk(u"00000001  |6222|李四|3|12.35|15.35|2010.01.05|201001|\r\n"_s);
        CollectionLine december = bill(u"00000001  "_s, u"6222"_s, u"李四"_s);
        december.cyear = 2009;
        december.cmonth = 12;
        QTest::newRow("QVA: a two-digit month")
            << BankSite::QVA << december << toGbk(u"00000001  |6222|李四|3|12.35|15.35|2010.01.05|200912|\r\n"_s);
        // Here pwje and wwf1 go together, 3 + 2 = 5.00, and sfje and cnje, 10 + 0.35 = 10.35. The
        // name fills 40 bytes of GBK, 4 of text and 36 of blanks, and an amount fills 13, aligned
        // to the right.
        QTest::newRow("QVB: fixed widths, 119 bytes")
            << BankSite::QVB << bill(u"00000001  "_s, u"62220000111122223"_s, u"张三"_s)
            << QByteArray("62220000111122223|00000001|") + toGbk(u"张三"_s) + blanks(36) + "|" + blanks(9)
                   + "5.00|" + blanks(8) + "10.35|" + blanks(8) + "15.35|20100105|\r\n";
        // Nothing is cut off: the account is two digits wider than its 17 places and moves the
        // rest of the line. The name shows that width is counted in bytes, ten characters being 20
        // bytes and 20 blanks.
        QTest::newRow("QVB: ten Chinese characters and a 19-digit account push the line 2 bytes")
            << BankSite::QVB << bill(u"00000001  "_s, u"6222000011112222333"_s, u"一二三四五六七八九十"_s)
            << QByteArray("6222000011112222333|00000001|") + toGbk(u"一二三四五六七八九十"_s) + blanks(20) + "|"
                   + blanks(9) + "5.00|" + blanks(8) + "10.35|" + blanks(8) + "15.35|20100105|\r\n";
    }

    void collectionLines()
    {
        QFETCH(BankSite, site);
        QFETCH(CollectionLine, bill);
        QFETCH(QByteArray, line);
        QCOMPARE(collectionLine(site, bill), line);
    }

    void qvbLineWidth()
    {
        const QByteArray line = collectionLine(BankSite::QVB, bill(u"1"_s, u"6222"_s, u"张三"_s));
        QCOMPARE(line.size(), 119 + 2);
        // Positions of the bars, counted from 1. They follow from the widths 17, 8, 40, 13, 13, 13
        // and 8 with a bar after each: 17 + 1 = 18, 18 + 8 + 1 = 27, and so on to 119. The short
        // account and the one-digit code prove the padding.
        for (int at : {18, 27, 68, 82, 96, 110, 119})
            QCOMPARE(line.at(at - 1), '|');
    }

    void fileTypes_data()
    {
        QTest::addColumn<QString>("fileType");
        QTest::addColumn<bool>("text");
        QTest::newRow(".txt") << u".txt"_s << true;
        QTest::newRow(".txt padded as a fixed column") << u".txt   "_s << true;
        QTest::newRow(".TXT gives a spreadsheet") << u".TXT"_s << false;
        QTest::newRow(".xls") << u".xls"_s << false;
        QTest::newRow("nothing") << QString() << false;
    }

    void fileTypes()
    {
        QFETCH(QString, fileType);
        QFETCH(bool, text);
        QCOMPARE(isTextCollectionFile(fileType), text);
    }

    // Writing and reading are independent abilities of a site: the empty code writes and does not
    // read, QVC reads and does not write. Trailing blanks in the code do not count, but its case
    // does.
    void sites_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("writes");
        QTest::addColumn<bool>("reads");
        QTest::newRow("empty") << QString() << true << false;
        QTest::newRow("QVA") << u"QVA"_s << true << true;
        QTest::newRow("QVB padded") << u"QVB  "_s << true << true;
        QTest::newRow("QVC") << u"QVC"_s << false << true;
        QTest::newRow("lower case is another site") << u"qva"_s << false << false;
    }

    void sites()
    {
        QFETCH(QString, code);
        QFETCH(bool, writes);
        QFETCH(bool, reads);
        QCOMPARE(siteWritesCollectionText(bankSiteOf(code)), writes);
        QCOMPARE(siteReadsResultFiles(bankSiteOf(code)), reads);
    }

    void resultText_data()
    {
        QTest::addColumn<BankSite>("site");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("rows"); // code|cbrq|ykje|skje|jkrq|yybh|kfmc
        QTest::addColumn<QString>("error");

        // A QVA line reports the debit in two parts, and their sum, 12.50 + 3.00 = 15.5, is
        // expected both as the amount due and as the amount debited.
        const QString qva = u"00012345|2010-07-05|6222000011112222|张三|12.50|3.00|20100720||0000|"_s;
        QTest::newRow("QVA line, successful")
            << BankSite::QVA << qva + u"\r\n"_s
            << QStringList{u"00012345|2010-07-05|15.5|15.5|2010-07-20|0000|张三"_s} << QString();
        QTest::newRow("QVC reads as QVA, text after the last bar ignored")
            << BankSite::QVC << qva + u"rest\r\n"_s
            << QStringList{u"00012345|2010-07-05|15.5|15.5|2010-07-20|0000|张三"_s} << QString();
        QTest::newRow("QVA line with eight bars has no result code")
            << BankSite::QVA << u"00012345|2010/07/05|6222|张三|12.50|3.00|20100720||\r\n"_s
            << QStringList{u"00012345|2010-07-05|15.5|15.5|2010-07-20||张三"_s} << QString();
        // With nothing debited the posting date may be empty. The QVB row further down, which was
        // debited, is refused for the same gap.
        QTest::newRow("QVA failed debit without a posting date")
            << BankSite::QVA << u"00012345|2010-07-05|6222|张三|0|0|||3001|"_s
            << QStringList{u"00012345|2010-07-05|0|0||3001|张三"_s} << QString();
        QTest::newRow("blank lines anywhere, trailing ones too")
            << BankSite::QVA << u"\r\n"_s + qva + u"\r\n   \r\n"_s + qva + u"\r\n\r\n\r\n"_s
            << QStringList{u"00012345|2010-07-05|15.5|15.5|2010-07-20|0000|张三"_s,
                           u"00012345|2010-07-05|15.5|15.5|2010-07-20|0000|张三"_s}
            << QString();
        QTest::newRow("QVB result 1: debited, blanks trimmed")
            << BankSite::QVB
            << u"6222000011112222 |00000001|张三                                    |         5.00|        10.35|        15.35|20100105|20100120|1|\r\n"_s
            << QStringList{u"00000001|2010-01-05|15.35|15.35|2010-01-20|1|张三"_s} << QString();
        // The amount due is the line's third amount. It counts as debited only when the result is
        // exactly "1"; otherwise the amount debited is 0 while the amount due stays.
        QTest::newRow("QVB result 2: not debited, the amount due kept")
            << BankSite::QVB << u"6222|00000001|张三|5.00|10.35|15.35|20100105|20100120|2|"_s
            << QStringList{u"00000001|2010-01-05|15.35|0|2010-01-20|2|张三"_s} << QString();
        QTest::newRow("QVB result 01 is no success")
            << BankSite::QVB << u"6222|00000001|张三|5.00|10.35|15.35|20100105|20100120|01|"_s
            << QStringList{u"00000001|2010-01-05|15.35|0|2010-01-20|01|张三"_s} << QString();
        QTest::newRow("an impossible date names its line, the rows before it kept")
            << BankSite::QVA << qva + u"\r\n\r\n00012345|2010-02-30|6222|张三|1|2|20100720||0000|\r\n"_s + qva
            << QStringList{u"00012345|2010-07-05|15.5|15.5|2010-07-20|0000|张三"_s} << u"第3行数据有误，请检查！"_s;
        QTest::newRow("an amount that is no number")
            << BankSite::QVA << u"00012345|2010-07-05|6222|张三|12,5x|3|20100720||0000|"_s << QStringList()
            << u"第1行数据有误，请检查！"_s;
        QTest::newRow("a short line")
            << BankSite::QVA << u"00012345|2010-07-05|6222|\r\n"_s << QStringList() << u"第1行数据有误，请检查！"_s;
        QTest::newRow("a debited row without its posting date")
            << BankSite::QVB << u"6222|00000001|张三|5|10|15|20100105||1|"_s << QStringList()
            << u"第1行数据有误，请检查！"_s;
        QTest::newRow("a site without a result layout")
            << BankSite::Plain << qva << QStringList() << u"代扣银行参数设置有误！"_s;

        // Amounts: a line whose amount would come out wrong stops the reading like any bad line.
        auto qvaAmounts = [](const QString &a, const QString &b) {
            return u"00012345|2010-07-05|6222|张三|%1|%2|20100720||0000|\r\n"_s.arg(a, b);
        };
        // The highest amount accepted in these rows, 922337203685477.5807, is the largest signed
        // 64-bit number counted in ten-thousandths. Either part fits alone, but the sum of
        // 1800000000000000 lies far above it.
        QTest::newRow("two amounts whose sum wrapped round")
            << BankSite::QVA << qvaAmounts(u"900000000000000"_s, u"900000000000000"_s) << QStringList()
            << u"第1行数据有误，请检查！"_s;
        QTest::newRow("a negative amount")
            << BankSite::QVA << qva + u"\r\n"_s + qvaAmounts(u"-15.5"_s, u"0"_s)
            << QStringList{u"00012345|2010-07-05|15.5|15.5|2010-07-20|0000|张三"_s} << u"第2行数据有误，请检查！"_s;
        QTest::newRow("a negative second amount")
            << BankSite::QVA << qvaAmounts(u"20"_s, u"-5"_s) << QStringList() << u"第1行数据有误，请检查！"_s;
        QTest::newRow("an amount beyond the range")
            << BankSite::QVA << qvaAmounts(u"922337203685477.5808"_s, u"0"_s) << QStringList()
            << u"第1行数据有误，请检查！"_s;
        QTest::newRow("the largest amount, as one")
            << BankSite::QVA << qvaAmounts(u"922337203685477.58"_s, u"0"_s)
            << QStringList{u"00012345|2010-07-05|922337203685477.58|922337203685477.58|2010-07-20|0000|张三"_s}
            << QString();
        QTest::newRow("the largest amount, as a sum")
            << BankSite::QVA << qvaAmounts(u"900000000000000"_s, u"22337203685477.5807"_s)
            << QStringList{u"00012345|2010-07-05|922337203685477.5807|922337203685477.5807|2010-07-20|0000|张三"_s}
            << QString();
        // The amounts are also added up over the lines: the second line would bring the total to
        // 1000000000000000, so it is the one reported although it is valid by itself.
        QTest::newRow("lines that fit alone but not together")
            << BankSite::QVA << qvaAmounts(u"500000000000000"_s, u"0"_s) + qvaAmounts(u"500000000000000"_s, u"0"_s)
            << QStringList{u"00012345|2010-07-05|500000000000000|500000000000000|2010-07-20|0000|张三"_s}
            << u"第2行数据有误，请检查！"_s;
        // A bank's amount is a plain decimal number: what a typed box would read leniently is a bad line.
        const QList<std::pair<const char *, QString>> notPlain{
            {"a group separator", u"12,50"_s},    {"full-width digits", u"１０.00"_s}, {"a plus sign", u"+5"_s},
            {"an exponent", u"1e3"_s},            {"two points", u"1.2.3"_s},       {"a point alone", u"."_s},
            {"a blank inside", u"12 50"_s},       {"a full-width point", u"10．5"_s}};
        for (const auto &[name, amount] : notPlain)
            QTest::newRow(qPrintable(u"QVA: "_s + QString::fromLatin1(name)))
                << BankSite::QVA << qva + u"\r\n"_s + qvaAmounts(amount, u"0"_s)
                << QStringList{u"00012345|2010-07-05|15.5|15.5|2010-07-20|0000|张三"_s} << u"第2行数据有误，请检查！"_s;
        // The amount due has to be readable even when the result says that nothing was debited.
        QTest::newRow("QVB: an amount due with a group separator")
            << BankSite::QVB << u"6222|00000001|张三|5.00|10.35|1,015.35|20100105|20100120|2|"_s << QStringList()
            << u"第1行数据有误，请检查！"_s;
        QTest::newRow("plain decimals as banks write them")
            << BankSite::QVA << qvaAmounts(u"0012.50"_s, u".5"_s)
            << QStringList{u"00012345|2010-07-05|13|13|2010-07-20|0000|张三"_s} << QString();
        QTest::newRow("QVB: a negative amount due")
            << BankSite::QVB << u"6222|00000001|张三|5.00|10.35|-15.35|20100105|20100120|2|"_s << QStringList()
            << u"第1行数据有误，请检查！"_s;
        QTest::newRow("QVB: an amount due beyond the range")
            << BankSite::QVB << u"6222|00000001|张三|5|10|1000000000000000|20100105|20100120|1|"_s << QStringList()
            << u"第1行数据有误，请检查！"_s;
    }

    // The text is turned into GBK bytes before reading, as a bank delivers it. Rows and error are
    // both compared, because a reading that stops at a bad line still returns the rows before it.
    void resultText()
    {
        QFETCH(BankSite, site);
        QFETCH(QString, file);
        QFETCH(QStringList, rows);
        QFETCH(QString, error);
        const ResultReading r = readResultText(site, toGbk(file));
        QStringList got;
        for (const ResultRow &row : r.rows)
            got << QStringList{row.code, row.cbrq.toString(Qt::ISODate), row.ykje.toShortestString(),
                               row.skje.toShortestString(), row.jkrq.toString(Qt::ISODate), row.yybh, row.kfmc}
                       .join(u'|');
        QCOMPARE(got, rows);
        QCOMPARE(r.error, error);
    }

    void resultSheet_data()
    {
        QTest::addColumn<QList<QStringList>>("sheet");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("error");

        // Cells count from 0: 1 is the customer number, 2 the reading day, 5 and 6 the amounts due
        // and debited, 13 the posting date, 15 the result code. The blanks around the reading day
        // must be ignored.
        auto row = [](const QString &code, const QString &due, const QString &paid) {
            QStringList r(16);
            r[1] = code;
            r[2] = u" 20100705 "_s;
            r[3] = u"张三"_s;
            r[4] = u"6222"_s;
            r[5] = due;
            r[6] = paid;
            r[13] = u"20100720"_s;
            r[15] = u"00000001234"_s;
            return r;
        };
        const QStringList heading{u"序号"_s, u"用户编号"_s};
        // A cell of blanks counts as empty and ends the reading without an error, so customer 4
        // below it is not returned.
        QTest::newRow("stops at an empty column 2")
            << QList<QStringList>{heading, row(u"1"_s, u"15.5"_s, u"15.5"_s), row(u"2"_s, u"3"_s, u"0"_s),
                                  row(u"  "_s, u"1"_s, u"1"_s), row(u"4"_s, u"1"_s, u"1"_s)}
            << QStringList{u"1"_s, u"2"_s} << QString();
        QList<QStringList> bad{heading};
        // The codes equal the worksheet's row numbers, the heading being row 1. Row 8 is sound but
        // lies behind the bad row 7, so it must not appear.
        for (int i = 2; i <= 6; ++i)
            bad << row(QString::number(i), u"1"_s, u"1"_s);
        bad << row(u"7"_s, u"一元"_s, u"1"_s) << row(u"8"_s, u"1"_s, u"1"_s);
        QTest::newRow("a bad cell in row 7 drops that row and ends the reading")
            << bad << QStringList{u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s} << u"导入EXCEL数据表格失败，请检查EXCEL表格中的数据！"_s;
        QStringList shortRow{QString(), u"9"_s, u"20100705"_s};
        QTest::newRow("a row without amounts is bad")
            << QList<QStringList>{heading, shortRow} << QStringList() << u"导入EXCEL数据表格失败，请检查EXCEL表格中的数据！"_s;
        QTest::newRow("only the heading") << QList<QStringList>{heading} << QStringList() << QString();
        QTest::newRow("a negative amount debited")
            << QList<QStringList>{heading, row(u"1"_s, u"1"_s, u"1"_s), row(u"2"_s, u"5"_s, u"-5"_s)}
            << QStringList{u"1"_s} << u"导入EXCEL数据表格失败，请检查EXCEL表格中的数据！"_s;
        QTest::newRow("an amount debited as a typed box would read it")
            << QList<QStringList>{heading, row(u"1"_s, u"1"_s, u"1"_s), row(u"2"_s, u"12,50"_s, u"12,50"_s)}
            << QStringList{u"1"_s} << u"导入EXCEL数据表格失败，请检查EXCEL表格中的数据！"_s;
        QTest::newRow("full-width digits in a cell")
            << QList<QStringList>{heading, row(u"1"_s, u"１０.00"_s, u"0"_s)} << QStringList()
            << u"导入EXCEL数据表格失败，请检查EXCEL表格中的数据！"_s;
        QTest::newRow("an amount due beyond the range")
            << QList<QStringList>{heading, row(u"1"_s, u"1000000000000000"_s, u"0"_s)} << QStringList()
            << u"导入EXCEL数据表格失败，请检查EXCEL表格中的数据！"_s;
        QTest::newRow("amounts debited that fit alone but not together")
            << QList<QStringList>{heading, row(u"1"_s, u"1"_s, u"500000000000000"_s),
                                  row(u"2"_s, u"1"_s, u"500000000000000"_s)}
            << QStringList{u"1"_s} << u"导入EXCEL数据表格失败，请检查EXCEL表格中的数据！"_s;
    }

    void resultSheet()
    {
        QFETCH(QList<QStringList>, sheet);
        QFETCH(QStringList, codes);
        QFETCH(QString, error);
        const ResultReading r = readResultSheet(sheet);
        QStringList got;
        for (const ResultRow &row : r.rows)
            got << row.code;
        QCOMPARE(got, codes);
        QCOMPARE(r.error, error);
        if (!r.rows.isEmpty()) {
            QCOMPARE(r.rows.first().cbrq, QDate(2010, 7, 5));
            QCOMPARE(r.rows.first().jkrq, QDate(2010, 7, 20));
            // Of the eleven characters in the cell only the first seven are kept: "00000001234"
            // gives "0000000".
            QCOMPARE(r.rows.first().yybh, u"0000000"_s);
        }
    }

    void counts()
    {
        QList<ResultRow> rows(3);
        rows[0].skje = rows[0].ykje = yuan("15.5");
        // No amount debited is set here, so the row counts as failed and adds its amount due,
        // 3.25, to the failed sum. The other two give 15.5 + 4.5 = 20.
        rows[1].ykje = yuan("3.25");
        rows[2].skje = rows[2].ykje = yuan("4.5");
        const ResultCounts c = countResult(rows);
        QCOMPARE(c.successful, 2);
        QCOMPARE(c.successfulSum, yuan("20"));
        QCOMPARE(c.failed, 1);
        QCOMPARE(c.failedSum, yuan("3.25"));
    }

    void readsTheOfficesOwnSheets()
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        sheet::BiffWriter w(&buffer);
        w.writeBof();
        w.writeLabel(0, 0, u"用户编号"_s);
        w.writeLabel(1, 1, u"00000001"_s);
        w.writeInteger(1, 2, 20100705);
        w.writeNumber(1, 5, 15.5);
        w.writeInteger(1, 6, 4000000000LL); // beyond the compact range: a real number
        w.writeEof();
        sheet::SheetContent content;
        QVERIFY(sheet::readFirstSheetBytes(bytes, &content));
        const QList<QStringList> texts = content.texts();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0], QStringList{u"用户编号"_s});
        // A row's texts run from column 0 to its last used cell, with empty texts in the gaps.
        // Whole numbers come back without a decimal point, even those stored as real numbers.
        QCOMPARE(texts[1], (QStringList{QString(), u"00000001"_s, u"20100705"_s, QString(), QString(), u"15.5"_s,
                                        u"4000000000"_s}));
    }

    void readsACompoundWorkbook()
    {
        sheet::SheetContent content;
        QString error;
        QVERIFY2(sheet::readFirstSheetBytes(compoundWorkbook(), &content, &error), qPrintable(error));
        const QList<QStringList> texts = content.texts();
        QCOMPARE(texts.size(), 3);
        QCOMPARE(texts[0], QStringList{u"code"_s});
        QCOMPARE(texts[1], (QStringList{QString(), u"张三"_s, u"20100705"_s, u"ABCDEF"_s}));
        // The row starts with five empty texts because its first cell is in column 5.
        QCOMPARE(texts[2], (QStringList{QString(), QString(), QString(), QString(), QString(), u"12.5"_s, u"7"_s}));
    }

    void refusesWhatIsNoSheet()
    {
        sheet::SheetContent content;
        QString error;
        QVERIFY(!sheet::readFirstSheetBytes("plain text, no workbook", &content, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!sheet::readFirstSheet(u"/nonexistent/book.xls"_s, &content, &error));
    }
};

QTEST_GUILESS_MAIN(TestBankFiles)
#include "test_bank_files.moc"
