/*
 * Checks the small helpers a form calls before it saves: the required-field test, the zero padding
 * of codes and the two message boxes. No database is opened. The required-field cases build a
 * fresh RequiredWindow, pass CheckRequiredFields the object names of captions and editors, and
 * read back the answer, the messages and in one test the focus. The MessageRecorder must exist
 * before the helper runs, because the texts are read from it afterwards.
 */
#include "core/helpers/formhelpers.h"
#include "platform/widgets/dbeditors.h"
#include "support/messagerecorder.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// A window with labelled editors of every kind the required-field test knows, and one it does not.
struct RequiredWindow
{
    // Declared first because members are initialised in order and the widgets below take its
    // address as parent. The dialog also deletes them, so the raw pointers own nothing.
    QDialog window;
    QLabel *codeLabel = new QLabel(&window);
    DbEdit *code = new DbEdit(&window);
    QLabel *nameLabel = new QLabel(u"用户名称："_s, &window);
    DbEdit *name = new DbEdit(&window);
    QLabel *dateLabel = new QLabel(u"装表日期："_s, &window);
    DbDateEdit *date = new DbDateEdit(&window);
    QLabel *plainLabel = new QLabel(u"备注："_s, &window);
    // Not a kind the check knows, so its being empty must not matter; it is also where the focus
    // rests before a check.
    QLineEdit *plain = new QLineEdit(&window);

    RequiredWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *w : std::initializer_list<QWidget *>{codeLabel, code, nameLabel, name, dateLabel, date,
                                                            plainLabel, plain})
            layout->addWidget(w);
        // CheckRequiredFields is given names, not pointers, so these must match the lists in the
        // cases: Label1 goes with code, Label2 with hm, Label3 with czrq, Label4 with bz.
        codeLabel->setObjectName(u"Label1"_s);
        code->setObjectName(u"code"_s);
        nameLabel->setObjectName(u"Label2"_s);
        name->setObjectName(u"hm"_s);
        dateLabel->setObjectName(u"Label3"_s);
        date->setObjectName(u"czrq"_s);
        plainLabel->setObjectName(u"Label4"_s);
        plain->setObjectName(u"bz"_s);
    }
};

} // namespace

class TestFormHelpers : public QObject
{
    Q_OBJECT
private slots:
    // In all these rows the check fails with one message. The name editor stays empty throughout,
    // so once the code is filled or passed over, the second pair is the one to complain. An empty
    // focused column means that the focus must not move.
    void requiredFieldMessageAndFocus_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("codeHidden");
        QTest::addColumn<bool>("codeDisabled");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");

