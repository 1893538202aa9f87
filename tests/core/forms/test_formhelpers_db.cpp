/*
 * Checks the two form helpers that query the database: the duplicate test for a new code and the
 * reopening of a list. Neither takes a connection as argument, so the test database has to be
 * opened before they are called. Besides the answers, the tests look at the message the operator
 * gets, since both helpers report failures themselves.
 */
#include "core/helpers/formhelpers.h"
#include "scratchtables.h"
#include "platform/data/dataset.h"
#include "support/messagerecorder.h"
#include "support/testdatabase.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

class TestFormHelpersDb : public QObject
{
    Q_OBJECT
private slots:
    // Rows added in initTestCase_data are global: Qt Test repeats the test functions below for
    // each of them.
    void initTestCase_data() { test::addDialects(); }

    void keyExists_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("exists");

        QTest::newRow("existing code") << u"fmdm"_s << u"dm"_s << u"01"_s << true;
        QTest::newRow("blanks around are trimmed") << u"fmdm"_s << u"dm"_s << u" 01 "_s << true;
        // Codes are compared as text and not padded first, so 1 does not find 01.
        QTest::newRow("other code") << u"fmdm"_s << u"dm"_s << u"1"_s << false;
        // Pasted into the statement, this text would end the literal and make the condition true
        // for any row. Compared as a value it matches no code.
        QTest::newRow("a quote is only a character") << u"fmdm"_s << u"dm"_s << u"01' or '1'='1"_s << false;
        QTest::newRow("by a name column") << u"fmdm"_s << u"mc"_s << u"工业用水"_s << true;
        QTest::newRow("no table: no check") << QString() << u"dm"_s << u"01"_s << false;
        QTest::newRow("no key: no check") << u"fmdm"_s << QString() << u"01"_s << false;
    }

    void keyExists()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, exists);
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 3));

        test::MessageRecorder messages;
        QCOMPARE(KeyExists(table, key, value), exists);
        QCOMPARE(messages.texts(), exists ? QStringList{u"此编号以存在！"_s} : QStringList());
        if (exists)
            QCOMPARE(messages.requests().first().icon, QMessageBox::Information);
    }

    // True here does not mean that the code was found; it means that the caller must not save,
    // because a failed query proves nothing about duplicates.
    void keyExistsThatCannotRunRefusesTheSave()
    {
        TAPBILL_OPEN_TEST_DB(t);
        test::MessageRecorder messages;
        // A table that is not there: the error is shown, and the save must not go on unchecked.
        QVERIFY(KeyExists(u"nosuchtable"_s, u"dm"_s, u"01"_s));
        QCOMPARE(messages.requests().size(), 1);
        QCOMPARE(messages.requests().first().icon, QMessageBox::Critical);
        QVERIFY(!messages.contains(u"此编号以存在！"_s));
    }

    void reopenDataSetReadsAgainFromTheFirstRow()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 3));
        DataSet ds(u"select dm, mc from fmdm order by dm"_s);
        QVERIFY(ReopenDataSet(&ds)); // closed: opens
        QVERIFY(ds.setRecNo(3));
        // 00 sorts before 01, so the new row becomes the first. The list stood on row 3, so record
        // 1 with code 00 shows both a fresh read and a move to the top.
        QVERIFY(t->exec(u"INSERT INTO fmdm (dm, mc) VALUES ('00', '免费用水')"_s));
        QVERIFY(ReopenDataSet(&ds));
        QCOMPARE(ds.recordCount(), 4);
        QCOMPARE(ds.recNo(), 1);
        QCOMPARE(ds.value(u"dm"_s).toString(), u"00"_s);
    }

    void reopenDataSetFailureIsReported()
    {
        TAPBILL_OPEN_TEST_DB(t);
        DataSet ds(u"select dm from nosuchtable"_s);
        test::MessageRecorder messages;
        QVERIFY(!ReopenDataSet(&ds));
        QVERIFY(!ds.isActive());
        QCOMPARE(messages.requests().size(), 1);
        QCOMPARE(messages.requests().first().icon, QMessageBox::Critical);
        QVERIFY(!ReopenDataSet(nullptr));
    }
};

QTEST_MAIN(TestFormHelpersDb)
#include "test_formhelpers_db.moc"
