// The archive editor: new customers and their positions, the save sequence, save-and-continue, the site
// switches, the state's suspension flag, the pickers and the book box following the area.

#include "archiveoffice.h"
#include "customers/archive/customereditor.h"
#include "customers/refdata/readingbooks.h"
#include "platform/data/datasource.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "customers/services/customer_lists.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using namespace tapbill::archivetest;

namespace {

// Drives the customer editor window against a seeded office and checks both what the window shows
// and what reaches the database. A test opens the office, usually logs in, fills the shared
// customer list through listBook and only then opens the editor, which works on the row where that
// list stands. Input goes through the boxes and buttons or straight into the shared data set. The
// outcome is read back by SQL, from the data set's state and from the recorded messages. Where a
// test has several cases, its paired _data method supplies them.
const QString kEditor = u"Tdneditfrm"_s;

// The customer rows of book 0101, as the list would leave them, standing on `code`.
bool listBook(const QString &code = u"00000001"_s)
{
    // The && keeps locate from running when the statement could not be set. The result is also
    // false when locate fails, so callers wrap the call in QVERIFY and stop before opening the
    // editor on the wrong row.
    return setJmdaStatement(u"select a.* from jmda a where a.cbch = '0101' order by a.code"_s)
        && customerLists().jmda->locate(u"code"_s, code);
}

// Takes a snapshot of the current row keyed by field name, so that two rows from different data
// sets can be compared field by field.
QVariantMap rowValues(const DataSet *ds)
{
    QVariantMap values;
    // Only fields of kind Data are taken. Fields of other kinds are left out, so they can neither
    // fail nor pass a comparison of stored values.
    for (const Field *f : ds->fields())
        if (f->kind() == Field::Kind::Data)
            values.insert(f->name(), f->value());
    return values;
}

// Picks `code` in the modal picker (with 选中) as soon as it is up.
ModalAnswer<Tbaseform_one> pickInPicker(const QString &key, const QString &code)
{
    // The lambda captures by value because it runs later, when the picker appears and the
    // arguments of this function are gone. The caller has to create the answer before the double
    // click and keep it alive until then, since came() on it tells whether a picker appeared at
    // all.
    return ModalAnswer<Tbaseform_one>([=](Tbaseform_one *w) {
        w->main_dbf->dataSet()->locate(key, code);
        w->TBsel->click();
    });
}

} // namespace

