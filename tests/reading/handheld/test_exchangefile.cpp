// The exchange table of the handheld terminals: the 25 fields of both layouts carry every kind of
// value there and back, texts that do not fit are cut on a character, and a task file is made whole
// from its template or not at all.

#include "platform/dbase/dbftable.h"
#include "reading/handheld/rules/exchange_rules.h"
#include "reading/handheld/taskfile_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

// Makes the enum a type that QVariant can hold, which is how a row's value travels from newRow in
// a _data slot to QFETCH in its test. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(tapbill::ExchangeKind)

namespace {

// Creates an empty table with the fields of one layout and returns its path. A failed creation is
// only logged and the path is returned all the same, so the calling test fails when it opens or
// copies the file. The file lives no longer than dir, which deletes its directory on destruction.
QString makeTemplate(const QTemporaryDir &dir, ExchangeKind kind, const QString &name = u"tmpl.dbf"_s)
{
    const QString path = dir.filePath(name);
    QString error;
    if (!DbfTable::create(path, exchangeFields(kind), &error))
        qWarning() << error;
    return path;
}

// A record with every field filled as a terminal would leave it after reading.
QVariantMap fullRecord()
{
    // The number has 8 characters because the large-meter layout gives BH no more, and the same
    // record must fit both layouts. The figures agree with each other: 1234 - 1180 = 54, and 54 *
    // 2.35 = 126.9. The C++ type of each value matters too, since the round trip picks its
    // comparison by it.
    return {
        {u"BH"_s, u"00012345"_s},     {u"HM"_s, u"王小二"_s},     {u"SYXZDS"_s, 1180},
        {u"BYXZDS"_s, 1234},           {u"SYXD"_s, 54},            {u"RQ"_s, QDate(2013, 2, 14)},
        {u"POST_FLAG"_s, u"2"_s},      {u"CBYDH"_s, u"01"_s},      {u"ZJL"_s, 3},
        {u"DZ"_s, u"人民路12号"_s},   {u"PHONE"_s, u"13800000000"_s}, {u"KDJXZ"_s, 99999},
        {u"HBRQ"_s, QDate(2013, 2, 1)}, {u"HBBZ"_s, true},         {u"PRICE"_s, 2.35},
        {u"PWDJ"_s, 0.8},              {u"SFJE"_s, 126.9},         {u"YSLB"_s, u"1"_s},
        {u"JYBZ"_s, u"2"_s},           {u"JBYS"_s, 5},             {u"SBXH"_s, u"15"_s},
        {u"ZBXH"_s, u"0101000001"_s},  {u"BJ"_s, u"已抄"_s},       {u"CNYS"_s, 3},
        {u"YHLB"_s, u"居民用水"_s},
    };
}

} // namespace

