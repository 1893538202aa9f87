/*
 * Runs the workstation settings dialog and the personalisation dialog against a real System.ini
 * and a registry file, both in a temporary folder. A test first builds a Workstation, which
 * redirects the program folder and the registry store and gives the globals known values, and then
 * creates the dialog that reads them. It sets widgets, clicks a button, and compares the file, the
 * registry and the globals with what the row expects. The last tests also put up a main window to
 * see whether a chosen picture reaches it.
 */
#include "core/mainwindow/mainwindow.h"
#include "core/settings/registryvalues.h"
#include "core/settings/systemini.h"
#include "core/workstation/personaldialog.h"
#include "core/workstation/settingsdialog.h"
#include "core/workstation/workstationsettings.h"
#include "core/workstation/workstationwindows.h"
#include "platform/data/database.h"
#include "platform/ini/inifile.h"
#include "platform/text/gbk.h"
#include "support/messagerecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// A program folder of its own with the given System.ini (empty: none), a private registry store and
// the workstation globals as a fresh program has them.
struct Workstation
{
    // Members are destroyed after the destructor body has run, so the folder still exists while
    // the body resets permissions and redirects the stores.
    QTemporaryDir dir;
    // This initialiser runs before the constructor body. Taken any later, it would hold the
    // temporary folder, and the destructor would restore the wrong one.
    QString previousFolder = Database::programFolder();

    // The order matters: the folder and the registry store are redirected first, the file is
    // written next, and only then is it loaded. The globals are set last so that they replace
    // whatever loading put there.
    explicit Workstation(const QString &ini = {})
    {
        Database::setProgramFolder(dir.path());
        registry::setStorageFile(dir.filePath(u"registry.ini"_s));
        if (!ini.isEmpty()) {
            // The file object lives only in this block, so it is closed and flushed before
            // LoadSystemIni reads. The text goes out as GBK because key names such as 磁卡收费 are
            // looked up as GBK bytes.
            QFile f(iniPath());
            if (f.open(QIODevice::WriteOnly))
                f.write(toGbk(ini));
        }
        LoadSystemIni();
        // No row saves COM9 or "?", so a global that still holds one was not touched. The display
        // port starts at 3 because some rows expect it to stay unchanged.
        DisplayPortNo = 3;
        CardReaderPort = u"COM9"_s;
        CardChargingFlag = u"?"_s;
        MergedPrintFlag = u"0"_s;
    }
    ~Workstation()
    {
        // A test may have made the file read-only, and some platforms refuse to delete such a
        // file, which would leave the temporary folder behind. With no file the call simply fails,
        // and the result is ignored.
        QFile(iniPath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        registry::setStorageFile({});
        Database::setProgramFolder(previousFolder);
    }
    QString iniPath() const { return dir.filePath(u"System.ini"_s); }
    // A file that cannot be opened gives an empty array, the same as an empty file.
    QByteArray iniBytes() const
    {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A key as the file holds it; "<none>" when the key is missing.
    QString key(const QString &section, const QString &name) const
    {
        // The file is opened anew for each question, so the answer is what a save has put on disk.
        // The existence check takes GBK bytes while the reading takes the text itself.
        IniFile ini(iniPath());
        return ini.keyExists(toGbk(section), toGbk(name)) ? ini.readString(section, name) : u"<none>"_s;
    }
};

// The ticks of the settings dialog in a fixed order: 磁卡收费, 自动发卡, 偏大偏小不检查, 合单打印, 自动升级.
QString ticks(const Tsetcomfrm &w)
{
    QString s;
    // The order must stay the same as in setTicks and as the indexes passed to flag() in saving().
    // A box moved in one place only would check the wrong key.
    for (const QCheckBox *c : {w.chk_cksf, w.chk_auto, w.PDXCHK, w.prnhd, w.innet})
        s += c->isChecked() ? u'1' : u'0';
    return s;
}

void setTicks(Tsetcomfrm &w, const QString &s)
{
    // The string needs one character for each box, as at() must not go past its end. Anything but
    // '1' clears the box: "10101" ticks chk_cksf, PDXCHK and innet.
    const QList<QCheckBox *> boxes{w.chk_cksf, w.chk_auto, w.PDXCHK, w.prnhd, w.innet};
    for (int i = 0; i < boxes.size(); ++i)
        boxes[i]->setChecked(s.at(i) == u'1');
}

// A picture of one colour.
QString writePicture(const QString &path, QColor colour)
{
    // The format follows the ending of the path. The tests use PNG, which loses nothing, so the
    // colour read back can be compared exactly.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path) ? path : QString();
}

QColor centreColour(const QLabel *label)
{
    // The middle pixel stays clear of edges and frames however the picture was scaled. A label
    // without a picture gives an invalid colour, which equals no real one.
    const QImage image = label->pixmap().toImage();
    return image.isNull() ? QColor() : QColor(image.pixel(image.width() / 2, image.height() / 2));
}

} // namespace

class TestWorkstation : public QObject
{
    Q_OBJECT
private slots:
    void registered()
    {
        registerWorkstationWindows();
        QVERIFY(WindowRegistry::instance().isRegistered(u"Tsetcomfrm"_s));
        QVERIFY(WindowRegistry::instance().isRegistered(u"Tgxhfrm"_s));
    }

