// Addresses and texts of the online update.

#include "core/update/updatefiles.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Checks three helper functions of the online update with tables of input and expected result:
// joining a base address and a file name, wording the download progress, and reading a version
// file. Each test fetches one row, makes one call and compares, without network, files or state
// kept between rows. In the address and version tables an empty expected text means that the input
// must be refused, and the test then checks for an invalid URL or an empty optional instead of a
// value.
class TestUpdateFiles : public QObject
{
    Q_OBJECT

private slots:
    void joinAddress_data();
    void joinAddress();
    void progressText_data();
    void progressText();
    void parseVersionFile_data();
    void parseVersionFile();
};

void TestUpdateFiles::joinAddress_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url"); // empty: not usable

    // The name comes from the program's constant while the expected addresses spell it out, so
    // changing the constant makes these rows fail.
    const QString ver = tapbill::VersionFileName.toString();
    QTest::newRow("version file below a base ending in /")
        << u"http://up.example/water/"_s << ver << u"http://up.example/water/mervik6_Ver.txt"_s;
    // The last folder of the base must survive: resolving a relative name by the usual URL rules
    // would replace "water" instead of adding to it.
    QTest::newRow("base without the closing /")
        << u"http://up.example/water"_s << ver << u"http://up.example/water/mervik6_Ver.txt"_s;
    QTest::newRow("archive below a base ending in /")
        << u"http://up.example/water/"_s << u"abc.rar"_s << u"http://up.example/water/abc.rar"_s;
    QTest::newRow("host only") << u"http://10.0.0.5"_s << u"abc.rar"_s << u"http://10.0.0.5/abc.rar"_s;
    // Blanks around the base are dropped before joining, while the port and path are kept.
    QTest::newRow("port and blanks") << u"  http://10.0.0.5:8080/u/  "_s << ver
                                     << u"http://10.0.0.5:8080/u/mervik6_Ver.txt"_s;
    QTest::newRow("no scheme means http") << u"up.example/water/"_s << ver
                                          << u"http://up.example/water/mervik6_Ver.txt"_s;
    QTest::newRow("backslashes typed in the base") << u"http://up.example\\water\\"_s << u"abc.rar"_s
                                                   << u"http://up.example/water/abc.rar"_s;
    QTest::newRow("https") << u"https://up.example/"_s << u"abc.rar"_s << u"https://up.example/abc.rar"_s;
    // Each Chinese character becomes three percent-encoded UTF-8 bytes. The plain 6 follows
    // directly, so "%B96" is the byte B9 and then the digit.
    QTest::newRow("Chinese archive name") << u"http://up.example/"_s << u"水费6.rar"_s
                                          << u"http://up.example/%E6%B0%B4%E8%B4%B96.rar"_s;
    QTest::newRow("empty") << QString() << ver << QString();
    // A scheme without a host gives nothing to connect to, so it is refused like an empty base.
    QTest::newRow("scheme only") << u"http://"_s << ver << QString();
    QTest::newRow("not http") << u"file:///srv/update/"_s << ver << QString();
}

void TestUpdateFiles::joinAddress()
{
    QFETCH(QString, base);
    QFETCH(QString, name);
    QFETCH(QString, url);
    const QUrl joined = tapbill::update::joinAddress(base, name);
    if (url.isEmpty()) {
        QVERIFY2(!joined.isValid(), qPrintable(joined.toString()));
        // An unusable base has no address to compare, so the row ends here.
        return;
    }
    QVERIFY(joined.isValid());
    // Compares the encoded form, the one that goes over the wire; toString() would show the
    // Chinese name decoded.
    QCOMPARE(QString::fromLatin1(joined.toEncoded()), url);
}

