// 抄表任务下载到抄表机: building a task of ticked books or of numbers, its counters and categories, printing
// it, and sending every task row through the exchange table to the terminal.

#include "reading/handheld/handheldoffice.h"

#include "core/forms/formwidgets.h"
#include "platform/data/database.h"
#include "platform/dbase/dbftable.h"
#include "platform/outside/faketerminal.h"
#include "platform/report/reportcanvas.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "reading/handheld/rules/exchange_rules.h"
#include "reading/handheld/taskdownload.h"
#include "support/messagerecorder.h"
#include "support/testclock.h"
#include "support/testpaths.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace tapbill::handheldtest;
using namespace Qt::StringLiterals;

namespace {

// The program folder of a test: the templates and the report as an installation has them, and the
// folder terminal's COM1.
struct ProgramFolder
{
    // Deleted from disk together with this object, so a test keeps its ProgramFolder alive for as
    // long as its window may read or write there.
    QTemporaryDir dir;
    // The folders are made first because QFile::copy does not create the folders of its target.
    // The program folder is a static setting, so two of these must not be alive at once.
    ProgramFolder()
    {
        const QString data = tapbill::test::sourceDataDir();
        QDir().mkpath(dir.filePath(u"cbdata/down"_s));
        QDir().mkpath(dir.filePath(u"reports"_s));
        QDir().mkpath(dir.filePath(u"handheld/COM1"_s));
        QFile::copy(data + u"/cbdata/cbtmp.dbf"_s, dir.filePath(u"cbdata/cbtmp.dbf"_s));
        QFile::copy(data + u"/reports/cbmx.apt"_s, dir.filePath(u"reports/cbmx.apt"_s));
        Database::setProgramFolder(dir.path());
    }
    // The setting is cleared before the member dir removes the folder, so it does not point at a
    // deleted path. Tests declare the window after this object, and it is therefore destroyed
    // earlier.
    ~ProgramFolder() { Database::setProgramFolder({}); }
    QString path(const QString &relative) const { return dir.filePath(relative); }
};

// Ticks books through the data set instead of the grid: find the row, edit, set sele, post.
// Callers do this before they choose a reader, while the list still shows the books of every
// reader. A failing QVERIFY leaves only this function; the calling test is marked as failed but
// runs on.
void tick(Tcboutfrm *w, const QStringList &books)
{
    DataSet *b = w->cbch;
    for (const QString &book : books) {
        QVERIFY(b->locate(u"bh"_s, book));
        QVERIFY(b->edit());
        QVERIFY(b->setValue(u"sele"_s, 1));
        QVERIFY(b->post());
    }
}

// Switches to number mode first, because the two number boxes are disabled while the window is in
// book mode.
void byNumbers(Tcboutfrm *w, const QString &from, const QString &to)
{
    w->RD_code->click();
    w->code1->setText(from);
    w->code2->setText(to);
}

// Reads the customer numbers back from an exchange table in file order. If the table cannot be
// opened, the list holds one entry with the error text, so a failed comparison prints the reason.
QStringList visibleNumbers(const QString &path)
{
    DbfTable t;
    if (!t.open(path))
        return {u"<"_s + t.errorText() + u">"_s};
    QStringList numbers;
    for (int r : t.visibleRecords())
        numbers << t.value(r, u"BH"_s).toString();
    return numbers;
}

} // namespace

