/*
 * Drives the report designer and the preview dialog through their real widgets and checks the
 * result both in memory and in the saved template file. Each designer test starts from a Fixture,
 * which writes a small template to a temporary folder, opens a designer on it and can load the
 * file again after a save. Controls are looked up by object name, so renaming one breaks the tests
 * that use it. Questions the program asks are answered by a MessageRecorder or ModalAnswer, which
 * has to exist before the action that raises them.
 */
#include "platform/report/report.h"
#include "platform/report/reportcanvas.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportpreview.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// Indexes into the bands of sampleTemplate(), so they must match the order in which it lists them.
// Adding a band in front shifts the detail band away from kDetail until that band is deleted
// again.
constexpr int kTitle = 0;
constexpr int kDetail = 1;

// One title band 15 mm high and one detail band 8 mm high, each with a single text item. Item
// rectangles are relative to their own band; the expected positions in the tests are computed from
// these numbers.
ReportTemplate sampleTemplate()
{
    ReportTemplate t;
    t.title = u"收费单"_s;
    t.page.setSize(u"A5"_s);
    ReportBand title;
    title.kind = ReportBandKind::Title;
    title.height = 15;
    ReportItem heading;
    heading.rect = QRectF(5, 2, 50, 8);
    heading.text = u"[标题]"_s;
    title.items.append(heading);
    ReportBand detail;
    detail.kind = ReportBandKind::Detail;
    detail.height = 8;
    ReportItem code;
    code.rect = QRectF(0, 0, 30, 8);
    code.text = u"[code]"_s;
    detail.items.append(code);
    t.bands = {title, detail};
    return t;
}

// Owns the temporary folder, which is removed with it. Tests declare it before the designer, so
// the designer is destroyed first while its file still exists.
struct Fixture
{
    QTemporaryDir dir;
    QString path;
    Fixture()
    {
        path = dir.filePath(u"sfd.apt"_s);
        sampleTemplate().save(path);
    }
    // Reads the file from disk each time, so a comparison with it proves what was written and not
    // what the designer holds in memory.
    ReportTemplate reload() const
    {
        auto t = ReportTemplate::load(path);
        return t ? *t : ReportTemplate();
    }
    // Loads the template without checking the result, so the file must exist and be readable. The
    // variable and the two-column table supply the names that the field list is expected to offer.
    std::unique_ptr<ReportDesigner> designer() const
    {
        ReportVariables vars;
        vars.setText(u"标题"_s, u"水费收费单"_s);
        auto table = std::make_shared<MemoryReportTable>(QStringList{u"code"_s, u"hm"_s});
        table->addRow({u"00000001"_s, u"王建国"_s});
        auto d = std::make_unique<ReportDesigner>(*ReportTemplate::load(path), path, vars, table);
        d->show();
        return d;
    }
};

// Ends the whole test run when the control is missing, so callers can use the pointer without a
// check and a misspelt name is reported by that name.
template<typename T>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// Compares position and size each on its own against an absolute tolerance in millimetres. A
// failed check returns only from this helper: the calling test is marked as failed but carries on
// with its next line.
void compareRect(const QRectF &actual, const QRectF &expected, double tolerance = 0.001)
{
    QVERIFY2(qAbs(actual.x() - expected.x()) <= tolerance && qAbs(actual.y() - expected.y()) <= tolerance
                 && qAbs(actual.width() - expected.width()) <= tolerance
                 && qAbs(actual.height() - expected.height()) <= tolerance,
             qPrintable(u"(%1, %2, %3, %4) expected (%5, %6, %7, %8)"_s.arg(actual.x()).arg(actual.y())
                            .arg(actual.width()).arg(actual.height()).arg(expected.x()).arg(expected.y())
                            .arg(expected.width()).arg(expected.height())));
}

} // namespace

