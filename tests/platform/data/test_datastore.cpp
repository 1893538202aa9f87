// Rows held in memory at sizes where the compact storage changes shape: past the first block of a
// column, texts narrow and wide, long and very long, copies that share rows until one side writes.

#include "platform/data/dataset.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// The row number alone picks the text, so a check can rebuild what row i should hold: 6 gives 用户6
// and 7 gives Zoë-7. Remainders 3 and 4 compare equal as QStrings and differ only in isNull(), so
// the null state needs a check of its own.
QString textFor(int i)
{
    switch (i % 5) {
    case 0: return QString::number(i);                       // narrow
    case 1: return u"用户"_s + QString::number(i);             // wide
    case 2: return u"Zoë-"_s + QString::number(i);            // Latin-1, narrow
    case 3: return QString();                                // null
    default: return QStringLiteral("");                      // empty
    }
}

// Each column is a function of i, so no second copy of the data is needed for comparison. The date
// starts over every 5000 rows, and quarters such as 0.25 are exact in binary, so the double column
// carries no rounding error.
ProcResult rows(int count)
{
    ProcResult r;
    r.columns = {u"n"_s, u"t"_s, u"je"_s, u"rq"_s, u"ok"_s, u"x"_s};
    for (int i = 0; i < count; ++i) {
        r.addRow({i, textFor(i), QVariant::fromValue(Money::fromCents(i)), QDate(2000, 1, 1).addDays(i % 5000),
                  i % 2 == 0, double(i) / 4});
    }
    return r;
}

} // namespace