// Each test opens its own office and editor, so the tests do not depend on their order. The class
// is declared in a .cpp file and therefore needs the .moc include at the end.
class TestCustomerEditor : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test takes rows added here as global data: every test runs once for each of them,
    // combined with each row of its own _data method.
    void initTestCase_data() { test::addDialects(); }
    void initTestCase() { registerOnce(); }

    void newCustomers_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        // The expected place in the book's reading order. It is not looked at when `stored` is
        // empty, because the test returns before that check.
        QTest::addColumn<int>("position");

        // Book 0101 already holds positions 1 to 3, so the newcomer gets 4, and the typed n0000001
        // has to be stored as N0000001.
        QTest::newRow("into a book of three, typed in lower case") << u"0101"_s << u"n0000001"_s << QString()
                                                                  << u"N0000001"_s << 4;
        QTest::newRow("into an empty book") << u"0103"_s << u"00000020"_s << QString() << u"00000020"_s << 1;
        // The seed holds A0000009. The typed a0000009 collides with it only if the number is put
        // in upper case before the check for duplicates.
        QTest::newRow("a number in use, typed in lower case") << u"0101"_s << u"a0000009"_s << u"此编号以存在！"_s
                                                              << QString() << 0;
    }

    void newCustomers()
    {
        QFETCH(QString, book);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        QFETCH(int, position);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        QVERIFY(listBook());
        Opened<Tdneditfrm> e(kEditor);
        QVERIFY(e->cmd_new->isVisible()); // opened on a browsing list
        e->cmd_new->click();
        QCOMPARE(e->EditMode, u"N"_s);
        retype(e->new_, typed);
        retype(e->edit, u"新用户"_s);
        // Set after 新增 has made the row, so it replaces whatever book the new row started with.
        // The rows for 0103 rely on this, as the list itself stands in book 0101.
        e->cbch->setKeyValue(book);
        test::MessageRecorder recorder;
        e->cmd_save->click();
        QCOMPARE(recorder.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        const int customers = count(*t.db(), u"SELECT COUNT(*) FROM jmda"_s);
        // An empty `stored` marks a case that must be refused: the count stays at the eight seeded
        // customers and the data set remains in Insert, so the operator can correct the number.
        if (stored.isEmpty()) {
            QCOMPARE(customers, 8);
            QCOMPARE(customerLists().jmda->state(), DataSet::State::Insert);
            return;
        }
        QCOMPARE(customers, 9);
        // The query asks for number and book together, so a customer filed in another book yields
        // no position and fails here.
        QCOMPARE(count(*t.db(), u"SELECT cbid FROM jmda WHERE code = :c AND cbch = :b"_s,
                       {{u"c"_s, stored}, {u"b"_s, book}}),
                 position);
        QCOMPARE(count(*t.db(), u"SELECT shbj FROM jmda WHERE code = :c"_s, {{u"c"_s, stored}}), 1);
        QCOMPARE(e->EditMode, u"S"_s);
    }

    void requiredFields_data()
    {
        QTest::addColumn<QString>("cleared"); // a field emptied (code and hm: not typed)
        QTest::addColumn<QString>("hidden");  // an editor hidden
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("focus");

        QTest::newRow("编 号") << u"code"_s << QString() << QStringList{u"编 号不能为空！"_s} << u"new"_s;
        QTest::newRow("名 称") << u"hm"_s << QString() << QStringList{u"名 称不能为空！"_s} << u"edit"_s;
        const QList<QPair<QString, QString>> boxes{
            {u"sbztbh"_s, u"用户状态"_s}, {u"jffs"_s, u"交费方式"_s}, {u"yslb"_s, u"用水性质"_s},
            {u"pwlb"_s, u"污处费"_s},     {u"sbxh"_s, u"水表口径"_s}, {u"qhbh"_s, u"所属区域"_s},
            {u"cbch"_s, u"抄表册号"_s},   {u"cbzq"_s, u"抄表周期"_s}};
        // For these eight boxes the object name equals the field name, so `field` serves both as
        // the value to clear and as the expected focus. Number and name are listed separately
        // above because their boxes are called new and edit.
        for (const auto &[field, caption] : boxes)
            QTest::newRow(qPrintable(caption)) << field << QString() << QStringList{caption + u"不能为空！"_s} << field;
        // The form field=value stores a value instead of clearing the field. Here yslb becomes X,
        // which matches no category, and the save must answer just as it does for an empty box.
        QTest::newRow("a code naming no row counts as empty")
            << u"yslb=X"_s << QString() << QStringList{u"用水性质不能为空！"_s} << u"yslb"_s;
        // With pwlb empty and its box hidden the save goes through: no message is expected and the
        // customer is written. The three cases after this one show that hiding does not lift the
        // demand for payment method, calibre and reading cycle.
        QTest::newRow("a hidden box is skipped") << u"pwlb"_s << u"pwlb"_s << QStringList() << QString();
        QTest::newRow("hidden payment method: its own message")
            << u"jffs"_s << u"jffs"_s << QStringList{u"请输入交费方式！"_s} << QString();
        QTest::newRow("hidden calibre: its own message")
            << u"sbxh"_s << u"sbxh"_s << QStringList{u"请输入水表口径！"_s} << QString();
        QTest::newRow("hidden reading cycle: its own message")
            << u"cbzq"_s << u"cbzq"_s << QStringList{u"请输入抄表周期！"_s} << QString();
    }

    void requiredFields()
    {
        QFETCH(QString, cleared);
        QFETCH(QString, hidden);
        QFETCH(QStringList, messages);
        QFETCH(QString, focus);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        QVERIFY(listBook());
        Opened<Tdneditfrm> e(kEditor);
        e->cmd_new->click(); // the copied fields fill every required box but number and name
        // When the number or the name is the field under test, it is simply not typed, which
        // leaves it empty on the new row.
        if (cleared != u"code")
            retype(e->new_, u"N0000002"_s);
        if (cleared != u"hm")
            retype(e->edit, u"新用户"_s);
        DataSet *ds = customerLists().jmda;
        // For "yslb=X" section 0 gives the field yslb and the rest gives the value X. Number and
        // name are excluded from the branch below because they were already left out above.
        if (cleared.contains(u'='))
            QVERIFY(ds->setValue(cleared.section(u'=', 0, 0), cleared.section(u'=', 1)));
        else if (cleared != u"code" && cleared != u"hm")
            QVERIFY(ds->setValue(cleared, u""_s));
        // Hidden only after the values are in place, so the save is the first step that meets an
        // empty field without a visible box.
        if (!hidden.isEmpty())
            e->findChild<QWidget *>(hidden)->hide();
        test::MessageRecorder recorder;
        e->cmd_save->click();
        QCOMPARE(recorder.texts(), messages);
        const bool saved = messages.isEmpty();
        // The number is unique to this test, so a count of 1 or 0 tells directly whether the save
        // wrote the row.
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM jmda WHERE code = 'N0000002'"_s), saved ? 1 : 0);
        if (!saved) {
            QCOMPARE(ds->state(), DataSet::State::Insert); // the typed row stays
            QCOMPARE(recorder.requests().first().title, u"提示信息"_s);
        }
        // The window's own focusWidget is asked, which names the box that holds the focus within
        // the window. Cases with a hidden box give an empty name and skip the check.
        if (!focus.isEmpty())
            QCOMPARE(e->focusWidget()->objectName(), focus);
    }

    void aRefusedValueNamesItsBox_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("message");

        // Builds the whole expected text from caption, refused value and reason, for example
        // 倍数的值“99999999999999999999”不是有效的数值. The value in it must stay the same as the text typed
        // in the test.
        const auto refused = [](const QString &caption, const QString &what) -> QString {
            return caption + u"的值“99999999999999999999”"_s + what;
        };
        QTest::newRow("使用期限") << u"xyqx"_s << refused(u"使用期限"_s, u"不是有效的数值"_s);
        QTest::newRow("核定人数") << u"jtysrl"_s << refused(u"核定人数"_s, u"不是有效的数值"_s);
        QTest::newRow("倍数") << u"bs"_s << refused(u"倍数"_s, u"不是有效的数值"_s);
        QTest::newRow("水表行度") << u"byxzds"_s << refused(u"水表行度"_s, u"不是有效的数值"_s);
    }

    // A value a box refuses stops 保存 with one message naming the box by its caption, not its column;
    // nothing is written and the typed row stays with the focus on that box.
    void aRefusedValueNamesItsBox()
    {
        QFETCH(QString, box);
        QFETCH(QString, message);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        QVERIFY(listBook());
        // Outlives the window, whose box still holds the refused text when it goes.
        test::MessageRecorder recorder;
        Opened<Tdneditfrm> e(kEditor);
        e->cmd_new->click();
        retype(e->new_, u"N0000002"_s);
        retype(e->edit, u"新用户"_s);
        auto *refusing = e->findChild<QLineEdit *>(box);
        QVERIFY(refusing);
        // Twenty nines are all digits, yet the number exceeds what a 64-bit integer can hold, so
        // it is the size and not a stray character that is refused.
        retype(refusing, u"99999999999999999999"_s);
        // Drops whatever was reported while typing, so that the comparison below sees only what 保存
        // itself says.
        recorder.clear();
        e->cmd_save->click();
        QCOMPARE(recorder.texts(), QStringList{message});
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM jmda WHERE code = 'N0000002'"_s), 0);
        QCOMPARE(customerLists().jmda->state(), DataSet::State::Insert);
        QCOMPARE(QApplication::focusWidget(), refusing);
    }

    void siteSwitches_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<bool>("multiplier");
        QTest::addColumn<bool>("kinds");
        QTest::addColumn<bool>("town");
        QTest::addColumn<bool>("minimum");

        QTest::newRow("a new installation") << QStringList() << true << true << false << false;
        QTest::newRow("'001' 0 hides the multiplier")
            << QStringList{u"UPDATE syscs1 SET cs = 0 WHERE bh = '001'"_s} << false << true << false << false;
        // For '001' a missing row counts as switched on and only the stored value 0 hides the
        // multiplier.
        QTest::newRow("'001' missing shows it") << QStringList{u"DELETE FROM syscs1 WHERE bh = '001'"_s} << true
                                                << true << false << false;
        QTest::newRow("'002' 0 hides the kinds")
            << QStringList{u"UPDATE syscs1 SET cs = 0 WHERE bh = '002'"_s} << true << false << false << false;
        // 'QVC' and 'DUZ' work the other way round from '001' and '002': the row's presence
        // switches the boxes on, even though its value is 0.
        QTest::newRow("'QVC' present") << QStringList{u"INSERT INTO syscs1 (bh, name, cs) VALUES ('QVC', '', 0)"_s}
                                       << true << true << true << false;
        QTest::newRow("'DUZ' present") << QStringList{u"INSERT INTO syscs1 (bh, name, cs) VALUES ('DUZ', '', 0)"_s}
                                       << true << true << false << true;
    }

    void siteSwitches()
    {
        QFETCH(QStringList, statements);
        QFETCH(bool, multiplier);
        QFETCH(bool, kinds);
        QFETCH(bool, town);
        QFETCH(bool, minimum);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        // The switches are written before the editor is opened, so the window finds them in place
        // when it arranges its boxes.
        for (const QString &s : statements)
            QVERIFY(t->exec(s));
        QVERIFY(listBook());
        Opened<Tdneditfrm> e(kEditor);
        QCOMPARE(e->bs->isVisible(), multiplier);
        QCOMPARE(e->findChild<QLabel *>(u"lbl_bs"_s)->isVisible(), multiplier);
        QCOMPARE(e->lb->isVisible(), kinds);
        QCOMPARE(e->Panel_QVC->isVisible(), town);
        QCOMPARE(e->jtdtbj->isVisible(), minimum);
        // These two hold for every row of the table: no switch changes the length of the number or
        // disables the tier tick.
        QCOMPARE(e->new_->maxLength(), 8);
        QVERIFY(e->jtbz->isEnabled());
    }

    // With 保存后继续 the next new customer takes over exactly the ten fields of the one just saved.
    void saveAndContinue()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        QVERIFY(listBook());
        DataSet *ds = customerLists().jmda;
        // What a new row holds without copying.
        QVERIFY(ds->append());
        const QVariantMap defaults = rowValues(ds);
        QVERIFY(ds->cancel());
        QVERIFY(ds->locate(u"code"_s, u"00000001"_s));

        Opened<Tdneditfrm> e(kEditor);
        e->chk_cont->setChecked(true);
        e->cmd_new->click();
        retype(e->new_, u"N0000003"_s);
        retype(e->edit, u"新用户"_s);
        const QVariantMap typed{
            {u"dz"_s, u"建设路8号"_s}, {u"phone"_s, u"0571-99990000"_s}, {u"sbztbh"_s, u"02"_s},
            {u"jffs"_s, u"3"_s},      {u"yslb"_s, u"2"_s},              {u"pwlb"_s, u"2"_s},
            {u"sbxh"_s, u"20"_s},     {u"qhbh"_s, u"02"_s},             {u"cbch"_s, u"0201"_s},
            {u"cbzq"_s, u"2"_s},      {u"cbrq"_s, QDate(2012, 4, 1)},  {u"zbbh"_s, u"Z2"_s},
            {u"jybz"_s, u"2"_s},      {u"bj"_s, u"备注"_s},             {u"xyqx"_s, 8},
            {u"jtbz"_s, true},        {u"jtbh"_s, u"01"_s},             {u"wwflb"_s, u"A"_s},
            {u"hand"_s, u"13900000000"_s}, {u"byxzds"_s, 15},
        };
        // Written after 新增, so these values replace those the new row took over from 00000001. The
        // copy made after the save can then be told from the first one.
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            QVERIFY2(ds->setValue(it.key(), it.value()), qPrintable(it.key()));
        test::MessageRecorder recorder;
        e->cmd_save->click();
        QCOMPARE(recorder.texts(), QStringList());
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM jmda WHERE code = 'N0000003'"_s), 1);
        // Read through a separate data set, because the shared one already stands on the next new
        // row once the save has finished.
        const QVariantMap saved = [&] {
            DataSet row(u"select * from jmda where code = 'N0000003'"_s);
            row.open();
            return rowValues(&row);
        }();
        // The next new row.
        QCOMPARE(ds->state(), DataSet::State::Insert);
        QCOMPARE(e->EditMode, u"N"_s);
        const QStringList copied = Tdneditfrm::copiedFields();
        QCOMPARE(copied.size(), 10);
        const QVariantMap next = rowValues(ds);
        // Goes through every stored field of the next row: one of the ten copied fields must equal
        // the saved customer's value, any other must equal the default taken at the start. A field
        // copied by mistake therefore fails as surely as one forgotten.
        for (auto it = next.cbegin(); it != next.cend(); ++it) {
            const QString f = it.key();
            const QVariant expected = copied.contains(f, Qt::CaseInsensitive) ? saved.value(f) : defaults.value(f);
            QVERIFY2(it.value() == expected, qPrintable(f + u": "_s + it.value().toString() + u" / "_s + expected.toString()));
        }
        // Book 0201 was typed while the list started in 0101, so this proves that the copy comes
        // from the customer just saved.
        QCOMPARE(next.value(u"cbch"_s).toString(), u"0201"_s);
    }

    void stateSetsSuspension_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("tbbz");
        QTest::newRow("a suspending state") << u"02"_s << 1;
        QTest::newRow("a normal state") << u"01"_s << 0;
    }

    void stateSetsSuspension()
    {
        QFETCH(QString, state);
        QFETCH(int, tbbz);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        // Starts the flag at the opposite of the expected value, for example 0 when state 02 must
        // give 1, so the test cannot pass without the save changing it. It has to run before
        // listBook reads the rows.
        QVERIFY(t->exec(u"UPDATE jmda SET tbbz = :t WHERE code = '00000002'"_s, {{u"t"_s, 1 - tbbz}}));
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        QVERIFY(listBook(u"00000002"_s));
        Opened<Tdneditfrm> e(kEditor);
        e->cmd_edit->click();
        QCOMPARE(e->EditMode, u"M"_s);
        e->sbztbh->setKeyValue(state);
        test::MessageRecorder recorder;
        e->cmd_save->click();
        QCOMPARE(recorder.texts(), QStringList());
        QCOMPARE(count(*t.db(), u"SELECT tbbz FROM jmda WHERE code = '00000002'"_s), tbbz);
        // Saving without a change of book must leave the customer at position 2 instead of filing
        // him anew.
        QCOMPARE(count(*t.db(), u"SELECT cbid FROM jmda WHERE code = '00000002'"_s), 2);
    }

    // Master meter, bank and sanitation boxes can be emptied; an empty master meter is stored empty.
    void clearingTheMasterMeter()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        QVERIFY(listBook(u"00000002"_s));
        Opened<Tdneditfrm> e(kEditor);
        QCOMPARE(e->zbbh->displayText(), u"一号总表"_s);
        e->cmd_edit->click();
        e->zbbh->setFocus();
        QTest::keyClick(e->zbbh, Qt::Key_Delete);
        QCOMPARE(e->zbbh->displayText(), QString());
        e->cmd_save->click();
        // COALESCE makes NULL and an empty text the same here, so either way of storing "no master
        // meter" is accepted.
        QCOMPARE(t->scalar(u"SELECT COALESCE(zbbh, '') FROM jmda WHERE code = '00000002'"_s).toString(), QString());
    }

    void editingRules()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        QVERIFY(listBook());
        Opened<Tdneditfrm> e(kEditor);
        // Checked first while browsing, before any button has been pressed.
        QVERIFY(e->byxzds->isReadOnly());
        e->cmd_edit->click();
        QVERIFY(!e->czrq->isEnabled()); // an existing customer keeps his installation date
        QVERIFY(e->byxzds->isReadOnly()); // and his reading
        QVERIFY(e->cbid->isReadOnly());
        QVERIFY(!e->new_->isEnabled());
        e->cmd_undo->click();
        e->cmd_new->click();
        QVERIFY(e->czrq->isEnabled());
        QVERIFY(!e->byxzds->isReadOnly());
        QVERIFY(e->cbid->isReadOnly());
        // The kind buttons write lb.
        e->lb1->click();
        QCOMPARE(customerLists().jmda->value(u"lb"_s).toInt(), 1);
        e->cmd_undo->click();
        QVERIFY(e->lb0->isChecked());
    }

    void bookPicker_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("book");

        QTest::newRow("browsing: nothing opens") << false << u"0102"_s << false << u"0101"_s;
        // The first row arms the same answer without a picker coming up. In the last one the
        // picker opens on area 02, but choosing it must leave the customer in book 0101.
        QTest::newRow("editing: a book") << true << u"0102"_s << true << u"0102"_s;
        QTest::newRow("editing: an area is no book") << true << u"02"_s << true << u"0101"_s;
    }

    void bookPicker()
    {
        QFETCH(bool, editing);
        QFETCH(QString, node);
        QFETCH(bool, opened);
        QFETCH(QString, book);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        QVERIFY(listBook());
        Opened<Tdneditfrm> e(kEditor);
        if (editing)
            e->cmd_edit->click();
        const auto picker = pickInPicker(u"bh"_s, node);
        QTest::mouseDClick(e->cbch, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(picker.came(), opened);
        QCOMPARE(customerLists().jmda->value(u"cbch"_s).toString(), book);
        QCOMPARE(e->cbch->displayText().isEmpty(), false);
        // Objects released with deleteLater are destroyed here, while the editor and the office
        // still exist, and not at some later moment in another test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void masterMeterPicker()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        // A meter the data module's list does not know yet.
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        QVERIFY(listBook());
        Opened<Tdneditfrm> e(kEditor);
        // Inserted after the login and after the editor was opened, so the lists loaded by then
        // lack Z3. The name shown further down proves that the box learns of the meter through the
        // picker.
        QVERIFY(t->exec(u"INSERT INTO zbzl (zbbh, zbmc) VALUES ('Z3', '三号总表')"_s));
        e->cmd_edit->click();
        const auto picker = pickInPicker(u"zbbh"_s, u"Z3"_s);
        QTest::mouseDClick(e->zbbh, Qt::LeftButton);
        QVERIFY(picker.came());
        QCOMPARE(e->zbbh->displayText(), u"三号总表"_s);
        e->cmd_save->click();
        QCOMPARE(t->scalar(u"SELECT zbbh FROM jmda WHERE code = '00000001'"_s).toString(), u"Z3"_s);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Entering the book box offers the chosen area's books only; leaving it offers all again.
    void bookBoxFollowsTheArea()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        QVERIFY(listBook());
        Opened<Tdneditfrm> e(kEditor);
        e->cmd_edit->click();
        e->qhbh->setKeyValue(u"02"_s);
        e->cbch->setFocus();
        // Area 02 has a single book, whereas the whole seed has four. The narrowing happens on
        // entering the box, so the area must be set before the focus moves there.
        QCOMPARE(e->cbch->count(), 1);
        QCOMPARE(e->cbch->itemText(0), u"西区册"_s);
        e->edit->setFocus();
        QCOMPARE(e->cbch->count(), 4);
        QCOMPARE(customerLists().cbch->isFiltered(), false); // the shared list is not touched
        QCOMPARE(e->cbch->toolTip(), e->cbch->currentText());
    }
};

QTEST_MAIN(TestCustomerEditor)
#include "test_customereditor.moc"
