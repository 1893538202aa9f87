/*
 * Drives the reference-data windows through their own buttons and boxes, then checks the messages
 * shown, the window's mode and the rows left in the database. Test bodies that have a matching
 * _data function run once for each row it adds. A body opens an office, seeds it by SQL, logs in
 * with chosen right codes and only then opens the window, so that the list already holds the seed.
 * The button cmd_new has two roles: it starts a row while browsing and saves while a row is being
 * edited. EditMode and the data set's state are checked side by side because both have to follow
 * each click.
 */
#include "core/mainwindow/menutable.h"
#include "core/session/session.h"
#include "customers/refdata/codetables.h"
#include "customers/refdata/mastermeters.h"
#include "platform/data/datasource.h"
#include "platform/data/money.h"
#include "platform/widgets/datagrid.h"
#include "core/forms/codetableform.h"
#include "customers/refdata/refdata_windows.h"
#include "support/modalanswer.h"
#include "support/officefixture.h"
#include "support/messagerecorder.h"
#include "customers/services/customer_lists.h"

#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using test::ModalAnswer;
using test::Opened;

class TestCodeTables : public QObject
{
    Q_OBJECT
private slots:
    // Qt reads initTestCase_data as global data, so each test below is repeated for every row that
    // addDialects puts there, on top of its own rows.
    void initTestCase_data() { test::addDialects(); }
    // The tests open windows by class name, so the classes have to be registered before the first
    // test runs.
    void initTestCase() { registerReferenceWindows(); }

