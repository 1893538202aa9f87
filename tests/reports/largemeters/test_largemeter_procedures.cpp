// The large-meter trend procedures against figures worked out by hand on four large-meter customers.
//
//  code      hm      book area seq         calibre (rated daily flow)   readings in March 2024
//  00000101  大表甲  0101 01   0101000001  50 (100)                     03-05 120 after 100; 03-20 90 after 120
//  00000102  大表乙  0101 01   0101000002  50 (100)                     03-10 80, no average before;
//                                                                        03-31 23:30 150 after 80
//  00000103  大表丙  0201 02   0201000001  99 (no row)                  03-15 5 after 3
//  00000104  大表丁  0201 02   0201000002  50 (100)                     03-12 100 after 100; and, outside,
//                                                                        02-29 300 after 0, 04-01 500 after 100
//
// Largest changes: 乙 70, 甲 30, 丙 2, 丁 0. Above the rated flow: 甲 120, 乙 150, 丙 5 (no rated flow
// counts as 0); 丁's 100 equals its rated flow.

#include "platform/data/database.h"
#include "platform/data/procedure_registry.h"
#include "reports/largemeters/largemeter_procedures.h"
#include "support/fullschema.h"
#include "support/testdatabase.h"

#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

bool installOffice(Database &db)
{
    if (!installFullSchema(db))
        return false;
    // Calibre 99 gets no row in ratesb, so 丙 has to be found without a rated flow. A procedure
    // that insisted on a matching calibre row would lose 丙 from its answer.
    const QStringList statements{
        u"INSERT INTO ratesb (sbxh, sbcd, kdjxz, jbxf, rysl) VALUES ('50', '五十口径', 999999, 0, 100)"_s,
        u"INSERT INTO jmda (code, hm, dz, cbch, qhbh, zbxh, sbxh) VALUES "
        u"('00000101', '大表甲', '甲路1号', '0101', '01', '0101000001', '50')"_s,
        u"INSERT INTO jmda (code, hm, dz, cbch, qhbh, zbxh, sbxh) VALUES "
        u"('00000102', '大表乙', '乙路2号', '0101', '01', '0101000002', '50')"_s,
        u"INSERT INTO jmda (code, hm, dz, cbch, qhbh, zbxh, sbxh) VALUES "
        u"('00000103', '大表丙', '丙路3号', '0201', '02', '0201000001', '99')"_s,
        u"INSERT INTO jmda (code, hm, dz, cbch, qhbh, zbxh, sbxh) VALUES "
        u"('00000104', '大表丁', '丁路4号', '0201', '02', '0201000002', '50')"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    struct Reading
    {
        const char *code;
        QDateTime cbrq;
        int rysl;
        // A QVariant, so that 乙's first reading can say NULL instead of 0. As 0 it would count as
        // a change of 80 and beat the 70 between 80 and 150.
        QVariant srysl;
        const char *sbxh;
    };
    // The rows at the edges decide whether the range is right: 03-31 23:30 has to count although
    // the last date is passed as a plain QDate, while 04-01 00:00, thirty minutes later, must not.
    const QList<Reading> readings{
        {"00000101", QDateTime(QDate(2024, 3, 5), QTime(9, 0)), 120, 100, "50"},
        {"00000101", QDateTime(QDate(2024, 3, 20), QTime(9, 0)), 90, 120, "50"},
        {"00000102", QDateTime(QDate(2024, 3, 10), QTime(9, 0)), 80, QVariant(), "50"},
        {"00000102", QDateTime(QDate(2024, 3, 31), QTime(23, 30)), 150, 80, "50"},
        {"00000103", QDateTime(QDate(2024, 3, 15), QTime(9, 0)), 5, 3, "99"},
        {"00000104", QDateTime(QDate(2024, 3, 12), QTime(9, 0)), 100, 100, "50"},
        {"00000104", QDateTime(QDate(2024, 2, 29), QTime(9, 0)), 300, 0, "50"},
        {"00000104", QDateTime(QDate(2024, 4, 1), QTime(0, 0)), 500, 100, "50"},
    };
    for (const Reading &r : readings) {
        if (!db.exec(u"INSERT INTO cb_db (code, cbrq, rysl, srysl, sbxh) VALUES (:code, :cbrq, :rysl, :srysl, :sbxh)"_s,
                     {{u"code"_s, QString::fromUtf8(r.code)}, {u"cbrq"_s, r.cbrq}, {u"rysl"_s, r.rysl},
                      {u"srysl"_s, r.srysl}, {u"sbxh"_s, QString::fromUtf8(r.sbxh)}}))
            return false;
    }
    return true;
}

// The nine texts the windows pass, the dates of March 2024 unless given.
QVariantList args(const QString &cys = {}, const QString &code1 = {}, const QString &code2 = {},
                  const QString &zbxh1 = {}, const QString &zbxh2 = {}, const QString &zbxh = {},
                  const QString &hm = {})
{
    // The order matters, since the procedures are called by position. With hm left out the pattern
    // is "%%", under which all four customers come back.
    return {QDate(2024, 3, 1), QDate(2024, 3, 31), cys, code1, code2, zbxh1, zbxh2, zbxh,
            QString(u"%"_s + hm + u"%"_s)};
}

// "code:figure" per row, in the order answered.
QStringList rowsOf(const ProcResult &r)
{
    QStringList rows;
    // Position 3 holds the figure in both procedures, maxsl in FX_dbsl and rysl in FX_dbLL;
    // figures() checks that column's name before it relies on the position.
    const int figure = 3;
    for (const QVariantList &row : r.rows)
        rows << row.at(0).toString().trimmed() + u":"_s + row.at(figure).toString();
    return rows;
}

} // namespace

