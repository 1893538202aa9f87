/*
 * Drives the print-format window over a test database and a temporary program folder, and checks
 * its list, its buttons, saving, and the template designer it opens. The fixture copies the
 * shipped templates into that folder, so a test that moves an item rewrites only a copy. Tests
 * that need the window open the database first and the fixture second, since the form is created
 * in the fixture's open(). Messages and the modal designer are answered by helper objects that
 * must exist before the click that triggers them. Results are then read back from the dataset, the
 * table or the saved file.
 */
#include "core/printformats/printformatwindow.h"
#include "core/reportfuncs/amountwords.h"
#include "core/reportfuncs/printformats.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reporttemplate.h"
#include "platform/widgets/dbeditors.h"

#include "support/windowtest.h"
#include "support/fullschema.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/testdatabase.h"
#include "support/testpaths.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// The print-format window over a new office database, with the shipped templates in its own
// program folder's reports/.
struct Fixture
{
    // Declared first and therefore destroyed last: the destructor body deletes the window and
    // resets the program folder while this directory still exists.
    QTemporaryDir folder;
    // Taken when the fixture is constructed, before open() switches folders, so the destructor can
    // put it back for the next test.
    QString previousFolder = Database::programFolder();
    test::Rights rights;
    // A QPointer becomes null if the window is deleted elsewhere; the delete in the destructor
    // then does nothing.
    QPointer<Tdjgsfrm> w;

    // False means a step failed and w may still be null, so callers must stop there; list() and
    // goTo() use w unchecked.
    bool open()
    {
        if (!folder.isValid() || !QDir().mkpath(folder.filePath(u"reports"_s)))
            return false;
        const QDir shipped(tapbill::test::sourcePath(QStringLiteral("data/reports")));
        // QFile::copy refuses to overwrite, but the target folder is new, so false here means that
        // the copy itself failed.
        for (const QString &name : shipped.entryList({u"*.apt"_s}, QDir::Files)) {
            if (!QFile::copy(shipped.filePath(name), folder.filePath(u"reports/"_s + name)))
                return false;
        }
        Database::setProgramFolder(folder.path());
        // The folder and the right are both set before the form is created, so they already hold
        // while it is being built.
        rights.set(u"A080"_s, test::AllRights);
        w = CreateForm<Tdjgsfrm>();
        return w && test::activate(w);
    }
    ~Fixture()
    {
        // The window goes first, so that the program folder stays the temporary one for as long as
        // it lives.
        delete w.data();
        Database::setProgramFolder(previousFolder);
    }

    DataSet *list() const { return w->main_dbf->dataSet(); }
    // Makes the found row the current one, on which the following button clicks act.
    bool goTo(const QString &bh) const { return list()->locate(u"bh"_s, bh); }
    QString templatePath(const QString &file) const { return folder.filePath(u"reports/"_s + file); }
};

// The first band of a template that holds an item.
int firstBandWithItems(const ReportTemplate &t)
{
    for (int b = 0; b < int(t.bands.size()); ++b) {
        if (!t.bands[b].items.empty())
            return b;
    }
    // Every band is empty; callers test for a negative result before they index with it.
    return -1;
}

} // namespace

class TestPrintFormatWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerReportFunctions(); }
    // Global data: each test function runs once per dialect added here, multiplied by its own
    // rows, so the two rows of savingAFormat run twice for each dialect.
    void initTestCase_data() { test::addDialects(); }

    void registered()
    {
        registerPrintFormatWindow([] { return u"李收费"_s; });
        QVERIFY(WindowRegistry::instance().isRegistered(u"Tdjgsfrm"_s));
    }

    // A new database lists exactly the formats whose templates are shipped, and each of them loads.
    void everyFormatHasItsTemplate()
    {
        TAPBILL_OPEN_TEST_DB(t, u"full"_s, test::installFullSchema);
        Fixture f;
        QVERIFY(f.open());
        QList<PrintFormat> rows;
        for (int r = 0; r < f.list()->recordCount(); ++r)
            rows.append({f.list()->valueAt(r, u"bh"_s).toString().trimmed(),
                         f.list()->valueAt(r, u"name"_s).toString().trimmed(),
                         f.list()->valueAt(r, u"report"_s).toString().trimmed()});
        // Compared position by position, so the order of the rows counts as well. The size check
        // comes first because a failed QCOMPARE leaves the test, which keeps the index inside both
        // lists.
        const QList<PrintFormat> shipped = defaultPrintFormats();
        QCOMPARE(rows.size(), shipped.size());
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].bh, shipped[i].bh);
            QCOMPARE(rows[i].name, shipped[i].name);
            QCOMPARE(rows[i].report, shipped[i].report);
            // Only the bare file name from the row is passed, so loading has to find the folder
            // itself.
            Report report;
            QVERIFY2(report.loadTemplate(rows[i].report), qPrintable(report.errorString()));
        }
    }

    // 修改格式 is enabled exactly while the row is being edited or added.
    void modifyOnlyWhileEditing()
    {
        TAPBILL_OPEN_TEST_DB(t, u"full"_s, test::installFullSchema);
        test::MessageRecorder messages;
        Fixture f;
        QVERIFY(f.open());
        QCOMPARE(f.list()->recordCount(), 9);
        QVERIFY(!f.w->cmd_modify->isEnabled());
        // The two buttons change roles with the state. In Browse cmd_edit starts editing and
        // cmd_new adds a row; in Edit or Insert cmd_edit cancels and cmd_new saves. The state
        // checks between the clicks confirm which role comes next.
        f.w->cmd_edit->click(); // 修改
        QCOMPARE(f.list()->state(), DataSet::State::Edit);
        QVERIFY(f.w->cmd_modify->isEnabled());
        f.w->cmd_edit->click(); // 取消
        QCOMPARE(f.list()->state(), DataSet::State::Browse);
        QVERIFY(!f.w->cmd_modify->isEnabled());
        f.w->cmd_new->click(); // 新增
        QCOMPARE(f.list()->state(), DataSet::State::Insert);
        QVERIFY(f.w->cmd_modify->isEnabled());
        f.w->cmd_new->click(); // 保存 with the code left blank
        QCOMPARE(messages.last(), u"项目编号不能为空！"_s);
        QCOMPARE(f.list()->state(), DataSet::State::Insert);
        f.w->cmd_edit->click();
        QVERIFY(!f.w->cmd_modify->isEnabled());
        // Counted in the table, not in the dataset: neither the refused save nor the cancelled
        // insert may leave a row behind, so the 9 from the start remain.
        QCOMPARE(test::rowCount(*t.db(), u"pjgs"_s), 9);
    }

    // A new format is saved under a code of its own; a code in use is refused.
    void savingAFormat_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rows");
        // The table starts with 9 rows. Code 10 is free, so saving makes 10; code 07 is taken, so
        // the count stays 9. An empty message stands for a successful save.
        QTest::newRow("new code") << u"10"_s << QString() << 10;
        QTest::newRow("code in use") << u"07"_s << u"此编号以存在！"_s << 9;
    }
    void savingAFormat()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(int, rows);
        TAPBILL_OPEN_TEST_DB(t, u"full"_s, test::installFullSchema);
        test::MessageRecorder messages;
        Fixture f;
        QVERIFY(f.open());
        f.w->cmd_new->click();
        test::retype(f.w->cxnew, code);
        test::retype(f.w->cxedit, u"催费通知单"_s);
        f.w->cmd_new->click(); // 保存
        // For the new code the expected message is a null string, which QString treats as equal to
        // an empty one, so this also checks that nothing was reported.
        QCOMPARE(messages.last(), message);
        QCOMPARE(test::rowCount(*t.db(), u"pjgs"_s), rows);
        if (message.isEmpty()) {
            // Read through SQL, so a name held only in the window's dataset would not pass.
            QCOMPARE(t.db()->scalar(u"SELECT name FROM pjgs WHERE bh = :bh"_s, {{u"bh"_s, code}}).toString(),
                     u"催费通知单"_s);
            QVERIFY(!f.w->cmd_modify->isEnabled());
        } else {
            QVERIFY(f.w->cmd_modify->isEnabled()); // still adding: the operator corrects the code
        }
    }

    // The designer opens on the row's template with the bill samples and those of the row's kind; a
    // moved item is saved into the template file.
    void designerWithTheRowsSamples_data()
    {
        QTest::addColumn<QString>("bh");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // The variable in each row shows which sample set supplied it: for 07 the serial 123456789
        // replaces the bill's 000001, while 用水性质 still comes from the bill set.
        QTest::newRow("bill: its serial") << u"01"_s << u"sfd.apt"_s << u"流水号"_s << u"000001"_s;
        QTest::newRow("label: serial overwritten") << u"07"_s << u"yh_yt.apt"_s << u"流水号"_s << u"123456789"_s;
        QTest::newRow("label keeps the bill set") << u"07"_s << u"yh_yt.apt"_s << u"用水性质"_s << u"居民用水"_s;
        QTest::newRow("survey: cycle") << u"03"_s << u"dcb.apt"_s << u"抄表周期"_s << u"月抄"_s;
        QTest::newRow("registration: operator") << u"04"_s << u"fkdjb.apt"_s << u"收费员"_s << u"李收费"_s;
    }
    void designerWithTheRowsSamples()
    {
        QFETCH(QString, bh);
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(QString, value);
        TAPBILL_OPEN_TEST_DB(t, u"full"_s, test::installFullSchema);
        test::MessageRecorder messages;
        // Set here too, so the registration row gets its operator name even when this test runs
        // without registered().
        Tdjgsfrm::setOperatorNameSource([] { return u"李收费"_s; });
        Fixture f;
        QVERIFY(f.open());
        QVERIFY(f.goTo(bh));
        f.w->cmd_edit->click();

        QString designedPath;
        QRectF moved;
        // Runs while the click on cmd_modify is still in progress, so everything done inside the
        // designer belongs here. It stores its results in the two variables above for the checks
        // after the click.
        test::ModalAnswer<ReportDesigner> designer([&](ReportDesigner *d) {
            designedPath = d->path();
            // If no band holds an item, nothing is saved and the band check on the reloaded file
            // fails the test.
            const int band = firstBandWithItems(d->reportTemplate());
            if (band >= 0) {
                d->selectItem(band, 0);
                d->moveSelected(1.5, 0.5);
                // Taken from the designer after the move rather than computed from the offsets, so
                // the file only has to match what the designer held.
                moved = d->reportTemplate().bands[band].items[0].rect;
                d->save();
            }
            d->close();
        });
        f.w->cmd_modify->click();
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
        // Comparing QFileInfo objects matches the file location, not the spelling of the path.
        QCOMPARE(QFileInfo(designedPath), QFileInfo(f.templatePath(file)));
        QCOMPARE(f.w->report().variables().value(name).toString(), value);

        // Loaded again from disk, so a change that stayed in the designer's memory would not be
        // found.
        const auto saved = ReportTemplate::load(f.templatePath(file));
        QVERIFY(saved);
        const int band = firstBandWithItems(*saved);
        QVERIFY(band >= 0);
        QCOMPARE(saved->bands[band].items[0].rect, moved);
        f.w->cmd_edit->click(); // 取消: the row itself is unchanged
        QCOMPARE(f.list()->state(), DataSet::State::Browse);
    }

    void missingTemplateIsReported()
    {
        TAPBILL_OPEN_TEST_DB(t, u"full"_s, test::installFullSchema);
        test::MessageRecorder messages;
        // Changed before the window opens, so its list already reads the name of a file that does
        // not exist.
        QVERIFY(t.db()->exec(u"UPDATE pjgs SET report = :r WHERE bh = :bh"_s,
                             {{u"r"_s, u"nosuch.apt"_s}, {u"bh"_s, u"02"_s}}));
        Fixture f;
        QVERIFY(f.open());
        QVERIFY(f.goTo(u"02"_s));
        f.w->cmd_edit->click();
        bool designerShown = false;
        // Should the designer open after all, it is closed at once, and the test fails on the flag
        // instead of waiting in a modal window.
        test::ModalAnswer<ReportDesigner> designer([&](ReportDesigner *d) {
            designerShown = true;
            d->close();
        });
        f.w->cmd_modify->click();
        QVERIFY(!designerShown);
        QCOMPARE(messages.requests().size(), 1);
        QVERIFY2(messages.last().startsWith(u"报表格式文件不存在"_s), qPrintable(messages.last()));
        QVERIFY(messages.last().contains(u"nosuch.apt"_s));
    }
};

QTEST_MAIN(TestPrintFormatWindow)
#include "test_printformatwindow.moc"