    // Each step fills one editor (none for the first), clicks Save and expects one message (none: saved).
    void savingANewCode_data()
    {
        // The values streamed into a row must follow the order and types of these columns, and
        // QFETCH asks for them by the same names and types.
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("ownRight");
        QTest::addColumn<QString>("seed");
        QTest::addColumn<QStringList>("steps"); // "editor|value|message"

        // Messages are compared as whole strings, so this text has to match the window's wording
        // character for character.
        const QString dup = u"此编号以存在！"_s;
        // The untouched row is refused for its code; with code 1 it lacks a name; once named it
        // collides with the seeded 1. The last step changes only the code to 2, and the name typed
        // before is saved with it.
        QTest::newRow("water-use categories")
            << u"Tsfdjfrm"_s << u"水费单价资料维护"_s << u"rate"_s << u"yslb"_s << u"A030"_s
            << u"INSERT INTO rate (yslb, yhlb) VALUES ('1', '居民生活用水')"_s
            << QStringList{u"||类别编号不能为空！"_s, u"cxnew|1|类别名称不能为空！"_s, u"cxedit|工业用水|"_s + dup,
                           u"cxnew|2|"_s};
        // Nothing is required: an empty row is refused by the table alone.
        QTest::newRow("sewage classes")
            << u"Tpwdjfrm"_s << u"污处费单价资料维护"_s << u"pwlb"_s << u"a1"_s << u"A040"_s
            << u"INSERT INTO pwlb (a1, a2) VALUES ('1', '生活污水')"_s
            << QStringList{u"||存盘失败，请检查原因！"_s, u"cxnew|1|"_s + dup, u"cxnew|2|"_s};
        // The blanks inside the two field names belong to the messages and count in the
        // comparison.
        QTest::newRow("sanitation classes")
            << u"Twwfdjfrm"_s << u"卫生费单价资料维护"_s << u"wwflb"_s << u"bh"_s << u"A030"_s
            << u"INSERT INTO wwflb (bh, mc) VALUES ('1', '居民')"_s
            << QStringList{u"||编    号不能为空！"_s, u"cxnew|1|名    称不能为空！"_s, u"cxedit|商铺|"_s + dup,
                           u"cxnew|2|"_s};
        // Only the code is required here: 15 collides with the seed and 20 is saved with no other
        // box filled.
        QTest::newRow("calibres") << u"Tsbkjfrm"_s << u"水表口径资料维护"_s << u"ratesb"_s << u"sbxh"_s << u"A050"_s
                                  << u"INSERT INTO ratesb (sbxh) VALUES ('15')"_s
                                  << QStringList{u"||水表口径不能为空！"_s, u"cxnew|15|"_s + dup, u"cxnew|20|"_s};
        // These codes are letters, so the duplicate check has to work on text as well as on
        // numbers.
        QTest::newRow("meter models") << u"Tsbxhfrm"_s << u"水表资料维护"_s << u"sblx"_s << u"lxbh"_s << u"A060"_s
                                      << u"INSERT INTO sblx (lxbh, mc) VALUES ('LXS', '旋翼式')"_s
                                      << QStringList{u"||水表型号不能为空！"_s, u"cxnew|LXS|"_s + dup,
                                                     u"cxnew|LXR|"_s};
        // Same course as the water-use categories: no code, no name, code 01 already taken, then
        // 02 saved with the name typed earlier.
        QTest::newRow("meter-change reasons")
            << u"Thbyyfrm"_s << u"换表原因维护"_s << u"hbyy"_s << u"bh"_s << u"A070"_s
            << u"INSERT INTO hbyy (bh, yymc) VALUES ('01', '水表损坏')"_s
            << QStringList{u"||编号不能为空！"_s, u"cxnew|01|名称不能为空！"_s, u"cxedit|水表停走|"_s + dup,
                           u"cxnew|02|"_s};
        // The name is not required: 02 is saved although no step ever fills one.
        QTest::newRow("meter readers") << u"Tcbyfrm"_s << u"抄表员资料维护"_s << u"cbyk"_s << u"bh"_s << u"A090"_s
                                       << u"INSERT INTO cbyk (bh, name) VALUES ('01', '张三')"_s
                                       << QStringList{u"||编号不能为空！"_s, u"cxnew|01|"_s + dup, u"cxnew|02|"_s};
        QTest::newRow("other charge items")
            << u"Tqtxmfrm"_s << u"其他收费项目资料维护"_s << u"qtxm"_s << u"bh"_s << u"A080"_s
            << u"INSERT INTO qtxm (bh, name) VALUES ('01', '接水费')"_s
            << QStringList{u"||项目编号不能为空！"_s, u"cxnew|01|"_s + dup, u"cxnew|02|"_s};
        // The second required field is filetype, not a name. Its refusal is followed by the step
        // that fills filetype, which is also where the focus is expected.
        QTest::newRow("debit banks") << u"Tdkyhfrm"_s << u"代扣银行资料维护"_s << u"dkyh"_s << u"yhbh"_s << u"A090"_s
                                     << u"INSERT INTO dkyh (yhbh, yhmc, filetype) VALUES ('01', '工商银行', '.xls')"_s
                                     << QStringList{u"||代号不能为空！"_s, u"cxnew|01|文件格式不能为空！"_s,
                                                    u"filetype|.txt|"_s + dup, u"cxnew|02|"_s};
        // Without a seed, the refusal of 001 relies on a new office already holding that method,
        // while 007 must still be free.
        QTest::newRow("collection methods") << u"Tskfsfrm"_s << u"收款方式资料维护"_s << u"skfs"_s << u"bh"_s
                                            << u"A090"_s << QString()
                                            << QStringList{u"||方式代号不能为空！"_s, u"cxnew|001|"_s + dup,
                                                           u"cxnew|007|"_s};
        // As with the collection methods, code 2 has to be present in a new office and 4 has to be
        // free.
        QTest::newRow("payment methods") << u"Tjffsfrm"_s << u"交费方式资料维护"_s << u"jffs"_s << u"d1"_s << u"A090"_s
                                         << QString()
                                         << QStringList{u"||方式代号不能为空！"_s, u"cxnew|2|"_s + dup, u"cxnew|4|"_s};
        QTest::newRow("bank business codes")
            << u"Tkkyyfrm"_s << u"银行业务代码资料维护"_s << u"kkyy"_s << u"bh"_s << u"A090"_s
            << u"INSERT INTO kkyy (bh, name) VALUES ('0000', '交易成功')"_s
            << QStringList{u"||编号不能为空！"_s, u"cxnew|0000|"_s + dup, u"cxnew|3001|"_s};
    }

    // Walks one new row through its refusals to the save, then opens a saved row for editing and
    // cancels. After an empty-field refusal the focus is compared with the editor named by the
    // next step, so the step that fills the missing field has to come directly after it.
    void savingANewCode()
    {
        QFETCH(QString, cls);
        QFETCH(QString, caption);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, ownRight);
        QFETCH(QString, seed);
        QFETCH(QStringList, steps);
        TAPBILL_OPEN_OFFICE(t);
        // Tables without a seed are tested against the rows a new office brings along.
        if (!seed.isEmpty())
            QVERIFY2(t->exec(seed), qPrintable(t->error().text));
        QVERIFY(t.logIn({{ownRight, test::AllRights}}));
        // Counted after seeding, so this one number serves as the expected count after each
        // refusal and, plus one, after the save.
        const int before = test::rowCount(*t.db(), table);

