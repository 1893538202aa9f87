/*
 * Checks how System.ini is loaded into the workstation globals and saved back, along with the byte
 * scrambler, the hex form of passwords and the registry value store. init() gives each test an
 * empty temporary folder as program folder and registry store, and cleanup() undoes that. A load
 * test writes raw bytes with writeAll(), calls LoadSystemIni() and compares the globals. Those
 * globals outlive a single test, so markGlobals() overwrites them first and a value left by an
 * earlier test cannot pass for a loaded one.
 */
#include "core/settings/registryvalues.h"
#include "core/settings/scrambler.h"
#include "core/settings/systemini.h"
#include "platform/data/database.h"
#include "platform/ini/inifile.h"
#include "platform/text/gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened gives the same empty result as an empty file, so callers compare
// against content that is not empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the bytes exactly as given, without text mode, so CRLF and GBK reach the disk unchanged.
// The file is closed on return, before the test loads it. A failed QVERIFY here returns from this
// helper only; the calling test is marked failed but runs on.
void writeAll(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// The Database section as the connection dialog leaves it: names and values scrambled.
QByteArray scrambledLine(const QString &key, const QString &value)
{
    // Name and value are scrambled separately, while the equals sign and the line end stay plain
    // so that the line still parses as an ini entry.
    return scrambleText(key, SettingsScrambleKey) + '=' + scrambleText(value, SettingsScrambleKey) + "\r\n";
}

// Marks every workstation global, so a test sees which ones LoadSystemIni() assigned.
void markGlobals()
{
    for (QString *g : {&DbServerName, &DbDatabaseName, &DbUserName, &DbPassword, &DbLoginMode, &OperatorCode,
                       &ImeName, &CardReaderPort, &CardChargingFlag, &AutoIssueCardFlag, &AppNamePrefix,
                       &AutoUpdateFlag, &MergedPrintFlag})
        *g = u"<stale>"_s;
    // The port number gets a real value instead of a mark, because loading leaves it alone unless
    // the file names a recognised port.
    DisplayPortNo = 1;
}

} // namespace

