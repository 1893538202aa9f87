// The reading order of a book without windows: renumbering a book (the listed customers first, the
// others after them) and, mixed with changecbid's moves, every book staying 1..n.

#include "orderoffice.h"

#include "reading/schema_reading.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <random>

using namespace tapbill;
using namespace Qt::StringLiterals;
using namespace tapbill::ordertest;

namespace {

// Drives renumberBook against a freshly seeded office and reads the result back through bookOrder,
// whose entries carry the code before a colon. The expected list comes from numbered, fed with the
// codes in the order wanted. Table rows cover the fixed cases, one test has an update refused
// midway, one uses 600 customers, and the last mixes renumberings with changecbid calls. The order
// of this list matters: the random test draws an index from 0 to 2, so the empty book 0202 has to
// stay last.
const QStringList kBooks{u"0101"_s, u"0102"_s, u"0201"_s, u"0202"_s};

// Cuts each entry at its first colon and keeps the sequence. Gaps in the positions are lost here,
// so a check on positions has to use bookOrder itself.
QStringList codesOf(Database &db, const QString &book)
{
    QStringList codes;
    for (const QString &entry : bookOrder(db, book))
        codes << entry.section(u':', 0, 0);
    return codes;
}

} // namespace

class TestReadingOrderService : public QObject
{
    Q_OBJECT

private slots:
    // Rows added in initTestCase_data are global in Qt Test: a test function runs once for each of
    // them, and one with its own table once for each combination.
    void initTestCase_data() { test::addDialects(); }
    void initTestCase() { registerReadingTables(); }

    void renumbering_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("order");

