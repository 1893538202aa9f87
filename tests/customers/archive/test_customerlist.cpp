// The customer list: what the criteria find, deleting and renumbering from the list, opening the editor,
// and printing the list.

#include "archiveoffice.h"
#include "customers/archive/customereditor.h"
#include "customers/archive/customerlist.h"
#include "customers/archive/renumberdialog.h"
#include "core/gridtools/filterdialog.h"
#include "customers/refdata/nodetree.h"
#include "platform/data/clock.h"
#include "platform/report/reportcanvas.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/printrecorder.h"
#include "customers/services/customer_lists.h"
#include "support/testpaths.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using namespace tapbill::archivetest;

namespace {

// Tests the customer list window from the search to the printed page. Most tests open a seeded
// office, log in, open the window and choose a book in the tree, which fills the shared customer
// data set; checks then read that data set, the grid, the status line and the database. Dialogs
// and messages are modal, so their answers are prepared before the click that brings them up. The
// report templates come from a program folder that is set for the whole run and put back at its
// end.
const QString kList = u"Tdnglfrm"_s;

// Changing the tree's current item is what an operator's choice amounts to. With 自动显示数据 ticked the
// list follows at once, so no search needs to be started afterwards.
void chooseNode(Tdnglfrm *w, const QString &code)
{
    w->DBTreeView1->setCurrentItem(w->DBTreeView1->nodeOf(code));
}

// Sets the boxes named in `settings` as an operator would: ticks by clicking, texts, keys, dates; "node"
// chooses a node of the tree.
void apply(Tdnglfrm *w, const QVariantMap &settings)
{
    // A QVariantMap is walked in the order of its keys, not in the order written in the test row,
    // so settings must not depend on each other's sequence.
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        if (it.key() == u"node") {
            chooseNode(w, it.value().toString());
            continue;
        }
        QWidget *box = w->findChild<QWidget *>(it.key());
        // A failing QVERIFY2 returns from this helper only. The test is marked as failed, but its
        // caller carries on with the remaining steps.
        QVERIFY2(box, qPrintable(it.key()));
        if (auto *tick = qobject_cast<QCheckBox *>(box)) {
            // A click toggles, so it is made only when the box differs from the wanted state.
            // Clicking also sends the signals an operator's click would, which setting the state
            // directly would not fully do.
            if (tick->isChecked() != it.value().toBool())
                tick->click();
        } else if (auto *date = qobject_cast<QDateEdit *>(box)) {
            date->setDate(it.value().toDate());
        } else if (auto *lookup = qobject_cast<DbLookupComboBox *>(box)) {
            lookup->setKeyValue(it.value());
        } else if (auto *line = qobject_cast<QLineEdit *>(box)) {
            line->setText(it.value().toString());
        }
    }
}

} // namespace

class TestCustomerList : public QObject
{
    Q_OBJECT

    QString m_previousFolder;

private slots:
    void initTestCase_data() { test::addDialects(); }
    void initTestCase()
    {
        // The program folder is a static setting shared by the whole process, so the old value is
        // kept before it is replaced and cleanupTestCase restores it.
        registerOnce();
        m_previousFolder = Database::programFolder();
        // The templates as shipped, in reports/ of the program folder.
        Database::setProgramFolder(tapbill::test::sourceDataDir());
    }
    void cleanupTestCase() { Database::setProgramFolder(m_previousFolder); }

    // Windows are opened by their class name as text, so a name that is not registered would show
    // up only when somebody chose the menu entry. The three names are therefore checked on their
    // own.
    void registeredForTheMenu()
    {
        for (const QString &cls : {u"Tdnglfrm"_s, u"Tdneditfrm"_s, u"Tdnchgbhfrm"_s})
            QVERIFY2(WindowRegistry::instance().isRegistered(cls), qPrintable(cls));
    }

