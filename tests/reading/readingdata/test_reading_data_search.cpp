// The reading-data search as the window's criteria ask for it: the criteria value turned into the
// search and its statement, run on the small reading office, and the period the criteria refuse.

#include "platform/data/dataset.h"
#include "reading/services/reading_data_search.h"
#include "readingdataoffice.h"
#include "support/criteriatext.h"
#include "support/testclock.h"
#include "support/statementrows.h"
#include "support/testdatabase.h"

#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace tapbill::readingdatatest;
using namespace Qt::StringLiterals;

namespace {

} // namespace

// Turns criteria written as text into SearchCriteria, then into a search and a statement in the
// dialect of the open database, and compares the ids that statement lists with the row's. No
// window is involved; the criteria check is called first, as the period has to be acceptable
// before a statement is built. The second table calls that check alone, without a database.
// Expected ids are in list order, so the sorting is tested along with the conditions.
class TestReadingDataSearch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { addDialects(); }

    // The numbers as the panel leaves them (filled); the period is March 2013 in every row, asked only
    // where `byPeriod` says.
    void search_data()
    {
        QTest::addColumn<QString>("criteria"); // name=value;... as criteriaFromText reads them
        QTest::addColumn<bool>("byPeriod");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("nothing asked: every bill by book and reading position") << QString() << false
                                                                                << QList<int>{2, 3, 1, 4, 5};
        QTest::newRow("the period") << QString() << true << QList<int>{2, 1, 4, 5};
        QTest::newRow("February") << u"month=2"_s << true << QList<int>{3};
        // The two bounds are not symmetrical: an upper number alone opens the range downwards,
        // while a lower number alone, in the next row, matches just itself.
        QTest::newRow("only the upper number: everything up to it") << u"code2=00000002"_s << false
                                                                    << QList<int>{2, 1};
        QTest::newRow("only the lower number: that one") << u"code1=00000001"_s << false << QList<int>{1};
        QTest::newRow("a number range") << u"code1=00000002;code2=00000003"_s << false << QList<int>{2, 3};
        // 4 has to grow to 4000000000, the number of bill 5; compared as typed it would equal
        // none.
        QTest::newRow("a one-character sequence number, right-filled") << u"zbxh1=4"_s << false << QList<int>{5};
        QTest::newRow("a sequence range, the upper bound right-filled")
            << u"zbxh1=0101000002;zbxh2=0201"_s << false << QList<int>{2, 3};
        QTest::newRow("only the upper sequence number") << u"zbxh2=0101000001"_s << false << QList<int>{1};
        // The quote would end a pasted literal, and the percent sign would act as a wildcard in an
        // unescaped LIKE.
        QTest::newRow("a quote and a percent sign in the name") << u"hm='九%"_s << false << QList<int>{4};
        QTest::newRow("the archive's address") << u"dz=王五的"_s << false << QList<int>{3};
        // Bill 2 was read on 2013-03-31 at 15:30, so an upper bound at midnight of that day would
        // lose it. Bill 1, read on the 5th, lies before the range.
        QTest::newRow("reading dates, the last day whole") << u"date1=2013-03-10;date2=2013-03-31"_s << false
                                                           << QList<int>{2, 4, 5};
        QTest::newRow("category") << u"rate=2"_s << false << QList<int>{3};
        QTest::newRow("calibre") << u"sbKJ=00"_s << false << QList<int>{5};
        QTest::newRow("payment method") << u"jffs=1"_s << false << QList<int>{4};
        QTest::newRow("look-ups whose ticks are off ask nothing") << u"rate=;sbKJ=;jffs="_s << false
                                                                  << QList<int>{2, 3, 1, 4, 5};
    }
    void search()
    {
        QFETCH(QString, criteria);
        QFETCH(bool, byPeriod);
        QFETCH(QList<int>, ids);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedBills);
        // The row's text comes after the defaults, so the February row counts on its month=2
        // replacing month=3.
        const SearchCriteria c = criteriaFromText(u"year=2013;month=3;"_s + criteria);
        QVERIFY(readingDataCriteriaProblem(c, byPeriod).isEmpty());
        const ReadingDataStatement st = readingDataStatement(readingDataSearchOf(c, byPeriod), t->dialect());
        // Only the name row types this character, so the check has weight there and passes
        // trivially elsewhere.
        QVERIFY2(!st.sql.contains(u"九"_s), "typed text reaches the statement only bound");
        QCOMPARE(listedIds(*t.db(), st), ids);
    }

    void periodProblem_data()
    {
        QTest::addColumn<int>("month"); // 0: what the box holds is no number
        QTest::addColumn<bool>("byPeriod");
        QTest::addColumn<QString>("problem");
        const QString refused = u"所属月份输入有误，请输入 1 至 12！"_s;
        QTest::newRow("January") << 1 << true << QString();
        QTest::newRow("December") << 12 << true << QString();
        QTest::newRow("month 13") << 13 << true << refused;
        QTest::newRow("no number") << 0 << true << refused;
        // The same 13 is refused two rows above; with the period not asked, the month is not
        // looked at.
        QTest::newRow("month 13 while the period is not asked") << 13 << false << QString();
    }
    void periodProblem()
    {
        QFETCH(int, month);
        QFETCH(bool, byPeriod);
        QFETCH(QString, problem);
        SearchCriteria c;
        c.year = 2013;
        c.month = month;
        // An empty text means that nothing is wrong with the criteria.
        QCOMPARE(readingDataCriteriaProblem(c, byPeriod), problem);
    }
};

QTEST_MAIN(TestReadingDataSearch)
#include "test_reading_data_search.moc"
