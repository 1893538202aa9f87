/*
 * Drives the folder dialog without running it modally: one test steers it to a freshly made folder
 * and accepts, the other picks a drive that does not exist. Checks on a folder that may settle
 * later use the QTRY macros, which keep the event loop running until the value arrives or the time
 * is up.
 */
#include "core/gridtools/dirpath.h"

#include "support/messagerecorder.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace tapbill;
using namespace Qt::StringLiterals;

class TestDirPath : public QObject
{
    Q_OBJECT
private slots:
    void choosesAFolder()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(u"银行/回盘"_s)));
        TFrmDirPath d;
        QCOMPARE(d.windowTitle(), u"文件路径"_s);
        QCOMPARE(d.BitBtn1->text(), u"确定"_s);
        QCOMPARE(d.BitBtn2->text(), u"取消"_s);
        QVERIFY(d.DriveComboBox1->count() >= 1);
        QCOMPARE(d.DriveComboBox1->itemText(0), QDir::homePath());
        QTRY_VERIFY(!d.directory().isEmpty());
        d.setDirectory(dir.filePath(u"银行/回盘"_s));
        QTRY_COMPARE(d.directory(), dir.filePath(u"银行/回盘"_s));
        d.show();
        d.BitBtn1->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void unusableDriveIsReported()
    {
        test::MessageRecorder messages;
        TFrmDirPath d;
        const QString before = d.directory();
        d.DriveComboBox1->addItem(u"/no/such/drive"_s);
        // Selecting by code and calling the handler must together give exactly one message.
        d.DriveComboBox1->setCurrentIndex(d.DriveComboBox1->count() - 1);
        d.DriveComboBox1Change();
        QCOMPARE(messages.requests().size(), 1);
        QCOMPARE(messages.requests().first().title, u"错误"_s);
        QCOMPARE(messages.requests().first().text, u"驱动器错误！"_s);
        QCOMPARE(messages.requests().first().icon, QMessageBox::Warning);
        QCOMPARE(d.DriveComboBox1->currentText(), u"/no/such/drive"_s); // the list keeps the choice
        // The folder stays the old one, although the list now shows the unusable drive.
        QCOMPARE(d.directory(), before);
    }
};

QTEST_MAIN(TestDirPath)
#include "test_dirpath.moc"