class TestReportDesigner : public QObject
{
    Q_OBJECT
private slots:
    // Arrow keys move the selected item by 1 mm (Ctrl: 0.1 mm); with Shift they change its size. What
    // was moved is what the saved file holds.
    void keysMoveAndResizeWhatIsSaved_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QList<int>>("modifiers");
        QTest::addColumn<QRectF>("rect");
        const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
        // The item starts at (5, 2) with a size of 50 by 8, so three steps right and one down give
        // x = 5 + 3 = 8 and y = 2 + 1 = 3.
        QTest::newRow("three right, one down") << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down}
                                               << QList<int>{none, none, none, none} << QRectF(8, 3, 50, 8);
        // One fine step left gives 5 - 0.1 = 4.9 and two up give 2 - 0.2 = 1.8.
        QTest::newRow("fine steps") << QList<int>{Qt::Key_Left, Qt::Key_Up, Qt::Key_Up}
                                    << QList<int>{ctrl, ctrl, ctrl} << QRectF(4.9, 1.8, 50, 8);
        // The width becomes 50 + 1 + 1 - 0.1 = 51.9 and the height 8 - 1 = 7, while the position
        // stays. The last key holds Shift and Ctrl together, so the fine step applies to resizing
        // as well.
        QTest::newRow("resize") << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left}
                                << QList<int>{shift, shift, shift, shift | ctrl} << QRectF(5, 2, 51.9, 7);
        // Twelve steps would take the height from 8 to -4, but it must stop at 1.
        QTest::newRow("never smaller than 1 mm") << QList<int>(12, Qt::Key_Up) << QList<int>(12, shift)
                                                 << QRectF(5, 2, 50, 1);
    }
    void keysMoveAndResizeWhatIsSaved()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, modifiers);
        QFETCH(QRectF, rect);
        Fixture f;
        auto d = f.designer();
        d->selectItem(kTitle, 0);
        auto *view = child<QGraphicsView>(d.get(), "designView");
        for (int i = 0; i < keys.size(); ++i)
            QTest::keyClick(view, Qt::Key(keys[i]), Qt::KeyboardModifiers(modifiers[i]));
        QVERIFY(d->isModified());
        compareRect(d->reportTemplate().bands[kTitle].items[0].rect, rect);
        // The property panel has to follow the keyboard, not only the template.
        QCOMPARE(child<QDoubleSpinBox>(d.get(), "itemX")->value(), rect.x());
        QTest::mouseClick(child<QAbstractButton>(d.get(), "cmd_save"), Qt::LeftButton);
        // Saving clears the modified state, while wasSaved() remembers that the file was written
        // during this session.
        QVERIFY(!d->isModified());
        QVERIFY(d->wasSaved());
        compareRect(f.reload().bands[kTitle].items[0].rect, rect);
    }

    // Dragging with the mouse moves the item; dropped over another band, the item belongs to that band.
    void mouseDragMovesItems_data()
    {
        QTest::addColumn<double>("dxMm");
        QTest::addColumn<double>("dyMm");
        QTest::addColumn<int>("band");
        QTest::addColumn<QPointF>("topLeft");
        // Only x changes, 5 + 10 = 15; the item stays in the title band at its old height.
        QTest::newRow("within the title") << 10.0 << 0.0 << kTitle << QPointF(15, 2);
        // The x position becomes 5 + 20 = 25. The y position is counted anew from the top of the
        // receiving band, so it is not 2 + 18.
        QTest::newRow("into the detail band") << 20.0 << 18.0 << kDetail << QPointF(25, 0);
    }
    void mouseDragMovesItems()
    {
        QFETCH(double, dxMm);
        QFETCH(double, dyMm);
        QFETCH(int, band);
        QFETCH(QPointF, topLeft);
        Fixture f;
        auto d = f.designer();
        d->selectItem(kTitle, 0);
        // The view must be laid out before scene points are mapped to pixels, or the press could
        // miss the item.
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        auto *view = child<QGraphicsView>(d.get(), "designView");
        // The item begins 5 mm right of the margin and 2 mm below the band's top; the extra 10 and
        // 4 put the pointer well within its 50 by 8 mm.
        const QPointF start(d->marginLeft() + 5 + 10, d->bandTop(kTitle) + 2 + 4); // inside the item
        const QPoint from = view->mapFromScene(start);
        const QPoint to = view->mapFromScene(start + QPointF(dxMm, dyMm));
        // A graphics view takes mouse input through its viewport, so the events go there and not
        // to the view itself. The stop halfway makes it a drag with several moves.
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view->viewport(), (from + to) / 2);
        QTest::mouseMove(view->viewport(), to);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
        QCoreApplication::processEvents();
        // The title band had one item, so it is empty once that item has moved to the detail band.
        QCOMPARE(d->reportTemplate().bands[kTitle].items.size(), band == kTitle ? 1 : 0);
        QCOMPARE(d->selectedBand(), band);
        const ReportItem &moved = d->reportTemplate().bands[band].items.last();
        // A screen pixel is about a quarter of a millimetre here.
        compareRect(moved.rect, QRectF(topLeft, QSizeF(50, 8)), 0.35);
        QCOMPARE(moved.text, u"[标题]"_s);
        QVERIFY(d->save());
        // The default tolerance of 0.001 applies here: saving may not shift the item, however
        // roughly the mouse placed it.
        compareRect(f.reload().bands[band].items.last().rect, moved.rect);
    }

    void propertiesEditTheItem()
    {
        Fixture f;
        auto d = f.designer();
        d->selectItem(kDetail, 0);
        child<QPlainTextEdit>(d.get(), "itemText")->setPlainText(u"金额：[sfje]"_s);
        auto *format = child<QLineEdit>(d.get(), "itemFormat");
        // The format is typed key by key into the focused field, which tests the path of a real
        // edit, unlike the setters used for the other controls.
        format->setFocus();
        QTest::keyClicks(format, u"#,##0.00"_s);
        child<QComboBox>(d.get(), "itemFontFamily")->setCurrentText(u"黑体"_s);
        child<QDoubleSpinBox>(d.get(), "itemFontSize")->setValue(14);
        child<QCheckBox>(d.get(), "itemBold")->setChecked(true);
        // The third entry of the alignment list has to arrive in the file as right alignment, so
        // reordering the list breaks this test.
        child<QComboBox>(d.get(), "itemAlign")->setCurrentIndex(2);
        child<QCheckBox>(d.get(), "frameBottom")->setChecked(true);
        child<QDoubleSpinBox>(d.get(), "itemWidth")->setValue(42.5);
        QVERIFY(d->save());
        const ReportItem item = f.reload().bands[kDetail].items[0];
        QCOMPARE(item.text, u"金额：[sfje]"_s);
        QCOMPARE(item.format, u"#,##0.00"_s);
        // The sample item sets no font, so this shows that editing font properties gives it one.
        // It also guards the dereferences that follow.
        QVERIFY(item.font);
        QCOMPARE(item.font->family, u"黑体"_s);
        QCOMPARE(item.font->size, 14.0);
        QVERIFY(item.font->bold);
        QVERIFY(item.alignment & Qt::AlignRight);
        QCOMPARE(item.frame, int(FrameBottom));
        QCOMPARE(item.rect.width(), 42.5);
    }

    void fieldsAndVariablesAreOffered()
    {
        Fixture f;
        auto d = f.designer();
        d->selectItem(kDetail, 0);
        auto *fields = child<QComboBox>(d.get(), "fieldList");
        QVERIFY(fields->findText(u"标题"_s) >= 0);
        // The list shows table fields with the table name in front, but the inserted placeholder
        // carries the bare field name: 数据表.hm becomes [hm].
        const int hm = fields->findText(u"数据表.hm"_s);
        QVERIFY(hm >= 0);
        fields->setCurrentIndex(hm);
        auto *text = child<QPlainTextEdit>(d.get(), "itemText");
        // The placeholder goes in at the cursor, so it is moved behind [code] to make the expected
        // text certain.
        text->moveCursor(QTextCursor::End);
        QTest::mouseClick(child<QAbstractButton>(d.get(), "cmd_insertField"), Qt::LeftButton);
        QCOMPARE(d->reportTemplate().bands[kDetail].items[0].text, u"[code][hm]"_s);
    }

    void addAndDelete()
    {
        test::MessageRecorder messages;
        Fixture f;
        auto d = f.designer();
        d->selectBand(kDetail);
        QTest::mouseClick(child<QAbstractButton>(d.get(), "cmd_addText"), Qt::LeftButton);
        QTest::mouseClick(child<QAbstractButton>(d.get(), "cmd_addLine"), Qt::LeftButton);
        QCOMPARE(d->reportTemplate().bands[kDetail].items.size(), 3);
        QCOMPARE(d->reportTemplate().bands[kDetail].items[2].kind, ReportItemKind::Line);
        // A newly added item becomes the selected one. The Delete key below therefore removes the
        // line, leaving the original item and the new text.
        QCOMPARE(d->selectedItem(), 2);
        QTest::keyClick(child<QGraphicsView>(d.get(), "designView"), Qt::Key_Delete);
        QCOMPARE(d->reportTemplate().bands[kDetail].items.size(), 2);
        d->addBand(ReportBandKind::Summary);
        QCOMPARE(d->reportTemplate().bands.last().kind, ReportBandKind::Summary);
        // The group header lands at index 1, between title and detail, although it is added after
        // the summary. The detail band is at index 2 from here until the header is deleted.
        d->addBand(ReportBandKind::GroupHeader);
        QCOMPARE(d->reportTemplate().bands[1].kind, ReportBandKind::GroupHeader);
        // Deleting a band asks first.
        messages.answer(QMessageBox::No);
        d->selectBand(1);
        QTest::mouseClick(child<QAbstractButton>(d.get(), "cmd_delete"), Qt::LeftButton);
        QCOMPARE(d->reportTemplate().bands.size(), 4);
        // The No applied to the first question only, and all 4 bands stayed. The same click now
        // removes the group header and leaves 3.
        d->selectBand(1);
        QTest::mouseClick(child<QAbstractButton>(d.get(), "cmd_delete"), Qt::LeftButton);
        QCOMPARE(d->reportTemplate().bands.size(), 3);
        // Two questions for two band deletions: removing the line item with the Delete key asked
        // nothing.
        QCOMPARE(messages.requests().size(), 2);
        QVERIFY(d->save());
        const ReportTemplate saved = f.reload();
        QCOMPARE(saved.bands.size(), 3);
        // With the group header gone, kDetail points at the detail band again.
        QCOMPARE(saved.bands[kDetail].items.size(), 2);
        QCOMPARE(saved.bands[kDetail].items[1].text, u"文本"_s);
    }

    // A picture is embedded in the template, so the file travels alone; the page follows the panel.
    void picturesAndPageSettings()
    {
        Fixture f;
        QImage logo(80, 40, QImage::Format_RGB32);
        logo.fill(Qt::red);
        const QString png = f.dir.filePath(u"logo.png"_s);
        QVERIFY(logo.save(png));
        auto d = f.designer();
        d->selectBand(kTitle);
        // A picture that cannot be loaded is refused and must not leave an item behind; the image
        // count further down would show it.
        QVERIFY(!d->addPicture(f.dir.filePath(u"missing.png"_s)));
        QVERIFY(d->addPicture(png));
        QCOMPARE(d->selectedBand(), kTitle);
        d->clearSelection();
        auto *size = child<QComboBox>(d.get(), "pageSize");
        // The entry is found by its data and not by its caption, so the caption can change freely.
        size->setCurrentIndex(size->findData(u"custom"_s));
        child<QDoubleSpinBox>(d.get(), "pageWidth")->setValue(241);
        child<QDoubleSpinBox>(d.get(), "pageHeight")->setValue(93);
        child<QDoubleSpinBox>(d.get(), "marginLeft")->setValue(0);
        QVERIFY(d->save());
        // With the source picture deleted, the image rendered below can only come from the
        // template file.
        QFile::remove(png);

        Report report;
        QVERIFY(report.loadTemplate(f.path));
        QCOMPARE(report.reportTemplate().page.paperSize(), QSizeF(241, 93));
        RecordingCanvas canvas;
        QVERIFY(report.render(canvas));
        QCOMPARE(canvas.pageSize(1), QSizeF(241, 93));
        const auto images = std::count_if(canvas.elements().begin(), canvas.elements().end(),
                                          [](const auto &e) { return e.kind == RecordingCanvas::Element::Image; });
        QCOMPARE(images, 1);
        // The picture of 80 by 40 pixels is placed at (2, 1) in the title band with a size of 40
        // by 20 mm, which keeps its 2:1 shape. On the page the margins are added: x = 0 + 2 and y
        // = 10 + 1.
        for (const auto &e : canvas.elements()) {
            if (e.kind == RecordingCanvas::Element::Image)
                compareRect(e.rect, QRectF(0 + 2, 10 + 1, 40, 20)); // no left margin now; top margin 10
        }
        QVERIFY(!report.renderPageImage(0, 50).isNull());
    }

    // Closing with changes asks whether to save: Yes saves, No drops the changes, Cancel stays.
    void closingWithChanges_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<double>("savedX");
        // The item starts at x = 5 and is moved by 1 before closing, so the file holds 6 only if
        // the change was saved.
        QTest::newRow("yes") << int(QMessageBox::Yes) << true << 6.0;
        QTest::newRow("no") << int(QMessageBox::No) << true << 5.0;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << 5.0;
    }
    void closingWithChanges()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(double, savedX);
        test::MessageRecorder messages;
        // The answer is set in advance because the question comes up while the click on the close
        // button is still being handled.
        messages.answer(QMessageBox::StandardButton(answer));
        Fixture f;
        auto d = f.designer();
        d->selectItem(kTitle, 0);
        d->moveSelected(1, 0);
        QTest::mouseClick(child<QAbstractButton>(d.get(), "cmd_close"), Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{u"报表格式已修改，是否保存？"_s});
        QCOMPARE(d->isVisible(), !closed);
        QCOMPARE(f.reload().bands[kTitle].items[0].rect.x(), savedX);
    }

    // Report::design() works on the loaded template and takes over what the operator saved.
    void designFromAReport()
    {
        Fixture f;
        Report report;
        QVERIFY(report.loadTemplate(f.path));
        report.variables().setText(u"标题"_s, u"水费收费单"_s);
        bool seen = false;
        // design() blocks until the designer is closed, so the operator's part is prepared here
        // and runs while the dialog is open. It must close the designer itself, or design() would
        // not return.
        test::ModalAnswer<ReportDesigner> designer([&](ReportDesigner *d) {
            seen = d->reportTemplate().title == u"收费单"_s
                && d->findChild<QComboBox *>(u"fieldList"_s)->findText(u"标题"_s) >= 0;
            d->selectItem(kDetail, 0);
            d->moveSelected(0, 2);
            d->save();
            d->close();
        });
        QVERIFY(report.design());
        // Proves that the callback ran and found the loaded title and the report's own variable in
        // the field list.
        QVERIFY(seen);
        // The detail item moved from y = 0 to 2, and both the report in memory and the file must
        // show it.
        QCOMPARE(report.reportTemplate().bands[kDetail].items[0].rect.y(), 2.0);
        QCOMPARE(f.reload().bands[kDetail].items[0].rect.y(), 2.0);
    }

    void designerOfAMissingTemplate()
    {
        QString error;
        // A missing file gives no designer, and the reason comes back through the error argument.
        QVERIFY(!openReportDesigner(nullptr, u"/no/such/folder/sfd.apt"_s, {}, {}, &error));
        QVERIFY(error.contains(u"报表格式文件不存在"_s));
    }

    void previewNavigatesAndZooms()
    {
        auto tpl = sampleTemplate();
        // On the first page the title and three rows take 15 + 150 = 165 mm. A fourth row would
        // need 215, more than the 210 mm of an A5 sheet, so the rows split 3 + 3 + 3 + 1.
        tpl.bands[kDetail].height = 50; // three rows to an A5 page: 10 rows take 4 pages
        auto rows = std::make_shared<MemoryReportTable>(QStringList{u"code"_s});
        for (int i = 0; i < 10; ++i)
            rows->addRow({u"%1"_s.arg(i)});
        Report report;
        report.setTemplate(tpl);
        report.setTable(rows);
        QVERIFY(report.prepare());
        ReportPreviewDialog preview(&report);
        preview.show();
        const int pages = preview.pageCount();
        QCOMPARE(pages, 4);
        auto *label = child<QLabel>(&preview, "pageLabel");
        QCOMPARE(label->text(), u"第 1 页 / 共 4 页"_s);
        // Page indexes count from 0 while the label counts from 1. On the first page there is
        // nothing to go back to, and on the last nothing to go on to.
        QVERIFY(!child<QAbstractButton>(&preview, "cmd_prior")->isEnabled());
        QTest::mouseClick(child<QAbstractButton>(&preview, "cmd_next"), Qt::LeftButton);
        QCOMPARE(preview.currentPage(), 1);
        QCOMPARE(label->text(), u"第 2 页 / 共 4 页"_s);
        QTest::mouseClick(child<QAbstractButton>(&preview, "cmd_last"), Qt::LeftButton);
        QCOMPARE(preview.currentPage(), 3);
        QVERIFY(!child<QAbstractButton>(&preview, "cmd_next")->isEnabled());
        QTest::keyClick(&preview, Qt::Key_PageUp);
        QCOMPARE(preview.currentPage(), 2);
        const int width100 = preview.shownImage().width();
        auto *zoom = child<QComboBox>(&preview, "zoom");
        const int z200 = zoom->findText(u"200%"_s);
        zoom->setCurrentIndex(z200);
        // Qt emits activated() only when a user picks an entry, not on setCurrentIndex(), so the
        // test emits it by hand.
        emit zoom->activated(z200);
        // Twice the width seen before shows that the preview had opened at 100%. Two pixels are
        // allowed for rounding.
        QVERIFY(qAbs(preview.shownImage().width() - 2 * width100) <= 2);
        QTest::mouseClick(child<QAbstractButton>(&preview, "cmd_close"), Qt::LeftButton);
        QVERIFY(!preview.isVisible());
    }
};

QTEST_MAIN(TestReportDesigner)
#include "test_reportdesigner.moc"
