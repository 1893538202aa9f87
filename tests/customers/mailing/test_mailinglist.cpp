// The mailing-record list and its editor: the customers under the current record, the side panel's
// filters, the key filled to ten characters, the duplicate (key, account) test and the required boxes.

#include "mailingoffice.h"
#include "customers/mailing/mailingeditor.h"
#include "customers/mailing/mailinglist.h"
#include "platform/widgets/datagrid.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using namespace tapbill::mailingtest;

namespace {

// Name under which the tests open the record list. The editor is never opened by name here, but
// through the list's buttons.
const QString kList = u"Tytglfrm"_s;

// Fills every box a record needs, the delivery boxes included.
void fillRecord(Tyteditfrm *e, const QString &key, const QString &account)
{
    // Leaving the key box looks for a customer with this sequence number and may warn, so callers
    // that count messages clear or create their recorder after this helper.
    retype(e->new_, key);
    retype(e->edit, u"新户名"_s);
    retype(e->yhzh, account);
    retype(e->zjbh, u"330102"_s);
    retype(e->lxr, u"王联系"_s);
    // These last three are the delivery boxes, needed for a posted record. In this editor ytbh is
    // the postal code, as its refusal text says, whereas the column ytbh of the customers holds
    // the mailing key.
    retype(e->ytbh, u"310000"_s);
    retype(e->ytdz, u"新路1号"_s);
    retype(e->ytr, u"王收件"_s);
}

QStringList sorted(QStringList list)
{
    // The list is taken by value, so the caller's own stays in its order. Used where the set of
    // records matters and their sequence does not.
    list.sort();
    return list;
}

} // namespace

// Each test opens a freshly seeded office with five mailing records and logs in with right B130,
// where a window is needed at all. The editor is modal: its answer is prepared first, a button of
// the list then opens it, and what the lambda noted is compared after it has closed.
class TestMailingList : public QObject
{
    Q_OBJECT
private slots:
    // This table is global in Qt Test, so each test function below is repeated for every dialect
    // row in addition to its own rows.
    void initTestCase_data() { test::addDialects(); }
    void initTestCase() { registerOnce(); }

    // The holder's name picks the record, since neither key nor account is unique among the seeded
    // records.
    void customersOfTheCurrentRecord_data()
    {
        QTest::addColumn<QString>("holder"); // names the record
        QTest::addColumn<QStringList>("customers");

        QTest::newRow("a record with two customers") << u"张三"_s << QStringList{u"00000001"_s, u"00000003"_s};
        // This record shares the key 0101000001 with the one above, so the account is what
        // separates their customers.
        QTest::newRow("the same key, another account") << u"张三妻"_s << QStringList{u"00000002"_s};
        // Its key is 0201000001, yet it shows the two customers whose own key is 0101000001. The
        // list goes by the account and does not require the keys to agree.
        QTest::newRow("another key, the first record's account")
            << u"下划_线"_s << QStringList{u"00000001"_s, u"00000003"_s};
        // The exception to going by the account: an empty key on the record empties the customer
        // list.
        QTest::newRow("a record without key shows nobody, though a customer has its account")
            << u"无序号"_s << QStringList();
        QTest::newRow("a record nobody holds the account of") << u"O'Neil张"_s << QStringList();
    }

