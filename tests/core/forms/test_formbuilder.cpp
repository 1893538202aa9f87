// The window builder: where captions and editors land, how they are named, what they are bound to.

#include "core/forms/formbuilder.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/dbeditors.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// "row,column,row span,column span" of a widget in its grid.
QString cellOf(QWidget *w)
{
    auto *grid = qobject_cast<QGridLayout *>(w->parentWidget()->layout());
    const int index = grid ? grid->indexOf(w) : -1;
    if (index < 0)
        return u"-"_s;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return u"%1,%2,%3,%4"_s.arg(row).arg(column).arg(rowSpan).arg(columnSpan);
}

ProcResult customerRows()
{
    ProcResult r;
    r.columns = {u"code"_s, u"hm"_s, u"yslb"_s};
    r.addRow({u"00000001"_s, u"张三"_s, u"1"_s});
    return r;
}

ProcResult kindRows()
{
    ProcResult r;
    r.columns = {u"lb"_s, u"yhlb"_s};
    r.addRow({u"1"_s, u"居民生活用水"_s});
    r.addRow({u"2"_s, u"行政事业用水"_s});
    return r;
}

} // namespace

class TestFormBuilder : public QObject
{
    Q_OBJECT
private slots:
    // Placements flow in pairs of caption and editor, `columns` pairs to a row; a placement wider than
    // what is left of a row starts the next one, and a wide row closes the row begun.
    void flow_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("steps"); // "span" | "wide" | "skip" | "next" | "whole"
        QTest::addColumn<QStringList>("editorCells");

        QTest::newRow("one to a row") << 1 << QStringList{u"1"_s, u"1"_s} << QStringList{u"0,1,1,1"_s, u"1,1,1,1"_s};
        QTest::newRow("two to a row")
            << 2 << QStringList{u"1"_s, u"1"_s, u"1"_s} << QStringList{u"0,1,1,1"_s, u"0,3,1,1"_s, u"1,1,1,1"_s};
        QTest::newRow("a double span covers the next caption cell")
            << 2 << QStringList{u"2"_s, u"1"_s} << QStringList{u"0,1,1,3"_s, u"1,1,1,1"_s};
        QTest::newRow("too wide for the rest of the row")
            << 2 << QStringList{u"1"_s, u"2"_s} << QStringList{u"0,1,1,1"_s, u"1,1,1,3"_s};
        QTest::newRow("wider than the row: as wide as the row")
            << 2 << QStringList{u"3"_s, u"1"_s} << QStringList{u"0,1,1,3"_s, u"1,1,1,1"_s};
        QTest::newRow("a wide row after half a row")
            << 2 << QStringList{u"1"_s, u"wide"_s, u"1"_s} << QStringList{u"0,1,1,1"_s, u"1,0,1,4"_s, u"2,1,1,1"_s};
        QTest::newRow("skipped and new rows")
            << 3 << QStringList{u"skip"_s, u"1"_s, u"next"_s, u"1"_s} << QStringList{u"0,3,1,1"_s, u"1,1,1,1"_s};
        QTest::newRow("a whole pair") << 2 << QStringList{u"1"_s, u"whole"_s} << QStringList{u"0,1,1,1"_s, u"0,2,1,2"_s};
    }

    void flow()
    {
        QFETCH(int, columns);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, editorCells);
        QWidget area;
        FormBuilder b(&area, nullptr, columns);
        QStringList cells;
        int n = 0;
        for (const QString &step : steps) {
            const QString name = u"e%1"_s.arg(++n);
            if (step == u"skip") {
                b.skip();
            } else if (step == u"next") {
                b.nextRow();
            } else if (step == u"wide") {
                auto *w = b.make<QLineEdit>(name);
                b.addWide(w);
                cells << cellOf(w);
            } else if (step == u"whole") {
                auto *w = b.make<QCheckBox>(name);
                b.placeWhole(w);
                cells << cellOf(w);
            } else {
                cells << cellOf(b.add<QLineEdit>(name, u"标题"_s, step.toInt()));
            }
        }
        QCOMPARE(cells, editorCells);
    }

    // Captions are named after the field their editor shows, point at it, and are found from it;
    // with a data source the editors are bound to their fields, without one they stay unbound.
    void namesAndBinding()
    {
        DataSet rows;
        QVERIFY(rows.openResult(customerRows()));
        DataSet kinds;
        QVERIFY(kinds.openResult(kindRows()));
        DataSource source(&rows);
        QWidget area;
        FormBuilder b(&area, &source, 2);

        auto *code = b.make<DbEdit>(u"new"_s, u"code"_s);
        QLabel *codeCaption = b.place(u"编 号"_s, code);
        QCOMPARE(codeCaption->objectName(), u"lbl_code"_s);
        QCOMPARE(codeCaption->buddy(), code);
        QCOMPARE(code->text(), u"00000001"_s);

        auto *name = b.add<DbEdit>(u"hm"_s, u"名 称"_s);
        QCOMPARE(name->objectName(), u"hm"_s);
        QCOMPARE(name->dataField(), u"hm"_s);
        QCOMPARE(name->text(), u"张三"_s);
        QCOMPARE(FormBuilder::captionOf(name)->objectName(), u"lbl_hm"_s);

        auto *kind = b.lookup(u"yslb"_s, u"用水性质"_s, &kinds, u"lb"_s, u"yhlb"_s);
        QCOMPARE(kind->displayText(), u"居民生活用水"_s);
        QCOMPARE(kind->dataField(), u"yslb"_s);

        // A caption before a cell names itself after, and points at, the cell's first part.
        auto *quota = b.make<DbNumberEdit>(u"qtsf1"_s);
        auto *note = b.make<DbEdit>(u"qtsf1bz"_s);
        QLabel *quotaCaption = b.place(u"定额"_s, b.cell({quota, note}, 1));
        QCOMPARE(quotaCaption->objectName(), u"lbl_qtsf1"_s);
        QCOMPARE(quotaCaption->buddy(), quota);
        QCOMPARE(FormBuilder::captionOf(quota), quotaCaption);

        QCOMPARE(b.place(u"说明"_s, nullptr, 1, u"Label9"_s)->objectName(), u"Label9"_s);

        // A group box takes the settings along and lays out its own pairs.
        FormBuilder g = b.group(u"GroupBox_x"_s, u"其他"_s, 1);
        QCOMPARE(g.groupBox()->objectName(), u"GroupBox_x"_s);
        QCOMPARE(g.groupBox()->title(), u"其他"_s);
        auto *address = g.add<DbEdit>(u"dz2"_s, u"地址"_s);
        QCOMPARE(address->parentWidget(), g.groupBox());
        QCOMPARE(address->dataSource(), &source);
        QCOMPARE(FormBuilder::captionOf(address)->objectName(), u"lbl_dz2"_s);

        // Without a data source: criteria, unbound and unnamed captions when the prefix is cleared.
        QWidget criteria;
        FormBuilder c(&criteria);
        c.setLabelPrefix({});
        auto *box = c.lookup(u"rate"_s, u"用水性质"_s, &kinds, u"lb"_s, u"yhlb"_s);
        QVERIFY(!box->dataSource());
        QVERIFY(FormBuilder::captionOf(box)->objectName().isEmpty());
        box->setKeyValue(u"2"_s);
        QCOMPARE(box->displayText(), u"行政事业用水"_s);
        QCOMPARE(c.add<QLineEdit>(u"hm"_s, u"户名"_s)->parentWidget(), &criteria);
    }
};

QTEST_MAIN(TestFormBuilder)
#include "test_formbuilder.moc"