// Qt Test runs each private slot as a test, once per row of the slot with the same name plus
// _data. init() and cleanup() surround every row, so rows share no files.
class TestSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Valid only between init() and cleanup(); outside them m_dir is null.
    QString iniPath() const { return m_dir->filePath(u"System.ini"_s); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        Database::setProgramFolder(m_dir->path());
        registry::setStorageFile(m_dir->filePath(u"registry.ini"_s));
        markGlobals();
    }

    void cleanup()
    {
        // unwritableFileKeepsEverything() leaves the file read-only, which can stop the folder's
        // removal on some platforms. In tests that made no file the call fails, and its result is
        // ignored.
        QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner);
        Database::setProgramFolder({});
        registry::setStorageFile({});
        m_dir.reset();
    }

    // A full workstation file, written as the office keeps it (GBK, CRLF).
    void loadsEveryGlobal()
    {
        // With jmbj=Y the four connection entries are looked up under scrambled names, while logfs
        // and the other sections stay plain in the same file.
        writeAll(iniPath(), "[Database]\r\n"
                            "jmbj=Y\r\n"
                                + scrambledLine(u"ServerName"_s, u"/run/pg:5433"_s)
                                + scrambledLine(u"DatabaseName"_s, u"water"_s)
                                + scrambledLine(u"UserName"_s, u"sa"_s)
                                + scrambledLine(u"Password"_s, u"pa ss"_s)
                                + "logfs=SQL\r\n"
                                  "[UserDesktop]\r\n"
                                  "USERId=0001\r\n"
                                  "UImeName=" + toGbk(u"微软拼音"_s) + "\r\n"
                                  "[port]\r\n"
                                  "ck_port=COM3\r\n"
                                  "lcd_port=COM4\r\n"
                                  + toGbk(u"磁卡收费"_s) + "=1\r\n"
                                  + toGbk(u"自动发卡"_s) + "=0\r\n"
                                  "AppName=" + toGbk(u"一号窗口"_s) + "\r\n"
                                  "innet=0\r\n"
                                  "prnhd=1\r\n");
        LoadSystemIni();
        QCOMPARE(SystemIniPath, QDir(m_dir->path()).filePath(u"System.ini"_s));
        QVERIFY(SystemIniFile);
        QCOMPARE(DbServerName, u"/run/pg:5433"_s);
        QCOMPARE(DbDatabaseName, u"water"_s);
        QCOMPARE(DbUserName, u"sa"_s);
        QCOMPARE(DbPassword, u"pa ss"_s);
        QCOMPARE(DbLoginMode, u"SQL"_s);
        QCOMPARE(OperatorCode, u"0001"_s);
        QCOMPARE(ImeName, u"微软拼音"_s);
        QCOMPARE(CardReaderPort, u"COM3"_s);
        // Only the display port is reduced to a number: COM4 becomes 4, while the card reader port
        // above keeps its text COM3.
        QCOMPARE(DisplayPortNo, 4);
        QCOMPARE(CardChargingFlag, u"1"_s);
        QCOMPARE(AutoIssueCardFlag, u"0"_s);
        QCOMPARE(AppNamePrefix, u"一号窗口"_s);
        QCOMPARE(AutoUpdateFlag, u"0"_s);
        QCOMPARE(MergedPrintFlag, u"1"_s);
    }

    // A missing file is no error: every global takes its default, and nothing is created.
    void missingFileGivesDefaults()
    {
        LoadSystemIni();
        for (const QString *g : {&DbServerName, &DbDatabaseName, &DbUserName, &DbPassword, &DbLoginMode,
                                 &OperatorCode, &ImeName, &CardReaderPort, &CardChargingFlag, &AutoIssueCardFlag,
                                 &AppNamePrefix})
            QCOMPARE(*g, QString());
        // These two flags have defaults that are not empty, so a missing file turns updating on
        // and merged printing off.
        QCOMPARE(AutoUpdateFlag, u"1"_s);
        QCOMPARE(MergedPrintFlag, u"0"_s);
        // This is the 1 set by markGlobals(), which the load left untouched.
        QCOMPARE(DisplayPortNo, 1);
        QVERIFY(!QFile::exists(iniPath()));
    }

    void scrambledMark_data()
    {
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<QString>("server");
        // Only the exact "Y" means scrambled; then plain keys are not read at all.
        QTest::newRow("Y reads the scrambled keys") << QByteArray("Y") << u"scrambled-host"_s;
        QTest::newRow("lower-case y reads plainly") << QByteArray("y") << u"plain-host"_s;
        QTest::newRow("N reads plainly") << QByteArray("N") << u"plain-host"_s;
        QTest::newRow("missing reads plainly") << QByteArray() << u"plain-host"_s;
    }
    void scrambledMark()
    {
        QFETCH(QByteArray, mark);
        QFETCH(QString, server);
        QByteArray content = "[Database]\r\n";
        // An empty mark leaves the jmbj line out altogether, which is a different case from an
        // entry with an empty value.
        if (!mark.isEmpty())
            content += "jmbj=" + mark + "\r\n";
        // Both forms of ServerName stand in the file at once, so the loaded host tells which of
        // the two was looked up.
        content += "ServerName=plain-host\r\n" + scrambledLine(u"ServerName"_s, u"scrambled-host"_s);
        writeAll(iniPath(), content);
        LoadSystemIni();
        QCOMPARE(DbServerName, server);
    }

    void displayPort_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("COM2") << QByteArray("lcd_port=COM2") << 1 << 2;
        QTest::newRow("lower case leaves the initial 1") << QByteArray("lcd_port=com2") << 1 << 1;
        // Starting from 3 shows that an unrecognised port keeps the old value; the row before,
        // starting from 1, could not tell that from a reset to 1.
        QTest::newRow("lower case leaves the previous value") << QByteArray("lcd_port=com2") << 3 << 3;
        QTest::newRow("COM5 is no display port") << QByteArray("lcd_port=COM5") << 2 << 2;
        QTest::newRow("device path is no display port") << QByteArray("lcd_port=/dev/ttyS0") << 2 << 2;
        QTest::newRow("missing leaves the value") << QByteArray("ck_port=COM1") << 4 << 4;
    }
    void displayPort()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, before);
        QFETCH(int, after);
        writeAll(iniPath(), "[port]\r\n" + line + "\r\n");
        // Must come after init(), whose markGlobals() sets 1, and before the load, which may keep
        // this value.
        DisplayPortNo = before;
        LoadSystemIni();
        QCOMPARE(DisplayPortNo, after);
    }

    void layoutDefaults_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("innet") << u"port"_s << u"innet"_s << u"1"_s;
        QTest::newRow("prnhd") << u"port"_s << u"prnhd"_s << u"0"_s;
        QTest::newRow("DX hm") << u"DX"_s << u"hm"_s << u"1"_s;
        QTest::newRow("DX code") << u"DX"_s << u"code"_s << u"1"_s;
        QTest::newRow("DX month") << u"DX"_s << u"month"_s << u"1"_s;
        QTest::newRow("DX text") << u"DX"_s << u"dxstr"_s << QString();
        // A key without a default of its own reads as empty.
        QTest::newRow("other key") << u"CBset"_s << u"PDXCHK"_s << QString();
    }
    void layoutDefaults()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // The file and its DX section exist but hold none of the keys asked for, so a default has
        // to apply to a missing key and not just to a missing file.
        writeAll(iniPath(), "[DX]\r\ndxend=\r\n");
        LoadSystemIni();
        QCOMPARE(sysini::read(section, key), expected);
    }

    // Other handles (subsystems that open their own) and the shared one see each other's writes, and a
    // handle given out earlier keeps working after System.ini is loaded again.
    void sharedHandle()
    {
        // No file exists yet; loading still provides a shared handle, and the write below creates
        // the file.
        LoadSystemIni();
        IniFile *first = SystemIniFile;
        IniFile own(SystemIniPath);
        QVERIFY(own.writeString(u"SFXX"_s, u"skyname"_s, u"张三"_s));
        QCOMPARE(sysini::read(u"SFXX"_s, u"skyname"_s), u"张三"_s);
        Database::setProgramFolder(m_dir->filePath(u"elsewhere"_s));
        LoadSystemIni();
        // Both handles must be alive at this point. If the second load destroyed the first one,
        // the read below would go through a dangling pointer.
        QVERIFY(SystemIniFile != first);
        QCOMPARE(first->readString(u"SFXX"_s, u"skyname"_s), u"张三"_s);
    }

    void scramblerRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("key");
        QTest::newRow("ascii") << QByteArray("ServerName") << SettingsScrambleKey;
        QTest::newRow("chinese") << toGbk(u"自来水公司"_s) << PasswordScrambleKey;
        QTest::newRow("one byte") << QByteArray("x") << 0;
        // Position 256 counts as 0 and position 257 as 1, so 600 bytes pass the wrap twice.
        QTest::newRow("positions past 255 wrap") << QByteArray(600, 'a') << SettingsScrambleKey;
        // The key does not fit in one byte, and the round trip has to hold all the same.
        QTest::newRow("high key bits ignored") << QByteArray("abc") << 0x1A7;
    }
    void scramblerRoundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, key);
        const QByteArray once = ScrambleFixed(bytes, 0, key);
        QCOMPARE(once.size(), bytes.size());
        // Even key 0 changes the text, because the position is mixed in: x is 0x78, and 0x78 XOR 1
        // gives 0x79.
        QVERIFY(once != bytes);
        QCOMPARE(ScrambleFixed(once, 1, key), bytes);
        QCOMPARE(ScrambleFixed(once, 0, key), bytes); // both modes are the same operation
    }

    // Pins the operation itself: data scrambled by one build reads back in every other.
    void scramblerKnownBytes()
    {
        // byte XOR position XOR key, positions from 1
        QCOMPARE(ScrambleFixed("AB", 0, 0x80), QByteArray("\xC0\xC0"));
        // Each byte equals its own position, so with key 0 all three cancel to 0. The expected
        // value needs its explicit length, since a plain literal would end at the first NUL.
        QCOMPARE(ScrambleFixed("\x01\x02\x03", 0, 0), QByteArray("\x00\x00\x00", 3));
        QCOMPARE(ScrambleFixed(QByteArray(256, '\0'), 0, 0).at(255), '\0'); // position 256 keeps 0 in 8 bits
    }

    void scramblerEmptyAndBadMode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("mode");
        QTest::newRow("empty text") << QByteArray() << 0;
        QTest::newRow("mode 2") << QByteArray("abc") << 2;
        QTest::newRow("mode -1") << QByteArray("abc") << -1;
    }
    void scramblerEmptyAndBadMode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, mode);
        // Modes other than 0 and 1 give an empty result, the same as empty text does, so the
        // result alone does not tell a caller which of the two happened.
        QVERIFY(ScrambleFixed(bytes, mode, SettingsScrambleKey).isEmpty());
    }

    // Both keys turn any ASCII text (names and values of the Database section, passwords) into bytes
    // that stand in System.ini unchanged.
    void scrambledAsciiIsStorable()
    {
        QByteArray all;
        for (int c = 0; c < 0x80; ++c)
            all.append(char(c));
        for (int key : {SettingsScrambleKey, PasswordScrambleKey}) {
            // The high bit of the key is what lifts ASCII, which lies below 0x80, out of the ASCII
            // range; a new key without it would break storage in the ini file.
            QVERIFY(key & 0x80);
            // Stops at 127 bytes on purpose. Position 128 is 0x80 and would cancel the high bit of
            // the key, putting that byte back into the ASCII range, so the guarantee covers the
            // first 127 positions only.
            const QByteArray s = ScrambleFixed(all.left(127), 0, key);
            for (char b : s)
                QVERIFY2(uchar(b) >= 0x80, "scrambled ASCII stays out of the ASCII range");
            QVERIFY(IniFile::readsBackUnchanged(s));
            // Names are scrambled as well as values, so the bytes must also be acceptable on the
            // left of the equals sign.
            QVERIFY(IniFile::isValidKey(s));
        }
    }

    void hexForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << u"secret"_s;
        QTest::newRow("chinese") << u"密码一二"_s;
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << u"  "_s;
    }
    void hexForm()
    {
        QFETCH(QString, text);
        const QString hex = scramblePassword(text);
        // Two hex digits for each GBK byte: "secret" takes 12, and four Chinese characters of two
        // bytes each take 16.
        QCOMPARE(hex.size(), 2 * gbkLength(text));
        QCOMPARE(hex, hex.toUpper());
        bool ok = false;
        QCOMPARE(unscramblePassword(hex, &ok), text);
        QVERIFY(ok);
        QCOMPARE(unscramblePassword(hex.toLower()), text);
        // Passwords and settings use different keys, so mixing them up would show here. Empty text
        // is left out because it has nothing to scramble under either key.
        QVERIFY(text.isEmpty() || scrambleToHex(text, SettingsScrambleKey) != hex);
    }

    void hexFormRejectsNonHex_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("odd length") << u"ABC"_s;
        QTest::newRow("not hex") << u"ZZ"_s;
        // Has an even length, so it is the letters outside A to F that get it rejected.
        QTest::newRow("plain password") << u"secret"_s;
    }
    void hexFormRejectsNonHex()
    {
        QFETCH(QString, stored);
        // Starts as true so that the call itself has to clear it. The flag is needed because a
        // stored empty password also reads back as an empty string, but with ok set.
        bool ok = true;
        QCOMPARE(unscramblePassword(stored, &ok), QString());
        QVERIFY(!ok);
    }

    // What the connection dialog saves reads back through LoadSystemIni(), and the rest of the file stays.
    void saveDatabaseSettings_data()
    {
        QTest::addColumn<bool>("integrated");
        QTest::addColumn<QString>("logfs");
        QTest::newRow("SQL login") << false << u"SQL"_s;
        QTest::newRow("integrated security") << true << u"NT"_s;
    }
    void saveDatabaseSettings()
    {
        QFETCH(bool, integrated);
        QFETCH(QString, logfs);
        const QByteArray before = "; this workstation\r\n[Database]\r\njmbj=N\r\nServerName=old\r\n\r\n[port]\r\nck_port=COM2\r\n";
        writeAll(iniPath(), before);
        LoadSystemIni();
        QCOMPARE(DbServerName, u"old"_s);
        const DatabaseSettings s{u"pg.example"_s, u"水务"_s, u"clerk"_s, u"p@ss=1"_s, integrated};
        QCOMPARE(SaveDatabaseSettings(s), SaveResult::Saved);
        const QByteArray after = readAll(iniPath());
        // The mark changes from N to Y in place and the old plain ServerName stays. It no longer
        // counts, because plain connection names are not read once the mark is Y.
        QVERIFY(after.startsWith("; this workstation\r\n[Database]\r\njmbj=Y\r\nServerName=old\r\n"));
        QVERIFY(after.contains(QByteArray("logfs=" + logfs.toLatin1() + "\r\n")));
        QVERIFY(after.contains("[port]\r\nck_port=COM2\r\n"));
        QVERIFY(!after.contains("pg.example"));
        QVERIFY(!after.contains("clerk"));
        // Wipes whatever the first load and the save left in the globals, so the comparisons below
        // can only pass on values read from the file.
        markGlobals();
        LoadSystemIni();
        QCOMPARE(DbServerName, s.server);
        QCOMPARE(DbDatabaseName, s.database);
        QCOMPARE(DbUserName, s.user);
        QCOMPARE(DbPassword, s.password);
        QCOMPARE(DbLoginMode, logfs);
        QCOMPARE(CardReaderPort, u"COM2"_s);
    }

    // A value whose scrambled form the file cannot hold is refused before anything is written.
    void unstorableValueRefused()
    {
        // A GBK character whose first byte scrambles to NUL at position 1.
        QString bad;
        for (int lead = 0x81; lead <= 0xFE && bad.isEmpty(); ++lead) {
            // Only one lead byte can qualify, the key XOR 1, because position 1 is mixed in as
            // well.
            if ((lead ^ 1 ^ SettingsScrambleKey) != 0)
                continue;
            for (int trail = 0xA1; trail <= 0xFE && bad.isEmpty(); ++trail) {
                QByteArray pair;
                pair.append(char(lead)).append(char(trail));
                const GbkField f = decodeGbkField(pair);
                // Not every byte pair is an assigned character, so the pair must decode cleanly
                // and encode back to the same two bytes before it can serve.
                if (f.isClean() && toGbk(f.text) == pair)
                    bad = f.text;
            }
        }
        QVERIFY2(!bad.isEmpty(), "the settings key leaves a character that scrambles to NUL");
        const QByteArray before = "[Database]\r\njmbj=N\r\n";
        writeAll(iniPath(), before);
        LoadSystemIni();
        QString field;
        // The character has to come first in the password: at any other position its lead byte
        // would not scramble to NUL.
        const DatabaseSettings s{u"host"_s, u"db"_s, u"user"_s, bad + u"x"_s, false};
        QCOMPARE(SaveDatabaseSettings(s, &field), SaveResult::NotStorable);
        QCOMPARE(field, u"Password"_s);
        // Server, database and user were storable, yet none of them was written and the mark is
        // still N. All values are checked before the first write, so a refusal never leaves half a
        // section.
        QCOMPARE(readAll(iniPath()), before);
        QCOMPARE(DbPassword, QString());
    }

    // A System.ini that cannot be read (here a folder of that name) reads as missing, and saving the
    // connection settings over it fails without touching it.
    void unreadableFileGivesDefaults()
    {
        // A folder in place of the file makes opening fail whatever the permissions of the user
        // running the test.
        QVERIFY(QDir(m_dir->path()).mkdir(u"System.ini"_s));
        LoadSystemIni();
        QCOMPARE(DbServerName, QString());
        QCOMPARE(DbLoginMode, QString());
        QCOMPARE(AutoUpdateFlag, u"1"_s);
        QCOMPARE(DisplayPortNo, 1);
        const DatabaseSettings s{u"new"_s, u"db"_s, u"u"_s, u"p"_s, false};
        QCOMPARE(SaveDatabaseSettings(s), SaveResult::WriteFailed);
        QVERIFY(QFileInfo(iniPath()).isDir());
        // A failed save must not put the new server into the globals, or the running program would
        // disagree with its file.
        QCOMPARE(DbServerName, QString());
    }

    void unwritableFileKeepsEverything()
    {
        const QByteArray before = "[Database]\r\njmbj=N\r\nServerName=old\r\n";
        writeAll(iniPath(), before);
        // Reading still works, so the load below succeeds and only the save fails.
        QVERIFY(QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::ReadGroup));
        LoadSystemIni();
        const DatabaseSettings s{u"new"_s, u"db"_s, u"u"_s, u"p"_s, false};
        QCOMPARE(SaveDatabaseSettings(s), SaveResult::WriteFailed);
        QCOMPARE(readAll(iniPath()), before);
        QCOMPARE(DbServerName, u"old"_s);
    }

    void registryValues()
    {
        // The storage file is new for each test, so nothing has been stored yet; a missing value
        // reads as empty.
        QCOMPARE(registry::readString(registry::PersonalKey, registry::ImeNameValue), QString());
        QVERIFY(registry::writeString(registry::PersonalKey, registry::MainFile, u"/图片/背景.png"_s));
        QVERIFY(registry::writeString(registry::LoginKey, registry::UserId, u"0007"_s));
        QCOMPARE(registry::readString(registry::PersonalKey, registry::MainFile), u"/图片/背景.png"_s);
        QCOMPARE(registry::readString(registry::LoginKey, registry::UserId), u"0007"_s);
        QCOMPARE(registry::readString(registry::LoginKey, registry::DepartmentId), QString());
        // Kept apart by key path, as the two registry keys are.
        QCOMPARE(registry::readString(registry::LoginKey, registry::MainFile), QString());
    }
};

// Runs under QCoreApplication, so these tests need no display. The moc include has to follow the
// class, because Q_OBJECT is used in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
