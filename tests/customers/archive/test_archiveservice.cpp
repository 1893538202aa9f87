// The archive's changes of several rows, without windows: reading positions (changecbid), deleting a
// customer, renumbering one with his bills, and the saving of positions.

#include "archiveoffice.h"
#include "platform/data/dataset.h"
#include "platform/data/dialect.h"
#include "platform/data/procedure_registry.h"
#include "customers/services/customer_lists.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using namespace tapbill::archivetest;

namespace {

// Book K: four customers K1..K4 at 1..4 (or at the given positions).
bool seedBookK(Database &db, const QList<int> &positions = {1, 2, 3, 4})
{
    // The book's cbid is its counter, one above the last position: 5 for four customers. The
    // counters of the seeded office follow the same rule.
    if (!db.exec(u"INSERT INTO cbjda (bh, name, lb, parent, cbid) VALUES ('K', '测试册', 1, '01', 5)"_s))
        return false;
    // The list sets both the number of customers and their places, so {1, 2, 5, 7} gives K3
    // position 5 and K4 position 7.
    for (int i = 0; i < positions.size(); ++i)
        if (!db.exec(u"INSERT INTO jmda (code, hm, cbch, cbid) VALUES (:c, :h, 'K', :p)"_s,
                     {{u"c"_s, u"K%1"_s.arg(i + 1)}, {u"h"_s, u"测试%1"_s.arg(i + 1)}, {u"p"_s, positions.at(i)}}))
            return false;
    return true;
}

} // namespace

