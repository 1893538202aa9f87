// The upload's database side: staging fetched readings in this workstation's rows, completed from the
// archive with their tiers, and N_readhd carrying them into the month's bills with their fees, the
// archive moved forward and meter changes registered.

#include "reading/readingoffice.h"
#include "readhd_rowbyrow.h"

#include "platform/data/procedure_registry.h"
#include "reading/handheld/rules/exchange_rules.h"
#include "reading/upload/rules/upload_rules.h"
#include "reading/upload/upload_service.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace tapbill::readingtest;
using namespace Qt::StringLiterals;

namespace {

// Stands for the day the readings were taken: the February stagings pass it in their context, and
// the tests expect it back as the bill's cbrq and as both dates of a registered meter change. It
// lies inside February 2013, the period staged, and before 1 March, which the cases with a later
// archive reading rely on.
const QDate kReadingDate(2013, 2, 14);

// The bills are rounded to one decimal.
bool seedUploadOffice(Database &db)
{
    // The row '004' is deleted before it is inserted, so that one row decides the rounding
    // whatever seedOffice put there. With cs = 1, a sewage fee of 13 × 0.80 × 0.9 = 9.36 is
    // expected on the bill as 9.40.
    return seedOffice(db) && db.exec(u"DELETE FROM syscs1 WHERE bh = '004'"_s)
        && db.exec(u"INSERT INTO syscs1 (bh, name, cs) VALUES ('004', '004', 1)"_s);
}

// A record of the fetched table as the terminal returns it, with the customer's prices.
QVariantMap record(const QString &code, const QString &flag, qint64 previous, qint64 current, qint64 rollOver = 9999)
{
    // 00000003 is the one customer priced at 2.35 here; its 10 cubic metres give the 23.50
    // expected in the carrying cases. Any other code, even one the archive lacks, gets 2.00.
    const bool administrative = code == u"00000003"_s;
    // The keys are the exchange table's upper-case names. No reading date is among them, so the
    // date the tests find on the bill is the one of the staging context. The customer's name is
    // deliberately one that tells the terminal's value from the archive's when the bill is
    // checked.
    return {{u"BH"_s, code},          {u"POST_FLAG"_s, flag},   {u"SYXZDS"_s, previous},
            {u"BYXZDS"_s, current},   {u"KDJXZ"_s, rollOver},   {u"JBYS"_s, 0},
            {u"PRICE"_s, administrative ? 2.35 : 2.00},          {u"PWDJ"_s, 0.80},
            {u"HM"_s, u"抄表机上的名字"_s}, {u"ZBXH"_s, u"0101000001"_s}};
}

// Turns terminal records into rows for stageReadings, keeping their order. The order matters where
// a customer occurs twice, since the first reading is the one carried.
QList<QVariantMap> staged(const QList<QVariantMap> &records)
{
    // Year, month and reading date come first; the last two texts, "01" and "9", are what the bill
    // shows afterwards as cby and jby. The text between them is empty here, while the row-by-row
    // comparison fills it for its March row.
    const StagingContext context{2013, 2, kReadingDate.startOfDay(), QString(), u"01"_s, u"9"_s};
    QList<QVariantMap> rows;
    for (const QVariantMap &r : records)
        rows.append(stagedRow(r, context));
    return rows;
}

// Stages the records and carries them; the rows not carried come back.
ProcResult upload(Database &db, const QList<QVariantMap> &records, bool *ok)
{
    // No reading days are given, so the tier steps are not scaled in the tests that go through
    // this helper.
    const StagingResult s = stageReadings(db, staged(records), std::nullopt);
    // N_readhd is called only when staging succeeded. After a failed staging the result is empty,
    // just as after a complete carrying, so callers have to look at `ok` before they read anything
    // into an empty list.
    ProcResult notCarried;
    *ok = s.step == StagingStep::Staged
        && ProcedureRegistry::instance().call(db, u"N_readhd"_s, ProcParams(), &notCarried);
    return notCarried;
}

// Gives the customers their generated rows of February 2013 by the program's own procedure
// crea_cb. A row it makes is unread (cbbz 0) with yjbz 3 and a total of 0.00, the state the tests
// look for when a reading is held back.
bool generateFebruary(Database &db)
{
    return ProcedureRegistry::instance().call(
        db, u"crea_cb"_s,
        ProcParams({{u"Mcbrq"_s, QDate(2013, 2, 1)}, {u"cyear"_s, 2013}, {u"cmonth"_s, 2}, {u"jbr"_s, u"9"_s}}));
}

// Goes through Money so that a number compares as the same text however the database hands it
// over: 125 and 125.0 both become "125.00". Volumes and readings are compared this way too, not
// only fees.
QString amount(const QVariantMap &row, const QString &column)
{
    return Money::fromVariant(row.value(column)).toString(2);
}

// Ordered by id downwards, so that the row inserted last comes first should a customer have
// several rows in the month. Tests that must exclude a second row count the rows separately.
QVariantMap february(Database &db, const QString &code)
{
    return billRow(db, u"code = :code AND cyear = 2013 AND cmonth = 2 ORDER BY id DESC"_s, {{u"code"_s, code}});
}

// A flag column as 0 or 1, however the row reads it back.
QString flagText(const QVariantMap &row, const QString &column)
{
    // Anything but "true" or "1" becomes "0", a null included, so an expected "0" does not tell an
    // unset flag from a cleared one.
    const QString v = row.value(column).toString();
    return v == u"true"_s || v == u"1"_s ? u"1"_s : u"0"_s;
}

// Every row of `table` as text, typed as declared ("" for null, amounts to four decimals, dates as
// ISO text), without the columns `left` (identities that differ between runs), in `order`.
QStringList tableRows(Database &db, const QString &table, const QString &order, const QStringList &left = {u"id"_s})
{
    // Table and order are joined into the statement as text, not bound, because SQL takes no
    // parameters for names; callers pass fixed names. A failed query answers its error text as the
    // only row, which then shows up in the comparison's output.
    QSqlQuery q;
    if (!db.exec(u"SELECT * FROM "_s + table + u" ORDER BY "_s + order, {}, &q))
        return {db.error().text};
    // Null for a table the schema registry does not know; its values are then taken as the driver
    // gives them.
    const TableDef *def = SchemaRegistry::instance().table(table);
    QStringList rows;
    while (q.next()) {
        const QSqlRecord r = q.record();
        QStringList values;
        for (int i = 0; i < r.count(); ++i) {
            // Lower case, since databases differ in the case they report; both the list `left` and
            // the lookup of the column's declaration go by this form.
            const QString name = r.fieldName(i).toLower();
            if (left.contains(name))
                continue;
            // Typing the value by its declaration takes out the differences in how a driver
            // delivers it, so that what remains to compare is the content.
            const ColumnDef *column = def ? def->column(name) : nullptr;
            const QVariant v = column ? typedValue(*column, q.value(i)) : q.value(i);
            // Null is tested first, so that a null amount or date stays empty and does not turn
            // into a zero or an invalid date. Amounts keep four decimals, which shows a difference
            // that two decimals would round away.
            QString text;
            if (!v.isValid() || v.isNull())
                text = QString();
            else if (v.metaType() == QMetaType::fromType<Money>())
                text = v.value<Money>().toString(4);
            else if (v.metaType().id() == QMetaType::QDateTime)
                text = v.toDateTime().toString(Qt::ISODate);
            else
                text = v.toString();
            // The column's name stays with its value, so that a difference can be read off the
            // output and a test can pick rows by a text such as "shbj=0".
            values.append(name + u'=' + text);
        }
        rows.append(values.join(u' '));
    }
    return rows;
}

// What a carrying leaves: the bills, the archive, the meter changes, the staged rows and the rows not
// carried.
QStringList carryingOutcome(Database &db, const ProcResult &notCarried)
{
    // The rows are sorted by id within a customer though the id itself is left out: two carryings
    // may number their rows differently, but must insert a customer's rows in the same sequence.
    // Of the staging table only the number of rows left is kept. The prefix "not carried" is what
    // the tests filter by to count the readings left.
    QStringList lines;
    lines << tableRows(db, u"cb"_s, u"code, cyear, cmonth, id"_s);
    lines << tableRows(db, u"jmda"_s, u"code"_s);
    lines << tableRows(db, u"hbjl"_s, u"code, id"_s);
    lines << u"staged %1"_s.arg(test::rowCount(db, u"cbtmp"_s));
    for (const QVariantList &row : notCarried.rows)
        lines << u"not carried "_s + row.value(0).toString() + u' ' + row.value(1).toString();
    return lines;
}

// Stages `rows` and carries them by `procedure` inside a transaction that is rolled back, so that the
// office is as it was for the next run; answers what the carrying left.
QStringList carriedBy(Database &db, const QString &procedure, const QList<QVariantMap> &rows,
                      const std::optional<ReadingMonthDays> &days, bool *ok)
{
    *ok = false;
    // The transaction is opened before staging, so that the rollback takes back the staged rows
    // along with the bills. Without it the second procedure of a comparison would find the bills
    // read already and carry nothing.
    if (!db.begin())
        return {db.error().text};
    QStringList outcome;
    ProcResult notCarried;
    // The procedure runs only on a complete staging; `ok` stays false if either step fails, and
    // the answer is then the error text instead of table rows.
    if (stageReadings(db, rows, days).step == StagingStep::Staged
        && ProcedureRegistry::instance().call(db, procedure, ProcParams(), &notCarried)) {
        // Read while the transaction is still open: after the rollback nothing of the carrying
        // would be left to see.
        outcome = carryingOutcome(db, notCarried);
        *ok = true;
    } else {
        outcome = {db.error().text};
    }
    // Reached after success and failure alike, so a failed run also leaves the office ready for
    // the next one.
    db.rollback();
    return outcome;
}

// The office of the comparisons, beyond the upload office: February generated; 0000AB12's generated
// row gone (a new row is made), 00000009 read already, 00000007 never read, 00000008 read after the
// reading date.
bool seedComparedOffice(Database &db)
{
    // The bills have to be generated first, because the statements after it delete or change rows
    // that crea_cb made. The volume 7 and total 14 on 00000009 would give away a carrying that
    // overwrote a read bill.
    return generateFebruary(db) && db.exec(u"DELETE FROM cb WHERE code = '0000AB12'"_s)
        && db.exec(u"UPDATE cb SET cbbz = 1, yjbz = '0', sysl = 7, zje = 14 WHERE code = '00000009'"_s)
        && db.exec(u"UPDATE jmda SET cbrq = NULL WHERE code = '00000007'"_s)
        && db.exec(u"UPDATE jmda SET cbrq = :d WHERE code = '00000008'"_s, {{u"d"_s, QDateTime(QDate(2013, 3, 1), QTime(0, 0))}});
}

// Gives "code:reason" for each row left, in the order the procedure returned them. The code is
// trimmed because a fixed-width column may come back padded with blanks, which would break the
// comparison with a plain code.
QStringList reasons(const ProcResult &r)
{
    QStringList list;
    for (const QVariantList &row : r.rows)
        list.append(row.value(0).toString().trimmed() + u':' + row.value(1).toString());
    return list;
}

} // namespace