        QTest::newRow("full-width colon") << u"用户编号："_s << QString() << false << false << false
                                          << u"用户编号不能为空！"_s << u"code"_s;
        // The caption holds both colons. Cutting at the ASCII one leaves 用户编号; cutting at the
        // full-width one alone would carry the remark about 8位 into the message.
        QTest::newRow("ascii colon cuts first") << u"用户编号:（8位）："_s << QString() << false << false << false
                                                << u"用户编号不能为空！"_s << u"code"_s;
        QTest::newRow("no colon: whole caption") << u"用户编号"_s << QString() << false << false << false
                                                 << u"用户编号不能为空！"_s << u"code"_s;
        QTest::newRow("blanks count as empty") << u"用户编号："_s << u"   "_s << false << false << false
                                               << u"用户编号不能为空！"_s << u"code"_s;
        // A disabled editor is still required, but it cannot take the focus, so the focus stays
        // where it was.
        QTest::newRow("disabled editor: message, no focus")
            << u"用户编号："_s << QString() << false << true << false << u"用户编号不能为空！"_s << QString();
        // With the code filled (or its editor hidden) the next pair, the empty name, speaks.
        QTest::newRow("filled: next pair") << u"用户编号："_s << u"00000123"_s << false << false << false
                                           << u"用户名称不能为空！"_s << u"hm"_s;
        QTest::newRow("hidden editor skipped") << u"用户编号："_s << QString() << true << false << false
                                               << u"用户名称不能为空！"_s << u"hm"_s;
    }

    void requiredFieldMessageAndFocus()
    {
        QFETCH(QString, caption);
        QFETCH(QString, typed);
        QFETCH(bool, codeHidden);
        QFETCH(bool, codeDisabled);
        QFETCH(bool, answer);
        QFETCH(QString, message);
        QFETCH(QString, focused);

        RequiredWindow r;
        r.window.show();
        QApplication::setActiveWindow(&r.window);
        QVERIFY(QTest::qWaitForWindowActive(&r.window));
        // The focus leaves the editors first: an editor bound to no field shows what its (missing)
        // field holds when the focus leaves it, so text set before that would be gone.
        r.plain->setFocus();
        r.codeLabel->setText(caption);
        r.code->setText(typed);
        r.code->setVisible(!codeHidden);
        r.code->setEnabled(!codeDisabled);

        test::MessageRecorder messages;
        QCOMPARE(CheckRequiredFields(1, &r.window, {u"Label1"_s, u"Label2"_s}, {u"code"_s, u"hm"_s}), answer);
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(messages.requests().first().icon, QMessageBox::Information);
        QCOMPARE(messages.requests().first().title, u"提示信息"_s);
        // bz got the focus before the check, so finding it there again shows that a disabled
        // editor drew the focus neither to itself nor to the next pair.
        const QString expectedFocus = focused.isEmpty() ? u"bz"_s : focused;
        QCOMPARE(QApplication::focusWidget()->objectName(), expectedFocus);
    }

    // Mode 1 asks whether the listed editors are filled and names the first that is not; mode 0
    // asks whether they are all empty and says nothing. Pairs that cannot be resolved are passed
    // over, not counted as failures, so several rows answer true although an editor is empty.
    void requiredFieldPairs_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("editors");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("messages");

        const QStringList labels{u"Label1"_s, u"Label2"_s};
        const QStringList editors{u"code"_s, u"hm"_s};
        QTest::newRow("all filled") << 1 << u"1"_s << u"张三"_s << labels << editors << true << QStringList();
        QTest::newRow("only the first empty is told")
            << 1 << QString() << QString() << labels << editors << false << QStringList{u"用户编号不能为空！"_s};
        // code is empty, but no caption is called LabelX, so its pair drops out and the filled hm
        // makes the answer true.
        QTest::newRow("unknown label skipped") << 1 << QString() << u"张三"_s
                                               << QStringList{u"LabelX"_s, u"Label2"_s} << editors << true
                                               << QStringList();
        QTest::newRow("blank names skipped") << 1 << QString() << u"张三"_s << QStringList{u" "_s, u"Label2"_s}
                                             << editors << true << QStringList();
        // One label makes one pair, so the empty hm is not looked at.
        QTest::newRow("pairs counted by labels") << 1 << u"1"_s << QString() << QStringList{u"Label1"_s} << editors
                                                 << true << QStringList();
        QTest::newRow("editor list shorter") << 1 << u"1"_s << QString() << labels << QStringList{u"code"_s}
                                             << true << QStringList();
        QTest::newRow("plain line edit is not a required editor")
            << 1 << u"1"_s << u"张三"_s << QStringList{u"Label4"_s} << QStringList{u"bz"_s} << true << QStringList();
        QTest::newRow("empty date box") << 1 << u"1"_s << u"张三"_s << QStringList{u"Label3"_s}
                                        << QStringList{u"czrq"_s} << false << QStringList{u"装表日期不能为空！"_s};
        QTest::newRow("mode 0: a filled editor answers false silently")
            << 0 << QString() << u"张三"_s << labels << editors << false << QStringList();
        QTest::newRow("mode 0: all empty") << 0 << QString() << QString() << labels << editors << true
                                           << QStringList();
    }

    void requiredFieldPairs()
    {
        QFETCH(int, mode);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, editors);
        QFETCH(bool, answer);
        QFETCH(QStringList, messages);

        // The window is not shown here, so isVisible() is false for its editors. The check must
        // examine them all the same, and so has to tell an editor hidden on purpose from one whose
        // window is not up.
        RequiredWindow r;
        r.codeLabel->setText(u"用户编号："_s);
        r.code->setText(code);
        r.name->setText(name);
        r.date->setDate(DbDateEdit::nullDate());
        test::MessageRecorder recorder;
        QCOMPARE(CheckRequiredFields(mode, &r.window, labels, editors), answer);
        QCOMPARE(recorder.texts(), messages);
    }

    // With lauto on, the code is trimmed and then filled with zeros on the left up to codelen
    // characters: 123 with codelen 8 gets five zeros. A longer code is not cut.
    void zeroFill_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("codelen");
        QTest::addColumn<bool>("lauto");
        QTest::addColumn<QString>("expected");

        QTest::newRow("codelen 8") << u"123"_s << 8 << true << u"00000123"_s;
        QTest::newRow("codelen 10") << u"1"_s << 10 << true << u"0000000001"_s;
        QTest::newRow("already full") << u"12345678"_s << 8 << true << u"12345678"_s;
        QTest::newRow("longer stays") << u"123456789"_s << 8 << true << u"123456789"_s;
        QTest::newRow("Lauto off") << u"123"_s << 8 << false << u"123"_s;
        // With its blanks the text is already 4 characters long, so padding before trimming would
        // add nothing. Trimmed to 12 first, it gets two zeros.
        QTest::newRow("blanks dropped") << u" 12 "_s << 4 << true << u"0012"_s;
        QTest::newRow("empty box stays empty") << u"  "_s << 8 << true << QString();
    }

    void zeroFill()
    {
        QFETCH(QString, typed);
        QFETCH(int, codelen);
        QFETCH(bool, lauto);
        QFETCH(QString, expected);
        QCOMPARE(CodeZeroPad(typed, codelen, lauto), expected);
    }

    void boxes()
    {
        test::MessageRecorder recorder;
        // The reply must be laid down before the boxes are raised; AskBox has to hand this No
        // back.
        recorder.answer(QMessageBox::No);
        ShowInfo(u"数据没找到，请重新输入条件！"_s);
        QCOMPARE(AskBox(u"继续吗？"_s, QMessageBox::Yes | QMessageBox::No), QMessageBox::No);
        QCOMPARE(recorder.requests().size(), 2);
        for (const MessageRequest &r : recorder.requests()) {
            QCOMPARE(r.title, u"提示信息"_s);
            QCOMPARE(r.icon, QMessageBox::Information);
        }
        QCOMPARE(recorder.requests().at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(recorder.requests().at(1).buttons, QMessageBox::Yes | QMessageBox::No);
    }
};

QTEST_MAIN(TestFormHelpers)
#include "test_formhelpers.moc"