// Each test works in its own temporary directory, so the tests share no files and can run in any
// order. A slot ending in _data runs before the test of the same name and supplies its rows.
class TestExchangeFile : public QObject
{
    Q_OBJECT

private slots:
    void allFieldsRoundTrip_data()
    {
        QTest::addColumn<ExchangeKind>("kind");
        QTest::newRow("ordinary") << ExchangeKind::Ordinary;
        QTest::newRow("large meters") << ExchangeKind::LargeMeter;
    }
    void allFieldsRoundTrip()
    {
        QFETCH(ExchangeKind, kind);
        QTemporaryDir dir;
        const QString path = makeTemplate(dir, kind);
        {
            // The writing table goes out of scope before the file is opened again, so the
            // comparison below reads what reached the file and not what the writer still holds.
            DbfTable t;
            QVERIFY(t.open(path, DbfTable::Mode::Write));
            QVERIFY2(t.append(fullRecord()) == 0, qPrintable(t.errorText()));
        }
        DbfTable t;
        QVERIFY(t.open(path));
        // Code page 936 is the Chinese GBK encoding: one byte for an ASCII character, two for a
        // Chinese one. The byte widths in the tests below count on this.
        QCOMPARE(t.codePage(), 936);
        QCOMPARE(t.fields().size(), 25);
        QVariantMap back = t.record(0);
        const QVariantMap sent = fullRecord();
        // The loop runs over what was sent, so a field lost on the way shows up as an empty value.
        // No number in the record is 0, hence a lost number cannot pass as a match.
        for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
            const QVariant got = back.value(it.key());
            // Numbers are compared by value, because the table need not return the same C++ type
            // that was stored. Texts, dates and the logical value are compared as variants.
            if (it.value().metaType().id() == QMetaType::Double)
                QCOMPARE(got.toDouble(), it.value().toDouble());
            else if (it.value().metaType().id() == QMetaType::Int)
                QCOMPARE(got.toLongLong(), it.value().toLongLong());
            else
                QCOMPARE(got, it.value());
        }
    }

    void theFieldsAreThoseOfTheTemplates_data()
    {
        QTest::addColumn<ExchangeKind>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<char>("type");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("decimals");
        // The streamed values must have exactly the types of the columns, in their order: 'C' is a
        // char, 10 an int. BH and HM appear once for each layout because their widths differ.
        QTest::newRow("number") << ExchangeKind::Ordinary << u"BH"_s << 'C' << 10 << 0;
        QTest::newRow("short number") << ExchangeKind::LargeMeter << u"BH"_s << 'C' << 8 << 0;
        QTest::newRow("name") << ExchangeKind::Ordinary << u"HM"_s << 'C' << 50 << 0;
        QTest::newRow("short name") << ExchangeKind::LargeMeter << u"HM"_s << 'C' << 26 << 0;
        QTest::newRow("reading") << ExchangeKind::Ordinary << u"SYXZDS"_s << 'N' << 10 << 0;
        QTest::newRow("price") << ExchangeKind::Ordinary << u"PRICE"_s << 'N' << 10 << 2;
        QTest::newRow("unpaid periods") << ExchangeKind::Ordinary << u"CNYS"_s << 'N' << 4 << 0;
        QTest::newRow("date") << ExchangeKind::LargeMeter << u"RQ"_s << 'D' << 8 << 0;
        QTest::newRow("logical") << ExchangeKind::Ordinary << u"HBBZ"_s << 'L' << 1 << 0;
        QTest::newRow("address") << ExchangeKind::Ordinary << u"DZ"_s << 'C' << 34 << 0;
    }
    void theFieldsAreThoseOfTheTemplates()
    {
        QFETCH(ExchangeKind, kind);
        QFETCH(QString, field);
        QFETCH(char, type);
        QFETCH(int, width);
        QFETCH(int, decimals);
        QTemporaryDir dir;
        DbfTable t;
        QVERIFY(t.open(makeTemplate(dir, kind)));
        // The lower-case name checks that the lookup ignores case. The index must be proved valid
        // before at() uses it.
        const int i = t.fieldIndex(field.toLower());
        QVERIFY(i >= 0);
        QCOMPARE(t.fields().at(i).type, type);
        QCOMPARE(t.fields().at(i).width, width);
        QCOMPARE(t.fields().at(i).decimals, decimals);
    }

    // Texts longer than their field keep whole characters.
    void longTextsAreCutOnACharacter_data()
    {
        QTest::addColumn<ExchangeKind>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        // 40 characters in 50 bytes; byte 26 is the first half of a character.
        const QString name40 = QString(25, u'b') + QString(10, QChar(0x5F20)) + QString(5, u'b');
        // 25 + 10 * 2 + 5 = 50 bytes fill the field exactly, so nothing is cut.
        QTest::newRow("40-character name, ordinary") << ExchangeKind::Ordinary << u"HM"_s << name40 << name40;
        QTest::newRow("40-character name, large meters")
            << ExchangeKind::LargeMeter << u"HM"_s << name40 << QString(25, u'b');
        // 20 characters need 40 bytes; the 26 available hold 13 whole ones.
        QTest::newRow("Chinese name, large meters")
            << ExchangeKind::LargeMeter << u"HM"_s << QString(20, QChar(0x5F20)) << QString(13, QChar(0x5F20));
        QTest::newRow("note cut to 10 bytes") << ExchangeKind::Ordinary << u"BJ"_s << u"水表在院内左侧第三户"_s
                                              << u"水表在院内"_s;
        // The digit takes one byte and four characters take eight, 9 in all. A fifth would need
        // bytes 10 and 11, so it is dropped whole and the byte left over does not show in the
        // value read back.
        QTest::newRow("note with a half character left over")
            << ExchangeKind::Ordinary << u"BJ"_s << u"1水表在院内左侧"_s << u"1水表在院"_s;
    }
    void longTextsAreCutOnACharacter()
    {
        QFETCH(ExchangeKind, kind);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        const QString path = makeTemplate(dir, kind);
        DbfTable t;
        QVERIFY(t.open(path, DbfTable::Mode::Write));
        // Cutting a text is no error: the append succeeds and returns index 0, the first record.
        QCOMPARE(t.append({{field, text}}), 0);
        QCOMPARE(t.value(0, field).toString(), stored);
    }

    void aTaskRowBecomesItsRecord()
    {
        // The keys come in mixed case, as the query names its columns, while the record uses the
        // upper-case field names.
        const QVariantMap row{{u"code"_s, u"00000001"_s}, {u"HM"_s, u"张三"_s},      {u"byxzds"_s, 1200},
                              {u"syxzds"_s, 1100},         {u"syxd"_s, 20},          {u"V_pwdj"_s, 0.8},
                              {u"post_Flag"_s, u"3"_s},    {u"cnys"_s, 2},           {u"cbrq"_s, QDate(2013, 1, 5)}};
        const QVariantMap r = ordinaryTaskRecord(row, u"01"_s);
        QCOMPARE(r.value(u"BH"_s).toString(), u"00000001"_s);
        QCOMPARE(r.value(u"HM"_s).toString(), u"张三"_s);
        // The latest reading is the terminal's previous one; this reading starts at 0.
        QCOMPARE(r.value(u"SYXZDS"_s).toInt(), 1200);
        QCOMPARE(r.value(u"BYXZDS"_s).toInt(), 0);
        QCOMPARE(r.value(u"PWDJ"_s).toDouble(), 0.8);
        QCOMPARE(r.value(u"CBYDH"_s).toString(), u"01"_s);
        // What the terminal fills or nobody reads stays out.
        for (const QString &f : {u"RQ"_s, u"ZJL"_s, u"HBRQ"_s, u"HBBZ"_s, u"SFJE"_s, u"JBYS"_s})
            QVERIFY2(!r.contains(f), qPrintable(f));
    }

    void aTaskFileIsWholeOrNotThere_data()
    {
        QTest::addColumn<bool>("withTemplate");
        QTest::addColumn<QVariantMap>("badRecord");
        QTest::addColumn<int>("outcome");
        QTest::newRow("written") << true << QVariantMap() << int(TaskFileOutcome::Written);
        QTest::newRow("no template") << false << QVariantMap() << int(TaskFileOutcome::TemplateMissing);
        // The value has 11 digits and SYXZDS is 10 wide. Unlike a long text, a number that does
        // not fit makes the whole file fail.
        QTest::newRow("a reading too large")
            << true << QVariantMap{{u"BH"_s, u"9"_s}, {u"SYXZDS"_s, 12345678901LL}} << int(TaskFileOutcome::RecordRefused);
    }
    void aTaskFileIsWholeOrNotThere()
    {
        QFETCH(bool, withTemplate);
        QFETCH(QVariantMap, badRecord);
        QFETCH(int, outcome);
        QTemporaryDir dir;
        // Without a template this path names a file that does not exist, which is the
        // missing-template case.
        QString tmpl = dir.filePath(u"cbtmp.dbf"_s);
        if (withTemplate) {
            tmpl = makeTemplate(dir, ExchangeKind::Ordinary, u"cbtmp.dbf"_s);
            // The delivered template may hold records: they stay in the copy, marked deleted.
            DbfTable t;
            QVERIFY(t.open(tmpl, DbfTable::Mode::Write));
            QCOMPARE(t.append({{u"BH"_s, u"old"_s}}), 0);
        }
        const QString task = dir.filePath(u"cbdata.dbf"_s);
        // The previous task stays whole when the new one fails.
        QVERIFY(DbfTable::create(task, exchangeFields(ExchangeKind::Ordinary)));
        {
            // The block closes the table before writeTaskFile has to replace the file; a table
            // still open could block that.
            DbfTable t;
            QVERIFY(t.open(task, DbfTable::Mode::Write));
            QCOMPARE(t.append({{u"BH"_s, u"previous"_s}}), 0);
        }
        QList<QVariantMap> records{{{u"BH"_s, u"00000001"_s}, {u"HM"_s, u"张三"_s}},
                                   {{u"BH"_s, u"00000002"_s}, {u"HM"_s, u"李四"_s}}};
        // The bad record goes last, so the failure comes after two good records were accepted.
        if (!badRecord.isEmpty())
            records.append(badRecord);
        const TaskFileResult result = writeTaskFile(tmpl, task, records);
        QVERIFY2(int(result.outcome) == outcome, qPrintable(result.detail));
        DbfTable t;
        QVERIFY(t.open(task));
        QStringList numbers;
        // Records marked deleted are skipped here, so the template's old record is not listed.
        for (int r : t.visibleRecords())
            numbers << t.value(r, u"BH"_s).toString();
        if (outcome == int(TaskFileOutcome::Written)) {
            QCOMPARE(numbers, (QStringList{u"00000001"_s, u"00000002"_s}));
            // The count includes deleted records: one from the template and two new ones. The old
            // one keeps index 0.
            QCOMPARE(t.recordCount(), 3);
            QVERIFY(t.isDeleted(0));
        } else {
            QCOMPARE(numbers, QStringList{u"previous"_s});
        }
        // Nothing is left aside.
        QVERIFY(QDir(dir.path()).entryList({u"*_new*"_s}).isEmpty());
    }

    void aTaskFileHeldElsewhereIsNotReplaced()
    {
        QTemporaryDir dir;
        const QString tmpl = makeTemplate(dir, ExchangeKind::Ordinary, u"cbtmp.dbf"_s);
        const QString task = dir.filePath(u"cbdata.dbf"_s);
        QVERIFY(QFile::copy(tmpl, task));
        DbfTable holder;
        // The holder stays open across the call below, so the task file exists but cannot be taken
        // over.
        QVERIFY(holder.open(task, DbfTable::Mode::Exclusive));
        const TaskFileResult result = writeTaskFile(tmpl, task, {{{u"BH"_s, u"1"_s}}});
        QCOMPARE(int(result.outcome), int(TaskFileOutcome::OpenFailed));
        QCOMPARE(holder.recordCount(), 0);
    }
};

// The tests need no window system, so a core application is enough. The moc file is included
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestExchangeFile)
#include "test_exchangefile.moc"
