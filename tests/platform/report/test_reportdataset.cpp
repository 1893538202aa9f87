/*
 * Checks that a report prints the rows a DataSet currently shows, against a real table of three
 * bills. One helper creates and fills the table, another builds a template with a detail and a
 * summary band, and the report renders into a RecordingCanvas whose texts are compared in output
 * order. The data set is opened before it is filtered or sorted, and the report only refers to it,
 * so changes made between two renderings show up in the second one.
 */
#include "platform/data/dataset.h"
#include "platform/data/dialect.h"
#include "platform/report/datasettable.h"
#include "platform/report/report.h"
#include "platform/report/reportcanvas.h"
#include "support/testdatabase.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// Customer 2 has no name, customer 3 no amount.
bool createBills(Database &db)
{
    // The column types come from the dialect of the open database, so the same statement serves
    // each dialect the test runs with.
    const Dialect &d = db.dialect();
    if (!db.exec(u"create table rpt_bill (id %1 not null primary key, code %2 not null, hm %3, sfje %4)"_s.arg(
            d.columnType(ColumnType::Integer), d.columnType(ColumnType::Text, 10), d.columnType(ColumnType::Text, 20),
            d.columnType(ColumnType::Money, 12))))
        return false;
    // Amounts are given in cents: 1230 prints as 12.30 and 50 as 0.50. The two empty QVariants are
    // stored as nulls.
    const QList<QVariantList> rows{{1, u"00000001"_s, u"王建国"_s, Money::fromCents(1230).toDbValue()},
                                   {2, u"00000002"_s, QVariant(), Money::fromCents(50).toDbValue()},
                                   {3, u"00000003"_s, u"李梅"_s, QVariant()}};
    for (const auto &r : rows) {
        if (!db.exec(u"insert into rpt_bill (id, code, hm, sfje) values (:id, :code, :hm, :sfje)"_s,
                     {{u"id"_s, r[0]}, {u"code"_s, r[1]}, {u"hm"_s, r[2]}, {u"sfje"_s, r[3]}}))
            return false;
    }
    return true;
}

ReportTemplate listTemplate()
{
    ReportTemplate t;
    ReportBand detail;
    detail.kind = ReportBandKind::Detail;
    detail.height = 5;
    ReportItem item;
    item.rect = QRectF(0, 0, 100, 5);
    // The unknown name at the end prints as nothing but the space before it stays, hence the
    // trailing blank in the expected detail texts. A null prints as nothing too, which gives two
    // blanks in a row for customer 2.
    item.text = u"[code] [数据表.hm] [sfje:0.00] [nosuch]"_s;
    detail.items.append(item);
    ReportBand summary;
    summary.kind = ReportBandKind::Summary;
    summary.height = 5;
    // The item is reused with its rectangle, and only the text changes. Over all rows the sum is
    // 12.30 + 0.50 = 12.80: customer 3 counts as a row but adds no amount.
    item.text = u"共[Count()]户 [Sum(sfje):0.00]"_s;
    summary.items.append(item);
    t.bands = {detail, summary};
    return t;
}

} // namespace

class TestReportDataSet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { test::addDialects(); }

    // The detail band walks the data set's visible rows in their order, as the window filtered and
    // sorted them.
    void visibleRowsDriveTheDetail_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("all rows") << QString() << QString()
                                  << QStringList{u"00000001 王建国 12.30 "_s, u"00000002  0.50 "_s, u"00000003 李梅  "_s,
                                                 u"共3户 12.80"_s};
        QTest::newRow("filtered") << u"sfje > 1"_s << QString()
                                  << QStringList{u"00000001 王建国 12.30 "_s, u"共1户 12.30"_s};
        QTest::newRow("sorted") << QString() << u"code desc"_s
                                << QStringList{u"00000003 李梅  "_s, u"00000002  0.50 "_s, u"00000001 王建国 12.30 "_s,
                                               u"共3户 12.80"_s};
        QTest::newRow("one notice by id") << u"id = 2"_s << QString()
                                          << QStringList{u"00000002  0.50 "_s, u"共1户 0.50"_s};
    }
    void visibleRowsDriveTheDetail()
    {
        QFETCH(QString, filter);
        QFETCH(QString, sort);
        QFETCH(QStringList, texts);
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY2(createBills(*t.db()), qPrintable(t->error().text));
        DataSet list(u"select id, code, hm, sfje from rpt_bill order by id"_s);
        list.setDatabase(t.db());
        QVERIFY2(list.open(), qPrintable(list.lastError()));
        // Setting the filter text and switching filtering on are separate steps, and both must
        // succeed before rendering.
        if (!filter.isEmpty()) {
            QVERIFY(list.setFilter(filter));
            QVERIFY(list.setFiltered(true));
        }
        if (!sort.isEmpty())
            QVERIFY(list.setSort(sort));
        Report report;
        report.setTemplate(listTemplate());
        report.setDataSet(&list);
        RecordingCanvas canvas;
        QVERIFY(report.render(canvas));
        QCOMPARE(canvas.textStrings(), texts);
    }

    // The rows are read when the report is output: a later filter counts, a closed or destroyed data set
    // leaves a report without rows.
    void rowsAreReadAtOutput()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY2(createBills(*t.db()), qPrintable(t->error().text));
        auto *list = new DataSet(u"select id, code, hm, sfje from rpt_bill order by id"_s);
        list->setDatabase(t.db());
        QVERIFY(list->open());
        Report report;
        report.setTemplate(listTemplate());
        report.setDataSet(list);
        QVERIFY(list->setFilter(u"code = '00000003'"_s));
        QVERIFY(list->setFiltered(true));
        RecordingCanvas filtered;
        QVERIFY(report.render(filtered));
        // The only visible row has a null amount, so the detail shows a blank while the sum over
        // it is still 0.00.
        QCOMPARE(filtered.textStrings(), (QStringList{u"00000003 李梅  "_s, u"共1户 0.00"_s}));
        QCOMPARE(report.table()->value(0, report.table()->fieldIndex(u"SFJE"_s)), QVariant());
        list->setFiltered(false);
        // Column 3 is sfje. With the filter off, row 0 is customer 1 again, so the table follows
        // the data set without a new setDataSet().
        QCOMPARE(report.table()->value(0, 3).value<Money>(), Money::fromCents(1230));
        list->close();
        RecordingCanvas closed;
        QVERIFY(report.render(closed));
        // Without rows the detail band prints nothing, but the summary band still appears once.
        QCOMPARE(closed.textStrings(), QStringList{u"共0户 0.00"_s});
        // The report is left pointing at the data set on purpose: the next rendering must notice
        // that it is gone.
        delete list;
        RecordingCanvas destroyed;
        QVERIFY(report.render(destroyed));
        QCOMPARE(destroyed.textStrings(), QStringList{u"共0户 0.00"_s});
    }
};

QTEST_MAIN(TestReportDataSet)
#include "test_reportdataset.moc"