// Tests the path from a terminal's record to the month's bill on a real database. Most tests open
// a seeded office, stage records into cbtmp, let N_readhd carry them, and then look at the bills
// in cb, the archive jmda, the register hbjl and the list of readings left. Two tests take another
// carrying, row by row, as the measure for the set-based one.
class TestReadhd : public QObject
{
    Q_OBJECT

private slots:
    // Rows added in initTestCase_data are Qt Test's global data: each test function runs once for
    // every dialect, and one with its own rows runs for every combination of the two.
    void initTestCase_data() { test::addDialects(); }
    void initTestCase()
    {
        // The registrations come before any test, since the procedures are called by name. The
        // row-by-row carrying has its own name beside N_readhd, so both can be called in one test.
        registerOnce();
        registerRowByRowCarrying();
    }

    void carrying_data()
    {
        // Empty means neither a generated row nor a read one, so the carrying has to make the bill
        // itself.
        QTest::addColumn<QString>("setup"); // generate, read, later (the archive read after the date)
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("previous");
        QTest::addColumn<qint64>("current");
        QTest::addColumn<int>("rows");       // the customer's rows of February afterwards
        // autoc tells where the bill came from: 1 for a generated row that was filled, 0 for a row
        // the carrying made.
        QTest::addColumn<QString>("carried"); // "autoc yjbz", empty: not carried
        // The last figure is the sum of the four before it, for the tiered case 26.00 + 9.40 +
        // 3.90 + 0.00 = 39.30. A fixed sanitation fee stands under qt1 and not under wwf: 6 × 5.00
        // = 30.00 there, and 23.50 + 8.00 + 0.00 + 30.00 = 61.50 in all.
        QTest::addColumn<QString>("fees");    // sfje pwje wwf qt1 zje
        QTest::addColumn<qint64>("archive"); // the archive's reading afterwards
        // 25 cubic metres at 2.00 are 50.00 and at 0.80 are 20.00, together 70.00. The archive
        // moves from 100 to 125.
        QTest::newRow("generated row filled") << u"generate"_s << u"00000001"_s << 100LL << 125LL << 1 << u"1 0"_s
                                              << u"50.00 20.00 0.00 0.00 70.00"_s << 125LL;
        // The same reading and the same fees as with a generated row; only autoc differs.
        QTest::newRow("no generated row: a new one") << QString() << u"00000001"_s << 100LL << 125LL << 1
                                                     << u"0 0"_s << u"50.00 20.00 0.00 0.00 70.00"_s << 125LL;
        // A bill already read is never overwritten. The reading is left and listed, and the
        // archive keeps its 100, since moving it would lose the 25 cubic metres for which no bill
        // was made.
        QTest::newRow("a read row of the period") << u"read"_s << u"00000001"_s << 100LL << 125LL << 1 << QString()
                                                  << QString() << 100LL;
        // Tiered at 2.00, sewage with the class's ratio 0.9, sanitation 0.30 a cubic metre to one decimal.
        QTest::newRow("tiers, ratio, sanitation") << u"generate"_s << u"00000002"_s << 500LL << 513LL << 1
                                                  << u"1 0"_s << u"26.00 9.40 3.90 0.00 39.30"_s << 513LL;
        // Half-yearly: the fixed 5.00 six times.
        QTest::newRow("fixed sanitation of the cycle") << QString() << u"00000003"_s << 0LL << 10LL << 1 << u"0 0"_s
                                                       << u"23.50 8.00 0.00 30.00 61.50"_s << 10LL;
        // The bill counts as read although nothing is owed, and its yjbz is 3 where a bill with an
        // amount has 0.
        QTest::newRow("nothing used owes nothing") << u"generate"_s << u"00000001"_s << 100LL << 100LL << 1
                                                   << u"1 3"_s << u"0.00 0.00 0.00 0.00 0.00"_s << 100LL;
        // The archive was read on 1 March, after the reading date of 14 February. The bill is made
        // all the same, but the archive's reading stays at 100.
        QTest::newRow("the archive is not moved back") << u"later"_s << u"00000001"_s << 100LL << 125LL << 1
                                                       << u"0 0"_s << u"50.00 20.00 0.00 0.00 70.00"_s << 100LL;
    }
    void carrying()
    {
        QFETCH(QString, setup);
        QFETCH(QString, code);
        QFETCH(qint64, previous);
        QFETCH(qint64, current);
        QFETCH(int, rows);
        QFETCH(QString, carried);
        QFETCH(QString, fees);
        QFETCH(qint64, archive);
        TAPBILL_OPEN_OFFICE(t, seedUploadOffice);
        Database &db = *t.db();
        if (setup == u"generate"_s)
            QVERIFY2(generateFebruary(db), qPrintable(db.error().text));
        // Puts a read bill with recognisable figures in the way: its total of 14.00 is looked up
        // again at the end to show that the carrying left it alone.
        if (setup == u"read"_s)
            QVERIFY(db.exec(u"INSERT INTO cb (code, cyear, cmonth, cbbz, autoc, yjbz, sysl, zje) "
                            "VALUES (:code, 2013, 2, 1, 0, '0', 7, 14)"_s,
                            {{u"code"_s, code}}));
        if (setup == u"later"_s)
            QVERIFY(db.exec(u"UPDATE jmda SET cbrq = :d WHERE code = :code"_s,
                            {{u"d"_s, QDate(2013, 3, 1)}, {u"code"_s, code}}));

        bool ok = false;
        // The result is checked through `ok` first; a reading that is left is no failure of the
        // procedure and comes back as a row.
        const ProcResult notCarried = upload(db, {record(code, u"1"_s, previous, current)}, &ok);
        QVERIFY2(ok, qPrintable(db.error().text));
        // One row in each case, which rules out both a second bill beside the generated one and a
        // second bill beside the one already read.
        QCOMPARE(test::count(db, u"SELECT COUNT(*) FROM cb WHERE code = :c AND cyear = 2013 AND cmonth = 2"_s,
                             {{u"c"_s, code}}),
                 rows);
        // The staging table is emptied for readings left as well as for those carried; a reading
        // that was left has to be entered by hand or fetched again.
        QCOMPARE(test::count(db, u"SELECT COUNT(*) FROM cbtmp"_s), 0);
        // test::count serves here to read a single number, the archive's reading.
        QCOMPARE(test::count(db, u"SELECT byxzds FROM jmda WHERE code = :c"_s, {{u"c"_s, code}}), int(archive));
        // An empty expectation means the reading must be left, with its customer named once in the
        // list; the checks of a carried bill further down do not apply then.
        if (carried.isEmpty()) {
            QCOMPARE(reasons(notCarried).size(), 1);
            QVERIFY(reasons(notCarried).first().startsWith(code));
            // The row read before is as it was.
            QCOMPARE(amount(february(db, code), u"zje"_s), u"14.00"_s);
            return;
        }
        QVERIFY2(notCarried.rows.isEmpty(), qPrintable(reasons(notCarried).join(u'|')));
        const QVariantMap bill = february(db, code);
        // The two marks are joined into one text so that a failure shows both at once.
        QCOMPARE(flagText(bill, u"autoc"_s) + u' ' + bill.value(u"yjbz"_s).toString(), carried);
        QStringList got;
        for (const QString &c : {u"sfje"_s, u"pwje"_s, u"wwf"_s, u"qt1"_s, u"zje"_s})
            got.append(amount(bill, c));
        QCOMPARE(got.join(u' '), fees);
        // A plain difference is enough, as none of these cases rolls over: 513 − 500 gives 13.00.
        QCOMPARE(amount(bill, u"sysl"_s), Money::fromYuan(current - previous).toString(2));
        QCOMPARE(amount(bill, u"byxzds"_s), Money::fromYuan(current).toString(2));
        QCOMPARE(flagText(bill, u"cbbz"_s), u"1"_s);
        QCOMPARE(bill.value(u"inputfs"_s).toString(), u"C"_s);
        QCOMPARE(flagText(bill, u"cnj"_s), u"0"_s);
        // cby and jby come from the staging context, not from the record.
        QCOMPARE(bill.value(u"cby"_s).toString(), u"01"_s);
        QCOMPARE(bill.value(u"jby"_s).toString(), u"9"_s);
        // Only the day is compared, because the context gives the reading date as the start of
        // that day.
        QCOMPARE(QDateTime::fromString(bill.value(u"cbrq"_s).toString(), Qt::ISODate).date(), kReadingDate);
        // What the terminal does not carry comes from the archive.
        QCOMPARE(bill.value(u"hm"_s).toString(), u"抄表机上的名字"_s);
        // The record has neither cbch nor scbrq, so a value here can only have been filled in on
        // the way to the bill.
        QVERIFY(!bill.value(u"cbch"_s).toString().isEmpty());
        QVERIFY(!bill.value(u"scbrq"_s).toString().isEmpty());
    }