    void opening_data()
    {
        QTest::addColumn<bool>("minimumConsumption");
        QTest::newRow("plain site") << false;
        QTest::newRow("minimum consumption ('DUZ')") << true;
    }

    void opening()
    {
        QFETCH(bool, minimumConsumption);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        // Inserted before the window opens, because column 25 is shown or hidden according to this
        // row by the time the window is up.
        if (minimumConsumption)
            QVERIFY(t->exec(u"INSERT INTO syscs1 (bh, name, cs) VALUES ('DUZ', '基本消费', 1)"_s));
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        Opened<Tdnglfrm> w(kList);
        QVERIFY(w.get());
        QVERIFY(customerLists().jmda->isActive());
        // The data set is open but holds no rows until a book is chosen or a search is run. That
        // is also why 修改 and renumbering are disabled further down while 新增 is available.
        QCOMPARE(listedCodes(), QStringList());
        QVERIFY(w->chk_cbch->isChecked());
        QVERIFY(w->chk_auto->isChecked());
        QCOMPARE(w->rq1->date(), Clock::today());
        QCOMPARE(w->rq2->date(), Clock::today());
        QCOMPARE(w->DBGridEh1->frozenColumns(), 2);
        QCOMPARE(w->DBGridEh1->column(25).fieldName, u"jtdtbj"_s);
        QCOMPARE(w->DBGridEh1->isColumnVisible(25), minimumConsumption);
        QCOMPARE(w->DBGridEh1->columnTitle(5), u"收费标准|用水性质"_s);
        QCOMPARE(w->code1->maxLength(), 8);
        QVERIFY(w->cmd_new->isEnabled());
        QVERIFY(!w->cmd_edit->isEnabled());
        QVERIFY(!w->Mchgbh->isEnabled());
        QVERIFY(!w->rate->isEnabled());
        // The parent of book 0101 is its area node, which has to be open already so that the books
        // can be seen without a click.
        QVERIFY(w->DBTreeView1->nodeOf(u"0101"_s)->parent()->isExpanded());
        // Following the tree with 自动显示数据 ticked.
        chooseNode(w.get(), u"0102"_s);
        QCOMPARE(listedCodes(), (QStringList{u"00000004"_s, u"00000005"_s, u"00000006"_s}));
        QVERIFY(w->Mchgbh->isEnabled());
        // Tyslb shows the category's name for the key stored in the customer row, so this also
        // proves that the lookup behind the column works.
        QCOMPARE(w->DBGridEh1->cellText(0, w->DBGridEh1->columnIndex(u"Tyslb"_s)), u"居民生活用水"_s);
        w->chk_auto->setChecked(false);
        chooseNode(w.get(), u"0101"_s);
        QCOMPARE(listedCodes().size(), 3); // still book 0102
    }

    void criteria_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QVariantMap>("shown"); // box texts after the search