    void customersOfTheCurrentRecord()
    {
        QFETCH(QString, holder);
        QFETCH(QStringList, customers);
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedMailing);
        QVERIFY(t.logIn({{u"B130"_s, AllRights}}));
        auto w = t.open<Tytglfrm>(kList);
        QVERIFY(w);
        QCOMPARE(w.list()->recordCount(), 5);
        // Moving to the record is enough; the customers have to follow without a search or a
        // button.
        QVERIFY(w.list()->locate(u"kfmc"_s, holder));
        QCOMPARE(codesOf(w->customers()), customers);
        // The lower grid must show as many rows as the data set holds, so a grid bound to
        // something else would be noticed.
        QCOMPARE(w->DBGridEh2->dataModel()->rowCount(), customers.size());
        // The window narrows its own view: the data module's list is left as it was.
        QVERIFY(w.list() != customerLists().ytzl);
        // What other windows get as the open mailing list is this window's view, with its filter
        // and its current record.
        QCOMPARE(openMailingList(), w.list());
    }

    void onePairOneRecord()
    {
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedMailing);
        // What the editor tests, the table holds when two workstations save the same pair at once.
        QVERIFY(!t->exec(u"INSERT INTO ytzl (zbxh, yhzh) VALUES ('0101000001', '6222001')"_s));
        // The key alone may repeat: 0101000001 is accepted again with an account it does not have
        // yet.
        QVERIFY(t->exec(u"INSERT INTO ytzl (zbxh, yhzh) VALUES ('0101000001', '6222004')"_s));
    }

    // "holders" names the records expected after the search and "fromShown" is the lower bound as
    // the box shows it afterwards. Empty boxes set no condition.
    void sidePanel_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("book");
        QTest::addColumn<QStringList>("holders");
        QTest::addColumn<QString>("fromShown");

        const QStringList all{u"张三"_s, u"张三妻"_s, u"O'Neil张"_s, u"无序号"_s, u"下划_线"_s};
        QTest::newRow("nothing asked") << QString() << QString() << QString() << QString() << QString() << all
                                       << QString();
        // Matches a part of the name, so 张三 also finds 张三妻. O'Neil张 has just the first of the two
        // characters and is left out.
        QTest::newRow("a part of the holder") << u"张三"_s << QString() << QString() << QString() << QString()
                                              << QStringList{u"张三"_s, u"张三妻"_s} << QString();
        QTest::newRow("a quote in the holder is data") << u"O'Neil"_s << QString() << QString() << QString()
                                                       << QString() << QStringList{u"O'Neil张"_s} << QString();
        // In SQL LIKE an underscore stands for one arbitrary character. Passed on unescaped it
        // would match every holder with a name, so finding one record proves the escaping.
        QTest::newRow("an underscore finds only itself") << u"_"_s << QString() << QString() << QString()
                                                         << QString() << QStringList{u"下划_线"_s} << QString();
        QTest::newRow("quotes in the address") << QString() << u"'2'"_s << QString() << QString() << QString()
                                               << QStringList{u"O'Neil张"_s} << QString();
        // With the upper bound left empty the range runs from 0101000001 to 0101000001, which
        // takes in both records of that key and not the later ones.
        QTest::newRow("one number: the upper bound is the lower")
            << QString() << QString() << u"0101000001"_s << QString() << QString()
            << QStringList{u"张三"_s, u"张三妻"_s} << u"0101000001"_s;
        // 0101 becomes 0101000000, below 0101000001, so both records of that key fall inside the
        // range. The upper bound 0102000001 is included, and 0201000001 lies beyond it.
        QTest::newRow("a short number is filled to ten") << QString() << QString() << u"0101"_s << u"0102000001"_s
                                                          << QString()
                                                          << QStringList{u"张三"_s, u"张三妻"_s, u"O'Neil张"_s}
                                                          << u"0101000000"_s;
        // The record found has the key 0201000001, whose first four characters are the book.
        QTest::newRow("a book") << QString() << QString() << QString() << QString() << u"0201"_s
                                << QStringList{u"下划_线"_s} << QString();
        // Conditions add up: book 0101 has two records, and the holder's part 妻 leaves one of
        // them.
        QTest::newRow("a book and a holder") << u"妻"_s << QString() << QString() << QString() << u"0101"_s
                                             << QStringList{u"张三妻"_s} << QString();
    }

    void sidePanel()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, book);
        QFETCH(QStringList, holders);
        QFETCH(QString, fromShown);
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedMailing);
        QVERIFY(t.logIn({{u"B130"_s, AllRights}}));
        auto w = t.open<Tytglfrm>(kList);
        QVERIFY(w);
        w->kfmc->setText(name);
        w->ytdz->setText(address);
        w->zbxh1->setText(from);
        w->zbxh2->setText(to);
        // The book box is locked until its check box is ticked, so a book cannot be chosen by
        // accident and then silently ignored or applied.
        QVERIFY(!w->cbch->isEnabled());
        if (!book.isEmpty()) {
            w->chk_cbch->click();
            QVERIFY(w->cbch->isEnabled());
            w->cbch->setKeyValue(book);
        }
        test::MessageRecorder messages;
        w->getda->click();
        QCOMPARE(messages.texts(), QStringList());
        // Compared without regard to order, because the rows list the holders in seeding order.
        QCOMPARE(sorted(codesOf(w.list(), u"kfmc"_s)), sorted(holders));
        // The search writes the filled number back into the box, so the operator sees the bound
        // that was really used.
        QCOMPARE(w->zbxh1->text(), fromShown);
        // The customers follow the first record found.
        if (!holders.isEmpty() && w.list()->value(u"kfmc"_s).toString() == u"张三妻")
            QCOMPARE(codesOf(w->customers()), QStringList{u"00000002"_s});
        // The data module's list keeps its statement: the search narrowed the window's own view.
        QCOMPARE(customerLists().ytzl->sql(), u"select * from ytzl order by zbxh"_s);
    }

    // The key is filled on the right to ten characters in both cases. A key that no customer has
    // as sequence number brings a warning but is not rejected.
    void leavingTheKeyBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("messages");

        QTest::newRow("a short key, no customer has it")
            << u"0012"_s << u"0012000000"_s << QStringList{u"此抄表序号用户资料不存在！"_s};
        QTest::newRow("a customer's sequence number") << u"0101000002"_s << u"0101000002"_s << QStringList();
    }

    void leavingTheKeyBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QStringList, messages);
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedMailing);
        QVERIFY(t.logIn({{u"B130"_s, AllRights}}));
        auto w = t.open<Tytglfrm>(kList);
        QStringList told;
        QString focus;
        QString stored;
        // The findings are noted while the editor is open, because the window may be gone by the
        // time the outer code compares them.
        ModalAnswer<Tyteditfrm> editor([&](Tyteditfrm *e) {
            QVERIFY(activate(e));
            test::MessageRecorder recorder;
            retype(e->new_, typed);
            // Moving to the next box is what fills and checks the key; typing alone does not.
            e->edit->setFocus();
            told = recorder.texts();
            // Windows are compared by object name here. The key box is the member new_, since new
            // is a C++ keyword, but its object name is "new".
            focus = e->focusWidget() ? e->focusWidget()->objectName() : QString();
            // Read from the data set, not from the box, to show that the filled key has reached
            // the record even when the warning was given.
            stored = e->main_dbf->dataSet()->value(u"zbxh"_s).toString();
            // The new record is given up, so the editor has no unsaved input left.
            e->cmd_undo->click();
        });
        w->cmd_new->click();
        QVERIFY(editor.came());
        QCOMPARE(told, messages);
        QCOMPARE(stored, shown);
        // After the warning the operator stays in the key box, the value kept.
        QCOMPARE(focus, messages.isEmpty() ? u"edit"_s : u"new"_s);
    }

    // "refusal" and "stored" exclude each other: a refused record has no stored key to look for.
    void newRecords_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("stored");

        QTest::newRow("a key typed short is stored filled") << u"0012"_s << u"7000001"_s << QString()
                                                             << u"0012000000"_s;
        // The pair 0101000001 and 6222001 belongs to a seeded record. The editor has to refuse it
        // with its own message before the table's rule does.
        QTest::newRow("the same key and account again") << u"0101000001"_s << u"6222001"_s
                                                        << u"此抄表序号用户的邮寄资料已存在！"_s << QString();
        QTest::newRow("the same key with another account") << u"0101000001"_s << u"6222777"_s << QString()
                                                           << u"0101000001"_s;
        // The apostrophe has to pass through the duplicate test as well as the insert without
        // ending a string.
        QTest::newRow("a quote in the account is data") << u"0101000001"_s << u"62'22"_s << QString()
                                                        << u"0101000001"_s;
    }

    void newRecords()
    {
        QFETCH(QString, key);
        QFETCH(QString, account);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedMailing);
        QVERIFY(t.logIn({{u"B130"_s, AllRights}}));
        auto w = t.open<Tytglfrm>(kList);
        QStringList told;
        // Inactive is neither of the two expected outcomes, so a lambda that never ran cannot pass
        // for a success.
        DataSet::State after = DataSet::State::Inactive;
        ModalAnswer<Tyteditfrm> editor([&](Tyteditfrm *e) {
            QVERIFY(activate(e));
            test::MessageRecorder recorder;
            fillRecord(e, key, account);
            recorder.clear(); // a key no customer has yet is told on leaving the box
            e->cmd_save->click();
            told = recorder.texts();
            after = e->main_dbf->dataSet()->state();
            // After a refusal the record is still being entered and has to be undone before the
            // editor is left; after a successful save there is nothing to undo.
            if (e->main_dbf->dataSet()->isEditing())
                e->cmd_undo->click();
            e->cmd_exit->click();
        });
        w->cmd_new->click();
        QVERIFY(editor.came());
        QCOMPARE(told, refusal.isEmpty() ? QStringList() : QStringList{refusal});
        // A refusal leaves the data set in Insert, so the operator can correct the input instead
        // of typing it all again.
        QCOMPARE(after, refusal.isEmpty() ? DataSet::State::Browse : DataSet::State::Insert);
        // Five seeded records, plus the new one if it was accepted.
        QCOMPARE(rowCount(*t.db(), u"ytzl"_s), refusal.isEmpty() ? 6 : 5);
        // Looks for the filled key, the account as typed and the name fillRecord gives, so a
        // seeded record with the same key cannot be taken for the new one.
        if (!stored.isEmpty())
            QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM ytzl WHERE zbxh = :k AND yhzh = :a AND kfmc = '新户名'"_s,
                           {{u"k"_s, stored}, {u"a"_s, account}}),
                     1);
    }

    void modifiedRecords_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("account"); // empty: left as it is
        QTest::addColumn<QString>("refusal");

        // The record must not be counted as its own duplicate when neither key nor account
        // changes.
        QTest::newRow("key and account kept") << u"张三"_s << QString() << QString();
        QTest::newRow("an account free under the key") << u"张三妻"_s << u"6222888"_s << QString();
        // 6222001 is already used under 0101000001 by 张三, so moving his neighbour's record to it
        // would give the same pair twice.
        QTest::newRow("the account of another record of the key")
            << u"张三妻"_s << u"6222001"_s << u"此抄表序号用户的邮寄资料已存在！"_s;
    }

    void modifiedRecords()
    {
        QFETCH(QString, holder);
        QFETCH(QString, account);
        QFETCH(QString, refusal);
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedMailing);
        QVERIFY(t.logIn({{u"B130"_s, AllRights}}));
        auto w = t.open<Tytglfrm>(kList);
        QVERIFY(w.list()->locate(u"kfmc"_s, holder));
        // The id is noted beforehand because it stays the same whatever the editor changes.
        const QVariant id = w.list()->value(u"id"_s);
        QStringList told;
        bool keyLocked = false;
        ModalAnswer<Tyteditfrm> editor([&](Tyteditfrm *e) {
            QVERIFY(activate(e));
            keyLocked = !e->new_->isEnabled(); // a key changes only with its customers (修改抄表序号)
            retype(e->lxr, u"新联系人"_s);
            if (!account.isEmpty())
                retype(e->yhzh, account);
            // Created after the typing, so it holds just what the save says.
            test::MessageRecorder recorder;
            e->cmd_save->click();
            told = recorder.texts();
            if (e->main_dbf->dataSet()->isEditing())
                e->cmd_undo->click();
            e->cmd_exit->click();
        });
        w->cmd_edit->click();
        QVERIFY(editor.came());
        QVERIFY(keyLocked);
        QCOMPARE(told, refusal.isEmpty() ? QStringList() : QStringList{refusal});
        // A refused account must hold back the whole record: the contact typed in the same edit is
        // not stored either and stays 联系人.
        QCOMPARE(t->scalar(u"SELECT lxr FROM ytzl WHERE id = :id"_s, {{u"id"_s, id}}).toString(),
                 refusal.isEmpty() ? u"新联系人"_s : u"联系人"_s);
    }

    // Shows the order of the tests as well as their texts. Where two boxes are empty, the first
    // one tested gives the message and gets the focus.
    void requiredBoxes_data()
    {
        QTest::addColumn<bool>("posted");
        QTest::addColumn<QStringList>("cleared");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");

        QTest::newRow("抄表序号") << true << QStringList{u"new"_s} << u"抄表序号不能为空！"_s << u"new"_s;
        QTest::newRow("帐户名称") << true << QStringList{u"edit"_s} << u"帐户名称不能为空！"_s << u"edit"_s;
        // Cleared in the opposite order, so the result cannot depend on which box was emptied
        // last: the account is asked for before the identity number.
        QTest::newRow("银行帐号 before 证件号码") << true << QStringList{u"zjbh"_s, u"yhzh"_s}
                                                << u"银行帐号不能为空！"_s << u"yhzh"_s;
        // The contact is required even for a record that is not posted, unlike the three delivery
        // boxes.
        QTest::newRow("联系人") << false << QStringList{u"lxr"_s} << u"联系人不能为空！"_s << u"lxr"_s;
        QTest::newRow("posted: 邮政编码") << true << QStringList{u"ytbh"_s} << u"邮政编码不能为空！"_s << u"ytbh"_s;
        QTest::newRow("posted: 投递地址") << true << QStringList{u"ytdz"_s} << u"投递地址不能为空！"_s << u"ytdz"_s;
        // Both are empty and the contact is named, so the recipient's turn comes later.
        QTest::newRow("posted: 收件人 after 联系人") << true << QStringList{u"ytr"_s, u"lxr"_s}
                                                    << u"联系人不能为空！"_s << u"lxr"_s;
        QTest::newRow("posted: 收件人") << true << QStringList{u"ytr"_s} << u"收件人不能为空！"_s << u"ytr"_s;
        // The counterpart of the three posted rows: the same boxes are empty, but the record is
        // saved without a message.
        QTest::newRow("not posted: no delivery boxes") << false << QStringList{u"ytbh"_s, u"ytdz"_s, u"ytr"_s}
                                                       << QString() << QString();
    }

    void requiredBoxes()
    {
        QFETCH(bool, posted);
        QFETCH(QStringList, cleared);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedMailing);
        QVERIFY(t.logIn({{u"B130"_s, AllRights}}));
        auto w = t.open<Tytglfrm>(kList);
        QStringList told;
        QString focused;
        ModalAnswer<Tyteditfrm> editor([&](Tyteditfrm *e) {
            QVERIFY(activate(e));
            // Everything is filled first and the named boxes are emptied afterwards, so nothing
            // else can cause the refusal. The key is a customer's sequence number, which avoids
            // the warning on leaving its box.
            fillRecord(e, u"0101000002"_s, u"7000002"_s);
            QVERIFY(e->ytbz->isChecked()); // a new record is posted unless told otherwise
            if (!posted)
                e->ytbz->click();
            // Boxes are found by object name, so the entries in "cleared" must match those names
            // exactly; findChild gives null for an unknown one.
            for (const QString &name : cleared)
                retype(e->findChild<QWidget *>(name), QString());
            test::MessageRecorder recorder;
            e->cmd_save->click();
            told = recorder.texts();
            // Noted before the undo and the exit, which could move the focus.
            focused = e->focusWidget() ? e->focusWidget()->objectName() : QString();
            if (e->main_dbf->dataSet()->isEditing())
                e->cmd_undo->click();
            e->cmd_exit->click();
        });
        w->cmd_new->click();
        QVERIFY(editor.came());
        QCOMPARE(told, message.isEmpty() ? QStringList() : QStringList{message});
        // A refusal must leave the five seeded records alone, whichever box was empty.
        QCOMPARE(rowCount(*t.db(), u"ytzl"_s), message.isEmpty() ? 6 : 5);
        // The row that saves successfully names no box, because the focus after a save is not part
        // of this rule.
        if (!focus.isEmpty())
            QCOMPARE(focused, focus);
    }
};

// Qt Test supplies main here. The moc include that follows is needed because the Q_OBJECT class
// has no header of its own.
QTEST_MAIN(TestMailingList)
#include "test_mailinglist.moc"
