/*
 * Checks that text containing SQL or pattern signs is matched literally, by the database and by a
 * data set's own filter. A small table is filled with texts that differ in one sign, then each
 * typed text is searched for as a contained part and as an exact value. Both routes must return
 * the same keys, in key order. The class runs once for each dialect that test::addDialects() adds.
 */
#include "platform/data/dataset.h"
#include "platform/data/dialect.h"
#include "platform/data/sqltext.h"

#include "support/testdatabase.h"

#include <QSqlQuery>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// A value of 2,000 characters with every sign in its middle, and one that differs only there.
QString longValue(const QString &middle)
{
    // The total stays at 2000 characters while the middle has at most 1000: five signs are
    // followed by 995 y's.
    return QString(1000, u'x') + middle + QString(1000 - middle.size(), u'y');
}

const QList<std::pair<QString, QString>> &storedTexts()
{
    // The texts are near misses of one another. If the % in a%b or the _ in a_b acted as a
    // wildcard, axb would match too, and "miss" differs from "long" in its five middle characters
    // alone. The keys are listed in sorted order, as the queries return them.
    static const QList<std::pair<QString, QString>> rows = {
        {u"ast"_s, u"a*b"_s},     {u"bsl"_s, u"a\\b"_s},  {u"long"_s, longValue(u"%_'\\*"_s)},
        {u"miss"_s, longValue(u"?????"_s)}, {u"pct"_s, u"a%b"_s}, {u"plain"_s, u"axb"_s},
        {u"quo"_s, u"a'b"_s},     {u"short"_s, u"ab"_s},   {u"und"_s, u"a_b"_s},
    };
    return rows;
}

bool install(Database &db)
{
    if (!db.exec(u"CREATE TABLE literals (k %1 NOT NULL PRIMARY KEY, t %2)"_s.arg(
            db.dialect().columnType(ColumnType::Text, 10), db.dialect().columnType(ColumnType::Memo))))
        return false;
    for (const auto &[k, t] : storedTexts()) {
        // Bound values carry the signs into the table as they are, so the stored texts do not
        // depend on the quoting under test.
        if (!db.exec(u"INSERT INTO literals (k, t) VALUES (:k, :t)"_s, {{u"k"_s, k}, {u"t"_s, t}}))
            return false;
    }
    return true;
}

// Reads on from the query's current position, so the query must be freshly executed; afterwards it
// is used up.
QStringList keys(QSqlQuery &q)
{
    QStringList out;
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

// Walks by row index, which leaves the current record alone, and recordCount() covers just the
// rows that pass an active filter.
QStringList keys(const DataSet &ds)
{
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r)
        out.append(ds.valueAt(r, u"k"_s).toString());
    return out;
}

} // namespace

class TestLiterals : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { test::addDialects(); }

    void literalAndPatternSpelling()
    {
        QCOMPARE(sqlStringLiteral(u"O'Brien"_s), u"'O''Brien'"_s);
        QCOMPARE(sqlStringLiteral(QString()), u"''"_s);
        QCOMPARE(likeContainsPattern(u"5%_a*\\"_s), u"%5\\%\\_a\\*\\\\%"_s);
    }

    // A typed %, _, ', \ or * finds exactly the texts that hold it, in a statement and in a data set's
    // filter alike, and a literal of the typed text equals exactly that text.
    void typedTextFindsExactlyItself_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("containing");
        QTest::newRow("percent") << u"%"_s << QStringList{u"long"_s, u"pct"_s};
        QTest::newRow("underscore") << u"_"_s << QStringList{u"long"_s, u"und"_s};
        QTest::newRow("quote") << u"'"_s << QStringList{u"long"_s, u"quo"_s};
        QTest::newRow("backslash") << u"\\"_s << QStringList{u"bsl"_s, u"long"_s};
        QTest::newRow("asterisk") << u"*"_s << QStringList{u"ast"_s, u"long"_s};
        QTest::newRow("a%b") << u"a%b"_s << QStringList{u"pct"_s};
        QTest::newRow("a_b") << u"a_b"_s << QStringList{u"und"_s};
        QTest::newRow("a'b") << u"a'b"_s << QStringList{u"quo"_s};
        QTest::newRow("a\\b") << u"a\\b"_s << QStringList{u"bsl"_s};
        QTest::newRow("a*b") << u"a*b"_s << QStringList{u"ast"_s};
        QTest::newRow("every sign together") << u"%_'\\*"_s << QStringList{u"long"_s};
        QTest::newRow("2,000 characters") << longValue(u"%_'\\*"_s) << QStringList{u"long"_s};
        QTest::newRow("plain letters") << u"ab"_s << QStringList{u"short"_s};
    }

    void typedTextFindsExactlyItself()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, containing);
        TAPBILL_OPEN_TEST_DB(t, "literals", install);
        Database &db = *t.db();
        // The exact matches are worked out with a plain string comparison. For most typed texts
        // the list is empty: a lone % is contained in two texts but equals none.
        QStringList equal;
        for (const auto &[k, text] : storedTexts()) {
            if (text == typed)
                equal.append(k);
        }

        QSqlQuery q;
        // The pattern is bound as a parameter, so this query tests the escaping of wildcards apart
        // from the quoting of literals.
        QVERIFY2(db.exec(u"SELECT k FROM literals WHERE %1 ORDER BY k"_s.arg(db.dialect().containsCondition(u"t"_s, u":p"_s)),
                         {{u"p"_s, likeContainsPattern(typed)}}, &q),
                 qPrintable(db.error().text));
        QCOMPARE(keys(q), containing);
        // A single arg() call matters here, because percent signs that arrive with the literal are
        // not scanned again.
        QVERIFY2(db.exec(u"SELECT k FROM literals WHERE t = %1 ORDER BY k"_s.arg(sqlStringLiteral(typed)), {}, &q),
                 qPrintable(db.error().text));
        QCOMPARE(keys(q), equal);

        DataSet ds(u"select k, t from literals order by k"_s);
        QVERIFY(ds.open());
        // Filtering is switched on first, so each setFilter() below takes effect at once.
        QVERIFY(ds.setFiltered(true));
        // The pattern is built first and quoted second. A typed ' becomes %'% and then '%''%'; the
        // other way round, the wildcards would land outside the quotes.
        QVERIFY2(ds.setFilter(u"t like "_s + sqlStringLiteral(likeContainsPattern(typed))), qPrintable(ds.lastError()));
        QCOMPARE(keys(ds), containing);
        QVERIFY2(ds.setFilter(u"t not like "_s + sqlStringLiteral(likeContainsPattern(typed))), qPrintable(ds.lastError()));
        // No stored text is null, so "not like" must return exactly the rest: for % that is 9 - 2
        // = 7 rows.
        QCOMPARE(keys(ds).size(), int(storedTexts().size()) - containing.size());
        QVERIFY2(ds.setFilter(u"t = "_s + sqlStringLiteral(typed)), qPrintable(ds.lastError()));
        QCOMPARE(keys(ds), equal);
    }
};

QTEST_MAIN(TestLiterals)
#include "test_literals.moc"
