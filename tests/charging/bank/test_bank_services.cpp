// The bank export and import on both databases: the bills listed for a bank, their late fees to the
// penalty date, the collection file with the fees stored and the bank locked in one step (refused,
// failed and concurrent exports leave nothing behind), the agreement list, and the result posted all or
// nothing from each workstation's own stage.

#include "bankoffice.h"

#include "charging/bank/bank_export_service.h"
#include "charging/bank/bank_import_service.h"
#include "charging/bank/bank_procedures.h"
#include "core/gridtools/exports.h"
#include "platform/data/dataset.h"
#include "platform/sheet/biffreader.h"
#include "platform/text/gbk.h"
#include "support/officefixture.h"
#include "support/testdatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// n counts from 1 and the offset from 0. The tests name bills by their place in the seed, so no id
// value is assumed; this holds as long as the ids rise in the order of the seed.
qint64 billId(Database &db, int n) // the n-th bill of the seed
{
    return db.scalar(u"SELECT id FROM cb ORDER BY id LIMIT 1 OFFSET :n"_s, {{u"n"_s, n - 1}}).toLongLong();
}

// Keeps the order of the listed bills, so comparing the result also checks the sorting. A bill
// that is not among the first seven of the seed adds no number and leaves the list shorter than
// expected.
QList<int> seedNumbers(Database &db, const QList<BankBill> &bills)
{
    QList<int> n;
    for (const BankBill &b : bills)
        for (int i = 1; i <= 7; ++i)
            if (billId(db, i) == b.id)
                n << i;
    return n;
}

// Gives an empty list when the call fails as well as when nothing is listed. Where that matters,
// listedRows below tells the two apart with a "<failed>" row.
QList<BankBill> listed(Database &db, const QString &bank, const QString &from = u"200901"_s,
                       const QString &to = u"201012"_s)
{
    ProcResult r;
    if (!ProcedureRegistry::instance().call(db, u"N_getyhout"_s,
                                            ProcParams({{u"ny1"_s, from}, {u"ny2"_s, to}, {u"yhbh"_s, bank}}), &r))
        return {};
    return bankBillsFrom(r);
}

// Turns a value into text so that the two ways of reading the list can be compared cell by cell.
// Money is written with four decimals, so a difference below a cent still shows.
QString cellText(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toString(4);
    if (v.metaType() == QMetaType::fromType<QDateTime>())
        return v.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    return v.toString();
}

// The list as the procedure answers it, and as a data set reads it through the statement form (the
// export window's path), one text a row.
QStringList listedRows(Database &db, const QString &bank, const QString &from, const QString &to, bool dataSet)
{
    const ProcParams params({{u"ny1"_s, from}, {u"ny2"_s, to}, {u"yhbh"_s, bank}});
    const QStringList columns = bankCollectionColumns();
    QStringList out;
    if (!dataSet) {
        ProcResult r;
        if (!ProcedureRegistry::instance().call(db, u"N_getyhout"_s, params, &r))
            return {u"<failed>"_s};
        // Cells are fetched by column name, so a different column order in the answer makes no
        // difference; the texts follow bankCollectionColumns() on both paths.
        for (const QVariantList &row : std::as_const(r.rows)) {
            QStringList cells;
            for (const QString &c : columns)
                cells << cellText(row.value(r.columnIndex(c)));
            out << cells.join(u'|');
        }
        return out;
    }
    DataSet ds;
    ds.setDatabase(&db);
    // The reason goes into the returned text, so a failed comparison prints it.
    if (!ds.openProcedure(u"N_getyhout"_s, params))
        return {u"<failed> "_s + ds.lastError()};
    for (int r = 0; r < ds.recordCount(); ++r) {
        QStringList cells;
        for (const QString &c : columns)
            cells << cellText(ds.valueAt(r, c));
        out << cells.join(u'|');
    }
    return out;
}

// Reads the parameters from the database at the time of the call, so a test that alters them must
// do so first. The result of the read is not examined here; parameters that cannot be used show up
// in recomputeBankLateFees.
BankLateFeeSettings settings(Database &db, bool charge, const QDate &penalty)
{
    BankLateFeeSettings s;
    s.charge = charge;
    s.penaltyDate = penalty;
    QString error;
    BankExportService(&db).readLateFeeParameters(&s.parameters, &error);
    s.pair = RoundingPair::twoDecimals();
    return s;
}

// Lists the bills of bank 01 and works out their fees in memory. The database keeps its old fees
// until an export stores the new ones, which the tests of refused and failed exports rely on.
QList<BankBill> computed(Database &db, bool charge = true, const QDate &penalty = QDate(2010, 3, 1))
{
    QList<BankBill> bills = listed(db, u"01"_s);
    recomputeBankLateFees(bills, settings(db, charge, penalty));
    return bills;
}

