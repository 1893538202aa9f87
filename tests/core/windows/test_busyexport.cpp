/*
 * Exports a generated list to PDF through ExportPdfWithBusyWindow() and checks a finished run and
 * a cancelled one. The call returns only with the outcome but keeps handling events, so timers
 * started before it play the operator: one counts ticks, another finds the busy window, reads its
 * page count and presses cancel. setUpList() sets the length of the job by its number of rows.
 */
#include "core/windows/busyexport.h"
#include "core/windows/waitform.h"
#include "platform/report/report.h"

#include "support/messagerecorder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// Skips a Twaitform that is hidden or cannot be cancelled, and returns null while none is up, so
// callers can poll it.
Twaitform *shownBusyWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *busy = qobject_cast<Twaitform *>(w);
        if (busy && busy->isVisible() && busy->isCancellable())
            return busy;
    }
    return nullptr;
}

// A list of `rows` lines, fifty to a page.
void setUpList(Report &report, int rows)
{
    ReportTemplate t;
    t.title = u"欠费明细表"_s;
    t.page.setSize(u"A4"_s);
    ReportBand detail{ReportBandKind::Detail, 5, {}, false, {}};
    ReportItem line;
    line.rect = QRectF(0, 0, 180, 5);
    line.text = u"[code] [hm]"_s;
    detail.items.append(line);
    t.bands = {detail};
    report.setTemplate(t);
    auto table = std::make_shared<MemoryReportTable>(QStringList{u"code"_s, u"hm"_s});
    // Pads the number to eight digits, so the first row's code is 00000001.
    for (int i = 0; i < rows; ++i)
        table->addRow({u"%1"_s.arg(i + 1, 8, 10, QChar(u'0')), u"张三"_s});
    report.setTable(table);
}

} // namespace

class TestBusyExport : public QObject
{
    Q_OBJECT
private slots:
    // The pages are written while the busy window shows how many are done; the program keeps answering.
    void writesBehindTheBusyWindow()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"欠费.pdf"_s);
        QWidget window;
        window.show();
        Report report;
        // 3000 rows at fifty to a page make 60 pages.
        setUpList(report, 3000);
        test::MessageRecorder messages;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(10);
        QString error;
        QCOMPARE(ExportPdfWithBusyWindow(report, path, &window, &error), ReportPdfExport::Outcome::Written);
        QVERIFY(error.isEmpty());
        QVERIFY(QFile::exists(path));
        // The ticker can only fire if events are handled during the export.
        QVERIFY(ticks > 0);
        QVERIFY(!shownBusyWindow());
        QVERIFY(messages.requests().isEmpty());
    }

    // 取消 stops the export: no file, the busy window gone, nothing shown.
    void cancelFromTheBusyWindow()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"欠费.pdf"_s);
        QWidget window;
        window.show();
        Report report;
        // 1200 pages, enough for the export to be still running when the cancel comes.
        setUpList(report, 60000);
        test::MessageRecorder messages;
        QString progress;
        bool modal = false;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            Twaitform *busy = shownBusyWindow();
            if (!busy)
                return;
            const QString text = busy->findChild<QLabel *>(u"progress"_s)->text();
            if (!text.contains(u"页"_s))
                return; // until a page count shows
            // Stopped before the click, so the handler cannot run again and press a button that is
            // going away.
            answer.stop();
            progress = text;
            modal = busy->windowModality() != Qt::NonModal;
            busy->findChild<QPushButton *>(u"cancel"_s)->click();
        });
        answer.start(20);
        QCOMPARE(ExportPdfWithBusyWindow(report, path, &window), ReportPdfExport::Outcome::Cancelled);
        QVERIFY2(progress.startsWith(u"已输出 "_s), qPrintable(progress));
        QVERIFY(modal);
        QVERIFY(!QFile::exists(path));
        // The whole folder is checked, so a partial file under another name would be found too.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
        QVERIFY(!shownBusyWindow());
        QVERIFY(messages.requests().isEmpty());
    }
};

QTEST_MAIN(TestBusyExport)
#include "test_busyexport.moc"
