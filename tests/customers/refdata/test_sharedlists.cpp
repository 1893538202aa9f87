/*
 * Checks that the reference windows and the rest of the program work on the same list objects. One
 * data-driven test takes each window through an edit, a filter, a second edit under the filter and
 * the clearing of the filter, comparing the shared list, a drop-down bound to it and, where there
 * is one, a customer lookup after the steps. The window starts on the shared list, moves to a list
 * of its own while narrowed, and returns to the shared one when the filter is cleared. A second
 * test does the narrowing inside a picker, where callers read the choice from the shared list. The
 * steps build on each other, so their order matters.
 */
#include "core/gridtools/filterdialog.h"
#include "customers/refdata/nodetree.h"
#include "customers/refdata/readingbooks.h"
#include "platform/data/datasource.h"
#include "core/forms/codetableform.h"
#include "customers/refdata/refdata_windows.h"
#include "support/modalanswer.h"
#include "support/officefixture.h"
#include "support/messagerecorder.h"
#include "customers/services/customer_lists.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using test::ModalAnswer;
using test::Opened;

namespace {

// Narrows the window's rows with its Filter button: `field` contains (or, for numbers, equals)
// `value`; an empty value clears the filter.
void filterWindow(Tbaseform_one *w, const QString &field, const QString &value)
{
    // The filter dialog is modal, so its answer has to be prepared before cmd_Filter is clicked.
    ModalAnswer<TFilterPublicForm> filter([&](TFilterPublicForm *d) {
        if (value.isEmpty()) {
            d->bbClear->click();
        } else {
            // edtFieldValue holds field names in the same order as the entries of edtRow1, so the
            // index found in one is selected in the other. Case is ignored, and a field that is
            // not found leaves the selection as it was.
            for (int i = 0; i < d->edtFieldValue->count(); ++i)
                if (d->edtFieldValue->itemText(i).compare(field, Qt::CaseInsensitive) == 0)
                    d->edtRow1->setCurrentIndex(i);
            d->edtValue1->setText(value);
        }
        d->bbYes->click();
    });
    w->cmd_Filter->click();
    // QVERIFY2 returns from this helper only. The failure is recorded, but the calling test goes
    // on to its next line.
    QVERIFY2(filter.came(), "the filter dialog did not show");
}

// Finds the row by key and reads it by row number, so the result does not hang on which row is
// current. A missing row gives "(no row)", which shows up in a failed comparison as something
// other than an empty field.
QString textIn(DataSet *list, const QString &key, const QString &code, const QString &field)
{
    const int row = list->findRow(key, {code});
    return row < 0 ? u"(no row)"_s : list->displayTextAt(row, list->fieldIndex(field)).trimmed();
}

// Reads all the entries a box offers at this moment, trimmed, so that a caller can look for a name
// without regard to padding.
QStringList itemsOf(const QComboBox &box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i).trimmed();
    return items;
}

} // namespace

// The reference windows edit the data module's lists themselves, so every other user of a list sees
// a saved change at once; narrowing the rows in a window stays in that window.
class TestSharedLists : public QObject
{
    Q_OBJECT
private slots:
    // Global rows: both tests below run once for each of them, and the first one combines them
    // with its own rows.
    void initTestCase_data() { test::addDialects(); }
    void initTestCase() { registerReferenceWindows(); }

    // Describes one window per row. The first seeded row is edited while the list is whole, the
    // second is the one the filter leaves. Rows with an empty lookup skip the customer part of the
    // test.
    void editsReachTheSharedListAndFiltersDoNot_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("list");      // the data module's list the window maintains
        QTest::addColumn<QStringList>("seed");  // two rows of that list (and what they need)
        QTest::addColumn<QString>("key");       // a field that finds a row of the list
        QTest::addColumn<QString>("code");      // the row edited first
        QTest::addColumn<QString>("other");     // the row left after narrowing, edited second
        QTest::addColumn<QString>("filter");    // "field=value" narrowing the window to `other`
        QTest::addColumn<QString>("editor");    // the box typed into
        QTest::addColumn<QString>("field");     // the list's field it writes
        QTest::addColumn<QString>("lookup");    // a lookup field of the customer rows on that list, or empty
        QTest::addColumn<QString>("customerColumn"); // the customer column holding the code