// The column name is joined into the statement as text, so it must be a plain name from the test
// itself. jkrq is read as a date and comes back empty when the bill has none; other columns are
// read as money with two decimals.
QString stored(Database &db, int n, const QString &column)
{
    const QVariant v = db.scalar(u"SELECT "_s + column + u" FROM cb WHERE id = :id"_s, {{u"id"_s, billId(db, n)}});
    return column == u"jkrq"_s ? Database::readDate(v).toString(Qt::ISODate) : Money::fromVariant(v).toString(2);
}

// 1 means the bank's bills have been sent and await the result, 0 that the bank is free for an
// export.
int lock(Database &db, const QString &bank = u"01"_s)
{
    return count(db, u"SELECT lock FROM dkyh WHERE yhbh = :b"_s, {{u"b"_s, bank}});
}

// An unreadable file gives empty bytes and no error, so compare the result with content that is
// known not to be empty.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds a row as the bank would answer it. An amount of "0" makes a failed debit: 30 due, nothing
// debited and no posting date. Any other amount is due and debited alike and posted on 2010-03-10.
// The customer's name stays unset.
ResultRow result(const QString &code, const QDate &read, const char *debited, const QString &yybh = u"0000"_s)
{
    ResultRow r;
    r.code = code;
    r.cbrq = read;
    r.skje = *Money::parse(QString::fromLatin1(debited));
    r.ykje = r.skje.isZero() ? Money::fromYuan(30) : r.skje;
    r.jkrq = r.skje.isZero() ? QDate() : QDate(2010, 3, 10);
    r.yybh = yybh;
    return r;
}

// Returns null when the connection cannot be opened, so the caller has to check it before use.
std::unique_ptr<Database> secondConnection(OfficeFixture &t)
{
    auto db = std::make_unique<Database>();
    if (!db->open(t.database().params()))
        return {};
    return db;
}

} // namespace

// The tests open an office from the same seed, act through the services or procedures, and then
// read the tables, the folder and the bank's lock directly. Many look for what must not have
// changed, so the seed's starting values matter: bill 1 stores a fee of 0.00, bill 5 one of 0.50,
// bill 2 a fixed fee of 4.00, and one bill is already paid.
class TestBankServices : public QObject
{
    Q_OBJECT
private slots:
    // Global test data: Qt Test runs the slots once for each row added here, combined with the
    // rows of their own tables.
    void initTestCase_data() { addDialects(); }

    void listedBills_data()
    {
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QList<int>>("bills");
        QTest::newRow("unpaid debit bills with an account, by customer and reading date")
            << u"01"_s << u"200901"_s << u"201012"_s << QList<int>{1, 2, 5};
        QTest::newRow("months inclusive at both ends") << u"01"_s << u"201001"_s << u"201001"_s << QList<int>{1, 5};
        QTest::newRow("one month") << u"01"_s << u"201002"_s << u"201012"_s << QList<int>{2};
        QTest::newRow("another bank") << u"02"_s << u"200901"_s << u"201012"_s << QList<int>{6};
        QTest::newRow("a bank without customers") << u"09"_s << u"200901"_s << u"201012"_s << QList<int>{};
    }