void TestUpdateFiles::progressText_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");

    // Kilobytes are cut, not rounded: 5000 / 1024 is 4.88 and shows as 4K.
    QTest::newRow("start") << qint64(0) << qint64(5000) << u"已下载:0K字节,总共:4K字节,约0%"_s;
    // One byte short of 3K still shows 2K, and 3071 * 100 / 4096 = 74.97 shows as 74%.
    QTest::newRow("whole-number divisions") << qint64(3071) << qint64(4096) << u"已下载:2K字节,总共:4K字节,约74%"_s;
    QTest::newRow("done") << qint64(4096) << qint64(4096) << u"已下载:4K字节,总共:4K字节,约100%"_s;
    // The leading qint64 makes the whole product 64-bit; 3 * 1024 * 1024 * 1024 would overflow an
    // int. The function must hold such sizes too.
    QTest::newRow("beyond 2 GB") << qint64(3) * 1024 * 1024 * 1024 << qint64(4) * 1024 * 1024 * 1024
                                 << u"已下载:3145728K字节,总共:4194304K字节,约75%"_s;
    // A total of -1 means the server gave no length, so both the total and the percentage are left
    // out.
    QTest::newRow("length unknown") << qint64(10240) << qint64(-1) << u"已下载:10K字节"_s;
}

void TestUpdateFiles::progressText()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(QString, text);
    QCOMPARE(tapbill::update::progressText(received, total), text);
}

void TestUpdateFiles::parseVersionFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("version"); // empty: not believed
    QTest::addColumn<QString>("archive");

    QTest::newRow("version and archive") << QByteArray("[sVer]\r\nVer=1.56\r\n[chis]\r\nexerar=abc\r\n")
                                         << u"1.56"_s << u"abc"_s;
    // Without an exerar entry the archive name falls back to the default the test passes in,
    // "old".
    QTest::newRow("archive from the default") << QByteArray("[sVer]\r\nVer=1.56\r\n") << u"1.56"_s << u"old"_s;
    // Also covers a UTF-8 byte order mark and a comment line ahead of the section; neither may
    // hide [SVER].
    QTest::newRow("read as Ver.ini is read: case, blanks, quotes")
        << QByteArray("\xEF\xBB\xBF; published\n[SVER]\n ver = \"2.0.1\" \n") << u"2.0.1"_s << u"old"_s;
    // A version needs no dot, but as the rows below show, letters and empty parts between dots are
    // refused.
    QTest::newRow("one number") << QByteArray("[sVer]\nVer=2\n") << u"2"_s << u"old"_s;
    QTest::newRow("no version") << QByteArray("[chis]\r\nexerar=abc\r\n") << QString() << QString();
    QTest::newRow("empty") << QByteArray() << QString() << QString();
    QTest::newRow("empty version") << QByteArray("[sVer]\r\nVer=\r\n") << QString() << QString();
    QTest::newRow("words") << QByteArray("[sVer]\r\nVer=latest\r\n") << QString() << QString();
    QTest::newRow("a letter in front") << QByteArray("[sVer]\r\nVer=V1.56\r\n") << QString() << QString();
    QTest::newRow("a dot too many") << QByteArray("[sVer]\r\nVer=1..56\r\n") << QString() << QString();
    // The key counts only inside [sVer]; a valid number under another section is not taken.
    QTest::newRow("in another section") << QByteArray("[other]\r\nVer=1.56\r\n") << QString() << QString();
    QTest::newRow("a web page") << QByteArray("<html><head><title>404</title></head></html>") << QString()
                                << QString();
    // 18 bytes of valid text and 2 NULs. The explicit length of 20 keeps the NULs in the array,
    // and they spoil the whole file.
    QTest::newRow("NUL bytes") << QByteArray("[sVer]\r\nVer=1.56\r\n\0\0", 20) << QString() << QString();
}

void TestUpdateFiles::parseVersionFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, version);
    QFETCH(QString, archive);
    const std::optional<tapbill::update::VersionInfo> info = tapbill::update::parseVersionFile(content, u"old"_s);
    // Runs for every row, so a refused file must give no value at all, not a VersionInfo with
    // empty fields.
    QCOMPARE(info.has_value(), !version.isEmpty());
    if (info) {
        QCOMPARE(info->version, version);
        QCOMPARE(info->archiveName, archive);
    }
}

QTEST_MAIN(TestUpdateFiles)
#include "test_updatefiles.moc"