// Apart from what a test is about, the steps are the same: open a seeded office, log in with the
// right D020, fix the clock, open the window, fill it in, then build with cmd_run and perhaps send
// with cmd_send. Sending needs a ProgramFolder for the template and the written file.
class TestTaskDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { test::addDialects(); }
    void initTestCase() { registerOnce(); }

    void opening()
    {
        TAPBILL_OPEN_OFFICE(t, seedHandheldOffice);
        QVERIFY(t.logIn({{u"D020"_s, test::AllRights}}));
        // Fixed before the window opens, because the window takes its year and month from the
        // clock at that moment.
        test::FixedClock clock(QDate(2013, 2, 10));
        auto w = t.open<Tcboutfrm>(u"Tcboutfrm"_s);
        QCOMPARE(w->cyear->value(), 2013);
        QCOMPARE(w->cmonth->currentText(), u"02"_s);
        QCOMPARE(w->cb_baud->currentText(), u"57600"_s);
        QCOMPARE(w->cb_port->currentText(), u"COM1"_s);
        // There is nothing to send before a build has succeeded.
        QVERIFY(!w->cmd_send->isEnabled());
        // With no reader chosen the list shows the books of all readers, three in this office.
        QVERIFY(w->cby->keyValue().isNull());
        QCOMPARE(w->cbch->recordCount(), 3);
        // The reader's books only.
        w->cby->setKeyValue(u"02"_s);
        QCOMPARE(w->cbch->recordCount(), 1);
        // Leaving the first book box takes that book's reader.
        w->cbch1->setKeyValue(u"0101"_s);
        // Setting the key from code does not move the focus, so the exit handler is called
        // directly. It changes the reader from 02 to 01, and the list grows from one book to two.
        w->cbch1Exit();
        QCOMPARE(w->cby->keyValue().toString(), u"01"_s);
        QCOMPARE(w->cbch->recordCount(), 2);
        // 全选 ticks what the reader shows; 取销 drops every tick.
        w->SpeedButton6->click();
        // Each tick is 0 or 1, so the sum reaches 2 only if both rows are ticked.
        QCOMPARE(w->cbch->valueAt(0, u"sele"_s).toInt() + w->cbch->valueAt(1, u"sele"_s).toInt(), 2);
        w->cmd_undo->click();
        QCOMPARE(w->cbch->valueAt(0, u"sele"_s).toInt() + w->cbch->valueAt(1, u"sele"_s).toInt(), 0);
        // A click on the tick ticks the book.
        QAbstractItemModel *model = w->DBGridEh2->model();
        // Row 1, column 0 is the tick cell of the second book, which 取销 has just cleared.
        // visualRect gives viewport coordinates, hence the click on the viewport.
        const QRect cell = w->DBGridEh2->visualRect(model->index(1, 0));
        QTest::mouseClick(w->DBGridEh2->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(w->cbch->valueAt(1, u"sele"_s).toInt(), 1);
        // The mode decides which range may be typed.
        QVERIFY(w->cbch1->isEnabled() && !w->code1->isEnabled());
        w->RD_code->click();
        QVERIFY(!w->cbch1->isEnabled() && w->code1->isEnabled());
    }

    // An empty message stands for a build that succeeds. A refused build shows its message and
    // leaves the four counters blank.
    void building_data()
    {
        QTest::addColumn<bool>("books");
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("counters"); // 总户数, 应抄户, 停抄户, 停表户
        // The three states add up to the total: 1 + 3 + 2 = 6.
        QTest::newRow("two ticked books") << true << QStringList{u"0101"_s, u"0102"_s} << QString() << QString()
                                          << u"01"_s << QString()
                                          << QStringList{u"6"_s, u"1"_s, u"3"_s, u"2"_s};
        // The range spans ten numbers but counts eight customers, 2 + 4 + 2, since the closed
        // 00000007 and 00000008 are not part of the task.
        QTest::newRow("numbers without ticks") << false << QStringList{} << u"00000001"_s << u"00000010"_s << u"01"_s
                                               << QString() << QStringList{u"8"_s, u"2"_s, u"4"_s, u"2"_s};
        // A reader is given, so the message can only be about the ticks.
        QTest::newRow("books without ticks") << true << QStringList{} << QString() << QString() << u"01"_s
                                             << u"请选择抄表册号！"_s << QStringList{u""_s, u""_s, u""_s, u""_s};
        // One filled end is not enough; both numbers are required.
        QTest::newRow("numbers without an end") << false << QStringList{} << u"00000001"_s << QString() << u"01"_s
                                                << u"请输入用户编号！"_s << QStringList{u""_s, u""_s, u""_s, u""_s};
        QTest::newRow("no reader") << true << QStringList{u"0101"_s} << QString() << QString() << QString()
                                   << u"请选择抄表员！"_s << QStringList{u""_s, u""_s, u""_s, u""_s};
    }
    void building()
    {
        QFETCH(bool, books);
        QFETCH(QStringList, ticked);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, reader);
        QFETCH(QString, message);
        QFETCH(QStringList, counters);
        TAPBILL_OPEN_OFFICE(t, seedHandheldOffice);
        QVERIFY(t.logIn({{u"D020"_s, test::AllRights}}));
        test::FixedClock clock(QDate(2013, 2, 10));
        auto w = t.open<Tcboutfrm>(u"Tcboutfrm"_s);
        // Done before the reader is set, as choosing one narrows the list in which tick() looks
        // for the books.
        tick(w.get(), ticked);
        if (!books)
            byNumbers(w.get(), from, to);
        if (!reader.isEmpty())
            w->cby->setKeyValue(reader);
        // Has to exist before the click, or the message of the build would not be recorded.
        test::MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.last(), message);
        QCOMPARE((QStringList{w->zhs->text(), w->ych->text(), w->tch->text(), w->tbh->text()}), counters);
        QCOMPARE(w->cmd_send->isEnabled(), message.isEmpty());
        // The ticks went into this workstation's selection either way.
        QCOMPARE(test::count(*t.db(), u"SELECT COUNT(*) FROM cbsele"_s), int(ticked.size()));
    }

    // The category narrows what is shown, never what is counted or sent.
    void theCategoryOnlyNarrowsTheView()
    {
        TAPBILL_OPEN_OFFICE(t, seedHandheldOffice);
        QVERIFY(t.logIn({{u"D020"_s, test::AllRights}}));
        test::FixedClock clock(QDate(2013, 2, 10));
        ProgramFolder folder;
        // While this object lives, sends end up in its state, where the test can read each call.
        // Tests without it send to the folder terminal.
        FakeTerminal::Installed terminal;
        auto w = t.open<Tcboutfrm>(u"Tcboutfrm"_s);
        byNumbers(w.get(), u"00000001"_s, u"00000010"_s);
        w->cby->setKeyValue(u"01"_s);
        w->cmd_run->click();
        // The entries of lb follow the order of the counters: index 2 is 停抄户 with four customers,
        // index 3 is 停表户 with two.
        w->lb->setCurrentIndex(2); // 停抄户
        w->lbClick();
        QCOMPARE(w->Tjmda->recordCount(), 4);
        // Built again with 停抄户 still chosen: the total must stay 8 and not drop to the 4 rows on
        // view.
        w->cmd_run->click();
        QCOMPARE(w->zhs->text(), u"8"_s);
        w->lb->setCurrentIndex(3); // 停表户
        w->lbClick();
        QCOMPARE(w->Tjmda->recordCount(), 2);
        test::MessageRecorder messages;
        // Sent while the grid shows only two rows; the file must hold all eight.
        w->cmd_send->click();
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
        QCOMPARE(visibleNumbers(ordinaryTaskPath()).size(), 8);
        QCOMPARE(terminal.state->calls.size(), 1);
        const TransferCall call = terminal.state->calls.first();
        QCOMPARE(int(call.direction), int(TransferDirection::Send));
        QCOMPARE(call.localPath, ordinaryTaskPath());
        QCOMPARE(call.terminalName, u"cbdata.dbf"_s);
        // Ports count from zero: COM1 is 0, and COM2 is 1 in terminalAnswers.
        QCOMPARE(call.port, 0);
        QCOMPARE(call.baud, 57600);
        QCOMPARE(w->StatusBar1->panelText(0), u"通信成功"_s);
        QVERIFY(w->cmd_send->isEnabled());
        // The view is still narrowed to 停表户, so sending has not reset the category.
        QCOMPARE(w->Tjmda->recordCount(), 2);
    }

    // What the terminal answers ends the send with its text; a rate that is no number never reaches it.
    void terminalAnswers_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("baud");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("calls");
        QTest::addColumn<int>("portIndex");
        QTest::addColumn<QString>("text");
        // -1 is the one failing answer here with a text of its own.
        QTest::newRow("time-out") << u"COM2"_s << u"9600"_s << -1 << 1 << 1 << u"通讯超时"_s;
        // 1 and -17 share the general text, so neither the sign nor the size of another non-zero
        // answer matters.
        QTest::newRow("unknown 1") << u"COM1"_s << u"57600"_s << 1 << 1 << 0 << u"下载抄表机数据失败"_s;
        QTest::newRow("unknown -17") << u"COM1"_s << u"57600"_s << -17 << 1 << 0 << u"下载抄表机数据失败"_s;
        // A port outside the expected ones is no error: the call goes to index 0 and succeeds.
        QTest::newRow("COM5 goes to the first port") << u"COM5"_s << u"38400"_s << 0 << 1 << 0 << u"通信成功"_s;
        // The answer would be 0, a success, but with no call made it is not used. The text comes
        // from the check of the rate.
        QTest::newRow("rate that is no number") << u"COM1"_s << u"fast"_s << 0 << 0 << 0 << u"非法波特率"_s;
    }
    void terminalAnswers()
    {
        QFETCH(QString, port);
        QFETCH(QString, baud);
        QFETCH(int, answer);
        QFETCH(int, calls);
        QFETCH(int, portIndex);
        QFETCH(QString, text);
        TAPBILL_OPEN_OFFICE(t, seedHandheldOffice);
        QVERIFY(t.logIn({{u"D020"_s, test::AllRights}}));
        test::FixedClock clock(QDate(2013, 2, 10));
        ProgramFolder folder;
        FakeTerminal::Installed terminal;
        terminal.state->answer = answer;
        auto w = t.open<Tcboutfrm>(u"Tcboutfrm"_s);
        byNumbers(w.get(), u"00000001"_s, u"00000003"_s);
        w->cby->setKeyValue(u"01"_s);
        w->cmd_run->click();
        w->cb_port->setCurrentText(port);
        // "fast" gets through only if the box is editable; on any other QComboBox setCurrentText
        // ignores a text that is not in the list.
        w->cb_baud->setCurrentText(baud);
        test::MessageRecorder messages;
        w->cmd_send->click();
        QCOMPARE(terminal.state->calls.size(), calls);
        // first() must not be called on an empty list, which is what the row with the bad rate
        // leaves.
        if (calls)
            QCOMPARE(terminal.state->calls.first().port, portIndex);
        QCOMPARE(w->StatusBar1->panelText(0), text);
        // Success is reported in the status bar alone, while a failure also raises a message.
        // Testing calls as well as answer makes the bad rate count as a failure although its
        // answer is 0.
        QCOMPARE(messages.last(), answer == 0 && calls ? QString() : text);
        // Stays enabled after a failure too, so the user can try again without a new build.
        QVERIFY(w->cmd_send->isEnabled());
    }

    void aMissingTemplateStopsBeforeAnythingIsWritten()
    {
        TAPBILL_OPEN_OFFICE(t, seedHandheldOffice);
        QVERIFY(t.logIn({{u"D020"_s, test::AllRights}}));
        test::FixedClock clock(QDate(2013, 2, 10));
        ProgramFolder folder;
        FakeTerminal::Installed terminal;
        // The removal is checked, because with the template still there the test would prove
        // nothing. Opening the window and building work without it; only sending needs it.
        QVERIFY(QFile::remove(folder.path(u"cbdata/cbtmp.dbf"_s)));
        auto w = t.open<Tcboutfrm>(u"Tcboutfrm"_s);
        byNumbers(w.get(), u"00000001"_s, u"00000003"_s);
        w->cby->setKeyValue(u"01"_s);
        w->cmd_run->click();
        test::MessageRecorder messages;
        w->cmd_send->click();
        QCOMPARE(messages.last(), u"抄表机所需的抄表文件不存在！！"_s);
        // Neither a file nor a call: the template is looked for before the first step that leaves
        // a trace.
        QVERIFY(!QFile::exists(ordinaryTaskPath()));
        QCOMPARE(terminal.state->calls.size(), 0);
    }

    void printing()
    {
        TAPBILL_OPEN_OFFICE(t, seedHandheldOffice);
        QVERIFY(t.logIn({{u"D020"_s, test::AllRights}}));
        test::FixedClock clock(QDate(2013, 2, 10));
        ProgramFolder folder;
        auto w = t.open<Tcboutfrm>(u"Tcboutfrm"_s);
        // Nothing to print before a build.
        QVERIFY(!w->prepareReport());
        tick(w.get(), {u"0101"_s});
        w->cbch1->setKeyValue(u"0101"_s);
        w->cby->setKeyValue(u"01"_s);
        w->cmd_run->click();
        QVERIFY(w->prepareReport());
        // Collects the drawn texts. Joining them into one string lets the checks search the whole
        // page without knowing where each text sits.
        RecordingCanvas canvas;
        QVERIFY(w->report().render(canvas));
        const QString page = canvas.textStrings().join(u'|');
        // The month on the page comes from the fixed clock, by way of the year and month boxes.
        QVERIFY2(page.contains(u"2013年02月"_s) && page.contains(u"0101"_s), qPrintable(page));
        for (const QString &code : {u"00000001"_s, u"00000002"_s, u"00000003"_s})
            QVERIFY2(page.contains(code), qPrintable(code));
    }

    // The whole way: a task of two books built, sent to the folder terminal, and read back there.
    void buildAndSendToTheFolderTerminal()
    {
        TAPBILL_OPEN_OFFICE(t, seedHandheldOffice);
        QVERIFY(t.logIn({{u"D020"_s, test::AllRights}}));
        test::FixedClock clock(QDate(2013, 2, 10));
        ProgramFolder folder;
        auto w = t.open<Tcboutfrm>(u"Tcboutfrm"_s);
        byNumbers(w.get(), u"00000001"_s, u"00000010"_s);
        // Chooses sorting by customer number, which the expected list below depends on.
        w->RDB_code->click();
        // Reader 02 has a single book, yet the whole range is expected: the reader does not filter
        // the customers of a task.
        w->cby->setKeyValue(u"02"_s);
        w->cmd_run->click();
        test::MessageRecorder messages;
        w->cmd_send->click();
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
        const QString received = folder.path(u"handheld/COM1/cbdata.dbf"_s);
        QCOMPARE(visibleNumbers(received),
                 (QStringList{u"00000001"_s, u"00000002"_s, u"00000003"_s, u"00000004"_s, u"00000005"_s,
                              u"00000006"_s, u"00000009"_s, u"00000010"_s}));
        DbfTable file;
        QVERIFY(file.open(received));
        // Chinese text in the table is stored in code page 936, and the comparisons of names below
        // depend on it being read back that way.
        QCOMPARE(file.codePage(), 936);
        // visibleRecords() gives record numbers for value(), so a position in the task must first
        // be looked up in that list.
        const int first = file.visibleRecords().first();
        QCOMPARE(file.value(first, u"HM"_s).toString(), u"用户01"_s);
        QCOMPARE(file.value(first, u"SYXZDS"_s).toLongLong(), 1200);
        // The procedure returns 1200 as byxzds for this customer, but the exchange table carries
        // 0; only SYXZDS takes the old reading along.
        QCOMPARE(file.value(first, u"BYXZDS"_s).toLongLong(), 0);
        QCOMPARE(file.value(first, u"SYXD"_s).toLongLong(), 20);
        QCOMPARE(file.value(first, u"KDJXZ"_s).toLongLong(), 9999);
        QCOMPARE(file.value(first, u"PRICE"_s).toDouble(), 2.35);
        QCOMPARE(file.value(first, u"PWDJ"_s).toDouble(), 0.8);
        QCOMPARE(file.value(first, u"CNYS"_s).toLongLong(), 2);
        QCOMPARE(file.value(first, u"CBYDH"_s).toString(), u"02"_s);
        // The space the procedure returns comes back from the table as an invalid QVariant, not as
        // an empty string.
        QCOMPARE(file.value(first, u"POST_FLAG"_s), QVariant()); // blank: to be read
        // The text is cut to fit: of the six characters the first five remain, 居民生活用, which is ten
        // bytes in code page 936.
        QCOMPARE(file.value(first, u"YHLB"_s).toString(), u"居民生活用水"_s.left(5));
        QVERIFY(file.value(first, u"RQ"_s).isNull());
        // Index 6 is the seventh row, customer 00000009, because 00000007 and 00000008 are not in
        // the task.
        const int ninth = file.visibleRecords().at(6);
        // The long name must arrive whole, whereas the note in BJ keeps only its first five
        // characters.
        QCOMPARE(file.value(ninth, u"HM"_s).toString(), kLongName);
        QCOMPARE(file.value(ninth, u"BJ"_s).toString(), kLongNote.left(5));
        QCOMPARE(file.value(file.visibleRecords().at(1), u"POST_FLAG"_s).toString(), u"3"_s);
    }
};

// Q_OBJECT is used in a source file here, so the moc output has to be included after the class
// definition.
QTEST_MAIN(TestTaskDownload)
#include "test_taskdownload.moc"
