// Other receivables: the list's search, collecting and undoing it, the refusals of a collected entry,
// and the entry dialog's customer number and required fields.

#include "charging/receivables/receivableeditor.h"
#include "charging/receivables/receivablelist.h"
#include "charging/receivables/receivables_windows.h"
#include "charging/services/charging_lists.h"
#include "core/rules/customer_code.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/numberlength.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// Drives the receivables list window and its entry dialog through their own buttons and fields,
// against a small seeded database. Each test fixes the clock first, opens the office with the seed
// rows, logs in with the rights it needs and only then opens the window. After acting it compares
// the messages shown, the state of the window's dataset and the row read back by a separate query,
// so a change that is only displayed or only stored is noticed. Tests rely on the ids 1 to 4 that
// follow from the insertion order.
const QString kList = u"Tqtysglfrm"_s;

// The seed dates and the expected ranges hang on this day: thirty days back is 2024-05-16, which
// keeps entries 1 to 3 in the default range and leaves the April entry out. Moving it means
// recalculating both.
QDate today()
{
    return QDate(2024, 6, 15);
}

// Customers 00000001 张三 and 00000002 O'Neil%李; items 01 水表费, 02 材料费; operators T0001 and T0002.
//
//  id  code      rq          bh  je   shbj  skrq        sky
//  1   00000001  2024-06-01  01  50   0
//  2   00000002  2024-06-10  02  20   1     2024-06-11  T0002
//  3   00000001  2024-06-15  02  30   0     (today, late in the day: the last day counts whole)
//  4   00000002  2024-04-01  01  10   0     (older than thirty days)
bool seed(Database &db)
{
    // The doubled quote is SQL escaping and stores a single one. The quote and the percent sign in
    // the second name are there on purpose: the search rows type them to show that neither is
    // taken as SQL or as a pattern.
    const QStringList statements{
        u"INSERT INTO jmda (code, hm, shbj) VALUES ('00000001', '张三', 1)"_s,
        u"INSERT INTO jmda (code, hm, shbj) VALUES ('00000002', 'O''Neil%李', 1)"_s,
        u"INSERT INTO qtxm (bh, name) VALUES ('01', '水表费')"_s,
        u"INSERT INTO qtxm (bh, name) VALUES ('02', '材料费')"_s,
        u"INSERT INTO mmk (dm, xm, cnje) VALUES ('T0001', '测试员', 0)"_s,
        u"INSERT INTO mmk (dm, xm, cnje) VALUES ('T0002', '收款二', 0)"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    // The collection date and cashier are variants so that an entry not collected can bind them as
    // NULL by passing an empty QVariant.
    struct Entry
    {
        QString code, hm;
        QDate rq;
        QString bh;
        int je;
        int shbj;
        QVariant skrq, sky;
    };
    // Order matters: ids are handed out as the rows go in, so inserting an entry in the middle
    // would shift the ids that the tests name, and a fifth one would take the id they expect for a
    // newly registered entry.
    const QList<Entry> entries{
        {u"00000001"_s, u"张三"_s, QDate(2024, 6, 1), u"01"_s, 50, 0, QVariant(), QVariant()},
        {u"00000002"_s, u"O'Neil%李"_s, QDate(2024, 6, 10), u"02"_s, 20, 1, QDate(2024, 6, 11), u"T0002"_s},
        {u"00000001"_s, u"张三"_s, QDate(2024, 6, 15), u"02"_s, 30, 0, QVariant(), QVariant()},
        {u"00000002"_s, u"O'Neil%李"_s, QDate(2024, 4, 1), u"01"_s, 10, 0, QVariant(), QVariant()},
    };
    for (const Entry &e : entries) {
        // No id is given, so the database assigns it. Values are bound here, which is why the
        // customer name appears in the list above with a plain quote and not a doubled one.
        if (!db.exec(u"INSERT INTO qtsf (code, hm, rq, bh, je, jby, skrq, sky, shbj) "
                     u"VALUES (:code, :hm, :rq, :bh, :je, 'T0001', :skrq, :sky, :shbj)"_s,
                     {{u"code"_s, e.code}, {u"hm"_s, e.hm}, {u"rq"_s, e.rq}, {u"bh"_s, e.bh}, {u"je"_s, e.je},
                      {u"skrq"_s, e.skrq}, {u"sky"_s, e.sky}, {u"shbj"_s, e.shbj}}))
            return false;
    }
    return true;
}

// The entries listed, by their id (entered in the order of the table above).
QList<int> listed(const DataSet *ds)
{
    QList<int> ids;
    // An inactive dataset gives -1, which is no seeded id. Otherwise a search that failed to open
    // would look the same as one that found nothing, and one search row does expect an empty list.
    if (!ds->isActive())
        return {-1};
    // Ids come in dataset order, so comparing the result with a list checks the sorting as well as
    // the selection.
    for (int row = 0; row < ds->recordCount(); ++row)
        ids << ds->valueAt(row, u"id"_s).toInt();
    return ids;
}

// Collecting, editing and deleting act on the current record, so tests call this first and verify
// the result; false means the id is not in the list.
bool standOn(DataSet *ds, int id)
{
    return ds->locate(u"id"_s, id);
}

// Reads the table and not the dataset, to tell what was saved from what is shown. The column text
// is pasted into the statement, so an expression such as COALESCE(sky, '') works too, but it must
// come from the test itself.
QVariant stored(OfficeFixture &t, int id, const QString &column)
{
    return t->scalar(u"SELECT "_s + column + u" FROM qtsf WHERE id = :id"_s, {{u"id"_s, id}});
}

} // namespace

