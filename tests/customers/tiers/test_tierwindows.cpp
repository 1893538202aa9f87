// The tier windows driven as the operator drives them: the scheme list and editor with the steps, and the
// registration window with its lookups, 计算, 存盘 and the survey form.

#include "customers/services/customer_lists.h"
#include "customers/tiers/tier_rules.h"
#include "customers/tiers/tierregistration.h"
#include "customers/tiers/tiers_windows.h"
#include "customers/tiers/tierschemeeditor.h"
#include "customers/tiers/tierschemelist.h"
#include "platform/data/clock.h"
#include "platform/data/datasetmodel.h"
#include "platform/report/printhook.h"
#include "platform/report/reportcanvas.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/officefixture.h"
#include "tieroffice.h"
#include "support/testpaths.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using namespace tapbill::test;
using namespace tapbill::tiertest;

namespace {

// Windows are opened by their registered class name, so these texts must match the names that
// registerTierWindows enters in the registry.
const QString kList = u"Tjtjjfrm"_s;
const QString kRegistration = u"Tjttcbfrm"_s;
// The steps as storedSteps prints them after seeding: scheme, level, name, bounds, factor, rs, sl.
// Tests that must leave the steps alone compare with this list.
const QStringList kStoredSteps{u"01 1 一级 0-10 x1.000 3 5"_s, u"01 2 二级 10-20 x1.500 3 5"_s,
                               u"01 3 三级 20-9999999999999 x2.000 3 5"_s,
                               u"02 1 一级 0-9999999999999 x1.000 0 0"_s};

// Scheme 03 (per person): 0-10, 10-20, 20-open. Customers on the schemes, none of them on tiered billing
// but 00000123.
bool seedCustomers(Database &db)
{
    // Runs after seedSchemes, which has already stored 01 and 02. Customer 00000123 is on scheme
    // 01 with 3 persons, the number that scheme is made for. Customer 00000124 has no scheme, and
    // the quote in the name, doubled for SQL, checks that such a name loads unharmed.
    const QStringList statements{
        u"INSERT INTO jtlb (bh, name, rs, sl) VALUES ('03', '按人', 0, 0)"_s,
        u"INSERT INTO jtbhs (bh, jb, name, st, ed, bl, rs, sl) VALUES ('03', 1, '一级', 0, 10, 1, 0, 0)"_s,
        u"INSERT INTO jtbhs (bh, jb, name, st, ed, bl, rs, sl) VALUES ('03', 2, '二级', 10, 20, 1.5, 0, 0)"_s,
        u"INSERT INTO jtbhs (bh, jb, name, st, ed, bl, rs, sl) VALUES ('03', 3, '三级', 20, 9999999999999, 2, 0, 0)"_s,
        u"INSERT INTO jmda (code, hm, dz, zbxh, jtbz, jtbh, jtysrl) VALUES ('00000123', '张三', '人民路1号', "
        u"'0101000001', 1, '01', 3)"_s,
        u"INSERT INTO jmda (code, hm, dz, zbxh, jtbz, jtbh, jtysrl) VALUES ('00000124', 'O''Neil', '解放路2号', "
        u"'0102000000', 0, NULL, NULL)"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    return true;
}

// Bills of 00000123 read in the current year, one per volume given.
bool addBills(Database &db, const QList<int> &volumes)
{
    // One counter supplies both cmonth and the reading date. Braced lists are evaluated from left
    // to right, so :m takes the month before month++ moves on. More than twelve volumes would give
    // an invalid date.
    int month = 1;
    for (int volume : volumes)
        if (!db.exec(u"INSERT INTO cb (code, cyear, cmonth, cbrq, sysl) VALUES ('00000123', :y, :m, :r, :v)"_s,
                     {{u"y"_s, Clock::today().year()}, {u"m"_s, month},
                      {u"r"_s, QDate(Clock::today().year(), month++, 20)}, {u"v"_s, volume}}))
            return false;
    return true;
}

// The steps a grid shows, as "st-ed".
QStringList shownBounds(const DataGrid *grid)
{
    // Columns are found by field name, so the grid's column order does not matter. Going through
    // Money with no decimals makes a stored number and a calculated one print alike, for example
    // 0-10.
    QStringList out;
    const int st = grid->columnIndex(u"st"_s);
    const int ed = grid->columnIndex(u"ed"_s);
    for (int row = 0; row < grid->dataModel()->rowCount(); ++row)
        out << Money::fromVariant(grid->cellValue(row, st)).toString(0) + u'-'
                + Money::fromVariant(grid->cellValue(row, ed)).toString(0);
    return out;
}

// Types a step into the editor's grid cell by cell, as the cell editors write them.
bool typeStep(DataGrid *grid, int row, const QVariantMap &cells)
{
    // The cells go through the model's setData under EditRole, so a read-only grid or a refused
    // value makes this return false. The row counts from 0.
    DataSetModel *model = grid->dataModel();
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        if (!model->setData(model->index(row, model->columnOf(it.key())), it.value(), Qt::EditRole))
            return false;
    return true;
}

// Leaves a number box as the operator does: Enter moves on.
void leave(QWidget *box)
{
    // Focus comes first because the key must reach the box while it is the active one; the lookups
    // in the registration window start when the box is left this way.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

// The scheme tests open the list, which brings up the editor as a modal window, so the steps
// inside the editor are handed to ModalAnswer before the button is clicked. The registration tests
// drive one window directly: lookup, 计算, then 存盘 or print. After that the database is read back.
class TestTierWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { addDialects(); }
    void initTestCase()
    {
        // Windows can be opened by name only once they are registered, so this runs before the
        // tests. The program folder is set to the source data directory, so that what is looked up
        // there comes from the source tree.
        registerTierWindows();
        Database::setProgramFolder(tapbill::test::sourceDataDir());
    }

    void registeredForTheMenu()
    {
        for (const QString &cls : {u"Tjtjjfrm"_s, u"Tjtjjeditfrm"_s, u"Tjttcbfrm"_s})
            QVERIFY2(WindowRegistry::instance().isRegistered(cls), qPrintable(cls));
    }

    // A new scheme from the list: three steps typed without a number, one corrected and one deleted
    // before saving; they are stored under the scheme's number with its rs and sl.
    void creatingAScheme()
    {
        // A030 is the right used for the scheme windows; the registration tests log in with B160.
        TAPBILL_OPEN_OFFICE(t, seedSchemes);
        QVERIFY(t.logIn({{u"A030"_s, AllRights}}));
        auto w = t.open<Tjtjjfrm>(kList);
        QVERIFY(w);
        MessageRecorder messages;
        // What the editor shows is copied into these locals and compared after the click. The
        // editor may be gone by then, and a QVERIFY that fails inside the lambda leaves only the
        // lambda, not the test.
        QString mode;
        bool editableAtStart = false, readOnlyAfter = false;
        ModalAnswer<Tjtjjeditfrm> editor([&](Tjtjjeditfrm *e) {
            mode = e->EditMode;
            editableAtStart = !e->DBGridEh1->isReadOnly() && e->N_new->isEnabled();
            // The two boxes are found by object name, while rs and sl are reached as members.
            retype(e->findChild<QWidget *>(u"bh"_s), u"05"_s);
            retype(e->findChild<QWidget *>(u"name"_s), u"新居民"_s);
            retype(e->rs, u"4"_s);
            retype(e->sl, u"6"_s);
            // The levels give 0-10, 10-20 and 20 to open: the lower bound is (level - 1) * 10, and
            // the last level takes kOpenUpperBound in place of 30.
            for (int level = 1; level <= 3; ++level) {
                e->N_new->trigger();
                // The row is read after N_new has run, since adding the step is what makes its row
                // current.
                const int row = e->DBGridEh1->currentRow();
                QVERIFY(typeStep(e->DBGridEh1, row,
                                 {{u"jb"_s, level}, {u"name"_s, u"%1级"_s.arg(level)}, {u"st"_s, (level - 1) * 10},
                                  {u"ed"_s, level == 3 ? kOpenUpperBound : qint64(level * 10)}, {u"bl"_s, u"1.5"_s}}));
            }
            // The second step is corrected, then the third deleted.
            QVERIFY(typeStep(e->DBGridEh1, 1, {{u"ed"_s, 25}}));
            // Record numbers count from 1 and grid rows from 0: row 1 above is the second step and
            // record 3 is the third.
            QVERIFY(e->jtbhs_s->dataSet()->setRecNo(3));
            e->N_delete->trigger();
            e->cmd_save->click();
            // Saving ends the editing: the grid is locked again and no further step can be added.
            // This has to be read before cmd_exit closes the window.
            readOnlyAfter = e->DBGridEh1->isReadOnly() && !e->N_new->isEnabled();
            e->cmd_exit->click();
        });
        // The click returns only when the modal editor has been closed, so all of the lambda has
        // run by the next line.
        w->cmd_new->click();
        QVERIFY(editor.came());
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(mode, u"N"_s);
        QVERIFY(editableAtStart);
        QVERIFY(readOnlyAfter);
        QCOMPARE(storedSchemes(*t.db()).last(), u"05 新居民 4 6"_s);
        const QStringList steps = storedSteps(*t.db());
        // The first four steps are the seeded ones, as 05 sorts after 01 and 02. Only two follow:
        // the deleted third step was never written, and the second ends at 25 as corrected. Both
        // carry 05, 4 and 6 although none of these was typed into the grid.
        QCOMPARE(steps.mid(4), (QStringList{u"05 1 1级 0-10 x1.500 4 6"_s, u"05 2 2级 10-25 x1.500 4 6"_s}));
        // The list stands on the new scheme.
        QCOMPARE(customerLists().jtlb->value(u"bh"_s).toString(), u"05"_s);
    }

    void savingRefused_data()
    {
        // The number typed for the scheme; 06 is free, so those rows get past the check for an
        // existing number and fail for another reason.
        QTest::addColumn<QString>("bh");
        QTest::addColumn<bool>("withLevel");
        QTest::addColumn<bool>("stepWriteFails");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("a number that exists") << u"01"_s << true << false << QStringList{u"此编号以存在！"_s};
        QTest::newRow("no number") << u""_s << true << false << QStringList{u"编号不能为空！"_s};
        QTest::newRow("a step without its level") << u"06"_s << false << false << QStringList{u"级别不能为空！"_s};
        // The operator sees the general message, while the database's own reason goes into the
        // detail of the same message.
        QTest::newRow("the steps cannot be written")
            << u"06"_s << true << true << QStringList{u"存盘失败，请检查原因！"_s};
    }

    // A refused save writes nothing and keeps what was typed, steps included, for correcting.
    void savingRefused()
    {
        QFETCH(QString, bh);
        QFETCH(bool, withLevel);
        QFETCH(bool, stepWriteFails);
        QFETCH(QStringList, messages);
        TAPBILL_OPEN_OFFICE(t, seedSchemes);
        // Only inserts into jtbhs are refused. The scheme row itself could be written, so an
        // unchanged jtlb shows that it was rolled back.
        if (stepWriteFails)
            QVERIFY(refuse(*t.db(), u"jtbhs"_s, u"INSERT"_s));
        QVERIFY(t.logIn({{u"A030"_s, AllRights}}));
        auto w = t.open<Tjtjjfrm>(kList);
        MessageRecorder recorder;
        bool stillEditing = false;
        int stepsKept = 0;
        QString nameKept;
        ModalAnswer<Tjtjjeditfrm> editor([&](Tjtjjeditfrm *e) {
            retype(e->findChild<QWidget *>(u"bh"_s), bh);
            retype(e->findChild<QWidget *>(u"name"_s), u"重复"_s);
            e->N_new->trigger();
            // The cells hold all values but the level, which is added only where the row asks for
            // it; without it the save must stop at the step.
            QVariantMap cells{{u"name"_s, u"一级"_s}, {u"st"_s, 0}, {u"ed"_s, 10}, {u"bl"_s, 1}};
            if (withLevel)
                cells.insert(u"jb"_s, 1);
            QVERIFY(typeStep(e->DBGridEh1, 0, cells));
            e->cmd_save->click();
            // Both are read inside the editor right after the refused save: the save button still
            // showing and the grid still open for typing mean that editing goes on.
            stillEditing = e->cmd_save->isVisible() && !e->DBGridEh1->isReadOnly();
            stepsKept = e->jtbhs_s->dataSet()->recordCount();
            nameKept = e->edit->text();
        });
        w->cmd_new->click();
        QVERIFY(editor.came());
        QCOMPARE(recorder.texts(), messages);
        if (stepWriteFails) // the database's reason is not dropped
            QVERIFY(recorder.requests().last().detail.contains(u"refused"_s));
        // The typed step exists only in the editor's data set at this point, so a reload after the
        // refusal would have lost it and the count would not be 1.
        QVERIFY(stillEditing);
        QCOMPARE(stepsKept, 1);
        QCOMPARE(nameKept, u"重复"_s);
        QCOMPARE(storedSchemes(*t.db()), (QStringList{u"01 居民阶梯 3 5"_s, u"02 单位 0 0"_s}));
        QCOMPARE(storedSteps(*t.db()), kStoredSteps);
        // Closing the editor dropped the typed steps.
        QVERIFY(!customerLists().jtbhs->updatesPending());
    }

    // Correcting scheme 01: a step deleted, one changed; 取消 drops such changes, 保存 stores them.
    void correctingSteps_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QStringList>("stored");
        // After 保存 these are the corrected steps, after 取消 the ones loaded again, so the editor
        // must agree with the database in both cases.
        QTest::addColumn<QStringList>("shown"); // the editor's steps afterwards
        // The new rs 4 reaches both remaining steps of scheme 01, including the first one, which
        // was not touched in the grid. Scheme 02 stays as it is.
        QTest::newRow("保存") << true
                            << QStringList{u"01 1 一级 0-10 x1.000 4 5"_s, u"01 3 三级 10-9999999999999 x2.000 4 5"_s,
                                           u"02 1 一级 0-9999999999999 x1.000 0 0"_s}
                            << QStringList{u"0-10"_s, u"10-9999999999999"_s};
        QTest::newRow("取消") << false << kStoredSteps
                            << QStringList{u"0-10"_s, u"10-20"_s, u"20-9999999999999"_s};
    }

    void correctingSteps()
    {
        QFETCH(bool, save);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, shown);
        TAPBILL_OPEN_OFFICE(t, seedSchemes);
        QVERIFY(t.logIn({{u"A030"_s, AllRights}}));
        auto w = t.open<Tjtjjfrm>(kList);
        // cmd_edit works on the list's current record, so the list is placed on 01 first.
        QVERIFY(customerLists().jtlb->locate(u"bh"_s, u"01"_s));
        MessageRecorder recorder;
        QString mode;
        QStringList loaded, after;
        ModalAnswer<Tjtjjeditfrm> editor([&](Tjtjjeditfrm *e) {
            mode = e->EditMode;
            loaded = shownBounds(e->DBGridEh1);
            retype(e->rs, u"4"_s);
            // Deleting record 2 moves the third step up, so row 1 in the next lines is the former
            // third step. Its lower bound goes from 20 to 10 to close the gap the deleted step
            // leaves.
            QVERIFY(e->jtbhs_s->dataSet()->setRecNo(2));
            e->N_delete->trigger();
            QVERIFY(typeStep(e->DBGridEh1, 1, {{u"st"_s, 10}}));
            (save ? e->cmd_save : e->cmd_undo)->click();
            // Read after saving or undoing but before closing, because the grid belongs to the
            // editor.
            after = shownBounds(e->DBGridEh1);
            e->cmd_exit->click();
        });
        w->cmd_edit->click();
        QVERIFY(editor.came());
        QCOMPARE(recorder.texts(), QStringList());
        QCOMPARE(mode, u"M"_s);
        QCOMPARE(loaded, (QStringList{u"0-10"_s, u"10-20"_s, u"20-9999999999999"_s}));
        QCOMPARE(storedSteps(*t.db()), stored);
        QCOMPARE(after, shown);
    }

