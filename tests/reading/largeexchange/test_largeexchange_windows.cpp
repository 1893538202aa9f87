// 大表抄表任务下载到抄表机 and 大表抄表结果上传到电脑: the task built and written into the prepared file, the
// fetched file shown and recorded, and the whole way through the folder terminal and a simulated
// reader.

#include "largeexchangeoffice.h"

#include "handheldsim/handheldsim.h"
#include "platform/data/dataset.h"
#include "platform/dbase/dbftable.h"
#include "platform/outside/faketerminal.h"
#include "platform/report/reportcanvas.h"
#include "platform/widgets/dbeditors.h"
#include "reading/handheld/leftoutlist.h"
#include "reading/handheld/rules/exchange_rules.h"
#include "reading/largeexchange/largemeterdownload.h"
#include "reading/largeexchange/largemeterupload.h"
#include "support/messagerecorder.h"
#include "support/testdatabase.h"
#include "support/testpaths.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using namespace tapbill::readingtest;
using namespace tapbill::largemetertest;
using namespace tapbill::largeexchangetest;

namespace {

// The numbers of the rows a list of readings not taken holds, in order.
QStringList listedCodes(const LeftOutList *list)
{
    QStringList codes;
    // Walks the list in its own order, so the tests pin the order of the refused rows as well as
    // their numbers.
    for (int r = 0; r < list->rows->recordCount(); ++r)
        codes.append(list->rows->valueAt(r, u"code"_s).toString());
    return codes;
}

// The program folder of a test: the prepared large meters' file and the report as an installation has
// them, and the folder terminal's COM1.
struct ProgramFolder
{
    // Removes the folder with its contents on destruction. The windows in the tests are declared
    // after the ProgramFolder and so are gone by then.
    QTemporaryDir dir;
    ProgramFolder()
    {
        const QString data = tapbill::test::sourceDataDir();
        // The directories come first, because QFile::copy does not create missing ones.
        QDir().mkpath(dir.filePath(u"cbdata/down"_s));
        QDir().mkpath(dir.filePath(u"reports"_s));
        QDir().mkpath(dir.filePath(u"handheld/COM1"_s));
        QFile::copy(data + u"/cbdata/down/cbdata.dbf"_s, dir.filePath(u"cbdata/down/cbdata.dbf"_s));
        // The copy takes over the permissions of its source. If the source tree is read-only, the
        // prepared file could not be written without this owner's write bit.
        QFile::setPermissions(dir.filePath(u"cbdata/down/cbdata.dbf"_s),
                              QFile::permissions(dir.filePath(u"cbdata/down/cbdata.dbf"_s)) | QFile::WriteOwner);
        QFile::copy(data + u"/reports/cbmx.apt"_s, dir.filePath(u"reports/cbmx.apt"_s));
        // The program folder is set for the whole process, so a test has to create its
        // ProgramFolder before a window looks for its files.
        Database::setProgramFolder(dir.path());
    }
    // Clears the process-wide setting while the directory still exists; the member dir is
    // destroyed after this body has run.
    ~ProgramFolder() { Database::setProgramFolder({}); }
    QString path(const QString &relative) const { return dir.filePath(relative); }
    // Port index 0 is COM1, the directory made in the constructor and the port the windows start
    // with.
    QString terminalTable() const { return handheldsim::terminalTablePath(path(u"handheld"_s), 0); }
};

// A file that cannot be opened reads as empty. The case with the prepared file removed relies on
// this: empty before and empty after compare equal.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A table the terminal hands back: one record per element.
bool writeFetched(const QString &path, const QList<QVariantMap> &records)
{
    // Lays the table down with the large meters' exchange fields, then opens it again for writing.
    // A failure at any step returns false and may leave a partly filled file.
    if (!DbfTable::create(path, exchangeFields(ExchangeKind::LargeMeter)))
        return false;
    DbfTable t;
    if (!t.open(path, DbfTable::Mode::Write))
        return false;
    for (const QVariantMap &r : records)
        if (t.append(r) < 0)
            return false;
    return true;
}

// Builds one record as a reader would leave it, with the roll-over fixed at 1000. Flag, current
// reading, day and minimum are QVariant so that a test can leave them blank.
QVariantMap fetched(const QString &code, const QVariant &flag, int previous, const QVariant &current,
                    const QVariant &day, const QVariant &minimum = {})
{
    return {{u"BH"_s, code},          {u"POST_FLAG"_s, flag}, {u"SYXZDS"_s, previous}, {u"BYXZDS"_s, current},
            {u"KDJXZ"_s, 1000},       {u"RQ"_s, day},         {u"JBYS"_s, minimum},    {u"ZBXH"_s, u"0101000001"_s},
            {u"SBXH"_s, u"15"_s},     {u"HM"_s, QString(u"户"_s + code.right(2))}};
}

// The readings recorded on a day, as code:sysl.
QStringList readingsOn(Database &db, const QDate &day)
{
    QSqlQuery q;
    // The range runs from midnight up to, but not including, the next midnight, so a reading
    // counts whatever its time of day. Sorting by number makes the result independent of the order
    // in the fetched file.
    if (!db.exec(u"SELECT code, sysl FROM cb_db WHERE cbrq >= :d AND cbrq < :e ORDER BY code"_s,
                 {{u"d"_s, QDateTime(day, QTime(0, 0))}, {u"e"_s, QDateTime(day.addDays(1), QTime(0, 0))}}, &q))
        return {db.error().text};
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + u':' + QString::number(qRound64(q.value(1).toString().toDouble()));
    return rows;
}

} // namespace

