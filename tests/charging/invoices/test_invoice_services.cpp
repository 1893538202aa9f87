// The invoice list over receipts and voided receipts, the invoice-data file byte for byte, and the
// invoice ledger's changes left alone when the bill moved at another workstation.

#include "charging/invoices/invoice_export_service.h"
#include "charging/invoices/invoice_ledger_service.h"
#include "charging/invoices/invoice_procedures.h"
#include "invoiceoffice.h"
#include "platform/data/dataset.h"
#include "platform/data/procedure_registry.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// 12.50 → "12.5"
QString amount(const QVariant &v)
{
    // Starting from four decimals, the loop drops zeros and then the point: 30.0000 shrinks to
    // "30." and then to "30". It stops there because no point is left, so the zero of 30 itself
    // survives.
    QString s = Money::fromVariant(v).toString(4);
    while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
        s.chop(1);
    return s;
}

// Each row as "sf_no code lsh sky sfje pwje wwf cnje zf cpdh".
QStringList rowsOf(const ProcResult &r)
{
    QStringList rows;
    // Cells are found by column name, so the text keeps its order even if the procedure's columns
    // move.
    const auto at = [&r](const QVariantList &row, const QString &c) { return row.at(r.columnIndex(c)); };
    // An invoice that was not voided has an empty cpdh, and joining it as the last field leaves a
    // blank at the end of the line. The expected texts below end in that blank on purpose.
    for (const QVariantList &row : r.rows)
        rows << QStringList{at(row, u"sf_no"_s).toString(), at(row, u"code"_s).toString(),
                            at(row, u"lsh"_s).toString(),   at(row, u"sky"_s).toString(),
                            amount(at(row, u"sfje"_s)),     amount(at(row, u"pwje"_s)),
                            amount(at(row, u"wwf"_s)),      amount(at(row, u"cnje"_s)),
                            at(row, u"zf"_s).toString(),    at(row, u"cpdh"_s).toString()}
                    .join(u' ');
    return rows;
}

// Bills 1 and 2 summed by receipt: 10 + 20, 2 + 3, 1.50 + 1.50 and 0.30 + 0.20. The wwf column
// here includes qt1.
const QString Receipt = u"00001000 00000123 00000040 T0001 30 5 3 0.5 0 "_s;
const QString Continuous = u"00001001 00000126 00000007 T0001 0 0 0 0 0 "_s;
const QString LateEvening = u"00001002 00000125 00000042 T0002 2.5 0 0 0 0 "_s;
// Two register rows of 5.00 and 1.50 each, joined into one invoice. The 1 marks it as voided, and
// the last field is the sf_no of the reversal.
const QString Voided = u"00000999 00000127 00000043 T0001 10 0 3 0 1 00001003"_s;

// Lets a data row write QString() for a criterion left open; the procedure then receives NULL in
// its place and not an empty text.
QVariant orNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