    // The fetched records come as the window holds them: the exchange table's fields in its order, among
    // others the staging does not read, a name in any case.
    void theUploadFindsTheRecordsFields_data()
    {
        QTest::addColumn<QStringList>("fields"); // the record's fields renamed, in this order; others added
        QTest::newRow("the exchange table's names among others")
            << QStringList{u"RECNO"_s, u"BH"_s, u"POST_FLAG"_s, u"BJ"_s, u"SYXZDS"_s, u"BYXZDS"_s, u"KDJXZ"_s,
                           u"JBYS"_s, u"PRICE"_s, u"PWDJ"_s, u"HM"_s, u"ZBXH"_s, u"RQ"_s};
        QTest::newRow("in another order")
            << QStringList{u"ZBXH"_s, u"HM"_s, u"PWDJ"_s, u"PRICE"_s, u"JBYS"_s, u"KDJXZ"_s, u"BYXZDS"_s,
                           u"SYXZDS"_s, u"POST_FLAG"_s, u"BH"_s};
        QTest::newRow("the name and meter number in lower case")
            << QStringList{u"BH"_s, u"POST_FLAG"_s, u"SYXZDS"_s, u"BYXZDS"_s, u"KDJXZ"_s, u"JBYS"_s, u"PRICE"_s,
                           u"PWDJ"_s, u"hm"_s, u"Zbxh"_s};
    }
    void theUploadFindsTheRecordsFields()
    {
        // The field names of the case become the columns of the upload, and the values are built
        // to match them one by one.
        QFETCH(QStringList, fields);
        TAPBILL_OPEN_OFFICE(t, seedUploadOffice);
        Database &db = *t.db();
        QVERIFY2(generateFebruary(db), qPrintable(db.error().text));
        const QVariantMap given = record(u"00000001"_s, u"1"_s, 100, 125);
        // The record is looked up by the upper-case name, so "Zbxh" still gets the meter number. A
        // field the record lacks gets "x"; if staging took its value from the wrong column, the
        // text would displace a reading, a price or a name checked below.
        QVariantList values;
        for (const QString &field : fields)
            values.append(given.contains(field.toUpper()) ? given.value(field.toUpper()) : QVariant(u"x"_s));
        const StagingContext context{2013, 2, kReadingDate.startOfDay(), QString(), u"01"_s, u"9"_s};
        // Staging and carrying in one call, given column names and rows as lists instead of maps.
        // The position of a value in its row therefore has to match the position of its name in
        // `fields`.
        const UploadOutcome out = uploadReadings(db, fields, {values}, context);
        QCOMPARE(int(out.step), int(UploadStep::Carried));
        // value(0) gives an empty entry when the list is empty, so building the message is
        // harmless even when nothing was left out.
        QVERIFY2(out.leftOut.isEmpty(), qPrintable(out.leftOut.value(0).code + u' ' + out.leftOut.value(0).reason));
        const QVariantMap bill = february(db, u"00000001"_s);
        // Reading, fee, name and meter number come from four different columns, so a mix-up of the
        // order shows in at least one of them.
        QCOMPARE(amount(bill, u"byxzds"_s), u"125.00"_s);
        QCOMPARE(amount(bill, u"sfje"_s), u"50.00"_s);
        QCOMPARE(bill.value(u"hm"_s).toString(), u"抄表机上的名字"_s);
        QCOMPARE(bill.value(u"zbxh"_s).toString().trimmed(), u"0101000001"_s);
    }