class TestDataStore : public QObject
{
    Q_OBJECT
private slots:
    void valuesSurvivePastTheFirstBlock_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("a few") << 7;
        // With 8192 rows the last index is 8191, still in the first block. One row more puts index
        // 8192 alone in the second.
        QTest::newRow("one block exactly") << 8192;
        QTest::newRow("one more") << 8193;
        QTest::newRow("several blocks") << 30000;
    }

    void valuesSurvivePastTheFirstBlock()
    {
        QFETCH(int, count);
        DataSet ds;
        QVERIFY(ds.openResult(rows(count)));
        QCOMPARE(ds.recordCount(), count);
        // Rows 0 to 4 meet each kind of text once, while the middle and the last two reach the
        // later blocks: with 30000 rows these are 15000, 29998 and 29999.
        for (int i : {0, 1, 2, 3, 4, count / 2, count - 2, count - 1}) {
            if (i < 0 || i >= count)
                continue;
            QCOMPARE(ds.valueAt(i, u"n"_s).toInt(), i);
            const QString expected = textFor(i);
            const QVariant t = ds.valueAt(i, u"t"_s);
            QCOMPARE(t.isNull(), expected.isNull());
            QCOMPARE(t.toString(), expected);
            QCOMPARE(ds.valueAt(i, u"je"_s).value<Money>(), Money::fromCents(i));
            QCOMPARE(ds.valueAt(i, u"rq"_s).toDate(), QDate(2000, 1, 1).addDays(i % 5000));
            QCOMPARE(ds.valueAt(i, u"ok"_s).toBool(), i % 2 == 0);
            QCOMPARE(ds.valueAt(i, u"x"_s).toDouble(), double(i) / 4);
        }
        // Filtering and sorting read the same cells.
        QVERIFY(ds.setFilter(u"t like '用户*'"_s));
        QVERIFY(ds.setFiltered(true));
        // The filter keeps the rows with i % 5 == 1. Of 7 rows these are 1 and 6, and (7 + 3) / 5
        // is 2.
        QCOMPARE(ds.recordCount(), (count + 3) / 5);
        QVERIFY(ds.setSort(u"n desc"_s));
        // The row's own number gives the expected text, so this proves that n and t still belong
        // together after filtering and sorting.
        QCOMPARE(ds.valueAt(0, u"t"_s).toString(), textFor(ds.valueAt(0, u"n"_s).toInt()));
    }

    void longTextsKeepEveryCharacter_data()
    {
        QTest::addColumn<QString>("text");
        // 0x3FFF is 16383 characters and 0x4000 is 16384, one on each side of the length where a
        // text counts as long.
        QTest::newRow("just short") << QString(0x3FFF, u'a');
        QTest::newRow("just long") << QString(0x4000, u'a');
        QTest::newRow("wide long") << QString(20000, u'水');
        QTest::newRow("bigger than a chunk") << QString(QString(70000, u'b') + u"尾"_s);
        QTest::newRow("narrow then wide at the end") << QString(QString(9, u'x') + u"水"_s);
    }

    void longTextsKeepEveryCharacter()
    {
        QFETCH(QString, text);
        ProcResult r;
        r.columns = {u"t"_s};
        // The short neighbours show whether storing the long text spilled into the row before or
        // after it.
        r.addRow({u"before"_s});
        r.addRow({text});
        r.addRow({u"after"_s});
        DataSet ds;
        QVERIFY(ds.openResult(r));
        QCOMPARE(ds.valueAt(0, 0).toString(), u"before"_s);
        QCOMPARE(ds.valueAt(1, 0).toString(), text);
        QCOMPARE(ds.valueAt(2, 0).toString(), u"after"_s);
        // And when written by an edit.
        QVERIFY(ds.first());
        QVERIFY(ds.edit());
        // The edit replaces the short text of row 0 with one a character longer than the tested
        // text. For 16383 characters that makes 16384, so the edit itself crosses into the long
        // form. Row 1 must keep its own text.
        QVERIFY(ds.setValue(u"t"_s, QString(text + u"!"_s)));
        QVERIFY(ds.post());
        QCOMPARE(ds.valueAt(0, 0).toString(), text + u"!"_s);
        QCOMPARE(ds.valueAt(1, 0).toString(), text);
    }

    void copiesShareRowsUntilOneSideWrites()
    {
        DataSet ds;
        QVERIFY(ds.openResult(rows(20000)));
        std::unique_ptr<DataSet> copy(ds.clone());
        // Record numbers count from 1 and valueAt() from 0, so record 15001 is row 15000 below.
        QVERIFY(copy->setRecNo(15001));
        QVERIFY(copy->edit());
        QVERIFY(copy->setValue(u"t"_s, u"改"_s));
        QVERIFY(copy->post());
        QCOMPARE(copy->valueAt(15000, u"t"_s).toString(), u"改"_s);
        QCOMPARE(ds.valueAt(15000, u"t"_s).toString(), textFor(15000));
        QCOMPARE(copy->valueAt(19999, u"n"_s).toInt(), 19999); // the copy holds every block
        QCOMPARE(copy->valueAt(1, u"t"_s).toString(), textFor(1));
        // Now the original writes while the copy stays still, so sharing is checked in both
        // directions.
        QVERIFY(ds.last());
        QVERIFY(ds.append());
        QVERIFY(ds.setValue(u"n"_s, -1));
        QVERIFY(ds.post());
        QCOMPARE(ds.recordCount(), 20001);
        QCOMPARE(copy->recordCount(), 20000);
    }

    void newRowsAtABlockBoundary()
    {
        DataSet ds;
        QVERIFY(ds.openResult(rows(8191)));
        QVERIFY(ds.append()); // store row 8191, the last of the first block
        // A cancelled row must give its place back: the next append lands on index 8191 again, not
        // on 8192.
        QVERIFY(ds.cancel());
        QVERIFY(ds.append());
        QVERIFY(ds.setValue(u"n"_s, 100000));
        QVERIFY(ds.post());
        QVERIFY(ds.append()); // the first of the second block
        QVERIFY(ds.cancel());
        QVERIFY(ds.append());
        QVERIFY(ds.setValue(u"n"_s, 100001));
        QVERIFY(ds.setValue(u"t"_s, u"新"_s));
        QVERIFY(ds.post());
        // 8191 loaded rows and two posted ones; the two cancelled rows add nothing.
        QCOMPARE(ds.recordCount(), 8193);
        QCOMPARE(ds.valueAt(8191, u"n"_s).toInt(), 100000);
        QCOMPARE(ds.valueAt(8192, u"n"_s).toInt(), 100001);
        QCOMPARE(ds.valueAt(8192, u"t"_s).toString(), u"新"_s);
        QCOMPARE(ds.valueAt(8190, u"n"_s).toInt(), 8190);
    }
};

QTEST_GUILESS_MAIN(TestDataStore)
#include "test_datastore.moc"
