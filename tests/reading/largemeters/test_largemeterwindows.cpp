// The large-meter windows driven as the clerk drives them: the register and its print, the register
// editor, the readings list with its editor, and manual entry; rows checked in the database.

#include "largemeteroffice.h"

#include "core/rules/customer_code.h"
#include "platform/data/datasource.h"
#include "platform/report/reportcanvas.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "reading/entry/readingentry.h"
#include "reading/largemeters/largemeterentry.h"
#include "reading/largemeters/largemeterwindows.h"
#include "reading/services/reading_lists.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/numberlength.h"
#include "support/printrecorder.h"
#include "support/testclock.h"
#include "support/testpaths.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using namespace tapbill::readingtest;
using namespace tapbill::largemetertest;

namespace {

// Types into a box and leaves it with Enter, as the clerk does.
void enter(QWidget *box, const QString &typed)
{
    // Enter makes the box run its leaving code, such as filling the number and fetching the
    // customer. Events are then processed so that queued work is done before the caller reads the
    // window.
    test::retype(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// setDate alone does not count as leaving the box. The question about a day already read comes
// only after the Enter key, which sameDay needs and sameDayRefusedInNew avoids.
void leaveDate(QDateEdit *box, const QDate &day)
{
    box->setFocus();
    box->setDate(day);
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Reads by row index, in the order of the data set, so comparisons with it also check the sorting
// and any filter.
QStringList column(DataSet *ds, const QString &field)
{
    QStringList values;
    for (int row = 0; row < ds->recordCount(); ++row)
        values << ds->valueAt(row, field).toString();
    return values;
}

// Reads the current row only.
qlonglong whole(DataSet *ds, const QString &field)
{
    return ds->fieldByName(field).asLargeInt();
}

} // namespace

// A test opens a seeded office, logs in with the rights its windows need, drives the widgets and
// then reads the database. Order matters: the clock is fixed before a window takes its default
// dates, the message recorder exists before anything can speak, and the answer to a modal editor
// is prepared before the click that opens it, since that click returns only when the editor is
// closed.
class TestLargeMeterWindows : public QObject
{
    Q_OBJECT

    QString m_previousFolder;

private slots:
    void initTestCase_data() { test::addDialects(); }
    void initTestCase()
    {
        registerOnce();
        // The program folder is one setting for the whole process, so the old value is kept for
        // cleanupTestCase to restore.
        m_previousFolder = Database::programFolder();
        // The templates as shipped, in reports/ of the program folder.
        Database::setProgramFolder(tapbill::test::sourceDataDir());
    }
    void cleanupTestCase() { Database::setProgramFolder(m_previousFolder); }

    void registeredForTheMenu()
    {
        // The class names are the strings by which t.open asks for a window.
        for (const QString &cls : {u"Tdbglfrm"_s, u"Tdbeditfrm"_s, u"Tdbcbglfrm"_s, u"Tdbcbeditfrm"_s, u"Thanddbfrm"_s})
            QVERIFY2(WindowRegistry::instance().isRegistered(cls), qPrintable(cls));
    }

    // Every register row shows its customer from the archive, with no customer list ever opened.
    void registerShowsTheArchive()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters);
        QVERIFY(t.logIn({{u"B010"_s, test::AllRights}}));
        auto w = t.open<Tdbglfrm>(u"Tdbglfrm"_s);
        QVERIFY(w);
        DataSet *ds = w.list();
        // The window shows the shared register list, not a copy of its own, so a filter set on it
        // in a test acts on that list.
        QCOMPARE(ds, readingLists().jmda_db);
        QCOMPARE(column(ds, u"code"_s), (QStringList{u"00000001"_s, u"00000002"_s, u"00000009"_s, u"0000AB12"_s}));
        // jmda_db is seeded without names, addresses or calibres. These three columns have to be
        // looked up for each row, and a lookup that missed would show as an empty entry.
        QCOMPARE(column(ds, u"hm"_s), (QStringList{u"张三"_s, u"李四"_s, u"郑一"_s, u"冯二"_s}));
        QCOMPARE(column(ds, u"dz"_s), (QStringList{u"张三的家"_s, u"李四的家"_s, u"郑一的家"_s, u"冯二的家"_s}));
        QCOMPARE(column(ds, u"sbxh"_s), (QStringList{u"15"_s, u"15"_s, u"20"_s, u"00"_s}));
        QCOMPARE(w->DBGridEh1->frozenColumns(), 2);
    }

    // The print gives the template the rows the list shows.
    void printing()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters);
        QVERIFY(t.logIn({{u"B010"_s, test::AllRights}}));
        auto w = t.open<Tdbglfrm>(u"Tdbglfrm"_s);
        QVERIFY(w->report().hasTemplate()); // loaded on opening
        // The report takes its rows in prepareReport, so this comes before each render.
        QVERIFY(w->prepareReport());
        RecordingCanvas all;
        QVERIFY(w->report().render(all));
        QStringList texts = all.textStrings();
        for (const QString &name : {u"张三"_s, u"李四"_s, u"郑一"_s, u"冯二"_s})
            QVERIFY2(texts.contains(name), qPrintable(name));
        // The total line counts the printed customers, "合计：4 户" meaning four in all.
        QVERIFY(texts.contains(u"合计：4 户"_s));

