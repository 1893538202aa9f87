// The payment-notice windows and the reading-book prints driven as the operator drives them, with the
// printer and the preview replaced by recorders.

#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/dataset.h"
#include "platform/report/printhook.h"
#include "platform/report/report.h"
#include "platform/report/reportcanvas.h"
#include "platform/report/reportpreview.h"
#include "platform/widgets/dbeditors.h"
#include "reading/notices/bookprints.h"
#include "reading/notices/noticewindows.h"
#include "reading/reading_windows.h"
#include "reading/schema_reading.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/officefixture.h"

#include "noticeoffice.h"
#include "support/testpaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace tapbill::noticetest;
using namespace Qt::StringLiterals;

namespace {

// What one print job or preview showed.
struct Job
{
    QString kind;          // "preview", "print", "design"
    QStringList codes;     // the rows it printed
    QString unit;          // 册号 (notices: 用户编号)
    QList<qint64> counts;  // the master meter's five counts
};
// Filled by the print hooks and read by the tests after the click. init() empties it before each
// test and data row; bookWalk, which prints twice, also clears it in between.
QList<Job> g_jobs;

QString kindOf(const PrintJob &job)
{
    return job.preview ? u"preview"_s : u"print"_s;
}

// The printer of the notice windows: one job per notice, named by its customer.
bool recordNotice(const PrintJob &job)
{
    // The name is taken from the report's variables at the moment of the job, since the same
    // report is filled again for the next notice.
    g_jobs.append({kindOf(job), {}, job.report.variables().value(u"用户编号"_s).toString(), {}});
    return true;
}

// The printer and preview of the reading books: one job per book (master meter), with the meter's counts.
bool recordBook(const PrintJob &job)
{
    const ReportVariables &v = job.report.variables();
    Job recorded{kindOf(job), {}, v.value(u"册号"_s).toString(), {}};
    // The order of these names is the order of counts. A variable the report does not have adds
    // nothing, so a job without meter figures has an empty list and not five zeros.
    for (const char16_t *name : {u"总户数", u"报停户数", u"封表户数", u"拆表户数", u"无表户数"})
        if (v.contains(QString::fromUtf16(name)))
            recorded.counts << v.value(QString::fromUtf16(name)).toLongLong();
    g_jobs.append(recorded);
    return true;
}

// Reads the rows by number, in the order of the data set. A null or closed data set gives an empty
// list, so a window where nothing has been fetched can be asked too.
QStringList visibleCodes(DataSet *ds)
{
    QStringList codes;
    if (!ds || !ds->isActive())
        return codes;
    for (int row = 0; row < ds->recordCount(); ++row)
        codes << ds->valueAt(row, u"code"_s).toString();
    return codes;
}

// The same walk as visibleCodes, so rows held back by a filter are missing. Tests use it to see
// the single notice during a preview and the whole list afterwards.
QStringList allCodes(DataSet *ds)
{
    return visibleCodes(ds);
}

// Serves both notice windows, since Ttzdmxfrm can be passed as a Ttzdfrm. The fields are set
// before the click that starts the search. The date is the day the late fee is counted to and
// yields the amounts expected below, such as 138.85 for customer 1.
void searchMarch(Ttzdfrm *w)
{
    w->cyear->setValue(2012);
    w->cmonth->setCurrentText(u"03"_s);
    w->rq->setDate(QDate(2012, 6, 1));
    w->getda->click();
}

} // namespace

// Each test opens its own office with the seeded archive and bills, logs in with a right (C020 for
// the notices, C010 for the reading books), opens its window by name and works the controls. Print
// hooks and dialog answers stand in for printer and operator and have to be set up before the
// click that needs them.
class TestNoticeWindows : public QObject
{
    Q_OBJECT