class TestLargeMeterProcedures : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs every test function once for each row added here, on top of the rows of its own
    // _data function.
    void initTestCase_data() { addDialects(); }

    void figures_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QStringList>("expected");
        const QString change = u"FX_dbsl"_s;
        // The figure is the largest distance between rysl and srysl within March, whichever way it
        // goes: 甲 rises by 20 and then falls by 30, so 30. 乙's 80 has no average before it and
        // adds nothing, which leaves 150 - 80 = 70. 丁 stays in the list with 0.
        QTest::newRow("ranked by the largest change") << change << args()
            << QStringList{u"00000102:70"_s, u"00000101:30"_s, u"00000103:2"_s, u"00000104:0"_s};
        // The threshold is inclusive: 甲's change is exactly 30 and stays.
        QTest::newRow("a change of at least 30") << change << args(u"30"_s)
            << QStringList{u"00000102:70"_s, u"00000101:30"_s};
        QTest::newRow("a number range") << change << args(u"0"_s, u"00000102"_s, u"00000103"_s)
            << QStringList{u"00000102:70"_s, u"00000103:2"_s};
        // A missing lower number leaves the range open downwards; the procedure does not copy it
        // from the upper one.
        QTest::newRow("only the upper number") << change << args({}, {}, u"00000101"_s)
            << QStringList{u"00000101:30"_s};
        QTest::newRow("from a sequence number on") << change << args({}, {}, {}, u"0201000000"_s)
            << QStringList{u"00000103:2"_s, u"00000104:0"_s};
        // One argument serves both area and book: "02" is matched with qhbh here, and "0101" in
        // the next row with cbch.
        QTest::newRow("an area") << change << args({}, {}, {}, {}, {}, u"02"_s)
            << QStringList{u"00000103:2"_s, u"00000104:0"_s};
        QTest::newRow("a book") << change << args({}, {}, {}, {}, {}, u"0101"_s)
            << QStringList{u"00000102:70"_s, u"00000101:30"_s};
        QTest::newRow("a part of the name") << change << args({}, {}, {}, {}, {}, {}, u"乙"_s)
            << QStringList{u"00000102:70"_s};
        QTest::newRow("nothing found") << change << args({}, {}, {}, {}, {}, {}, u"无此"_s) << QStringList{};
        // The threshold of 999 must not matter to FX_dbLL. What counts is a reading above the
        // rated flow of 100: 甲's 120 but not 90, 乙's 150 but not 80. 丙's 5 is above a flow that
        // counts as 0. The order does not follow the figures.
        QTest::newRow("above the rated flow") << u"FX_dbLL"_s << args(u"999"_s)
            << QStringList{u"00000101:120"_s, u"00000102:150"_s, u"00000103:5"_s};
        QTest::newRow("above the rated flow in an area") << u"FX_dbLL"_s << args({}, {}, {}, {}, {}, u"02"_s)
            << QStringList{u"00000103:5"_s};
    }
    void figures()
    {
        QFETCH(QString, procedure);
        QFETCH(QVariantList, args);
        QFETCH(QStringList, expected);
        TAPBILL_OPEN_TEST_DB(t, "largemeters", installOffice);
        registerLargeMeterTrendProcedures();
        ProcResult result;
        QVERIFY2(ProcedureRegistry::instance().callPositional(*t.db(), procedure, args, &result),
                 qPrintable(t->error().text));
        QCOMPARE(result.columns.value(3), procedure == u"FX_dbsl"_s ? u"maxsl"_s : u"rysl"_s);
        QCOMPARE(rowsOf(result), expected);
        // The address and sequence number written here are 甲's, so they are checked only when 甲
        // leads the expected rows. For an empty expectation value(0) gives an empty text and the
        // block is skipped.
        if (!result.rows.isEmpty() && expected.value(0).startsWith(u"00000101"_s)) {
            QCOMPARE(result.rows.at(0).at(result.columnIndex(u"dz"_s)).toString(), u"甲路1号"_s);
            QCOMPARE(result.rows.at(0).at(result.columnIndex(u"zbxh"_s)).toString(), u"0101000001"_s);
        }
    }

    void refused_data()
    {
        QTest::addColumn<QVariantList>("args");
        QVariantList noDate = args();
        // Position 1 is the last date. The first date stays valid, so the refusal can only come
        // from this one.
        noDate[1] = QString();
        QTest::newRow("no last date") << noDate;
        QTest::newRow("a threshold that is no number") << args(u"abc"_s);
    }
    void refused()
    {
        QFETCH(QVariantList, args);
        TAPBILL_OPEN_TEST_DB(t, "largemeters", installOffice);
        registerLargeMeterTrendProcedures();
        ProcResult result;
        QVERIFY(!ProcedureRegistry::instance().callPositional(*t.db(), u"FX_dbsl"_s, args, &result));
        // A refusal has two halves: the call returns false and the database carries a text.
        // Without the text a caller would have nothing to show.
        QVERIFY(!t->error().text.isEmpty());
    }
};

// No widgets are used, so an application without a GUI is enough. The moc file has to be included
// below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestLargeMeterProcedures)
#include "test_largemeter_procedures.moc"
