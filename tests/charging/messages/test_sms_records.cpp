// What the text-message window stores: the gateway codes added without touching the stored ones, the
// account saved over the first stored one, and the sent mark counted per send.

#include "charging/messages/sms_records_service.h"
#include "support/fullschema.h"
#include "support/testdatabase.h"

#include <QSqlQuery>
#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

using Codes = QList<std::pair<QString, QString>>;
// The alias is needed because the comma inside std::pair would split the macro's argument in two.
// The declaration lets a QVariant carry the list, as test columns require, and must stand outside
// any namespace.
Q_DECLARE_METATYPE(Codes)

namespace {

// Leaves exactly the given numbers in the table, all with the meaning 已有, so that a meaning
// overwritten later shows up. It stops with false at the first statement that fails.
bool storeCodes(Database &db, const QStringList &numbers)
{
    if (!db.exec(u"DELETE FROM dxdm"_s))
        return false;
    for (const QString &n : numbers)
        if (!db.exec(u"INSERT INTO dxdm (bh, mess) VALUES (:bh, '已有')"_s, {{u"bh"_s, n}}))
            return false;
    return true;
}

// The stored codes as "number=meaning", by number.
QStringList storedCodes(Database &db)
{
    // A failed query gives an empty list, the same as an empty table. Trimming drops padding the
    // database may return, and sorting here rather than in SQL makes the order independent of its
    // collation: "-01" comes before "000".
    QStringList out;
    QSqlQuery q;
    if (db.exec(u"SELECT bh, mess FROM dxdm"_s, {}, &q))
        while (q.next())
            out << q.value(0).toString().trimmed() + u'=' + q.value(1).toString().trimmed();
    out.sort();
    return out;
}

} // namespace

class TestSmsRecords : public QObject
{
    Q_OBJECT
private slots:
    // Rows added in initTestCase_data() are global data in Qt Test: every test below runs once for
    // each of them.
    void initTestCase_data() { addDialects(); }