    // First the lookup of a month's reading days, then their effect on the steps of a staged row.
    // The row is inspected in cbtmp before any carrying, so what is compared here is the work of
    // stageReadings alone.
    void tiersAreTakenFromTheArchive()
    {
        TAPBILL_OPEN_OFFICE(t, seedUploadOffice);
        Database &db = *t.db();
        QVERIFY(db.exec(u"INSERT INTO cbts (cyear, cmonth, yts, cbts) VALUES (2013, 2, 28, 31)"_s));
        std::optional<ReadingMonthDays> days;
        QString error;
        QVERIFY(readingMonthDays(db, 2013, 2, &days, &error));
        QVERIFY(days && days->yts == 28 && days->cbts == 31);
        // A month with zero days, like the month without a row asked for next, is no error: the
        // lookup succeeds and answers no value, which means the steps are not scaled. A zero must
        // not get through, as it is part of a ratio.
        QVERIFY(db.exec(u"UPDATE cbts SET yts = 0"_s));
        QVERIFY(readingMonthDays(db, 2013, 2, &days, &error));
        QVERIFY(!days);
        QVERIFY(readingMonthDays(db, 2013, 3, &days, &error));
        QVERIFY(!days);

        // The volume is 545 − 500 = 45 cubic metres, enough to reach the third step.
        const StagingResult s = stageReadings(db, staged({record(u"00000002"_s, u"1"_s, 500, 545)}),
                                              ReadingMonthDays{31, 28});
        QCOMPARE(int(s.step), int(StagingStep::Staged));
        // Reads the one staged row into a map with lower-case names. If the query fails or finds
        // no row the map stays empty, and the comparisons after it fail.
        const QVariantMap row = [&] {
            QSqlQuery q;
            QVariantMap r;
            if (db.exec(u"SELECT jtbj, jtbh, rs, zbbh, j1sl, j2sl, j3sl, j3bl, sfje, cbbz, autoc, inputfs, wsid "
                        "FROM cbtmp"_s,
                        {}, &q)
                && q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    r.insert(q.record().fieldName(i).toLower(), q.value(i));
            return r;
        }();
        QCOMPARE(row.value(u"jtbj"_s).toInt(), 1);
        QCOMPARE(row.value(u"jtbh"_s).toString().trimmed(), u"01"_s);
        QCOMPARE(amount(row, u"rs"_s), u"4.00"_s);
        QCOMPARE(row.value(u"zbbh"_s).toString().trimmed(), u"Z1"_s);
        // The figures agree with steps of 20 and 10 cubic metres scaled by 28/31: 20 × 28/31 =
        // 18.0645, 10 × 28/31 = 9.0323, and the rest 45 − 27.0968 = 17.9032. Each is rounded on
        // its own, so the three add up to 44.99 and not to 45.
        QCOMPARE((QStringList{amount(row, u"j1sl"_s), amount(row, u"j2sl"_s), amount(row, u"j3sl"_s)}),
                 (QStringList{u"18.06"_s, u"9.03"_s, u"17.90"_s}));
        QCOMPARE(amount(row, u"j3bl"_s), u"2.00"_s);
        // The tiered fee, to the office's one decimal; at the plain price it would be 45 × 2.00 =
        // 90.00.
        QCOMPARE(amount(row, u"sfje"_s), u"134.80"_s);
        // A staged row is marked read and not generated from the start. A bill newly made from it
        // shows the same marks, while a filled generated row keeps its autoc of 1.
        QCOMPARE(row.value(u"cbbz"_s).toInt(), 1);
        QCOMPARE(row.value(u"autoc"_s).toInt(), 0);
        QCOMPARE(row.value(u"inputfs"_s).toString(), u"C"_s);
        // wsid ties the row to the workstation that staged it, which keeps apart the uploads of
        // several workstations sharing this table.
        QVERIFY(!row.value(u"wsid"_s).toString().isEmpty());
    }

    void aSchemeWithoutItsThirdStepStopsStaging()
    {
        TAPBILL_OPEN_OFFICE(t, seedUploadOffice);
        Database &db = *t.db();
        // Scheme 01 is the one 00000002 is billed by, as the tier test shows. 00000001 can be
        // staged without it.
        QVERIFY(db.exec(u"DELETE FROM jtbhs WHERE bh = '01' AND jb = 3"_s));
        const StagingResult s = stageReadings(
            db, staged({record(u"00000001"_s, u"1"_s, 100, 110), record(u"00000002"_s, u"1"_s, 500, 513)}),
            std::nullopt);
        QCOMPARE(int(s.step), int(StagingStep::TierFault));
        // The fault names the customer whose scheme is incomplete, so that the office knows which
        // record stopped the upload.
        QCOMPARE(s.detail, u"00000002"_s);
        // Staging is all or nothing: 00000001 came first and was in order, yet no row of it
        // remains.
        QCOMPARE(test::count(db, u"SELECT COUNT(*) FROM cbtmp"_s), 0);
    }

    // A roll-over or a meter change is carried only below 1.5 times the archive's last volume, whatever
    // the workstation's PDXCHK; the others wait for manual entry and are listed. Last volumes: 00000001
    // 17 (below 25.5), 0000AB12 10 (below 15), 00000003 none.
    void rollOversAndMeterChanges_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<qint64>("previous");
        QTest::addColumn<qint64>("current");
        QTest::addColumn<qint64>("rollOver");
        QTest::addColumn<bool>("noReadingCheck"); // System.ini says PDXCHK=1
        // The mark −1 cannot be mistaken for an expected volume, since the volumes of these cases
        // are above zero.
        QTest::addColumn<qint64>("carried");      // the bill's volume; -1: not carried
        QTest::addColumn<QString>("reason");      // why it was not carried
        const QString change = u"换表，请核实后手工录入"_s;
        const QString nothingToCompare = u"水表回零，没有上期水量可比，请核实后手工录入"_s;
        const QString million = u"水表回零，水量 996142 不低于上期水量 17 的1.5倍，请核实后手工录入"_s;
        // The volume runs over the bound: 9999 − 9990 + 14 = 23, below 17 × 1.5 = 25.5.
        QTest::newRow("a plausible roll-over")
            << u"00000001"_s << u"1"_s << 9990LL << 14LL << 9999LL << false << 23LL << QString();
        // 10000 − 9995 + 9 = 14, below 10 × 1.5 = 15.
        QTest::newRow("a roll-over just below the bound")
            << u"0000AB12"_s << u"1"_s << 9995LL << 9LL << 10000LL << false << 14LL << QString();
        // One cubic metre more gives 15, which equals the bound. Only a volume strictly below it
        // is carried.
        QTest::newRow("a roll-over at the bound")
            << u"0000AB12"_s << u"1"_s << 9995LL << 10LL << 10000LL << false << -1LL
            << u"水表回零，水量 15 不低于上期水量 10 的1.5倍，请核实后手工录入"_s;
        // 1000000 − 3867 + 9 = 996142, the figure the reason quotes.
        QTest::newRow("a roll-over of a million")
            << u"00000001"_s << u"1"_s << 3867LL << 9LL << 1000000LL << false << -1LL << million;
        // The same readings with the flag of a meter change: the reason is then that of a change
        // and quotes no volume.
        QTest::newRow("a new meter's reading taken for a roll-over")
            << u"00000001"_s << u"2"_s << 3867LL << 9LL << 1000000LL << false << -1LL << change;
        // 126 − 100 = 26 is above 25.5, while the 25 of the next case is below it. Together they
        // fix the bound for changes from both sides.
        QTest::newRow("a meter change above the bound")
            << u"00000001"_s << u"2"_s << 100LL << 126LL << 9999LL << false << -1LL << change;
        QTest::newRow("a plausible meter change")
            << u"00000001"_s << u"2"_s << 100LL << 125LL << 9999LL << false << 25LL << QString();
        // 9999 − 9990 + 0 = 9. However small the volume, without a last volume there is nothing to
        // hold it against, and the reading waits.
        QTest::newRow("no last volume: a roll-over waits")
            << u"00000003"_s << u"1"_s << 9990LL << 0LL << 9999LL << false << -1LL << nothingToCompare;
        QTest::newRow("no last volume: a seven-cubic-metre roll-over waits")
            << u"00000003"_s << u"1"_s << 9995LL << 2LL << 10000LL << false << -1LL << nothingToCompare;
        QTest::newRow("no last volume: a meter change waits")
            << u"00000003"_s << u"2"_s << 0LL << 4LL << 9999LL << false << -1LL << change;
        // The bound does not apply to an ordinary reading, so a missing last volume does not hold
        // it back.
        QTest::newRow("no last volume: an ordinary reading is carried")
            << u"00000003"_s << u"1"_s << 0LL << 4LL << 9999LL << false << 4LL << QString();
        // 200 cubic metres are far beyond 25.5 and still carried, because the meter neither rolled
        // over nor was changed.
        QTest::newRow("an ordinary reading far above the last volume")
            << u"00000001"_s << u"1"_s << 100LL << 300LL << 9999LL << false << 200LL << QString();
        QTest::newRow("PDXCHK 1: a roll-over of a million still waits")
            << u"00000001"_s << u"1"_s << 3867LL << 9LL << 1000000LL << true << -1LL << million;
        QTest::newRow("PDXCHK 1: a plausible roll-over is carried")
            << u"00000001"_s << u"1"_s << 9990LL << 14LL << 9999LL << true << 23LL << QString();
    }
    void rollOversAndMeterChanges()
    {
        QFETCH(QString, code);
        QFETCH(QString, flag);
        QFETCH(qint64, previous);
        QFETCH(qint64, current);
        QFETCH(qint64, rollOver);
        QFETCH(bool, noReadingCheck);
        QFETCH(qint64, carried);
        QFETCH(QString, reason);
        TAPBILL_OPEN_OFFICE(t, seedUploadOffice);
        Database &db = *t.db();
        QTemporaryDir folder;
        // The program folder is shared by the whole process, so it is kept here and put back at
        // the end; otherwise PDXCHK=1 would leak into the tests that follow.
        const QString programFolder = Database::programFolder();
        if (noReadingCheck) {
            QFile ini(folder.filePath(u"System.ini"_s));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[CBset]\r\nPDXCHK=1\r\n");
            // Closed before the folder is switched, so that the settings are written out by the
            // time anything reads them.
            ini.close();
            Database::setProgramFolder(folder.path());
        }
        // A failed check returns from the function at once, and the guard restores the folder on
        // that way out as well. It is declared after the temporary folder and so runs before that
        // folder is deleted.
        const auto restore = qScopeGuard([&] { Database::setProgramFolder(programFolder); });
        QVERIFY(generateFebruary(db));
        // Taken before the upload, as the seeded readings differ between customers and a held-back
        // reading must leave them unchanged.
        const int archiveReading = test::count(db, u"SELECT byxzds FROM jmda WHERE code = :c"_s, {{u"c"_s, code}});

        bool ok = false;
        const ProcResult notCarried = upload(db, {record(code, flag, previous, current, rollOver)}, &ok);
        QVERIFY2(ok, qPrintable(db.error().text));
        const QVariantMap bill = february(db, code);
        QCOMPARE(test::count(db, u"SELECT COUNT(*) FROM cbtmp"_s), 0);
        if (carried < 0) {
            // The whole list is compared, so both the wording of the reason and the absence of
            // further entries are checked.
            QCOMPARE(reasons(notCarried), QStringList{code + u':' + reason});
            // The generated row waits unread and the archive keeps its reading; a meter change is
            // registered all the same, for the office to complete.
            QCOMPARE(flagText(bill, u"cbbz"_s), u"0"_s);
            QCOMPARE(bill.value(u"yjbz"_s).toString(), u"3"_s);
            QCOMPARE(amount(bill, u"zje"_s), u"0.00"_s);
            QCOMPARE(test::count(db, u"SELECT byxzds FROM jmda WHERE code = :c"_s, {{u"c"_s, code}}), archiveReading);
            QCOMPARE(test::count(db, u"SELECT COUNT(*) FROM hbjl WHERE code = :c AND auto = 1 AND shbj = 0"_s,
                                 {{u"c"_s, code}}),
                     flag == u"2"_s ? 1 : 0);
            // Counts the whole register, where the check before it looks only at this customer's
            // open entries; an entry under another code or with other marks would show here.
            QCOMPARE(test::rowCount(db, u"hbjl"_s), flag == u"2"_s ? 1 : 0);
            return;
        }
        QVERIFY2(notCarried.rows.isEmpty(), qPrintable(reasons(notCarried).join(u'|')));
        QCOMPARE(flagText(bill, u"cbbz"_s), u"1"_s);
        QCOMPARE(amount(bill, u"sysl"_s), Money::fromYuan(carried).toString(2));
        // After a roll-over the archive holds the new, smaller reading: 9990 becomes 14.
        QCOMPARE(test::count(db, u"SELECT byxzds FROM jmda WHERE code = :c"_s, {{u"c"_s, code}}), int(current));
        QCOMPARE(test::rowCount(db, u"hbjl"_s), flag == u"2"_s ? 1 : 0);
    }