        DataSet *ds = w.list();
        // Calibre 15 belongs to 00000001 and 00000002, hence the total of 2 below. The filter
        // expression takes effect once setFiltered switches it on.
        QVERIFY(ds->setFilter(u"sbxh = '15'"_s));
        QVERIFY(ds->setFiltered(true));
        // Prepared again, because the filter has changed the rows since the first print.
        QVERIFY(w->prepareReport());
        RecordingCanvas listed;
        QVERIFY(w->report().render(listed));
        texts = listed.textStrings();
        QVERIFY(texts.contains(u"张三"_s));
        QVERIFY(!texts.contains(u"冯二"_s));
        QVERIFY(texts.contains(u"合计：2 户"_s));
    }

    // Both print commands hand the register to the one print hook, the preview marked as such.
    void printCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("preview");
        // The command is found by its object name; the Chinese text only labels the data row.
        QTest::newRow("打印预览") << u"Mu_prev"_s << true;
        QTest::newRow("打印") << u"N3"_s << false;
    }
    void printCommands()
    {
        QFETCH(QString, command);
        QFETCH(bool, preview);
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters);
        QVERIFY(t.logIn({{u"B010"_s, test::AllRights}}));
        auto w = t.open<Tdbglfrm>(u"Tdbglfrm"_s);
        // Must exist before the command is triggered, so that the job lands in the recorder.
        test::PrintRecorder printer;
        auto *action = w->findChild<QAction *>(command);
        QVERIFY(action);
        action->trigger();
        // Exactly one job, so a command connected twice would fail here.
        QCOMPARE(printer.jobs.size(), 1);
        QCOMPARE(printer.jobs.at(0).templateName, u"dnzl.apt"_s);
        QCOMPARE(printer.jobs.at(0).preview, preview);
        QVERIFY(printer.jobs.at(0).drawn.contains(u"合计：4 户"_s));
    }

    void registerEditor_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");    // shown after leaving the number
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<bool>("saved");
        // Customer 3 is in the archive but not among the four seeded register rows, so it can
        // still be registered.
        QTest::newRow("a customer, filled") << u"3"_s << u"王五"_s << QStringList() << true;
        QTest::newRow("not in the archive") << u"99"_s << QString()
                                            << QStringList{u"此编号的用户档案资料不存在！"_s} << false;
        // The name is shown even though the number is refused: the archive lookup and the check
        // for an existing register row are separate.
        QTest::newRow("registered already") << u"1"_s << u"张三"_s << QStringList{u"此编号以存在！"_s} << false;
    }
    void registerEditor()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QStringList, said);
        QFETCH(bool, saved);
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters);
        QVERIFY(t.logIn({{u"B010"_s, test::AllRights}, {u"B020"_s, test::AllRights}}));
        auto w = t.open<Tdbglfrm>(u"Tdbglfrm"_s);
        test::MessageRecorder m;
        QString shownName;
        // Runs while the click on cmd_new is still waiting for the editor. A QVERIFY in here
        // leaves only this function, not the test, which is why the results are compared again
        // outside.
        test::ModalAnswer<Tdbeditfrm> editor([&](Tdbeditfrm *e) {
            QVERIFY(test::activate(e));
            enter(e->new_, typed);
            // Kept now, as the editor is gone when the comparison is made.
            shownName = e->hm->text();
            enter(e->edit, u"1234"_s);
            e->cmd_save->click();
            // After a refused save the row is still being edited. It is dropped first so that the
            // editor can be left without a pending row.
            if (e->main_dbf->dataSet()->isEditing())
                e->cmd_undo->click();
            e->cmd_exit->click();
        });
        w->cmd_new->click();
        // Without this check, an editor that never opened would leave the expectations below to
        // fail for a misleading reason.
        QVERIFY(editor.came());
        QCOMPARE(shownName, name);
        QStringList texts = m.texts(); // told again each time the box is left and at the save
        texts.removeDuplicates();
        QCOMPARE(texts, said);
        // The expected key is filled the same way as the typed one: 3 becomes 00000003.
        const QString code = CodeZeroPad(typed, 8, true);
        QCOMPARE(rowCount(*t.db(), u"jmda_db"_s), saved ? 5 : 4);
        // For the customer registered already, this also proves that 1234 did not overwrite the
        // existing row.
        QCOMPARE(registerValue(*t.db(), code, u"byxzds"_s) == u"1234"_s, saved);
        if (saved) {
            // The new row shows its customer at once.
            QVERIFY(w.list()->locate(u"code"_s, code));
            QCOMPARE(w.list()->value(u"hm"_s).toString(), name);
        }
    }

    // Each window fills a typed number to the office's number length, whatever the fill switch says:
    // the customer stored under a shorter or a longer number than eight is found.
    void numbersOfTheOfficesLength_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("codelen");
        QTest::addColumn<QString>("stored");
        // Four windows with two lengths give eight rows. The window's name picks the branch in the
        // test below, so both places must use the same words.
        for (const QString &window : {u"register editor"_s, u"readings list"_s, u"readings editor"_s, u"manual entry"_s}) {
            QTest::addRow("%s, codelen 6", qPrintable(window)) << window << 6 << u"000001"_s;
            QTest::addRow("%s, codelen 10", qPrintable(window)) << window << 10 << u"0000000001"_s;
        }
    }
    void numbersOfTheOfficesLength()
    {
        QFETCH(QString, window);
        QFETCH(int, codelen);
        QFETCH(QString, stored);
        // The date keeps the default dates of the windows the same on each run.
        test::FixedClock clock(QDate(2013, 2, 1));
        // 张三 registered with his readings; 王五 only in the archive, for registering.
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters, [&](Database &db) {
            // Runs after the two seeding steps, as it renumbers their rows. The joined conditions
            // stop at the first step that fails and pass the failure on.
            return test::setNumberLength(db, codelen, false)
                && test::renumberIn(db, u"00000001"_s, stored, {u"jmda"_s, u"jmda_db"_s, u"cb_db"_s})
                && test::renumberIn(db, u"00000003"_s, stored.left(codelen - 1) + u'3', {u"jmda"_s});
        });
        Database &db = *t.db();
        QVERIFY(t.logIn({{u"B010"_s, test::AllRights}, {u"B020"_s, test::AllRights}, {u"D040"_s, test::AllRights}}));
        test::MessageRecorder m;
        // Each branch types the short number into its window and expects the office's full length
        // back. With codelen 6, 1 becomes 000001 and 3 becomes 000003; a fixed length of eight
        // would find neither.
        if (window == u"register editor") {
            auto w = t.open<Tdbglfrm>(u"Tdbglfrm"_s);
            QString shown, name;
            test::ModalAnswer<Tdbeditfrm> editor([&](Tdbeditfrm *e) {
                QVERIFY(test::activate(e));
                enter(e->new_, u"3"_s);
                shown = e->new_->text();
                name = e->hm->text();
                enter(e->edit, u"1234"_s);
                e->cmd_save->click();
                if (e->main_dbf->dataSet()->isEditing())
                    e->cmd_undo->click();
                e->cmd_exit->click();
            });
            w->cmd_new->click();
            QVERIFY(editor.came());
            QCOMPARE(shown, stored.left(codelen - 1) + u'3');
            QCOMPARE(name, u"王五"_s);
            // Read back under the number the box showed, so the row was stored with the office's
            // length and not only displayed so.
            QCOMPARE(registerValue(db, shown, u"byxzds"_s), u"1234"_s);
        } else if (window == u"readings list") {
            auto w = t.open<Tdbcbglfrm>(u"Tdbcbglfrm"_s);
            // Lifts the date range. Otherwise the reading of 2012-12-01 would fall outside the
            // last seven days and only part of the expected rows could appear.
            w->CheckBox1->click();
            w->code1->setText(u"1"_s);
            w->getda->click();
            QCOMPARE(w->code1->text(), stored);
            // The upper box was left empty and takes the filled lower number.
            QCOMPARE(w->code2->text(), stored);
            QCOMPARE(column(w->cb_db, u"hm"_s), (QStringList{u"张三"_s, u"张三"_s}));
        } else if (window == u"readings editor") {
            auto w = t.open<Tdbcbglfrm>(u"Tdbcbglfrm"_s);
            QString shown, name;
            // A value no register row has, so the check for 100 cannot pass unless the editor was
            // filled.
            qlonglong previous = -1;
            test::ModalAnswer<Tdbcbeditfrm> editor([&](Tdbcbeditfrm *e) {
                QVERIFY(test::activate(e));
                enter(e->new_, u"1"_s);
                shown = e->main_dbf->dataSet()->value(u"code"_s).toString();
                name = e->hm->text();
                // The register's latest reading becomes the previous one of the new row.
                previous = whole(e->main_dbf->dataSet(), u"syxzds"_s);
                // This branch is only about the lookup, so the row is dropped rather than saved.
                e->cmd_undo->click();
                e->cmd_exit->click();
            });
            w->cmd_new->click();
            QVERIFY(editor.came());
            QCOMPARE(shown, stored);
            QCOMPARE(name, u"张三"_s);
            QCOMPARE(previous, 100);
        } else {
            auto w = t.open<Thanddbfrm>(u"Thanddbfrm"_s);
            enter(w->code, u"1"_s);
            QCOMPARE(w->code->text(), stored);
            QCOMPARE(w->hm->text(), u"张三"_s);
            // The previous date comes from the register row, which shows that the row was found
            // and not only the archive's customer.
            QCOMPARE(w->tmpcb->fieldByName(u"scbrq"_s).asDate(), QDate(2013, 1, 1));
        }
        // Holds for all four branches: a number filled wrongly would normally be answered with a
        // message.
        QVERIFY2(m.texts().isEmpty(), qPrintable(m.texts().join(u'|')));
    }

    // A sequence number of one character is searched as ten: the character and nine zeros.
    void oneCharacterSequence()
    {
        test::FixedClock clock(QDate(2013, 2, 6));
        // Gives one reading a sequence number that only the filled form can match; none of the
        // seeded ones begins with 1.
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters, [](Database &db) {
            return db.exec(u"UPDATE cb_db SET zbxh = '1000000000' WHERE code = '0000AB12'"_s);
        });
        QVERIFY(t.logIn({{u"B010"_s, test::AllRights}}));
        auto w = t.open<Tdbcbglfrm>(u"Tdbcbglfrm"_s);
        w->CheckBox1->click();
        // Filled with zeros on the right, unlike a customer number, which is filled on the left.
        w->zbxh1->setText(u"1"_s);
        w->getda->click();
        QCOMPARE(w->zbxh1->text(), u"1000000000"_s);
        // The empty upper box follows the lower one, so the search is for exactly this number.
        QCOMPARE(w->zbxh2->text(), u"1000000000"_s);
        QCOMPARE(column(w->cb_db, u"code"_s), QStringList{u"0000AB12"_s});
    }

    // Opening searches the last seven days; the calibre and the book narrow it.
    void readingsList()
    {
        test::FixedClock clock(QDate(2013, 2, 6));
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters);
        QVERIFY(t.logIn({{u"B010"_s, test::AllRights}}));
        auto w = t.open<Tdbcbglfrm>(u"Tdbcbglfrm"_s);
        // Seven days counted with both ends: 2013-01-31 to 2013-02-06.
        QCOMPARE(w->rq1->date(), QDate(2013, 1, 31));
        QCOMPARE(w->rq2->date(), QDate(2013, 2, 6));
        // The only reading inside the range lies on its first day, at 15:00. The one of 2013-01-15
        // is too old.
        QCOMPARE(column(w->cb_db, u"code"_s), QStringList{u"00000009"_s});
        QCOMPARE(column(w->cb_db, u"hm"_s), QStringList{u"郑一"_s});
        w->CheckBox1->click();
        w->code1->setText(u"1"_s);
        w->getda->click();
        QCOMPARE(w->code1->text(), u"00000001"_s);
        QCOMPARE(w->code2->text(), u"00000001"_s);
        // With the date range lifted, the readings of December and January both appear.
        QCOMPARE(column(w->cb_db, u"cbrq"_s).size(), 2);
        QCOMPARE(column(w->cb_db, u"hm"_s), (QStringList{u"张三"_s, u"张三"_s}));
        // The last search filled both number boxes. Left there, they would combine with the
        // sequence range and nothing would match, as 00000001 has a number beginning with 0101.
        w->code1->clear();
        w->code2->clear();
        w->zbxh1->setText(u"0201"_s);
        w->zbxh2->setText(u"0201999999"_s);
        w->getda->click();
        // The lower end is filled up to 0201000000, so the range covers 0201000003 and 0201000004.
        QCOMPARE(w->zbxh1->text(), u"0201000000"_s);
        QCOMPARE(column(w->cb_db, u"code"_s), (QStringList{u"00000009"_s, u"0000AB12"_s}));
    }

    // A reading typed in the readings editor: the register's latest reading is copied, the volume and
    // daily average follow (a lower reading gives a negative volume), and the register moves only
    // forward.
    void readingsEditor_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("reading");
        QTest::addColumn<int>("volume");
        QTest::addColumn<int>("daily");
        QTest::addColumn<bool>("moves");
        // 40 - 100 = -60 over 30 days gives -2. The calibre's roll-over is not applied in this
        // editor, unlike in manual entry.
        QTest::newRow("later, a lower reading") << u"1"_s << QDate(2013, 1, 31) << 40 << -60 << -2 << true;
        // No days between the readings: no daily average.
        QTest::newRow("on the register's day") << u"1"_s << QDate(2013, 1, 1) << 130 << 30 << 0 << true;
        // 136 - 100 = 36, and 2012-12-20 lies 12 days before the register's date, so the average
        // is 36 / -12 = -3. The reading is stored all the same; only the register stays.
        QTest::newRow("older than the register") << u"1"_s << QDate(2012, 12, 20) << 136 << 36 << -3 << false;
        // 560 - 500 = 60 over the 30 days from the typed previous date, 2013-01-01, gives 2.
        QTest::newRow("an empty register date takes it") << u"2"_s << QDate(2013, 1, 31) << 560 << 60 << 2 << true;
    }
    void readingsEditor()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, day);
        QFETCH(int, reading);
        QFETCH(int, volume);
        QFETCH(int, daily);
        QFETCH(bool, moves);
        test::FixedClock clock(QDate(2013, 1, 31));
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters);
        Database &db = *t.db();
        QVERIFY(t.logIn({{u"B010"_s, test::AllRights}, {u"B020"_s, test::AllRights}}));
        auto w = t.open<Tdbcbglfrm>(u"Tdbcbglfrm"_s);
        const QString code = CodeZeroPad(typed, 8, true);
        // Empty for 00000002, whose register date is null.
        const QString dateBefore = registerValue(db, code, u"cbrq"_s);
        test::MessageRecorder m;
        QVariantMap seen;
        test::ModalAnswer<Tdbcbeditfrm> editor([&](Tdbcbeditfrm *e) {
            QVERIFY(test::activate(e));
            DataSet *ds = e->main_dbf->dataSet();
            // Taken before a number is typed: the new row already carries today's date from the
            // fixed clock.
            seen.insert(u"new row date"_s, ds->fieldByName(u"cbrq"_s).asDate());
            enter(e->new_, typed);
            seen.insert(u"hm"_s, e->hm->text());
            seen.insert(u"syxzds"_s, whole(ds, u"syxzds"_s));
            seen.insert(u"scbrq"_s, ds->fieldByName(u"scbrq"_s).asDate());
            if (code == u"00000002") // no date in the register: the clerk types the previous one
                ds->setValue(u"scbrq"_s, QDateTime(QDate(2013, 1, 1), QTime(0, 0)));
            // Both dates are in place before the reading is typed, because the volume and the
            // average are read right after that box is left.
            ds->setValue(u"cbrq"_s, QDateTime(day, QTime(0, 0)));
            enter(e->edit, QString::number(reading));
            // Read before the save, so the numbers come from the editor's own calculation; the
            // query further down checks what was stored.
            seen.insert(u"sysl"_s, whole(ds, u"sysl"_s));
            seen.insert(u"rysl"_s, whole(ds, u"rysl"_s));
            e->cmd_save->click();
            e->cmd_exit->click();
        });
        w->cmd_new->click();
        QVERIFY(editor.came());
        QVERIFY2(m.texts().isEmpty(), qPrintable(m.texts().join(u'|')));
        QCOMPARE(seen.value(u"new row date"_s).toDate(), QDate(2013, 1, 31));
        QCOMPARE(seen.value(u"hm"_s).toString(), code == u"00000001" ? u"张三"_s : u"李四"_s);
        QCOMPARE(seen.value(u"syxzds"_s).toLongLong(), code == u"00000001" ? 100 : 500);
        QCOMPARE(seen.value(u"scbrq"_s).toDate(), code == u"00000001" ? QDate(2013, 1, 1) : QDate());
        QCOMPARE(seen.value(u"sysl"_s).toInt(), volume);
        QCOMPARE(seen.value(u"rysl"_s).toInt(), daily);
        // COALESCE lets the row without an average pass as 0, whether the column holds null or
        // zero.
        QCOMPARE(rowCount(db, u"cb_db"_s, u"code = :c AND byxzds = :r AND sysl = :v AND COALESCE(rysl, 0) = :d"_s,
                          {{u"c"_s, code}, {u"r"_s, reading}, {u"v"_s, volume}, {u"d"_s, daily}}),
                 1);
        QCOMPARE(registerValue(db, code, u"cbrq"_s), moves ? day.toString(Qt::ISODate) : dateBefore);
        // The typed reading must reach the register if it moves and must not appear there if it
        // stays.
        QCOMPARE(registerValue(db, code, u"byxzds"_s) == QString::number(reading), moves);
        QCOMPARE(registerValue(db, code, u"sysl"_s) == QString::number(volume), moves);
    }

    // A reading the database refuses leaves the register as it was and the typed row in the editor.
    void readingsEditorFailure()
    {
        test::FixedClock clock(QDate(2013, 1, 31));
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters);
        Database &db = *t.db();
        // Set after the seeding, whose own inserts would otherwise be refused.
        QVERIFY(refuse(db, u"cb_db"_s, u"INSERT"_s));
        QVERIFY(t.logIn({{u"B010"_s, test::AllRights}, {u"B020"_s, test::AllRights}}));
        auto w = t.open<Tdbcbglfrm>(u"Tdbcbglfrm"_s);
        test::MessageRecorder m;
        bool stillTyped = false;
        test::ModalAnswer<Tdbcbeditfrm> editor([&](Tdbcbeditfrm *e) {
            QVERIFY(test::activate(e));
            enter(e->new_, u"1"_s);
            enter(e->edit, u"150"_s);
            e->cmd_save->click();
            DataSet *ds = e->main_dbf->dataSet();
            // Checked while the editor is still open: the row has to remain in editing with the
            // typed 150, so that the clerk can try again.
            stillTyped = ds->isEditing() && whole(ds, u"byxzds"_s) == 150;
            // The row kept after the failure has to be dropped before the editor is left.
            e->cmd_undo->click();
            e->cmd_exit->click();
        });
        w->cmd_new->click();
        QVERIFY(editor.came());
        QVERIFY(stillTyped);
        // The single message says that saving failed and asks to check the reason. The comparison
        // of the whole list also rules out a second one.
        QCOMPARE(m.texts(), QStringList{u"存盘失败，请检查原因！"_s});
        QCOMPARE(rowCount(db, u"cb_db"_s), 4);
        QCOMPARE(registerValue(db, u"00000001"_s, u"byxzds"_s), u"100"_s);
        QCOMPARE(registerValue(db, u"00000001"_s, u"cbrq"_s), u"2013-01-01"_s);
    }

    // Manual entry's volume: past the calibre's roll-over when the reading went down.
    void manualVolume_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("previous"); // empty: the register's
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("volume");
        // Equal readings are no roll-over: 100 - 100 = 0, not a full turn of the register.
        QTest::newRow("equal readings") << u"1"_s << QString() << u"100"_s << 0;
        // The reading fell from 9990 to 10 on a calibre that ends at 9999, so the volume is 9999 -
        // 9990 + 10 = 19.
        QTest::newRow("past 9999") << u"1"_s << u"9990"_s << u"10"_s << 19;
        // Calibre 00 has no roll-over reading, so the plain difference stands: 10 - 50 = -40.
        QTest::newRow("no roll-over reading on the calibre") << u"AB12"_s << QString() << u"10"_s << -40;
        QTest::newRow("forward") << u"9"_s << QString() << u"25"_s << 25;
    }
    void manualVolume()
    {
        QFETCH(QString, typed);
        QFETCH(QString, previous);
        QFETCH(QString, current);
        QFETCH(int, volume);
        test::FixedClock clock(QDate(2013, 2, 1));
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters);
        QVERIFY(t.logIn({{u"D040"_s, test::AllRights}}));
        auto w = t.open<Thanddbfrm>(u"Thanddbfrm"_s);
        QVERIFY(w);
        test::MessageRecorder m;
        enter(w->code, typed);
        QVERIFY2(m.texts().isEmpty(), qPrintable(m.texts().join(u'|')));
        // Typed after the customer, because entering the number fills the previous reading from
        // the register and would overwrite it.
        if (!previous.isEmpty())
            enter(w->syxzds, previous);
        enter(w->byxzds, current);
        // The data set and the box are both checked, as the clerk sees one and the save uses the
        // other.
        QCOMPARE(whole(w->tmpcb, u"sysl"_s), qlonglong(volume));
        QCOMPARE(w->sysl->text(), QString::number(volume));
    }

    // A reading saved by hand: the row, its daily average, the register moved, the next register
    // customer proposed with the reader kept, and nothing proposed after the last.
    void manualEntry()
    {
        test::FixedClock clock(QDate(2013, 2, 1));
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters);
        Database &db = *t.db();
        QVERIFY(t.logIn({{u"D040"_s, test::AllRights}}));
        auto w = t.open<Thanddbfrm>(u"Thanddbfrm"_s);
        test::MessageRecorder m;
        // "N" is the state for a new reading; "M", seen in sameDay, is the one for changing a
        // stored reading.
        QCOMPARE(w->entryState(), u"N"_s);
        QCOMPARE(w->cbrq->date(), QDate(2013, 2, 1));
        enter(w->code, u"1"_s);
        QCOMPARE(w->code->text(), u"00000001"_s);
        QCOMPARE(w->hm->text(), u"张三"_s);
        QCOMPARE(w->sbxh->text(), u"15"_s);
        QCOMPARE(w->tmpcb->fieldByName(u"scbrq"_s).asDate(), QDate(2013, 1, 1));
        test::fill(w->cby, u"01"_s);
        enter(w->byxzds, u"162"_s);
        w->cmd_save->click();
        QVERIFY2(m.texts().isEmpty(), qPrintable(m.texts().join(u'|')));
        // 162 - 100 = 62 over the 31 days since 2013-01-01 gives an average of 2. srysl = 1 is the
        // register's average from before the save, which must be kept in the reading because the
        // register's own is then replaced by 2.
        QCOMPARE(rowCount(db, u"cb_db"_s,
                          u"code = '00000001' AND syxzds = 100 AND byxzds = 162 AND sysl = 62 AND rysl = 2 "
                          u"AND srysl = 1 AND zbxh = '0101000001' AND sbxh = '15' AND cby = '01'"_s),
                 1);
        QCOMPARE(registerValue(db, u"00000001"_s, u"cbrq"_s), u"2013-02-01"_s);
        QCOMPARE(registerValue(db, u"00000001"_s, u"syxzds"_s), u"100"_s);
        QCOMPARE(registerValue(db, u"00000001"_s, u"byxzds"_s), u"162"_s);
        QCOMPARE(registerValue(db, u"00000001"_s, u"sysl"_s), u"62"_s);
        QCOMPARE(registerValue(db, u"00000001"_s, u"rysl"_s), u"2"_s);
        // The next register customer waits, with the same reader.
        QCOMPARE(w->entryState(), u"N"_s);
        QCOMPARE(w->code->text(), u"00000002"_s);
        QCOMPARE(w->tmpcb->value(u"cby"_s).toString(), u"01"_s);
        // Focus can arrive only with a later event, so the comparison is retried for a while.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->code));

        // Typed over the proposed 00000002, so a proposal does not bind the clerk.
        enter(w->code, u"AB12"_s);
        enter(w->byxzds, u"60"_s);
        w->cmd_save->click();
        QVERIFY2(m.texts().isEmpty(), qPrintable(m.texts().join(u'|')));
        // The volume here is 60 - 50 = 10, and the save moves the register from 50 to 60.
        QCOMPARE(registerValue(db, u"0000AB12"_s, u"byxzds"_s), u"60"_s);
        QCOMPARE(w->code->text(), QString()); // after the last register row
        QCOMPARE(w->tmpcb->value(u"cby"_s).toString(), u"01"_s);
    }

    // Checks before anything is written, in their order.
    void manualRefusals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("day"); // invalid: the date box emptied
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("focus");
        // Customer 3 is in the archive but has no register row, which is what manual entry asks
        // for.
        QTest::newRow("not registered") << u"3"_s << QDate(2013, 2, 1) << u"此编号用户资料不存在！"_s << u"code"_s;
        QTest::newRow("no reading date") << u"1"_s << QDate() << u"请输入抄表日期！"_s << u"cbrq"_s;
        // 00000002 has no register date, so there is nothing to fill the previous date with.
        QTest::newRow("no previous reading date") << u"2"_s << QDate(2013, 2, 1) << u"请输入上次抄表日期！"_s << u"scbrq"_s;
        // Equal dates are refused here, although the readings editor accepts a reading on the
        // register's own day.
        QTest::newRow("previous date on the reading date") << u"1"_s << QDate(2013, 1, 1) << u"抄表日期不对！"_s
                                                           << u"cbrq"_s;
        QTest::newRow("previous date after the reading date") << u"1"_s << QDate(2012, 12, 31) << u"抄表日期不对！"_s
                                                              << u"cbrq"_s;
    }
    void manualRefusals()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, day);
        QFETCH(QString, said);
        QFETCH(QString, focus);
        test::FixedClock clock(QDate(2013, 2, 1));
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters);
        Database &db = *t.db();
        QVERIFY(t.logIn({{u"D040"_s, test::AllRights}}));
        auto w = t.open<Thanddbfrm>(u"Thanddbfrm"_s);
        test::MessageRecorder m;
        enter(w->code, typed);
        // The date is set without leaving its box, so the refusal has to come from the save
        // itself.
        if (day.isValid())
            w->cbrq->setDate(day);
        else
            w->cbrq->clear();
        w->byxzds->setText(u"700"_s);
        w->cmd_save->click();
        // Only the last message counts, because leaving the number box may already have spoken.
        QCOMPARE(m.last(), said);
        // There may be no focused widget for a moment, which the empty name covers while the
        // comparison is retried.
        QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
        QCOMPARE(rowCount(db, u"cb_db"_s), 4);
        // 700 occurs nowhere in the seeded register, so finding it would mean that a refused save
        // had still written.
        QCOMPARE(rowCount(db, u"jmda_db"_s, u"byxzds = 700"_s), 0);
    }

    // A day already read: leaving the date offers to change that reading; saving it anew in "N" is
    // refused without a word.
    void sameDay_data()
    {
        QTest::addColumn<bool>("change");
        QTest::newRow("Yes: the reading is changed") << true;
        QTest::newRow("No: the next customer") << false;
    }
    void sameDay()
    {
        QFETCH(bool, change);
        test::FixedClock clock(QDate(2013, 2, 1));
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters);
        Database &db = *t.db();
        QVERIFY(t.logIn({{u"D040"_s, test::AllRights}}));
        auto w = t.open<Thanddbfrm>(u"Thanddbfrm"_s);
        test::MessageRecorder m;
        // Prepared before the date box is left, since the question appears during that call.
        m.answer(change ? QMessageBox::Yes : QMessageBox::No);
        enter(w->code, u"9"_s);
        // 00000009 has its reading on this day at 15:00; the typed date has no time, and the day
        // alone must match.
        leaveDate(w->cbrq, QDate(2013, 1, 31));
        QCOMPARE(m.texts(), QStringList{u"此日期的抄表资料已输入，是否修改？"_s});
        QCOMPARE(m.requests().first().title, u"提示信息"_s);
        if (!change) {
            // Answering No gives up this customer: the window goes on to the next register row,
            // 0000AB12, still in the state for a new reading.
            QCOMPARE(w->entryState(), u"N"_s);
            QCOMPARE(w->code->text(), u"0000AB12"_s);
            return;
        }
        QCOMPARE(w->entryState(), u"M"_s);
        // The previous date now belongs to the stored reading, which holds 2013-01-01.
        QCOMPARE(w->tmpcb->fieldByName(u"scbrq"_s).asDate(), QDate(2013, 1, 1));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->syxzds));
        enter(w->byxzds, u"31"_s);
        w->cmd_save->click();
        // Still only the question from before: the save of a changed reading says nothing and does
        // not ask again.
        QCOMPARE(m.texts().size(), 1);
        // The stored row is changed in place, so the count stays at four.
        QCOMPARE(rowCount(db, u"cb_db"_s), 4);
        // 31 - 0 = 31 over 30 days is 1.03, which gives 1.
        QCOMPARE(rowCount(db, u"cb_db"_s, u"code = '00000009' AND byxzds = 31 AND sysl = 31 AND rysl = 1"_s), 1);
        // The register stood at 2013-01-01, so the changed reading is later and moves it.
        QCOMPARE(registerValue(db, u"00000009"_s, u"cbrq"_s), u"2013-01-31"_s);
        QCOMPARE(registerValue(db, u"00000009"_s, u"byxzds"_s), u"31"_s);
    }

    // The day is taken but the date box was never left, so the question of sameDay does not come
    // and the save has to notice the duplicate itself.
    void sameDayRefusedInNew()
    {
        test::FixedClock clock(QDate(2013, 2, 1));
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters);
        Database &db = *t.db();
        QVERIFY(t.logIn({{u"D040"_s, test::AllRights}}));
        auto w = t.open<Thanddbfrm>(u"Thanddbfrm"_s);
        test::MessageRecorder m;
        enter(w->code, u"1"_s);
        // Moved before 2012-12-01. With the register's 2013-01-01 the check of the two dates would
        // refuse first, and the duplicate would never be reached.
        w->tmpcb->setValue(u"scbrq"_s, QDateTime(QDate(2012, 11, 1), QTime(0, 0)));
        w->cbrq->setDate(QDate(2012, 12, 1)); // read that day already; the box not left
        w->byxzds->setText(u"90"_s);
        w->cmd_save->click();
        QVERIFY(m.texts().isEmpty());
        QCOMPARE(w->entryState(), u"N"_s);
        // Focus returns to the date, the only sign the clerk gets.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->cbrq));
        QCOMPARE(rowCount(db, u"cb_db"_s), 4);
        QCOMPARE(rowCount(db, u"cb_db"_s, u"byxzds = 90"_s), 0);
    }

    // A refused save tells so and leaves the reading and the register as they were, the row still typed.
    void manualFailure()
    {
        test::FixedClock clock(QDate(2013, 2, 1));
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedLargeMeters);
        Database &db = *t.db();
        // Only the register's update is refused, while the reading's insert would succeed. The
        // count of four below therefore shows that the reading was taken back.
        QVERIFY(refuse(db, u"jmda_db"_s, u"UPDATE"_s));
        QVERIFY(t.logIn({{u"D040"_s, test::AllRights}}));
        auto w = t.open<Thanddbfrm>(u"Thanddbfrm"_s);
        test::MessageRecorder m;
        enter(w->code, u"1"_s);
        enter(w->byxzds, u"162"_s);
        w->cmd_save->click();
        QCOMPARE(m.texts(), QStringList{u"存盘失败，请检查原因！"_s});
        QCOMPARE(rowCount(db, u"cb_db"_s), 4);
        QCOMPARE(registerValue(db, u"00000001"_s, u"byxzds"_s), u"100"_s);
        // No next customer is proposed after a failure; that would wipe out the typed row.
        QCOMPARE(w->code->text(), u"00000001"_s);
        QCOMPARE(whole(w->tmpcb, u"byxzds"_s), 162);
    }
};

QTEST_MAIN(TestLargeMeterWindows)
#include "test_largemeterwindows.moc"
