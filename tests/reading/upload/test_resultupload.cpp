// 抄表结果上传到电脑: fetching a terminal's readings (notes, volumes, counters, categories, deleting a
// record) and uploading them into the month's bills, down to the whole cycle with a task sent, read by
// the simulated reader and brought back.

#include "reading/readingoffice.h"

#include "core/forms/formwidgets.h"
#include "customers/changes/changes_windows.h"
#include "customers/changes/meterchange.h"
#include "handheldsim/handheldsim.h"
#include "platform/data/database.h"
#include "platform/data/procedure_registry.h"
#include "platform/dbase/dbftable.h"
#include "platform/outside/faketerminal.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "reading/entry/readingentry.h"
#include "core/gridtools/gridexport.h"
#include "reading/handheld/leftoutlist.h"
#include "reading/handheld/rules/exchange_rules.h"
#include "reading/handheld/taskdownload.h"
#include "reading/upload/resultupload.h"
#include "support/dbfshapes.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/printrecorder.h"
#include "support/testclock.h"
#include "support/testpaths.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace tapbill::readingtest;
using namespace Qt::StringLiterals;

// Lets DbfShape be a column of a QTest data table, as filesOfOtherWriters needs. The macro
// specialises a Qt template, so it stands at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(tapbill::test::DbfShape)

namespace {

// The program folder of a test with the exchange template, the print and the folder terminal's COM1.
struct ProgramFolder
{
    // Declared as a member so that it outlives the destructor's body: the program folder setting
    // is cleared first, and the directory is removed from disk after that.
    QTemporaryDir dir;
    ProgramFolder()
    {
        const QString data = tapbill::test::sourceDataDir();
        // The folders come before the copies, because QFile::copy does not create a missing target
        // folder.
        QDir().mkpath(dir.filePath(u"cbdata/up"_s));
        QDir().mkpath(dir.filePath(u"reports"_s));
        QDir().mkpath(dir.filePath(u"handheld/COM1"_s));
        QFile::copy(data + u"/cbdata/cbtmp.dbf"_s, dir.filePath(u"cbdata/cbtmp.dbf"_s));
        QFile::copy(data + u"/reports/cbmx.apt"_s, dir.filePath(u"reports/cbmx.apt"_s));
        // The setting is global to the process, so a test creates its ProgramFolder before it
        // opens a window or fetches, and holds one at a time.
        Database::setProgramFolder(dir.path());
    }
    ~ProgramFolder() { Database::setProgramFolder({}); }
    // COM1 is the port the upload window starts with, so a table put here is the one cmd_runClick
    // fetches without the test choosing a port.
    QString terminalTable() const { return dir.filePath(u"handheld/COM1/cbdata.dbf"_s); }
};

// One record of the terminal's table. The flag is "1" for read, "2" for a meter change, "3" for
// stopped and empty for not read.
struct Reading
{
    QString code;
    QString flag;
    qint64 previous;
    qint64 current;
    // Added when the current reading is below the previous one: volume = kdjxz - previous +
    // current. With 10000, 9990 and 15 that is 25.
    qint64 kdjxz = 9999;
    // The minimum volume: a smaller result is raised to it, so readings 0 and 4 with a minimum of
    // 10 are billed as 10. Zero raises nothing.
    qint64 jbys = 0;
};

// The table the terminal holds after the reader's round.
bool putOnTerminal(const ProgramFolder &folder, const QList<Reading> &readings)
{
    // Creating the table replaces what an earlier call left, which is how a test hands in a
    // second, different round.
    if (!DbfTable::create(folder.terminalTable(), exchangeFields(ExchangeKind::Ordinary)))
        return false;
    DbfTable t;
    if (!t.open(folder.terminalTable(), DbfTable::Mode::Write))
        return false;
    for (const Reading &r : readings) {
        // The name and the ZBXH value are built from the code's last digits: 0000AB12 becomes 用户12
        // and 010100AB12. The note 原备注 is a marker, so a test can see which notes the fetch
        // rewrites and which it leaves alone.
        const QVariantMap values{{u"BH"_s, r.code},       {u"HM"_s, QString(u"用户"_s + r.code.right(2))},
                                 {u"SYXZDS"_s, r.previous}, {u"BYXZDS"_s, r.current},
                                 {u"POST_FLAG"_s, r.flag},  {u"CBYDH"_s, u"01"_s},
                                 {u"KDJXZ"_s, r.kdjxz},     {u"JBYS"_s, r.jbys},
                                 {u"PRICE"_s, 2.00},        {u"PWDJ"_s, 0.80},
                                 {u"BJ"_s, u"原备注"_s},    {u"ZBXH"_s, QString(u"0101"_s + r.code.right(6))}};
        // A negative result from append means the record was not written; the caller's QVERIFY
        // then stops the test before it works on half a round.
        if (t.append(values) < 0)
            return false;
    }
    return true;
}

// The Part's fetch cases: a roll-over, a negative reading, a raised minimum, a meter change, one not
// read and one stopped.
const QList<Reading> kRound{
    {u"00000001"_s, u"1"_s, 9990, 15, 10000, 0}, {u"00000002"_s, u"1"_s, 500, -3},
    {u"00000003"_s, u"1"_s, 0, 4, 9999, 10},     {u"0000AB12"_s, u"2"_s, 50, 52},
    {u"00000009"_s, u""_s, 0, 0},                {u"00000007"_s, u"3"_s, 0, 0},
};

// The texts follow the order of the category box lb: all, read, unread, rolled over, meter
// changed, stopped. The same expected numbers can therefore be compared with the records each
// category shows.
QStringList counters(const Tcbinfrm *w)
{
    return {w->zhs->text(), w->ych->text(), w->mch->text(), w->dxh->text(), w->hbh->text(), w->tch->text()};
}

// The numbers of rows left out, in order.
QStringList codesOf(const QList<LeftOutRow> &rows)
{
    QStringList codes;
    for (const LeftOutRow &r : rows)
        codes.append(r.code);
    return codes;
}

// What the list window shows: "number reason" a row, as its grid holds them.
QStringList listedRows(const LeftOutList *list)
{
    QStringList rows;
    // Read through the grid's model and not through lastLeftOut, so the comparison covers what the
    // clerk sees as well as what the upload collected.
    const QAbstractItemModel *model = list->DBGridEh1->model();
    for (int r = 0; r < model->rowCount(); ++r)
        rows.append(model->index(r, 0).data().toString() + u' ' + model->index(r, 1).data().toString());
    return rows;
}

// Takes the text before the first blank of each row. A reason may hold blanks of its own, as in
// "水量 35 不低于", but the code in front of it does not.
QStringList listedCodes(const LeftOutList *list)
{
    QStringList codes;
    for (const QString &row : listedRows(list))
        codes.append(row.section(u' ', 0, 0));
    return codes;
}

// Counts bills marked as read that came from a terminal. A reading entered by hand is stored with
// another inputfs, '2' in the meter change case below, and is not counted here.
int readBills(Database &db)
{
    return test::count(db, u"SELECT COUNT(*) FROM cb WHERE cbbz = 1 AND inputfs = 'C'"_s);
}

} // namespace