        // Fills the two value lists into one insert. With "(%1, 1.2)" and "'X', '居民'" the first
        // statement ends in VALUES ('X', '居民', 1.2), so columns equal in both rows stay in the
        // template.
        const auto two = [](const QString &insert, const QString &a, const QString &b) {
            return QStringList{insert.arg(a), insert.arg(b)};
        };
        // The code is inserted into column yslb but found in the list under the field lb, so key
        // and filter use lb while the customer column is yslb.
        QTest::newRow("water-use categories")
            << u"Tsfdjfrm"_s << u"rate"_s
            << two(u"INSERT INTO rate (yslb, yhlb, price) VALUES (%1, 1.2)"_s, u"'X', '居民'"_s, u"'Y', '工业'"_s)
            << u"lb"_s << u"X"_s << u"Y"_s << u"lb=Y"_s << u"cxedit"_s << u"yhlb"_s << u"Tyslb"_s << u"yslb"_s;
        QTest::newRow("sewage classes")
            << u"Tpwdjfrm"_s << u"pwlb"_s
            << two(u"INSERT INTO pwlb (a1, a2) VALUES (%1)"_s, u"'X', '生活污水'"_s, u"'Y', '工业污水'"_s)
            << u"a1"_s << u"X"_s << u"Y"_s << u"a1=Y"_s << u"cxedit"_s << u"a2"_s << u"Tpwlb"_s << u"pwlb"_s;
        QTest::newRow("sanitation classes")
            << u"Twwfdjfrm"_s << u"wwflb"_s
            << two(u"INSERT INTO wwflb (bh, mc, lb) VALUES (%1, 0)"_s, u"'X', '居民'"_s, u"'Y', '商铺'"_s)
            << u"bh"_s << u"X"_s << u"Y"_s << u"bh=Y"_s << u"cxedit"_s << u"mc"_s << u"wwfname"_s << u"wwflb"_s;
        // The text is typed into the sblx box here, not cxedit as in the other rows.
        QTest::newRow("calibres")
            << u"Tsbkjfrm"_s << u"ratesb"_s
            << two(u"INSERT INTO ratesb (sbxh, sblx) VALUES (%1)"_s, u"'915', 'LXS'"_s, u"'920', 'LXR'"_s)
            << u"sbxh"_s << u"915"_s << u"920"_s << u"sbxh=920"_s << u"sblx"_s << u"sblx"_s << QString() << QString();
        QTest::newRow("meter models")
            << u"Tsbxhfrm"_s << u"sblx"_s
            << two(u"INSERT INTO sblx (lxbh, mc) VALUES (%1)"_s, u"'QX1', '旋翼式'"_s, u"'QX2', '螺翼式'"_s)
            << u"lxbh"_s << u"QX1"_s << u"QX2"_s << u"lxbh=QX2"_s << u"cxedit"_s << u"mc"_s << QString() << QString();
        QTest::newRow("meter-change reasons")
            << u"Thbyyfrm"_s << u"hbyy"_s
            << two(u"INSERT INTO hbyy (bh, yymc) VALUES (%1)"_s, u"'Q1', '水表损坏'"_s, u"'Q2', '水表停走'"_s)
            << u"bh"_s << u"Q1"_s << u"Q2"_s << u"bh=Q2"_s << u"cxedit"_s << u"yymc"_s << QString() << QString();
        QTest::newRow("meter readers")
            << u"Tcbyfrm"_s << u"cbyk"_s
            << two(u"INSERT INTO cbyk (bh, name) VALUES (%1)"_s, u"'Q1', '张三'"_s, u"'Q2', '李四'"_s)
            << u"bh"_s << u"Q1"_s << u"Q2"_s << u"bh=Q2"_s << u"cxedit"_s << u"name"_s << QString() << QString();
        QTest::newRow("other charge items")
            << u"Tqtxmfrm"_s << u"qtxm"_s
            << two(u"INSERT INTO qtxm (bh, name) VALUES (%1)"_s, u"'Q1', '接水费'"_s, u"'Q2', '工本费'"_s)
            << u"bh"_s << u"Q1"_s << u"Q2"_s << u"bh=Q2"_s << u"cxedit"_s << u"name"_s << QString() << QString();
        QTest::newRow("debit banks")
            << u"Tdkyhfrm"_s << u"dkyh"_s
            << two(u"INSERT INTO dkyh (yhbh, yhmc, filetype) VALUES (%1, '.xls')"_s, u"'Q1', '工商银行'"_s,
                   u"'Q2', '农业银行'"_s)
            << u"yhbh"_s << u"Q1"_s << u"Q2"_s << u"yhbh=Q2"_s << u"cxedit"_s << u"yhmc"_s << QString() << QString();
        QTest::newRow("collection methods")
            << u"Tskfsfrm"_s << u"skfs"_s
            << two(u"INSERT INTO skfs (bh, fs) VALUES (%1)"_s, u"'Q1', '现金'"_s, u"'Q2', '转账'"_s)
            << u"bh"_s << u"Q1"_s << u"Q2"_s << u"bh=Q2"_s << u"cxedit"_s << u"fs"_s << QString() << QString();
        QTest::newRow("payment methods")
            << u"Tjffsfrm"_s << u"jffs"_s
            << two(u"INSERT INTO jffs (d1, d2) VALUES (%1)"_s, u"'X', '上门'"_s, u"'Y', '托收'"_s)
            << u"d1"_s << u"X"_s << u"Y"_s << u"d1=Y"_s << u"cxedit"_s << u"d2"_s << u"Tjffs"_s << u"jffs"_s;
        QTest::newRow("bank business codes")
            << u"Tkkyyfrm"_s << u"kkyy"_s
            << two(u"INSERT INTO kkyy (bh, name) VALUES (%1)"_s, u"'Q1', '交易成功'"_s, u"'Q2', '余额不足'"_s)
            << u"bh"_s << u"Q1"_s << u"Q2"_s << u"bh=Q2"_s << u"cxedit"_s << u"name"_s << QString() << QString();
        // The two books need an area as parent, so this list has three rows, not two. The filter
        // leaves only Q2 and takes its parent QA out of the window's rows.
        QTest::newRow("reading-book tree")
            << u"Tqhfrm"_s << u"cbjda"_s
            << QStringList{u"INSERT INTO cbjda (bh, name, lb, bmpid, cbid) VALUES ('QA', '城东片区', 0, 0, 1)"_s,
                           u"INSERT INTO cbjda (bh, name, lb, parent, cbid) VALUES ('Q1', '一册', 1, 'QA', 1)"_s,
                           u"INSERT INTO cbjda (bh, name, lb, parent, cbid) VALUES ('Q2', '二册', 1, 'QA', 1)"_s}
            << u"bh"_s << u"Q1"_s << u"Q2"_s << u"bh=Q2"_s << u"cxedit"_s << u"name"_s << QString() << QString();
        // The window maintains the list qh, though its rows are stored in cbjda, the same table
        // the tree window uses.
        QTest::newRow("areas")
            << u"Tqhbhfrm"_s << u"qh"_s
            << two(u"INSERT INTO cbjda (bh, name, lb, bmpid, cbid) VALUES (%1, 0, 0, 1)"_s, u"'Q1', '城东片区'"_s,
                   u"'Q2', '城西片区'"_s)
            << u"bh"_s << u"Q1"_s << u"Q2"_s << u"bh=Q2"_s << u"cxedit"_s << u"name"_s << QString() << QString();
        // The customer's zbbh holds the code Q1, and the lookup Tzbmc must follow the name when it
        // is changed in the window.
        QTest::newRow("master meters")
            << u"Tzbbhfrm"_s << u"zbzl"_s
            << two(u"INSERT INTO zbzl (zbbh, zbmc) VALUES (%1)"_s, u"'Q1', '一号总表'"_s, u"'Q2', '二号总表'"_s)
            << u"zbbh"_s << u"Q1"_s << u"Q2"_s << u"zbbh=Q2"_s << u"cxedit"_s << u"zbmc"_s << u"Tzbmc"_s << u"zbbh"_s;
        // The row is found by cny but filtered by cmonth, a number, so the filter tests for
        // equality. The edited field ts is numeric too, and the test types digits for it.
        QTest::newRow("waived days")
            << u"Tcnjtsfrm"_s << u"cnjts"_s
            << two(u"INSERT INTO cnjts (cyear, cmonth, ts, cny) VALUES (%1)"_s, u"2010, 4, 3, '201004'"_s,
                   u"2010, 5, 2, '201005'"_s)
            << u"cny"_s << u"201004"_s << u"201005"_s << u"cmonth=5"_s << u"cxedit"_s << u"ts"_s << QString()
            << QString();
    }

    void editsReachTheSharedListAndFiltersDoNot()
    {
        QFETCH(QString, cls);
        QFETCH(QString, list);
        QFETCH(QStringList, seed);
        QFETCH(QString, key);
        QFETCH(QString, code);
        QFETCH(QString, other);
        QFETCH(QString, filter);
        QFETCH(QString, editor);
        QFETCH(QString, field);
        QFETCH(QString, lookup);
        QFETCH(QString, customerColumn);
        TAPBILL_OPEN_OFFICE(t);
        // The rows must be there before the lists are opened and counted. as_const keeps the loop
        // from detaching the Qt list, and the database's own error text is shown if an insert
        // fails.
        for (const QString &s : std::as_const(seed))
            QVERIFY2(t->exec(s), qPrintable(t->error().text));
        Tdataform *dm = t.dataModule();
        // A single customer carrying the first code, so that the lookup can be read from the
        // current customer row later. The column name is joined into the statement because a
        // placeholder can stand only for a value; the code itself is bound.
        if (!lookup.isEmpty()) {
            QVERIFY(t->exec(u"INSERT INTO jmda (code, hm, "_s + customerColumn + u") VALUES ('00000001', '张三', :c)"_s,
                            {{u"c"_s, code}}));
            QVERIFY(setJmdaStatement(u"select a.* from jmda a order by a.code"_s));
        }
        // One set of rights that covers every window in the data rows, so the test need not know
        // which right belongs to which window.
        QHash<QString, QString> rights;
        for (const QString &right : {u"A030"_s, u"A040"_s, u"A050"_s, u"A060"_s, u"A070"_s, u"A080"_s, u"A090"_s,
                                     u"A100"_s, u"C090"_s})
            rights.insert(right, test::AllRights);
        QVERIFY(t.logIn(rights));
        DataSet *shared = dm->dataSet(list);
        QVERIFY(shared);
        test::MessageRecorder messages;

        Opened<Tbaseform_one> w(cls);
        QVERIFY(w.w);
        // Compares the objects, not their contents: the window must edit the data module's own
        // list and not a copy.
        QCOMPARE(w.list(), shared);
        // Another window's drop-down on the same list.
        DbLookupComboBox elsewhere;
        elsewhere.setListDataSet(shared);
        elsewhere.setKeyField(key);
        elsewhere.setListFields(field);
        const int rows = shared->recordCount();
        // With fewer than two rows, narrowing to one would prove nothing.
        QVERIFY(rows >= 2);
        QCOMPARE(elsewhere.count(), rows);

        // An edit is in the shared list as soon as it is saved, and in what looks it up.
        const QString firstText = field == u"ts" ? u"9"_s : u"新名称"_s;
        QVERIFY(w.list()->locate(key, code));
        w->cmd_edit->click();
        test::fill(w->findChild<QWidget *>(editor), firstText);
        // While a row is being edited cmd_new saves it. The mode is S afterwards and no message
        // may have come up.
        w->cmd_new->click();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(w->EditMode, u"S"_s);
        QVERIFY(shared->isActive());
        QCOMPARE(textIn(shared, key, code, field), firstText);
        // Nothing here refreshes the drop-down by hand; it has to pick up the new name from the
        // list.
        QVERIFY(itemsOf(elsewhere).contains(firstText));
        if (!lookup.isEmpty())
            QCOMPARE(customerLists().jmda->value(lookup).toString().trimmed(), firstText);

        // Narrowing the window's rows leaves the shared list whole.
        const QString filterField = filter.section(u'=', 0, 0);
        const QString filterValue = filter.section(u'=', 1);
        filterWindow(w.w, filterField, filterValue);
        // The window now shows one row while the shared list still has all of them, so the two
        // must be different data sets at this point.
        QVERIFY(!shared->isFiltered());
        QCOMPARE(shared->recordCount(), rows);
        QCOMPARE(elsewhere.count(), rows);
        QCOMPARE(w.list()->recordCount(), 1);
        QCOMPARE(w.list()->value(key).toString().trimmed(), other);
        // The tree has to move to the narrowed list together with the window. Q2 is then a
        // top-level node, although its parent QA is no longer among the rows.
        if (auto *books = qobject_cast<Tqhfrm *>(w.w.data())) {
            QCOMPARE(books->DBTreeView1->dataSet(), w.list());
            QCOMPARE(books->DBTreeView1->topLevelItemCount(), 1);
        }

        // What is saved on the narrowed rows reaches the shared list too.
        const QString secondText = field == u"ts" ? u"8"_s : u"另一名称"_s;
        // No locate is needed: the narrowed list has a single row, and it was just checked to be
        // `other`.
        w->cmd_edit->click();
        test::fill(w->findChild<QWidget *>(editor), secondText);
        w->cmd_new->click();
        QCOMPARE(messages.texts(), QStringList());
        // The shared list must hold both edits. The save from the narrowed rows may neither undo
        // the first one nor add a row.
        QCOMPARE(textIn(shared, key, other, field), secondText);
        QCOMPARE(textIn(shared, key, code, field), firstText);
        QCOMPARE(shared->recordCount(), rows);
        QVERIFY(itemsOf(elsewhere).contains(secondText));

        // Clearing the filter brings the window back to the shared list, on the same row.
        filterWindow(w.w, filterField, QString());
        // The shared list was last placed on `code` by this test, so finding it on `other` shows
        // that the window carried its position over.
        QCOMPARE(w.list(), shared);
        QCOMPARE(shared->value(key).toString().trimmed(), other);
    }

    // A row chosen in a narrowed picker is the current row of the shared list the callers read.
    void narrowedPickerLeavesTheSharedListOnTheChoice()
    {
        // Three meters, of which the filter leaves the middle one, so neither the first nor the
        // last row can pass for the choice by chance.
        TAPBILL_OPEN_OFFICE(t);
        for (const QString &s : {u"INSERT INTO zbzl (zbbh, zbmc) VALUES ('Z1', '一号总表')"_s,
                                 u"INSERT INTO zbzl (zbbh, zbmc) VALUES ('Z2', '二号总表')"_s,
                                 u"INSERT INTO zbzl (zbbh, zbmc) VALUES ('Z3', '三号总表')"_s})
            QVERIFY(t->exec(s));
        QVERIFY(t.logIn({}));
        bool narrowed = false;
        // Two dialogs are nested here: the picker is open while filterWindow answers the filter
        // dialog on top of it. "二号" is only part of the name "二号总表", so the filter has to match by
        // containing.
        ModalAnswer<Tbaseform_one> picker([&](Tbaseform_one *w) {
            filterWindow(w, u"zbmc"_s, u"二号"_s);
            // Looked at while the picker is still open, since this is the only moment the narrowed
            // list can be seen; the result is checked after the dialog has closed.
            narrowed = w->main_dbf->dataSet() != customerLists().zbzl && w->main_dbf->dataSet()->recordCount() == 1;
            w->TBsel->click();
        });
        QCOMPARE(pickMasterMeter(), u"Z2"_s);
        QVERIFY(narrowed);
        // The picker was on its own list when the row was chosen, so the choice has to be carried
        // over to the shared list, which must still have its three rows and no filter.
        QCOMPARE(customerLists().zbzl->value(u"zbbh"_s).toString().trimmed(), u"Z2"_s);
        QVERIFY(!customerLists().zbzl->isFiltered());
        QCOMPARE(customerLists().zbzl->recordCount(), 3);
        // Delivers pending deleteLater requests now, so no closed window lives on past this test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// The windows and the drop-down are widgets, so the test needs the QApplication that QTEST_MAIN
// creates.
QTEST_MAIN(TestSharedLists)
#include "test_sharedlists.moc"