    // The dialog shows what System.ini holds; a switch is on exactly when its key is "1".
    void opening_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<QString>("ticks");
        // With no file the four ordinary switches are off, but innet counts as on when its key is
        // missing, hence the final 1.
        QTest::newRow("no file") << QString() << QString() << QString() << QString() << u"00001"_s;
        QTest::newRow("everything set")
            << u"[port]\nck_port=COM3\nlcd_port=COM2\nfbdm=F2012\n磁卡收费=1\n自动发卡=1\ninnet=0\nprnhd=1\n"
               u"[CBset]\nPDXCHK=1\n"_s
            << u"COM3"_s << u"COM2"_s << u"F2012"_s << u"11110"_s;
        // "Y", "2" and "yes" all leave their boxes clear, since only "1" counts. The last tick is
        // on because the row has no innet key.
        QTest::newRow("not exactly 1") << u"[port]\nck_port=COM7\n磁卡收费=Y\n自动发卡=2\nprnhd=yes\n[CBset]\nPDXCHK=0\n"_s
                                       << u"COM7"_s << QString() << QString() << u"00001"_s;
    }
    void opening()
    {
        QFETCH(QString, ini);
        QFETCH(QString, card);
        QFETCH(QString, display);
        QFETCH(QString, invoice);
        QFETCH(QString, ticks);
        Workstation ws(ini);
        std::unique_ptr<Tsetcomfrm> w(CreateForm<Tsetcomfrm>());
        QCOMPARE(w->ck_port->currentText(), card);
        QCOMPARE(w->lcd_port->currentText(), display);
        QCOMPARE(w->fbdm->text(), invoice);
        // The fetched variable hides the helper of the same name, so the helper is called through
        // the global scope.
        QCOMPARE(::ticks(*w), ticks);
        // The box is hidden but still holds a state that is saved. isHidden() is used because the
        // dialog is not shown here, so isVisible() would be false for every box.
        QVERIFY(w->innet->isHidden());
        // The card-charging switch is read again from the file.
        QCOMPARE(CardChargingFlag, ws.key(u"port"_s, u"磁卡收费"_s) == u"<none>"_s ? QString()
                                                                                : ws.key(u"port"_s, u"磁卡收费"_s));
    }