    void listedBills()
    {
        QFETCH(QString, bank);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QList<int>, bills);
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        const QList<BankBill> got = listed(*t.db(), bank, from, to);
        QCOMPARE(seedNumbers(*t.db(), got), bills);
        // Bills of bank 01 start with customer 1 in these rows, so one set of expected fields
        // serves them all. The code keeps its two trailing blanks at this stage.
        if (!got.isEmpty() && bank == u"01"_s) {
            QCOMPARE(got.first().code, u"00000001  "_s);
            QCOMPARE(got.first().yhzh, u"6222000011112222"_s);
            QCOMPARE(got.first().kfmc, u"张三"_s);
        }
        // The window reads the list through the statement form: the same rows, value for value.
        const QStringList answered = listedRows(*t.db(), bank, from, to, false);
        // The size is checked first because a failed call also returns one row, the "<failed>"
        // text; for the bank without customers this is what shows that the call worked.
        QCOMPARE(answered.size(), bills.size());
        QCOMPARE(listedRows(*t.db(), bank, from, to, true), answered);
    }

    void lateFees_data()
    {
        QTest::addColumn<bool>("charge");
        QTest::addColumn<QDate>("penalty");
        QTest::addColumn<QStringList>("rows"); // per listed bill: days|fee|total|lsh

        // The fee grows by 0.3 percent a day: 20.00 over 5 days gives 0.30 and 30.00 gives 0.45,
        // both raised to 1.00. The second bill's fee is fixed, so its 9 days, 4.00 and 17.50 are
        // the same in every row of this table.
        QTest::newRow("5 days: 0.30 raised to the minimum; the fixed fee kept")
            << true << QDate(2010, 3, 1)
            << QStringList{u"5|1.00|21.00|20100105"_s, u"9|4.00|17.50|20100205"_s, u"5|1.00|31.00|20100106"_s};
        // The minimum applies only once there are days to charge; with 0 days the fee stays 0.00
        // and is not raised to 1.00.
        QTest::newRow("a penalty date before the due date: 0 days, no minimum")
            << true << QDate(2010, 2, 20)
            << QStringList{u"0|0.00|20.00|20100105"_s, u"9|4.00|17.50|20100205"_s, u"0|0.00|30.00|20100106"_s};
        // Bill 5 is stored with a fee of 0.50. Without charging, that fee is dropped as well and
        // the total falls back to 30.00.
        QTest::newRow("not charged: no days and no fee except the fixed one")
            << false << QDate(2010, 3, 1)
            << QStringList{u"0|0.00|20.00|20100105"_s, u"9|4.00|17.50|20100205"_s, u"0|0.00|30.00|20100106"_s};
        // 4 June is 95 days after 1 March, which makes 5 + 95 = 100 days. 20.00 then gives 6.00
        // and 30.00 gives 9.00, so the minimum has no effect.
        QTest::newRow("100 days: above the minimum")
            << true << QDate(2010, 6, 4)
            << QStringList{u"100|6.00|26.00|20100105"_s, u"9|4.00|17.50|20100205"_s, u"100|9.00|39.00|20100106"_s};
    }

    void lateFees()
    {
        QFETCH(bool, charge);
        QFETCH(QDate, penalty);
        QFETCH(QStringList, rows);
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        QStringList got;
        for (const BankBill &b : computed(*t.db(), charge, penalty))
            got << u"%1|%2|%3|%4"_s.arg(b.cnjts).arg(b.cnje.toString(2), b.zje.toString(2), b.lsh);
        QCOMPARE(got, rows);
    }

    void unusableParametersChangeNothing()
    {
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        // Must come before settings() is called below, which reads the parameters afresh.
        QVERIFY(t->exec(u"UPDATE cnjrq SET a1 = '32'"_s));
        QList<BankBill> bills = listed(*t.db(), u"01"_s);
        const QList<BankBill> before = bills;
        QCOMPARE(recomputeBankLateFees(bills, settings(*t.db(), true, QDate(2010, 3, 1))),
                 u"滞纳金参数设置有误，请检查！"_s);
        QCOMPARE(bills.first().zje, before.first().zje);
        // lsh is filled in by the computation, so an empty one shows that this bill was left alone
        // altogether and not just given its old total again.
        QVERIFY(bills.first().lsh.isEmpty());
        // Unticked, the parameters are not needed.
        QCOMPARE(recomputeBankLateFees(bills, settings(*t.db(), false, QDate(2010, 3, 1))), QString());
    }

    // The total of 21 is the bill of 20 with its fee of 1.00. This bill has nothing in the part
    // that QVA and QVB list first, so the whole amount stands in the second field.
    void exportText_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("first"); // the file's first line without CR LF
        QTest::newRow("plain") << QString() << u"00000001  |6222000011112222|张三|21|20100105|"_s;
        QTest::newRow("QVA") << u"QVA"_s << u"00000001  |6222000011112222|张三|0|21|21|2010.01.05|201001|"_s;
        QTest::newRow("QVB") << u"QVB"_s
                             << u"6222000011112222 |00000001|张三                                    |"
                                u"         0.00|        21.00|        21.00|20100105|"_s;
    }

    void exportText()
    {
        QFETCH(QString, site);
        QFETCH(QString, first);
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        QTemporaryDir dir;
        const QString path = collectionFilePath(dir.path(), u"DATAIN"_s, u".txt"_s);
        QCOMPARE(path, dir.path() + u"/DATAIN.txt"_s);
        const QList<BankBill> bills = computed(*t.db());
        BankExportService service(t.db());
        const BankExportOutcome out = service.exportCollection(u"01"_s, path, u".txt"_s, bankSiteOf(site), bills);
        QCOMPARE(out.kind, BankExportOutcome::Kind::Written);
        // Splitting at the line feed leaves the carriage return on each line and an empty piece
        // after the last one, so three lines give four pieces.
        const QList<QByteArray> lines = fileBytes(path).split('\n');
        QCOMPARE(lines.size(), 4); // three lines, each ended by CR LF
        QCOMPARE(lines.first(), toGbk(first) + '\r');
        QCOMPARE(lines.last(), QByteArray());
        // The fees go into the bills whose stored fee differs; the fixed one is untouched.
        QCOMPARE(stored(*t.db(), 1, u"cnje"_s), u"1.00"_s);
        QCOMPARE(stored(*t.db(), 1, u"zje"_s), u"21.00"_s);
        QCOMPARE(stored(*t.db(), 2, u"zje"_s), u"17.50"_s);
        QCOMPARE(stored(*t.db(), 5, u"cnje"_s), u"1.00"_s);
        // Bills 1 and 5 change, from 0.00 and from 0.50 to 1.00. The fixed fee equals the stored
        // one and is not counted.
        QCOMPARE(out.changedBills, 2);
        QCOMPARE(lock(*t.db()), 1);
        QCOMPARE(lock(*t.db(), u"02"_s), 0);

        // A second export of the locked bank writes nothing.
        QVERIFY(QFile::remove(path));
        // Puts the old fee back, so an export that stored fees before looking at the lock would
        // show up as 1.00 at the end.
        QVERIFY(t->exec(u"UPDATE cb SET cnje = 0, zje = 20 WHERE id = :id"_s, {{u"id"_s, billId(*t.db(), 1)}}));
        const BankExportOutcome again = service.exportCollection(u"01"_s, path, u".txt"_s, bankSiteOf(site), bills);
        QCOMPARE(again.kind, BankExportOutcome::Kind::Locked);
        QCOMPARE(again.message, u"数据已送银行！"_s);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(stored(*t.db(), 1, u"cnje"_s), u"0.00"_s);
    }

    void uncheckedFeesAreStoredAsNone()
    {
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        QTemporaryDir dir;
        const BankExportOutcome out = BankExportService(t.db()).exportCollection(
            u"01"_s, dir.filePath(u"a.txt"_s), u".txt"_s, BankSite::Plain, computed(*t.db(), false));
        QCOMPARE(out.kind, BankExportOutcome::Kind::Written);
        // Only bill 5 had a fee to lose, 0.50. Bill 1 was at 0.00 already, and bill 2 keeps its
        // fixed fee.
        QCOMPARE(out.changedBills, 1);
        QCOMPARE(stored(*t.db(), 5, u"cnje"_s), u"0.00"_s);
        QCOMPARE(stored(*t.db(), 5, u"zje"_s), u"30.00"_s);
        QCOMPARE(stored(*t.db(), 2, u"cnje"_s), u"4.00"_s);
    }

    // The refusal has to come before anything is written: no file, no lock, no fee stored. The
    // second half depends on this, since the same bank can be exported as a spreadsheet only while
    // it is unlocked.
    void siteWithoutTextLayoutIsRefusedFirst()
    {
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"a.txt"_s);
        const BankExportOutcome out =
            BankExportService(t.db()).exportCollection(u"01"_s, path, u".txt"_s, bankSiteOf(u"QVC"_s), computed(*t.db()));
        QCOMPARE(out.kind, BankExportOutcome::Kind::Refused);
        QCOMPARE(out.message, u"代扣银行参数设置有误！"_s);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(lock(*t.db()), 0);
        QCOMPARE(stored(*t.db(), 1, u"cnje"_s), u"0.00"_s);
        // The spreadsheet form serves every site.
        const BankExportOutcome sheet = BankExportService(t.db()).exportCollection(
            u"01"_s, dir.filePath(u"a.xls"_s), u".xls"_s, bankSiteOf(u"QVC"_s), computed(*t.db()));
        QCOMPARE(sheet.kind, BankExportOutcome::Kind::Written);
    }

    void exportSpreadsheet()
    {
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        QTemporaryDir dir;
        QList<BankBill> bills = computed(*t.db());
        // Takes out the bill with the fixed fee, which leaves bills 1 and 5.
        bills.removeAt(1); // two rows
        // The type ".TXT" in capitals is not the text type, so the content is a spreadsheet even
        // though the name ends in TXT and the site has a text layout.
        const QString path = collectionFilePath(dir.path(), u"PMRK0305"_s, u".TXT"_s);
        const BankExportOutcome out =
            BankExportService(t.db()).exportCollection(u"01"_s, path, u".TXT"_s, BankSite::QVB, bills);
        QCOMPARE(out.kind, BankExportOutcome::Kind::Written);
        QVERIFY(path.endsWith(u"PMRK0305.TXT"_s));
        const QByteArray bytes = fileBytes(path);

        // What the office's spreadsheet export writes for the same rows and fields.
        DataSet ds;
        QVERIFY(ds.openResult(bankBillsResult(bills)));
        const QString reference = dir.filePath(u"reference.xls"_s);
        TExports exports;
        // The field list sets the columns and their order. The comparison is byte for byte, so a
        // column added to the collection spreadsheet has to be added here too.
        QVERIFY2(exports.ExportDataSet(reference, u";id;code;J_yhzh;kfmc;zje;lsh;"_s, &ds), qPrintable(exports.lastError()));
        QCOMPARE(bytes, fileBytes(reference));

        sheet::SheetContent content;
        QVERIFY(sheet::readFirstSheetBytes(bytes, &content));
        QCOMPARE(content.rows.size(), 2);
        QCOMPARE(content.texts().at(0), (QStringList{QString::number(billId(*t.db(), 1)), u"00000001"_s,
                                                     u"6222000011112222"_s, u"张三"_s, u"21"_s, u"20100105"_s}));
        // The texts checked above look the same for a number and for a string of digits, so the
        // kind of cell is tested separately: the id is text and the total, 30 + 1.00, a real
        // number.
        QVERIFY(std::holds_alternative<QString>(content.cell(1, 0)));
        QVERIFY(std::holds_alternative<double>(content.cell(1, 4)));
        QCOMPARE(std::get<double>(content.cell(1, 4)), 31.0);
    }

    // Three points of failure: writing the file, storing the fees, and the moment after the file
    // is written. The same checks follow for each, since fees, file and lock have to stand or fall
    // together.
    void failedExportLeavesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("a folder that cannot be written") << u"folder"_s;
        QTest::newRow("a bill that cannot be updated") << u"bill"_s;
        QTest::newRow("stopped after the file was written") << u"stopped"_s;
    }

    void failedExportLeavesNothing()
    {
        QFETCH(QString, how);
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        QTemporaryDir dir;
        QString path = dir.filePath(u"a.txt"_s);
        BankExportService service(t.db());
        if (how == u"folder"_s)
            path = dir.filePath(u"missing/a.txt"_s);
        else if (how == u"bill"_s)
            QVERIFY(refuse(*t.db(), u"cb"_s, u"UPDATE"_s));
        else
            service.afterFileWritten = [] { return false; };
        const BankExportOutcome out =
            service.exportCollection(u"01"_s, path, u".txt"_s, BankSite::Plain, computed(*t.db()));
        QCOMPARE(out.kind, BankExportOutcome::Kind::Failed);
        QVERIFY(!out.message.isEmpty());
        QVERIFY(!QFile::exists(path));
        // Looks at the whole folder and not just at the target name, so a temporary file left
        // under another name is found too.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
        QCOMPARE(lock(*t.db()), 0);
        QCOMPARE(stored(*t.db(), 1, u"cnje"_s), u"0.00"_s);
        QCOMPARE(stored(*t.db(), 5, u"cnje"_s), u"0.50"_s);
    }

    // Shows that the lock is taken before the file is written: the second export starts while the
    // first is in the middle of its own, and exactly one file may remain.
    void twoWorkstationsExportOneBank()
    {
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        QTemporaryDir dir;
        const QList<BankBill> bills = computed(*t.db());
        const ConnectionParams params = t.database().params();
        BankExportService first(t.db());
        BankExportOutcome second;
        std::thread other;
        // The other workstation starts while the first holds the lock, before it has committed.
        first.afterFileWritten = [&] {
            // The thread opens a connection of its own, as another workstation would. Using t.db()
            // here would put the second export into the first one's transaction.
            other = std::thread([&] {
                Database db;
                if (!db.open(params))
                    return;
                second = BankExportService(&db).exportCollection(u"01"_s, dir.filePath(u"b.txt"_s), u".txt"_s,
                                                                 BankSite::Plain, bills);
            });
            // Gives the other thread time to reach the locked bank before the first export
            // commits. Returning true then lets the first one go on.
            QThread::msleep(300);
            return true;
        };
        const BankExportOutcome out =
            first.exportCollection(u"01"_s, dir.filePath(u"a.txt"_s), u".txt"_s, BankSite::Plain, bills);
        // Has to come before second is looked at, because the thread writes it and nothing else
        // orders the two.
        other.join();
        QCOMPARE(out.kind, BankExportOutcome::Kind::Written);
        // Checks only that the second export did not succeed, so being turned away by the lock and
        // failing while waiting for it both pass.
        QVERIFY(second.kind != BankExportOutcome::Kind::Written);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"a.txt"_s});
        QCOMPARE(lock(*t.db()), 1);
    }

    void agreementList()
    {
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"yhxx.xls"_s);
        BankExportService service(t.db());
        const BankAgreementOutcome out = service.exportAgreements(u"01"_s, QDate(2010, 1, 10), path);
        QCOMPARE(out.kind, BankAgreementOutcome::Kind::Written);
        sheet::SheetContent content;
        QVERIFY(sheet::readFirstSheet(path, &content));
        // The date is a lower limit that includes the day itself: 10 January finds one agreement,
        // 11 January none, and 1 December brings in a second.
        QCOMPARE(content.texts(), (QList<QStringList>{{u"00000001"_s, u"6222000011112222"_s, u"张三"_s, u"0"_s}}));
        QVERIFY(std::holds_alternative<double>(content.cell(0, 3)));
        QVERIFY(std::holds_alternative<QString>(content.cell(0, 0)));
        // Listing the agreements does not lock the bank, unlike a collection export.
        QCOMPARE(lock(*t.db()), 0);

        const BankAgreementOutcome earlier = service.exportAgreements(u"01"_s, QDate(2009, 12, 1), path);
        QCOMPARE(earlier.rows, 2);
        const BankAgreementOutcome none = service.exportAgreements(u"01"_s, QDate(2010, 1, 11), path);
        QCOMPARE(none.kind, BankAgreementOutcome::Kind::Empty);
        // The calls above left a file at this path, so an empty list also removes the older file
        // and no outdated list stays behind.
        QVERIFY(!QFile::exists(path));
    }

    // Of two answers, one debited and one failed, only the debited one may pay its bill. Both
    // banks are locked beforehand to show that posting releases just the bank it was called for.
    void postingMarksTheDebitedBillsPaid()
    {
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        QVERIFY(t->exec(u"UPDATE dkyh SET lock = 1"_s));
        BankImportService service(t.db(), u"ws-a"_s);
        QString error;
        QVERIFY(service.stage(u"01"_s, {result(u"00000001"_s, QDate(2010, 1, 5), "21"),
                                        result(u"00000003"_s, QDate(2010, 1, 6), "0", u"3001"_s)},
                              &error));
        QString message;
        QCOMPARE(service.post(u"01"_s, &message), BankImportService::PostOutcome::Posted);
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE yjbz = '1'"_s), 2); // with the seed's paid bill
        QCOMPARE(stored(*t.db(), 1, u"jkrq"_s), u"2010-03-10"_s);
        QCOMPARE(stored(*t.db(), 1, u"cnje"_s), u"0.00"_s); // nothing else of the bill changes
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE id = :id AND yjbz = '0'"_s,
                       {{u"id"_s, billId(*t.db(), 5)}}),
                 1);
        QCOMPARE(lock(*t.db()), 0);
        QCOMPARE(lock(*t.db(), u"02"_s), 1);

        ProcResult rows;
        QVERIFY(service.readStage(&rows, &error));
        QCOMPARE(rows.rows.size(), 2);
        // The staged rows carry no name, so this one has to come from the office's own records.
        // The result names below are looked up from the codes 0000 and 3001.
        QCOMPARE(rows.rows[0][rows.columnIndex(u"hm"_s)].toString(), u"张三"_s);
        QCOMPARE(rows.rows[0][rows.columnIndex(u"yyname"_s)].toString(), u"扣款成功"_s);
        QCOMPARE(rows.rows[1][rows.columnIndex(u"yyname"_s)].toString(), u"余额不足"_s);

        // The same file again finds its bills paid: blocked, nothing changes, and the operator is told
        // that the bills are paid rather than that the file is at fault.
        QVERIFY(t->exec(u"UPDATE dkyh SET lock = 1"_s));
        // The stage still holds both rows. The count in the message is 1 because only the first
        // customer's bill has been paid; the failed row is not part of it.
        QCOMPARE(service.post(u"01"_s, &message), BankImportService::PostOutcome::Faulty);
        QCOMPARE(message, u"文件中 1 户的水费已经收取，不能再次上传！"_s);
        QCOMPARE(lock(*t.db()), 1);
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE yjbz = '1'"_s), 2);
    }

    void unmatchedDebitedRowsBlock_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QDate>("read");
        QTest::addColumn<QString>("message");
        const QString fault = u"数据有误，请检查！"_s;
        QTest::newRow("no such customer") << u"99999999"_s << QDate(2010, 1, 5) << fault;
        // A row finds its bill by customer and exact reading day, so one day off is a fault just
        // as an unknown customer is.
        QTest::newRow("another reading day") << u"00000001"_s << QDate(2010, 1, 4) << fault;
        QTest::newRow("a customer of another bank") << u"00000004"_s << QDate(2010, 1, 5) << fault;
        QTest::newRow("a bill of that day paid already")
            << u"00000001"_s << QDate(2009, 12, 5) << u"文件中 1 户的水费已经收取，不能再次上传！"_s;
    }

    void unmatchedDebitedRowsBlock()
    {
        QFETCH(QString, code);
        QFETCH(QDate, read);
        QFETCH(QString, message);
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        QVERIFY(t->exec(u"UPDATE dkyh SET lock = 1"_s));
        BankImportService service(t.db(), u"ws-a"_s);
        QString error, said;
        // The first row is sound and its bill could be paid. It is there to show that one bad row
        // holds back the entire stage.
        QVERIFY(service.stage(u"01"_s, {result(u"00000003"_s, QDate(2010, 1, 6), "30"), result(code, read, "20")},
                              &error));
        QCOMPARE(service.post(u"01"_s, &said), BankImportService::PostOutcome::Faulty);
        QCOMPARE(said, message);
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE yjbz = '1'"_s), 1);
        QCOMPARE(lock(*t.db()), 1);
        // The sound row keeps its mark although the posting was blocked, so the stage shows which
        // row is at fault. A posting that is stopped, further below, loses its marks.
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM tmpyhin WHERE bj = 1"_s), 1);
    }

    // A file with bills paid already and a row no bill answers says both.
    void paidBillsBesideAFault()
    {
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        BankImportService service(t.db(), u"ws-a"_s);
        QString error, message;
        QVERIFY(service.stage(u"01"_s, {result(u"00000001"_s, QDate(2009, 12, 5), "20"),
                                        result(u"99999999"_s, QDate(2010, 1, 5), "21")},
                              &error));
        QCOMPARE(service.post(u"01"_s, &message), BankImportService::PostOutcome::Faulty);
        // The fault comes first and the paid bills on a second line; neither message hides the
        // other.
        QCOMPARE(message, u"数据有误，请检查！\n文件中 1 户的水费已经收取，不能再次上传！"_s);
    }

    // A row with nothing debited may go unmatched, since there is no money to post for it. The
    // bank is not locked here, so posting does not depend on the lock either.
    void unmatchedFailedRowsDoNotBlock()
    {
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        BankImportService service(t.db(), u"ws-a"_s);
        QString error, message;
        QVERIFY(service.stage(u"01"_s, {result(u"00000003"_s, QDate(2010, 1, 6), "30"),
                                        result(u"99999999"_s, QDate(2010, 1, 5), "0", u"3001"_s)},
                              &error));
        QCOMPARE(service.post(u"01"_s, &message), BankImportService::PostOutcome::Posted);
        QCOMPARE(stored(*t.db(), 5, u"jkrq"_s), u"2010-03-10"_s);
    }

    void billPaidAtTheCounterMeanwhile()
    {
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        QVERIFY(t->exec(u"UPDATE dkyh SET lock = 1"_s));
        BankImportService service(t.db(), u"ws-a"_s);
        QString error;
        QVERIFY(service.stage(u"01"_s, {result(u"00000001"_s, QDate(2010, 1, 5), "21"),
                                        result(u"00000003"_s, QDate(2010, 1, 6), "30")},
                              &error));
        // Trial and posting are called one by one instead of through post(), so that the payment
        // at the counter can fall between them.
        ProcedureRegistry &p = ProcedureRegistry::instance();
        QVERIFY(p.call(*t.db(), u"yh_tryinput"_s, ProcParams({{u"wsid"_s, u"ws-a"_s}})));
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM tmpyhin WHERE bj = 1"_s), 2);
        QVERIFY(t->exec(u"UPDATE cb SET yjbz = '1' WHERE id = :id"_s, {{u"id"_s, billId(*t.db(), 5)}}));
        // The posting checks again whether the bills are still unpaid and does not rely on the
        // trial's marks, both of which were set a moment earlier.
        QVERIFY(!p.call(*t.db(), u"yh_input"_s, ProcParams({{u"wsid"_s, u"ws-a"_s}, {u"yhbh"_s, u"01"_s}})));
        QCOMPARE(t->error().text, u"数据有误，请检查！"_s);
        QCOMPARE(stored(*t.db(), 1, u"jkrq"_s), QString()); // the other bill is not posted either
        QCOMPARE(lock(*t.db()), 1);
    }

    // The trial's marks commit with the posting: a posting stopped before the bills are paid leaves the
    // stage unmarked, every bill unpaid and the bank locked, and the next attempt posts as the first.
    void stoppedPostingLeavesTheMarks()
    {
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        QVERIFY(t->exec(u"UPDATE dkyh SET lock = 1"_s));
        BankImportService service(t.db(), u"ws-a"_s);
        QString error, message;
        QVERIFY(service.stage(u"01"_s, {result(u"00000001"_s, QDate(2010, 1, 5), "21"),
                                        result(u"00000003"_s, QDate(2010, 1, 6), "30")},
                              &error));
        // Starts at -1, so a hook that never ran cannot be mistaken for a trial that matched
        // nothing.
        int marked = -1;
        // Runs after the trial and on the same connection, so it sees marks that are not committed
        // yet. Returning false stops the posting there.
        service.beforePosting = [&] {
            marked = count(*t.db(), u"SELECT COUNT(*) FROM tmpyhin WHERE bj = 1"_s);
            return false;
        };
        QCOMPARE(service.post(u"01"_s, &message), BankImportService::PostOutcome::Failed);
        QCOMPARE(marked, 2); // the trial had matched both rows
        // Both the mark and the link to the bill have to be gone; a link left behind would still
        // tie the row to a bill.
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM tmpyhin WHERE bj = 1 OR cb_id IS NOT NULL"_s), 0);
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE yjbz = '1'"_s), 1); // the seed's paid bill
        QCOMPARE(lock(*t.db()), 1);

        service.beforePosting = {};
        QCOMPARE(service.post(u"01"_s, &message), BankImportService::PostOutcome::Posted);
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE yjbz = '1'"_s), 3);
        QCOMPARE(lock(*t.db()), 0);
    }

    // One bill answered twice is paid once, on the later posting date of this workstation's rows; a
    // later date staged by another workstation does not reach it.
    void twoRowsForOneBill()
    {
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        BankImportService a(t.db(), u"ws-a"_s);
        BankImportService b(t.db(), u"ws-b"_s);
        ResultRow first = result(u"00000001"_s, QDate(2010, 1, 5), "21");
        ResultRow second = first;
        second.jkrq = QDate(2010, 3, 12);
        ResultRow elsewhere = first;
        elsewhere.jkrq = QDate(2010, 3, 20);
        QString error, message;
        // The later date is staged first, so taking whichever row comes last would give 10 March
        // and fail.
        QVERIFY(a.stage(u"01"_s, {second, first}, &error));
        QVERIFY(b.stage(u"01"_s, {elsewhere}, &error));
        // Runs the trial for the other stage as well, so its row is matched to the same bill when
        // the first workstation posts. Without this step its date of 20 March would have less
        // chance to interfere.
        QVERIFY(ProcedureRegistry::instance().call(*t.db(), u"yh_tryinput"_s, ProcParams({{u"wsid"_s, u"ws-b"_s}})));
        QCOMPARE(a.post(u"01"_s, &message), BankImportService::PostOutcome::Posted);
        QCOMPARE(stored(*t.db(), 1, u"jkrq"_s), u"2010-03-12"_s);
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE yjbz = '1'"_s), 2); // with the seed's paid bill
    }

    // After a posting the grid takes the marks afresh from the stage and the rest of each row from
    // what it read before; rows that are not the stage's any more are read again whole.
    void marksReadAfterPosting_data()
    {
        QTest::addColumn<QString>("known"); // what the grid holds when the posting is done
        QTest::newRow("the stage as read") << u"read"_s;
        QTest::newRow("nothing") << u"empty"_s;
        QTest::newRow("one row fewer") << u"fewer"_s;
        QTest::newRow("another stage") << u"other"_s;
    }

    // Whatever the grid held before, readStageMarks has to return the same columns and rows as a
    // full read of the stage after posting.
    void marksReadAfterPosting()
    {
        QFETCH(QString, known);
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        BankImportService service(t.db(), u"ws-a"_s);
        BankImportService other(t.db(), u"ws-b"_s);
        QString error, message;
        // Three kinds of row: debited, failed with a bill, and failed without one. The last stays
        // unmarked and still lets the posting go through.
        const QList<ResultRow> rows{result(u"00000003"_s, QDate(2010, 1, 6), "30"),
                                    result(u"00000001"_s, QDate(2010, 1, 5), "0", u"3001"_s),
                                    result(u"99999999"_s, QDate(2010, 1, 5), "0", u"3001"_s)};
        QVERIFY(service.stage(u"01"_s, rows, &error));
        QVERIFY(other.stage(u"01"_s, rows, &error));
        ProcResult before;
        // The other workstation staged the same rows, so its contents look alike; what it read
        // must still not be taken for this stage. For "nothing" the result simply stays empty.
        if (known == u"other"_s)
            QVERIFY(other.readStage(&before, &error));
        else if (known != u"empty"_s)
            QVERIFY(service.readStage(&before, &error));
        if (known == u"fewer"_s)
            before.rows.removeLast();
        QCOMPARE(service.post(u"01"_s, &message), BankImportService::PostOutcome::Posted);

        // Both reads follow the posting and so see the same marks, whereas before was read ahead
        // of it. Handing back the old rows unchanged would not pass.
        ProcResult whole, marked;
        QVERIFY(service.readStage(&whole, &error));
        QVERIFY(service.readStageMarks(before, &marked, &error));
        QCOMPARE(marked.columns, whole.columns);
        QCOMPARE(marked.rows, whole.rows);
        const int bj = whole.columnIndex(u"bj"_s);
        QCOMPARE(whole.rows[0][bj].toInt(), 1);
        QCOMPARE(whole.rows[1][bj].toInt(), 1); // a failed debit of a bill is marked too
        QCOMPARE(whole.rows[2][bj].toInt(), 0);
    }

    // Two workstations on separate connections stage for the same bank at once. The first one's
    // stage contains an unknown customer on purpose, so it would block the second if stages were
    // not kept apart.
    void stagesStayApart()
    {
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        auto other = secondConnection(t);
        QVERIFY(other);
        BankImportService a(t.db(), u"ws-a"_s);
        BankImportService b(other.get(), u"ws-b"_s);
        QString error, message;
        QVERIFY(a.stage(u"01"_s, {result(u"00000001"_s, QDate(2010, 1, 5), "21"),
                                  result(u"99999999"_s, QDate(2010, 1, 5), "21")},
                        &error));
        QVERIFY(b.stage(u"01"_s, {result(u"00000003"_s, QDate(2010, 1, 6), "30")}, &error));
        ProcResult rows;
        QVERIFY(a.readStage(&rows, &error));
        QCOMPARE(rows.rows.size(), 2);
        // B posts its own row; A's faulty stage neither blocks B nor is posted with it.
        QCOMPARE(b.post(u"01"_s, &message), BankImportService::PostOutcome::Posted);
        QCOMPARE(stored(*t.db(), 5, u"jkrq"_s), u"2010-03-10"_s);
        // The first workstation's sound row was waiting in its stage, but the other's posting must
        // not take it along.
        QCOMPARE(stored(*t.db(), 1, u"jkrq"_s), QString());
        QCOMPARE(a.post(u"01"_s, &message), BankImportService::PostOutcome::Faulty);
        // Clearing one stage has to leave the other's rows in place; the count after it is still
        // the two staged at the start.
        QVERIFY(b.clearStage(&error));
        QVERIFY(a.readStage(&rows, &error));
        QCOMPARE(rows.rows.size(), 2);
    }
};

QTEST_MAIN(TestBankServices)
#include "test_bank_services.moc"