    void codes_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<Codes>("offered");
        QTest::addColumn<QStringList>("after");
        const Codes three{{u"000"_s, u"成功"_s}, {u"-01"_s, u"余额不足"_s}, {u"-02"_s, u"ID错误"_s}};
        QTest::newRow("none stored") << QStringList{} << three
                                     << QStringList{u"-01=余额不足"_s, u"-02=ID错误"_s, u"000=成功"_s};
        // Of the three offered codes only -02 and 000 are new; -01 keeps 已有 and does not take
        // 余额不足.
        QTest::newRow("stored keep their meaning")
            << QStringList{u"-01"_s} << three << QStringList{u"-01=已有"_s, u"-02=ID错误"_s, u"000=成功"_s};
        QTest::newRow("all stored") << QStringList{u"000"_s, u"-01"_s, u"-02"_s} << three
                                    << QStringList{u"-01=已有"_s, u"-02=已有"_s, u"000=已有"_s};
        // A repeat within the offered list counts as stored once the first is added, so the first
        // meaning wins.
        QTest::newRow("offered twice, added once")
            << QStringList{} << Codes{{u"000"_s, u"成功"_s}, {u"000"_s, u"又一次"_s}} << QStringList{u"000=成功"_s};
    }
    void codes()
    {
        QFETCH(QStringList, stored);
        QFETCH(Codes, offered);
        QFETCH(QStringList, after);
        TAPBILL_OPEN_TEST_DB(t, "full", installFullSchema);
        QVERIFY(storeCodes(*t.db(), stored));
        const SmsRecordsOutcome o = addMissingSmsCodes(*t.db(), offered);
        QVERIFY2(o.saved, qPrintable(o.error));
        QCOMPARE(storedCodes(*t.db()), after);
    }

    void refusedCodesAddNone()
    {
        TAPBILL_OPEN_TEST_DB(t, "full", installFullSchema);
        QVERIFY(storeCodes(*t.db(), {}));
        // The refusal is set up after storeCodes(), so the preparation is done before inserts into
        // the table start to fail.
        QVERIFY(refuse(*t.db(), u"dxdm"_s, u"INSERT"_s));
        const SmsRecordsOutcome o = addMissingSmsCodes(*t.db(), {{u"000"_s, u"成功"_s}, {u"-01"_s, u"余额不足"_s}});
        QVERIFY(!o.saved);
        // The database's own message has to reach the outcome, not just the failure.
        QVERIFY2(o.error.contains(u"refused"_s), qPrintable(o.error));
        QCOMPARE(rowCount(*t.db(), u"dxdm"_s), 0);
    }

    // The account is one row: saving replaces the first stored one and never adds a second.
    void account_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("none stored") << QStringList{};
        QTest::newRow("one stored") << QStringList{u"test"_s};
        // b is inserted before a, so the first by number differs from the first by insertion.
        QTest::newRow("two stored") << QStringList{u"b"_s, u"a"_s};
    }
    void account()
    {
        QFETCH(QStringList, stored);
        TAPBILL_OPEN_TEST_DB(t, "full", installFullSchema);
        Database &db = *t.db();
        QVERIFY(db.exec(u"DELETE FROM dxzh"_s));
        for (const QString &bh : stored)
            QVERIFY(db.exec(u"INSERT INTO dxzh (bh, pw) VALUES (:bh, 'old')"_s, {{u"bh"_s, bh}}));
        // The negation binds before the comparison: the read must give nothing exactly when no row
        // is stored.
        QVERIFY(!readSmsAccount(db) == stored.isEmpty());
        const SmsRecordsOutcome o = saveSmsAccount(db, {u"office"_s, u"A1B2"_s});
        QVERIFY2(o.saved, qPrintable(o.error));
        // None stored becomes one row, one stays one and two stay two.
        QCOMPARE(rowCount(db, u"dxzh"_s), std::max<int>(1, stored.size()));
        // The password lands in the table just as it was passed in; saving does not change it
        // again.
        QCOMPARE(rowCount(db, u"dxzh"_s, u"bh = 'office' AND pw = 'A1B2'"_s), 1);
        const std::optional<SmsAccount> read = readSmsAccount(db);
        QVERIFY(read);
        // With two stored, the rows are now b and office. By number b comes first, so the account
        // read back is not compared with the saved one; only the disappearance of a is checked.
        if (stored.size() < 2) {
            QCOMPARE(read->user, u"office"_s);
            QCOMPARE(read->scrambledPassword, u"A1B2"_s);
        } else {
            QCOMPARE(rowCount(db, u"dxzh"_s, u"bh = 'a'"_s), 0); // the first by number was replaced
        }
    }

    void sentMarkCountsEachSend()
    {
        TAPBILL_OPEN_TEST_DB(t, "full", installFullSchema);
        Database &db = *t.db();
        QVERIFY(db.exec(u"INSERT INTO dxtzmx (dh, code, phone, zje) VALUES ('1205310001', '00000001', '138', 5)"_s));
        // The insert names no id, so the row's key is looked up by its customer code.
        const QVariant id = db.scalar(u"SELECT id FROM dxtzmx WHERE code = '00000001'"_s);
        QVERIFY(markSmsNoticeSent(db, id, u"000"_s, QDate(2012, 6, 1)).saved);
        QVERIFY(markSmsNoticeSent(db, id, u"000"_s, QDate(2012, 6, 2)).saved);
        // Two marks must give a count of 2 on the same row and leave the later of the two dates.
        QCOMPARE(rowCount(db, u"dxtzmx"_s, u"dtbj = 1 AND cs = 2 AND dm = '000' AND dtrq = '2012-06-02'"_s), 1);
    }
};

// No widgets are involved, so an application object without a GUI is enough and the test needs no
// display.
QTEST_GUILESS_MAIN(TestSmsRecords)
#include "test_sms_records.moc"