    QString m_folder;

private slots:
    void initTestCase_data() { addDialects(); }
    void initTestCase()
    {
        registerReadingTables();
        registerReadingWindows();
        // The program folder is shared by the whole process: the old one is kept here, before it
        // is replaced, for cleanupTestCase to put back.
        m_folder = Database::programFolder();
        Database::setProgramFolder(tapbill::test::sourceDataDir());
    }
    void cleanupTestCase()
    {
        Database::setProgramFolder(m_folder);
    }
    // Qt Test calls this before each test function and each of its data rows, so jobs do not carry
    // over.
    void init() { g_jobs.clear(); }

    void opening()
    {
        TAPBILL_OPEN_OFFICE(t, seedArchive, seedBills);
        QVERIFY(t.logIn({{u"C020"_s, AllRights}}));
        auto w = t.open<Ttzdfrm>(u"Ttzdfrm"_s);
        QVERIFY(w.get());
        QCOMPARE(w->windowTitle(), u"打印通知单管理"_s);
        QVERIFY(!w->cmd_new->isVisible());
        QVERIFY(!w->cmd_edit->isVisible());
        QVERIFY(!w->cmd_delete->isVisible());
        QVERIFY(w->chk_ny->isChecked());
        QCOMPARE(w->cyear->value(), Clock::today().year());
        QCOMPARE(w->cmonth->currentText(), Clock::today().toString(u"MM"_s));
        QVERIFY(!w->chk_ny->isEnabled());
        QVERIFY(w->tzd1()->isActive());
        QVERIFY(w->tzd1()->isEmpty());
        QCOMPARE(w->report().loadedPath(), Report::templatePath(u"tzd.apt"_s));
        auto mx = t.open<Ttzdmxfrm>(u"Ttzdmxfrm"_s);
        QVERIFY(mx.get());
        // The two windows differ in the procedure they call: N_tzdmx gives a row per bill, N_tzd a
        // row per customer.
        QCOMPARE(mx->procedureName(), u"N_tzdmx"_s);
        QCOMPARE(w->procedureName(), u"N_tzd"_s);
    }

    // The customer numbers (filled to the code length as the search starts), the category and a typed
    // name as the procedure receives them.
    void arguments_data()
    {
        QTest::addColumn<QString>("code1");
        QTest::addColumn<QString>("code2");
        QTest::addColumn<bool>("untick");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("rows");
        // The 2 is filled to eight digits and then serves as the upper bound as well, which leaves
        // customer 2 alone.
        QTest::newRow("only the lower number: both bounds")
            << u"2"_s << QString() << false << QString() << u"00000002"_s << u"00000002"_s << QString() << 1;
        QTest::newRow("only the upper number: no lower bound")
            << QString() << u"00000002"_s << false << QString() << QString() << u"00000002"_s << QString() << 2;
        // The customers and their bills are all seeded with yslb '1', so the category passed
        // excludes none of the three who owe.
        QTest::newRow("a category chosen, its tick cleared: still passed")
            << QString() << QString() << true << QString() << QString() << QString() << u"1"_s << 3;
        QTest::newRow("a quote in the name") << QString() << QString() << false << u"O'Brien"_s << QString()
                                             << QString() << QString() << 0;
    }
    void arguments()
    {
        QFETCH(QString, code1);
        QFETCH(QString, code2);
        QFETCH(bool, untick);
        QFETCH(QString, name);
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        QFETCH(QString, category);
        QFETCH(int, rows);
        // The extra step sets codelen to 8, the length to which 2 becomes 00000002.
        TAPBILL_OPEN_OFFICE(t, seedArchive, seedBills,
                            [](Database &db) { return db.exec(u"UPDATE syscs SET codelen = 8, Lauto = 1"_s); });
        QVERIFY(t.logIn({{u"C020"_s, AllRights}}));
        auto w = t.open<Ttzdfrm>(u"Ttzdfrm"_s);
        w->code1->setText(code1);
        w->code2->setText(code2);
        w->hm->setText(name);
        // Ticked, a category chosen, then cleared: the box is disabled but keeps its key, and the
        // search still passes '1'.
        if (untick) {
            w->cxCheckBox1->setChecked(true);
            w->rate->setKeyValue(u"1"_s);
            w->cxCheckBox1->setChecked(false);
            QVERIFY(!w->rate->isEnabled());
        }
        w->cyear->setValue(2012);
        w->cmonth->setCurrentText(u"3"_s);
        MessageRecorder messages;
        w->getda->click();
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
        // Read after the click, because the search itself fills the customer numbers. Indexes 5,
        // 7, 8 and 10 are the name, the two bounds and the category, in the procedure's own order.
        const QVariantList args = w->noticeArguments();
        QCOMPARE(args.size(), 15);
        QCOMPARE(args.at(5).toString(), name);
        QCOMPARE(args.at(7).toString(), lower);
        QCOMPARE(args.at(8).toString(), upper);
        QCOMPARE(args.at(10).toString(), category);
        QCOMPARE(w->tzd1()->recordCount(), rows);
    }