    // A double click opens the scheme browsing; moving to the next scheme shows its steps; nothing edits.
    void browsingSchemes()
    {
        TAPBILL_OPEN_OFFICE(t, seedSchemes);
        QVERIFY(t.logIn({{u"A030"_s, AllRights}}));
        auto w = t.open<Tjtjjfrm>(kList);
        QStringList first, second;
        bool browsing = false, readOnly = false;
        ModalAnswer<Tjtjjeditfrm> editor([&](Tjtjjeditfrm *e) {
            // An empty EditMode means browsing; the other two ways in give N for a new scheme and
            // M for a correction.
            browsing = e->EditMode.isEmpty() && e->cmd_new->isVisible();
            // The grid's flag alone would not stop a write that goes straight to the model, so
            // setData is tried as well and must return false.
            readOnly = e->DBGridEh1->isReadOnly()
                       && !e->DBGridEh1->dataModel()->setData(e->DBGridEh1->dataModel()->index(0, 2), 99, Qt::EditRole);
            first = shownBounds(e->DBGridEh1);
            e->cmd_next->click();
            second = shownBounds(e->DBGridEh1);
            e->cmd_exit->click();
        });
        DataSetModel *model = w->DBGridEh1->dataModel();
        // The double click is sent to the viewport, because item views take mouse events there and
        // visualRect gives viewport coordinates. Row 0 is scheme 01, so the next record is 02 with
        // its single open step.
        QTest::mouseDClick(w->DBGridEh1->viewport(), Qt::LeftButton, {},
                           w->DBGridEh1->visualRect(model->index(0, 1)).center());
        QVERIFY(editor.came());
        QVERIFY(browsing);
        QVERIFY(readOnly);
        QCOMPARE(first, (QStringList{u"0-10"_s, u"10-20"_s, u"20-9999999999999"_s}));
        QCOMPARE(second, QStringList{u"0-9999999999999"_s});
        QCOMPARE(storedSteps(*t.db()), kStoredSteps);
    }