    // 确认 writes every key and brings the ports and the card-charging switch into force at once.
    void saving_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<QString>("ticks");
        QTest::addColumn<QString>("cardStored");
        QTest::addColumn<QString>("displayStored");
        QTest::addColumn<int>("displayPortNo"); // it was 3
        QTest::newRow("display on COM2") << u"COM4"_s << u"COM2"_s << u"F1"_s << u"10101"_s
                                         << u"COM4"_s << u"COM2"_s << 2;
        // The blanks typed around the card port and the invoice text are cut before writing. COM1
        // changes the display port number from 3 to 1.
        QTest::newRow("blanks around the card port") << u"  COM3 "_s << u"COM1"_s << u" 发票A "_s << u"01010"_s
                                                     << u"COM3"_s << u"COM1"_s << 1;
        // COM5 is written to the file, but the port number in force keeps its old value 3.
        QTest::newRow("display on COM5") << u"COM1"_s << u"COM5"_s << QString() << u"11111"_s
                                         << u"COM1"_s << u"COM5"_s << 3;
        // The comparison with the port names minds the case: "com2" is stored as typed and does
        // not become port 2.
        QTest::newRow("display in lower case") << u"com1"_s << u"com2"_s << QString() << u"00000"_s
                                               << u"com1"_s << u"com2"_s << 3;
    }
    void saving()
    {
        QFETCH(QString, card);
        QFETCH(QString, display);
        QFETCH(QString, invoice);
        QFETCH(QString, ticks);
        QFETCH(QString, cardStored);
        QFETCH(QString, displayStored);
        QFETCH(int, displayPortNo);
        // The opening remark and AppName belong to no widget of the dialog. They are there to show
        // that saving changes single keys and does not rewrite the file.
        Workstation ws(u"; the office's settings\n[port]\nAppName=A1\nprnhd=0\n"_s);
        test::MessageRecorder messages;
        QPointer<Tsetcomfrm> w = CreateForm<Tsetcomfrm>();
        w->show();
        w->ck_port->setCurrentText(card);
        w->lcd_port->setCurrentText(display);
        w->fbdm->setText(invoice);
        setTicks(*w, ticks);
        w->cmd_run->click();
        QVERIFY(messages.texts().isEmpty());
        // The result has to be read before the event loop runs again, because the closed dialog
        // deletes itself there. The QPointer turns null at that moment, which the next line waits
        // for.
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QTRY_VERIFY(!w);
        // Turns a place in the tick string into the stored text: with "01010", flag(1) is "1" and
        // flag(2) is "0".
        const auto flag = [&ticks](int i) { return ticks.at(i) == u'1' ? u"1"_s : u"0"_s; };
        QCOMPARE(ws.key(u"port"_s, u"ck_port"_s), cardStored);
        QCOMPARE(ws.key(u"port"_s, u"lcd_port"_s), displayStored);
        QCOMPARE(ws.key(u"port"_s, u"fbdm"_s), invoice.trimmed());
        QCOMPARE(ws.key(u"port"_s, u"磁卡收费"_s), flag(0));
        QCOMPARE(ws.key(u"port"_s, u"自动发卡"_s), flag(1));
        QCOMPARE(ws.key(u"CBset"_s, u"PDXCHK"_s), flag(2));
        QCOMPARE(ws.key(u"port"_s, u"prnhd"_s), flag(3));
        QCOMPARE(ws.key(u"port"_s, u"innet"_s), flag(4));
        // What was there before stays.
        QCOMPARE(ws.key(u"port"_s, u"AppName"_s), u"A1"_s);
        QVERIFY(ws.iniBytes().startsWith("; the office's settings"));
        QCOMPARE(CardReaderPort, cardStored);
        QCOMPARE(DisplayPortNo, displayPortNo);
        QCOMPARE(CardChargingFlag, flag(0));
        // Combined printing is read at the next start.
        QCOMPARE(MergedPrintFlag, u"0"_s);
        // Loading again stands for the next program start. Until then the merged-print flag keeps
        // "0", even in rows where prnhd was ticked and written as "1".
        LoadSystemIni();
        QCOMPARE(MergedPrintFlag, flag(3));
    }

    // A missing innet key reads as ticked and is written back as "1".
    void missingAutoUpdateKeptOn()
    {
        Workstation ws(u"[port]\nck_port=COM3\n"_s);
        QPointer<Tsetcomfrm> w = CreateForm<Tsetcomfrm>();
        QVERIFY(w->innet->isChecked());
        // Saving without touching a box still writes every switch, so a missing prnhd becomes an
        // explicit "0" while innet becomes "1".
        w->cmd_run->click();
        QCOMPARE(ws.key(u"port"_s, u"innet"_s), u"1"_s);
        QCOMPARE(ws.key(u"port"_s, u"prnhd"_s), u"0"_s);
        // The test does not wait for the dialog to delete itself. If it has already gone, the
        // QPointer gives null and the delete does nothing.
        delete w.data();
    }

    // 返回 after changing boxes writes nothing and changes no global; so does a file that cannot be
    // written, which is reported while the dialog stays for another try.
    void nothingWritten_data()
    {
        QTest::addColumn<bool>("readOnlyFile");
        QTest::newRow("返回") << false;
        QTest::newRow("file cannot be written") << true;
    }
    void nothingWritten()
    {
        QFETCH(bool, readOnlyFile);
        Workstation ws(u"[port]\nck_port=COM3\nlcd_port=COM1\n磁卡收费=0\n"_s);
        // The file can be locked only after the Workstation has written it. The destructor gives
        // the write permission back.
        if (readOnlyFile)
            QVERIFY(QFile(ws.iniPath()).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray before = ws.iniBytes();
        test::MessageRecorder messages;
        QPointer<Tsetcomfrm> w = CreateForm<Tsetcomfrm>();
        w->show();
        // Opening the dialog has just read the flag from the file as "0". It is set back to "?" so
        // that the check further down shows whether the button changed it.
        CardChargingFlag = u"?"_s;
        // All three edits differ from both the file and the globals, so anything that slipped
        // through would show: COM2, for one, would turn the port number 3 into 2.
        w->lcd_port->setCurrentText(u"COM2"_s);
        w->ck_port->setCurrentText(u"COM4"_s);
        w->chk_cksf->setChecked(true);
        (readOnlyFile ? w->cmd_run : w->cmd_exit)->click();
        QCOMPARE(ws.iniBytes(), before);
        QCOMPARE(DisplayPortNo, 3);
        QCOMPARE(CardReaderPort, u"COM9"_s);
        QCOMPARE(CardChargingFlag, u"?"_s);
        if (readOnlyFile) {
            // Exactly one message is expected, and it names the file. The dialog stays open, so it
            // has to be deleted by hand.
            QCOMPARE(messages.texts().size(), 1);
            QVERIFY(messages.last().contains(u"System.ini"_s));
            QVERIFY(w->isVisible());
            delete w.data();
        } else {
            QVERIFY(messages.texts().isEmpty());
            QTRY_VERIFY(!w);
        }
    }

    void settingsScreenshot()
    {
        Workstation ws(u"[port]\nck_port=COM3\nlcd_port=COM1\nfbdm=F2012\nprnhd=1\n"_s);
        std::unique_ptr<Tsetcomfrm> w(CreateForm<Tsetcomfrm>());
        // The unique_ptr owns the dialog. If closing deleted it as well, it would be destroyed
        // twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QVERIFY(w->grab().save(QDir::temp().filePath(u"tapbill-Tsetcomfrm.png"_s)));
    }

    // The personal values shown: an input method no longer installed still shows; the picture on
    // file is shown; the built-in flag ticks the box exactly when "True".
    void personalisationOpening_data()
    {
        QTest::addColumn<QString>("ime");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("picture in use") << u"搜狗拼音输入法"_s << u"False"_s << false;
        QTest::newRow("built-in picture") << QString() << u"True"_s << true;
        QTest::newRow("never set") << QString() << QString() << false;
    }
    void personalisationOpening()
    {
        QFETCH(QString, ime);
        QFETCH(QString, flag);
        QFETCH(bool, ticked);
        Workstation ws;
        const QString picture = writePicture(ws.dir.filePath(u"bg.png"_s), QColor(0x12, 0x34, 0x56));
        QVERIFY(registry::writeString(registry::PersonalKey, registry::ImeNameValue, ime));
        QVERIFY(registry::writeString(registry::PersonalKey, registry::MainFile, picture));
        // The "never set" row leaves the value out altogether instead of storing an empty text, so
        // the dialog has to cope with a missing value.
        if (!flag.isEmpty())
            QVERIFY(registry::writeString(registry::PersonalKey, registry::MainFileFlag, flag));
        std::unique_ptr<Tgxhfrm> w(CreateForm<Tgxhfrm>());
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(w->windowTitle(), u"系统个性化设置"_s);
        QCOMPARE(w->ComboBox1->currentText(), ime);
        QCOMPARE(w->mainfile->text(), picture);
        // The label is not meant to be seen: it carries the path of the picture, while Image1
        // shows the picture itself.
        QVERIFY(w->mainfile->isHidden());
        QCOMPARE(centreColour(w->Image1), QColor(0x12, 0x34, 0x56));
        QCOMPARE(w->CheckBox2->isChecked(), ticked);
        // Two rows have no input method, so the picture of the later one replaces the earlier one
        // on disk.
        if (ime.isEmpty()) {
            w->show();
            QVERIFY(w->grab().save(QDir::temp().filePath(u"tapbill-Tgxhfrm.png"_s)));
        }
    }

    // 确认 writes the three values; a chosen picture shows in the main window at once unless the
    // built-in one is kept. 退出 writes nothing.
    void personalisationSaving_data()
    {
        QTest::addColumn<bool>("keepBuiltIn");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("picture chosen") << false << true;
        QTest::newRow("built-in kept") << true << true;
        QTest::newRow("退出") << false << false;
    }
    void personalisationSaving()
    {
        QFETCH(bool, keepBuiltIn);
        QFETCH(bool, confirm);
        Workstation ws;
        const QColor colour(0xC0, 0x20, 0x40);
        const QString picture = writePicture(ws.dir.filePath(u"my picture.png"_s), colour);
        QVERIFY(registry::writeString(registry::PersonalKey, registry::ImeNameValue, u"旧输入法"_s));
        // Declared after the Workstation, so the window is destroyed first, while the folder and
        // the registry store still point to the temporary folder.
        Tmainform main;
        main.setAskBeforeExit(false);
        setMainform(&main);
        main.show();
        const QColor before = centreColour(main.Image1);
        // If the main window already showed this colour, the final comparison would prove nothing.
        QVERIFY(before != colour);
        const auto previous = Tgxhfrm::setPictureChooser([&picture](QWidget *, const QString &) { return picture; });
        test::MessageRecorder messages;
        QPointer<Tgxhfrm> w = CreateForm<Tgxhfrm>();
        w->show();
        // The click runs the chooser and changes only the dialog: its path and preview follow at
        // once, before either button is pressed.
        QTest::mouseClick(w->Image1, Qt::LeftButton);
        QCOMPARE(w->mainfile->text(), picture);
        QCOMPARE(centreColour(w->Image1), colour);
        w->CheckBox2->setChecked(keepBuiltIn);
        (confirm ? w->Button1 : w->Button2)->click();
        QTRY_VERIFY(!w);
        Tgxhfrm::setPictureChooser(previous);
        QVERIFY(messages.texts().isEmpty());
        const PersonalSettings s = ReadPersonalSettings();
        QCOMPARE(s.mainFile, confirm ? picture : QString());
        QCOMPARE(s.keepBuiltIn, confirm && keepBuiltIn);
        // Confirming writes the flag even when the box is clear, so the value is never empty then.
        // After 退出 it must still be missing.
        QCOMPARE(registry::readString(registry::PersonalKey, registry::MainFileFlag).isEmpty(), !confirm);
        QCOMPARE(s.imeName, u"旧输入法"_s);
        // Only the row that confirms without keeping the built-in picture may change the main
        // window. In the other two it must not show the chosen colour.
        QCOMPARE(centreColour(main.Image1) == colour, confirm && !keepBuiltIn);
        // The global pointer refers to a local object, so it is cleared before that object goes.
        setMainform(nullptr);
    }
};

QTEST_MAIN(TestWorkstation)
#include "test_workstation.moc"