    // The carrying writes its rows set-based; the rows must be those the carrying of one staged row
    // after another writes, to the cent, in every case the staging gives it.
    void carryingMatchesRowByRow_data()
    {
        // The rounding touches every fee, so a difference in where the two carryings round shows
        // under one of these settings.
        QTest::addColumn<QVariant>("rounding"); // syscs1 '004'; invalid: no row
        QTest::addColumn<bool>("readingDays");  // February has 28 reading days of 31
        QTest::newRow("one decimal") << QVariant(1) << false;
        QTest::newRow("whole yuan, reading days") << QVariant(0) << true;
        QTest::newRow("two decimals") << QVariant(2) << false;
        QTest::newRow("no rounding row") << QVariant() << true;
    }
    void carryingMatchesRowByRow()
    {
        QFETCH(QVariant, rounding);
        QFETCH(bool, readingDays);
        TAPBILL_OPEN_OFFICE(t, seedUploadOffice, seedComparedOffice);
        Database &db = *t.db();
        // The office was seeded with one decimal; that row goes first, so that the case alone
        // decides, down to having no rounding row at all.
        QVERIFY(db.exec(u"DELETE FROM syscs1 WHERE bh = '004'"_s));
        if (rounding.isValid())
            QVERIFY(db.exec(u"INSERT INTO syscs1 (bh, name, cs) VALUES ('004', '004', :cs)"_s, {{u"cs"_s, rounding}}));
        // Gives the meter changed in the list below a number, so that copying it into the register
        // is part of the comparison.
        QVERIFY(db.exec(u"UPDATE jmda SET sbno = 'A-77' WHERE code = '0000AB12'"_s));
        const std::optional<ReadingMonthDays> days =
            readingDays ? std::optional<ReadingMonthDays>(ReadingMonthDays{31, 28}) : std::nullopt;

        // March first: the archive moves to it and the February reading after it leaves it there.
        const StagingContext march{2013, 3, QDate(2013, 3, 14).startOfDay(), u"2013年3月"_s, u"01"_s, u"9"_s};
        // Staged ahead of the February rows for the same customer, so one file holds two months
        // and the later month is met first.
        QList<QVariantMap> rows{stagedRow(record(u"00000001"_s, u"1"_s, 125, 150), march)};
        QVariantMap noSewagePrice = record(u"00000007"_s, u"1"_s, 0, 30);
        noSewagePrice.remove(u"PWDJ"_s);
        // Seven of these are left: the change of 00000003, the read 00000009, the unknown
        // 99999999, the roll-over of 00000004, and the second readings of 00000001, 0000AB12 and
        // 00000002. The second readings only fail if the carrying takes account of bills written
        // earlier in the same run, which a set-based statement does not do by itself.
        rows << staged({
            record(u"00000001"_s, u"1"_s, 100, 125),  // fills its generated row
            record(u"00000002"_s, u"1"_s, 500, 545),  // tiered, sewage ratio, sanitation by volume
            record(u"00000003"_s, u"2"_s, 0, 4),      // a meter change without a last volume: by hand
            record(u"0000AB12"_s, u"2"_s, 50, 58),    // a plausible meter change into a new row
            record(u"00000009"_s, u"1"_s, 0, 10),     // read already
            record(u"99999999"_s, u"1"_s, 1, 5),      // not in the archive
            noSewagePrice,                            // never read before; the sewage price from the row
            record(u"00000008"_s, u"1"_s, 0, 12),     // no calibre; the archive holds a later reading
            record(u"00000006"_s, u"1"_s, 0, 7),      // no category
            record(u"00000001"_s, u"1"_s, 100, 130),  // the same customer again: read by now
            record(u"00000005"_s, u"1"_s, 0, 3),      // closed, no generated row: a new row
            record(u"00000004"_s, u"1"_s, 9990, 5),   // a roll-over without a last volume: by hand
            record(u"00000012"_s, u"1"_s, 500, 520),  // tiered, a new row
            record(u"0000AB12"_s, u"1"_s, 9995, 20, 10000), // read by now
            record(u"00000002"_s, u"1"_s, 9990, 14),  // read by now
        });
        // The row-by-row carrying goes first and gives the expected outcome. Both runs start from
        // the same office, because carriedBy rolls back what it did.
        bool ok = false;
        const QStringList byRow = carriedBy(db, kRowByRowCarrying, rows, days, &ok);
        QVERIFY2(ok, qPrintable(byRow.join(u'\n')));
        const QStringList setBased = carriedBy(db, u"N_readhd"_s, rows, days, &ok);
        QVERIFY2(ok, qPrintable(setBased.join(u'\n')));
        // Compares every table the carrying writes, along with the reasons and their order.
        QCOMPARE(setBased, byRow);
        // The cases are there: bills carried, rows left, a meter change registered carried and one held
        // back for manual entry.
        QCOMPARE(byRow.filter(u"not carried"_s).size(), 7);
        // The two entries are the change of 00000003, held back, and that of 0000AB12, carried.
        // Were both absent, the two outcomes could still be equal without testing the register.
        QCOMPARE(byRow.filter(u"shbj=0"_s).size(), 2);
    }

