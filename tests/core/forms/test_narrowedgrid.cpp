// A grid narrowed by 万能过滤, in each base that has a grid and 删除: the window says that a filter is
// on, 删除 (and 修改) are offered only while a row is shown, and 清除 brings every row and the
// commands back.

#include "core/forms/codetableform.h"
#include "core/forms/gridform.h"
#include "core/forms/listform.h"
#include "core/gridtools/filterdialog.h"
#include "scratchtables.h"
#include "platform/data/dataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/testdatabase.h"
#include "support/windowtest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

const QString kRight = u"A030"_s;

// The same water-use list in a window of each base.
template<class Base>
class TfmNarrowed : public Base
{
public:
    explicit TfmNarrowed(DataSet *list)
        : m_list(list)
    {
        this->DBGridEh1->addColumn(u"dm"_s, u"编号"_s, 60);
        this->DBGridEh1->addColumn(u"mc"_s, u"用水性质"_s, 200);
    }
    void FormCreate() override
    {
        this->RightCode = kRight;
        this->main_dbf->setDataSet(m_list);
        Base::FormCreate();
    }

private:
    DataSet *m_list;
};

std::unique_ptr<Tbaseform> openWindow(const QString &base, DataSet *list)
{
    if (base == u"code table")
        return std::unique_ptr<Tbaseform>(CreateForm<TfmNarrowed<Tbaseform_one>>(list));
    if (base == u"list")
        return std::unique_ptr<Tbaseform>(CreateForm<TfmNarrowed<Tbaseform_one1>>(list));
    return std::unique_ptr<Tbaseform>(CreateForm<TfmNarrowed<Tbaseform_one3>>(list));
}

// 过滤 as the operator uses it: names containing `text`, or with an empty text 清除 and then 取消.
bool filterBy(Tbaseform *w, const QString &text)
{
    test::ModalAnswer<TFilterPublicForm> answer([&](TFilterPublicForm *d) {
        if (text.isEmpty()) {
            d->bbClear->click();
            d->bbNo->click();
            return;
        }
        d->edtRow1->setCurrentIndex(d->edtFieldValue->findText(u"mc"_s));
        d->edtValue1->setText(text);
        d->bbYes->click();
    });
    w->findChild<QAbstractButton *>(u"cmd_Filter"_s)->click();
    return answer.came();
}

QStringList enabledCommands(Tbaseform *w)
{
    QStringList on;
    for (const QString &name : {u"cmd_new"_s, u"cmd_edit"_s, u"cmd_delete"_s, u"cmd_Filter"_s})
        if (w->findChild<QAbstractButton *>(name)->isEnabled())
            on << name;
    return on;
}

} // namespace

class TestNarrowedGrid : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { test::addDialects(); }

    void filterShowsAndClears_data()
    {
        QTest::addColumn<QString>("base");
        QTest::newRow("code table") << u"code table"_s;
        QTest::newRow("list") << u"list"_s;
        QTest::newRow("grid editor") << u"grid editor"_s;
    }
    void filterShowsAndClears()
    {
        QFETCH(QString, base);
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 5));
        test::Rights r;
        r.set(kRight, test::AllRights);
        test::MessageRecorder messages;
        DataSet list(u"select dm, mc from fmdm order by dm"_s);
        std::unique_ptr<Tbaseform> w = openWindow(base, &list);
        QVERIFY(test::activate(w.get()));
        const auto rows = [&w] { return w->main_dbf->dataSet()->recordCount(); };
        const QStringList all{u"cmd_new"_s, u"cmd_edit"_s, u"cmd_delete"_s, u"cmd_Filter"_s};
        QCOMPARE(enabledCommands(w.get()), all);
        QCOMPARE(w->StatusBar1->panelText(2), QString());

        // Narrowed to three rows: a filter is on, and the commands stay.
        QVERIFY(filterBy(w.get(), u"业"_s));
        QCOMPARE(rows(), 3);
        QVERIFY(w->isNarrowed());
        QCOMPARE(w->StatusBar1->panelText(2), u"已过滤"_s);
        QCOMPARE(enabledCommands(w.get()), all);

        // Emptied: nothing to change or delete.
        QVERIFY(filterBy(w.get(), u"不存在"_s));
        QCOMPARE(rows(), 0);
        QCOMPARE(w->StatusBar1->panelText(2), u"已过滤"_s);
        QCOMPARE(enabledCommands(w.get()), (QStringList{u"cmd_new"_s, u"cmd_Filter"_s}));

        // 清除: every row and every command back, and no sign of a filter.
        QVERIFY(filterBy(w.get(), QString()));
        QCOMPARE(rows(), 5);
        QVERIFY(!w->isNarrowed());
        QCOMPARE(w->StatusBar1->panelText(2), QString());
        QCOMPARE(enabledCommands(w.get()), all);
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(test::rowCount(*t.db(), u"fmdm"_s), 5);
    }
};

QTEST_MAIN(TestNarrowedGrid)
#include "test_narrowedgrid.moc"