// Tests of the window Tcbinfrm against a seeded office and a folder that plays the terminal. The
// usual order is: office, login, clock, program folder, table on the terminal, window, fetch,
// upload. Each test builds its own set, so none relies on what another left behind.
class TestResultUpload : public QObject
{
    Q_OBJECT

private slots:
    // Rows added in initTestCase_data are QtTest's global data: every test below is run once for
    // each of them, combined with the rows of its own.
    void initTestCase_data() { test::addDialects(); }
    void initTestCase() { registerOnce(); }

    void opening()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"D030"_s, test::AllRights}}));
        // Set before the window opens, because the window takes its year, month and reading date
        // from the clock at that moment.
        test::FixedClock clock(QDate(2013, 1, 10));
        auto w = t.open<Tcbinfrm>(u"Tcbinfrm"_s);
        QCOMPARE(w->windowTitle(), u"抄表结果上传到电脑"_s);
        // January reads December of the year before.
        QCOMPARE(w->cyear->value(), 2012);
        QCOMPARE(w->cmonth->currentText(), u"12"_s);
        QCOMPARE(w->cbrq->value(), QDate(2013, 1, 10));
        QCOMPARE(w->cb_baud->currentText(), u"57600"_s);
        QCOMPARE(w->cb_port->currentText(), u"COM1"_s);
        // With nothing fetched yet there is nothing to upload or delete, even for a user with all
        // rights.
        QVERIFY(!w->cmd_up->isEnabled());
        QVERIFY(!w->cmd_del->isEnabled());
        QCOMPARE(w->lb->count(), 6);
    }

    void fetching()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"D030"_s, test::AllRights}}));
        test::FixedClock clock(QDate(2013, 3, 2));
        ProgramFolder folder;
        QVERIFY(putOnTerminal(folder, kRound));
        auto w = t.open<Tcbinfrm>(u"Tcbinfrm"_s);
        test::MessageRecorder messages;
        w->cmd_runClick();
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
        // Of the six records four are read, the meter change among them, one is unread and one
        // stopped. The roll-over count is 2 because 500 to -3 also runs backwards and is taken for
        // one.
        QCOMPARE(counters(w.get()), (QStringList{u"6"_s, u"4"_s, u"1"_s, u"2"_s, u"1"_s, u"1"_s}));
        QCOMPARE(w->cby->keyValue().toString(), u"01"_s);
        QVERIFY(w->cmd_up->isEnabled());
        QVERIFY(w->cmd_del->isEnabled());
        // Notes and volumes are written into the fetched file, and shown.
        DbfTable file;
        // The file is opened apart from the window, to show that the fetch wrote its results to
        // disk and not just to its own dataset.
        QVERIFY(file.open(fetchedTablePath()));
        QStringList written;
        for (int r : file.visibleRecords())
            written.append(file.value(r, u"BJ"_s).toString() + u'/' + file.value(r, u"SYXD"_s).toString());
        // Volumes in file order: 10000 - 9990 + 15 = 25; 9999 - 500 - 3 = 9496; 4 raised to the
        // minimum 10; 52 - 50 = 2; then 0 for the unread and the stopped one. The stopped record
        // keeps the note it came with.
        QCOMPARE(written, (QStringList{u"水表回零/25"_s, u"水表回零/9496"_s, u"已抄/10"_s, u"换表/2"_s, u"未抄/0"_s,
                                       u"原备注/0"_s}));
        // Closed here because the second fetch further down writes this file again.
        file.close();
        QCOMPARE(w->Tcb->valueAt(0, u"SYXD"_s).toLongLong(), 25);
        QCOMPARE(w->DBGridEh1->model()->rowCount(), 6);

        // Each category shows its records.
        const QList<int> shown{6, 4, 1, 2, 1, 1};
        for (int i = 0; i < shown.size(); ++i) {
            w->lb->setCurrentIndex(i);
            // Called directly, since setting the index from code stands in for the clerk's choice
            // and the filter is applied in lbClick.
            w->lbClick();
            QVERIFY2(w->Tcb->recordCount() == shown.at(i), qPrintable(w->lb->currentText()));
        }
        // A new fetch after a category was chosen counts and shows every record again.
        w->lb->setCurrentIndex(1);
        w->lbClick();
        // The first five records leave out the stopped one, so the total drops to 5 and the last
        // counter to 0. The chosen category, 已抄 with 4, would show if it were still filtering.
        QVERIFY(putOnTerminal(folder, kRound.mid(0, 5)));
        w->cmd_runClick();
        QCOMPARE(counters(w.get()), (QStringList{u"5"_s, u"4"_s, u"1"_s, u"2"_s, u"1"_s, u"0"_s}));
        QCOMPARE(w->Tcb->recordCount(), 5);
        QCOMPARE(w->lb->currentIndex(), 0);
    }

    // What another writer leaves in the terminal's table (a back-link or padding after the field list,
    // more than one end mark or block padding after the records) is read past: the records are fetched,
    // marked and uploaded as any; a table that cannot be read as it claims (bytes put in among its records
    // or into one of them, even where every record after them still begins on a blank) is refused at
    // once, and named.
    void filesOfOtherWriters_data()
    {
        using test::DbfShape;
        QTest::addColumn<DbfShape>("shape");
        QTest::addColumn<bool>("read");
        // 0x1A is the dBASE end-of-file mark; leftJustified then fills up behind it to the length
        // wanted.
        const QByteArray mark("\x1A");
        QTest::newRow("a 263-byte back-link") << DbfShape{.afterFields = 263} << true;
        QTest::newRow("one byte of padding after the fields") << DbfShape{.afterFields = 1} << true;
        QTest::newRow("three end marks") << DbfShape{.tail = "\x1A\x1A\x1A"} << true;
        QTest::newRow("padded to a block") << DbfShape{.tail = mark.leftJustified(512, '\0')} << true;
        QTest::newRow("a back-link and block padding")
            << DbfShape{.afterFields = 263, .tail = mark.leftJustified(300, ' ')} << true;
        // The round has six records, so a header claiming seven points past the end of the data.
        // The back-link is added so that its extra bytes cannot pass for the missing record.
        QTest::newRow("a record more than the file holds") << DbfShape{.records = 7, .afterFields = 263} << false;
        QTest::newRow("a header claiming millions of records") << DbfShape{.records = 5242905} << false;
        // Two bytes after the third record shift the later ones, so that they no longer begin
        // where the record length says.
        QTest::newRow("bytes among the records") << DbfShape{.insertAfter = 3, .inserted = "\r\n"} << false;
        // A live dBASE record begins with a blank. Two hundred blanks inside a record leave blanks
        // where later records should begin, so a check of that first byte alone would accept the
        // table.
        QTest::newRow("bytes into a record, the records after it shifted onto a blank")
            << DbfShape{.insertAfter = 1, .insertInto = 40, .inserted = QByteArray(200, ' ')} << false;
    }
    void filesOfOtherWriters()
    {
        QFETCH(test::DbfShape, shape);
        QFETCH(bool, read);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"D030"_s, test::AllRights}}));
        test::FixedClock clock(QDate(2013, 3, 2));
        ProgramFolder folder;
        QVERIFY(putOnTerminal(folder, kRound));
        // The sound table is reshaped in place, so the damage or the padding is the one difference
        // from the round used in fetching().
        QVERIFY(test::reshapeDbf(folder.terminalTable(), shape));
        auto w = t.open<Tcbinfrm>(u"Tcbinfrm"_s);
        test::MessageRecorder messages;
        w->cmd_runClick();
        if (!read) {
            QCOMPARE(messages.texts(), QStringList{u"数据下载到DBF文件失败！"_s});
            // The message itself is general; the file's name is looked for in the detail of the
            // request.
            QVERIFY2(messages.requests().last().detail.contains(u"cbdata.dbf"_s),
                     qPrintable(messages.requests().last().detail));
            QVERIFY(!w->cmd_up->isEnabled());
            return;
        }
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
        // The same counters as for an untouched table: padding must not add a record or lose one.
        QCOMPARE(counters(w.get()), (QStringList{u"6"_s, u"4"_s, u"1"_s, u"2"_s, u"1"_s, u"1"_s}));
        DbfTable file;
        QVERIFY2(file.open(fetchedTablePath()), qPrintable(file.errorText()));
        QStringList written;
        for (int r : file.visibleRecords())
            written.append(file.value(r, u"BH"_s).toString() + u'/' + file.value(r, u"BJ"_s).toString());
        // Code and note are checked together, so a shift by a few bytes would show as a broken
        // code even if the number of records were right.
        QCOMPARE(written, (QStringList{u"00000001/水表回零"_s, u"00000002/水表回零"_s, u"00000003/已抄"_s,
                                       u"0000AB12/换表"_s, u"00000009/未抄"_s, u"00000007/原备注"_s}));
        file.close();
        // A day in February, the month the window proposes on 2 March.
        w->cbrq->setDate(QDate(2013, 2, 27));
        w->cmd_upClick();
        QCOMPARE(messages.texts(), QStringList{u"处理数据完毕！"_s});
        // Four records were read, but 00000002 with its negative reading is held back; the unread
        // and the stopped one make no bill either.
        QCOMPARE(readBills(*t.db()), 3);
    }

    void aFetchThatFails_data()
    {
        QTest::addColumn<QString>("terminal"); // what the terminal holds: table, other, none
        QTest::addColumn<QString>("message");
        // A valid dBASE table that lacks the exchange fields, so it opens but cannot serve as a
        // task.
        QTest::newRow("not an exchange table") << u"other"_s << u"数据下载到DBF文件失败！"_s;
        QTest::newRow("nothing on the terminal") << u"none"_s << transferResultText(TransferCode::FileNotOpen);
        QTest::newRow("a header claiming millions of records") << u"damaged"_s << u"数据下载到DBF文件失败！"_s;
    }
    void aFetchThatFails()
    {
        QFETCH(QString, terminal);
        QFETCH(QString, message);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"D030"_s, test::AllRights}}));
        ProgramFolder folder;
        auto w = t.open<Tcbinfrm>(u"Tcbinfrm"_s);
        QVERIFY(putOnTerminal(folder, kRound));
        // A good fetch comes first: the buttons are on and records are shown, so the checks at the
        // end prove that the failed fetch took them away.
        w->cmd_runClick();
        QVERIFY(w->cmd_up->isEnabled());
        // For "none" this is all that is done; the other two cases put a different table in its
        // place.
        QFile::remove(folder.terminalTable());
        if (terminal == u"other"_s)
            QVERIFY(DbfTable::create(folder.terminalTable(), {{u"BH"_s, 'C', 10, 0}, {u"QT"_s, 'N', 5, 0}}));
        if (terminal == u"damaged"_s) {
            QVERIFY(putOnTerminal(folder, kRound));
            QFile file(folder.terminalTable());
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The dBASE header keeps the number of records in bytes 4 to 7, lowest byte first.
            QVERIFY(file.seek(4));
            const quint32 claimed = 5242905;
            // 5242905 is 0x500019, so the bytes written are 19 00 50 00. Building them by shifts
            // makes the result independent of the machine's byte order.
            const char count[4] = {char(claimed & 0xFF), char((claimed >> 8) & 0xFF), char((claimed >> 16) & 0xFF),
                                   char(claimed >> 24)};
            QCOMPARE(file.write(count, 4), 4);
        }
        // Started after the good fetch, so that it holds the messages of the failing one alone.
        test::MessageRecorder messages;
        w->cmd_runClick();
        QCOMPARE(messages.last(), message);
        // A damaged file is refused at once, and named.
        if (terminal == u"damaged"_s)
            QVERIFY2(messages.requests().last().detail.contains(u"cbdata.dbf"_s),
                     qPrintable(messages.requests().last().detail));
        // Nothing of the earlier fetch can be uploaded or deleted, nor is it still shown.
        QVERIFY(!w->cmd_up->isEnabled());
        QVERIFY(!w->cmd_del->isEnabled());
        QCOMPARE(w->Tcb->recordCount(), 0);
        QCOMPARE(w->DBGridEh1->model()->rowCount(), 0);
    }

    void deleting_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("with the delete right") << test::AllRights << true;
        // The list names the other rights and leaves out the one for deleting.
        QTest::newRow("without it") << u"run,new,edit,prn"_s << false;
    }
    void deleting()
    {
        QFETCH(QString, rights);
        QFETCH(bool, enabled);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"D030"_s, rights}}));
        ProgramFolder folder;
        QVERIFY(putOnTerminal(folder, kRound));
        auto w = t.open<Tcbinfrm>(u"Tcbinfrm"_s);
        w->cmd_runClick();
        // A fetch alone does not enable the button: the right is asked for as well.
        QCOMPARE(w->cmd_del->isEnabled(), enabled);
        if (!enabled)
            return;
        // Deleting acts on the current record, so the row is chosen first. 00000003 is one that
        // would otherwise be uploaded, which gives the last check its meaning.
        QVERIFY(w->Tcb->locate(u"BH"_s, u"00000003"_s));
        test::MessageRecorder messages;
        w->cmd_del->click();
        QCOMPARE(w->Tcb->recordCount(), 5);
        QCOMPARE(w->Tcb->findRow(u"BH"_s, {u"00000003"_s}), -1);
        DbfTable file;
        // The record has to be gone from the fetched file too, not just from the grid.
        QVERIFY(file.open(fetchedTablePath()));
        QCOMPARE(file.visibleRecords().size(), 5);
        file.close();
        // Deleted records are not uploaded.
        w->cmd_upClick();
        // Index 1, because the delete put the first text into the same recorder.
        QCOMPARE(messages.texts().value(1), u"处理数据完毕！"_s);
        QCOMPARE(test::count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE code = '00000003'"_s), 0);
    }

    void uploading_data()
    {
        // The position in lb chosen before the upload. The upload takes the records shown, so a
        // category narrows both what is carried and what is listed as left out.
        QTest::addColumn<int>("category");
        QTest::addColumn<QStringList>("carried");
        QTest::addColumn<QStringList>("leftOut");
        QTest::newRow("everything shown") << 0 << QStringList{u"00000001"_s, u"00000003"_s, u"0000AB12"_s}
                                          << QStringList{u"00000002"_s};
        // 00000002 is not among the meter changes, so it is neither uploaded nor reported.
        QTest::newRow("meter changes only") << 4 << QStringList{u"0000AB12"_s} << QStringList{};
        // An upload with nothing to carry still ends with the ordinary closing message and opens
        // no list.
        QTest::newRow("the unread") << 2 << QStringList{} << QStringList{};
    }
    void uploading()
    {
        QFETCH(int, category);
        QFETCH(QStringList, carried);
        QFETCH(QStringList, leftOut);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"D030"_s, test::AllRights}}));
        test::FixedClock clock(QDate(2013, 3, 2));
        ProgramFolder folder;
        QVERIFY(putOnTerminal(folder, kRound));
        auto w = t.open<Tcbinfrm>(u"Tcbinfrm"_s);
        w->cmd_runClick();
        w->lb->setCurrentIndex(category);
        w->lbClick();
        w->cbrq->setDate(QDate(2013, 2, 27));
        w->shyf->setText(u"2013年2月"_s);
        test::MessageRecorder messages;
        w->cmd_upClick();
        QCOMPARE(messages.texts(), QStringList{u"处理数据完毕！"_s});
        // lastLeftOut is compared as well as the window, because the window exists only when there
        // is something to list.
        QCOMPARE(codesOf(w->lastLeftOut), leftOut);
        // What was left out is listed in a window of its own; nothing opens when everything went up.
        QCOMPARE(bool(w->leftOutList), !leftOut.isEmpty());
        if (w->leftOutList)
            QCOMPARE(listedCodes(w->leftOutList), leftOut);
        // Once an upload has gone through, a new fetch is needed before the next one; after a
        // failed upload the button stays on, as anUploadThatStops checks.
        QVERIFY(!w->cmd_up->isEnabled());
        QStringList read;
        QSqlQuery q;
        QVERIFY(t->exec(u"SELECT code, sysl, cyear, cmonth, cbrq, shyf, zt FROM cb WHERE cbbz = 1 ORDER BY code"_s, {}, &q));
        QStringList details;
        while (q.next()) {
            // Trimmed, so that padding from a fixed-width column does not spoil the comparison.
            read.append(q.value(0).toString().trimmed());
            // Year and month in one number: 2013 * 100 + 2 = 201302.
            QCOMPARE(q.value(2).toInt() * 100 + q.value(3).toInt(), 201302);
            QCOMPARE(Database::readDateTime(q.value(4)).date(), QDate(2013, 2, 27));
            QCOMPARE(q.value(5).toString(), u"2013年2月"_s);
            details.append(read.last() + u'/' + Money::fromVariant(q.value(1)).toString(0) + u'/'
                           + q.value(6).toString());
        }
        QCOMPARE(read, carried);
        if (category == 0)
            QCOMPARE(details, (QStringList{u"00000001/25/已抄"_s, u"00000003/10/已抄"_s, u"0000AB12/2/换表"_s}));
        // One registered change when 0000AB12 was among the records carried, none when the
        // category left it out.
        QCOMPARE(test::count(*t.db(), u"SELECT COUNT(*) FROM hbjl WHERE auto = 1"_s),
                 int(carried.contains(u"0000AB12"_s)));
    }

    // A new meter's small reading taken for a roll-over is not billed: it is listed for the office with
    // its cause, whatever the workstation's PDXCHK says, and its meter change is registered all the
    // same so that the list of meter changes from the terminals shows it to be completed.
    void aMeterChangeBeyondTheBoundIsListed_data()
    {
        QTest::addColumn<bool>("noReadingCheck");
        QTest::newRow("plausibility questions on") << false;
        QTest::newRow("PDXCHK=1") << true;
    }
    void aMeterChangeBeyondTheBoundIsListed()
    {
        QFETCH(bool, noReadingCheck);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"D030"_s, test::AllRights}}));
        test::FixedClock clock(QDate(2013, 3, 2));
        ProgramFolder folder;
        // Written before the window opens and the upload runs, so that the setting is in place
        // whenever it is looked up.
        if (noReadingCheck) {
            QFile ini(folder.dir.filePath(u"System.ini"_s));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[CBset]\r\nPDXCHK=1\r\n");
        }
        // Three outcomes: 3867 to 9 would make 1000000 - 3867 + 9 = 996142 and is held back; 500
        // to 513 is carried as 13; 9995 to 30 makes 10000 - 9995 + 30 = 35, above 1.5 times last
        // month's 10, and is held back.
        QVERIFY(putOnTerminal(folder, {{u"00000001"_s, u"2"_s, 3867, 9, 1000000}, {u"00000002"_s, u"1"_s, 500, 513},
                                       {u"0000AB12"_s, u"1"_s, 9995, 30, 10000}}));
        auto w = t.open<Tcbinfrm>(u"Tcbinfrm"_s);
        w->cmd_runClick();
        w->cbrq->setDate(QDate(2013, 2, 27));
        test::MessageRecorder messages;
        w->cmd_upClick();
        QCOMPARE(messages.texts(), QStringList{u"处理数据完毕！"_s});
        const QStringList listed{u"00000001 换表，请核实后手工录入"_s,
                                 u"0000AB12 水表回零，水量 35 不低于上期水量 10 的1.5倍，请核实后手工录入"_s};
        QVERIFY(w->leftOutList);
        QCOMPARE(listedRows(w->leftOutList), listed);
        QCOMPARE(readBills(*t.db()), 1);
        QCOMPARE(test::count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE code <> '00000002'"_s), 0);
        // count() returns the first value of the query, so it also serves to read a single column.
        // The customer's reading stays at 100 because the record was not billed.
        QCOMPARE(test::count(*t.db(), u"SELECT byxzds FROM jmda WHERE code = '00000001'"_s), 100);
        // The change waits for approval (shbj = 0) and carries the 100 from the customer's record,
        // not the 3867 the terminal reported.
        QCOMPARE(test::count(*t.db(), u"SELECT COUNT(*) FROM hbjl WHERE code = '00000001' AND auto = 1 "
                                      u"AND shbj = 0 AND byxzds = 100"_s),
                 1);
        QCOMPARE(test::rowCount(*t.db(), u"hbjl"_s), 1);
        // Handed in again, the change is listed again but registered once.
        w->cmd_runClick();
        w->cmd_upClick();
        // The new entry stands between the two old ones, as the list follows the order of the
        // table. 00000002 was billed the first time and is now refused for that.
        QCOMPARE(listedRows(w->leftOutList),
                 (QStringList{listed.at(0), u"00000002 本月已有抄表记录，不再上传"_s, listed.at(1)}));
        QCOMPARE(test::rowCount(*t.db(), u"hbjl"_s), 1);
    }

    // The office's way with a meter change the upload holds back: the list names it, the clerk enters
    // its reading by hand as 换表抄表, then the record is completed and approved. The approval writes the
    // new meter and keeps the reading entered, and next month's generated row starts from it.
    void aHeldMeterChangeEnteredThenApproved()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        // The upload, the entry and the meter change windows all appear in this test; the last is
        // registered here, before it is opened by name.
        registerChangeWindows();
        QVERIFY(t.logIn({{u"D030"_s, test::AllRights}, {u"D040"_s, test::AllRights}, {u"B060"_s, test::AllRights}}));
        test::FixedClock clock(QDate(2013, 3, 2));
        ProgramFolder folder;
        // The old meter stood at 100; the new one reads 9.
        QVERIFY(putOnTerminal(folder, {{u"00000001"_s, u"2"_s, 100, 9}, {u"00000002"_s, u"1"_s, 500, 513}}));
        test::MessageRecorder messages; // every question answered Yes
        {
            auto up = t.open<Tcbinfrm>(u"Tcbinfrm"_s);
            up->cmd_runClick();
            up->cbrq->setDate(QDate(2013, 2, 27));
            up->cmd_upClick();
            QVERIFY(up->leftOutList);
            QCOMPARE(listedRows(up->leftOutList), QStringList{u"00000001 换表，请核实后手工录入"_s});
            QCOMPARE(up->leftOutList->StatusBar1->panelText(3), u"共 1 条"_s);
        }
        // Not yet approved: this is the row the clerk completes further down.
        QCOMPARE(test::count(*t.db(), u"SELECT COUNT(*) FROM hbjl WHERE code = '00000001' AND shbj = 0"_s), 1);

        {
            auto entry = t.open<Thandfrm>(u"Thandfrm"_s);
            // Each box left with Enter, as the clerk does: what leaving it starts runs then.
            const auto enter = [](QWidget *box, const QString &text) {
                test::retype(box, text);
                QTest::keyClick(box, Qt::Key_Return);
                QCoreApplication::processEvents();
            };
            entry->cmonth->setCurrentIndex(1); // February, the month read
            // The short number is enough: the bill checked below is stored under 00000001.
            enter(entry->code, u"1"_s);
            // Chooses the meter change kind of reading, stored as inputfs '2'. It comes before the
            // readings, which are then those of the new meter: 9 - 0 = 9.
            entry->inputfs2->click();
            entry->cbrq->setDate(QDate(2013, 2, 27));
            enter(entry->syxzds, u"0"_s);
            enter(entry->byxzds, u"9"_s);
            // Cleared so that the next check concerns the saving alone.
            messages.clear();
            entry->cmd_save->click();
            QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
        }
        QCOMPARE(test::count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE code = '00000001' AND inputfs = '2' "
                                      u"AND cbbz = 1 AND byxzds = 9 AND sysl = 9"_s),
                 1);
        // Saving moved the customer's reading from 100 to 9, the value the approval must not
        // overwrite.
        QCOMPARE(test::count(*t.db(), u"SELECT byxzds FROM jmda WHERE code = '00000001'"_s), 9);

        {
            auto changes = t.open<Thbglfrm>(u"Thbglfrm"_s);
            QVERIFY(changes->main_dbf->dataSet()->locate(u"code"_s, u"00000001"_s));
            // Prepared before the click, because a modal dialog holds up the test until it is
            // closed; the function fills it in and saves from within.
            test::ModalAnswer<Thbeditfrm> complete([](Thbeditfrm *e) {
                e->sbxh->setKeyValue(u"15"_s);
                test::retype(e->xyqx, u"6"_s);
                test::retype(e->nbyxzds, u"0"_s);
                e->cmd_save->click();
            });
            changes->cmd_edit->click();
            // Without this check the test could go on although the dialog was not opened.
            QVERIFY(complete.came());
            messages.clear();
            changes->N_trueClick();
            // The question comes first, then the notice: a reading of 27 February already exists,
            // so 9 is kept although the new meter's starting value was entered as 0.
            QCOMPARE(messages.texts(), (QStringList{u"是否确认审核吗？"_s,
                                                    u"用户00000001换表后已于2013-02-27抄表，水表行度保留为9，"
                                                    u"未改为新表初始行度0。"_s}));
        }
        QCOMPARE(test::count(*t.db(), u"SELECT COUNT(*) FROM hbjl WHERE code = '00000001' AND shbj = 1"_s), 1);
        QCOMPARE(test::count(*t.db(), u"SELECT byxzds FROM jmda WHERE code = '00000001'"_s), 9);
        QCOMPARE(test::count(*t.db(), u"SELECT hbbz FROM jmda WHERE code = '00000001'"_s), 1);

        // Generates the March rows, to show that the kept reading is what the next month builds
        // on.
        QVERIFY(ProcedureRegistry::instance().call(*t.db(), u"crea_cb"_s,
                                                   ProcParams({{u"Mcbrq"_s, QDate(2013, 3, 1)},
                                                               {u"cyear"_s, 2013},
                                                               {u"cmonth"_s, 3},
                                                               {u"jbr"_s, u"T0001"_s}})));
        QCOMPARE(test::count(*t.db(), u"SELECT syxzds FROM cb WHERE code = '00000001' AND cyear = 2013 AND "
                                      u"cmonth = 3 AND autoc = 1"_s),
                 9);
    }

    // However long, the list of what was left out is whole: read in the window, saved to a file and
    // printed, every row with its reason.
    void aLongListIsWhole()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"D030"_s, test::AllRights}}));
        test::FixedClock clock(QDate(2013, 3, 2));
        ProgramFolder folder;
        QList<Reading> strangers;
        // Codes 99000000 to 99000036: arg() pads the counter to four digits with zeros. None is in
        // the office's records, so all 37 are left out for the same reason.
        for (int i = 0; i < 37; ++i)
            strangers.append({u"9900%1"_s.arg(i, 4, 10, QChar(u'0')), u"1"_s, 10, 20});
        QVERIFY(putOnTerminal(folder, strangers));
        auto w = t.open<Tcbinfrm>(u"Tcbinfrm"_s);
        w->cmd_runClick();
        w->cbrq->setDate(QDate(2013, 2, 27));
        test::MessageRecorder messages;
        w->cmd_upClick();
        QCOMPARE(messages.texts(), QStringList{u"处理数据完毕！"_s});
        QVERIFY(w->leftOutList);
        const QStringList listed = listedRows(w->leftOutList);
        QCOMPARE(listed.size(), 37);
        QCOMPARE(listed.last(), u"99000036 档案中无此用户"_s);
        QCOMPARE(w->leftOutList->StatusBar1->panelText(3), u"共 37 条"_s);

        const QString saved = folder.dir.filePath(u"未上传.txt"_s);
        // Replaces the file dialog with a fixed answer, as a real one would wait for a user. The
        // function refers to the local variable saved, so the previous chooser is put back
        // straight after the click.
        const ExportFileChooser previous = setExportFileChooser([&](QWidget *, const QString &, const QString &) {
            return std::optional<ExportChoice>(ExportChoice{saved, ExportFormat::Text});
        });
        w->leftOutList->cmd_save->click();
        setExportFileChooser(previous);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The export is written in GBK, so it is decoded as such before the codes are searched
        // for.
        const QString text = QStringDecoder("GBK").decode(file.readAll());
        for (int i = 0; i < 37; ++i)
            QVERIFY2(text.contains(u"9900%1"_s.arg(i, 4, 10, QChar(u'0'))), qPrintable(text));

        // Created before the click, so that the job is caught and not sent to a printer.
        test::PrintRecorder printer;
        w->leftOutList->SpeedButton2->click();
        QCOMPARE(printer.jobs.size(), 1);
        const QString printed = printer.jobs.first().drawn.join(u'\n');
        QVERIFY2(printed.contains(u"以下记录没有上传"_s) && printed.contains(u"共 37 条"_s), qPrintable(printed));
        // Counting the reasons shows that no row was dropped, at a page break for instance.
        QCOMPARE(printed.count(u"档案中无此用户"_s), 37);
    }

    void anUploadThatStops_data()
    {
        // The name of the obstacle, turned into a real one after the fetch. The first two are
        // missing input, the third a gap in the price scheme and the last two a database that
        // refuses an insert.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("no reader") << u"reader"_s << u"请选择抄表员！"_s;
        QTest::newRow("no reading date") << u"date"_s << u"请输入抄表日期！"_s;
        QTest::newRow("a scheme without its third step") << u"tiers"_s << u"阶梯水价设置有问题，请检查！"_s;
        QTest::newRow("staging refused") << u"staging"_s << u"处理数据失败(保存)！"_s;
        // The latest point of the five: the rows are already staged when the bills refuse them.
        QTest::newRow("carrying refused") << u"carrying"_s << u"处理数据失败！(更新b)"_s;
    }
    void anUploadThatStops()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"D030"_s, test::AllRights}}));
        test::FixedClock clock(QDate(2013, 3, 2));
        ProgramFolder folder;
        // Both readings are plausible, 25 and 13, so without the fault both would be carried and
        // the checks for no change would fail.
        QVERIFY(putOnTerminal(folder, {{u"00000001"_s, u"1"_s, 100, 125}, {u"00000002"_s, u"1"_s, 500, 513}}));
        auto w = t.open<Tcbinfrm>(u"Tcbinfrm"_s);
        w->cmd_runClick();
        if (fault == u"reader"_s)
            w->cby->clearValue();
        if (fault == u"date"_s)
            w->cbrq->clear();
        if (fault == u"tiers"_s)
            QVERIFY(t->exec(u"DELETE FROM jtbhs WHERE bh = '01' AND jb = 3"_s));
        if (fault == u"staging"_s)
            QVERIFY(test::refuse(*t.db(), u"cbtmp"_s, u"INSERT"_s));
        if (fault == u"carrying"_s)
            QVERIFY(test::refuse(*t.db(), u"cb"_s, u"INSERT"_s));
        test::MessageRecorder messages;
        w->cmd_upClick();
        QCOMPARE(messages.texts(), QStringList{message});
        // No bill and no changed customer reading, wherever the upload stopped: it takes effect as
        // a whole or not at all.
        QCOMPARE(test::rowCount(*t.db(), u"cb"_s), 0);
        QCOMPARE(test::count(*t.db(), u"SELECT byxzds FROM jmda WHERE code = '00000001'"_s), 100);
        // The upload may be tried again.
        QVERIFY(w->cmd_up->isEnabled());
    }

    // A task sent to the terminal, read by the simulated reader, fetched and uploaded; the same file
    // again carries nothing and says so.
    void theWholeCycle()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"D020"_s, test::AllRights}, {u"D030"_s, test::AllRights}}));
        test::FixedClock clock(QDate(2013, 2, 20));
        ProgramFolder folder;
        {
            auto out = t.open<Tcboutfrm>(u"Tcboutfrm"_s);
            // Selects by code range; 00000001 to 0000AB12 are its two ends.
            out->RD_code->click();
            out->code1->setText(u"00000001"_s);
            out->code2->setText(u"0000AB12"_s);
            out->cby->setKeyValue(u"01"_s);
            test::MessageRecorder messages;
            out->cmd_run->click();
            // Sending writes the task into the COM1 folder, where the simulated reader finds it
            // and where the upload fetches it again.
            out->cmd_send->click();
            QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
        }
        handheldsim::Options options;
        // A fixed seed makes the simulated round the same on each run. The checks still compare
        // with the counts in the outcome and not with fixed numbers.
        options.seed = 7;
        const handheldsim::Outcome round = handheldsim::readTask(folder.terminalTable(), options);
        QVERIFY2(round.error.isEmpty(), qPrintable(round.error));
        // A round without readings would let the comparisons below pass with zeros.
        QVERIFY(round.read > 0);

        auto w = t.open<Tcbinfrm>(u"Tcbinfrm"_s);
        test::MessageRecorder messages;
        w->cmd_runClick();
        QCOMPARE(w->ych->text(), QString::number(round.read));
        QCOMPARE(w->hbh->text(), QString::number(round.meterChanged));
        QCOMPARE(w->mch->text(), QString::number(round.unread));
        w->cmd_upClick();
        QCOMPARE(messages.texts().value(0), u"处理数据完毕！"_s);
        const int carried = readBills(*t.db());
        // Nothing may vanish: each record read is either a bill or an entry in the left-out list.
        QCOMPARE(carried + w->lastLeftOut.size(), round.read);
        // Every meter change is registered, carried or held back for manual entry.
        QCOMPARE(test::count(*t.db(), u"SELECT COUNT(*) FROM hbjl WHERE auto = 1"_s), round.meterChanged);
        // The staging table is empty again after a completed upload, so no leftovers can get into
        // the next one.
        QCOMPARE(test::count(*t.db(), u"SELECT COUNT(*) FROM cbtmp"_s), 0);

        // The terminal's table is unchanged, so the second run offers the same readings to a month
        // that already has them.
        messages.clear();
        w->cmd_runClick();
        w->cmd_upClick();
        QCOMPARE(messages.texts().value(0), u"处理数据完毕！"_s);
        QCOMPARE(readBills(*t.db()), carried);
        // The bills of the first run are now refused as already read, and those held back then are
        // held back again, so the list is as long as the round.
        QCOMPARE(w->lastLeftOut.size(), round.read);
        QCOMPARE(test::count(*t.db(), u"SELECT COUNT(*) FROM hbjl WHERE auto = 1"_s), round.meterChanged);
        QVERIFY(w->leftOutList);
        QCOMPARE(w->leftOutList->rows->recordCount(), round.read);
        // Looked for somewhere in the list and not in each row, since a record held back the first
        // time may keep its own cause.
        QVERIFY(listedRows(w->leftOutList).join(u'|').contains(u"本月已有抄表记录"_s));
    }
};

// QTEST_MAIN creates the application object the windows need. The moc file is included after it
// because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TestResultUpload)
#include "test_resultupload.moc"