class TestReceivables : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test repeats every test function for each row of this global table, on top of the
    // function's own data rows.
    void initTestCase_data() { addDialects(); }
    // Runs once before the tests, since each of them opens the list by its registered name.
    void initTestCase() { registerReceivableWindows(); }

    void opening()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seed);
        QVERIFY(t.logIn({{u"C110"_s, AllRights}, {u"B120"_s, AllRights}}));
        auto w = t.open<Tqtysglfrm>(kList);
        QVERIFY(w.get());
        // The range runs from thirty days before the fixed day, 15 June back to 16 May, up to that
        // day itself.
        QCOMPARE(w->rq1->date(), QDate(2024, 5, 16));
        QCOMPARE(w->rq2->date(), today());
        QVERIFY(w->rb_all->isChecked());
        // Compares pointers: the window must work on the shared dataset of chargingLists(), so a
        // private copy holding the same rows would fail here.
        QCOMPARE(w->main_dbf->dataSet(), chargingLists().qtsf);
        // Run once on opening: the last thirty days, by date.
        QCOMPARE(listed(w->qtsf()), (QList<int>{1, 2, 3}));
        // Row 0 is entry 1, whose stored item is 01; the column has to show the name from qtxm
        // instead of that number.
        QCOMPARE(w->DBGridEh1->cellText(0, w->DBGridEh1->columnIndex(u"Tbhmc"_s)), u"水表费"_s);
        QCOMPARE(w->N_true->text(), u"收款"_s);
        QCOMPARE(w->N_untrue->text(), u"取消收款"_s);
        QVERIFY(w->N_true->isEnabled());
        QVERIFY(w->N_untrue->isEnabled());
    }

    void rightsOfCollecting()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seed);
        // The same window as in opening(), but with four rights listed by name instead of
        // AllRights. They are enough to open the list, yet not to collect or take back, so both
        // actions must be disabled.
        QVERIFY(t.logIn({{u"C110"_s, u"run,new,edit,del"_s}}));
        auto w = t.open<Tqtysglfrm>(kList);
        QVERIFY(w.get());
        QVERIFY(!w->N_true->isEnabled());
        QVERIFY(!w->N_untrue->isEnabled());
    }

    void search_data()
    {
        // Keys are the object names of the input boxes. A box not mentioned keeps what the window
        // put there, so the default thirty days still narrow every row that sets no dates.
        QTest::addColumn<QVariantMap>("boxes");
        QTest::addColumn<QString>("state");
        // Holds entry ids in list order, because it is compared with listed().
        QTest::addColumn<QList<int>>("amounts");
        QTest::addColumn<QVariantMap>("shown"); // box texts after the search

        // Entry 4 is not collected either, but its April date lies outside the default range,
        // hence 1 and 3 only.
        QTest::newRow("未审核") << QVariantMap() << u"rb_open"_s << QList<int>{1, 3} << QVariantMap();
        QTest::newRow("已审核") << QVariantMap() << u"rb_collected"_s << QList<int>{2} << QVariantMap();
        // Both ends are included: entry 4 falls on the first day and entry 1 on the last. It also
        // shows the order by date, as 4 comes before 1.
        QTest::newRow("dates as whole days")
            << QVariantMap{{u"rq1"_s, QDate(2024, 4, 1)}, {u"rq2"_s, QDate(2024, 6, 1)}} << QString()
            << QList<int>{4, 1} << QVariantMap();
        // Typing 2 must become 00000002 and be copied into the empty upper box. Customer 00000002
        // has entries 2 and 4, and the default dates leave only 2.
        QTest::newRow("a number alone is the whole range, filled")
            << QVariantMap{{u"code1"_s, u"2"_s}} << QString() << QList<int>{2}
            << QVariantMap{{u"code1"_s, u"00000002"_s}, {u"code2"_s, u"00000002"_s}};
        QTest::newRow("a quote and a percent sign find what was typed")
            << QVariantMap{{u"hm"_s, u"O'Neil%"_s}} << QString() << QList<int>{2} << QVariantMap();
        // Used as a pattern, 张% would match entries 1 and 3. Taken literally it matches no name,
        // so the list is empty.
        QTest::newRow("a percent sign is no wildcard")
            << QVariantMap{{u"hm"_s, u"张%"_s}} << QString() << QList<int>{} << QVariantMap();
        // The upper box is filled from the lower one as with customer numbers, yet all three
        // entries of the default range stay listed.
        QTest::newRow("the reading-sequence range narrows nothing")
            << QVariantMap{{u"zbxh1"_s, u"0101000001"_s}} << QString() << QList<int>{1, 2, 3}
            << QVariantMap{{u"zbxh2"_s, u"0101000001"_s}};
    }

    void search()
    {
        QFETCH(QVariantMap, boxes);
        QFETCH(QString, state);
        QFETCH(QList<int>, amounts);
        QFETCH(QVariantMap, shown);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seed);
        // Puts entry 3 at 18:30 on the last day of the range. An upper limit compared as midnight
        // of that day would drop it from the rows that expect 1, 2, 3 or 1, 3.
        QVERIFY(t->exec(u"UPDATE qtsf SET rq = :late WHERE id = 3"_s,
                        {{u"late"_s, QDateTime(today(), QTime(18, 30))}}));
        QVERIFY(t->exec(u"UPDATE syscs SET Lauto = 1"_s));
        QVERIFY(t.logIn({{u"C110"_s, AllRights}}));
        auto w = t.open<Tqtysglfrm>(kList);
        QVERIFY(w.get());
        // Anything that is not a date box is cast to a line edit unchecked, so a data row may name
        // only these two kinds of widget. A misspelt name stops at the check with the name
        // printed.
        for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
            QWidget *box = w->findChild<QWidget *>(it.key());
            QVERIFY2(box, qPrintable(it.key()));
            if (auto *date = qobject_cast<QDateEdit *>(box))
                date->setDate(it.value().toDate());
            else
                static_cast<QLineEdit *>(box)->setText(it.value().toString());
        }
        // An empty state leaves the choice as opened, which is rb_all.
        if (!state.isEmpty())
            w->findChild<QRadioButton *>(state)->click();
        w->getda->click();
        QCOMPARE(listed(w->qtsf()), amounts);
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            QCOMPARE(w->findChild<QLineEdit *>(it.key())->text(), it.value().toString());
    }

    void collectedEntryRefused_data()
    {
        // Three ways to reach the collected entry 2, each with its own wording of the refusal. The
        // texts differ on purpose in the expectations, so they cannot be merged into one.
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("message");
        QTest::newRow("修改") << u"edit"_s << u"此记录已收费！"_s;
        QTest::newRow("删除") << u"delete"_s << u"此记录已审核！"_s;
        QTest::newRow("dialog 修改(&E)") << u"dialog"_s << u"此记录已收款！"_s;
    }

    void collectedEntryRefused()
    {
        QFETCH(QString, route);
        QFETCH(QString, message);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seed);
        QVERIFY(t.logIn({{u"C110"_s, AllRights}, {u"B120"_s, AllRights}}));
        auto w = t.open<Tqtysglfrm>(kList);
        QVERIFY(w.get());
        DataSet *ds = w->qtsf();
        QVERIFY(standOn(ds, 2));
        MessageRecorder messages;
        bool dialogCame = false;
        {
            // The callback runs while the double click is still waiting in the modal dialog.
            // Opening this way must leave the dataset in Browse, and pressing the dialog's own
            // edit button on a collected entry must not move it to Edit.
            ModalAnswer<Tqtyseditfrm> dialog([&](Tqtyseditfrm *e) {
                dialogCame = true;
                QCOMPARE(ds->state(), DataSet::State::Browse);
                e->cmd_edit->click();
                QCOMPARE(ds->state(), DataSet::State::Browse);
            });
            if (route == u"edit"_s)
                w->cmd_edit->click();
            else if (route == u"delete"_s)
                w->cmd_delete->click();
            else
                w->DBGridEh1DblClick();
        }
        // Only the double click may bring up the dialog; the list's edit and delete buttons have
        // to refuse before one appears.
        QCOMPARE(dialogCame, route == u"dialog"_s);
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(rowCount(*t.db(), u"qtsf"_s), 4);
        QCOMPARE(stored(t, 2, u"shbj"_s).toInt(), 1);
    }

    void collectAndUndo()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seed);
        QVERIFY(t.logIn({{u"C110"_s, AllRights}}));
        auto w = t.open<Tqtysglfrm>(kList);
        QVERIFY(w.get());
        DataSet *ds = w->qtsf();
        MessageRecorder messages;

        // Undoing an entry not collected, and the No answer, change nothing.
        QVERIFY(standOn(ds, 1));
        w->N_untrue->trigger();
        QCOMPARE(messages.texts(), QStringList{u"此记录未收款！"_s});
        messages.clear();
        // Queues a No for the next question. Where no answer is queued, as in the next step, the
        // question passes as agreed and the collection goes through.
        messages.answer(QMessageBox::No);
        w->N_true->trigger();
        QCOMPARE(messages.texts(), QStringList{u"是否确认收款吗？"_s});
        QCOMPARE(stored(t, 1, u"shbj"_s).toInt(), 0);

        messages.clear();
        w->N_true->trigger();
        QCOMPARE(messages.texts(), QStringList{u"是否确认收款吗？"_s});
        QCOMPARE(stored(t, 1, u"shbj"_s).toInt(), 1);
        QCOMPARE(stored(t, 1, u"skrq"_s).toDate(), today());
        QCOMPARE(stored(t, 1, u"sky"_s).toString(), u"T0001"_s);

        messages.clear();
        // The second attempt is refused straight away: only the refusal is recorded, without the
        // confirming question.
        w->N_true->trigger();
        QCOMPARE(messages.texts(), QStringList{u"此记录已收款！"_s});

        messages.clear();
        w->N_untrue->trigger();
        QCOMPARE(messages.texts(), QStringList{u"是否取消收款吗？"_s});
        QCOMPARE(stored(t, 1, u"shbj"_s).toInt(), 0);
        // COALESCE lets a cashier cleared to NULL and one cleared to an empty text both pass.
        QCOMPARE(stored(t, 1, u"COALESCE(sky, '')"_s).toString(), QString());
        QCOMPARE(stored(t, 1, u"skrq"_s).toDate(), today()); // the former collection date stays

        // Collected again another day: the new date.
        FixedClock later(today().addDays(3));
        // The dataset still stands on entry 1, and the second clock now gives 18 June. As undoing
        // left 15 June in the row, this shows that the old date is overwritten and not kept.
        w->N_true->trigger();
        QCOMPARE(stored(t, 1, u"shbj"_s).toInt(), 1);
        QCOMPARE(stored(t, 1, u"skrq"_s).toDate(), today().addDays(3));
    }

    // An entry collected (or taken back) at another workstation after this list was read, by the same
    // cashier on the same day: this window's collection is refused in its own words, never made twice,
    // and the list shows the entry as it stands.
    void collectedElsewhere_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("collect");
        // A statement run after the list was read, so the window still holds the old row when its
        // action is triggered.
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QStringList>("said");
        // The question comes first and the refusal second, so the stored state has to be examined
        // after the operator agrees, not just from the row on screen.
        QTest::newRow("collected twice") << 1 << true
                                         << u"UPDATE qtsf SET shbj = 1, skrq = :today, sky = 'T0001' WHERE id = 1"_s
                                         << QStringList{u"是否确认收款吗？"_s, u"此记录已收款！"_s};
        QTest::newRow("taken back twice") << 2 << false << u"UPDATE qtsf SET shbj = 0, sky = NULL WHERE id = 2"_s
                                          << QStringList{u"是否取消收款吗？"_s, u"此记录未收款！"_s};
        // Deleted there: said to be gone and taken out of the list.
        QTest::newRow("deleted, then collected") << 1 << true << u"DELETE FROM qtsf WHERE id = 1"_s
                                                 << QStringList{u"是否确认收款吗？"_s, u"此记录已不存在，已被其他用户删除！"_s};
        QTest::newRow("deleted, then taken back") << 2 << false << u"DELETE FROM qtsf WHERE id = 2"_s
                                                  << QStringList{u"是否取消收款吗？"_s, u"此记录已不存在，已被其他用户删除！"_s};
    }
    void collectedElsewhere()
    {
        QFETCH(int, id);
        QFETCH(bool, collect);
        QFETCH(QString, elsewhere);
        QFETCH(QStringList, said);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seed);
        QVERIFY(t.logIn({{u"C110"_s, AllRights}}));
        auto w = t.open<Tqtysglfrm>(kList);
        QVERIFY(w.get());
        DataSet *ds = w->qtsf();
        QVERIFY(standOn(ds, id));
        // Taken before the change elsewhere: three entries are listed, so a deleted one must leave
        // two.
        const int listed = ds->recordCount();
        QVERIFY(t->exec(elsewhere, {{u"today"_s, today()}}));
        MessageRecorder messages;
        (collect ? w->N_true : w->N_untrue)->trigger();
        QCOMPARE(messages.texts(), said);
        // A deleted entry has no row left to read, so these cases check that it is gone from both
        // list and table and stop before the comparisons below.
        if (elsewhere.startsWith(u"DELETE"_s)) {
            QCOMPARE(ds->recordCount(), listed - 1);
            QVERIFY(!ds->locate(u"id"_s, id));
            QCOMPARE(test::rowCount(*t.db(), u"qtsf"_s, u"id = :id"_s, {{u"id"_s, id}}), 0);
            return;
        }
        // The table keeps what the other workstation wrote, which is the same state this window
        // was asking for; the dataset must then show that state too, cashier included.
        QCOMPARE(stored(t, id, u"shbj"_s).toInt(), int(collect));
        QCOMPARE(ds->value(u"shbj"_s).toBool(), collect);
        QCOMPARE(ds->value(u"sky"_s).toString(), collect ? u"T0001"_s : QString());
    }

    void refusedCollection()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seed);
        QVERIFY(t.logIn({{u"C110"_s, AllRights}}));
        auto w = t.open<Tqtysglfrm>(kList);
        QVERIFY(w.get());
        DataSet *ds = w->qtsf();
        QVERIFY(standOn(ds, 1));
        // Set up only after the window is open and standing on the entry, so that the first thing
        // to fail is the saving of the collection.
        QVERIFY(refuse(*t.db(), u"qtsf"_s, u"UPDATE"_s));
        MessageRecorder messages;
        w->N_true->trigger();
        // Index 0 is the confirming question and index 1 the failure. Using value() gives an empty
        // text, and so a readable mismatch, if the second message never came.
        QCOMPARE(messages.texts().value(1), u"存盘失败，请检查原因！"_s);
        QCOMPARE(ds->state(), DataSet::State::Browse);
        QVERIFY(!ds->value(u"shbj"_s).toBool()); // the change is cancelled, not shown as done
        QCOMPARE(stored(t, 1, u"shbj"_s).toInt(), 0);
    }

    void registering_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("item");
        // All messages of the whole dialog run in order, so an unexpected extra one fails the row
        // too.
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("code"); // stored; empty: nothing stored
        QTest::addColumn<QString>("hm");

        // An unknown customer is only a warning: the padded number is stored and the name stays
        // empty. The two rows for required fields differ, since there nothing is stored.
        QTest::newRow("123 is 00000123, reported, saved still")
            << u"123"_s << u"01"_s << QStringList{u"此编号的用户档案资料不存在！"_s} << u"00000123"_s << QString();
        QTest::newRow("a known customer's name is taken")
            << u"2"_s << u"02"_s << QStringList() << u"00000002"_s << u"O'Neil%李"_s;
        QTest::newRow("用户编号 required") << QString() << u"01"_s << QStringList{u"用户编号不能为空！"_s} << QString()
                                        << QString();
        QTest::newRow("应收项目 required") << u"1"_s << QString() << QStringList{u"应收项目不能为空！"_s} << QString()
                                        << QString();
    }

    void registering()
    {
        QFETCH(QString, typed);
        QFETCH(QString, item);
        QFETCH(QStringList, messages);
        QFETCH(QString, code);
        QFETCH(QString, hm);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seed);
        QVERIFY(t.logIn({{u"C110"_s, AllRights}, {u"B120"_s, AllRights}}));
        auto w = t.open<Tqtysglfrm>(kList);
        QVERIFY(w.get());
        MessageRecorder recorder;
        // Runs inside the modal loop that the click on cmd_new starts. A failed check in here
        // leaves only the callback, not the test function, which is why came() is checked
        // separately afterwards.
        ModalAnswer<Tqtyseditfrm> dialog([&](Tqtyseditfrm *e) {
            // Focus changes reach the fields only in an active window; without this, leaving the
            // number would not trigger the filling and the name lookup.
            QVERIFY(activate(e));
            DataSet *ds = e->main_dbf->dataSet();
            QCOMPARE(ds->state(), DataSet::State::Insert);
            QCOMPARE(ds->value(u"rq"_s).toDate(), today());
            QVERIFY(!e->oldhm->isEnabled());
            e->new_->setFocus();
            if (!typed.isEmpty())
                retype(e->new_, typed);
            e->edit->setFocus(); // leaving the number
            // The box must show the filled number as soon as the focus has left it, before saving:
            // 123 reads 00000123.
            if (!typed.isEmpty())
                QCOMPARE(e->new_->text(), CodeZeroPad(typed, 8, true));
            // Deliberately not the operator T0001 who does the collecting in the other tests, so
            // finding T0002 in jby proves the choice made here was stored.
            e->jbr->setKeyValue(u"T0002"_s);
            if (!item.isEmpty())
                e->xmmc->setKeyValue(item);
            retype(e->edit, u"12.5"_s);
            e->cmd_save->click();
            QCOMPARE(recorder.texts(), messages);
            // A refused save leaves the new record in Insert; the row count after the dialog has
            // closed then shows that it was not stored on the way out.
            QCOMPARE(ds->state(), code.isEmpty() ? DataSet::State::Insert : DataSet::State::Browse);
        });
        w->cmd_new->click();
        QVERIFY(dialog.came());
        // The seed has four entries, so a stored one is the fifth and is read back as id 5.
        QCOMPARE(rowCount(*t.db(), u"qtsf"_s), code.isEmpty() ? 4 : 5);
        if (!code.isEmpty()) {
            QCOMPARE(t->scalar(u"SELECT code FROM qtsf WHERE id = 5"_s).toString(), code);
            QCOMPARE(t->scalar(u"SELECT COALESCE(hm, '') FROM qtsf WHERE id = 5"_s).toString(), hm);
            QCOMPARE(t->scalar(u"SELECT jby FROM qtsf WHERE id = 5"_s).toString(), u"T0002"_s);
            QCOMPARE(t->scalar(u"SELECT shbj FROM qtsf WHERE id = 5"_s).toInt(), 0);
        }
    }

    // The entry fills a typed number to the office's number length, whatever the fill switch says: the
    // customer stored under a shorter or a longer number than eight is found and his name taken.
    void numbersOfTheOfficesLength_data()
    {
        QTest::addColumn<int>("codelen");
        QTest::addColumn<QString>("stored");
        QTest::newRow("codelen 6") << 6 << u"000002"_s;
        QTest::newRow("codelen 10") << 10 << u"0000000002"_s;
    }
    void numbersOfTheOfficesLength()
    {
        QFETCH(int, codelen);
        QFETCH(QString, stored);
        FixedClock clock(today());
        // Runs as part of preparing the database, before login. Only jmda is renumbered, while the
        // seeded entries keep 00000002, so the name can be found only through the customer's new
        // number. The last argument of setNumberLength turns the fill switch off.
        TAPBILL_OPEN_OFFICE(t, seed, [&](Database &db) {
            return setNumberLength(db, codelen, false) && renumberIn(db, u"00000002"_s, stored, {u"jmda"_s});
        });
        QVERIFY(t.logIn({{u"C110"_s, AllRights}, {u"B120"_s, AllRights}}));
        auto w = t.open<Tqtysglfrm>(kList);
        QVERIFY(w.get());
        MessageRecorder recorder;
        ModalAnswer<Tqtyseditfrm> dialog([&](Tqtyseditfrm *e) {
            QVERIFY(activate(e));
            e->new_->setFocus();
            retype(e->new_, u"2"_s);
            e->edit->setFocus(); // leaving the number
            // With a length of 6 the typed 2 becomes 000002, with 10 it becomes 0000000002; a
            // fixed eight digits would miss the customer in both cases.
            QCOMPARE(e->new_->text(), stored);
            QCOMPARE(e->oldhm->text(), u"O'Neil%李"_s);
            e->jbr->setKeyValue(u"T0002"_s);
            e->xmmc->setKeyValue(u"01"_s);
            retype(e->edit, u"12.5"_s);
            e->cmd_save->click();
            QCOMPARE(recorder.texts(), QStringList());
        });
        w->cmd_new->click();
        QVERIFY(dialog.came());
        QCOMPARE(t->scalar(u"SELECT code FROM qtsf WHERE id = 5"_s).toString(), stored);
        QCOMPARE(t->scalar(u"SELECT hm FROM qtsf WHERE id = 5"_s).toString(), u"O'Neil%李"_s);
    }

    void editingOpenEntry()
    {
        // An entry not collected is changed through 修改; closing the dialog while editing keeps nothing.
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seed);
        QVERIFY(t.logIn({{u"C110"_s, AllRights}, {u"B120"_s, AllRights}}));
        auto w = t.open<Tqtysglfrm>(kList);
        QVERIFY(w.get());
        DataSet *ds = w->qtsf();
        QVERIFY(standOn(ds, 1));
        MessageRecorder recorder;
        {
            // The edit button opens the dialog already in Edit, unlike the double click, which
            // leaves the dataset in Browse. The callback types a note and returns without saving.
            ModalAnswer<Tqtyseditfrm> dialog([&](Tqtyseditfrm *e) {
                QCOMPARE(ds->state(), DataSet::State::Edit);
                retype(e->meno, u"改了"_s);
            });
            w->cmd_edit->click();
            QVERIFY(dialog.came());
        }
        QCOMPARE(ds->state(), DataSet::State::Browse);
        QCOMPARE(t->scalar(u"SELECT COALESCE(meno, '') FROM qtsf WHERE id = 1"_s).toString(), QString());
        // After the abandoned edit the list must be usable again, as the second round goes through
        // the same button.
        QVERIFY(w->cmd_edit->isEnabled());
        // The closed dialog goes, as it would before the operator's next click.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        {
            // The same steps with a save, so the difference in the stored note comes from the save
            // button alone.
            ModalAnswer<Tqtyseditfrm> dialog([&](Tqtyseditfrm *e) {
                retype(e->meno, u"改了"_s);
                e->cmd_save->click();
            });
            w->cmd_edit->click();
            QVERIFY(dialog.came());
        }
        QCOMPARE(t->scalar(u"SELECT meno FROM qtsf WHERE id = 1"_s).toString(), u"改了"_s);
        QCOMPARE(recorder.texts(), QStringList());
    }
};

// Creates a full QApplication, which the windows and dialogs opened here need.
QTEST_MAIN(TestReceivables)
#include "test_receivables.moc"