    // More staged rows than one statement of the carrying takes.
    void aLongFileCarriesLikeRowByRow()
    {
        TAPBILL_OPEN_OFFICE(t, seedUploadOffice, seedComparedOffice);
        Database &db = *t.db();
        QList<QVariantMap> records;
        // The codes run from 10000000 to 10000899. Every third customer is copied from the tiered
        // 00000002, the others from 00000001.
        for (int i = 0; i < 900; ++i) {
            const QString code = u"1%1"_s.arg(i, 7, 10, QChar(u'0'));
            const QString from = i % 3 == 0 ? u"00000002"_s : u"00000001"_s;
            // All columns are copied from the model customer except the code and the last volume,
            // which runs from 0 to 39. The bound of 1.5 times that volume thus lies anywhere from
            // 0 to 58.5.
            QVERIFY2(db.exec(u"INSERT INTO jmda (code, hm, dz, cbch, zbxh, cbid, qhbh, yslb, pwlb, wwflb, sbxh, sbztbh, "
                             "jffs, cbzq, byxzds, syxzds, syxd, cbrq, bs, tsdm, jtbz, jtbh, jtysrl) SELECT :code, hm, dz, "
                             "cbch, zbxh, cbid, qhbh, yslb, pwlb, wwflb, sbxh, sbztbh, jffs, cbzq, byxzds, syxzds, :syxd, "
                             "cbrq, bs, tsdm, jtbz, jtbh, jtysrl FROM jmda WHERE code = :from"_s,
                             {{u"code"_s, code}, {u"syxd"_s, i % 40}, {u"from"_s, from}}),
                     qPrintable(db.error().text));
            // Roll-overs and meter changes around the bound, ordinary readings of every size.
            const qint64 previous = i % 5 == 0 ? 9990 : 100;
            // Every fifth customer rolls over: 9999 − 9990 leaves 9, and with i % 30 added the
            // volumes run from 9 to 34. The others use 0 to 59 cubic metres. Both ranges fall on
            // either side of the bounds set by the last volumes.
            const qint64 current = i % 5 == 0 ? i % 30 : 100 + i % 60;
            // Every seventh customer has a meter change. As 5 and 7 share no factor, some of them
            // also roll over.
            records << record(code, i % 7 == 0 ? u"2"_s : u"1"_s, previous, current);
        }
        // Half of them have their generated row.
        QVERIFY(ProcedureRegistry::instance().call(
            db, u"crea_cb"_s,
            ProcParams({{u"Mcbrq"_s, QDate(2013, 3, 1)}, {u"cyear"_s, 2013}, {u"cmonth"_s, 3}, {u"jbr"_s, u"9"_s}})));
        // crea_cb made a row for the copied customers; those whose code ends in 0 to 4 lose it
        // again. The copies are picked by their leading 1, so the seeded customers keep their
        // rows.
        QVERIFY(db.exec(u"DELETE FROM cb WHERE cyear = 2013 AND cmonth = 3 AND code LIKE '1%' AND "
                        "CAST(SUBSTR(code, 8, 1) AS INTEGER) < 5"_s));
        // March, the month just generated, and not February as in the shorter comparison.
        const StagingContext march{2013, 3, QDate(2013, 3, 14).startOfDay(), QString(), u"01"_s, u"9"_s};
        QList<QVariantMap> rows;
        for (const QVariantMap &r : records)
            rows << stagedRow(r, march);
        bool ok = false;
        const QStringList byRow = carriedBy(db, kRowByRowCarrying, rows, std::nullopt, &ok);
        QVERIFY2(ok, qPrintable(byRow.join(u'\n')));
        const QStringList setBased = carriedBy(db, u"N_readhd"_s, rows, std::nullopt, &ok);
        QVERIFY2(ok, qPrintable(setBased.join(u'\n')));
        QCOMPARE(setBased, byRow);
        // Makes sure that many readings were held back, so that equality covers the listing of
        // reasons over a long file too.
        QVERIFY(byRow.filter(u"not carried"_s).size() > 50);
    }