        // These lists are compared with their order included, so the search has to return
        // customers sorted by number.
        const QStringList book0101{u"00000001"_s, u"00000002"_s, u"00000003"_s};
        const QStringList all{u"00000001"_s, u"00000002"_s, u"00000003"_s, u"00000004"_s,
                              u"00000005"_s, u"00000006"_s, u"00000007"_s, u"A0000009"_s};
        QTest::newRow("a book of the tree") << QVariantMap{{u"chk_cbch"_s, true}, {u"node"_s, u"0101"_s}} << book0101
                                            << QVariantMap();
        QTest::newRow("an area of the tree: customers are filed under books")
            << QVariantMap{{u"chk_cbch"_s, true}, {u"node"_s, u"01"_s}} << QStringList() << QVariantMap();
        QTest::newRow("nothing asked: every customer") << QVariantMap() << all << QVariantMap();
        // The typed 2 becomes 00000002 and is shown that way in the box. Without an upper bound it
        // asks for exactly this number, not for everything from there on.
        QTest::newRow("number left-filled, upper bound missing")
            << QVariantMap{{u"code1"_s, u"2"_s}} << QStringList{u"00000002"_s}
            << QVariantMap{{u"code1"_s, u"00000002"_s}};
        QTest::newRow("number range") << QVariantMap{{u"code1"_s, u"2"_s}, {u"code2"_s, u"00000004"_s}}
                                      << QStringList{u"00000002"_s, u"00000003"_s, u"00000004"_s}
                                      << QVariantMap{{u"code2"_s, u"00000004"_s}};
        // An upper bound alone does open the range downwards: 3 becomes 00000003 and brings the
        // first three customers.
        QTest::newRow("upper bound alone") << QVariantMap{{u"code2"_s, u"3"_s}} << book0101
                                           << QVariantMap{{u"code2"_s, u"00000003"_s}};
        // Sequence numbers are filled with zeros on the right, unlike customer numbers: 0101
        // becomes 0101000000 and 0102 becomes 0102000000. All numbers of book 0101, such as
        // 0101000003, lie between the two, while 0102000002 lies above.
        QTest::newRow("a book's sequence numbers, filled to ten")
            << QVariantMap{{u"zbxh1"_s, u"0101"_s}, {u"zbxh2"_s, u"0102"_s}} << book0101
            << QVariantMap{{u"zbxh1"_s, u"0101000000"_s}, {u"zbxh2"_s, u"0102000000"_s}};
        QTest::newRow("a sequence number of four alone finds its filled number only")
            << QVariantMap{{u"zbxh1"_s, u"0101"_s}} << QStringList() << QVariantMap{{u"zbxh1"_s, u"0101000000"_s}};
        QTest::newRow("a whole sequence number") << QVariantMap{{u"zbxh1"_s, u"0102000002"_s}}
                                                 << QStringList{u"00000005"_s} << QVariantMap();
        // The quote must arrive as part of the name. Taken as the end of a text in the statement,
        // it would break the search.
        QTest::newRow("a name with a quote") << QVariantMap{{u"hm"_s, u"O'N"_s}} << QStringList{u"00000004"_s}
                                             << QVariantMap();
        // As a wildcard the percent sign would also match 00000006, which the search for 百分之 below
        // does find. Only 00000005 has the sign itself in its name.
        QTest::newRow("a name with a percent sign finds exactly it")
            << QVariantMap{{u"hm"_s, u"百分之%"_s}} << QStringList{u"00000005"_s} << QVariantMap();
        QTest::newRow("a name with an underscore finds exactly it")
            << QVariantMap{{u"hm"_s, u"下划_"_s}} << QStringList{u"00000007"_s} << QVariantMap();
        QTest::newRow("part of a name") << QVariantMap{{u"hm"_s, u"百分之"_s}}
                                        << QStringList{u"00000005"_s, u"00000006"_s} << QVariantMap();
        QTest::newRow("address") << QVariantMap{{u"dz"_s, u"解放路"_s}}
                                 << QStringList{u"00000004"_s, u"00000005"_s, u"00000006"_s} << QVariantMap();
        QTest::newRow("telephone") << QVariantMap{{u"phone"_s, u"8888"_s}}
                                   << QStringList{u"00000006"_s, u"A0000009"_s} << QVariantMap();
        QTest::newRow("installed on the days, the last day whole")
            << QVariantMap{{u"CheckBox1"_s, true}, {u"rq1"_s, QDate(2012, 3, 4)}, {u"rq2"_s, QDate(2012, 3, 5)}}
            << QStringList{u"00000001"_s, u"00000002"_s} << QVariantMap();
        // The same dates as in the case above, but without CheckBox1, so all eight customers come
        // back.
        QTest::newRow("installation dates unticked are no condition")
            << QVariantMap{{u"rq1"_s, QDate(2012, 3, 4)}, {u"rq2"_s, QDate(2012, 3, 5)}} << all << QVariantMap();
        QTest::newRow("water-use category") << QVariantMap{{u"cxCheckBox1"_s, true}, {u"rate"_s, u"2"_s}}
                                            << QStringList{u"00000007"_s} << QVariantMap();
        // A category counts only with both its tick and a value. This case leaves out the value,
        // the next one leaves out the tick, and both list everyone.
        QTest::newRow("a ticked box without a value is no condition")
            << QVariantMap{{u"cxCheckBox1"_s, true}} << all << QVariantMap();
        QTest::newRow("a value without its tick is no condition")
            << QVariantMap{{u"rate"_s, u"2"_s}} << all << QVariantMap();
        QTest::newRow("calibre") << QVariantMap{{u"cxCheckBox2"_s, true}, {u"sbKJ"_s, u"20"_s}} << QStringList()
                                 << QVariantMap();
        QTest::newRow("customer state") << QVariantMap{{u"cxCheckBox7"_s, true}, {u"sbzt"_s, u"02"_s}}
                                        << QStringList{u"00000005"_s} << QVariantMap();
        QTest::newRow("master meter") << QVariantMap{{u"CHK_zbbh"_s, true}, {u"zbbh"_s, u"Z1"_s}}
                                      << QStringList{u"00000002"_s} << QVariantMap();
        QTest::newRow("area") << QVariantMap{{u"Chk_qhbh"_s, true}, {u"qhbh"_s, u"02"_s}}
                              << QStringList{u"00000007"_s, u"A0000009"_s} << QVariantMap();
        // Here the tick is a condition by itself, unlike the category tick: without a scheme it
        // finds every tiered customer, 00000002 and 00000004. Choosing scheme 01 narrows that to
        // 00000002.
        QTest::newRow("tiered, any scheme") << QVariantMap{{u"CHK_jt"_s, true}}
                                            << QStringList{u"00000002"_s, u"00000004"_s} << QVariantMap();
        QTest::newRow("tiered, one scheme") << QVariantMap{{u"CHK_jt"_s, true}, {u"jtbh"_s, u"01"_s}}
                                            << QStringList{u"00000002"_s} << QVariantMap();
        QTest::newRow("sanitation class") << QVariantMap{{u"chk_wwf"_s, true}, {u"wwflb"_s, u"A"_s}}
                                          << QStringList{u"00000003"_s} << QVariantMap();
        // The reference year is the year of the first date box, ticked or not.
        QTest::newRow("service life ends in the year of the first date")
            << QVariantMap{{u"chk_syqd"_s, true}, {u"rq1"_s, QDate(2012, 6, 1)}} << QStringList{u"00000001"_s}
            << QVariantMap();
        QTest::newRow("service life over") << QVariantMap{{u"chk_syqg"_s, true}, {u"rq1"_s, QDate(2012, 6, 1)}}
                                           << QStringList{u"00000003"_s} << QVariantMap();
        // Moving the first date from 2012 to 2013 loses 00000001, whose service life ends in 2012:
        // the match is on that very year.
        QTest::newRow("service life ends in another year")
            << QVariantMap{{u"chk_syqd"_s, true}, {u"rq1"_s, QDate(2013, 6, 1)}} << QStringList() << QVariantMap();
        QTest::newRow("book and name together")
            << QVariantMap{{u"chk_cbch"_s, true}, {u"node"_s, u"0101"_s}, {u"hm"_s, u"李"_s}}
            << QStringList{u"00000002"_s} << QVariantMap();
    }

    void criteria()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(QStringList, codes);
        QFETCH(QVariantMap, shown);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        Opened<Tdnglfrm> w(kList);
        // The window opens with the book condition ticked, so it is taken off unless the row asks
        // for it. Otherwise every search would be limited to the tree's book.
        w->chk_cbch->setChecked(settings.value(u"chk_cbch"_s, false).toBool());
        apply(w.get(), settings);
        w->getda->click();
        QCOMPARE(listedCodes(), codes);
        // Only boxes named in `shown` are compared. They are read after the search, since that is
        // when short numbers are filled up.
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            QCOMPARE(w->findChild<QLineEdit *>(it.key())->text(), it.value().toString());
    }

    // A filter the operator set stays in force when another book is chosen, and stays in sight: the
    // status line says so, 删除 and 修改 follow the rows left, and 清除 shows the whole book again.
    void aFilterStaysInSightAcrossBooks()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        Opened<Tdnglfrm> w(kList);
        test::MessageRecorder recorder;
        // Works the filter dialog once: a name sets the condition on hm, an empty name clears the
        // filter and leaves by bbNo. The returned came() tells whether the dialog appeared, so
        // callers verify it.
        const auto filterBy = [&w](const QString &name) {
            ModalAnswer<TFilterPublicForm> answer([&](TFilterPublicForm *d) {
                if (name.isEmpty()) {
                    d->bbClear->click();
                    d->bbNo->click();
                    return;
                }
                // The position of hm in edtFieldValue is used to choose the entry in edtRow1,
                // which requires both boxes to list the fields in the same order.
                d->edtRow1->setCurrentIndex(d->edtFieldValue->findText(u"hm"_s));
                d->edtValue1->setText(name);
                d->bbYes->click();
            });
            w->cmd_Filter->click();
            return answer.came();
        };
        const auto deletable = [&w] { return w->cmd_delete->isEnabled() && w->cmd_edit->isEnabled(); };
        chooseNode(w.get(), u"0101"_s);
        QCOMPARE(w->StatusBar1->panelText(2), QString());

        QVERIFY(filterBy(u"张"_s));
        QCOMPARE(listedCodes(), QStringList{u"00000001"_s});
        QCOMPARE(w->StatusBar1->panelText(2), u"已过滤"_s);
        QVERIFY(deletable());

        // The filter for 张 was set in book 0101. In 0102 it leaves one of the three customers
        // without being entered again.
        chooseNode(w.get(), u"0102"_s);
        QCOMPARE(listedCodes(), QStringList{u"00000004"_s});
        QCOMPARE(w->StatusBar1->panelText(2), u"已过滤"_s);
        QVERIFY(deletable());

        // A book without a match: an empty grid, nothing to change or delete, and still the sign.
        chooseNode(w.get(), u"0201"_s);
        QCOMPARE(listedCodes(), QStringList());
        QCOMPARE(w->StatusBar1->panelText(2), u"已过滤"_s);
        QCOMPARE(w->StatusBar1->panelText(0), u"当前位置：0/0"_s);
        QVERIFY(!w->cmd_delete->isEnabled());
        QVERIFY(!w->cmd_edit->isEnabled());
        QVERIFY(!w->Mchgbh->isEnabled());

        // The filter is cleared while the list stands in book 0201, so both of its customers must
        // reappear without choosing the book again.
        QVERIFY(filterBy(QString()));
        QCOMPARE(listedCodes(), (QStringList{u"00000007"_s, u"A0000009"_s}));
        QCOMPARE(w->StatusBar1->panelText(2), QString());
        QVERIFY(deletable());
        QCOMPARE(recorder.texts(), QStringList());
    }

    void deleting_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("order");
        // Expected value of cbid in the book's own row in cbjda, which is 4 while book 0101 holds
        // three customers.
        QTest::addColumn<int>("counter");

        const QString ask = u"是否删除当前记录资料；确认吗?"_s;
        // Each entry is number:position, the form in which bookOrder returns a book. The cases
        // that change nothing share this list.
        const QStringList untouched{u"00000001:1"_s, u"00000002:2"_s, u"00000003:3"_s};
        // With position 2 gone, 00000003 moves up from 3 to 2 so that the positions stay without a
        // gap, and the book's counter goes from 4 to 3.
        QTest::newRow("the middle customer") << u"00000002"_s << true << false << QStringList{ask}
                                             << QStringList{u"00000001:1"_s, u"00000003:2"_s} << 3;
        QTest::newRow("the last customer") << u"00000003"_s << true << false << QStringList{ask}
                                           << QStringList{u"00000001:1"_s, u"00000002:2"_s} << 4;
        QTest::newRow("answered No") << u"00000002"_s << false << false << QStringList{ask} << untouched << 4;
        QTest::newRow("refused by the database") << u"00000001"_s << true << true
                                                 << QStringList{ask, u"删除失败，请检查原因！"_s} << untouched << 4;
    }

    void deleting()
    {
        QFETCH(QString, code);
        QFETCH(bool, yes);
        QFETCH(bool, refused);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, order);
        QFETCH(int, counter);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        // Makes the database turn down any DELETE on jmda, so the failure occurs after the
        // operator has already answered Yes. Positions and counter must then be exactly as before.
        if (refused)
            QVERIFY(refuse(*t.db(), u"jmda"_s, u"DELETE"_s));
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        Opened<Tdnglfrm> w(kList);
        chooseNode(w.get(), u"0101"_s);
        QVERIFY(customerLists().jmda->locate(u"code"_s, code));
        test::MessageRecorder recorder;
        // The answer has to be set before the click, because the question is asked and answered
        // within it.
        recorder.answer(yes ? QMessageBox::Yes : QMessageBox::No);
        w->cmd_delete->click();
        QCOMPARE(recorder.texts(), messages);
        if (refused) // the database's reason is not dropped
            QVERIFY(recorder.requests().last().detail.contains(u"refused"_s));
        QCOMPARE(bookOrder(*t.db(), u"0101"_s), order);
        QCOMPARE(count(*t.db(), u"SELECT cbid FROM cbjda WHERE bh = '0101'"_s), counter);
        // The list shows the book as it now stands, positions included.
        QStringList listed;
        // Puts the rows of the data set into the same number:position form, so one expected list
        // checks both the database and the screen. Stale positions in the list would fail here
        // even when the tables are right.
        for (int row = 0; row < customerLists().jmda->recordCount(); ++row)
            listed << customerLists().jmda->valueAt(row, u"code"_s).toString() + u':'
                    + QString::number(customerLists().jmda->valueAt(row, u"cbid"_s).toInt());
        QCOMPARE(listed, order);
    }

    void renumbering_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("number"); // the customer's number afterwards

        QTest::newRow("nothing typed") << u""_s << QStringList{u"请输入新的用户编号！"_s} << u"00000002"_s;
        // The typed 2 is filled up to 00000002, his present number, and so counts as one already
        // in use.
        QTest::newRow("his own number, typed short") << u"2"_s << QStringList{u"新的用户编号资料已存在！"_s}
                                                     << u"00000002"_s;
        QTest::newRow("another customer's number in lower case") << u"a0000009"_s
                                                                 << QStringList{u"新的用户编号资料已存在！"_s}
                                                                 << u"00000002"_s;
        // Upper case and zeros on the left up to eight characters turn b12 into 00000B12.
        QTest::newRow("a new number, normalised") << u"b12"_s << QStringList{u"更改成功！"_s} << u"00000B12"_s;
        // The bills refuse to move: the customer keeps his number too.
        QTest::newRow("refused by the database") << u"b12!"_s << QStringList{u"存盘失败，请检查原因！"_s}
                                                 << u"00000002"_s;
    }

    void renumbering()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(QString, number);
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedBills);
        // The exclamation mark is only a sign to this test and is cut off before typing. It makes
        // the database refuse updates of the bills in cb, so the renumbering fails on a number
        // that is otherwise acceptable.
        if (typed.endsWith(u'!')) {
            typed.chop(1);
            QVERIFY(refuse(*t.db(), u"cb"_s, u"UPDATE"_s));
        }
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        Opened<Tdnglfrm> w(kList);
        chooseNode(w.get(), u"0101"_s);
        QVERIFY(customerLists().jmda->locate(u"code"_s, u"00000002"_s));
        test::MessageRecorder recorder;
        // Filled inside the dialog's answer and compared after it has closed. A failing QCOMPARE
        // inside the lambda would leave only the lambda, and the dialog could stay open.
        QString oldShown, nameShown;
        bool focused = false;
        ModalAnswer<Tdnchgbhfrm> renumber([&](Tdnchgbhfrm *d) {
            oldShown = d->code->text();
            nameShown = d->hm->text();
            focused = d->focusWidget() == d->code1;
            d->code1->setText(typed);
            d->cmd_save->click();
            // If the save did not close the dialog, as after a refused number, it is left through
            // cmd_exit. Otherwise the modal call would never return and the test would hang.
            if (d->isVisible())
                d->cmd_exit->click();
        });
        w->Mchgbh->trigger();
        QCOMPARE(oldShown, u"00000002"_s);
        QCOMPARE(nameShown, u"李四"_s);
        QVERIFY(focused);
        QCOMPARE(recorder.texts(), messages);
        if (messages.contains(u"存盘失败，请检查原因！"_s)) // the database's reason is not dropped
            QVERIFY(recorder.requests().last().detail.contains(u"refused"_s));
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM jmda WHERE code = :c"_s, {{u"c"_s, number}}), 1);
        // The customer's three seeded bills must carry the same number as he does, whether that is
        // the new one or, after a refusal, the old one.
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM cb WHERE code = :c"_s, {{u"c"_s, number}}), 3);
        // The list stands on him under his number.
        QCOMPARE(customerLists().jmda->value(u"code"_s).toString(), number);
    }

    // New from the list opens the editor on a new row; double click opens it on the customer, browsing.
    void theEditorFromTheList()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        Opened<Tdnglfrm> w(kList);
        chooseNode(w.get(), u"0101"_s);
        test::MessageRecorder recorder;
        QString mode;
        // The whole life of the editor runs inside cmd_new's click: the answer fills in the
        // window, saves and closes it, and only then does the test go on.
        ModalAnswer<Tdneditfrm> adding([&](Tdneditfrm *e) {
            mode = e->EditMode;
            retype(e->new_, u"00000010"_s);
            retype(e->edit, u"赵六"_s);
            // All required boxes are filled by hand here. The cast is needed because every pair in
            // a braced list must have the same type, and the book box is of a class derived from
            // DbLookupComboBox.
            for (const auto &[box, key] : {std::pair{e->sbztbh, u"01"_s}, std::pair{e->jffs, u"2"_s},
                                           std::pair{e->yslb, u"1"_s}, std::pair{e->pwlb, u"1"_s},
                                           std::pair{e->sbxh, u"15"_s}, std::pair{e->qhbh, u"01"_s},
                                           std::pair{static_cast<DbLookupComboBox *>(e->cbch), u"0101"_s},
                                           std::pair{e->cbzq, u"1"_s}})
                box->setKeyValue(key);
            e->cmd_save->click();
            e->cmd_exit->click();
        });
        w->cmd_new->click();
        QCOMPARE(mode, u"N"_s);
        QCOMPARE(recorder.texts(), QStringList());
        // The new customer comes last in book 0101 at position 4, behind the three seeded ones.
        QCOMPARE(bookOrder(*t.db(), u"0101"_s).last(), u"00000010:4"_s);
        QCOMPARE(t->scalar(u"SELECT shbj FROM jmda WHERE code = '00000010'"_s).toInt(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed editor goes

        // Saving the new customer moved the list, so it is set back on 00000002, whose row is then
        // clicked in the grid.
        QVERIFY(customerLists().jmda->locate(u"code"_s, u"00000002"_s));
        bool browsing = false;
        QString shownName;
        ModalAnswer<Tdneditfrm> looking([&](Tdneditfrm *e) {
            browsing = e->EditMode.isEmpty() && e->cmd_new->isVisible() && e->cmd_edit->isVisible();
            shownName = e->edit->text();
            e->cmd_exit->click();
        });
        const int row = customerLists().jmda->currentRow();
        DataSetModel *model = w->DBGridEh1->dataModel();
        const QRect at = w->DBGridEh1->visualRect(model->index(row, model->columnOf(u"dz"_s)));
        // The event goes to the viewport, since an item view receives its mouse events there, and
        // visualRect gives the cell in the viewport's coordinates.
        QTest::mouseDClick(w->DBGridEh1->viewport(), Qt::LeftButton, {}, at.center());
        QVERIFY(browsing);
        QCOMPARE(shownName, u"李四"_s);
    }

    void printing_data()
    {
        // Used as the index in repl_lb, so the rows follow the order of the entries in that box.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("用户档案表") << 0 << u"用户档案表"_s << QStringList{u"张三"_s, u"人民路2号"_s, u"0101000003"_s};
        QTest::newRow("阶梯用户表") << 1 << u"阶梯用户表"_s << QStringList{u"李四"_s, u"居民阶梯"_s};
    }

    void printing()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QStringList, printed);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        Opened<Tdnglfrm> w(kList);
        QVERIFY(w->report().hasTemplate()); // loaded on opening
        chooseNode(w.get(), u"0101"_s);
        // Chosen before prepareReport, which prepares the report for the kind selected at that
        // moment.
        w->repl_lb->setCurrentIndex(kind);
        QVERIFY(w->prepareReport());
        // The canvas keeps the texts drawn on it, so the content can be checked without a printer
        // or a picture of the page.
        RecordingCanvas canvas;
        QVERIFY(w->report().render(canvas));
        QCOMPARE(canvas.pageCount(), 1);
        const QStringList texts = canvas.textStrings();
        QVERIFY(texts.contains(title));
        for (const QString &p : printed)
            QVERIFY2(texts.contains(p), qPrintable(p));
        // The total names the three customers of book 0101 for either kind of report.
        QVERIFY(texts.contains(u"合计：3 户"_s));
        // The file goes into a temporary folder that is removed with `dir`. Only its size is
        // checked, because the content has been verified on the canvas.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"list.pdf"_s);
        QVERIFY(w->report().exportPdf(pdf));
        QVERIFY(QFileInfo(pdf).size() > 0);
    }

    // The preview and the print reach the printer through the print hook, on the window's template and
    // with the rows the list shows.
    void printCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("preview");
        // Mu_prev and N3 are the object names of the two actions, by which the test finds them in
        // the window. The commands differ only in the preview flag that reaches the hook.
        QTest::newRow("打印预览") << u"Mu_prev"_s << true;
        QTest::newRow("打印") << u"N3"_s << false;
    }
    void printCommands()
    {
        QFETCH(QString, command);
        QFETCH(bool, preview);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        Opened<Tdnglfrm> w(kList);
        chooseNode(w.get(), u"0101"_s);
        // Has to exist before the action is triggered, so that the job ends up in its list of
        // jobs.
        test::PrintRecorder printer;
        auto *action = w->findChild<QAction *>(command);
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        action->trigger();
        QCOMPARE(printer.jobs.size(), 1);
        QCOMPARE(printer.jobs.at(0).templateName, u"dnzl.apt"_s);
        QCOMPARE(printer.jobs.at(0).preview, preview);
        // The kind of report is left as the window opened it, and the title shows that this is
        // 用户档案表.
        for (const QString &shown : {u"用户档案表"_s, u"张三"_s, u"合计：3 户"_s})
            QVERIFY2(printer.jobs.at(0).drawn.contains(shown), qPrintable(shown));
    }
};

QTEST_MAIN(TestCustomerList)
#include "test_customerlist.moc"