    // Printing all: one job per notice of the last search in list order, the list whole afterwards;
    // nothing before a search or from an empty one.
    void printAll_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("per customer") << u"Ttzdfrm"_s << 2012 << 3
                                      << QStringList{u"00000002"_s, u"00000001"_s, u"00000003"_s};
        // Customer 1 owes three bills and customer 3 two, so their numbers repeat: six jobs
        // against three.
        QTest::newRow("per bill") << u"Ttzdmxfrm"_s << 2012 << 3
                                  << QStringList{u"00000002"_s, u"00000001"_s, u"00000001"_s, u"00000001"_s,
                                                 u"00000003"_s, u"00000003"_s};
        QTest::newRow("an empty list") << u"Ttzdfrm"_s << 2011 << 12 << QStringList();
    }
    void printAll()
    {
        QFETCH(QString, window);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QStringList, printed);
        TAPBILL_OPEN_OFFICE(t, seedArchive, seedBills);
        QVERIFY(t.logIn({{u"C020"_s, AllRights}}));
        auto w = t.open<Ttzdfrm>(window);
        QVERIFY(w.get());
        ScopedPrintHook printer(recordNotice);
        // Not searched yet: nothing to print.
        w->cmd_printer->click();
        QVERIFY(g_jobs.isEmpty());
        w->cyear->setValue(year);
        w->cmonth->setCurrentText(QString::number(month));
        w->rq->setDate(QDate(2012, 6, 1));
        w->getda->click();
        QCOMPARE(allCodes(w->tzd1()), printed);
        QCOMPARE(w->noticeIds().size(), printed.size());
        // Stands on the last row first: printing has to start from the top by itself, not from
        // where the operator left the list.
        w->tzd1()->last();
        w->cmd_printer->click();
        QStringList codes;
        for (const Job &j : std::as_const(g_jobs))
            codes << j.unit;
        QCOMPARE(codes, printed);
        // No filter may stay behind, or the operator would see a shortened list. The list ends on
        // its first row; recNo is 0 when it has none.
        QVERIFY(!w->tzd1()->isFiltered());
        QCOMPARE(allCodes(w->tzd1()), printed);
        QCOMPARE(w->tzd1()->recNo(), printed.isEmpty() ? 0 : 1);
        QVERIFY(w->cmd_printer->isEnabled());
        // Refresh reads the list again and keeps the ids of the search.
        const QStringList ids = w->noticeIds();
        w->cmd_refresh->click();
        QCOMPARE(w->noticeIds(), ids);
    }

    // The amount a customer owes is the same in both windows.
    void sameAmountDue()
    {
        TAPBILL_OPEN_OFFICE(t, seedArchive, seedBills);
        QVERIFY(t.logIn({{u"C020"_s, AllRights}}));
        auto perCustomer = t.open<Ttzdfrm>(u"Ttzdfrm"_s);
        auto perBill = t.open<Ttzdmxfrm>(u"Ttzdmxfrm"_s);
        searchMarch(perCustomer.get());
        searchMarch(perBill.get());
        // A customer's sum starts at zero when his first bill is met. For customer 1 the bills
        // give 35.52 + 48.25 + 55.08 = 138.85.
        QMap<QString, Money> due;
        DataSet *bills = perBill->tzd1();
        for (int row = 0; row < bills->recordCount(); ++row)
            due[bills->valueAt(row, u"code"_s).toString()] += Money::fromVariant(bills->valueAt(row, u"zje"_s));
        DataSet *notices = perCustomer->tzd1();
        // The counts are compared as well, because the loop below would not notice a customer
        // missing from the notices.
        QCOMPARE(notices->recordCount(), due.size());
        for (int row = 0; row < notices->recordCount(); ++row)
            QCOMPARE(Money::fromVariant(notices->valueAt(row, u"yjhj"_s)),
                     due.value(notices->valueAt(row, u"code"_s).toString()));
    }

    // The notice's variables come from the row it prints.
    void noticeVariables()
    {
        TAPBILL_OPEN_OFFICE(t, seedArchive, seedBills);
        QVERIFY(t.logIn({{u"C020"_s, AllRights}}));
        auto w = t.open<Ttzdfrm>(u"Ttzdfrm"_s);
        searchMarch(w.get());
        // SetNoticeVariables reads the row the list stands on, so the row has to be found first.
        QVERIFY(w->tzd1()->locate(u"code"_s, u"00000001"_s));
        QVERIFY(w->SetNoticeVariables());
        const ReportVariables &v = w->report().variables();
        // The number of variables is fixed; whoever adds or drops one has to change it here too.
        QCOMPARE(v.size(), 22);
        QCOMPARE(v.value(u"用户编号"_s).toString(), u"00000001"_s);
        QCOMPARE(v.value(u"所属月份"_s).toLongLong(), 3);
        QCOMPARE(v.value(u"本期水费"_s).value<Money>(), yuan("30"));
        // Holds qjje, the arrears with their late fees: 41 + 42.77.
        QCOMPARE(v.value(u"上月交费"_s).value<Money>(), yuan("83.77"));
        QCOMPARE(v.value(u"用水性质"_s).toString(), u"居民生活用水"_s);
        // The name behind the number '01' that the bills carry in cby.
        QCOMPARE(v.value(u"抄表员"_s).toString(), u"王抄表"_s);
        QCOMPARE(v.value(u"打印日期"_s).toString(), w->rq->text());
        QCOMPARE(v.value(u"制单人id"_s).toString(), u"T0001"_s);
    }

    // The preview shows the current notice alone, filled in, and the list stands on that row afterwards.
    void previewOne()
    {
        TAPBILL_OPEN_OFFICE(t, seedArchive, seedBills);
        QVERIFY(t.logIn({{u"C020"_s, AllRights}}));
        auto w = t.open<Ttzdfrm>(u"Ttzdfrm"_s);
        searchMarch(w.get());
        QVERIFY(w->tzd1()->locate(u"code"_s, u"00000001"_s));
        const int row = w->tzd1()->recNo();
        QStringList shown, drawn;
        // Runs while the preview dialog is open, so it has to exist before the action is
        // triggered. Inside it the list shows what the preview is limited to, and the report is
        // rendered to a canvas that collects its texts, so the test can look for the customer
        // number and the total due.
        ModalAnswer<ReportPreviewDialog> preview([&](ReportPreviewDialog *) {
            shown = allCodes(w->tzd1());
            RecordingCanvas canvas;
            QVERIFY(w->report().render(canvas));
            drawn = canvas.textStrings();
        });
        w->Mu_prev->trigger();
        QVERIFY(preview.came());
        QCOMPARE(shown, QStringList{u"00000001"_s});
        QVERIFY2(drawn.contains(u"00000001"_s), qPrintable(drawn.join(u'|')));
        QVERIFY(drawn.contains(u"138.85"_s));
        QCOMPARE(w->tzd1()->recNo(), row);
        QCOMPARE(allCodes(w->tzd1()).size(), 3);
    }

    // The book box lists the chosen area's books, in this window only.
    void booksOfTheArea()
    {
        TAPBILL_OPEN_OFFICE(t, seedArchive, seedBills);
        QVERIFY(t.logIn({{u"C020"_s, AllRights}}));
        auto w = t.open<Ttzdfrm>(u"Ttzdfrm"_s);
        w->qhbh->setKeyValue(u"02"_s);
        // Entering the box is what narrows its list, and the focus event has to be processed
        // before the list is read.
        w->cbch->setFocus();
        QApplication::processEvents();
        QCOMPARE(allCodes(nullptr), QStringList());
        DataSet *books = w->cbch->listDataSet();
        QCOMPARE(books->recordCount(), 1);
        QCOMPARE(books->value(u"bh"_s).toString(), u"0201"_s);
        // The list shared with other windows still has more than one book: the narrowing belongs
        // to this window's own list.
        QVERIFY(customerLists().cbch->recordCount() > 1);

        // No area chosen any more: entering the box lists every book again.
        w->qhbh->setKeyValue(QVariant());
        // Focus moves away first, because a box that already has it gets no new focus event.
        w->hm->setFocus();
        w->cbch->setFocus();
        QApplication::processEvents();
        QCOMPARE(w->cbch->listDataSet()->recordCount(), customerLists().cbch->recordCount());
    }

    // ---------------------------------------------------------------- reading books

    void bookWalk_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("books"); // 册号 of each preview
        QTest::addColumn<QStringList>("rows");  // the customers of each, "|"-joined
        QTest::newRow("the first alone") << u"0101"_s << QString() << QStringList{u"东一册"_s}
                                         << QStringList{u"00000002"_s};
        // The list shows 0101 0102 0103 0301 (area 01) then 0201 (area 02): 0301 lies outside the
        // range though it sorts inside it; 0201 lies inside it though it sorts after 0301.
        QTest::newRow("a range over two areas")
            << u"0101"_s << u"0201"_s << QStringList{u"东一册"_s, u"东二册"_s, u"东空册"_s, u"西一册"_s}
            << QStringList{u"00000002"_s, u"00000004|00000001|00000007"_s, QString(), u"00000003"_s};
    }
    void bookWalk()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QStringList, books);
        QFETCH(QStringList, rows);
        TAPBILL_OPEN_OFFICE(t, seedArchive, seedBills);
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        // Another window narrowed the shared book list to one area: this window prints the range anyway.
        DataSet *shared = customerLists().cbch;
        auto w = t.open<Tcbcprnfrm>(u"Tcbcprnfrm"_s);
        QVERIFY(w.get());
        QCOMPARE(w->windowTitle(), u"打印抄表册"_s);
        // The filter leaves only 0201 of area 02 in the shared list, while the range expects three
        // books of area 01 as well.
        shared->setFilter(u"parent = '02'"_s);
        shared->setFiltered(true);
        w->cyear->setValue(2012);
        w->cmonth->setCurrentText(u"3"_s);
        w->cbch1->setKeyValue(first);
        if (!last.isEmpty())
            w->cbch2->setKeyValue(last);
        // A hook of its own and not recordBook, because the customers of a job are the rows Tjmda
        // shows at that moment; once the walk is over the filter is gone.
        ScopedPrintHook printer([&](const PrintJob &job) {
            g_jobs.append({kindOf(job), visibleCodes(w->Tjmda()), job.report.variables().value(u"册号"_s).toString(), {}});
            return true;
        });
        w->cmd_run->click();
        QCOMPARE(w->cbch2->keyValue().toString(), last.isEmpty() ? first : last);
        for (QPushButton *command : {w->cmd_preview, w->cmd_print}) {
            // Both commands walk the same books; without clearing, the second would be compared
            // with the jobs of both.
            g_jobs.clear();
            command->click();
            QStringList names, codes;
            for (const Job &j : std::as_const(g_jobs)) {
                // In this window the print command also opens a preview.
                QCOMPARE(j.kind, u"preview"_s);
                names << j.unit;
                codes << j.codes.join(u'|');
            }
            // The book without customers is a job too, with no codes, so names and codes keep the
            // same length.
            QCOMPARE(names, books);
            QCOMPARE(codes, rows);
            QVERIFY(!w->Tjmda()->isFiltered());
        }
        QCOMPARE(w->report().loadedPath(), Report::templatePath(u"cbmx.apt"_s));
        // Other windows read this list too, so the filter is taken off again.
        shared->setFiltered(false);
    }

    void bookWithoutChoice()
    {
        TAPBILL_OPEN_OFFICE(t, seedArchive, seedBills);
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        auto w = t.open<Tcbcprnfrm>(u"Tcbcprnfrm"_s);
        ScopedPrintHook printer(recordBook);
        MessageRecorder messages;
        // Without a first book the operator gets this message and the data are not fetched.
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList{u"请选择起始抄表册号！"_s});
        // Not fetched: the print commands do nothing.
        w->cmd_preview->click();
        QVERIFY(g_jobs.isEmpty());
        // A first book that is not in the list prints nothing.
        w->cbch1->setKeyValue(u"0101"_s);
        // Fetched this time, so that the missing book alone is the reason why nothing prints.
        w->cmd_run->click();
        w->cbch1->setKeyValue(u"0999"_s);
        w->cmd_print->click();
        QVERIFY(g_jobs.isEmpty());
    }

    // One job per master meter with its figures; 横向打印 prints on the landscape template.
    void masterMeters_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::newRow("portrait") << false;
        QTest::newRow("landscape") << true;
    }
    void masterMeters()
    {
        QFETCH(bool, landscape);
        TAPBILL_OPEN_OFFICE(t, seedArchive, seedBills);
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        auto w = t.open<Tcbcprn1frm>(u"Tcbcprn1frm"_s);
        QVERIFY(w.get());
        ScopedPrintHook printer(recordBook);
        QCOMPARE(w->windowTitle(), u"打印抄表册(按总表)"_s);
        QVERIFY(w->portrait()->isChecked());
        QCOMPARE(w->cmonth->currentText(), Clock::today().toString(u"MM"_s));
        w->cyear->setValue(2012);
        w->cmonth->setCurrentText(u"3"_s);
        w->cbch1->setKeyValue(u"Z1"_s);
        w->cbch2->setKeyValue(u"Z2"_s);
        if (landscape)
            w->landscape()->setChecked(true);
        w->cmd_run->click();
        // The rows of Z1 come before those of Z2. The closed customers 5 and 6 are not among them,
        // though the counts below include them.
        QCOMPARE(allCodes(w->Tjmda()),
                 (QStringList{u"00000002"_s, u"00000004"_s, u"00000001"_s, u"00000007"_s, u"00000003"_s}));
        w->cmd_print->click();
        QCOMPARE(g_jobs.size(), 2);
        // Here the print command really prints, where the window by book shows a preview.
        QCOMPARE(g_jobs.at(0).kind, u"print"_s);
        QCOMPARE(g_jobs.at(0).unit, u"一号总表"_s);
        // All, suspended '02', sealed '04', removed '03', absent '07', closed customers included.
        QCOMPARE(g_jobs.at(0).counts, (QList<qint64>{5, 1, 0, 1, 1}));
        QCOMPARE(g_jobs.at(1).unit, u"二号总表"_s);
        // Z2 has customers 3 and 6: both count in the total, 3 also as sealed, while 6 is closed
        // by flag and has no state.
        QCOMPARE(g_jobs.at(1).counts, (QList<qint64>{2, 0, 1, 0, 0}));
        // The report keeps the variables of the last job, so these are the values of Z2.
        QCOMPARE(w->report().variables().value(u"总表位置"_s).toString(), u"桥头"_s);
        QCOMPARE(w->report().variables().value(u"表径"_s).toString(), u"80"_s);
        QCOMPARE(w->report().variables().value(u"上月行度"_s).toLongLong(), 55);
        QCOMPARE(w->report().loadedPath(), Report::templatePath(landscape ? u"cbmx1.apt"_s : u"cbmx.apt"_s));
    }
};

QTEST_MAIN(TestNoticeWindows)
#include "test_notice_windows.moc"
