// The reading-order window: the book's customers listed by the tree and the criteria, moved up, down
// and to a position, the book renumbered in the listed order or by number, and the customer's archive
// editor opened by a double click.

#include "orderoffice.h"

#include "customers/archive/archive_windows.h"
#include "customers/archive/customereditor.h"
#include "customers/refdata/nodetree.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/widgets/datagrid.h"
#include "reading/order/readingorder.h"
#include "reading/reading_windows.h"
#include "reading/schema_reading.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using namespace tapbill::ordertest;

namespace {

// Key under which the window is looked up in the WindowRegistry and opened by every test here.
const QString kWindow = u"Tcbxhglfrm"_s;
// The one message a successful renumbering shows; renumbering() expects exactly this text and no
// other.
const QString kDone = u"调整完毕！"_s;

// Selecting the node is enough to list the book while chk_auto is ticked; with it unticked, the
// list changes only after a click on getda.
void chooseNode(Tcbxhglfrm *w, const QString &book)
{
    w->DBTreeView1->setCurrentItem(w->DBTreeView1->nodeOf(book));
}

// Reads the shared jmda data set, not the grid. A closed data set yields "<closed>", so it cannot
// pass for an open list without rows, which yields an empty list.
QStringList listedCodes()
{
    QStringList codes;
    DataSet *ds = customerLists().jmda;
    if (!ds->isActive())
        return {u"<closed>"_s};
    for (int row = 0; row < ds->recordCount(); ++row)
        codes << ds->valueAt(row, u"code"_s).toString();
    return codes;
}

// The data set's cursor is the window's notion of the selected customer, so this is what a move
// acts on and what it has to restore afterwards.
QString currentCode()
{
    return customerLists().jmda->value(u"code"_s).toString();
}

// Stands on a customer of the list as a click on his row would.
bool standOn(const QString &code)
{
    // Moves the shared cursor that the move buttons and the double click work from. False means
    // the code is not in the present list, so callers wrap it in QVERIFY.
    return customerLists().jmda->locate(u"code"_s, code);
}

} // namespace

// Tests of the window against a seeded office. Each test opens its own office and logs in with
// rights on B010 before opening the window. What a step did is checked twice where it matters: in
// the database through bookOrder() and in the shared list through listedCodes().
class TestReadingOrder : public QObject
{
    Q_OBJECT

private slots:
    // Rows added here are Qt Test's global data, so every test function runs once per dialect,
    // multiplied by its own data rows.
    void initTestCase_data() { test::addDialects(); }
    void initTestCase()
    {
        // Has to be in the registry before the schema adds the real changecbid. Otherwise
        // changecbidCalls() would stay at 0 and the rows of moves() that expect one call would
        // fail.
        registerCountedChangecbid();
        registerReadingTables();
        registerReadingWindows();
        registerArchiveWindows();
    }