    // The second record is an ordinary reading in the same file; it must not add an entry to the
    // register.
    void aMeterChangeIsRegistered()
    {
        TAPBILL_OPEN_OFFICE(t, seedUploadOffice);
        Database &db = *t.db();
        // Gives the old meter a number to be found again in the register as osbno.
        QVERIFY(db.exec(u"UPDATE jmda SET sbno = 'A-77' WHERE code = '00000001'"_s));
        bool ok = false;
        upload(db, {record(u"00000001"_s, u"2"_s, 100, 120), record(u"00000002"_s, u"1"_s, 500, 510)}, &ok);
        QVERIFY2(ok, qPrintable(db.error().text));
        QCOMPARE(test::count(db, u"SELECT COUNT(*) FROM hbjl"_s), 1);
        QSqlQuery q;
        QVERIFY(db.exec(u"SELECT code, auto, shbj, hbrq, zbrq, byxzds, osbno, osbxh, cby FROM hbjl"_s, {}, &q));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString().trimmed(), u"00000001"_s);
        // auto = 1 and shbj = 0 are the marks of an entry the upload makes, the same ones by which
        // the roll-over test finds its entries.
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(2).toInt(), 0);
        // The terminal reports only that the meter was changed, not when, so both dates of the
        // entry are the reading date.
        QCOMPARE(Database::readDateTime(q.value(3)).date(), kReadingDate);
        QCOMPARE(Database::readDateTime(q.value(4)).date(), kReadingDate);
        QCOMPARE(q.value(5).toInt(), 100); // the old meter's reading, as the register copies it
        QCOMPARE(q.value(6).toString().trimmed(), u"A-77"_s);
        // The size of the old meter, like its number, does not come from the record, which has no
        // such field.
        QCOMPARE(q.value(7).toString().trimmed(), u"15"_s);
        QCOMPARE(q.value(8).toString().trimmed(), u"01"_s);
        // The bill itself carries the word for a meter change as well, so the change can be seen
        // without the register.
        QCOMPARE(february(db, u"00000001"_s).value(u"zt"_s).toString(), u"换表"_s);
    }

    void theSameFileTwiceCarriesNothingTheSecondTime()
    {
        TAPBILL_OPEN_OFFICE(t, seedUploadOffice);
        Database &db = *t.db();
        QVERIFY(generateFebruary(db));
        // One meter change and two ordinary readings, all carried the first time: the change uses
        // 25 cubic metres, below the bound of 25.5, and 00000003 needs no last volume for an
        // ordinary reading.
        const QList<QVariantMap> file{record(u"00000001"_s, u"2"_s, 100, 125), record(u"00000002"_s, u"1"_s, 500, 513),
                                      record(u"00000003"_s, u"1"_s, 0, 4)};
        bool ok = false;
        QVERIFY(upload(db, file, &ok).rows.isEmpty());
        QVERIFY(ok);
        // Number of bills and one complete bill are kept from the first run, to show that the
        // second neither adds a row nor changes one.
        const int bills = test::rowCount(db, u"cb"_s);
        const QVariantMap before = february(db, u"00000002"_s);
        const ProcResult second = upload(db, file, &ok);
        QVERIFY(ok);
        // A repeated file is no error. Its three readings find their bills read and come back as
        // left.
        QCOMPARE(second.rows.size(), 3);
        QCOMPARE(test::rowCount(db, u"cb"_s), bills);
        QCOMPARE(february(db, u"00000002"_s), before);
        // The repeated meter change must not be registered again, though its record still has the
        // flag.
        QCOMPARE(test::count(db, u"SELECT COUNT(*) FROM hbjl"_s), 1);
        QCOMPARE(test::count(db, u"SELECT COUNT(*) FROM cbtmp"_s), 0);
        // The same customer twice in one file: the first reading counts.
        QVERIFY(db.exec(u"DELETE FROM cb WHERE code = '0000AB12'"_s));
        // The generated row was deleted, so the first of the two readings makes the bill and the
        // second has to notice a row that did not exist when the carrying began.
        const ProcResult twice =
            upload(db, {record(u"0000AB12"_s, u"1"_s, 50, 60), record(u"0000AB12"_s, u"1"_s, 50, 70)}, &ok);
        QVERIFY(ok);
        QCOMPARE(twice.rows.size(), 1);
        // 60 and not 70: the second reading is left, it does not correct the first.
        QCOMPARE(amount(february(db, u"0000AB12"_s), u"byxzds"_s), u"60.00"_s);
    }

    void aCustomerMissingFromTheArchiveIsNotCarried()
    {
        TAPBILL_OPEN_OFFICE(t, seedUploadOffice);
        Database &db = *t.db();
        bool ok = false;
        // Staging accepts a code the archive does not know, so the upload as a whole succeeds. The
        // carrying is what sorts the customer out and gives the reason.
        const ProcResult r = upload(db, {record(u"99999999"_s, u"1"_s, 1, 5)}, &ok);
        QVERIFY(ok);
        QCOMPARE(reasons(r), QStringList{u"99999999:档案中无此用户"_s});
        // No bills were generated in this office, so a single row would mean that one was made for
        // the unknown customer.
        QCOMPARE(test::rowCount(db, u"cb"_s), 0);
    }

    void aFailureLeavesEveryTableAsItWas_data()
    {
        // Each case names one of the carrying's own writes, by table and kind of statement, to be
        // made to fail. The later the write comes, the more has to be taken back.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("event");
        QTest::newRow("bill update") << u"cb"_s << u"UPDATE"_s;
        QTest::newRow("bill insert") << u"cb"_s << u"INSERT"_s;
        QTest::newRow("meter change") << u"hbjl"_s << u"INSERT"_s;
        QTest::newRow("emptying the staging rows") << u"cbtmp"_s << u"DELETE"_s;
    }
    void aFailureLeavesEveryTableAsItWas()
    {
        QFETCH(QString, table);
        QFETCH(QString, event);
        TAPBILL_OPEN_OFFICE(t, seedUploadOffice);
        Database &db = *t.db();
        QVERIFY(generateFebruary(db));
        // With its generated row gone, 00000003 needs an insert while 00000001 needs an update,
        // and the flag 2 of the latter needs an entry in the register. One staging thus leads to
        // every statement the cases refuse.
        QVERIFY(db.exec(u"DELETE FROM cb WHERE code = '00000003'"_s));
        // Staged before the refusal is put in place, so that the failure falls into the carrying
        // and not into the staging.
        const StagingResult s = stageReadings(db,
                                              staged({record(u"00000001"_s, u"2"_s, 100, 125),
                                                      record(u"00000003"_s, u"1"_s, 0, 10)}),
                                              std::nullopt);
        QCOMPARE(int(s.step), int(StagingStep::Staged));
        // Read bills, all bills, the archive's reading, register entries and staged rows: a trace
        // left in any of the four tables changes one of these numbers.
        const auto snapshot = [&] {
            return QStringList{QString::number(test::count(db, u"SELECT COUNT(*) FROM cb WHERE cbbz = 1"_s)),
                               QString::number(test::rowCount(db, u"cb"_s)),
                               QString::number(test::count(db, u"SELECT byxzds FROM jmda WHERE code = '00000001'"_s)),
                               QString::number(test::rowCount(db, u"hbjl"_s)),
                               QString::number(test::rowCount(db, u"cbtmp"_s))};
        };
        const QStringList before = snapshot();
        // From here on the database rejects the chosen statement, with an error text that contains
        // "refused".
        QVERIFY(test::refuse(db, table, event));
        QVERIFY(!ProcedureRegistry::instance().call(db, u"N_readhd"_s, ProcParams()));
        // Shows that the carrying failed for the planted reason and that the reason reaches the
        // caller; a failure of another kind would not prove anything about the rollback.
        QVERIFY(db.error().text.contains(u"refused"_s));
        // The staged rows are part of this, so after a failure the readings are still there to be
        // carried again.
        QCOMPARE(snapshot(), before);
    }

    // Two workstations uploading at once each carry their own readings.
    void twoWorkstationsAtOnce()
    {
        TAPBILL_OPEN_OFFICE(t, seedUploadOffice);
        Database &db = *t.db();
        QVERIFY(generateFebruary(db));
        // A second connection to the same database plays the other workstation. The two are told
        // apart by the rows they staged, not by the data in them.
        Database other;
        QVERIFY2(other.open(t.database().params()), qPrintable(other.error().text));
        QCOMPARE(int(stageReadings(db, staged({record(u"00000001"_s, u"1"_s, 100, 125)}), std::nullopt).step),
                 int(StagingStep::Staged));
        // This workstation brings its own customer and also 00000001, with a different reading
        // from the one staged by the first.
        QCOMPARE(int(stageReadings(other, staged({record(u"00000002"_s, u"1"_s, 500, 513),
                                                  record(u"00000001"_s, u"1"_s, 100, 140)}),
                                   std::nullopt)
                         .step),
                 int(StagingStep::Staged));
        // One row and two rows: staging on the second connection must not clear away what the
        // first has waiting.
        QCOMPARE(test::count(db, u"SELECT COUNT(*) FROM cbtmp"_s), 3);
        ProcResult first;
        QVERIFY2(ProcedureRegistry::instance().call(db, u"N_readhd"_s, ProcParams(), &first),
                 qPrintable(db.error().text));
        QVERIFY(first.rows.isEmpty());
        // The other workstation's rows stayed; its reading of a customer read meanwhile is not carried.
        QCOMPARE(test::count(db, u"SELECT COUNT(*) FROM cbtmp"_s), 2);
        ProcResult second;
        QVERIFY2(ProcedureRegistry::instance().call(other, u"N_readhd"_s, ProcParams(), &second),
                 qPrintable(other.error().text));
        // The refusal comes from the bill the first workstation has carried in the meantime, so
        // the check has to look at the bills at the time of carrying and not at the time of
        // staging.
        QCOMPARE(reasons(second).size(), 1);
        QVERIFY(reasons(second).first().startsWith(u"00000001"_s));
        // The first carrying stands at 125; the 140 of the other workstation has not replaced it.
        QCOMPARE(amount(february(db, u"00000001"_s), u"byxzds"_s), u"125.00"_s);
        QCOMPARE(amount(february(db, u"00000002"_s), u"byxzds"_s), u"513.00"_s);
        QCOMPARE(test::count(db, u"SELECT COUNT(*) FROM cbtmp"_s), 0);
    }
};

// The test class is declared in a source file and not in a header, so the code that moc generates
// for it is included after the class.
QTEST_MAIN(TestReadhd)
#include "test_readhd.moc"