// Drives the two windows through their buttons and checks files, database and messages afterwards.
// In Tdbcboutfrm, cmd_run builds the task and cmd_send writes it into the prepared file and passes
// that to the terminal; in Tdbcbinfrm, cmd_run fetches and shows the terminal's table and cmd_send
// records it. In both, cmd_send stays disabled until cmd_run has succeeded. With a FakeTerminal
// installed, transfers are logged as calls; without it they go through the handheld/COM1 directory
// of the ProgramFolder. The rights D020 and D030 belong to the first and the second window.
class TestLargeExchangeWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { test::addDialects(); }
    void initTestCase() { registerOnce(); }

    void sendingStops_data()
    {
        QTest::addColumn<QString>("reader");
        // The state of the file is a word that the test turns into an action before the window
        // opens.
        QTest::addColumn<QString>("file"); // what becomes of the prepared file: kept, removed, held
        QTest::addColumn<QString>("message");
        QTest::newRow("no reader chosen") << QString() << u"kept"_s << u"请选择抄表员！"_s;
        QTest::newRow("no prepared file") << u"01"_s << u"removed"_s << u"数据下载到DBF文件失败！"_s;
        // The user gets the same message as for a missing file; the difference lies in what must
        // remain on disk.
        QTest::newRow("the file held by another program") << u"01"_s << u"held"_s << u"数据下载到DBF文件失败！"_s;
    }

    void sendingStops()
    {
        QFETCH(QString, reader);
        QFETCH(QString, file);
        QFETCH(QString, message);
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters, seedExchange);
        QVERIFY(t.logIn({{u"D020"_s, test::AllRights}}));
        ProgramFolder folder;
        FakeTerminal::Installed terminal;
        const QString prepared = folder.path(u"cbdata/down/cbdata.dbf"_s);
        // Declared at this level so that the exclusive hold lasts through the click on cmd_send
        // and the final comparison.
        DbfTable other;
        if (file == u"removed")
            QVERIFY(QFile::remove(prepared));
        else if (file == u"held")
            QVERIFY(other.open(prepared, DbfTable::Mode::Exclusive));
        // Taken after the file has been removed or locked, so it describes exactly what the window
        // finds.
        const QByteArray before = bytesOf(prepared);
        auto w = t.open<Tdbcboutfrm>(u"Tdbcboutfrm"_s);
        QCOMPARE(w->cb_port->currentText(), u"COM1"_s);
        QCOMPARE(w->cb_baud->currentText(), u"38400"_s);
        QVERIFY(!w->cmd_send->isEnabled());
        w->cmd_run->click();
        // Building the task needs neither a reader nor the prepared file; both are checked when
        // sending.
        QVERIFY(w->cmd_send->isEnabled());
        // An empty name leaves the box untouched, which is the state of a user who has chosen
        // nobody.
        if (!reader.isEmpty())
            w->cby->setKeyValue(reader);
        test::MessageRecorder messages;
        w->cmd_send->click();
        QCOMPARE(messages.texts(), QStringList{message});
        // Each of these stops comes before the transfer, so the terminal must not have been called
        // at all.
        QCOMPARE(terminal.state->calls.size(), 0);
        QCOMPARE(bytesOf(prepared), before);
    }

    void sendingFillsThePreparedFileWithTheNewTaskOnly()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters, seedExchange);
        QVERIFY(t.logIn({{u"D020"_s, test::AllRights}}));
        ProgramFolder folder;
        FakeTerminal::Installed terminal;
        const QString prepared = folder.path(u"cbdata/down/cbdata.dbf"_s);
        {
            // An earlier task still in the file.
            DbfTable old;
            // The inner block ends this table's life before the window opens the same file for
            // writing.
            QVERIFY(old.open(prepared, DbfTable::Mode::Write));
            for (const QString &code : {u"00000077"_s, u"00000078"_s, u"00000079"_s})
                QVERIFY(old.append({{u"BH"_s, code}}) >= 0);
        }
        auto w = t.open<Tdbcboutfrm>(u"Tdbcboutfrm"_s);
        w->cmd_run->click();
        // The window counts the six customers of the task, the one with the long number included.
        QCOMPARE(w->zhs->text(), u"6"_s);
        w->cby->setKeyValue(u"01"_s);
        // A port other than the preset COM1, so that the call below proves the choice is passed
        // on.
        w->cb_port->setCurrentText(u"COM2"_s);
        test::MessageRecorder messages;
        w->cmd_send->click();
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
        QCOMPARE(terminal.state->calls.size(), 1);
        const TransferCall call = terminal.state->calls.first();
        QCOMPARE(call.direction, TransferDirection::Send);
        QCOMPARE(call.localPath, largeMeterTaskPath());
        // Ports are numbered from 0 in the call: COM2 is 1.
        QCOMPARE(call.port, 1);
        QCOMPARE(call.baud, 38400);

        DbfTable file;
        QVERIFY(file.open(prepared));
        // Packed: the old records are gone from the file, not only marked.
        QCOMPARE(file.recordCount(), 6);
        QStringList numbers;
        // Reads the visible records, those not marked as deleted. Together with the total of 6
        // above, this shows that no marked record is left.
        for (int r : file.visibleRecords())
            numbers << file.value(r, u"BH"_s).toString();
        // The number field holds eight characters, so 1234567890 arrives as 12345678. That number
        // no longer names a customer when it comes back, which the upload tests meet as a refusal.
        QCOMPARE(numbers, (QStringList{u"00000001"_s, u"00000002"_s, u"00000003"_s, u"00000009"_s, u"0000AB12"_s,
                                       u"12345678"_s}));
        // Twenty-six bytes would split the first two-byte character: it stays out whole.
        QCOMPARE(file.value(5, u"HM"_s).toString(), QString(25, u'a'));
        // The register's latest reading, 100, becomes the previous one on the terminal, and the
        // current one starts at 0.
        QCOMPARE(file.value(0, u"SYXZDS"_s).toLongLong(), 100);
        QCOMPARE(file.value(0, u"BYXZDS"_s).toLongLong(), 0);
        QCOMPARE(file.value(0, u"SYXD"_s).toLongLong(), 20);
        QCOMPARE(file.value(0, u"KDJXZ"_s).toLongLong(), 9999);
        QCOMPARE(file.value(0, u"CBYDH"_s).toString(), u"01"_s);
        // The task record has no CNYS, and the file must show that as null rather than 0.
        QVERIFY(file.value(0, u"CNYS"_s).isNull());
        QCOMPARE(file.value(2, u"POST_FLAG"_s).toString(), u"4"_s);
    }

    void printing()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters, seedExchange);
        QVERIFY(t.logIn({{u"D020"_s, test::AllRights}}));
        ProgramFolder folder;
        auto w = t.open<Tdbcboutfrm>(u"Tdbcboutfrm"_s);
        // Before a task has been built there is nothing to print, and the report refuses to be
        // prepared.
        QVERIFY(!w->prepareReport());
        w->cmd_run->click();
        QVERIFY(w->prepareReport());
        // Collects the drawn text instead of painting it, so the page can be searched without a
        // printer.
        RecordingCanvas canvas;
        QVERIFY(w->report().render(canvas));
        const QString page = canvas.textStrings().join(u'|');
        // The report prints the ten-character number in full: it is made from the task and not
        // from the file, where the number is cut.
        for (const QString &code : {u"00000001"_s, u"0000AB12"_s, u"1234567890"_s})
            QVERIFY2(page.contains(code), qPrintable(page));
    }

    void uploading()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters, seedExchange);
        QVERIFY(t.logIn({{u"D030"_s, test::AllRights}}));
        Database &db = *t.db();
        // A last volume of 30 lets the meter change's 40 through (below 1.5 times it).
        QVERIFY(db.exec(u"UPDATE jmda_db SET sysl = 30 WHERE code = '00000001'"_s));
        ProgramFolder folder;
        const QDate day(2013, 2, 14);
        // Six records with different fates: a meter change, a reading below its minimum, one
        // without a date, an unknown number, an unread one and one whose reading is stopped.
        QVERIFY(writeFetched(folder.terminalTable(),
                             {fetched(u"00000001"_s, u"2"_s, 990, 30, day),
                              fetched(u"00000002"_s, u"1"_s, 500, 510, day, 25),
                              fetched(u"0000AB12"_s, u"1"_s, 50, 60, QVariant()),
                              fetched(u"12345678"_s, u"1"_s, 7, 9, day),
                              fetched(u"00000009"_s, QVariant(), 0, 0, QVariant()),
                              fetched(u"00000003"_s, u"4"_s, 7, 9, day)}));
        // Kept to prove later that showing the records changes nothing in the fetched table.
        const QByteArray sent = bytesOf(folder.terminalTable());
        auto w = t.open<Tdbcbinfrm>(u"Tdbcbinfrm"_s);
        QCOMPARE(w->cb_baud->currentText(), u"38400"_s);
        QVERIFY(!w->cmd_send->isEnabled());
        test::MessageRecorder messages;
        w->cmd_run->click();
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
        QVERIFY(w->cmd_send->isEnabled());
        DataSet *shown = w->Tcb;
        // The grid holds all six records, including the two that will not be staged.
        QCOMPARE(shown->recordCount(), 6);
        // 1000 - 990 + 30 = 40, worked out past the roll-over.
        QCOMPARE(shown->valueAt(0, u"SYXD"_s).toLongLong(), 40);
        QCOMPARE(shown->valueAt(0, u"BJ"_s).toString(), u"换表"_s);
        // 510 - 500 = 10, raised to the minimum of 25 for display; the recording below still takes
        // 10.
        QCOMPARE(shown->valueAt(1, u"SYXD"_s).toLongLong(), 25);
        QCOMPARE(shown->valueAt(4, u"BJ"_s).toString(), u"未抄"_s);
        // What is shown lives in memory only.
        QCOMPARE(bytesOf(fetchedTablePath()), sent);

        w->cmd_send->click();
        // 40 is below 1.5 times 30, which is 45, so the meter change goes in.
        QCOMPARE(readingsOn(db, day), (QStringList{u"00000001:40"_s, u"00000002:10"_s}));
        QCOMPARE(registerValue(db, u"00000001"_s, u"cbrq"_s), u"2013-02-14"_s);
        QCOMPARE(registerValue(db, u"00000001"_s, u"byxzds"_s), u"30"_s);
        // Success says nothing; the rows not recorded are listed in a window of their own.
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
        QVERIFY(w->refusedList);
        // The list names staged rows that were refused: one has no date, the other no archive
        // entry. 00000009 and 00000003 are missing from it because they were not staged in the
        // first place.
        QCOMPARE(listedCodes(w->refusedList), (QStringList{u"0000AB12"_s, u"12345678"_s}));
        // The button stays open, so the same file can be recorded again, as the next step does.
        QVERIFY(w->cmd_send->isEnabled());
        QCOMPARE(test::rowCount(db, u"cb_dbtmp"_s), 0);

        // The same file again records nothing.
        messages.clear();
        w->cmd_send->click();
        QCOMPARE(readingsOn(db, day), (QStringList{u"00000001:40"_s, u"00000002:10"_s}));
        QVERIFY(w->refusedList);
        // The two readings recorded before are now refused as days already read and join the
        // earlier two.
        QCOMPARE(listedCodes(w->refusedList), (QStringList{u"00000001"_s, u"00000002"_s, u"0000AB12"_s, u"12345678"_s}));
    }

    // A roll-over or meter change not below 1.5 times the register's last volume (00000001: 20) is not
    // recorded: the window lists it for manual entry; an ordinary reading goes in beside it.
    void aRollOverBeyondTheBoundIsListed()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters, seedExchange);
        QVERIFY(t.logIn({{u"D030"_s, test::AllRights}}));
        Database &db = *t.db();
        ProgramFolder folder;
        const QDate day(2013, 2, 14);
        // The change again comes to 1000 - 990 + 30 = 40, but this time the register's 20 is left
        // alone, so the bound is 30.
        QVERIFY(writeFetched(folder.terminalTable(), {fetched(u"00000001"_s, u"2"_s, 990, 30, day),
                                                      fetched(u"00000002"_s, u"1"_s, 500, 510, day)}));
        auto w = t.open<Tdbcbinfrm>(u"Tdbcbinfrm"_s);
        test::MessageRecorder messages;
        w->cmd_run->click();
        w->cmd_send->click();
        QCOMPARE(readingsOn(db, day), QStringList{u"00000002:10"_s});
        // The register still stands at its old reading; a refused row must not move it.
        QCOMPARE(registerValue(db, u"00000001"_s, u"byxzds"_s), u"100"_s);
        QVERIFY(messages.texts().isEmpty());
        QVERIFY(w->refusedList);
        QCOMPARE(w->refusedList->rows->recordCount(), 1);
        QCOMPARE(w->refusedList->rows->valueAt(0, u"code"_s).toString(), u"00000001"_s);
        QCOMPARE(w->refusedList->rows->valueAt(0, u"reason"_s).toString(), u"换表，请核实后手工录入"_s);
        // The refused reading does not wait in the staging table. The list is where the user finds
        // it for manual entry.
        QCOMPARE(test::rowCount(db, u"cb_dbtmp"_s), 0);
    }

    void aFetchThatFailsKeepsUploadClosed()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters, seedExchange);
        QVERIFY(t.logIn({{u"D030"_s, test::AllRights}}));
        ProgramFolder folder;
        auto w = t.open<Tdbcbinfrm>(u"Tdbcbinfrm"_s);
        test::MessageRecorder messages;
        // Nothing on the terminal.
        w->cmd_run->click();
        // The number of messages is checked but not the text, which the next case does for its own
        // message.
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY(!w->cmd_send->isEnabled());
        // Something that is no table.
        QFile junk(folder.terminalTable());
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // The fetch can copy this file, so the failure comes from reading it as a table.
        junk.write("not a table");
        junk.close();
        // Drops the message of the first attempt, so the list compared below belongs to the second
        // alone.
        messages.clear();
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList{u"读抄表数据失败！"_s});
        QVERIFY(!w->cmd_send->isEnabled());
    }

    // The whole way: the task sent to the folder terminal, read there by a simulated reader, fetched
    // and recorded; recording the same file again changes nothing.
    void theWholeCycleThroughTheFolderTerminal()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters, seedExchange);
        QVERIFY(t.logIn({{u"D020"_s, test::AllRights}, {u"D030"_s, test::AllRights}}));
        Database &db = *t.db();
        // Every register row of the task names its customer in full.
        QVERIFY(db.exec(u"DELETE FROM jmda_db WHERE code = :c"_s, {{u"c"_s, kLongCode}}));
        ProgramFolder folder;
        auto out = t.open<Tdbcboutfrm>(u"Tdbcboutfrm"_s);
        out->cmd_run->click();
        out->cby->setKeyValue(u"01"_s);
        test::MessageRecorder messages;
        out->cmd_send->click();
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));

        const QDate day(2013, 2, 14);
        handheldsim::Options options;
        // A fixed seed makes the simulated reader act the same way on each run.
        options.seed = 3;
        options.readingDate = day;
        options.largeMeters = true;
        // The simulated reader works on the very table that was just sent; the upload window then
        // fetches it from the same place.
        const handheldsim::Outcome read = handheldsim::readTask(folder.terminalTable(), options);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        // Ordinary readings and meter changes are both recorded; records the reader left unread
        // are not part of the sum.
        const int readings = read.read + read.meterChanged;
        // Without this check a reader that read nothing would let the comparisons below pass with
        // zero on both sides.
        QVERIFY(readings > 0);

        auto in = t.open<Tdbcbinfrm>(u"Tdbcbinfrm"_s);
        in->cmd_run->click();
        in->cmd_send->click();
        // The recorder has been running since the sending, so this covers both windows.
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
        const QStringList recorded = readingsOn(db, day);
        QCOMPARE(recorded.size(), readings);
        // Each recorded reading must also have moved its register row to the new day, so both
        // counts agree.
        QCOMPARE(test::count(db, u"SELECT COUNT(*) FROM jmda_db WHERE cbrq >= :d"_s,
                             {{u"d"_s, QDateTime(day, QTime(0, 0))}}),
                 readings);

        // No window is opened when there is nothing to list.
        QVERIFY(!in->refusedList);

        // Again, every reading is refused as read, and listed.
        in->cmd_send->click();
        QCOMPARE(readingsOn(db, day), recorded);
        QVERIFY(in->refusedList);
        // The list holds just the readings: the unread records are not staged on the second run
        // either.
        QCOMPARE(in->refusedList->rows->recordCount(), readings);
    }
};

// The widgets under test need a QApplication, which this macro creates before it runs the class.
QTEST_MAIN(TestLargeExchangeWindows)
#include "test_largeexchange_windows.moc"
