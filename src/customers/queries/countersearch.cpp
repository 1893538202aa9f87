/*
 * Searches for customers with unpaid bills and hands the ticked ones to the open counter window.
 * cmd_findClick builds the statement from the filled boxes and loads the rows into Tjmda; a click
 * or the space bar flips the tick of a row through toggleCharge; cmd_runClick passes each ticked
 * customer's number on and removes his row. The rows are a copy in memory, so ticking and removing
 * here leave the stored customers as they are.
 */
#include "customers/queries/countersearch.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/windows/busyopen.h"
#include "core/windows/windowregistry.h"
#include "customers/queries/customer_search.h"
#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/commandbutton.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messages.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

// Gives nullptr both when no counter window is registered and when the registered one does not
// implement the sink, since dynamic_cast passes a null pointer through and fails on a foreign
// type.
CounterCustomerSink *openCounter()
{
    return dynamic_cast<CounterCustomerSink *>(WindowRegistry::instance().window(counterWindowClass()));
}

Tdncxfrm::Tdncxfrm(QWidget *parent)
    : ToolWindow(parent)
{
    setWindowTitle(u"用户资料查询"_s);

    // The rows found are the operator's working copy: ticks and removals stay in memory.
    Tjmda = new DataSet(this);
    Tjmda->setObjectName(u"Tjmda"_s);
    Tjmda->setBatchMode(true);
    // qfje and qs are computed by the query and their raw types can differ between databases.
    // Declaring them fixes how the amount is formatted and how the count and the tick are read.
    Tjmda->declareField(u"qfje"_s)->setDataType(FieldType::Money);
    Tjmda->declareField(u"qs"_s)->setDataType(FieldType::Integer);
    Tjmda->declareField(u"ytbz"_s)->setDataType(FieldType::Boolean);
    main_dbf->setDataSet(Tjmda);
    // Nothing done in the grid opens an edit by itself; the tick changes through toggleCharge
    // alone.
    main_dbf->setAutoEdit(false);

    QVBoxLayout *root = rootLayout();
    root->setContentsMargins(8, 8, 8, 8);
    auto *criteria = new QWidget(this);
    FormBuilder b(criteria, nullptr, 4);
    b.layout()->setContentsMargins(0, 0, 0, 0);
    code = b.add<QLineEdit>(u"code"_s, u"用户编号"_s);
    hm = b.add<QLineEdit>(u"hm"_s, u"用户名称"_s);
    phone = b.add<QLineEdit>(u"phone"_s, u"电话"_s);
    b.skip();
    dz = b.add<QLineEdit>(u"dz"_s, u"地址"_s, 3);
    // Numbers are typed in Latin letters and digits, names and addresses in Chinese.
    code->setAttribute(Qt::WA_InputMethodEnabled, false);
    root->addWidget(criteria);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setDataSource(main_dbf);
    GridColumns columns;
    columns.tick(u"ytbz"_s, u"收费"_s, 40);
    columns.add(u"code"_s, u"用户编号"_s, 80);
    columns.add(u"hm"_s, u"户名"_s, 150);
    columns.add(u"qs"_s, u"期数"_s, 50);
    columns.add(u"qfje"_s, u"欠交金额"_s, 90, u"0.000"_s);
    columns.add(u"dz"_s, u"地址"_s, 220);
    DBGridEh1->setColumns(columns);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setRowSelect(true);
    DBGridEh1->setFrozenColumns(2);
    root->addWidget(DBGridEh1, 1);

    cmd_find = commandButton(this, u"cmd_find"_s, u"查询(&C)"_s);
    cmd_run = commandButton(this, u"cmd_run"_s, u"确认(&C)"_s);
    cmd_run->setEnabled(false);
    cmd_exit = commandButton(this, u"cmd_exit"_s, u"返回(&X)"_s);
    addCommandRow({cmd_find, cmd_run, cmd_exit});

    // A click on the 收费 cell ticks or clears it; the frozen columns are drawn by a view of their own.
    const auto onClick = [this](const QModelIndex &index) {
        // The column is recognised by its field name, so the order of the columns can change
        // without touching this handler. Clicks on columns without a field are ignored.
        const Field *f = DBGridEh1->dataModel()->fieldAt(index.column());
        if (f && f->name().compare(u"ytbz"_s, Qt::CaseInsensitive) == 0)
            toggleCharge(index.row());
    };
    connect(DBGridEh1, &QAbstractItemView::clicked, this, onClick);
    if (auto *frozen = DBGridEh1->findChild<QAbstractItemView *>(u"frozenColumns"_s))
        connect(frozen, &QAbstractItemView::clicked, this, onClick);
    connect(cmd_run, &QPushButton::clicked, this, [this] { cmd_runClick(); });
    bindSharedCommands(cmd_find, nullptr, nullptr, cmd_exit);
    setEscapeCloses(true);

    resize(720, 460);
}

void Tdncxfrm::FormCreate()
{
    ToolWindow::FormCreate();
    if (const int codelen = dataform().syscscodelen(); codelen > 0)
        code->setMaxLength(codelen);
    SwitchIme();
}

void Tdncxfrm::FormShow()
{
    ToolWindow::FormShow();
    code->setFocus();
}

