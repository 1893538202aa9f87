// Enrolling a customer on bank debit from a mailing record, and renumbering a record with its customers.

#include "mailingoffice.h"
#include "customers/mailing/debitregistration.h"
#include "customers/mailing/mailingeditor.h"
#include "customers/mailing/mailinglist.h"
#include "customers/mailing/mailingrenumber.h"
#include "platform/widgets/datagrid.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using namespace tapbill::mailingtest;

namespace {

// Name under which the registration window is opened. Every test here that opens it directly uses
// this constant, while anOperatorsRound reaches the same window through the editor's button.
const QString kRegistration = u"Tyhinputfrm"_s;
// Customers whose mailing key and posted flag the renumbering tests compare. customerColumn gives
// one "code:value" text for each, in this order. 00000006 starts without a key, so an update that
// reached too far would show up on it.
const QStringList kEnrolled{u"00000001"_s, u"00000002"_s, u"00000003"_s, u"00000006"_s};

// Types into a look-up box of the window and leaves it for `next`, as the operator tabs on.
void typeAndLeave(QLineEdit *box, const QString &text, QWidget *next)
{
    // The text alone starts no look-up: the tests rely on the box losing the focus. Qt moves the
    // focus only inside an active window, which is why the modal windows below are passed through
    // activate first.
    retype(box, text);
    next->setFocus(Qt::TabFocusReason);
}

void choose(QComboBox *box, const QString &text)
{
    // Without a match findText gives -1, and setCurrentIndex(-1) would silently clear the box. The
    // QVERIFY2 leaves this helper alone, not the test that called it: the test is marked as failed
    // but carries on with its next line.
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    // setCurrentIndex emits no activated signal, since Qt keeps that one for a choice made by the
    // user. It is emitted by hand so that the window reacts as it does to the operator's pick.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

QStringList itemsOf(const QComboBox *box)
{
    // The order of the box is kept, so comparing the result also checks the order in which the
    // accounts are offered.
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

QString day(const QVariant &v)
{
    // Dates are compared as text, so that they fit into the same string lists as the other
    // columns. A null gives the empty string and 1 May 2012 gives 2012-05-01.
    return v.isNull() ? QString() : v.toDate().toString(u"yyyy-MM-dd"_s);
}

} // namespace

// Each test opens its own seeded office, logs in with chosen rights and works the windows through
// their boxes and buttons. The outcome is then read at up to three places: the box, the window's
// data set and the table. B133 is the right that decides whether the registration and renumbering
// windows may save; B130 is added where the record list is opened.
class TestDebitRegistration : public QObject
{
    Q_OBJECT
private slots:
    // Rows added in initTestCase_data form Qt Test's global table: each test function runs once
    // for every such row, multiplied by its own rows. A failure may therefore belong to a single
    // dialect.
    void initTestCase_data() { test::addDialects(); }
    void initTestCase() { registerOnce(); }

    // Covers the two ways a key can resolve. If several records share it, the first one lends its
    // details but the account stays open until the operator picks one; if there is a single
    // record, its account is taken along.
    void enrolling_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("taken"); // yhhth, yhbh, kfrq, ytbz, kfmc, yhzh after leaving the key
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("saved"); // the same, as stored

        // Leaving the key takes K001 with an empty account, because 6222001 and 6222002 are both
        // possible. Choosing 6222002 replaces the contract, the number, the date and the holder by
        // those of K002, not just the account.
        QTest::newRow("two records: the first one's details, the account to choose")
            << u"0101000001"_s
            << QStringList{u"K001"_s, u"1"_s, u"2012-05-01"_s, u"1"_s, u"张三"_s, QString()}
            << QStringList{u"6222001"_s, u"6222002"_s} << u"6222002"_s
            << QStringList{u"K002"_s, u"2"_s, u"2012-06-01"_s, u"1"_s, u"张三妻"_s, u"6222002"_s};
        // With nothing to choose, "chosen" is empty and the saved values equal the taken ones. The
        // apostrophe in the holder's name must survive the way into the table.
        QTest::newRow("one record: its account too")
            << u"0102000001"_s
            << QStringList{u"K003"_s, u"1"_s, u"2012-07-01"_s, u"1"_s, u"O'Neil张"_s, u"6222003"_s}
            << QStringList{u"6222003"_s} << QString()
            << QStringList{u"K003"_s, u"1"_s, u"2012-07-01"_s, u"1"_s, u"O'Neil张"_s, u"6222003"_s};
    }

    void enrolling()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, taken);
        QFETCH(QStringList, accounts);
        QFETCH(QString, chosen);
        QFETCH(QStringList, saved);
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedMailing);
        QVERIFY(t.logIn({{u"B133"_s, AllRights}}));
        Opened<Tyhinputfrm> w(kRegistration);
        QVERIFY(w);
        QVERIFY(w->cmd_save->isEnabled());
        test::MessageRecorder messages;
        // The number is filled on the left to eight characters, so 4 becomes 00000004, and the
        // customer found supplies the sequence number and name checked next.
        typeAndLeave(w->code, u"4"_s, w->zbxh);
        QCOMPARE(w->code->text(), u"00000004"_s);
        QCOMPARE(w->zbxh->text(), u"0102000001"_s);
        QCOMPARE(w->hm->text(), u"O'Neil张"_s);
        DataSet *c = w->customer();
        // With the right to save, loading a customer already starts the edit and sets jffs to 3,
        // before a mailing key is given. Compare withoutTheEditRight, where the same customer
        // stays in Browse with a 2.
        QCOMPARE(c->state(), DataSet::State::Edit);
        QCOMPARE(c->value(u"jffs"_s).toString(), u"3"_s);
        QCOMPARE(w->ytbh->text(), QString()); // no key of his own and no record list open
        typeAndLeave(w->ytbh, key, w->yhzh);
        // Reads the six columns in the order of the "taken" and "saved" lists. It is called twice,
        // before and after the account is chosen, so it must read the data set afresh at each
        // call.
        const auto values = [c] {
            return QStringList{c->value(u"yhhth"_s).toString(), c->value(u"yhbh"_s).toString(),
                               day(c->value(u"kfrq"_s)), QString::number(int(c->value(u"ytbz"_s).toBool())),
                               c->value(u"kfmc"_s).toString(), c->value(u"yhzh"_s).toString()};
        };
        QCOMPARE(values(), taken);
        QCOMPARE(c->value(u"ytbh"_s).toString(), key);
        QCOMPARE(itemsOf(w->yhzh), accounts);
        // The account is the last entry of "taken". It is empty in the row with two records: the
        // box offers both accounts but must not select one by itself.
        QCOMPARE(w->yhzh->currentText(), taken.last());
        if (!chosen.isEmpty())
            choose(w->yhzh, chosen);
        QCOMPARE(values(), saved);
        // Saving closes the window, which may destroy it. The QPointer turns null in that case,
        // whereas a plain pointer would dangle in the visibility check below.
        QPointer<Tyhinputfrm> window = w.get();
        w->cmd_save->click();
        QCOMPARE(messages.texts(), QStringList());
        QVERIFY(!window || !window->isVisible()); // closed on success
        Database &db = *t.db();
        // Reads from the table itself, so that a value held only by the window's data set cannot
        // pass. The column name is pasted into the statement, which suits the fixed names used
        // here but not text from outside.
        const auto stored = [&db](const QString &column) {
            return db.scalar(u"SELECT "_s + column + u" FROM jmda WHERE code = '00000004'"_s);
        };
        // Same order as "saved". The date goes through Database::readDate and the flag through
        // toInt, so both end in the text form that the lambda above gives for the data set.
        QCOMPARE((QStringList{stored(u"yhhth"_s).toString(), stored(u"yhbh"_s).toString(),
                              day(Database::readDate(stored(u"kfrq"_s))), QString::number(stored(u"ytbz"_s).toInt()),
                              stored(u"kfmc"_s).toString(), stored(u"yhzh"_s).toString()}),
                 saved);
        QCOMPARE(stored(u"jffs"_s).toString(), u"3"_s);
        QCOMPARE(stored(u"ytbh"_s).toString(), key);
    }

    // The two look-up boxes fill short input on opposite sides: a customer number gets zeros on
    // the left up to eight characters, a sequence number gets them on the right up to ten.
    void lookingUp_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("sequence");

        QTest::newRow("a number filled with zeros") << u"code"_s << u"7"_s << QString() << u"00000007"_s
                                                    << u"0201000001"_s;
        // This number already has eight characters, so nothing is filled, and the letter must not
        // be rejected.
        QTest::newRow("a number with a letter") << u"code"_s << u"A0000009"_s << QString() << u"A0000009"_s
                                                << u"0201000002"_s;
        // The box keeps the filled number 00000099 although nobody has it, while the other look-up
        // box stays empty.
        QTest::newRow("an unknown number") << u"code"_s << u"99"_s << u"此编号用户资料不存在！"_s << u"00000099"_s
                                           << QString();
        QTest::newRow("a sequence number") << u"zbxh"_s << u"0102000003"_s << QString() << u"00000006"_s
                                           << u"0102000003"_s;
        // 0102 becomes 0102000000, the start of a range rather than a customer's number, and is
        // reported as unknown in its filled form.
        QTest::newRow("a short sequence number is filled and unknown")
            << u"zbxh"_s << u"0102"_s << u"此编号用户资料不存在！"_s << QString() << u"0102000000"_s;
    }

    void lookingUp()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, code);
        QFETCH(QString, sequence);
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedMailing);
        QVERIFY(t.logIn({{u"B133"_s, AllRights}}));
        Opened<Tyhinputfrm> w(kRegistration);
        test::MessageRecorder messages;
        QLineEdit *typedInto = box == u"code" ? w->code : w->zbxh;
        // The focus goes to the mailing key, which is neither of the two look-up boxes, so only
        // the box under test is left.
        typeAndLeave(typedInto, typed, w->ytbh);
        QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(w->code->text(), code);
        QCOMPARE(w->zbxh->text(), sequence);
        // Not found: the operator is back in the box he left, and nothing is loaded.
        QCOMPARE(w->focusWidget(), message.isEmpty() ? static_cast<QWidget *>(w->ytbh) : typedInto);
        QCOMPARE(w->customer()->isEmpty(), !message.isEmpty());
    }

    // Starts from a customer who already has a key, to show what a wrong new key wipes out and
    // what it leaves alone.
    void anUnknownMailingKey()
    {
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedMailing);
        QVERIFY(t.logIn({{u"B133"_s, AllRights}}));
        Opened<Tyhinputfrm> w(kRegistration);
        test::MessageRecorder messages;
        typeAndLeave(w->code, u"2"_s, w->zbxh); // enrolled under 0101000001
        QCOMPARE(w->ytbh->text(), u"0101000001"_s);
        // The accounts of his present key are offered as soon as he is loaded, without the key box
        // being left.
        QCOMPARE(itemsOf(w->yhzh), (QStringList{u"6222001"_s, u"6222002"_s}));
        typeAndLeave(w->ytbh, u"0199"_s, w->yhzh);
        QCOMPARE(messages.texts(), QStringList{u"此抄表序号邮寄资料不存在！"_s});
        // The rejected text is cleared from the box and from the data set, so the old key
        // 0101000001 does not come back either.
        QCOMPARE(w->ytbh->text(), QString());
        QCOMPARE(w->customer()->value(u"ytbh"_s).toString(), QString());
        QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->ytbh));
        QCOMPARE(itemsOf(w->yhzh), QStringList());
        QCOMPARE(w->customer()->value(u"yhzh"_s).toString(), u"6222002"_s); // his account stays
    }

    // The same steps as in enrolling, with the run right alone. The window opens and finds
    // customers, but nothing the operator types may reach the data set or the table.
    void withoutTheEditRight()
    {
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedMailing);
        QVERIFY(t.logIn({{u"B133"_s, u"run"_s}}));
        Opened<Tyhinputfrm> w(kRegistration);
        QVERIFY(!w->cmd_save->isEnabled());
        test::MessageRecorder messages;
        typeAndLeave(w->code, u"4"_s, w->zbxh);
        QCOMPARE(w->hm->text(), u"O'Neil张"_s); // looked up all the same
        DataSet *c = w->customer();
        QCOMPARE(c->state(), DataSet::State::Browse);
        QCOMPARE(c->value(u"jffs"_s).toString(), u"2"_s);
        // This key exists and would fill six columns in an editable window. Here leaving the box
        // has to change nothing, as the empty ytbh below confirms.
        typeAndLeave(w->ytbh, u"0102000001"_s, w->yhzh);
        retype(w->kfmc, u"改名"_s);
        // Qt ignores click() on a disabled button, so this shows that no save happens rather than
        // that one is refused. No message is expected.
        w->cmd_save->click();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(c->state(), DataSet::State::Browse);
        QCOMPARE(c->value(u"ytbh"_s).toString(), QString());
        // Checks the untouched row in one condition: jffs still 2, and both the key and the typed
        // name still null.
        QCOMPARE(rowCount(*t.db(), u"jmda"_s, u"code = '00000004' AND jffs = '2' AND ytbh IS NULL AND kfmc IS NULL"_s), 1);
    }

    // Unsaved changes can be left behind in two ways, by loading another customer and by closing
    // the window. Both have to drop them without asking.
    void closingDropsTheChanges()
    {
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedMailing);
        QVERIFY(t.logIn({{u"B133"_s, AllRights}}));
        {
            // The inner block ends the window's life before the rows are counted, so a write made
            // while it closes would be noticed as well.
            Opened<Tyhinputfrm> w(kRegistration);
            test::MessageRecorder messages;
            typeAndLeave(w->code, u"4"_s, w->zbxh);
            typeAndLeave(w->ytbh, u"0102000001"_s, w->yhzh);
            QCOMPARE(w->customer()->value(u"jffs"_s).toString(), u"3"_s);
            // Another customer loaded: the first one's changes go.
            typeAndLeave(w->code, u"5"_s, w->zbxh);
            // 00000005 has a 2 in the table, so this 3 was set when he was loaded.
            QCOMPARE(w->customer()->value(u"jffs"_s).toString(), u"3"_s);
            w->cmd_exit->click();
            QCOMPARE(messages.texts(), QStringList());
        }
        // Three customers have jffs 3 in the seeded office. A count of four or five would mean
        // that 00000004, 00000005 or both had been written.
        QCOMPARE(rowCount(*t.db(), u"jmda"_s, u"jffs = '3'"_s), 3);
        QCOMPARE(rowCount(*t.db(), u"jmda"_s, u"code IN ('00000004', '00000005') AND jffs = '2' AND ytbh IS NULL"_s), 2);
    }

    void theListsRecordIsProposed_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("accounts");

        // The key in the box comes from the list's current record, not from the customer. The
        // account box stays empty because a proposal alone looks nothing up yet.
        QTest::newRow("a customer without key") << u"5"_s << u"0102000001"_s << QStringList();
        // A customer's own key wins over the record selected in the list, and its two accounts are
        // offered.
        QTest::newRow("a customer with his own key") << u"1"_s << u"0101000001"_s
                                                     << QStringList{u"6222001"_s, u"6222002"_s};
    }

    void theListsRecordIsProposed()
    {
        QFETCH(QString, code);
        QFETCH(QString, shown);
        QFETCH(QStringList, accounts);
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedMailing);
        QVERIFY(t.logIn({{u"B130"_s, AllRights}, {u"B133"_s, AllRights}}));
        auto list = t.open<Tytglfrm>(u"Tytglfrm"_s);
        // The current record of the open list is what gets proposed. In enrolling, with no list
        // open, the same box stays empty.
        QVERIFY(list.list()->locate(u"kfmc"_s, u"O'Neil张"_s));
        Opened<Tyhinputfrm> w(kRegistration);
        test::MessageRecorder messages;
        typeAndLeave(w->code, code, w->zbxh);
        QCOMPARE(w->ytbh->text(), shown);
        QCOMPARE(itemsOf(w->yhzh), accounts);
        if (!accounts.isEmpty())
            return; // his own key was not changed: nothing was taken from a record
        // The proposal is saved as the box shows it, with the record's details.
        w->cmd_save->click();
        QCOMPARE(messages.texts(), QStringList());
        // The table holds the full number, so 5 has to become 00000005 before it is used in the
        // conditions below.
        const QString number = code.rightJustified(8, u'0');
        QCOMPARE(t->scalar(u"SELECT ytbh FROM jmda WHERE code = :c"_s, {{u"c"_s, number}}).toString(), shown);
        // The account was never chosen or shown in the box beforehand: saving has to fetch it from
        // the single record under 0102000001.
        QCOMPARE(t->scalar(u"SELECT yhzh FROM jmda WHERE code = :c"_s, {{u"c"_s, number}}).toString(), u"6222003"_s);
    }

    // Lists what must move with a record and what must stay. Customers under the same key but on
    // another account keep their key, and each refusal has to leave both tables as they were.
    void renumbering_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("recordKey");
        QTest::addColumn<QStringList>("keys");   // ytbh of 00000001..00000003 and 00000006
        QTest::addColumn<QStringList>("posted"); // ytbz of the same

        const QStringList before{u"00000001:0101000001"_s, u"00000002:0101000001"_s, u"00000003:0101000001"_s,
                                 u"00000006:"_s};
        const QStringList unposted{u"00000001:0"_s, u"00000002:0"_s, u"00000003:0"_s, u"00000006:0"_s};
        // 0103 is filled to 0103000000. 00000001 and 00000003 follow and their ytbz turns from 0
        // to 1; 00000002 has the same old key but account 6222002, so he stays.
        QTest::newRow("the record's account moves, the other stays")
            << u"张三"_s << u"0103"_s << false << QString() << u"0103000000"_s
            << QStringList{u"00000001:0103000000"_s, u"00000002:0101000001"_s, u"00000003:0103000000"_s,
                           u"00000006:"_s}
            << QStringList{u"00000001:1"_s, u"00000002:0"_s, u"00000003:1"_s, u"00000006:0"_s};
        QTest::newRow("an unposted record moves its one customer")
            << u"张三妻"_s << u"0105000001"_s << false << QString() << u"0105000001"_s
            << QStringList{u"00000001:0101000001"_s, u"00000002:0105000001"_s, u"00000003:0101000001"_s,
                           u"00000006:"_s}
            << unposted;
        // Another seeded record already pairs 0201000001 with account 6222001, and a pair may
        // exist once.
        QTest::newRow("the new key holds the account already")
            << u"张三"_s << u"0201000001"_s << false << u"现邮寄抄表序号资料已存在！"_s << u"0101000001"_s << before
            << unposted;
        // Typing the present key again counts as a duplicate too, since the record itself already
        // holds that pair.
        QTest::newRow("the same key again") << u"张三"_s << u"0101000001"_s << false << u"现邮寄抄表序号资料已存在！"_s
                                            << u"0101000001"_s << before << unposted;
        // An empty old key must not be used to find customers: 00000006 has no key either and has
        // to remain without one.
        QTest::newRow("a record without key takes one, and no customer with it")
            << u"无序号"_s << u"0107"_s << false << QString() << u"0107000000"_s << before << unposted;
        QTest::newRow("no new key") << u"张三"_s << QString() << false << u"现邮寄抄表序号不能为空！"_s
                                    << u"0101000001"_s << before << unposted;
        // The update of the customers is made to fail. The record must then keep 0101000001 as
        // well, so the two changes stand or fall together.
        QTest::newRow("the customers cannot be changed: nothing is")
            << u"张三"_s << u"0103"_s << true << u"存盘失败，请检查原因！"_s << u"0101000001"_s << before << unposted;
    }

    // Goes from the list to the editor and on to the renumbering window. The two inner windows are
    // modal, so each answer is prepared before the call that opens its window, and the findings
    // are carried out in variables declared here.
    void renumbering()
    {
        QFETCH(QString, holder);
        QFETCH(QString, typed);
        QFETCH(bool, failing);
        QFETCH(QString, message);
        QFETCH(QString, recordKey);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, posted);
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedMailing);
        QVERIFY(t.logIn({{u"B130"_s, AllRights}, {u"B133"_s, AllRights}}));
        // Arranged before a window is opened, so the refusal is in place when the save updates the
        // customers.
        if (failing)
            QVERIFY(refuse(*t.db(), u"jmda"_s, u"UPDATE"_s));
        auto list = t.open<Tytglfrm>(u"Tytglfrm"_s);
        QVERIFY(list.list()->locate(u"kfmc"_s, holder));
        const QString oldKey = list.list()->value(u"zbxh"_s).toString();
        QString oldShown, afterShown;
        QStringList told;
        bool renumberCame = false;
        ModalAnswer<Tyteditfrm> editor([&](Tyteditfrm *e) {
            // A QVERIFY inside a lambda ends that lambda, not the test. The checks of
            // editor.came() and renumberCame further down catch a window that never appeared.
            QVERIFY(activate(e));
            ModalAnswer<Tytbhchfrm> renumber([&](Tytbhchfrm *r) {
                QVERIFY(activate(r));
                oldShown = r->zbxh->text();
                test::MessageRecorder recorder;
                retype(r->zbxh1, typed);
                r->cmd_save->click();
                told = recorder.texts();
                afterShown = r->zbxh->text();
                QVERIFY(r->isVisible()); // stays open either way
                r->cmd_exit->click();
            });
            e->cmd_ytbhch->click();
            // The inner answer object is gone when this lambda ends, so its result is copied out
            // here.
            renumberCame = renumber.came();
            e->cmd_exit->click();
        });
        list->DBGridEh1DblClick();
        QVERIFY(editor.came());
        QVERIFY(renumberCame);
        QCOMPARE(oldShown, oldKey);
        QCOMPARE(told, message.isEmpty() ? QStringList() : QStringList{message});
        // After success the old-key box shows the new key in its filled form, ready for another
        // change; after a refusal it still shows the previous one.
        QCOMPARE(afterShown, message.isEmpty() ? recordKey : oldKey);
        // The holder's name finds the record, because the key is the very value that may have
        // changed.
        QCOMPARE(t->scalar(u"SELECT zbxh FROM ytzl WHERE kfmc = :h"_s, {{u"h"_s, holder}}).toString(), recordKey);
        QCOMPARE(list.list()->value(u"zbxh"_s).toString(), recordKey); // the list shows it, still on the record
        QCOMPARE(list.list()->value(u"kfmc"_s).toString(), holder);
        QCOMPARE(customerColumn(*t.db(), u"ytbh"_s, kEnrolled), keys);
        QCOMPARE(customerColumn(*t.db(), u"ytbz"_s, kEnrolled), posted);
    }

    void renumberingWithoutTheEditRight()
    {
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedMailing);
        QVERIFY(t.logIn({{u"B130"_s, AllRights}, {u"B133"_s, u"run"_s}}));
        auto list = t.open<Tytglfrm>(u"Tytglfrm"_s);
        // Starts as true, so the test also fails if the renumbering window never opens and the
        // value is not set.
        bool saveOffered = true;
        ModalAnswer<Tyteditfrm> editor([&](Tyteditfrm *e) {
            QVERIFY(activate(e));
            ModalAnswer<Tytbhchfrm> renumber([&](Tytbhchfrm *r) {
                QVERIFY(activate(r));
                saveOffered = r->cmd_save->isEnabled();
                r->cmd_exit->click();
            });
            e->cmd_ytbhch->click();
            e->cmd_exit->click();
        });
        list->DBGridEh1DblClick();
        QVERIFY(editor.came());
        QVERIFY(!saveOffered);
    }

    // An operator makes a record, enrols a customer on it, renumbers it and sees the customer follow.
    void anOperatorsRound()
    {
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedMailing);
        QVERIFY(t.logIn({{u"B130"_s, AllRights}, {u"B133"_s, AllRights}}));
        auto list = t.open<Tytglfrm>(u"Tytglfrm"_s);
        test::MessageRecorder messages;
        QStringList enrolledShown;
        ModalAnswer<Tyteditfrm> editor([&](Tyteditfrm *e) {
            QVERIFY(activate(e));
            retype(e->new_, u"0103000001"_s);
            retype(e->edit, u"赵六"_s);
            retype(e->yhzh, u"8000001"_s);
            retype(e->zjbh, u"330106"_s);
            retype(e->lxr, u"赵六"_s);
            // A click turns the flag off. The delivery boxes can then stay empty, which a posted
            // record would not allow.
            e->ytbz->click(); // not posted
            e->cmd_save->click();
            // Registration and renumbering below build on this record, so it has to be saved
            // before either window is opened.
            QCOMPARE(e->EditMode, u"S"_s);
            ModalAnswer<Tyhinputfrm> registration([&](Tyhinputfrm *r) {
                QVERIFY(activate(r));
                typeAndLeave(r->code, u"5"_s, r->zbxh);
                QCOMPARE(r->ytbh->text(), u"0103000001"_s); // the record just made is proposed
                // Types the proposed key over itself and leaves the box, so that the record's
                // details and account are taken before the save.
                typeAndLeave(r->ytbh, r->ytbh->text(), r->yhzh);
                r->cmd_save->click();
            });
            e->cmd_yhinput->click();
            QVERIFY(registration.came());
            ModalAnswer<Tytbhchfrm> renumber([&](Tytbhchfrm *r) {
                QVERIFY(activate(r));
                // The customer enrolled a moment ago has to follow from 0103000001 to 0104000000.
                retype(r->zbxh1, u"0104"_s);
                r->cmd_save->click();
                r->cmd_exit->click();
            });
            e->cmd_ytbhch->click();
            QVERIFY(renumber.came());
            e->cmd_exit->click();
        });
        // Opens the modal editor and returns after the whole round above has run.
        list->cmd_new->click();
        QVERIFY(editor.came());
        // Messages told on the way are dropped unchecked; the round is judged by the rows and by
        // the list.
        messages.clear();
        QCOMPARE(t->scalar(u"SELECT zbxh FROM ytzl WHERE kfmc = '赵六'"_s).toString(), u"0104000000"_s);
        QCOMPARE(customerColumn(*t.db(), u"ytbh"_s, {u"00000005"_s}), QStringList{u"00000005:0104000000"_s});
        QCOMPARE(customerColumn(*t.db(), u"jffs"_s, {u"00000005"_s}), QStringList{u"00000005:3"_s});
        QCOMPARE(list.list()->value(u"kfmc"_s).toString(), u"赵六"_s);
        // The list has to stand on the new record and show its one customer, without being
        // reopened.
        QCOMPARE(codesOf(list->customers()), QStringList{u"00000005"_s});
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// after it; without that include the test does not link.
QTEST_MAIN(TestDebitRegistration)
#include "test_debitregistration.moc"
