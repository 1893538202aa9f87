/*
 * Checks how IniFile reads a settings file, which bytes it writes, and when it declines to write.
 * A test puts exact bytes on disk with writeAll(), acts through an IniFile on the same path, and
 * compares what is left with readAll(). Text calls such as readString() take QString, while byte
 * calls such as readBytes() take names and values as they stand in the file. Where a result must
 * be proved from the disk, a second IniFile is opened on the path. init() and cleanup() give each
 * run its own temporary folder, so the tests share no files and can run in any order.
 */
#include "platform/ini/inifile.h"
#include "platform/text/gbk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened gives an empty array, so a comparison with non-empty content also
// fails when the file is missing.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Must stay void, because QVERIFY and QCOMPARE leave the function with a bare return when they
// fail. The file is closed when f goes out of scope, so the bytes are on disk before the caller
// opens an IniFile.
void writeAll(const QString &path, const QByteArray &content)
{
    QFile f(path);
    // Text mode is left out on purpose: it would turn "\n" into "\r\n" on Windows and spoil the
    // tests that compare line ends. Truncating keeps the tail of a longer old file from surviving.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), content.size());
}

// A settings file as an office keeps it: comments, blank lines, CRLF, mixed case, a Chinese key.
const QByteArray kSample = "; workstation settings\r\n"
                           "[Database]\r\n"
                           "jmbj=N\r\n"
                           "ServerName = db01 \r\n"
                           "\r\n"
                           "; ports of the counter\r\n"
                           "[port]\r\n"
                           "ck_port=COM3\r\n"
                           "\xb4\xc5\xbf\xa8\xca\xd5\xb7\xd1=1\r\n" // 磁卡收费=1
                           "AppName=\"  \xb6\xfe\xba\xc5\xb4\xb0\xbf\xda \"\r\n" // 二号窗口
                           ";lcd_port=COM2\r\n"
                           "\r\n"
                           "[DX]\r\n"
                           "hm=0\r\n";

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, with init() before and cleanup() after each row.
class TestIniFile : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Lies inside m_dir. No file exists there until a test writes one, which newFileIsCreated()
    // relies on.
    QString m_path;

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(u"System.ini"_s);
    }

    void cleanup()
    {
        // readOnlyFileUntouched() takes the write permission away, and on Windows a read-only file
        // could not be removed with its folder. The result is ignored because some tests create no
        // file at this path.
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        // Destroying the QTemporaryDir deletes the folder with everything in it.
        m_dir.reset();
    }

    // All rows read from kSample. "<default>" stands for "not found"; that text does not occur in
    // the sample, so it cannot be mistaken for a stored value.
    void reading_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact") << u"Database"_s << u"jmbj"_s << u"N"_s;
        QTest::newRow("section in other case") << u"DATABASE"_s << u"jmbj"_s << u"N"_s;
        QTest::newRow("key in other case") << u"Database"_s << u"SERVERNAME"_s << u"db01"_s;
        // The sample line is "ServerName = db01 " with blanks around the equals sign and at the
        // end; neither the key nor the value may keep them.
        QTest::newRow("blanks around key and value") << u"Database"_s << u"ServerName"_s << u"db01"_s;
        QTest::newRow("chinese key") << u"port"_s << u"磁卡收费"_s << u"1"_s;
        // The stored value is quoted with two blanks in front and one behind. The quotes go and
        // these three blanks stay, so quoting is how a file keeps outer blanks.
        QTest::newRow("quotes dropped, blanks inside kept") << u"port"_s << u"AppName"_s << u"  二号窗口 "_s;
        QTest::newRow("commented key is absent") << u"port"_s << u"lcd_port"_s << u"<default>"_s;
        // jmbj exists, but under [Database]; a search must stop at the borders of its section.
        QTest::newRow("key of another section") << u"port"_s << u"jmbj"_s << u"<default>"_s;
        QTest::newRow("missing section") << u"CBset"_s << u"PDXCHK"_s << u"<default>"_s;
        // Blanks are also dropped from the names the caller passes, not just from those in the
        // file.
        QTest::newRow("search name trimmed") << u" port "_s << u" ck_port"_s << u"COM3"_s;
    }
    void reading()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        writeAll(m_path, kSample);
        const IniFile ini(m_path);
        QCOMPARE(ini.readString(section, key, u"<default>"_s), expected);
    }

    // A missing file behaves like an empty one: each read gives its default and there are no
    // sections.
    void missingFileReadsDefaults()
    {
        const IniFile ini(m_dir->filePath(u"absent.ini"_s));
        QCOMPARE(ini.readString(u"port"_s, u"innet"_s, u"1"_s), u"1"_s);
        QCOMPARE(ini.readInteger(u"port"_s, u"x"_s, 7), 7);
        QVERIFY(ini.sectionNames().isEmpty());
        QVERIFY(!ini.sectionExists(u"port"_s));
        // Reading must not create the file as a side effect.
        QVERIFY(!QFile::exists(ini.path()));
    }

    // A key with an empty value exists: it reads as empty, not as the default.
    void emptyValueIsNotMissing()
    {
        writeAll(m_path, "[port]\ninnet=\n");
        const IniFile ini(m_path);
        // QCOMPARE treats a null and an empty QString as equal, so this checks that the default
        // "1" was not used, not which kind of empty string came back.
        QCOMPARE(ini.readString(u"port"_s, u"innet"_s, u"1"_s), QString());
        QVERIFY(ini.keyExists("port", "INNET"));
    }

    // The defaults in numbers() are 99 and true. No row stores 99, so that result proves the
    // default was taken. For the boolean, a number other than zero is true and text that is no
    // number gives the default, which leaves "0" as the one row expecting false.
    void numbers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("integer");
        QTest::addColumn<bool>("boolean");
        QTest::newRow("one") << QByteArray("1") << 1 << true;
        QTest::newRow("zero") << QByteArray("0") << 0 << false;
        QTest::newRow("negative") << QByteArray("-12") << -12 << true;
        // Hexadecimal with a 0x prefix is accepted: 0x1F is 1 * 16 + 15 = 31.
        QTest::newRow("hex") << QByteArray("0x1F") << 31 << true;
        QTest::newRow("blanks") << QByteArray("  42 ") << 42 << true;
        QTest::newRow("not a number gives the default") << QByteArray("yes") << 99 << true;
        // The whole value has to be a number; reading the leading 12 and ignoring the rest would
        // be wrong.
        QTest::newRow("trailing letters give the default") << QByteArray("12a") << 99 << true;
        // 99999999999 is above 2147483647, the largest 32-bit int. It must give the default and
        // not a wrapped or clamped number.
        QTest::newRow("too large gives the default") << QByteArray("99999999999") << 99 << true;
        QTest::newRow("empty gives the default") << QByteArray("") << 99 << true;
    }
    void numbers()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, integer);
        QFETCH(bool, boolean);
        // The value goes into the file raw, so the blanks of "  42 " really stand after the equals
        // sign and the reader has to cope with them.
        writeAll(m_path, "[s]\nk=" + value + "\n");
        const IniFile ini(m_path);
        QCOMPARE(ini.readInteger(u"s"_s, u"k"_s, 99), integer);
        QCOMPARE(ini.readBool(u"s"_s, u"k"_s, true), boolean);
    }

    // Rewriting keeps everything the operator put in the file, in its order, with its line ends.
    void rewriteKeepsOrderAndComments()
    {
        writeAll(m_path, kSample);
        IniFile ini(m_path);
        // The line is found without regard to case and keeps the spelling of the file, ServerName,
        // but it is written anew: "ServerName = db01 " becomes "ServerName=db02" without the
        // blanks.
        QVERIFY(ini.writeString(u"database"_s, u"SERVERNAME"_s, u"db02"_s)); // existing, other case
        // The new key lands right after the last real key of [port], which is AppName, and so
        // before the commented lcd_port line and the blank line that ends the section.
        QVERIFY(ini.writeString(u"port"_s, u"innet"_s, u"0"_s));             // new key in a section
        // A new section goes to the end of the file, set off by a blank line, and takes its
        // spelling from the caller.
        QVERIFY(ini.writeString(u"CBset"_s, u"PDXCHK"_s, u"1"_s));           // new section
        // Whole-file comparison: the comments, blank lines, CRLF ends and GBK bytes that no write
        // touched must come back byte for byte.
        const QByteArray expected = "; workstation settings\r\n"
                                    "[Database]\r\n"
                                    "jmbj=N\r\n"
                                    "ServerName=db02\r\n"
                                    "\r\n"
                                    "; ports of the counter\r\n"
                                    "[port]\r\n"
                                    "ck_port=COM3\r\n"
                                    "\xb4\xc5\xbf\xa8\xca\xd5\xb7\xd1=1\r\n"
                                    "AppName=\"  \xb6\xfe\xba\xc5\xb4\xb0\xbf\xda \"\r\n" // 二号窗口
                                    "innet=0\r\n"
                                    ";lcd_port=COM2\r\n"
                                    "\r\n"
                                    "[DX]\r\n"
                                    "hm=0\r\n"
                                    "\r\n"
                                    "[CBset]\r\n"
                                    "PDXCHK=1\r\n";
        QCOMPARE(readAll(m_path), expected);
        // Names come in file order with the spelling of the file, so the write to "database" must
        // not have added a second section.
        QCOMPARE(ini.sectionNames(), (QStringList{u"Database"_s, u"port"_s, u"DX"_s, u"CBset"_s}));
        // The section is found in other case, and the commented lcd_port is not listed as a key.
        QCOMPARE(ini.keyNames(u"PORT"_s), (QStringList{u"ck_port"_s, u"磁卡收费"_s, u"AppName"_s, u"innet"_s}));
    }

    // An added line takes the line end the file already uses. A "\r\n" here would leave a file
    // with mixed ends.
    void unixLineEndsKept()
    {
        writeAll(m_path, "[a]\nx=1\n");
        IniFile ini(m_path);
        QVERIFY(ini.writeString(u"a"_s, u"y"_s, u"2"_s));
        QCOMPARE(readAll(m_path), QByteArray("[a]\nx=1\ny=2\n"));
    }

    void newFileIsCreated()
    {
        IniFile ini(m_path);
        QVERIFY(ini.writeString(u"Database"_s, u"jmbj"_s, u"Y"_s));
        // With no existing lines to follow, CRLF is used, and the first section gets no blank line
        // before it.
        QCOMPARE(readAll(m_path), QByteArray("[Database]\r\njmbj=Y\r\n"));
    }

    // Looks at the raw bytes as well as the text read back. A round trip alone would also pass if
    // both directions used the same wrong encoding.
    void chineseIsGbkInTheFile()
    {
        IniFile ini(m_path);
        QVERIFY(ini.writeString(u"SFXX"_s, u"skyname"_s, u"张三"_s));
        QVERIFY(ini.writeString(u"port"_s, u"自动发卡"_s, u"1"_s));
        const QByteArray bytes = readAll(m_path);
        QVERIFY(bytes.contains(QByteArray(QByteArray("skyname=") + toGbk(u"张三"_s))));
        QVERIFY(bytes.contains(QByteArray(toGbk(u"自动发卡"_s) + QByteArray("=1"))));
        QVERIFY(!bytes.contains(u"张三"_s.toUtf8()));
        // A fresh object has to parse the file from disk, so what the writer holds in memory
        // cannot hide a bad write.
        const IniFile other(m_path);
        QCOMPARE(other.readString(u"sfxx"_s, u"SKYNAME"_s), u"张三"_s);
        QCOMPARE(other.readString(u"port"_s, u"自动发卡"_s), u"1"_s);
    }

    // The second byte of a Chinese character may lie in the ASCII letter range; folding it would make
    // two different names equal.
    void trailBytesAreNotFolded()
    {
        // 0x41 and 0x61 differ by 0x20, just as 'A' and 'a' do. A byte-wise lower-casing would
        // turn 8141 into 8161, although the two pairs are different characters.
        const QByteArray upper = QByteArray::fromHex("8141"); // trail byte 'A'
        const QByteArray lower = QByteArray::fromHex("8161"); // trail byte 'a'
        IniFile ini(m_path);
        QVERIFY(ini.writeBytes("s", upper, "first"));
        QVERIFY(ini.writeBytes("s", lower, "second"));
        QCOMPARE(ini.readBytes("s", upper), QByteArray("first"));
        QCOMPARE(ini.readBytes("s", lower), QByteArray("second"));
        // If the names were folded together, the second write would have replaced the first and
        // one key would be left.
        QCOMPARE(ini.keyNames(u"s"_s).size(), 2);
    }

    // A section name whose last character ends in byte 0x5D ("]") still closes where it should.
    void sectionEndingInBracketByte()
    {
        // The header on disk is "[" 81 5D "]", so two 5D bytes follow each other. A parser that
        // stops at the first one would cut the character in half and get another name.
        const QString name = fromGbk(QByteArray::fromHex("815d"));
        IniFile ini(m_path);
        QVERIFY(ini.writeString(name, u"k"_s, u"v"_s));
        // A second section shows that parsing goes on properly after the odd header.
        QVERIFY(ini.writeString(u"next"_s, u"k"_s, u"w"_s));
        const IniFile other(m_path);
        QCOMPARE(other.readString(name, u"k"_s), u"v"_s);
        QCOMPARE(other.sectionNames(), (QStringList{name, u"next"_s}));
    }

    // Names and values given as bytes need not be valid GBK text. They must be stored and found
    // again without passing through a text conversion, which could replace bytes it does not know.
    void scrambledBytesRoundTrip()
    {
        QByteArray key, value;
        // Gives the 128 bytes from 0x80 to 0xFF. None of them is a blank, a quote, an equals sign
        // or a line break.
        for (int i = 0x80; i <= 0xFF; ++i)
            value.append(char(i));
        // Ten bytes starting at index 3, which are 0x83 to 0x8C.
        key = value.mid(3, 10);
        IniFile ini(m_path);
        QVERIFY(IniFile::readsBackUnchanged(value));
        QVERIFY(ini.writeBytes("Database", key, value));
        const IniFile other(m_path);
        QCOMPARE(other.readBytes("database", key), value);
    }

    // Writes that could not be read back as written are refused, and the file stays as it was.
    void refusedWrites_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("CR in value") << QByteArray("s") << QByteArray("k") << QByteArray("a\rb");
        QTest::newRow("LF in value") << QByteArray("s") << QByteArray("k") << QByteArray("a\nb");
        // The length is passed because a QByteArray built from a plain literal would stop at the
        // NUL and hold just "a".
        QTest::newRow("NUL in value") << QByteArray("s") << QByteArray("k") << QByteArray("a\0b", 3);
        QTest::newRow("NUL in key") << QByteArray("s") << QByteArray("k\0", 2) << QByteArray("v");
        QTest::newRow("LF in key") << QByteArray("s") << QByteArray("k\nx") << QByteArray("v");
        QTest::newRow("= in key") << QByteArray("s") << QByteArray("a=b") << QByteArray("v");
        // Names are trimmed, so a key of blanks alone is an empty key.
        QTest::newRow("empty key") << QByteArray("s") << QByteArray("  ") << QByteArray("v");
        // Written out, the line would be ";k=v" and would be skipped as a comment on the next
        // read.
        QTest::newRow("key reads as a comment") << QByteArray("s") << QByteArray(";k") << QByteArray("v");
        QTest::newRow("key reads as a section") << QByteArray("s") << QByteArray("[k]") << QByteArray("v");
        QTest::newRow("CR in section") << QByteArray("s\r") << QByteArray("k") << QByteArray("v");
        QTest::newRow("empty section") << QByteArray("") << QByteArray("k") << QByteArray("v");
    }
    void refusedWrites()
    {
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        writeAll(m_path, kSample);
        IniFile ini(m_path);
        QVERIFY(!ini.writeBytes(section, key, value));
        // The text call must refuse the same input as the byte call. fromLatin1() maps each byte
        // to one character, so the line breaks and NULs reach it unchanged.
        QVERIFY(!ini.writeString(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(value)));
        // Compared after both attempts, so a refusal that had already touched the file would show
        // here.
        QCOMPARE(readAll(m_path), kSample);
    }

    void unencodableTextRefused()
    {
        writeAll(m_path, kSample);
        IniFile ini(m_path);
        // The emoji has no GBK code. The write is refused as a whole instead of storing a
        // substitute character, and the two characters before it are not written either.
        QVERIFY(!ini.writeString(u"port"_s, u"AppName"_s, u"窗口😀"_s));
        QCOMPARE(readAll(m_path), kSample);
    }

    // The expected answers follow from what reading does to a value: it trims outer blanks and
    // takes off a matching pair of quotes. " ab" would come back as "ab", and so would "'ab'".
    void readsBackUnchanged_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("unchanged");
        QTest::newRow("plain") << QByteArray("abc") << true;
        QTest::newRow("inner blank") << QByteArray("a b") << true;
        QTest::newRow("leading blank") << QByteArray(" ab") << false;
        QTest::newRow("trailing tab") << QByteArray("ab\t") << false;
        QTest::newRow("quoted") << QByteArray("'ab'") << false;
        // A single quote has no partner, so reading leaves it in place.
        QTest::newRow("one quote") << QByteArray("\"ab") << true;
        QTest::newRow("line break") << QByteArray("a\nb") << false;
        QTest::newRow("empty") << QByteArray() << true;
    }
    void readsBackUnchanged()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, unchanged);
        QCOMPARE(IniFile::readsBackUnchanged(value), unchanged);
        // Rows that are expected to change end here; the rest go on to be written and read.
        if (!unchanged || value.contains('\n'))
            return;
        // Proves the prediction against a real file: a value said to read back unchanged has to do
        // so.
        IniFile ini(m_path);
        QVERIFY(ini.writeBytes("s", "k", value));
        QCOMPARE(ini.readBytes("s", "k"), value);
    }

    // A file that cannot be written makes the write fail and changes nothing.
    void readOnlyFileUntouched()
    {
        writeAll(m_path, kSample);
        // Takes the write permission away from the owner too, so the three calls below must each
        // report failure.
        QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        IniFile ini(m_path);
        QVERIFY(!ini.writeString(u"Database"_s, u"jmbj"_s, u"Y"_s));
        QVERIFY(!ini.deleteKey(u"Database"_s, u"jmbj"_s));
        QVERIFY(!ini.eraseSection(u"port"_s));
        QCOMPARE(readAll(m_path), kSample);
        // The object itself must not hold on to the refused "Y" and show it to later reads.
        QCOMPARE(ini.readString(u"Database"_s, u"jmbj"_s), u"N"_s);
    }

    void unwritablePlaces_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("missing folder") << u"no/such/folder/System.ini"_s;
        // unwritablePlaces() creates this folder, so here the target path exists but is a
        // directory.
        QTest::newRow("path is a folder") << u"folder"_s;
    }
    void unwritablePlaces()
    {
        QFETCH(QString, relative);
        QVERIFY(QDir(m_dir->path()).mkdir(u"folder"_s));
        IniFile ini(m_dir->filePath(relative));
        QVERIFY(!ini.writeString(u"a"_s, u"b"_s, u"c"_s));
        // The folder made above is the sole entry allowed: the failed write may create neither the
        // missing parent folders nor a scratch file.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{u"folder"_s});
    }

    // Writing leaves no scratch files behind and keeps the file's permissions.
    void rewriteLeavesOnlyTheFile()
    {
        writeAll(m_path, kSample);
        // Group read access is included so that a rewrite which falls back to owner-only access is
        // noticed.
        const auto perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(m_path, perms));
        IniFile ini(m_path);
        QVERIFY(ini.writeString(u"DX"_s, u"code"_s, u"0"_s));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{u"System.ini"_s});
        // permissions() also reports the rights of the current user through the User flags. They
        // were not part of perms, so they are masked out before comparing.
        QCOMPARE(QFile::permissions(m_path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), perms);
    }

    void deleting()
    {
        writeAll(m_path, kSample);
        IniFile ini(m_path);
        QVERIFY(ini.deleteKey(u"PORT"_s, u"CK_PORT"_s));
        // Deleting something that is not there counts as success, for a key here and for a section
        // below.
        QVERIFY(ini.deleteKey(u"port"_s, u"absent"_s));
        // Takes out the header, its keys and the blank line after them, but the comment "; ports
        // of the counter" stays, since it introduces the next section.
        QVERIFY(ini.eraseSection(u"database"_s));
        QVERIFY(ini.eraseSection(u"absent"_s));
        QVERIFY(!ini.sectionExists(u"Database"_s));
        QCOMPARE(ini.readString(u"port"_s, u"ck_port"_s, u"-"_s), u"-"_s);
        QCOMPARE(readAll(m_path), QByteArray("; workstation settings\r\n"
                                             "; ports of the counter\r\n"
                                             "[port]\r\n"
                                             "\xb4\xc5\xbf\xa8\xca\xd5\xb7\xd1=1\r\n"
                                             "AppName=\"  \xb6\xfe\xba\xc5\xb4\xb0\xbf\xda \"\r\n" // 二号窗口
                                             ";lcd_port=COM2\r\n"
                                             "\r\n"
                                             "[DX]\r\n"
                                             "hm=0\r\n"));
    }

    void batchIsAllOrNothing()
    {
        writeAll(m_path, kSample);
        IniFile ini(m_path);
        // The first change is valid, but the second has "=" in its key. The call must fail without
        // writing the first one.
        QVERIFY(!ini.apply({{"Database", "jmbj", QByteArray("Y")}, {"Database", "bad=key", QByteArray("x")}}));
        QCOMPARE(readAll(m_path), kSample);
        // std::nullopt as the value deletes the key, whereas an empty value would keep it. One
        // call here changes, removes and adds a key.
        QVERIFY(ini.apply({{"Database", "jmbj", QByteArray("Y")}, {"Database", "ServerName", std::nullopt},
                           {"Database", "logfs", QByteArray("NT")}}));
        QCOMPARE(ini.readString(u"Database"_s, u"jmbj"_s), u"Y"_s);
        QVERIFY(!ini.keyExists("Database", "ServerName"));
        QCOMPARE(ini.readString(u"Database"_s, u"logfs"_s), u"NT"_s);
    }

    // Several handles on one file: each sees what the others wrote, and none undoes another's write.
    void severalHandles()
    {
        writeAll(m_path, kSample);
        IniFile a(m_path);
        IniFile b(m_path);
        // Makes a read the old content first, so the next read from it has to notice that b has
        // changed the file.
        QCOMPARE(a.readString(u"port"_s, u"ck_port"_s), u"COM3"_s);
        QVERIFY(b.writeString(u"port"_s, u"ck_port"_s, u"COM4"_s));
        QCOMPARE(a.readString(u"port"_s, u"ck_port"_s), u"COM4"_s);
        // a has to start from the current file. If it wrote back what it read at first, ck_port
        // would return to COM3 and the next check would fail.
        QVERIFY(a.writeString(u"port"_s, u"lcd_port"_s, u"COM1"_s));
        QCOMPARE(b.readString(u"port"_s, u"ck_port"_s), u"COM4"_s);
        QCOMPARE(b.readString(u"port"_s, u"lcd_port"_s), u"COM1"_s);
        // An editor rewriting the file in place with the same size is noticed as well.
        QByteArray edited = readAll(m_path);
        // COM4 and COM5 have the same length, so the file size gives no hint of the change.
        edited.replace("COM4", "COM5");
        writeAll(m_path, edited);
        QCOMPARE(a.readString(u"port"_s, u"ck_port"_s), u"COM5"_s);
    }

    // A file saved by an editor as UTF-8 with a byte-order mark keeps working, and stays UTF-8.
    void utf8FileWithMark()
    {
        // Built without CRLF and with UTF-8 text behind the mark EF BB BF; the mark has to be
        // skipped for the header "[SFXX]" to be recognised.
        writeAll(m_path, "\xEF\xBB\xBF[SFXX]\nskyname=" + u"李四"_s.toUtf8() + "\n");
        IniFile ini(m_path);
        QCOMPARE(ini.readString(u"SFXX"_s, u"skyname"_s), u"李四"_s);
        QVERIFY(ini.writeString(u"SFXX"_s, u"skyname"_s, u"王五"_s));
        // The mark, the encoding and the "\n" ends all survive the write; falling back to GBK here
        // would mix two encodings in one file.
        QCOMPARE(readAll(m_path), QByteArray("\xEF\xBB\xBF[SFXX]\nskyname=" + u"王五"_s.toUtf8() + "\n"));
    }
};

// No application object is created, so nothing in these tests may depend on an event loop.
QTEST_APPLESS_MAIN(TestIniFile)
#include "test_inifile.moc"