        Opened<Tbaseform_one> w(cls);
        // Checked first because every later line reaches through this pointer.
        QVERIFY(w.w);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->TableName, table);
        QCOMPARE(w->KeyFieldName, key);
        QCOMPARE(w->RightCode, ownRight);
        // The list has to show the whole table; a filter or a load made before the seed would give
        // a smaller count.
        QCOMPARE(w.list()->recordCount(), before);
        QVERIFY(w->cmd_new->isEnabled());
        w->cmd_new->click();
        QCOMPARE(w->EditMode, u"N"_s);

        test::MessageRecorder messages;
        // Kept apart from the steps because the code is not always the last box filled: for debit
        // banks filetype comes between codes 01 and 02.
        QString lastCode;
        for (int i = 0; i < steps.size(); ++i) {
            // Splitting keeps empty parts, so "cxnew|2|" gives "cxnew", "2" and "", and the third
            // part can be read even when no message is expected.
            const QStringList step = steps.at(i).split(u'|');
            if (!step.at(0).isEmpty()) {
                // Looked up by object name as a plain QWidget, so a step may name an editor of
                // another type than a line edit.
                auto *editor = w->findChild<QWidget *>(step.at(0));
                QVERIFY2(editor, qPrintable(step.at(0)));
                test::fill(editor, step.at(1));
                if (step.at(0) == u"cxnew")
                    lastCode = step.at(1);
            }
            // Each Save is judged by its own messages; without clearing, the second refusal would
            // be compared with two texts.
            messages.clear();
            // The window is in mode N here, so this click saves instead of starting another row.
            w->cmd_new->click();
            const QString expected = step.at(2);
            QCOMPARE(messages.texts(), expected.isEmpty() ? QStringList() : QStringList{expected});
            // The step without a message has to be the last, since later ones would not run. If
            // every step were refused, the mode would still be N and the check for S after the
            // loop would fail.
            if (expected.isEmpty())
                break;
            // Refused: nothing written, the typed row waits in insert state.
            QCOMPARE(w->EditMode, u"N"_s);
            QCOMPARE(w.list()->state(), DataSet::State::Insert);
            // While a row is being entered the button carries the Save picture, and a refusal must
            // not turn it back.
            QCOMPARE(w->cmd_new->imageIndex(), int(ImgSave));
            QCOMPARE(test::rowCount(*t.db(), table), before);
            // An empty required field has the focus.
            if (expected.endsWith(u"不能为空！"_s) && i + 1 < steps.size())
                QCOMPARE(QApplication::focusWidget()->objectName(), steps.at(i + 1).section(u'|', 0, 0));
        }
        // S is the mode after a successful save, as opposed to R after Cancel below.
        QCOMPARE(w->EditMode, u"S"_s);
        QCOMPARE(w.list()->state(), DataSet::State::Browse);
        QCOMPARE(test::rowCount(*t.db(), table), before + 1);
        // The count alone would not tell which code was stored. The key is bound as a parameter
        // and compared with the last code typed, so a row saved under a refused code fails here.
        QCOMPARE(test::rowCount(*t.db(), table, key + u" = :k"_s, {{u"k"_s, lastCode}}), 1);

        // Editing an existing row: the code box stays shut, and Cancel leaves the row as it was.
        w->cmd_edit->click();
        QCOMPARE(w->EditMode, u"M"_s);
        QVERIFY(!w->cxnew->isEnabled());
        QVERIFY(w->cxedit->isEnabled());
        // With the grid shut, no other row can be picked while this one is being edited.
        QVERIFY(!w->DBGridEh1->isEnabled());
        // In mode M the Edit button acts as Cancel, so the second click gives the change up.
        w->cmd_edit->click();
        QCOMPARE(w->EditMode, u"R"_s);
        QVERIFY(w->cxnew->isEnabled());
    }

    // A box that refuses what was typed stops the save: one message naming the box as the window shows
    // it, nothing written, the row still in editing with the text in its box and the focus there; the
    // next Save asks again, and once the value is corrected the row is saved.
    void aRefusedValueStopsTheSave_data()
    {
        // The columns stored and saved are SQL conditions, each of which must match exactly one
        // row; an empty stored skips that check, as a new row has nothing stored yet.
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("ownRight");
        QTest::addColumn<QString>("seed");
        QTest::addColumn<bool>("editing");       // an existing row edited, else a new one
        QTest::addColumn<QStringList>("typed");  // "box|text", each typed in its box as the operator would
        QTest::addColumn<QStringList>("aside");  // "box|text", typed into a box without moving the focus
        QTest::addColumn<QString>("refused");    // the box named and focused
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("fixes");  // "box|text"
        QTest::addColumn<QString>("stored");     // what an edited row holds while its save is refused
        QTest::addColumn<QString>("saved");      // what the row holds once saved

        // Made up of digits only, yet larger than the biggest unsigned 64-bit number,
        // 18446744073709551615.
        const QString big = u"99999999999999999999"_s;
        // Both numbers are set so that an edit of one can be checked for leaving the other alone.
        const QString calibre = u"INSERT INTO ratesb (sbxh, jbxf, xyqx) VALUES ('15', 3, 6)"_s;
        const QString sanitation = u"INSERT INTO wwflb (bh, mc, je) VALUES ('1', '居民', 10)"_s;
        // Builds the expected message from the caption the operator sees, not from the object
        // name, with the refused text quoted in full.
        const auto notANumber = [&big](const QString &label) -> QString {
            return label + u"的值“"_s + big + u"”不是有效的数值"_s;
        };
        // In this window cxedit is the minimum-consumption box and feeds jbxf, although other
        // windows use the same object name for the name box.
        QTest::newRow("calibre, new, minimum consumption")
            << u"Tsbkjfrm"_s << u"ratesb"_s << u"A050"_s << QString() << false
            << QStringList{u"cxnew|25"_s, u"cxedit|"_s + big} << QStringList() << u"cxedit"_s
            << notANumber(u"最低消费"_s) << QStringList{u"cxedit|3"_s} << QString()
            << u"sbxh = '25' AND jbxf = 3"_s;
        // The minimum consumption stays untouched here, so the condition for the saved row leaves
        // jbxf out.
        QTest::newRow("calibre, new, service life")
            << u"Tsbkjfrm"_s << u"ratesb"_s << u"A050"_s << QString() << false
            << QStringList{u"cxnew|25"_s, u"xyqx|"_s + big} << QStringList() << u"xyqx"_s
            << notANumber(u"使用期限"_s) << QStringList{u"xyqx|6"_s} << QString()
            << u"sbxh = '25' AND xyqx = 6"_s;
        // Of two refused boxes the first is named; the other keeps its text for the next Save.
        QTest::newRow("calibre, new, two boxes refused")
            << u"Tsbkjfrm"_s << u"ratesb"_s << u"A050"_s << QString() << false
            << QStringList{u"cxnew|25"_s, u"xyqx|"_s + big} << QStringList{u"cxedit|"_s + big} << u"cxedit"_s
            << notANumber(u"最低消费"_s) << QStringList{u"cxedit|3"_s, u"xyqx|6"_s} << QString()
            << u"sbxh = '25' AND jbxf = 3 AND xyqx = 6"_s;
        // While refused, the row must still read 3 and 6; after the correction only the service
        // life moves, from 6 to 8, and jbxf stays 3.
        QTest::newRow("calibre, edit, service life")
            << u"Tsbkjfrm"_s << u"ratesb"_s << u"A050"_s << calibre << true << QStringList{u"xyqx|"_s + big}
            << QStringList() << u"xyqx"_s << notANumber(u"使用期限"_s) << QStringList{u"xyqx|8"_s}
            << u"sbxh = '15' AND jbxf = 3 AND xyqx = 6"_s << u"sbxh = '15' AND jbxf = 3 AND xyqx = 8"_s;
        // Here cxedit is the name box. The name has to be given, or the save would be refused for
        // that instead of for the amount.
        QTest::newRow("sanitation class, new, fixed amount")
            << u"Twwfdjfrm"_s << u"wwflb"_s << u"A030"_s << QString() << false
            << QStringList{u"cxnew|2"_s, u"cxedit|商铺"_s, u"je|"_s + big} << QStringList() << u"je"_s
            << notANumber(u"定额金额"_s) << QStringList{u"je|12.5"_s} << QString()
            << u"bh = '2' AND je = 12.5"_s;
        // The seeded amount 10 must survive both refusals and become 20 with the corrected save.
        QTest::newRow("sanitation class, edit, fixed amount")
            << u"Twwfdjfrm"_s << u"wwflb"_s << u"A030"_s << sanitation << true << QStringList{u"je|"_s + big}
            << QStringList() << u"je"_s << notANumber(u"定额金额"_s) << QStringList{u"je|20"_s}
            << u"bh = '1' AND je = 10"_s << u"bh = '1' AND je = 20"_s;
    }

    // Types a number that is too large, saves twice to see the same refusal both times, then
    // corrects the boxes and saves for good. One body serves new and edited rows; they differ in
    // the button that starts them, the expected mode and the expected row count.
    void aRefusedValueStopsTheSave()
    {
        QFETCH(QString, cls);
        QFETCH(QString, table);
        QFETCH(QString, ownRight);
        QFETCH(QString, seed);
        QFETCH(bool, editing);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, aside);
        QFETCH(QString, refused);
        QFETCH(QString, message);
        QFETCH(QStringList, fixes);
        QFETCH(QString, stored);
        QFETCH(QString, saved);
        TAPBILL_OPEN_OFFICE(t);
        if (!seed.isEmpty())
            QVERIFY2(t->exec(seed), qPrintable(t->error().text));
        QVERIFY(t.logIn({{ownRight, test::AllRights}}));
        // Zero or more rows may already be there; only the change against this count matters.
        const int before = test::rowCount(*t.db(), table);

        // Outlives the window, whose boxes may still hold refused text when a check fails.
        test::MessageRecorder messages;
        Opened<Tbaseform_one> w(cls);
        QVERIFY(w.w);
        (editing ? w->cmd_edit : w->cmd_new)->click();
        // An edited row works in mode M with the data set in Edit, a new one in mode N with
        // Insert; a refused save must leave both as they were.
        const QString mode = editing ? u"M"_s : u"N"_s;
        const DataSet::State state = editing ? DataSet::State::Edit : DataSet::State::Insert;
        QCOMPARE(w->EditMode, mode);
        // Each step is cut at its first bar, and everything behind it is typed. The flag chooses
        // between filling a box with the focus moved to it and typing into it while the focus
        // stays elsewhere.
        const auto typeInto = [&w](const QStringList &steps, bool focusing) {
            for (const QString &step : steps) {
                auto *box = w->findChild<QLineEdit *>(step.section(u'|', 0, 0));
                QVERIFY2(box, qPrintable(step));
                if (focusing)
                    test::fill(box, step.section(u'|', 1));
                else
                    test::typeText(box, step.section(u'|', 1));
            }
        };
        // Kept for the checks in the loop, where both the text in the box and the focus are
        // compared with it.
        auto *box = w->findChild<QLineEdit *>(refused);
        QVERIFY(box);

        // The order matters for the row with two refused boxes: xyqx is filled last and keeps the
        // focus while cxedit gets its text aside. The save then names cxedit, so the focus has to
        // travel from xyqx to cxedit.
        typeInto(typed, true);
        typeInto(aside, false);
        // The next Save asks again, and is refused again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            messages.clear();
            w->cmd_new->click();
            QCOMPARE(messages.texts(), QStringList{message});
            // An unchanged count proves enough for a new row only; an edited row could be altered
            // without changing it, hence the look at the stored values next.
            QCOMPARE(test::rowCount(*t.db(), table), before);
            if (!stored.isEmpty())
                QCOMPARE(test::rowCount(*t.db(), table, stored), 1);
            QCOMPARE(w->EditMode, mode);
            QCOMPARE(w.list()->state(), state);
            // The refused digits must stay for the operator to correct. This literal has to equal
            // the one used in the data function.
            QCOMPARE(box->text(), u"99999999999999999999"_s);
            QCOMPARE(QApplication::focusWidget(), box);
        }

        // In the row with two refused boxes both are corrected before saving, because the one not
        // named still holds its oversized number.
        typeInto(fixes, true);
        messages.clear();
        w->cmd_new->click();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(w->EditMode, u"S"_s);
        QCOMPARE(w.list()->state(), DataSet::State::Browse);
        QCOMPARE(test::rowCount(*t.db(), table), editing ? before : before + 1);
        // Matches the corrected values, so a save that reported success but kept the old number
        // would be caught.
        QCOMPARE(test::rowCount(*t.db(), table, saved), 1);
    }

    // The menu opens the window with its right code; inside, the window's own right code decides.
    void menuRightAndOwnRight_data()
    {
        // menuRight is handed to the opening call, ownRight is the code the window uses for its
        // buttons; in all rows but the first they differ.
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("menuRight");
        QTest::addColumn<QString>("ownRight");

        // With a single code for both roles the refused opening cannot be tried, and the body
        // skips that part.
        QTest::newRow("water-use categories, one code") << u"Tsfdjfrm"_s << u"A030"_s << u"A030"_s;
        QTest::newRow("other charge items") << u"Tqtxmfrm"_s << u"C100"_s << u"A080"_s;
        QTest::newRow("debit banks") << u"Tdkyhfrm"_s << u"A110"_s << u"A090"_s;
        QTest::newRow("collection methods") << u"Tskfsfrm"_s << u"A120"_s << u"A090"_s;
        QTest::newRow("payment methods") << u"Tjffsfrm"_s << u"A130"_s << u"A090"_s;
        QTest::newRow("bank business codes") << u"Tkkyyfrm"_s << u"A110"_s << u"A090"_s;
    }

    // Logs in up to three times with growing rights: the window's own code alone, the menu's code
    // alone, then both. The window is opened again after each login so that its buttons are worked
    // out from the new rights.
    void menuRightAndOwnRight()
    {
        QFETCH(QString, cls);
        QFETCH(QString, menuRight);
        QFETCH(QString, ownRight);
        TAPBILL_OPEN_OFFICE(t);
        test::MessageRecorder messages;

        // No row for the menu's code: nothing opens.
        QVERIFY(t.logIn({{ownRight, test::AllRights}}));
        if (menuRight != ownRight) {
            // The call has to come back as rejected by itself, since no answer has been prepared
            // to close a window.
            QCOMPARE(ShowModalFormChecked(cls, 0, menuRight), int(QDialog::Rejected));
            QCOMPARE(messages.texts(), QStringList{u"您无权执行该功能（没设置）。"_s});
            QVERIFY(!WindowRegistry::instance().window(cls));
        }

        // Allowed to open, but no rights row for the window's own code: it shows, and changes nothing.
        struct Seen
        {
            // Filled while the modal window is up and read after it has closed. All members start
            // as false or empty, so a window that never appeared fails on this flag.
            bool opened = false;
            bool hasRows = false;
            QStringList enabled;
        };
        // The answer has to be set up before the modal call, which does not return until the
        // window closes. It writes through the pointer, so the Seen passed in must live longer
        // than the answer.
        const auto look = [](Seen *seen) {
            return ModalAnswer<Tbaseform_one>([seen](Tbaseform_one *w) {
                seen->opened = w->isVisible();
                seen->hasRows = w->main_dbf->dataSet()->recordCount() > 0;
                // Names are collected in the order of this list, and the expected lists below
                // follow the same order; moving a button here means moving it there too.
                for (QWidget *b : std::initializer_list<QWidget *>{w->cmd_new, w->cmd_edit, w->cmd_delete,
                                                                    w->cmd_find, w->cmd_refresh, w->cmd_exit})
                    if (b->isEnabled())
                        seen->enabled << b->objectName();
                // Closes the window from inside; without this click the modal call would go on
                // waiting.
                w->cmd_exit->click();
            });
        };
        const QStringList always{u"cmd_find"_s, u"cmd_refresh"_s, u"cmd_exit"_s};
        // The flag run opens the window and nothing more. In the row with one code this also shows
        // that run on the window's own code does not enable New, Edit or Delete.
        QVERIFY(t.logIn({{menuRight, u"run"_s}}));
        Seen without;
        const auto lookWithout = look(&without);
        ShowModalFormChecked(cls, 0, menuRight);
        QVERIFY(without.opened);
        QCOMPARE(without.enabled, always);
        // Deletions queued with deleteLater wait for an event loop, and the test runs none between
        // the two openings. Sending them here keeps the first window from lingering into the
        // second round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // With the own code's flags the window maintains its table.
        QVERIFY(t.logIn({{menuRight, u"run"_s}, {ownRight, u"run,new,edit,del"_s}}));
        Seen with;
        const auto lookWith = look(&with);
        ShowModalFormChecked(cls, 0, menuRight);
        QVERIFY(with.opened);
        // Edit and Delete need a row as well.
        QCOMPARE(with.enabled, (with.hasRows ? QStringList{u"cmd_new"_s, u"cmd_edit"_s, u"cmd_delete"_s}
                                             : QStringList{u"cmd_new"_s})
                                   + always);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every window of the reference data opens from its main-menu item.
    void openedFromTheMainMenu_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("caption");

        // Class name and expected title; the class name also becomes the name of the test row.
        const QList<QPair<QString, QString>> windows{
            {u"Tsfdjfrm"_s, u"水费单价资料维护"_s},   {u"Tpwdjfrm"_s, u"污处费单价资料维护"_s},
            {u"Twwfdjfrm"_s, u"卫生费单价资料维护"_s}, {u"Tsbkjfrm"_s, u"水表口径资料维护"_s},
            {u"Tsbxhfrm"_s, u"水表资料维护"_s},       {u"Thbyyfrm"_s, u"换表原因维护"_s},
            {u"Tcbyfrm"_s, u"抄表员资料维护"_s},       {u"Tqtxmfrm"_s, u"其他收费项目资料维护"_s},
            {u"Tdkyhfrm"_s, u"代扣银行资料维护"_s},    {u"Tskfsfrm"_s, u"收款方式资料维护"_s},
            {u"Tjffsfrm"_s, u"交费方式资料维护"_s},    {u"Tkkyyfrm"_s, u"银行业务代码资料维护"_s},
            {u"Tqhfrm"_s, u"抄表册资料设置"_s},        {u"Tqhbhfrm"_s, u"区域资料维护"_s},
            {u"Tzbbhfrm"_s, u"总表资料维护"_s},        {u"Tsfrqsetfrm"_s, u"滞纳金参数设定"_s},
            {u"Tcnjtsfrm"_s, u"假期天数设定"_s},
        };
        for (const auto &w : windows)
            QTest::newRow(qPrintable(w.first)) << w.first << w.second;
    }

    void openedFromTheMainMenu()
    {
        QFETCH(QString, cls);
        QFETCH(QString, caption);
        TAPBILL_OPEN_OFFICE(t);
        QVERIFY(WindowRegistry::instance().isRegistered(cls));
        // Filled from the menu definition. The search does not stop at a match, so with two
        // entries for a class the later one would count.
        MenuItemDef item;
        for (const MenuDef &menu : mainMenuDefinition())
            for (const MenuItemDef &i : menu.items)
                if (i.className == cls)
                    item = i;
        // The menu itself is not clicked. This check ties the item to the right-checking modal
        // opening, which is then called directly with the item's own code.
        QCOMPARE(item.opener, MenuOpener::ModalChecked);
        QVERIFY(t.logIn({{item.rightCode, u"run"_s}}));
        // Stays empty when the window is never shown, so the comparison with the caption fails
        // instead of passing unnoticed.
        QString shownTitle;
        ModalAnswer<Tbaseform_one> look([&](Tbaseform_one *w) {
            shownTitle = w->isVisible() ? w->windowTitle() : QString();
            w->cmd_exit->click();
        });
        ShowModalFormChecked(cls, 0, item.rightCode);
        QCOMPARE(shownTitle, caption);
        // Has to come before the registry is asked, because a window still waiting for its
        // deletion could be found there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowRegistry::instance().window(cls));
    }

    // Numeric codes of calibres and models list by value; the master meters' calibre box offers them so.
    void codesInTheOrderOfTheirValues_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("key");

        QTest::newRow("calibres") << u"Tsbkjfrm"_s << u"INSERT INTO ratesb (sbxh) VALUES (:c)"_s << u"sbxh"_s;
        QTest::newRow("meter models") << u"Tsbxhfrm"_s << u"INSERT INTO sblx (lxbh) VALUES (:c)"_s << u"lxbh"_s;
        // Seeds the calibres but opens the master meters, whose box draws on them. The key is
        // given only because the row needs a value for it; that branch does not read it.
        QTest::newRow("master-meter calibre box")
            << u"Tzbbhfrm"_s << u"INSERT INTO ratesb (sbxh) VALUES (:c)"_s << u"sbxh"_s;
    }

    void codesInTheOrderOfTheirValues()
    {
        QFETCH(QString, cls);
        QFETCH(QString, insert);
        QFETCH(QString, key);
        TAPBILL_OPEN_OFFICE(t);
        // Chosen so that no other order passes: as entered they run 15, 100, 20, as text 100, 15,
        // 20, and only by value 15, 20, 100.
        for (const QString &code : {u"15"_s, u"100"_s, u"20"_s})
            QVERIFY(t->exec(insert, {{u"c"_s, code}}));
        // No rights are given, since reading the list should not depend on them.
        QVERIFY(t.logIn({}));
        Opened<Tbaseform_one> w(cls);
        QStringList listed;
        // The kind of window decides where the codes are read: from the calibre box of the master
        // meters, otherwise from the window's own list.
        if (auto *meters = qobject_cast<Tzbbhfrm *>(w.w.data())) {
            for (int i = 0; i < meters->sbxh->count(); ++i)
                listed << meters->sbxh->itemText(i).trimmed();
        } else {
            for (int row = 0; row < w.list()->recordCount(); ++row)
                listed << w.list()->valueAt(row, key).toString().trimmed();
            // Row 2 is the third and last one; the grid must show the same order as the data set
            // behind it.
            QCOMPARE(w->DBGridEh1->cellText(2, 0).trimmed(), u"100"_s);
        }
        QCOMPARE(listed, (QStringList{u"15"_s, u"20"_s, u"100"_s}));
    }

    // The price column is shown in the login's price format (without one, in the list's own).
    void categoryPriceIsTheTariff_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("priceFormat");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("changing a category") << false << QString() << u"1.500"_s << u"2.350"_s;
        QTest::newRow("adding a category") << true << QString() << u"1.500"_s << u"2.350"_s;
        QTest::newRow("changing a category, two decimals") << false << u"0.00"_s << u"1.50"_s << u"2.35"_s;
        // One decimal turns 2.35 into 2.4 on the screen, while the stored price is still checked
        // as 2.35.
        QTest::newRow("adding a category, one decimal") << true << u"0.0"_s << u"1.5"_s << u"2.4"_s;
    }

    void categoryPriceIsTheTariff()
    {
        QFETCH(bool, adding);
        QFETCH(QString, priceFormat);
        QFETCH(QString, before);
        QFETCH(QString, after);
        TAPBILL_OPEN_OFFICE(t);
        QVERIFY(t->exec(u"INSERT INTO rate (yslb, yhlb, price, fjf) VALUES ('1', '居民生活用水', 1.5, 0.2)"_s));
        QVERIFY(t.logIn({{u"A030"_s, test::AllRights}}));
        // This is session-wide state, set after the login and before the window opens so that the
        // first look at the grid already uses it.
        PriceFormat = priceFormat;
        // Puts the session back even when a check leaves the function early, or the format would
        // leak into later rows. Declared before the window, it runs after the window is gone.
        const auto restore = qScopeGuard([] { resetSession(); });
        Opened<Tsfdjfrm> w(u"Tsfdjfrm"_s);
        // Compares pointers: the window works on the shared rate list itself, not on a list of its
        // own.
        QCOMPARE(w.list(), customerLists().rate);
        QCOMPARE(w->DBGridEh1->cellText(0, 2), before);
        test::MessageRecorder messages;
        if (adding) {
            w->cmd_new->click();
            test::fill(w->cxnew, u"2"_s);
            test::fill(w->cxedit, u"行政事业用水"_s);
        } else {
            w->cmd_edit->click();
        }
        // The box dj feeds the column price, which is read back below.
        test::fill(w->dj, u"2.35"_s);
        test::fill(w->fjf, u"0.3"_s);
        w->cmd_new->click();
        QVERIFY(messages.texts().isEmpty());
        const QString code = adding ? u"2"_s : u"1"_s;
        const QVariantMap k{{u"k"_s, code}};
        // Read from the database and compared as Money, so neither the display format nor binary
        // fractions play a part: 2.35 is 235 cents.
        QCOMPARE(Money::fromVariant(t->scalar(u"SELECT price FROM rate WHERE yslb = :k"_s, k)), Money::fromCents(235));
        QCOMPARE(Money::fromVariant(t->scalar(u"SELECT fjf FROM rate WHERE yslb = :k"_s, k)), Money::fromCents(30));
        QCOMPARE(test::rowCount(*t.db(), u"rate"_s), adding ? 2 : 1);
        // The added category need not be in row 0, so the row is taken from the list, which stands
        // on the saved record.
        QCOMPARE(w->DBGridEh1->cellText(w.list()->currentRow(), 2), after);
    }

    // A sanitation class added here is charged by volume; a bank added here is not locked.
    void newRowDefaults()
    {
        TAPBILL_OPEN_OFFICE(t);
        QVERIFY(t.logIn({{u"A030"_s, test::AllRights}, {u"A090"_s, test::AllRights}}));
        test::MessageRecorder messages;
        {
            // The braces close this window before the next one opens; the recorder outside them
            // covers both saves.
            Opened<Tbaseform_one> w(u"Twwfdjfrm"_s);
            w->cmd_new->click();
            test::fill(w->cxnew, u"5"_s);
            test::fill(w->cxedit, u"饭店"_s);
            w->cmd_new->click();
        }
        {
            Opened<Tdkyhfrm> w(u"Tdkyhfrm"_s);
            w->cmd_new->click();
            test::fill(w->cxnew, u"09"_s);
            test::fill(w->filetype, u".txt"_s);
            // Looked at before saving, so the default is checked in the box as well as in the
            // table.
            QVERIFY(!w->lock->isChecked());
            w->cmd_new->click();
        }
        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(t->scalar(u"SELECT lb FROM wwflb WHERE bh = '5'"_s).toInt(), 0);
        QCOMPARE(t->scalar(u"SELECT lock FROM dkyh WHERE yhbh = '09'"_s).toInt(), 0);
        QCOMPARE(t->scalar(u"SELECT filetype FROM dkyh WHERE yhbh = '09'"_s).toString(), u".txt"_s);
    }
};

// Supplies main with a QApplication. The moc file is included below because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestCodeTables)
#include "test_codetables.moc"