// Calls the archive's services and procedures directly on seeded databases and then reads the
// tables back. Most tests open a database and seed it, act once, and compare the order of the book
// as "code:position" texts. Checks on a second book, on the bills and on the transaction depth
// show that nothing else moved and that a failure left nothing open. The saving tests go through
// the shared customer data set instead, as an edit form would, and the last ones look at plain
// functions without a database.
class TestArchiveService : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global in Qt Test: each test function runs once for every dialect,
    // combined with its own rows.
    void initTestCase_data() { test::addDialects(); }
    // The procedures have to be registered before the first test, because changecbid is called by
    // its name through the registry.
    void initTestCase() { registerOnce(); }

    void changecbid_data()
    {
        // Mode -1 moves a customer up, 1 moves him down and 0 puts him at the target. The column
        // taken is the position he holds at the end, which the procedure also returns.
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QVariant>("target");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("taken");

        const QList<int> dense{1, 2, 3, 4};
        // K3 goes from 3 to 2, and K2, who stood there, is pushed to 3. K1 and K4 keep their
        // places.
        QTest::newRow("up one place") << dense << u"K3"_s << -1 << QVariant(2)
                                      << QStringList{u"K1:1"_s, u"K3:2"_s, u"K2:3"_s, u"K4:4"_s} << 2;
        QTest::newRow("down one place") << dense << u"K2"_s << 1 << QVariant(3)
                                        << QStringList{u"K1:1"_s, u"K3:2"_s, u"K2:3"_s, u"K4:4"_s} << 3;
        QTest::newRow("move to the front") << dense << u"K4"_s << 0 << QVariant(1)
                                           << QStringList{u"K4:1"_s, u"K1:2"_s, u"K2:3"_s, u"K3:4"_s} << 1;
        // The target is the place he holds afterwards: K1 leaves 1, K2 and K3 each move up one,
        // and K1 stands at 3, not in front of the old third customer.
        QTest::newRow("move to a later place") << dense << u"K1"_s << 0 << QVariant(3)
                                               << QStringList{u"K2:1"_s, u"K3:2"_s, u"K1:3"_s, u"K4:4"_s} << 3;
        // Target 9 is cut to the last place, 4, so no gap appears behind the book.
        QTest::newRow("past the end: the last place") << dense << u"K2"_s << 0 << QVariant(9)
                                                      << QStringList{u"K1:1"_s, u"K3:2"_s, u"K4:3"_s, u"K2:4"_s} << 4;
        QTest::newRow("before the start: the first place") << dense << u"K3"_s << 0 << QVariant(0)
                                                           << QStringList{u"K3:1"_s, u"K1:2"_s, u"K2:3"_s, u"K4:4"_s}
                                                           << 1;
        // The target 0 lies before the first place, so K1 stays at 1 and the call still succeeds.
        QTest::newRow("up from the top stays") << dense << u"K1"_s << -1 << QVariant(0)
                                               << QStringList{u"K1:1"_s, u"K2:2"_s, u"K3:3"_s, u"K4:4"_s} << 1;
        // The null target is worked out from the mode: K2 stands at 2, and mode 1 makes that 3.
        QTest::newRow("a mode without a target moves one place") << dense << u"K2"_s << 1 << QVariant()
                                                                 << QStringList{u"K1:1"_s, u"K3:2"_s, u"K2:3"_s, u"K4:4"_s}
                                                                 << 3;
        // K3 and K4 stand at 5 and 7. With K4 put at 3, the whole book is numbered again from 1 to
        // 4, so K3 ends at 4.
        QTest::newRow("a book with gaps comes out dense") << QList<int>{1, 2, 5, 7} << u"K4"_s << -1 << QVariant(3)
                                                          << QStringList{u"K1:1"_s, u"K2:2"_s, u"K4:3"_s, u"K3:4"_s} << 3;
    }

    void changecbid()
    {
        QFETCH(QList<int>, positions);
        QFETCH(QString, code);
        QFETCH(int, mode);
        QFETCH(QVariant, target);
        QFETCH(QStringList, order);
        QFETCH(int, taken);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        QVERIFY(seedOffice(*t.db()));
        QVERIFY(seedBookK(*t.db(), positions));
        // Taken before the call, to show that moving within book K leaves another book alone.
        const QStringList otherBook = bookOrder(*t.db(), u"0101"_s);
        ProcResult result;
        // The values go in the order code, mode, target. If the call fails, the database's own
        // error text is printed.
        QVERIFY2(ProcedureRegistry::instance().callPositional(*t.db(), u"changecbid"_s, {code, mode, target}, &result),
                 qPrintable(t->error().text));
        QCOMPARE(bookOrder(*t.db(), u"K"_s), order);
        QCOMPARE(result.rows.value(0).value(0).toInt(), taken);
        QCOMPARE(bookOrder(*t.db(), u"0101"_s), otherBook);
    }

    void changecbidOfAnUnknownCustomer()
    {
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        QVERIFY(seedBookK(*t.db()));
        // The same procedure called by parameter names this time, with a number that is not in the
        // book.
        QVERIFY(!ProcedureRegistry::instance().call(*t.db(), u"changecbid"_s,
                                                    ProcParams({{u"Code"_s, u"K9"_s}, {u"AdjMode"_s, 0}, {u"Movecbid"_s, 1}})));
        // Called through the registry, the refusal is read from the database's error. The service
        // functions hand the same text back through their error argument.
        QCOMPARE(t->error().text, u"此编号的用户档案资料不存在！"_s);
        QCOMPARE(bookOrder(*t.db(), u"K"_s), (QStringList{u"K1:1"_s, u"K2:2"_s, u"K3:3"_s, u"K4:4"_s}));
    }

    // Deleting and moving find the customer and lock his book through one piece: an unknown number is
    // refused with the archive's message, and no book changes.
    void unknownCustomerIsRefused_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("deleting") << true;
        QTest::newRow("moving in the book") << false;
    }

    void unknownCustomerIsRefused()
    {
        QFETCH(bool, deleting);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        QVERIFY(seedBookK(*t.db()));
        QString error;
        // Each branch negates its own call, so the line passes only when the chosen function
        // reports failure.
        QVERIFY(deleting ? !deleteCustomer(*t.db(), u"K9"_s, &error) : !moveCustomerInBook(*t.db(), u"K9"_s, 1, &error));
        QCOMPARE(error, u"此编号的用户档案资料不存在！"_s);
        QCOMPARE(bookOrder(*t.db(), u"K"_s), (QStringList{u"K1:1"_s, u"K2:2"_s, u"K3:3"_s, u"K4:4"_s}));
        QCOMPARE(count(*t.db(), u"SELECT cbid FROM cbjda WHERE bh = 'K'"_s), 5);
        // A refusal must also end whatever transaction it opened. One left open would take in the
        // changes that follow.
        QCOMPARE(t->transactionDepth(), 0);
    }

    void deleting_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("counter");

        // The book's counter starts at 4.
        QTest::newRow("the middle customer") << u"00000002"_s << QStringList{u"00000001:1"_s, u"00000003:2"_s} << 3;
        // The two customers behind him move up, from 2 and 3 to 1 and 2, and the counter drops
        // from 4 to 3.
        QTest::newRow("the first customer") << u"00000001"_s << QStringList{u"00000002:1"_s, u"00000003:2"_s} << 3;
        // No gap has to be closed behind the last customer, so the others keep 1 and 2. The
        // counter is expected to stay at 4 here.
        QTest::newRow("the last customer") << u"00000003"_s << QStringList{u"00000001:1"_s, u"00000002:2"_s} << 4;
    }

    void deleting()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, order);
        QFETCH(int, counter);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        QVERIFY(seedOffice(*t.db()));
        QVERIFY(seedBills(*t.db()));
        const QStringList otherBook = bookOrder(*t.db(), u"0102"_s);
        QString error;
        QVERIFY2(deleteCustomer(*t.db(), code, &error), qPrintable(error));
        QCOMPARE(bookOrder(*t.db(), u"0101"_s), order);
        QCOMPARE(count(*t.db(), u"SELECT cbid FROM cbjda WHERE bh = '0101'"_s), counter);
        QCOMPARE(bookOrder(*t.db(), u"0102"_s), otherBook);
        // His bills stay.
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cb"_s), 4);
    }

    // A statement refused in the middle (after the move to the end) leaves the book as it was.
    void deletingFailsAsAWhole()
    {
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        QVERIFY(seedOffice(*t.db()));
        // Makes the database reject the delete itself, with a text that contains "refused".
        QVERIFY(refuse(*t.db(), u"jmda"_s, u"DELETE"_s));
        const QStringList before = bookOrder(*t.db(), u"0101"_s);
        QString error;
        // The first customer is used because his move to the end shifts everyone behind him. With
        // the last one there would be no changed positions to take back.
        QVERIFY(!deleteCustomer(*t.db(), u"00000001"_s, &error));
        QVERIFY(error.contains(u"refused"_s));
        QCOMPARE(bookOrder(*t.db(), u"0101"_s), before);
        QCOMPARE(count(*t.db(), u"SELECT cbid FROM cbjda WHERE bh = '0101'"_s), 4);
        QCOMPARE(t->transactionDepth(), 0);
    }

    void renumbering_data()
    {
        QTest::addColumn<QString>("newCode");
        QTest::addColumn<int>("result");

        QTest::newRow("no number") << u""_s << int(RenumberResult::NoNumber);
        // Blanks count as no number, just like an empty text.
        QTest::newRow("blanks only") << u"   "_s << int(RenumberResult::NoNumber);
        QTest::newRow("another customer's number") << u"00000001"_s << int(RenumberResult::NumberExists);
        // His own number is treated as taken too. Renumbering to the same number is refused and
        // does not count as a success.
        QTest::newRow("his own number") << u"00000002"_s << int(RenumberResult::NumberExists);
        QTest::newRow("a free number") << u"00000088"_s << int(RenumberResult::Renumbered);
    }

    void renumbering()
    {
        QFETCH(QString, newCode);
        QFETCH(int, result);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        QVERIFY(seedOffice(*t.db()));
        QVERIFY(seedBills(*t.db()));
        QString error;
        QCOMPARE(int(renumberCustomer(*t.db(), u"00000002"_s, newCode, &error)), result);
        const bool done = result == int(RenumberResult::Renumbered);
        // The number under which the customer and his bills must now be found: the new one after a
        // success, otherwise still the old one.
        const QString now = done ? newCode : u"00000002"_s;
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM jmda WHERE code = :c"_s, {{u"c"_s, now}}), 1);
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM jmda WHERE code = '00000002'"_s), done ? 0 : 1);
        // Every bill follows; the other customer's bill stays his.
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE code = :c"_s, {{u"c"_s, now}}), 3);
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE code = '00000001'"_s), 1);
    }

    void renumberingFailsAsAWhole_data()
    {
        QTest::addColumn<QString>("refusedTable");
        QTest::addColumn<QString>("oldCode");
        // Here the customer exists and the new number is free, and it is only the update of the
        // bills that fails. The customer's own row must then go back to its old number as well.
        QTest::newRow("the bills refuse to move") << u"cb"_s << u"00000002"_s;
        // Nobody has 00000077. An update that touches no row is no error to the database, so this
        // case has to be recognised and reported as failed.
        QTest::newRow("the customer is gone") << QString() << u"00000077"_s;
    }

    void renumberingFailsAsAWhole()
    {
        QFETCH(QString, refusedTable);
        QFETCH(QString, oldCode);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        QVERIFY(seedOffice(*t.db()));
        QVERIFY(seedBills(*t.db()));
        if (!refusedTable.isEmpty())
            QVERIFY(refuse(*t.db(), refusedTable, u"UPDATE"_s));
        QString error;
        QCOMPARE(renumberCustomer(*t.db(), oldCode, u"00000088"_s, &error), RenumberResult::Failed);
        QVERIFY(!error.isEmpty());
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM jmda WHERE code = '00000088'"_s), 0);
        // In both rows 00000002 must still be there with his three bills, whether he was the one
        // being renumbered or not.
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM jmda WHERE code = '00000002'"_s), 1);
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE code = '00000002'"_s), 3);
        QCOMPARE(t->transactionDepth(), 0);
    }

    void normalisingANewNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("codelen");
        QTest::addColumn<bool>("lauto");
        QTest::addColumn<QString>("number");
        // The blanks are cut, the letter becomes a capital, and zeros fill the left side: "A12"
        // has three characters, so five zeros make eight.
        QTest::newRow("short, filled") << u" a12 "_s << 8 << true << u"00000A12"_s;
        QTest::newRow("short, not filled") << u"a12"_s << 8 << false << u"A12"_s;
        QTest::newRow("full length") << u"b0000001"_s << 8 << true << u"B0000001"_s;
        // Filling blanks would give "00000000", which looks like a real number. Staying empty lets
        // the renumbering refuse it as no number.
        QTest::newRow("empty stays empty") << u"  "_s << 8 << true << QString();
    }

    void normalisingANewNumber()
    {
        QFETCH(QString, typed);
        QFETCH(int, codelen);
        QFETCH(bool, lauto);
        QFETCH(QString, number);
        QCOMPARE(normaliseCustomerNumber(typed, codelen, lauto), number);
    }

    // A new customer takes the book's last position + 1; a customer moved to another book takes its last
    // position + 1 and his old book closes the gap.
    void savingPositions_data()
    {
        QTest::addColumn<QString>("code"); // empty: a new customer
        QTest::addColumn<QString>("book");
        QTest::addColumn<int>("position");
        // The expected order of book 0101 after the save. An empty list means that it is not
        // compared.
        QTest::addColumn<QStringList>("oldBook");

        QTest::newRow("new, into an empty book") << QString() << u"0103"_s << 1 << QStringList();
        QTest::newRow("new, into a book of three") << QString() << u"0101"_s << 4 << QStringList();
        // Book 0102 has three customers, so he takes 4. In 0101 the two left behind go from 2 and
        // 3 to 1 and 2.
        QTest::newRow("moved to another book") << u"00000001"_s << u"0102"_s << 4
                                               << QStringList{u"00000002:1"_s, u"00000003:2"_s};
        // Saving without changing the book must not send him to its end, so he keeps position 2.
        QTest::newRow("edited in his own book") << u"00000002"_s << u"0101"_s << 2
                                                << QStringList{u"00000001:1"_s, u"00000002:2"_s, u"00000003:3"_s};
    }

    void savingPositions()
    {
        QFETCH(QString, code);
        QFETCH(QString, book);
        QFETCH(int, position);
        QFETCH(QStringList, oldBook);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        DataSet *jmda = customerLists().jmda;
        // The data set holds only book 0101, which contains every existing customer used in the
        // rows.
        QVERIFY(setJmdaStatement(u"select a.* from jmda a where a.cbch = '0101' order by a.code"_s));
        QString saved = code;
        if (code.isEmpty()) {
            saved = u"N0000001"_s;
            QVERIFY(jmda->append());
            QVERIFY(jmda->setValue(u"code"_s, saved));
            QVERIFY(jmda->setValue(u"hm"_s, u"新用户"_s));
        } else {
            // Editing works on the current row, so the customer has to be found first.
            QVERIFY(jmda->locate(u"code"_s, code));
            QVERIFY(jmda->edit());
        }
        // Only the book is set here. The position is left to postCustomer, which works it out
        // while saving.
        QVERIFY(jmda->setValue(u"cbch"_s, book));
        QString error;
        QVERIFY2(postCustomer(*jmda, &error), qPrintable(error));
        // The position is checked in the data set's row and then in the table, as a form would go
        // on showing the former.
        QCOMPARE(jmda->value(u"cbid"_s).toInt(), position);
        QCOMPARE(count(*t.db(), u"SELECT cbid FROM jmda WHERE code = :c"_s, {{u"c"_s, saved}}), position);
        if (!oldBook.isEmpty())
            QCOMPARE(bookOrder(*t.db(), u"0101"_s), oldBook);
        // The books' own counters are not moved by saving.
        QCOMPARE(count(*t.db(), u"SELECT cbid FROM cbjda WHERE bh = '0103'"_s), 1);
    }

    // A refused post leaves the row being inserted, and nothing written.
    void savingFailsAsAWhole()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        // Changing the book has to update the customer's row, so with updates refused the save
        // cannot go through.
        QVERIFY(refuse(*t.db(), u"jmda"_s, u"UPDATE"_s));
        DataSet *jmda = customerLists().jmda;
        QVERIFY(setJmdaStatement(u"select a.* from jmda a where a.cbch = '0101' order by a.code"_s));
        QVERIFY(jmda->locate(u"code"_s, u"00000001"_s));
        QVERIFY(jmda->edit());
        QVERIFY(jmda->setValue(u"cbch"_s, u"0102"_s));
        QString error;
        QVERIFY(!postCustomer(*jmda, &error));
        // The row is still in edit mode, so what was typed is kept and can be posted again after a
        // correction.
        QCOMPARE(jmda->state(), DataSet::State::Edit);
        QCOMPARE(bookOrder(*t.db(), u"0101"_s), (QStringList{u"00000001:1"_s, u"00000002:2"_s, u"00000003:3"_s}));
        QCOMPARE(t->transactionDepth(), 0);
    }

    void searchStatementBindsWhatWasTyped()
    {
        CustomerSearch c;
        // Both texts contain quotes that would end a string literal if they were pasted into the
        // statement.
        c.hm = u"x' or '1'='1"_s;
        c.code1 = u"1'"_s;
        const SqlStatement st = customerSearchStatement(c, SqliteDialect());
        // The texts must not appear in the SQL at all. They travel only as bound values, where a
        // quote is an ordinary character.
        QVERIFY(!st.sql.contains(u"'1'='1"_s));
        QVERIFY(!st.sql.contains(u"1'"_s));
        // The name is searched as a part of the stored name, so a percent sign is put on both
        // sides of the bound value.
        QCOMPARE(st.params.value(u"hm"_s).toString(), u"%x' or '1'='1%"_s);
        // Only the first number was typed. The upper end of the range takes the same value, so the
        // search is for that single number.
        QCOMPARE(st.params.value(u"code2"_s).toString(), u"1'"_s);
    }
};

QTEST_MAIN(TestArchiveService)
#include "test_archiveservice.moc"
