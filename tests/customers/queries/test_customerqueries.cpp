// The customer query, the contact edit and the survey form: finding one customer by number or sequence
// number, the query's criteria, saving contact details and the survey form's print.

#include "customers/archive/archiveoffice.h"
#include "customers/queries/contactedit.h"
#include "customers/queries/customerquery.h"
#include "customers/queries/queries_windows.h"
#include "customers/queries/surveyform.h"
#include "platform/report/reportcanvas.h"
#include "platform/report/reportpreview.h"
#include "platform/widgets/datagrid.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/numberlength.h"
#include "support/testpaths.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using namespace tapbill::test;

namespace {

using RightsByCode = QHash<QString, QString>;

// Contact details the archive office lacks: an SMS number, an account.
bool seedContacts(Database &db)
{
    // Each value serves particular rows below: xtl and hand show which telephone fields the query
    // searches, kfmc and yhzh give the account criteria a match, and the zbxh ending in six zeros
    // can be reached by typing only 0103. The chain stops at the first update that fails.
    return db.exec(u"UPDATE jmda SET xtl = '13900007777', hand = '13800000007' WHERE code = '00000007'"_s)
        && db.exec(u"UPDATE jmda SET kfmc = '王五开户', yhzh = '6222000011112222' WHERE code = '00000003'"_s)
        && db.exec(u"UPDATE jmda SET zbxh = '0103000000' WHERE code = '00000006'"_s);
}

// An inactive data set gives an empty list, so the checks for "nothing found" hold whether the
// window closed its data set or opened it without rows.
QStringList listed(const DataSet *ds)
{
    QStringList rows;
    if (!ds->isActive())
        return {};
    for (int row = 0; row < ds->recordCount(); ++row)
        rows << ds->valueAt(row, u"code"_s).toString();
    return rows;
}

// Types into a look-up box and leaves it with Tab, as the operator does.
void typeAndLeave(QLineEdit *box, const QString &text)
{
    // The look-up runs when the box loses the focus, so the box must have it before the Tab.
    box->setFocus();
    box->clear();
    typeText(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

} // namespace

// Covers three windows on the same customers: Tdncx1frm searches, Tdcdjbfrm changes contact
// details and Ttcdjbfrm prints the survey form. Each test seeds its own database and logs in with
// the rights it needs before it opens a window. Look-ups are made by typing and leaving the box,
// since setting the text alone would not start them.
class TestCustomerQueries : public QObject
{
    Q_OBJECT

    QString m_previousFolder;

private slots:
    void initTestCase_data() { test::addDialects(); }
    void initTestCase()
    {
        archivetest::registerOnce();
        registerQueryWindows();
        // The program folder is shared by the whole process, so the old one is kept here and put
        // back in cleanupTestCase.
        m_previousFolder = Database::programFolder();
        // The templates as shipped, in reports/ of the program folder.
        Database::setProgramFolder(tapbill::test::sourceDataDir());
    }
    void cleanupTestCase() { Database::setProgramFolder(m_previousFolder); }

    // --- the customer query

    void query_data()
    {
        QTest::addColumn<QVariantMap>("criteria");
        QTest::addColumn<QStringList>("codes");

        // The telephone box also searches xtl, and a part is enough: these are the first nine
        // digits of 13900007777.
        QTest::newRow("an SMS number alone") << QVariantMap{{u"phone"_s, u"139000077"_s}} << QStringList{u"00000007"_s};
        // Unlike the counter's search, this query also lists customers without an unpaid bill.
        QTest::newRow("a fixed telephone") << QVariantMap{{u"phone"_s, u"8888"_s}}
                                           << QStringList{u"00000006"_s, u"A0000009"_s};
        // 00000007 has exactly this number in hand, which the grid shows but the query does not
        // search.
        QTest::newRow("the mobile number is no telephone criterion")
            << QVariantMap{{u"phone"_s, u"13800000007"_s}} << QStringList();
        QTest::newRow("number") << QVariantMap{{u"code"_s, u"A0000009"_s}} << QStringList{u"A0000009"_s};
        QTest::newRow("name with a quote") << QVariantMap{{u"hm"_s, u"O'N"_s}} << QStringList{u"00000004"_s};
        // As a wildcard the percent sign would also find 百分之五十, the name of 00000006.
        QTest::newRow("name with a percent sign") << QVariantMap{{u"hm"_s, u"百分之%"_s}} << QStringList{u"00000005"_s};
        QTest::newRow("address") << QVariantMap{{u"dz"_s, u"西湖路"_s}} << QStringList{u"00000007"_s, u"A0000009"_s};
        QTest::newRow("account name") << QVariantMap{{u"kfmc"_s, u"王五"_s}} << QStringList{u"00000003"_s};
        // Found inside 6222000011112222. The telephone 0571-11112222 of 00000001 holds the same
        // digits, but each box searches its own fields.
        QTest::newRow("bank account") << QVariantMap{{u"yhzh"_s, u"1111"_s}} << QStringList{u"00000003"_s};
        QTest::newRow("criteria together") << QVariantMap{{u"dz"_s, u"路"_s}, {u"phone"_s, u"3333"_s}}
                                           << QStringList{u"00000002"_s, u"00000007"_s, u"A0000009"_s};
        // 西湖 fits 00000007 and A0000009, 1111 fits the telephone of 00000001; nobody meets both,
        // so the list is empty.
        QTest::newRow("criteria narrow each other") << QVariantMap{{u"dz"_s, u"西湖"_s}, {u"phone"_s, u"1111"_s}}
                                                    << QStringList();
    }

    void query()
    {
        QFETCH(QVariantMap, criteria);
        QFETCH(QStringList, codes);
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedContacts);
        // Logged in without any rights: opening this window and searching in it need none.
        QVERIFY(t.logIn({}));
        Opened<Tdncx1frm> w(u"Tdncx1frm"_s);
        QVERIFY(w.get());
        QVERIFY(w->property("tapbillMaximized").toBool());
        for (auto it = criteria.cbegin(); it != criteria.cend(); ++it)
            w->findChild<QLineEdit *>(it.key())->setText(it.value().toString());
        MessageRecorder messages;
        w->cxButton1->click();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(listed(w->Tjmda), codes);
        QStringList fields;
        for (const GridColumn &c : w->DBGridEh1->columns())
            fields << c.fieldName;
        // Checks the columns by field name and in their order.
        QCOMPARE(fields, (QStringList{u"code"_s, u"hm"_s, u"phone"_s, u"hand"_s, u"xtl"_s, u"yhzh"_s, u"kfmc"_s}));
    }

    void queryWithoutCriteria()
    {
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedContacts);
        QVERIFY(t.logIn({}));
        Opened<Tdncx1frm> w(u"Tdncx1frm"_s);
        QVERIFY(w.get());
        w->zbxh->setText(u"0101000001"_s); // shown only: no criterion
        // The number box must not have the focus already, or the check of the focus below would
        // prove nothing.
        w->cmd_exit->setFocus();
        MessageRecorder messages;
        w->cxButton1->click();
        QCOMPARE(messages.texts(), QStringList{u"请输入查询条件！"_s});
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->code));
    }

    void queryNumberBox_data()
    {
        QTest::addColumn<bool>("zeroFill");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");   // in the box afterwards
        QTest::addColumn<QString>("sequence"); // in 抄表序号
        QTest::addColumn<QString>("message");

        // 3 is filled to 00000003, and the sequence number shown is the one stored with that
        // customer.
        QTest::newRow("filled and found") << true << u"3"_s << u"00000003"_s << u"0101000003"_s << QString();
        QTest::newRow("not found: emptied") << true << u"99"_s << QString() << QString() << u"此编号用户资料不存在！"_s;
        // Without the fill the look-up is for "3" itself, which is nobody's number; the same
        // customer is found in the first row.
        QTest::newRow("zero fill off: as typed") << false << u"3"_s << QString() << QString()
                                                 << u"此编号用户资料不存在！"_s;
    }

    void queryNumberBox()
    {
        QFETCH(bool, zeroFill);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, sequence);
        QFETCH(QString, message);
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedContacts);
        // Written before the login, so that the login and the window both run with this setting.
        QVERIFY(t->exec(u"UPDATE syscs SET Lauto = :on"_s, {{u"on"_s, int(zeroFill)}}));
        QVERIFY(t.logIn({}));
        Opened<Tdncx1frm> w(u"Tdncx1frm"_s);
        QVERIFY(w.get());
        MessageRecorder messages;
        typeAndLeave(w->code, typed);
        QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(w->code->text(), shown);
        QCOMPARE(w->zbxh->text(), sequence);
        // A customer found through the box also becomes the only row of the grid; a failed look-up
        // leaves no rows.
        QCOMPARE(listed(w->Tjmda), shown.isEmpty() ? QStringList() : QStringList{shown});
        // The Tab had moved the focus on, so after the message the window has to bring it back for
        // another try.
        if (!message.isEmpty())
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->code));
    }

    // --- the contact edit

    void contactLookups_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");     // in 用户编号 afterwards
        QTest::addColumn<QString>("sequence"); // in 抄表序号 afterwards
        QTest::addColumn<QString>("message");

        QTest::newRow("by number, filled") << u"code"_s << u"1"_s << u"00000001"_s << u"0101000001"_s << QString();
        // A sequence number is filled with zeros on the right: 0103 becomes 0103000000, the number
        // seedContacts gave to 00000006.
        QTest::newRow("by a book's four characters and six zeros")
            << u"zbxh"_s << u"0103"_s << u"00000006"_s << u"0103000000"_s << QString();
        QTest::newRow("by sequence number") << u"zbxh"_s << u"0102000002"_s << u"00000005"_s << u"0102000002"_s
                                            << QString();
        // 0101 becomes 0101000000, which nobody has. A search by prefix would have found
        // 0101000001.
        QTest::newRow("a book's first number is no prefix")
            << u"zbxh"_s << u"0101"_s << QString() << QString() << u"此编号用户资料不存在！"_s;
        // The unknown number stays in the box for correcting, whereas the customer query empties
        // it and an unknown sequence number is emptied too.
        QTest::newRow("an unknown number") << u"code"_s << u"00000099"_s << u"00000099"_s << QString()
                                           << u"此编号用户资料不存在！"_s;
    }

    void contactLookups()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QFETCH(QString, sequence);
        QFETCH(QString, message);
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedContacts);
        QVERIFY(t.logIn({{u"B012"_s, AllRights}}));
        Opened<Tdcdjbfrm> w(u"Tdcdjbfrm"_s);
        QVERIFY(w.get());
        MessageRecorder messages;
        QLineEdit *typedInto = box == u"code" ? w->code : w->zbxh;
        typedInto->setFocus();
        typeText(typedInto, typed);
        // Moving the focus without a key shows that leaving the box starts the look-up, not the
        // Tab key itself.
        w->dz->setFocus(); // the operator goes on to the address
        QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(w->code->text(), code);
        QCOMPARE(w->zbxh->text(), sequence);
        if (message.isEmpty()) {
            // A customer who is found goes straight into editing, with no separate step for the
            // operator.
            QCOMPARE(w->Tjmda->state(), DataSet::State::Edit);
            QCOMPARE(w->hm->text(), w->Tjmda->value(u"hm"_s).toString());
            // The name is shown to identify the customer but cannot be changed in this window.
            QVERIFY(!w->hm->isEnabled());
        } else {
            // The focus returns to whichever of the two boxes was typed into, not always to the
            // number box.
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(typedInto));
        }
    }

    void contactSaving()
    {
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedContacts);
        QVERIFY(t.logIn({{u"B012"_s, u"run,edit"_s}}));
        Opened<Tdcdjbfrm> w(u"Tdcdjbfrm"_s);
        QVERIFY(w.get());
        QVERIFY(w->cmd_save->isEnabled());
        // The number box skips the sequence number on Tab.
        QCOMPARE(w->zbxh->focusPolicy(), Qt::ClickFocus);
        typeAndLeave(w->code, u"2"_s);
        // The Tab loads 00000002 and lands on the address, the first field to be edited.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->dz));
        retype(w->dz, u"人民路2号后院"_s);
        retype(w->xtl, u"13911112222"_s);
        MessageRecorder messages;
        w->cmd_save->click();
        QCOMPARE(messages.texts(), QStringList());
        // One condition checks both sides of the saving: the address and the SMS number are the
        // new ones, and the name is still 李四.
        QCOMPARE(rowCount(*t.db(), u"jmda"_s, u"code = '00000002' AND dz = '人民路2号后院' AND xtl = '13911112222' "
                                               u"AND hm = '李四'"_s),
                 1);
        // A successful save empties the form and puts the focus back on the number, ready for the
        // next customer.
        QCOMPARE(w->code->text(), QString());
        QCOMPARE(w->zbxh->text(), QString());
        QCOMPARE(w->dz->text(), QString());
        QCOMPARE(w->hm->text(), QString());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->code));

        // With no number, 存盘 does nothing, even over a customer loaded before.
        typeAndLeave(w->code, u"3"_s);
        retype(w->dz, u"不该存"_s);
        // Emptied in code and not by typing and leaving, so no look-up takes place and the changed
        // address of 00000003 is still on the form when 存盘 is clicked.
        w->code->clear();
        w->cmd_save->click();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(rowCount(*t.db(), u"jmda"_s, u"dz = '不该存'"_s), 0);
    }

    void contactSaveRefused_data()
    {
        QTest::addColumn<bool>("changedElsewhere"); // else the database refuses the change
        QTest::newRow("refused by the database") << false;
        QTest::newRow("changed at another workstation meanwhile") << true;
    }

    void contactSaveRefused()
    {
        QFETCH(bool, changedElsewhere);
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedContacts);
        QVERIFY(t.logIn({{u"B012"_s, AllRights}}));
        Opened<Tdcdjbfrm> w(u"Tdcdjbfrm"_s);
        QVERIFY(w.get());
        typeAndLeave(w->code, u"00000002"_s);
        retype(w->dz, u"本站地址"_s);
        // Both obstacles come after the customer is loaded. The change from elsewhere has to make
        // the loaded row out of date, and the refusal of updates must not get in the way of the
        // seeding, which updates jmda itself.
        if (changedElsewhere)
            QVERIFY(t->exec(u"UPDATE jmda SET dz = '别站地址' WHERE code = '00000002'"_s));
        else
            QVERIFY(refuse(*t.db(), u"jmda"_s, u"UPDATE"_s));
        MessageRecorder messages;
        w->cmd_save->click();
        // Both causes give the same message; what sets them apart belongs in its detail, which is
        // only checked for being there.
        QCOMPARE(messages.texts(), QStringList{u"存盘失败，请检查原因！"_s});
        QVERIFY(!messages.requests().first().detail.isEmpty());
        // Still being edited, with what was typed.
        QCOMPARE(w->Tjmda->state(), DataSet::State::Edit);
        QCOMPARE(w->dz->text(), u"本站地址"_s);
        QCOMPARE(w->code->text(), u"00000002"_s);
        QCOMPARE(rowCount(*t.db(), u"jmda"_s, u"dz = '本站地址'"_s), 0);
        // The address saved at the other workstation must survive; the refused save may not write
        // over it.
        if (changedElsewhere)
            QCOMPARE(rowCount(*t.db(), u"jmda"_s, u"code = '00000002' AND dz = '别站地址'"_s), 1);
    }

    void contactRights_data()
    {
        QTest::addColumn<RightsByCode>("rights");
        QTest::addColumn<bool>("canSave");
        QTest::newRow("edit right of B012") << RightsByCode{{u"B012"_s, u"run,edit"_s}} << true;
        QTest::newRow("run only") << RightsByCode{{u"B012"_s, u"run"_s}} << false;
        // Full rights for B010 do not help: saving asks for the edit right of B012 itself.
        QTest::newRow("edit right of another code only")
            << RightsByCode{{u"B012"_s, u"run"_s}, {u"B010"_s, AllRights}} << false;
    }

    void contactRights()
    {
        QFETCH(RightsByCode, rights);
        QFETCH(bool, canSave);
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedContacts);
        QVERIFY(t.logIn(rights));
        Opened<Tdcdjbfrm> w(u"Tdcdjbfrm"_s);
        QVERIFY(w.get());
        QCOMPARE(w->cmd_save->isEnabled(), canSave);
        // With the right, saving is already covered by contactSaving; only the refused cases go
        // on.
        if (canSave)
            return;
        typeAndLeave(w->code, u"2"_s);
        retype(w->dz, u"无权修改"_s);
        // click() does nothing on a disabled button, so the typed address never gets to the
        // archive.
        w->cmd_save->click();
        QCOMPARE(rowCount(*t.db(), u"jmda"_s, u"dz = '无权修改'"_s), 0);
    }

    // --- the survey form

    // The form fills a typed number to the office's number length, whatever the fill switch says; 王五
    // (00000003) is stored under a number of that length.
    void surveyNumbers_data()
    {
        QTest::addColumn<bool>("zeroFill");
        QTest::addColumn<int>("codelen");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name"); // shown for the customer found; empty: not found

        QTest::newRow("five characters get three zeros") << true << 8 << u"code"_s << u"00003"_s << u"00000003"_s
                                                         << u"王五"_s;
        QTest::newRow("filled with the zero fill off") << false << 8 << u"code"_s << u"3"_s << u"00000003"_s << u"王五"_s;
        // Longer than codelen: the number is neither filled nor cut to 00000003, so nobody is
        // found, and it stays in the box.
        QTest::newRow("nine characters stay as typed") << true << 8 << u"code"_s << u"000000003"_s << u"000000003"_s
                                                       << QString();
        QTest::newRow("codelen 6") << false << 6 << u"code"_s << u"3"_s << u"000003"_s << u"王五"_s;
        QTest::newRow("codelen 10") << false << 10 << u"code"_s << u"3"_s << u"0000000003"_s << u"王五"_s;
        // The two boxes fill on opposite sides: a number gets its zeros in front, a sequence
        // number behind, so 0103 becomes 0103000000.
        QTest::newRow("by sequence number, filled to ten") << true << 8 << u"zbxh"_s << u"0103"_s << u"00000006"_s
                                                           << u"百分之五十"_s;
    }

    void surveyNumbers()
    {
        QFETCH(bool, zeroFill);
        QFETCH(int, codelen);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QFETCH(QString, name);
        // With codelen 6 this is five zeros and a 3, 000003; with 8 it is the number 王五 already
        // has.
        const QString stored = QString(codelen - 1, u'0') + u'3';
        // Runs after the two other seeds, because it renumbers a customer they created. Only
        // 00000003 is renumbered; 00000006 keeps its eight digits, which suits the row by sequence
        // number, as that one runs with codelen 8.
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedContacts, [&](Database &db) {
            return setNumberLength(db, codelen, zeroFill) && renumberIn(db, u"00000003"_s, stored, {u"jmda"_s});
        });
        QVERIFY(t.logIn({{u"B150"_s, AllRights}}));
        Opened<Ttcdjbfrm> w(u"Ttcdjbfrm"_s);
        QVERIFY(w.get());
        MessageRecorder messages;
        typeAndLeave(box == u"code" ? w->code : w->zbxh, typed);
        QCOMPARE(w->code->text(), code);
        QCOMPARE(w->hm->text(), name);
        // An empty name in the test data also means that the message is expected.
        QCOMPARE(messages.texts(), name.isEmpty() ? QStringList{u"此编号用户资料不存在！"_s} : QStringList());
    }

    void surveyPrint_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("printed") << true;
        QTest::newRow("not confirmed") << false;
    }

    void surveyPrint()
    {
        QFETCH(bool, confirmed);
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedContacts);
        QVERIFY(t.logIn({{u"B150"_s, AllRights}}));
        Opened<Ttcdjbfrm> w(u"Ttcdjbfrm"_s);
        QVERIFY(w.get());
        typeAndLeave(w->code, u"1"_s);
        QCOMPARE(w->dz->text(), u"人民路1号"_s);
        MessageRecorder messages;
        // The answer has to be ready before the click, since the question is asked while
        // cmd_prn->click() is still running.
        messages.answer(confirmed ? QMessageBox::Yes : QMessageBox::No);
        QStringList drawn;
        // The preview is modal and holds up the click until it closes, so the report is drawn from
        // this callback, onto a canvas that records the texts. If rendering fails, the check
        // leaves only the callback; drawn then stays empty.
        ModalAnswer<ReportPreviewDialog> preview([&](ReportPreviewDialog *) {
            RecordingCanvas canvas;
            QVERIFY(w->report().render(canvas));
            drawn = canvas.textStrings();
        }, AfterAnswer::Close, confirmed ? 10000 : 300);
        w->cmd_prn->click();
        QCOMPARE(messages.texts(), QStringList{u"是否打印用户资料调查表吗？"_s});
        if (!confirmed) {
            // Waits a little longer than the 300 given to the preview above, so that one opening
            // late would still be noticed.
            QTest::qWait(350);
            QVERIFY(!preview.came());
            // Refusing the print leaves the customer on the form, while printing empties it.
            QCOMPARE(w->code->text(), u"00000001"_s);
            return;
        }
        QVERIFY(preview.came());
        // The path depends on the program folder that initTestCase set.
        QCOMPARE(w->report().loadedPath(), Report::templatePath(u"dcb.apt"_s));
        // The eight variables, each where the form prints it.
        for (const QString &text : {u"00000001"_s, u"0101000001"_s, u"张三"_s, u"人民路1号"_s, u"0571-11112222"_s,
                                    u"月抄"_s, u"居民生活用水"_s, u"15"_s})
            QVERIFY2(drawn.contains(text), qPrintable(text + u" not drawn in "_s + drawn.join(u'|')));
        // contains() compares whole strings, so the number is drawn twice: by itself, and in one
        // text with its caption.
        QVERIFY(drawn.contains(u"编号：00000001"_s));
        QCOMPARE(w->code->text(), QString());
        // The window's focus (the preview window was the active one a moment ago).
        QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->code));
    }
};

QTEST_MAIN(TestCustomerQueries)
#include "test_customerqueries.moc"