// Checks the invoice services without windows. Qt Test runs each test function once for each row
// that initTestCase_data adds, and the tests that need data open a freshly seeded office of their
// own, so none depends on what another has changed.
class TestInvoiceServices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { addDialects(); }
    // Must come before invoiceList, which reaches the procedure through the registry by its name
    // `fazl`.
    void initTestCase() { registerInvoiceProcedures(); }

    void invoiceList_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("no1");
        QTest::addColumn<QString>("no2");
        QTest::addColumn<QString>("sky");
        QTest::addColumn<bool>("withVoided");
        QTest::addColumn<QStringList>("rows");
        // Both days belong to the range. Bill 6, paid on 2010-06-20, lies before it. The expected
        // rows are compared in order, ascending by sf_no, with the voided invoice sorted among the
        // others.
        const QDate from(2010, 6, 28), to(2010, 7, 5);
        // A receipt of two bills is one invoice; a sewage-only receipt, the reversal row of a void, a
        // receipt carried back and a payment before the range are not listed.
        QTest::newRow("the range") << from << to << QString() << QString() << QString() << true
                                   << QStringList{Voided, Receipt, Continuous, LateEvening};
        QTest::newRow("without voided invoices") << from << to << QString() << QString() << QString() << false
                                                 << QStringList{Receipt, Continuous, LateEvening};
        // Voided invoices are wanted here too, but 00000999 lies below the lower bound once 1000
        // is read as 00001000.
        QTest::newRow("numbers typed without zeros") << from << to << u"1000"_s << u"1002"_s << QString() << true
                                                     << QStringList{Receipt, Continuous, LateEvening};
        QTest::newRow("one number") << from << to << u"1001"_s << u"1001"_s << QString() << true
                                    << QStringList{Continuous};
        // Without an upper bound the list runs on to the highest number, yet 00001003 and 00001004
        // stay out: one is a reversal, the other was carried back.
        QTest::newRow("lower bound alone") << from << to << u"00001001"_s << QString() << QString() << true
                                           << QStringList{Continuous, LateEvening};
        QTest::newRow("one cashier") << from << to << QString() << QString() << u"T0002"_s << true
                                     << QStringList{LateEvening};
        // The upper day is passed as its midnight, so a plain comparison with rq2 would lose this
        // payment; the procedure has to take in the whole day.
        QTest::newRow("a payment at 23:59:59 belongs to its day")
            << QDate(2010, 7, 3) << QDate(2010, 7, 3) << QString() << QString() << QString() << true
            << QStringList{LateEvening};
        // A voided receipt is found by the day it was paid, not by the day it was voided,
        // 2010-07-05. The receipt of 00000128 was paid on the same day and is still not listed.
        QTest::newRow("the voided receipt's day") << QDate(2010, 7, 2) << QDate(2010, 7, 2) << QString() << QString()
                                                  << QString() << true << QStringList{Voided};
    }
    void invoiceList()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, no1);
        QFETCH(QString, no2);
        QFETCH(QString, sky);
        QFETCH(bool, withVoided);
        QFETCH(QStringList, rows);
        TAPBILL_OPEN_OFFICE(t, seedInvoiceOffice);
        ProcResult result;
        QVERIFY2(ProcedureRegistry::instance().call(*t.db(), u"fazl"_s,
                                                    ProcParams({{u"rq1"_s, from.startOfDay()},
                                                                {u"rq2"_s, to.startOfDay()},
                                                                {u"no1"_s, orNull(no1)},
                                                                {u"no2"_s, orNull(no2)},
                                                                {u"sky"_s, orNull(sky)},
                                                                {u"Mzf"_s, withVoided}}),
                                                    &result),
                 qPrintable(t.db()->error().text));
        // Compared before the rows, because rowsOf looks its cells up by these names.
        QCOMPARE(result.columns, invoiceListColumns());
        QCOMPARE(rowsOf(result), rows);
        // The payment time comes out of grouped rows, and each dialect must still hand over
        // something that reads as a date and time.
        for (const QVariantList &row : result.rows)
            QVERIFY(row.at(result.columnIndex(u"jkrq"_s)).toDateTime().isValid());
    }

    void invoiceNumberBound_data()
    {
        // Invoice numbers are texts of eight digits with leading zeros. Compared as text, a bare
        // "1000" would sort after "00001002", so digits are filled up with zeros and blanks around
        // them dropped.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("bound");
        QTest::newRow("short digits") << u"1000"_s << u"00001000"_s;
        QTest::newRow("eight digits") << u"00001000"_s << u"00001000"_s;
        QTest::newRow("blanks around") << u" 12 "_s << u"00000012"_s;
        QTest::newRow("not digits: as typed") << u"A12"_s << u"A12"_s;
    }
    void invoiceNumberBound()
    {
        QFETCH(QString, typed);
        QFETCH(QString, bound);
        // The namespace is needed: inside this class the bare name finds the test slot of the same
        // name.
        QCOMPARE(tapbill::invoiceNumberBound(typed), bound);
    }

    void exportText_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QList<qint64>>("cents");
        QTest::addColumn<QByteArray>("bytes");
        // The head line holds the count, an empty field and the total, 10 + 2.5 + 0 = 12.5. Each
        // invoice follows as code, number, amount and date, split by tabs, and each line ends in
        // CR LF. Amounts drop their trailing zeros.
        QTest::newRow("three invoices")
            << u"3200"_s << QList<qint64>{1000, 250, 0}
            << QByteArray("3\t\t12.5\r\n3200\t00000001\t10\t2010-07-05\r\n3200\t00000002\t2.5\t2010-07-05\r\n"
                          "3200\t00000003\t0\t2010-07-05\r\n");
        // An empty list still yields the head line, with count and total both 0.
        QTest::newRow("no invoice") << u"3200"_s << QList<qint64>{} << QByteArray("0\t\t0\r\n");
        // The character takes two bytes in GBK, where UTF-8 would need three. The total also shows
        // that thousands are not separated.
        QTest::newRow("a code in the office's code page")
            << u"甲"_s << QList<qint64>{123456}
            << QByteArray("1\t\t1234.56\r\n\xbc\xd7\t00000001\t1234.56\t2010-07-05\r\n");
    }
    void exportText()
    {
        QFETCH(QString, code);
        QFETCH(QList<qint64>, cents);
        QFETCH(QByteArray, bytes);
        QList<InvoiceLine> lines;
        // Numbers count up from 00000001 in the order of the amounts, so the expected bytes depend
        // on that order.
        for (int i = 0; i < cents.size(); ++i)
            lines.append({QString::number(i + 1).rightJustified(8, u'0'), Money::fromCents(cents.at(i)),
                          QDate(2010, 7, 5)});
        QCOMPARE(invoiceExportText(code, lines), bytes);
    }

    void exportFileReplacedWhole()
    {
        QTemporaryDir dir;
        const QString path = invoiceExportPath(dir.path(), u"fp"_s);
        QCOMPARE(path, dir.filePath(u"fp.txt"_s));
        QString error;
        const QList<InvoiceLine> two{{u"00000001"_s, Money::fromCents(100), QDate(2010, 7, 5)},
                                     {u"00000002"_s, Money::fromCents(200), QDate(2010, 7, 6)}};
        // The longer list is written first: had the second, shorter output only overwritten the
        // beginning, the rest of the first would show in the comparison below.
        QVERIFY(writeInvoiceExportFile(path, u"3200"_s, two, &error));
        const QList<InvoiceLine> one{{u"00000009"_s, Money::fromCents(900), QDate(2010, 7, 7)}};
        QVERIFY(writeInvoiceExportFile(path, u"3200"_s, one, &error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), invoiceExportText(u"3200"_s, one));
        // The export file is the only one in the folder, so the writer leaves no helper file
        // behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"fp.txt"_s});
    }

    void exportFileUnwritable()
    {
        QTemporaryDir dir;
        // The folder is never created, and the writer must not create it either. It reports
        // failure, names the file in its error and leaves nothing in the parent folder.
        const QString missing = dir.filePath(u"no such folder"_s);
        QString error;
        QVERIFY(!writeInvoiceExportFile(invoiceExportPath(missing, u"fp"_s), u"3200"_s,
                                        {{u"00000001"_s, Money::fromCents(100), QDate(2010, 7, 5)}}, &error));
        QVERIFY(error.contains(u"fp.txt"_s));
        QVERIFY(!QFile::exists(invoiceExportPath(missing, u"fp"_s)));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }

    // A bill carried back or voided at another workstation after it was listed: neither the
    // carry-back nor the deletion writes anything.
    void movedElsewhere_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("carry back") << false;
        QTest::newRow("delete") << true;
    }
    void movedElsewhere()
    {
        QFETCH(bool, deleting);
        FixedClock clock(QDate(2010, 7, 5));
        TAPBILL_OPEN_OFFICE(t, seedInvoiceOffice);
        DataSet list(u"SELECT * FROM cb WHERE id = 1"_s);
        list.setDatabase(t.db());
        QVERIFY(list.open());
        // Taken while the bill is still paid. The update below goes straight to the table, so this
        // copy keeps the old yjbz, lsh and sf_no, just as a list on screen would.
        const ListedInvoiceBill bill = ListedInvoiceBill::fromRow(list);
        QVERIFY(t.db()->exec(u"UPDATE cb SET yjbz = '0', lsh = NULL, sf_no = NULL WHERE id = 1"_s));
        // Counted after the seeding, which puts rows of its own into the register; only a change
        // from here on counts.
        const int registered = rowCount(*t.db(), u"cbzf"_s);
        const LedgerOutcome r = deleting ? deleteInvoiceBill(*t.db(), bill, u"T0001"_s)
                                         : carryInvoiceBillBack(*t.db(), bill, u"T0001"_s);
        QCOMPARE(r.kind, LedgerOutcome::Kind::MovedElsewhere);
        QCOMPARE(r.error, u"此资料已被其他用户处理，请重新查找！"_s);
        // The bill row itself must survive, also when deleting. A carry-back would have left its
        // trace in sfxg and `cbzf`, a deletion in sfgz, so all three are checked in both cases.
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"id = 1"_s), 1);
        QCOMPARE(rowCount(*t.db(), u"sfgz"_s), 0);
        QCOMPARE(rowCount(*t.db(), u"sfxg"_s), 0);
        QCOMPARE(rowCount(*t.db(), u"cbzf"_s), registered);
    }

    // A register row that cannot be written takes the bill's return back with it.
    void failedRegisterRowRollsBack()
    {
        FixedClock clock(QDate(2010, 7, 5));
        TAPBILL_OPEN_OFFICE(t, seedInvoiceOffice);
        // Has to follow the opening of the office, since the seeding itself inserts into `cbzf`.
        QVERIFY(refuse(*t.db(), u"cbzf"_s, u"INSERT"_s));
        DataSet list(u"SELECT * FROM cb WHERE id = 1"_s);
        list.setDatabase(t.db());
        QVERIFY(list.open());
        const LedgerOutcome r = carryInvoiceBillBack(*t.db(), ListedInvoiceBill::fromRow(list), u"T0001"_s);
        QCOMPARE(r.kind, LedgerOutcome::Kind::Failed);
        QVERIFY(!r.error.isEmpty());
        // The bill is paid again under its old lsh and the sfxg log is empty: the bill, its log
        // row and its register row are kept together or not at all.
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"id = 1 AND yjbz = '1' AND lsh = '00000040'"_s), 1);
        QCOMPARE(rowCount(*t.db(), u"sfxg"_s), 0);
    }
};

// Runs without a GUI application, as nothing here opens a window. The include below brings in the
// meta-object code that a Q_OBJECT class defined in a .cpp needs.
QTEST_GUILESS_MAIN(TestInvoiceServices)
#include "test_invoice_services.moc"