    // The right "run" alone still opens the window and lists customers, but leaves the five moving
    // and renumbering buttons disabled.
    void opening_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("moves");
        QTest::newRow("every right") << AllRights << true;
        QTest::newRow("only to look") << u"run"_s << false;
    }

    void opening()
    {
        QFETCH(QString, rights);
        QFETCH(bool, moves);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(WindowRegistry::instance().isRegistered(kWindow));
        QVERIFY(t.logIn({{u"B010"_s, rights}}));
        auto w = t.open<Tcbxhglfrm>(kWindow);
        QVERIFY(w.get());
        QCOMPARE(w->windowTitle(), u"调整抄表顺序"_s);
        // Open but without rows: the tree starts on its first top-level item, an area, and
        // customers belong to books.
        QCOMPARE(listedCodes(), QStringList());
        QVERIFY(w->chk_cbch->isChecked());
        QVERIFY(!w->chk_cbch->isEnabled());
        QVERIFY(w->chk_auto->isChecked());
        QCOMPARE(w->rq1->date(), Clock::today());
        // The listed order is what cmd_renumber writes back as positions, so a click on a column
        // title must not rearrange it.
        QVERIFY(!w->DBGridEh1->sortOnTitleClick());
        QCOMPARE(w->DBGridEh1->column(0).fieldName, u"cbid"_s);
        QCOMPARE(w->DBTreeView1->currentItem(), w->DBTreeView1->topLevelItem(0));
        QVERIFY(w->DBTreeView1->nodeOf(u"0101"_s)->parent()->isExpanded());
        QCOMPARE(w->cmd_new->text(), u"上移"_s);
        QCOMPARE(w->cmd_edit->text(), u"下移"_s);
        QCOMPARE(w->cmd_delete->text(), u"移到"_s);
        QVERIFY(!w->cmd_new->isEnabled()); // nothing listed yet

        chooseNode(w.get(), u"0101"_s);
        // Sorted by position, not by number: 00000002 stands at 1, 00000003 at 2 and 00000001 at
        // 3, down to 00000006 at 9.
        QCOMPARE(listedCodes(), (QStringList{u"00000002"_s, u"00000003"_s, u"00000001"_s, u"00000005"_s,
                                             u"00000004"_s, u"00000008"_s, u"00000007"_s, u"00000009"_s,
                                             u"00000006"_s}));
        QCOMPARE(w->MaxCbid, 9);
        QCOMPARE(w->DBGridEh1->cellText(0, w->DBGridEh1->columnIndex(u"Tyslb"_s)), u"居民生活用水"_s);
        // The list now has rows, so the rights alone decide. The casts give the buttons the common
        // type the braced list needs.
        for (QAbstractButton *b : {static_cast<QAbstractButton *>(w->cmd_new), static_cast<QAbstractButton *>(w->cmd_edit),
                                   static_cast<QAbstractButton *>(w->cmd_delete),
                                   static_cast<QAbstractButton *>(w->cmd_renumber),
                                   static_cast<QAbstractButton *>(w->cmd_renumberCode)})
            QCOMPARE(b->isEnabled(), moves);

        // Without 自动显示数据 the list stays until the search button.
        w->chk_auto->setChecked(false);
        chooseNode(w.get(), u"0102"_s);
        // Still the nine customers of 0101, although the chosen book 0102 has four.
        QCOMPARE(listedCodes().size(), 9);
        w->getda->click();
        QCOMPARE(listedCodes(), (QStringList{u"00000011"_s, u"00000012"_s, u"00000013"_s, u"00000014"_s}));
        // The highest position, not the number of customers: 0102 has four, at 1, 2, 4 and 7.
        QCOMPARE(w->MaxCbid, 7);
    }

    // The keys of settings and shown are the object names of the window's boxes. settings is
    // entered before the search; shown is the text a box must hold after it, which is how the
    // filling-up of short numbers is checked.
    void criteria_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QVariantMap>("shown");

        QTest::newRow("a number alone, left-filled")
            << u"0201"_s << QVariantMap{{u"code1"_s, u"25"_s}} << QStringList{u"00000025"_s}
            << QVariantMap{{u"code1"_s, u"00000025"_s}};
        // Both ends are included and filled up to eight digits. The result follows the positions
        // 2, 4 and 5, which puts 00000005 before 00000004.
        QTest::newRow("a number range")
            << u"0101"_s << QVariantMap{{u"code1"_s, u"3"_s}, {u"code2"_s, u"5"_s}}
            << QStringList{u"00000003"_s, u"00000005"_s, u"00000004"_s} << QVariantMap{{u"code2"_s, u"00000005"_s}};
        // Zeros go on the right up to ten digits, so "1" becomes 1000000000, the number of
        // 00000009. Filled on the left it would match nobody.
        QTest::newRow("a sequence number of one, right-filled")
            << u"0101"_s << QVariantMap{{u"zbxh1"_s, u"1"_s}} << QStringList{u"00000009"_s}
            << QVariantMap{{u"zbxh1"_s, u"1000000000"_s}};
        QTest::newRow("a name with a quote") << u"0101"_s << QVariantMap{{u"hm"_s, u"O'N"_s}}
                                             << QStringList{u"00000008"_s} << QVariantMap();
        QTest::newRow("part of a name, in reading order")
            << u"0101"_s << QVariantMap{{u"hm"_s, u"张"_s}}
            << QStringList{u"00000001"_s, u"00000004"_s, u"00000007"_s} << QVariantMap();
        QTest::newRow("address with a quote finds nobody") << u"0101"_s << QVariantMap{{u"dz"_s, u"'"_s}}
                                                          << QStringList() << QVariantMap();
        // Seeded telephones end in the last four digits of the code, so 0006 belongs to 00000006
        // alone.
        QTest::newRow("telephone") << u"0101"_s << QVariantMap{{u"phone"_s, u"0006"_s}}
                                   << QStringList{u"00000006"_s} << QVariantMap();
        QTest::newRow("category") << u"0101"_s << QVariantMap{{u"cxCheckBox1"_s, true}, {u"rate"_s, u"2"_s}}
                                  << QStringList{u"00000005"_s} << QVariantMap();
        // 00000002 was fitted in 2006 for 6 years, and 2006 + 6 = 2012, the year of rq1. For
        // 00000003 the sum is 2006.
        QTest::newRow("service life ends in the year of the first date")
            << u"0101"_s << QVariantMap{{u"chk_syqd"_s, true}, {u"rq1"_s, QDate(2012, 6, 1)}}
            << QStringList{u"00000002"_s} << QVariantMap();
        // Years are compared, not days. 00000003 ended in 2006 and is over; 00000002 ends in 2012
        // and is not listed, although six years from 2006-05-01 fall before 2012-06-01.
        QTest::newRow("service life over")
            << u"0101"_s << QVariantMap{{u"chk_syqg"_s, true}, {u"rq1"_s, QDate(2012, 6, 1)}}
            << QStringList{u"00000003"_s} << QVariantMap();
        QTest::newRow("installation dates, nobody installed then")
            << u"0101"_s << QVariantMap{{u"CheckBox1"_s, true}} << QStringList() << QVariantMap();
        // Customers carry the book in cbch, never the area. A match on the beginning of the code
        // would wrongly bring in 0101 and 0102.
        QTest::newRow("an area lists nobody") << u"01"_s << QVariantMap() << QStringList() << QVariantMap();
    }

    void criteria()
    {
        QFETCH(QString, book);
        QFETCH(QVariantMap, settings);
        QFETCH(QStringList, codes);
        QFETCH(QVariantMap, shown);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        auto w = t.open<Tcbxhglfrm>(kWindow);
        test::MessageRecorder recorder;
        chooseNode(w.get(), book);
        // QVariantMap iterates in key order, so in these rows the tick box (cxCheckBox1, chk_syqd,
        // chk_syqg) is set before the value that goes with it (rate, rq1).
        for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
            QWidget *box = w->findChild<QWidget *>(it.key());
            // A misspelt object name fails here with the name printed, rather than leaving the
            // criterion out of the search.
            QVERIFY2(box, qPrintable(it.key()));
            if (auto *tick = qobject_cast<QCheckBox *>(box))
                tick->click();
            else if (auto *date = qobject_cast<QDateEdit *>(box))
                date->setDate(it.value().toDate());
            else if (auto *lookup = qobject_cast<DbLookupComboBox *>(box))
                lookup->setKeyValue(it.value());
            else if (auto *line = qobject_cast<QLineEdit *>(box))
                line->setText(it.value().toString());
        }
        w->getda->click();
        QCOMPARE(listedCodes(), codes);
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            QCOMPARE(w->findChild<QLineEdit *>(it.key())->text(), it.value().toString());
        // A quote in a criterion must not end in a database error message, so even the searches
        // that find nobody have to stay silent.
        QCOMPARE(recorder.texts(), QStringList());
    }

    // order is the whole book as "code:position" after the command, and calls is how often
    // changecbid may run. A target of 0 marks rows that open no dialog.
    void moves_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("command"); // up, down, or to
        QTest::addColumn<int>("target");      // typed into the dialog
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("calls");

        const QStringList book{u"00000002"_s, u"00000003"_s, u"00000001"_s, u"00000005"_s, u"00000004"_s,
                               u"00000008"_s, u"00000007"_s, u"00000009"_s, u"00000006"_s};
        // Book 0101 has positions 1 to 9 without gaps, so position p is index p - 1. Moving
        // 00000003 to 8 takes it from index 1 to index 7; those between shift up by one, and
        // numbered() then gives fresh positions.
        const auto moved = [&book](const QString &code, int to) {
            QStringList b = book;
            b.move(b.indexOf(code), to - 1);
            return numbered(b);
        };
        QTest::newRow("up at position 1 does nothing") << u"00000002"_s << u"up"_s << 0 << numbered(book)
                                                       << u"00000002"_s << 0;
        QTest::newRow("down at the highest does nothing") << u"00000006"_s << u"down"_s << 0 << numbered(book)
                                                          << u"00000006"_s << 0;
        QTest::newRow("up at 5") << u"00000004"_s << u"up"_s << 0 << moved(u"00000004"_s, 4) << u"00000004"_s << 1;
        QTest::newRow("down at 3") << u"00000001"_s << u"down"_s << 0 << moved(u"00000001"_s, 4) << u"00000001"_s
                                   << 1;
        // A target beyond the end is cut to the last position, so 12 becomes 9 and no gap is left.
        QTest::newRow("to 12 in a book of 9: the last") << u"00000003"_s << u"to"_s << 12
                                                        << moved(u"00000003"_s, 9) << u"00000003"_s << 1;
        QTest::newRow("to 8") << u"00000003"_s << u"to"_s << 8 << moved(u"00000003"_s, 8) << u"00000003"_s << 1;
        QTest::newRow("to 1") << u"00000006"_s << u"to"_s << 1 << moved(u"00000006"_s, 1) << u"00000006"_s << 1;
        // "back" is neither "up" nor "down", so moves() opens the dialog, types 1 and leaves by
        // cmd_exit; the typed value must be dropped.
        QTest::newRow("to a position, answered 返回") << u"00000006"_s << u"back"_s << 1 << numbered(book)
                                                     << u"00000006"_s << 0;
    }

    void moves()
    {
        QFETCH(QString, code);
        QFETCH(QString, command);
        QFETCH(int, target);
        QFETCH(QStringList, order);
        QFETCH(QString, selected);
        QFETCH(int, calls);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        auto w = t.open<Tcbxhglfrm>(kWindow);
        test::MessageRecorder recorder;
        const QStringList others = bookOrder(*t.db(), u"0102"_s);
        chooseNode(w.get(), u"0101"_s);
        QVERIFY(standOn(code));
        // Read before the command, because the dialog has to offer this position and the move
        // changes it.
        const int startedAt = customerLists().jmda->value(u"cbid"_s).toInt();
        // The counter is shared by the whole process, so it is cleared right before the command to
        // leave out earlier rows.
        changecbidCalls() = 0;
        if (command == u"up") {
            w->cmd_new->click();
        } else if (command == u"down") {
            w->cmd_edit->click();
        } else {
            int offered = 0;
            // Set up before the click, since the click returns only once the modal dialog has been
            // answered.
            test::ModalAnswer<Tcbxhgonofrm> dialog([&](Tcbxhgonofrm *d) {
                offered = d->SpinEdit1->value();
                QCOMPARE(d->SpinEdit1->maximum(), 30000);
                d->SpinEdit1->setValue(target);
                (command == u"to" ? d->cmd_ok : d->cmd_exit)->click();
            });
            w->cmd_delete->click();
            QVERIFY(dialog.came());
            QCOMPARE(offered, startedAt);
        }
        QCOMPARE(changecbidCalls().load(), calls);
        QCOMPARE(bookOrder(*t.db(), u"0101"_s), order);
        QCOMPARE(bookOrder(*t.db(), u"0102"_s), others);
        // The list shows the book as it now stands, on the moved customer.
        QStringList shown;
        for (const QString &entry : order)
            shown << entry.section(u':', 0, 0);
        QCOMPARE(listedCodes(), shown);
        QCOMPARE(currentCode(), selected);
        QCOMPARE(recorder.texts(), QStringList());
    }

    void renumbering_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("name"); // 户名 criterion
        QTest::addColumn<bool>("byNumber");
        QTest::addColumn<QStringList>("order");

        // The positions 1, 2, 4, 7 close up to 1, 2, 3, 4 with the order unchanged.
        QTest::newRow("gaps, in the listed order")
            << u"0102"_s << QString() << false
            << numbered({u"00000011"_s, u"00000012"_s, u"00000013"_s, u"00000014"_s});
        QTest::newRow("by number")
            << u"0101"_s << QString() << true
            << numbered({u"00000001"_s, u"00000002"_s, u"00000003"_s, u"00000004"_s, u"00000005"_s,
                         u"00000006"_s, u"00000007"_s, u"00000008"_s, u"00000009"_s});
        // The listed customers lead; the rest of the book follows them as it stood, without repeats.
        QTest::newRow("a name criterion, in the listed order")
            << u"0101"_s << u"张"_s << false
            << numbered({u"00000001"_s, u"00000004"_s, u"00000007"_s, u"00000002"_s, u"00000003"_s,
                         u"00000005"_s, u"00000008"_s, u"00000009"_s, u"00000006"_s});
        // Same result as the row before: the three listed customers stand in number order already.
        // The others keep their order by position even here, so 00000006, at position 9, comes
        // after 00000009.
        QTest::newRow("a name criterion, by number")
            << u"0101"_s << u"张"_s << true
            << numbered({u"00000001"_s, u"00000004"_s, u"00000007"_s, u"00000002"_s, u"00000003"_s,
                         u"00000005"_s, u"00000008"_s, u"00000009"_s, u"00000006"_s});
    }

    void renumbering()
    {
        QFETCH(QString, book);
        QFETCH(QString, name);
        QFETCH(bool, byNumber);
        QFETCH(QStringList, order);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        auto w = t.open<Tcbxhglfrm>(kWindow);
        test::MessageRecorder recorder;
        const QStringList others = bookOrder(*t.db(), u"0201"_s);
        chooseNode(w.get(), book);
        w->hm->setText(name);
        // Choosing the book has listed all of it; the name only narrows the list after this
        // search, and renumbering puts the listed customers first.
        w->getda->click();
        (byNumber ? w->cmd_renumberCode : w->cmd_renumber)->click();
        QCOMPARE(recorder.texts(), QStringList{kDone});
        QCOMPARE(bookOrder(*t.db(), book), order);
        QCOMPARE(bookOrder(*t.db(), u"0201"_s), others);
        // Listed again by position, with the criteria in force: the listed customers lead the book.
        QCOMPARE(w->orderMode, Tcbxhglfrm::OrderMode::Id);
        QStringList shown;
        // With the name criterion only the three matching customers stay listed, and they are the
        // first three of the book.
        for (const QString &entry : order.mid(0, name.isEmpty() ? order.size() : 3))
            shown << entry.section(u':', 0, 0);
        QCOMPARE(listedCodes(), shown);
        for (int row = 0; row < shown.size(); ++row)
            QCOMPARE(customerLists().jmda->valueAt(row, u"cbid"_s).toInt(), row + 1);
    }

    void aRenumberingThatFailsChangesNothing()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        auto w = t.open<Tcbxhglfrm>(kWindow);
        test::MessageRecorder recorder;
        const QStringList before = bookOrder(*t.db(), u"0101"_s);
        chooseNode(w.get(), u"0101"_s);
        QVERIFY(refuseUpdateOf(*t.db(), u"00000006"_s));
        // By number, 00000006 goes from position 9 to 6, so its row has to be updated and the
        // trigger fires. In the listed order it would stay at 9.
        w->cmd_renumberCode->click();
        QCOMPARE(recorder.texts(), QStringList{u"抄表ID重排失败，请检查原因！"_s});
        // The trigger raises 'refused', so finding it in the detail shows that the database's own
        // reason reaches the user.
        QVERIFY2(recorder.requests().first().detail.contains(u"refused"_s), qPrintable(recorder.requests().first().detail));
        // The whole book must be as before, including customers whose updates may have gone
        // through ahead of the refused one.
        QCOMPARE(bookOrder(*t.db(), u"0101"_s), before);
        QCOMPARE(w->orderMode, Tcbxhglfrm::OrderMode::Id);
    }

    void refreshKeepsTheRowNumber()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        auto w = t.open<Tcbxhglfrm>(kWindow);
        chooseNode(w.get(), u"0101"_s);
        QVERIFY(customerLists().jmda->setRecNo(6));
        // Another workstation added a customer at the end of the book.
        QVERIFY(t->exec(u"INSERT INTO jmda (code, hm, cbch, cbid) VALUES ('00000010', '新户', '0101', 10)"_s));
        w->cmd_refresh->click();
        QCOMPARE(customerLists().jmda->recNo(), 6);
        QCOMPARE(listedCodes().size(), 10);
        // The highest position is read again on refresh; a stale 9 would leave the new customer at
        // 10 out of account.
        QCOMPARE(w->MaxCbid, 10);
    }

    void doubleClickOpensTheArchiveEditor()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        auto w = t.open<Tcbxhglfrm>(kWindow);
        test::MessageRecorder recorder;
        chooseNode(w.get(), u"0101"_s);
        QVERIFY(standOn(u"00000008"_s));
        bool browsing = false;
        QString shownName;
        // The answer only notes what it sees and closes the editor; the checks follow outside. A
        // failing QVERIFY in here would leave just the lambda, with the dialog still open.
        test::ModalAnswer<Tdneditfrm> looking([&](Tdneditfrm *e) {
            browsing = !customerLists().jmda->isEditing();
            shownName = e->edit->text();
            e->cmd_exit->click();
        });
        const int row = customerLists().jmda->currentRow();
        DataSetModel *model = w->DBGridEh1->dataModel();
        const QRect at = w->DBGridEh1->visualRect(model->index(row, model->columnOf(u"hm"_s)));
        // visualRect() gives viewport coordinates, so the double click goes to the viewport and
        // not to the grid itself.
        QTest::mouseDClick(w->DBGridEh1->viewport(), Qt::LeftButton, {}, at.center());
        QVERIFY(looking.came());
        // The double click opens the editor for looking: the shared data set must not have been
        // put into edit mode.
        QVERIFY(browsing);
        QCOMPARE(shownName, u"O'Neil"_s);
        QCOMPARE(recorder.texts(), QStringList());
    }
};

// Supplies main() with the application object the widgets need. The .moc include follows because
// the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestReadingOrder)
#include "test_readingorder.moc"