        QTest::newRow("gaps closed in the present order")
            << u"0102"_s << QStringList{u"00000011"_s, u"00000012"_s, u"00000013"_s, u"00000014"_s}
            << numbered({u"00000011"_s, u"00000012"_s, u"00000013"_s, u"00000014"_s});
        QTest::newRow("by number")
            << u"0101"_s
            << QStringList{u"00000001"_s, u"00000002"_s, u"00000003"_s, u"00000004"_s, u"00000005"_s,
                           u"00000006"_s, u"00000007"_s, u"00000008"_s, u"00000009"_s}
            << numbered({u"00000001"_s, u"00000002"_s, u"00000003"_s, u"00000004"_s, u"00000005"_s,
                         u"00000006"_s, u"00000007"_s, u"00000008"_s, u"00000009"_s});
        // Part of the book listed: those first, the rest after them as they stood.
        QTest::newRow("part of the book")
            << u"0101"_s << QStringList{u"00000007"_s, u"00000004"_s}
            << numbered({u"00000007"_s, u"00000004"_s, u"00000002"_s, u"00000003"_s, u"00000001"_s,
                         u"00000005"_s, u"00000008"_s, u"00000009"_s, u"00000006"_s});
        // 00000014 is taken at its first mention, 00000021 and X'1 are dropped, the second
        // 00000014 adds nothing and 00000011 comes second; 00000012 and 00000013 follow unlisted.
        // The quote in X'1 would break a statement that had the codes pasted in as text.
        QTest::newRow("codes of another book, unknown and repeated codes are passed over")
            << u"0102"_s << QStringList{u"00000014"_s, u"00000021"_s, u"X'1"_s, u"00000014"_s, u"00000011"_s}
            << numbered({u"00000014"_s, u"00000011"_s, u"00000012"_s, u"00000013"_s});
        QTest::newRow("nothing listed: the book closes its gaps")
            << u"0102"_s << QStringList()
            << numbered({u"00000011"_s, u"00000012"_s, u"00000013"_s, u"00000014"_s});
        QTest::newRow("an empty book") << u"0202"_s << QStringList() << QStringList();
    }

    void renumbering()
    {
        QFETCH(QString, book);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, order);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QMap<QString, QStringList> before;
        for (const QString &b : kBooks)
            before.insert(b, bookOrder(*t.db(), b));
        QString error;
        QVERIFY2(renumberBook(*t.db(), book, listed, &error), qPrintable(error));
        QCOMPARE(bookOrder(*t.db(), book), order);
        // The other three books must equal the snapshot taken before the call, positions included.
        for (const QString &b : kBooks)
            if (b != book)
                QCOMPARE(bookOrder(*t.db(), b), before.value(b));
        // Positions 1..n end at n; for the empty book both sides are 0.
        QCOMPARE(highestPosition(*t.db(), book), int(order.size()));
    }

    void aFailurePartWayChangesNothing()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        const QStringList before = bookOrder(*t.db(), u"0101"_s);
        // The last row the renumbering writes is refused.
        QVERIFY(refuseUpdateOf(*t.db(), u"00000009"_s));
        QString error;
        QVERIFY(!renumberBook(*t.db(), u"0101"_s,
                              {u"00000001"_s, u"00000002"_s, u"00000003"_s, u"00000004"_s, u"00000005"_s,
                               u"00000006"_s, u"00000007"_s, u"00000008"_s, u"00000009"_s},
                              &error));
        QVERIFY2(error.contains(u"refused"_s), qPrintable(error));
        QCOMPARE(bookOrder(*t.db(), u"0101"_s), before);
    }

    // More customers than one statement writes: every one numbered, in one transaction.
    void aLargeBook()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QStringList codes;
        {
            // The inserts are committed and this transaction is gone before renumberBook is
            // called.
            Transaction tx(t.db());
            for (int i = 0; i < 600; ++i) {
                // Pads to seven digits behind the 9, so i = 5 gives 90000005, eight characters
                // like the seeded codes.
                const QString code = u"9%1"_s.arg(i, 7, 10, QChar(u'0'));
                codes << code;
                QVERIFY(t->exec(u"INSERT INTO jmda (code, hm, cbch, cbid) VALUES (:c, '大册', '0202', :p)"_s,
                                {{u"c"_s, code}, {u"p"_s, 2 * i + 1}}));
            }
            QVERIFY(tx.commit());
        }
        // Customer i now has to go from position 2i + 1 to 600 - i. The two are equal for no whole
        // i, so no row can pass by being left alone; the first one listed goes from 1199 to 1.
        std::reverse(codes.begin(), codes.end());
        QString error;
        QVERIFY2(renumberBook(*t.db(), u"0202"_s, codes, &error), qPrintable(error));
        QCOMPARE(bookOrder(*t.db(), u"0202"_s), numbered(codes));
    }

    // Moves and renumberings at random: every book stays 1..n, and the books not touched stay as they
    // were.
    void randomMovesKeepEveryBookDense()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        Database &db = *t.db();
        // The office's one gapped book is closed first: the property holds from a dense start.
        QVERIFY(renumberBook(db, u"0102"_s, {}, nullptr));
        // The fixed seed repeats the same steps on every run, so a failing step can be reached
        // again.
        QRandomGenerator random(20261212);
        QMap<QString, QStringList> state;
        for (const QString &b : kBooks)
            state.insert(b, bookOrder(db, b));
        for (int step = 0; step < 60; ++step) {
            const QString book = kBooks.at(random.bounded(3)); // 0202 stays empty
            QStringList codes = codesOf(db, book);
            QString what;
            if (random.bounded(3) == 0) {
                // A random part of the book in a random order, with a stranger among them.
                std::shuffle(codes.begin(), codes.end(), std::mt19937(random.generate()));
                // The bound is exclusive, hence the + 1: the part can be empty or the whole book.
                QStringList listed = codes.mid(0, random.bounded(codes.size() + 1));
                listed.insert(random.bounded(listed.size() + 1), u"00000021"_s);
                what = u"renumber "_s + book + u" "_s + listed.join(u',');
                QString error;
                QVERIFY2(renumberBook(db, book, listed, &error), qPrintable(what + u": "_s + error));
                // The listed customers of the book lead, in their order.
                const QStringList now = codesOf(db, book);
                // What the listing should have led to: codes outside the book dropped, and a
                // repeated code counted at its first place only.
                QStringList own;
                for (const QString &c : listed)
                    if (now.contains(c) && !own.contains(c))
                        own << c;
                QCOMPARE(now.mid(0, own.size()), own);
            } else {
                // Needs a book with customers in it; an empty one would leave at() without a valid
                // index.
                const QString code = codes.at(random.bounded(codes.size()));
                const int mode = int(random.bounded(3)) - 1;
                // Runs from 0 to three past the end, so a book of nine gets targets 0 to 12 and
                // positions outside the book are tried too.
                const int target = random.bounded(codes.size() + 4);
                what = u"changecbid %1 %2 %3"_s.arg(code).arg(mode).arg(target);
                QVERIFY2(ProcedureRegistry::instance().call(
                             db, u"changecbid"_s,
                             ProcParams({{u"Code"_s, code}, {u"AdjMode"_s, mode}, {u"Movecbid"_s, target}})),
                         qPrintable(what + u": "_s + db.error().text));
            }
            for (const QString &b : kBooks) {
                const QStringList now = bookOrder(db, b);
                // The expected list is built from the book's own codes, so this proves positions
                // 1..n but not that a move put the customer in the right place.
                QCOMPARE(now, numbered(codesOf(db, b)));
                if (b != book)
                    QVERIFY2(now == state.value(b), qPrintable(what));
                // The changed book's new order becomes the reference for the next step.
                state.insert(b, now);
            }
        }
    }
};

QTEST_MAIN(TestReadingOrderService)
#include "test_readingorder_service.moc"