    void deletingASchemeFromTheList_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("yes: its steps go too") << true << QStringList{u"02 1 一级 0-9999999999999 x1.000 0 0"_s};
        QTest::newRow("no") << false << kStoredSteps;
    }

    void deletingASchemeFromTheList()
    {
        QFETCH(bool, yes);
        QFETCH(QStringList, steps);
        TAPBILL_OPEN_OFFICE(t, seedSchemes);
        QVERIFY(t.logIn({{u"A030"_s, AllRights}}));
        auto w = t.open<Tjtjjfrm>(kList);
        MessageRecorder recorder;
        // The answer is prepared before the click, since the question is asked and answered while
        // the click is still running.
        recorder.answer(yes ? QMessageBox::Yes : QMessageBox::No);
        w->cmd_delete->click();
        QCOMPARE(recorder.texts(), QStringList{u"是否删除当前记录资料；确认吗?"_s});
        QCOMPARE(storedSteps(*t.db()), steps);
        // Two schemes are seeded, so after a Yes the list itself must show one without being
        // opened again.
        QCOMPARE(customerLists().jtlb->recordCount(), yes ? 1 : 2);
    }

    // --- registration

    void lookingUp_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("zbxh");
        QTest::addColumn<QString>("name"); // empty: nobody loaded
        QTest::addColumn<QStringList>("messages");
        const QStringList unknown{u"此编号用户资料不存在！"_s};
        // The customer number is filled with zeros on the left up to eight places: 123 becomes
        // 00000123. The sequence number is found along with it.
        QTest::newRow("123 filled to eight") << u"code"_s << u"123"_s << u"00000123"_s << u"0101000001"_s << u"张三"_s
                                             << QStringList();
        // Five characters take three zeros in front, giving 0000'123. The quote has to stay part
        // of the value, so that the answer is an unknown customer and not an SQL error.
        QTest::newRow("a number with a quote") << u"code"_s << u"0'123"_s << u"0000'123"_s << QString() << QString()
                                               << unknown;
        // The sequence number is filled on the right up to ten places, so 0102 becomes 0102000000,
        // and the customer number is then taken from the record found.
        QTest::newRow("a sequence number right-filled") << u"zbxh"_s << u"0102"_s << u"00000124"_s
                                                        << u"0102000000"_s << u"O'Neil"_s << QStringList();
        QTest::newRow("an unknown sequence number") << u"zbxh"_s << u"9'9"_s << QString() << u"9'90000000"_s
                                                    << QString() << unknown;
    }

    void lookingUp()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QFETCH(QString, zbxh);
        QFETCH(QString, name);
        QFETCH(QStringList, messages);
        TAPBILL_OPEN_OFFICE(t, seedSchemes, seedCustomers);
        QVERIFY(t.logIn({{u"B160"_s, AllRights}}));
        auto w = t.open<Tjttcbfrm>(kRegistration);
        QVERIFY(w);
        QCOMPARE(w->code->maxLength(), 8);
        // The year box starts at the current year, which is why addBills dates its bills in that
        // year. The 75 below is the percentage that calculating() relies on for its warnings.
        QCOMPARE(w->cyear->value(), Clock::today().year());
        QCOMPARE(w->dbcs->value(), 75);
        // Nothing has been calculated yet, so there is nothing to save.
        QVERIFY(!w->cmd_save->isEnabled());
        MessageRecorder recorder;
        QLineEdit *typedInto = box == u"code" ? w->code : w->zbxh;
        typedInto->setFocus();
        typeText(typedInto, typed);
        leave(typedInto);
        QCOMPARE(recorder.texts(), messages);
        QCOMPARE(w->code->text(), code);
        QCOMPARE(w->zbxh->text(), zbxh);
        QCOMPARE(w->hm->text(), name);
        // An unknown customer sends the operator back to the customer number, even when the
        // sequence number was the box typed into.
        if (name.isEmpty())
            QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->code));
    }

    void calculating_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("persons");
        QTest::addColumn<QList<int>>("bills"); // volumes of this year's bills
        QTest::addColumn<QStringList>("bounds");
        QTest::addColumn<QString>("average");
        QTest::addColumn<bool>("warning");
        const QStringList stored{u"0-10"_s, u"10-20"_s, u"20-9999999999999"_s};
        // Two persons above the 3 of the scheme, at sl 5 each, move the bounds up by 10. The lower
        // bound 0 and the open upper bound stay. The first step then ends at 20, 75 % of that is
        // 15, and an average of 12 lies below it.
        QTest::newRow("5 on a scheme for 3: 12 below 75 % of 20")
            << u"01"_s << u"5"_s << QList<int>{12} << QStringList{u"0-20"_s, u"20-30"_s, u"30-9999999999999"_s}
            << u"12.00"_s << true;
        // The average of 10 and 20 is 15, exactly the limit, so the comparison must be strictly
        // less than.
        QTest::newRow("15 is not below 75 % of 20") << u"01"_s << u"5"_s << QList<int>{10, 20}
                                                    << QStringList{u"0-20"_s, u"20-30"_s, u"30-9999999999999"_s}
                                                    << u"15.00"_s << false;
        // An average of 0 would be below any limit, so having no bills has to be handled apart
        // from a low consumption.
        QTest::newRow("no bills this year: no warning")
            << u"01"_s << u"5"_s << QList<int>() << QStringList{u"0-20"_s, u"20-30"_s, u"30-9999999999999"_s}
            << u"0.00"_s << false;
        // No person is above the scheme's 3, so nothing is added, and 25 is well over 75 % of 10.
        QTest::newRow("3 on a scheme for 3: the bounds as stored")
            << u"01"_s << u"3"_s << QList<int>{25} << stored << u"25.00"_s << false;
        // Scheme 03 has rs 0 and its bounds are multiplied by the persons: 10 * 4 = 40 and 20 * 4
        // = 80. The limit is 75 % of 40, which is 30, and the average 12.5 is below it.
        QTest::newRow("per person, 4 persons") << u"03"_s << u"4"_s << QList<int>{12, 13}
                                               << QStringList{u"0-40"_s, u"40-80"_s, u"80-9999999999999"_s}
                                               << u"12.50"_s << true;
    }

    // 计算 shows the bounds for the household and the average, warns, and moves the focus; nothing is written.
    void calculating()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, persons);
        QFETCH(QList<int>, bills);
        QFETCH(QStringList, bounds);
        QFETCH(QString, average);
        QFETCH(bool, warning);
        TAPBILL_OPEN_OFFICE(t, seedSchemes, seedCustomers, [&bills](Database &db) { return addBills(db, bills); });
        QVERIFY(t.logIn({{u"B160"_s, AllRights}}));
        auto w = t.open<Tjttcbfrm>(kRegistration);
        MessageRecorder recorder;
        w->code->setFocus();
        typeText(w->code, u"123"_s);
        leave(w->code);
        // The scheme is filled in after the lookup, so that it stands in place of the customer's
        // own, which is 01.
        fill(w->jtbh, scheme);
        QCOMPARE(w->bh->text(), scheme);
        retype(w->jtysrl, persons);
        w->cmd_calc->click();
        QCOMPARE(recorder.texts(), QStringList());
        QCOMPARE(shownBounds(w->DBGridEh1), bounds);
        QCOMPARE(w->pjysl->text(), average);
        QCOMPARE(w->lbl_check->isVisible(), warning);
        QCOMPARE(w->lbl_check->text(), u"请核对用户人数"_s);
        // A warning leads back to the persons, the value to be checked; otherwise the next step is
        // saving. The warning does not lock 存盘, as the following line shows.
        QCOMPARE(w->focusWidget(), warning ? static_cast<QWidget *>(w->jtysrl) : static_cast<QWidget *>(w->cmd_save));
        QVERIFY(w->cmd_save->isEnabled());
        // Scheme 03 adds three more steps at the end, so only the first four are compared with the
        // seeded list.
        QCOMPARE(storedSteps(*t.db()).mid(0, 4), kStoredSteps);
        // The customer is still on 01 even where the row calculated with 03.
        QCOMPARE(t->scalar(u"SELECT jtbh FROM jmda WHERE code = '00000123'"_s).toString(), u"01"_s);
    }

    // 存盘 follows 计算 for the values shown; a change of persons or scheme asks for 计算 again.
    void savingOnlyAfterCalculating()
    {
        TAPBILL_OPEN_OFFICE(t, seedSchemes, seedCustomers);
        QVERIFY(t.logIn({{u"B160"_s, AllRights}}));
        auto w = t.open<Tjttcbfrm>(kRegistration);
        MessageRecorder recorder;
        // The text is set directly here, and leaving the box is what starts the lookup.
        w->code->setText(u"123"_s);
        leave(w->code);
        QVERIFY(!w->cmd_save->isEnabled());
        // The lookup alone is enough for 计算: the customer's stored scheme and persons are used,
        // with nothing more typed.
        w->cmd_calc->click();
        QVERIFY(w->cmd_save->isEnabled());
        // Changing the persons makes the calculated bounds stale, so the earlier 计算 no longer
        // permits saving.
        retype(w->jtysrl, u"6"_s);
        w->cmd_calc->setFocus(); // leaving the box takes the persons
        QVERIFY(!w->cmd_save->isEnabled());
        w->cmd_calc->click();
        QVERIFY(w->cmd_save->isEnabled());
        // A change of scheme takes effect at once, without leaving the box for another one first.
        fill(w->jtbh, u"03"_s);
        QVERIFY(!w->cmd_save->isEnabled());
        // The scheme's own steps, as stored, until 计算.
        QCOMPARE(shownBounds(w->DBGridEh1), (QStringList{u"0-10"_s, u"10-20"_s, u"20-9999999999999"_s}));
        w->cmd_calc->click();
        QVERIFY(w->cmd_save->isEnabled());
        w->cmd_save->click();
        QCOMPARE(recorder.texts(), QStringList());
        QCOMPARE(t->scalar(u"SELECT jtbh FROM jmda WHERE code = '00000123'"_s).toString(), u"03"_s);
        // Both values last shown are stored together: the scheme changed to 03 and the persons
        // changed to 6.
        QCOMPARE(t->scalar(u"SELECT jtysrl FROM jmda WHERE code = '00000123'"_s).toInt(), 6);
        // The tier switch is not this window's.
        QCOMPARE(t->scalar(u"SELECT jtbz FROM jmda WHERE code = '00000123'"_s).toInt(), 1);
        // The window is emptied for the next customer.
        QVERIFY(w->code->text().isEmpty());
        QVERIFY(w->zbxh->text().isEmpty());
        QVERIFY(w->hm->text().isEmpty());
        // The customer's data set is emptied along with the boxes; a record left in it could be
        // saved or printed under the next customer.
        QVERIFY(w->customer()->isEmpty());
        QVERIFY(!w->cmd_save->isEnabled());
        QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->code));
    }

    void savingRefusedRegistration_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("persons");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // 计算 accepts 0 persons and leaves 存盘 enabled, so the check under test is the one made on
        // saving. The focus then goes to the box to be corrected.
        QTest::newRow("persons 0") << u"00000123"_s << u"0"_s << false << u"请输入核定人数！"_s << u"jtysrl"_s;
        QTest::newRow("the database refuses") << u"00000123"_s << u"4"_s << true << u"存盘失败，请检查原因！"_s
                                              << QString();
    }

    // Bad values are refused with nothing written, and the window keeps them for correcting.
    void savingRefusedRegistration()
    {
        QFETCH(QString, code);
        QFETCH(QString, persons);
        QFETCH(bool, refused);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TAPBILL_OPEN_OFFICE(t, seedSchemes, seedCustomers);
        // Refused after seeding, which inserts into jmda but does not update it; reading the
        // customer still works, so only the save fails.
        if (refused)
            QVERIFY(refuse(*t.db(), u"jmda"_s, u"UPDATE"_s));
        QVERIFY(t.logIn({{u"B160"_s, AllRights}}));
        auto w = t.open<Tjttcbfrm>(kRegistration);
        w->code->setText(code);
        leave(w->code);
        retype(w->jtysrl, persons);
        // A click made from code does not move the focus as the mouse would, so the persons box is
        // left explicitly and its value taken before 计算 runs.
        w->cmd_calc->setFocus();
        w->cmd_calc->click();
        // Recording starts only after 计算, so the list holds just what saving reports.
        MessageRecorder recorder;
        w->cmd_save->click();
        QCOMPARE(recorder.texts(), QStringList{message});
        if (refused)
            QVERIFY(recorder.requests().last().detail.contains(u"refused"_s));
        if (!focus.isEmpty())
            QCOMPARE(w->focusWidget()->objectName(), focus);
        QCOMPARE(w->code->text(), code);
        QCOMPARE(w->jtysrl->text(), persons);
        // In both rows the typed persons differ from the stored 3, so a partial write would show
        // here.
        QCOMPARE(t->scalar(u"SELECT jtysrl FROM jmda WHERE code = :c"_s, {{u"c"_s, code}}).toInt(), 3);
    }

    void printingTheSurvey_data()
    {
        // The mark depends on the site: with a QVC or DUZ row in syscs1 the form is still printed,
        // but jtdtbj stays unset.
        QTest::addColumn<QString>("site"); // the syscs1 row present, if any
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<int>("marked");
        QTest::newRow("a plain site marks the customer") << QString() << true << true << 1;
        QTest::newRow("town works ('QVC'): no mark") << u"QVC"_s << true << true << 0;
        QTest::newRow("minimum consumption ('DUZ'): no mark") << u"DUZ"_s << true << true << 0;
        QTest::newRow("answered No: nothing printed") << QString() << false << false << 0;
    }

    void printingTheSurvey()
    {
        QFETCH(QString, site);
        QFETCH(bool, yes);
        QFETCH(bool, printed);
        QFETCH(int, marked);
        TAPBILL_OPEN_OFFICE(t, seedSchemes, seedCustomers);
        if (!site.isEmpty())
            QVERIFY(t->exec(u"INSERT INTO syscs1 (bh, name, cs) VALUES (:bh, :bh, 1)"_s, {{u"bh"_s, site}}));
        QVERIFY(t.logIn({{u"B160"_s, AllRights}}));
        auto w = t.open<Tjttcbfrm>(kRegistration);
        RecordingCanvas canvas;
        bool printedOut = false;
        // The hook stands in for the printer: it notes whether the job is a direct print of the
        // expected template and draws the report on the recording canvas, whose texts are checked
        // below. Its return value tells the window whether printing succeeded.
        ScopedPrintHook printer([&](const PrintJob &job) {
            printedOut = !job.preview && job.templateName == u"jtdcb.apt";
            return job.report.render(canvas);
        });
        w->code->setText(u"123"_s);
        leave(w->code);
        MessageRecorder recorder;
        recorder.answer(yes ? QMessageBox::Yes : QMessageBox::No);
        w->cmd_print->click();
        QCOMPARE(recorder.texts(), QStringList{u"是否打印用户资料调查表吗？"_s});
        QCOMPARE(printedOut, printed);
        QCOMPARE(t->scalar(u"SELECT jtdtbj FROM jmda WHERE code = '00000123'"_s).toInt(), marked);
        // After a No nothing was drawn, so there are no texts to look for.
        if (!printed)
            return;
        const QStringList texts = canvas.textStrings();
        for (const QString &shown : {u"00000123"_s, u"0101000001"_s, u"张三"_s, u"人民路1号"_s})
            QVERIFY2(texts.contains(shown), qPrintable(shown));
    }

    // A form that did not reach the printer marks nobody.
    void printingFails()
    {
        TAPBILL_OPEN_OFFICE(t, seedSchemes, seedCustomers);
        QVERIFY(t.logIn({{u"B160"_s, AllRights}}));
        auto w = t.open<Tjttcbfrm>(kRegistration);
        // Returning false reports a failed print. The mark has to follow a successful print,
        // because a customer marked too early would count as surveyed without ever getting the
        // form.
        ScopedPrintHook printer([](const PrintJob &) { return false; });
        w->code->setText(u"123"_s);
        leave(w->code);
        MessageRecorder recorder;
        w->cmd_print->click();
        QCOMPARE(t->scalar(u"SELECT jtdtbj FROM jmda WHERE code = '00000123'"_s).toInt(), 0);
    }
};

// With Qt Widgets in the build this macro creates a QApplication, which the windows need before
// any of them can be constructed.
QTEST_MAIN(TestTierWindows)
#include "test_tierwindows.moc"
