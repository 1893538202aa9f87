#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/dbeditors.h"

#include "gridfixture.h"
#include "support/messagerecorder.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

#define OPEN_GRID_DB(t) TAPBILL_OPEN_TEST_DB(t, u"grid"_s, gridfixture::install)

struct Fixture
{
    DataSet ds{gridfixture::billSql()};
    DataSource source{&ds};
    DataSet rates{u"select * from gridrate order by yslb"_s};
    QWidget window;

    bool open() { return ds.open() && rates.open(); }

    template <typename Editor>
    Editor *bind(const QString &field)
    {
        auto *e = new Editor(&window);
        e->setDataSource(&source);
        e->setDataField(field);
        window.show();
        return e;
    }
};

} // namespace

class TestDbEditors : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { gridfixture::declare(); }
    void initTestCase_data() { test::addDialects(); }

    void textEditorShowsAndWrites()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open());
        auto *hm = f.bind<DbEdit>(u"hm"_s);
        QCOMPARE(hm->text(), u"张三"_s);
        QCOMPARE(hm->maxLength(), 20);
        QVERIFY(!hm->isReadOnly());
        QVERIFY(f.ds.setRecNo(3));
        QCOMPARE(hm->text(), u"张'五"_s);

        // Typing starts the edit (auto-edit) and the text reaches the record when editing ends.
        QTest::keyClick(hm, Qt::Key_End);
        QTest::keyClicks(hm, u"x"_s);
        QCOMPARE(f.ds.state(), DataSet::State::Edit);
        QTest::keyClick(hm, Qt::Key_Return);
        QCOMPARE(f.ds.value(u"hm"_s).toString(), u"张'五x"_s);
        QVERIFY(f.ds.post());
        QCOMPARE(t->scalar(u"select hm from gridbill where code = '00000003'"_s).toString(), u"张'五x"_s);

        // Text still in the box is written before a post.
        QTest::keyClicks(hm, u"y"_s);
        QVERIFY(f.ds.post());
        QCOMPARE(t->scalar(u"select hm from gridbill where code = '00000003'"_s).toString(), u"张'五xy"_s);
    }

    // Typing over the selected value of a browsing record starts the edit and replaces the value.
    void typingOverASelectionReplacesIt()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open());
        auto *hm = f.bind<DbEdit>(u"hm"_s);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        hm->setFocus();
        hm->selectAll();
        QTest::keyClicks(hm, u"x"_s);
        QCOMPARE(f.ds.state(), DataSet::State::Edit);
        QCOMPARE(hm->text(), u"x"_s);
    }

    // Bound to nothing, the editor takes no keys but keeps what the window puts in it when the focus
    // comes and goes.
    void unboundEditorKeepsItsText()
    {
        QWidget window;
        auto *box = new DbEdit(&window);
        auto *other = new QLineEdit(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(box->isReadOnly());
        box->setText(u"00000123"_s);
        box->setFocus();
        QVERIFY(box->hasFocus());
        other->setFocus();
        QCOMPARE(box->text(), u"00000123"_s);
    }

    void keystrokesRefusedWithoutAutoEdit()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open());
        f.source.setAutoEdit(false);
        auto *hm = f.bind<DbEdit>(u"hm"_s);
        QVERIFY(hm->isReadOnly());
        QTest::keyClicks(hm, u"abc"_s);
        QCOMPARE(hm->text(), u"张三"_s);
        QCOMPARE(f.ds.state(), DataSet::State::Browse);
        // Once the window starts editing, the box takes input.
        QVERIFY(f.ds.edit());
        QVERIFY(!hm->isReadOnly());
        hm->setForcedReadOnly(true);
        QVERIFY(hm->isReadOnly());
    }

    void badNumberIsReportedAndKept()
    {
        OPEN_GRID_DB(t);
        test::MessageRecorder messages;
        Fixture f;
        QVERIFY(f.open());
        auto *sysl = f.bind<DbNumberEdit>(u"sysl"_s);
        QCOMPARE(sysl->text(), u"10"_s);
        QTest::keyClick(sysl, Qt::Key_End);
        QTest::keyClicks(sysl, u"5"_s);
        QTest::keyClick(sysl, Qt::Key_Return);
        QCOMPARE(f.ds.value(u"sysl"_s).toInt(), 105);
        sysl->setText(u"1.2.3"_s); // what a paste could leave
        QTest::keyClicks(sysl, u"4"_s);
        QVERIFY(!sysl->commit());
        QCOMPARE(messages.requests().size(), 1);
        QCOMPARE(f.ds.value(u"sysl"_s).toInt(), 105);
        QVERIFY(sysl->isDirty()); // the operator can correct what he typed
    }

    void checkBoxWritesTheFlag()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open());
        auto *flag = f.bind<DbCheckBox>(u"jtbz"_s);
        QVERIFY(flag->isChecked());
        QVERIFY(f.ds.setRecNo(2));
        QVERIFY(!flag->isChecked());
        flag->click();
        QVERIFY(flag->isChecked());
        QCOMPARE(f.ds.value(u"jtbz"_s).toBool(), true);
        QVERIFY(f.ds.post());
        f.source.setAutoEdit(false);
        flag->click();
        QVERIFY(flag->isChecked()); // no edit could start: nothing changes
        QCOMPARE(f.ds.value(u"jtbz"_s).toBool(), true);

        // A text field takes the values given.
        auto *text = f.bind<DbCheckBox>(u"yslb"_s);
        text->setValues(u"01"_s, u"02"_s);
        QVERIFY(!text->isChecked()); // record 2 holds "02"
        f.source.setAutoEdit(true);
        text->click();
        QCOMPARE(f.ds.value(u"yslb"_s).toString(), u"01"_s);
    }

    void dateEditorWithEmptyDates()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open());
        auto *jkrq = f.bind<DbDateEdit>(u"jkrq"_s);
        QCOMPARE(jkrq->date(), QDate(2024, 2, 1));
        QVERIFY(f.ds.setRecNo(3));
        QVERIFY(jkrq->isNull());
        QCOMPARE(jkrq->text().trimmed(), QString());
        jkrq->setDate(QDate(2024, 6, 30));
        QCOMPARE(f.ds.value(u"jkrq"_s).toDateTime().date(), QDate(2024, 6, 30));
        jkrq->selectAll();
        QTest::keyClick(jkrq, Qt::Key_Delete);
        QVERIFY(jkrq->isNull());
        QVERIFY(f.ds.fieldByName(u"jkrq"_s).isNull());
    }

    void memoAndComboBox()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open());
        auto *bz = f.bind<DbMemo>(u"bz"_s);
        QCOMPARE(bz->toPlainText(), u"正常"_s);
        QTest::keyClick(bz, Qt::Key_End);
        QTest::keyClicks(bz, u"!"_s);
        QVERIFY(bz->commit());
        QCOMPARE(f.ds.value(u"bz"_s).toString(), u"正常!"_s);
        QVERIFY(f.ds.cancel());
        QCOMPARE(bz->toPlainText(), u"正常"_s);

        auto *yslb = f.bind<DbComboBox>(u"yslb"_s);
        yslb->addItems({u"01"_s, u"02"_s, u"03"_s});
        QVERIFY(f.ds.setRecNo(2));
        QCOMPARE(yslb->currentText(), u"02"_s);
        yslb->setCurrentIndex(2);
        emit yslb->activated(2);
        QCOMPARE(f.ds.value(u"yslb"_s).toString(), u"03"_s);
    }

    // Text typed but not yet written when the row is cancelled is dropped with it: the box shows the
    // record again and a later focus change writes nothing.
    void pendingTextGoesWithACancel_data()
    {
        QTest::addColumn<bool>("memo");
        QTest::addColumn<bool>("inserting");
        QTest::newRow("line, edited row") << false << false;
        QTest::newRow("line, new row") << false << true;
        QTest::newRow("memo, edited row") << true << false;
        QTest::newRow("memo, new row") << true << true;
    }
    void pendingTextGoesWithACancel()
    {
        QFETCH(bool, memo);
        QFETCH(bool, inserting);
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open());
        QWidget *editor = memo ? static_cast<QWidget *>(f.bind<DbMemo>(u"bz"_s))
                               : static_cast<QWidget *>(f.bind<DbEdit>(u"hm"_s));
        auto *other = new QLineEdit(&f.window);
        const auto shown = [&] {
            return memo ? static_cast<DbMemo *>(editor)->toPlainText() : static_cast<DbEdit *>(editor)->text();
        };
        const QString before = shown();
        if (inserting)
            QVERIFY(f.ds.append());
        editor->setFocus();
        QTest::keyClicks(editor, u"xyz"_s);
        QCOMPARE(f.ds.state(), inserting ? DataSet::State::Insert : DataSet::State::Edit);
        test::MessageRecorder messages;
        QVERIFY(f.ds.cancel());
        other->setFocus();
        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(f.ds.state(), DataSet::State::Browse);
        QCOMPARE(shown(), before);
        QCOMPARE(f.ds.recNo(), 1);
        QVERIFY(!f.ds.isModified());
        // Nothing of it reaches the next post either.
        QVERIFY(f.ds.edit());
        QVERIFY(f.ds.post());
        QCOMPARE(shown(), before);
    }

    // A box that refuses its text stops the post that asks for it: nothing is written, the row stays in
    // editing with the text in its box and the focus there, the boxes after it are not asked, and the
    // operator hears of it once, from the box; the next post asks again.
    void aRefusedTextStopsThePost_data()
    {
        QTest::addColumn<bool>("memo");
        QTest::addColumn<bool>("inserting");
        QTest::newRow("number, edited row") << false << false;
        QTest::newRow("number, new row") << false << true;
        QTest::newRow("memo, edited row") << true << false;
        QTest::newRow("memo, new row") << true << true;
    }
    void aRefusedTextStopsThePost()
    {
        QFETCH(bool, memo);
        QFETCH(bool, inserting);
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open());
        const QString big = u"99999999999999999999"_s;
        const QString tooLong(31, u'x');
        QWidget *refusing = memo ? static_cast<QWidget *>(f.bind<DbMemo>(u"bz"_s))
                                 : static_cast<QWidget *>(f.bind<DbNumberEdit>(u"sysl"_s));
        auto *wwf = f.bind<DbNumberEdit>(u"wwf"_s);
        auto *hm = f.bind<DbEdit>(u"hm"_s);
        auto *other = new QLineEdit(&f.window);
        QApplication::setActiveWindow(&f.window);
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        const int rows = test::rowCount(*t.db(), u"gridbill"_s);
        const QVariant id = f.ds.value(u"id"_s);
        const QVariant storedName = f.ds.value(u"hm"_s);
        if (inserting) {
            QVERIFY(f.ds.append());
            QVERIFY(f.ds.setValue(u"code"_s, u"N1"_s));
            QVERIFY(f.ds.setValue(u"jtbz"_s, false));
        }
        // Typed over what the boxes show without leaving them, so that only the post asks for the text.
        QTest::keyClick(refusing, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(refusing, memo ? tooLong : big);
        wwf->selectAll();
        QTest::keyClicks(wwf, big);
        hm->selectAll();
        QTest::keyClicks(hm, u"lisi"_s);
        other->setFocus();
        const QString shownBefore = memo ? static_cast<DbMemo *>(refusing)->toPlainText()
                                         : static_cast<DbEdit *>(refusing)->text();
        const DataSet::State state = f.ds.state();
        QVERIFY(f.ds.isEditing());

        test::MessageRecorder messages;
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QVERIFY(!f.ds.post());
            QCOMPARE(f.ds.lastError(), QString());
            QCOMPARE(messages.requests().size(), attempt);
            QCOMPARE(f.ds.state(), state);
            QCOMPARE(QApplication::focusWidget(), refusing);
            QCOMPARE(memo ? static_cast<DbMemo *>(refusing)->toPlainText() : static_cast<DbEdit *>(refusing)->text(),
                     shownBefore);
            QVERIFY(wwf->isDirty());
            QVERIFY(hm->isDirty());
            QVERIFY(f.ds.value(u"hm"_s) != QVariant(u"lisi"_s));
            QCOMPARE(test::rowCount(*t.db(), u"gridbill"_s), rows);
            QCOMPARE(test::rowCount(*t.db(), u"gridbill"_s, u"hm = :hm"_s, {{u"hm"_s, u"lisi"_s}}), 0);
            if (!inserting)
                QCOMPARE(test::rowCount(*t.db(), u"gridbill"_s, u"id = :id AND hm = :hm"_s,
                                        {{u"id"_s, id}, {u"hm"_s, storedName}}),
                         1);
        }
        QVERIFY(messages.last().contains(memo ? u"30"_s : big));

        // Corrected, the row is saved with everything typed.
        if (memo) {
            static_cast<DbMemo *>(refusing)->selectAll();
            QTest::keyClicks(refusing, u"ok"_s);
        } else {
            static_cast<DbEdit *>(refusing)->selectAll();
            QTest::keyClicks(refusing, u"7"_s);
        }
        wwf->selectAll();
        QTest::keyClicks(wwf, u"1.5"_s);
        messages.clear();
        QVERIFY2(f.ds.post(), qPrintable(f.ds.lastError()));
        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(f.ds.state(), DataSet::State::Browse);
        QCOMPARE(test::rowCount(*t.db(), u"gridbill"_s), inserting ? rows + 1 : rows);
        QCOMPARE(test::rowCount(*t.db(), u"gridbill"_s, u"hm = :hm AND wwf = 1.5"_s, {{u"hm"_s, u"lisi"_s}}), 1);
    }

    // A refused value is named as the window names its box where the field has no label of its own: by
    // the caption whose buddy the box is, without spaces and closing colon. A label of its own is kept,
    // a box without a caption falls back to the column, and the field's label stays as it was.
    void aRefusedValueNamesItsBox_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("number");     // a number box, else a plain one
        QTest::addColumn<QString>("label");   // the field's own label
        QTest::addColumn<QString>("caption"); // beside the box; empty: the window's only caption is another box's
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");

        const QString big = u"99999999999999999999"_s;
        const auto refused = [&big](const QString &who, const QString &what) -> QString {
            return who + u"的值“"_s + big + u"”"_s + what;
        };
        QTest::newRow("integer, caption with spaces and a colon")
            << u"sysl"_s << true << QString() << u"实用 水量："_s << big << refused(u"实用水量"_s, u"不是有效的整数"_s);
        QTest::newRow("amount, caption with a plain colon")
            << u"wwf"_s << true << QString() << u"污水费:"_s << big << refused(u"污水费"_s, u"不是有效的数值"_s);
        QTest::newRow("its own label is kept")
            << u"sysl"_s << true << u"水量"_s << u"实用水量："_s << big << refused(u"水量"_s, u"不是有效的整数"_s);
        QTest::newRow("no caption: the column")
            << u"sysl"_s << true << QString() << QString() << big << refused(u"sysl"_s, u"不是有效的整数"_s);
        QTest::newRow("date in a text box")
            << u"cbrq"_s << false << QString() << u"抄表日期"_s << u"20131345"_s
            << u"抄表日期的值“20131345”不是有效的日期"_s;
    }
    void aRefusedValueNamesItsBox()
    {
        QFETCH(QString, field);
        QFETCH(bool, number);
        QFETCH(QString, label);
        QFETCH(QString, caption);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open());
        if (!label.isEmpty())
            f.ds.field(field)->setDisplayLabel(label);
        DbEdit *box = number ? f.bind<DbNumberEdit>(field) : f.bind<DbEdit>(field);
        auto *other = f.bind<DbEdit>(u"hm"_s);
        (new QLabel(u"名称："_s, &f.window))->setBuddy(other);
        if (!caption.isEmpty())
            (new QLabel(caption, &f.window))->setBuddy(box);

        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, typed);
        test::MessageRecorder messages;
        QVERIFY(!f.ds.post());
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(f.ds.field(field)->displayLabel(), label.isEmpty() ? field : label);
    }

    void lookupComboBound()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open());
        auto *box = f.bind<DbLookupComboBox>(u"yslb"_s);
        box->setListDataSet(&f.rates);
        box->setKeyField(u"yslb"_s);
        box->setListFields(u"yslb;yhlb"_s);
        box->setDisplayField(u"yhlb"_s);
        QCOMPARE(box->displayText(), u"居民生活"_s);
        QVERIFY(f.ds.setRecNo(4));
        QCOMPARE(box->displayText(), u"经营服务"_s);
        // Choosing a row writes its key into the bound field.
        emit box->activated(1);
        QCOMPARE(f.ds.value(u"yslb"_s).toString(), u"02"_s);
        QCOMPARE(box->displayText(), u"行政事业"_s);
        // The list follows its data set's filter.
        QVERIFY(f.rates.setFilter(u"yslb <> '01'"_s));
        QVERIFY(f.rates.setFiltered(true));
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->displayText(), u"行政事业"_s);
    }

    void lookupComboAsCriterion()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open());
        DbLookupComboBox box;
        box.setListDataSet(&f.rates);
        box.setKeyField(u"yslb"_s);
        box.setListFields(u"yhlb"_s);
        QVERIFY(!box.keyValue().isValid());
        QCOMPARE(box.displayText(), QString()); // an empty box is no condition
        QSignalSpy changed(&box, &DbLookupComboBox::keyValueChanged);
        emit box.activated(2);
        QCOMPARE(box.keyValue().toString(), u"03"_s);
        QCOMPARE(box.displayText(), u"经营服务"_s);
        QCOMPARE(changed.count(), 1);
        box.setKeyValue(u"01"_s);
        QCOMPARE(box.displayText(), u"居民生活"_s);
        QTest::keyClick(&box, Qt::Key_Delete);
        QVERIFY(!box.keyValue().isValid());
        QCOMPARE(box.displayText(), QString());
        // Reopening the list keeps the choice.
        box.setKeyValue(u"02"_s);
        QVERIFY(f.rates.reopen());
        QCOMPARE(box.displayText(), u"行政事业"_s);
    }
};

QTEST_MAIN(TestDbEditors)
#include "test_dbeditors.moc"