// Space is taken just when the grid itself has the focus and no modifier is held; in the search
// boxes it remains an ordinary character.
void Tdncxfrm::FormKeyDown(QKeyEvent *event)
{
    // Space on the list ticks or clears the current customer.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && focusWidget() == DBGridEh1
        && Tjmda->isActive() && !Tjmda->isEmpty()) {
        toggleCharge(Tjmda->currentRow());
        event->accept();
        return;
    }
    ToolWindow::FormKeyDown(event);
}

// Rows count from 0 as in the grid's model, record numbers from 1, so row 0 is record 1 and row 3
// is record 4. A row outside the list, or one that cannot be made current, changes nothing.
void Tdncxfrm::toggleCharge(int row)
{
    if (!Tjmda->isActive() || row < 0 || row >= Tjmda->recordCount() || !Tjmda->setRecNo(row + 1))
        return;
    const bool ticked = Tjmda->value(u"ytbz"_s).toBool();
    // If the edit cannot start or the value is refused, the cancel keeps the row from being left
    // half edited, which would get in the way of later moves.
    if (Tjmda->edit() && Tjmda->setValue(u"ytbz"_s, !ticked))
        Tjmda->post();
    else
        Tjmda->cancel();
}

// Yields one row per customer with the count and sum of his unpaid bills: bills of 10 + 2, 8 +
// empty and 5 + 1 give qs 3 and qfje 26. The tick comes from the customer's stored ytbz, so a row
// may arrive already ticked.
void Tdncxfrm::cmd_findClick()
{
    Database *db = dataform().ADOConnection1();
    if (!db)
        return;
    const Dialect &dialect = db->dialect();
    QString conditions;
    QVariantMap params;
    if (const QString number = code->text().trimmed(); !number.isEmpty()) {
        // The number as typed: the stored numbers are compared whole, without filling.
        conditions += u" and a.code = :code"_s;
        params.insert(u"code"_s, number);
    }
    // The column name serves as the parameter name too: text in the name box adds a condition on
    // a.hm with the parameter :hm. Typed text travels as a parameter value and never becomes part
    // of the statement. Filled boxes narrow the result together.
    for (const auto &[column, box] : {std::pair{u"hm"_s, hm}, std::pair{u"dz"_s, dz}, std::pair{u"phone"_s, phone}}) {
        const QString text = box->text().trimmed();
        if (text.isEmpty())
            continue;
        conditions += u" and "_s + dialect.containsCondition(u"a."_s + column, u":"_s + column);
        params.insert(column, likeContainsPattern(text));
    }
    // Without a condition the statement would return every customer who owes something, so at
    // least one box must be filled. Blanks alone do not count.
    if (conditions.isEmpty()) {
        ShowInfo(u"请输入查询条件！"_s, this);
        code->setFocus();
        return;
    }
    // Only customers with at least one unpaid bill come out; a fee left empty counts as nothing owed
    // on that fee, not as an unknown total.
    const QString sql = u"select a.ytbz, a.code, a.hm, a.dz, count(b.code) as qs, "
                        u"sum(COALESCE(b.sfje, 0) + COALESCE(b.pwje, 0)) as qfje "
                        u"from jmda a join cb b on a.code = b.code and b.yjbz = '0' where 1 = 1"_s
        + conditions + u" group by a.ytbz, a.code, a.hm, a.dz order by a.code"_s;
    SearchWithBusyWindow(Tjmda, sql, params, u"查询失败，请检查原因！"_s, this);
    // After a failed or empty search there is nothing to send, and the button is disabled again
    // even if an earlier search had enabled it.
    cmd_run->setEnabled(Tjmda->isActive() && !Tjmda->isEmpty());
}

// The counter is looked for before any row is touched, so without one the list and its ticks stay
// as they are.
void Tdncxfrm::cmd_runClick()
{
    if (!Tjmda->isActive() || Tjmda->isEmpty())
        return;
    CounterCustomerSink *counter = openCounter();
    if (!counter) {
        ShowInfo(u"营业厅收费窗口没有打开！"_s, this);
        return;
    }
    // An edit still open is settled before the loop starts moving from row to row.
    Tjmda->checkBrowseMode();
    int row = 0;
    // The index advances just past rows that stay. With A and B ticked and C not, A is sent and
    // removed at row 0, B moves to row 0 and goes the same way, then C is skipped and row 1 equals
    // the remaining count of 1, which ends the loop.
    while (row < Tjmda->recordCount()) {
        Tjmda->setRecNo(row + 1);
        // Rows without a tick or without unpaid periods are not sent and stay in the list.
        if (!Tjmda->value(u"ytbz"_s).toBool() || Tjmda->value(u"qs"_s).toInt() <= 0) {
            ++row;
            continue;
        }
        // The number is kept before the call because the counter's work could move or change this
        // list. The row is made current again and removed only if it still carries that number;
        // otherwise the loop steps on without deleting another customer.
        const QString number = Tjmda->value(u"code"_s).toString();
        counter->takeCustomerFromSearch(number);
        // Sent: the customer leaves this list (only here), and the next row takes his place.
        if (Tjmda->setRecNo(row + 1) && Tjmda->value(u"code"_s).toString() == number)
            Tjmda->deleteRecord();
        else
            ++row;
    }
    if (!Tjmda->isEmpty())
        Tjmda->first();
    // Customers who were not sent can still be ticked and sent later, so the button stays enabled
    // while rows remain.
    cmd_run->setEnabled(!Tjmda->isEmpty());
}

} // namespace tapbill
