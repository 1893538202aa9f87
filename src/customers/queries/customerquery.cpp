/*
 * Looks customers up in jmda, read only, by two routes that share the one data set Tjmda, which
 * the grid shows through main_dbf. codeExit fetches a single customer by his exact, padded number
 * and fills the sequence number box from the row. cxButton1Click builds a statement from whichever
 * boxes are filled, joined by "and", and may list many customers. Each route brings its own SQL
 * and parameters, so the grid follows whichever ran last.
 */
#include "customers/queries/customerquery.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/windows/windowregistry.h"
#include "core/windows/busyopen.h"
#include "customers/queries/boxexit.h"
#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

Tdncx1frm::Tdncx1frm(QWidget *parent)
    : ToolWindow(parent)
{
    setWindowTitle(u"用户基本资料查询"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setProperty("tapbillMaximized", true);

    // The data set is not opened here, so the grid stays empty until one of the two look-ups has
    // run.
    Tjmda = new DataSet(u"select * from jmda where code = :code"_s, this);
    Tjmda->setObjectName(u"Tjmda"_s);
    Tjmda->setReadOnly(true);
    main_dbf->setDataSet(Tjmda);

    QVBoxLayout *root = rootLayout();
    root->setContentsMargins(6, 6, 6, 6);
    auto *top = new QHBoxLayout;
    auto *criteria = new QWidget(this);
    FormBuilder b(criteria, nullptr, 4);
    b.layout()->setContentsMargins(0, 0, 0, 0);
    code = b.add<QLineEdit>(u"code"_s, u"用户编号"_s);
    hm = b.add<QLineEdit>(u"hm"_s, u"户   名"_s);
    zbxh = b.add<QLineEdit>(u"zbxh"_s, u"抄表序号"_s);
    zbxh->setReadOnly(true);
    zbxh->setFocusPolicy(Qt::NoFocus);
    phone = b.add<QLineEdit>(u"phone"_s, u"电话号码"_s);
    kfmc = b.add<QLineEdit>(u"kfmc"_s, u"开户名称"_s);
    yhzh = b.add<QLineEdit>(u"yhzh"_s, u"银行帐号"_s);
    dz = b.add<QLineEdit>(u"dz"_s, u"地   址"_s, 2);
    top->addWidget(criteria, 1);
    auto *buttons = new QVBoxLayout;
    cxButton1 = new QPushButton(u"查询"_s, this);
    cxButton1->setObjectName(u"cxButton1"_s);
    cmd_exit = new QPushButton(u"返回(&X)"_s, this);
    cmd_exit->setObjectName(u"cmd_exit"_s);
    for (QPushButton *button : {cxButton1, cmd_exit}) {
        // With autoDefault on, Enter in a box of a dialog would press one of these buttons.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    top->addLayout(buttons);
    root->addLayout(top);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setDataSource(main_dbf);
    DBGridEh1->setColumns({GridColumn(u"code"_s, u"用户编号"_s, 80), GridColumn(u"hm"_s, u"户名"_s, 150),
                           GridColumn(u"phone"_s, u"电话"_s, 110), GridColumn(u"hand"_s, u"手机"_s, 110),
                           GridColumn(u"xtl"_s, u"小灵通"_s, 110), GridColumn(u"yhzh"_s, u"银行帐号"_s, 160),
                           GridColumn(u"kfmc"_s, u"开户名称"_s, 150)});
    DBGridEh1->setReadOnly(true);
    root->addWidget(DBGridEh1, 1);

    new BoxExit(code, [this] { codeExit(); });
    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    bindClose(cmd_exit);
    setEscapeCloses(true);

    resize(900, 560);
}

void Tdncx1frm::FormCreate()
{
    ToolWindow::FormCreate();
    // A length of 0 would leave the box unable to hold any text, so the limit is set only when the
    // office has configured one.
    if (const int codelen = dataform().syscscodelen(); codelen > 0)
        code->setMaxLength(codelen);
}

void Tdncx1frm::FormShow()
{
    ToolWindow::FormShow();
    code->setFocus();
}

void Tdncx1frm::codeExit()
{
    Tdataform &dm = dataform();
    // Pads by the office's settings: with a length of 6 and filling switched on, 12 becomes
    // 000012.
    const QString number = CodeZeroPad(code->text(), dm.syscscodelen(), dm.syscsLauto());
    if (number.isEmpty())
        return;
    code->setText(number);
    // When the current row already is this customer nothing is fetched, which also keeps a longer
    // list from the button search on screen.
    if (Tjmda->isActive() && !Tjmda->isEmpty() && Tjmda->value(u"code"_s).toString() == number)
        return;
    // The button search may have left another statement with other parameters in Tjmda, so both
    // are set afresh before opening.
    Tjmda->close();
    Tjmda->setSql(u"select * from jmda where code = :code"_s);
    Tjmda->clearParams();
    Tjmda->setParam(u"code"_s, number);
    if (!Tjmda->open()) {
        ReportFailed(u"数据读取失败，请检查原因！"_s, Tjmda->lastError(), this);
        return;
    }
    if (Tjmda->isEmpty()) {
        ShowInfo(u"此编号用户资料不存在！"_s, this);
        // The cleared box causes no second message when it is left, as an empty number returns at
        // the top.
        code->clear();
        code->setFocus();
        return;
    }
    zbxh->setText(Tjmda->value(u"zbxh"_s).toString());
}

void Tdncx1frm::cxButton1Click()
{
    Database *db = dataform().ADOConnection1();
    if (!db)
        return;
    const Dialect &dialect = db->dialect();
    // The condition that always holds lets every criterion be appended as " and ..." without
    // asking whether it is the first.
    QString sql = u"select * from jmda where 1 = 1"_s;
    QVariantMap params;
    bool asked = false;
    if (const QString number = code->text().trimmed(); !number.isEmpty()) {
        sql += u" and code = :code"_s;
        params.insert(u"code"_s, number);
        asked = true;
    }
    // The column name doubles as the parameter name, so a column can be used once per statement.
    // Only fixed names enter the SQL text; what was typed travels as a parameter.
    const auto contains = [&](const QString &column, const QLineEdit *box) {
        const QString text = box->text().trimmed();
        if (text.isEmpty())
            return;
        sql += u" and "_s + dialect.containsCondition(column, u":"_s + column);
        params.insert(column, likeContainsPattern(text));
        asked = true;
    };
    contains(u"hm"_s, hm);
    contains(u"dz"_s, dz);
    // Both columns are compared with the one parameter :phone. The parentheses matter: without
    // them, "name and phone or xtl" would also list customers whose xtl matches but whose name
    // does not.
    if (const QString text = phone->text().trimmed(); !text.isEmpty()) {
        // The fixed telephone or the SMS number.
        sql += u" and ("_s + dialect.containsCondition(u"phone"_s, u":phone"_s) + u" or "_s
            + dialect.containsCondition(u"xtl"_s, u":phone"_s) + u")"_s;
        params.insert(u"phone"_s, likeContainsPattern(text));
        asked = true;
    }
    contains(u"kfmc"_s, kfmc);
    contains(u"yhzh"_s, yhzh);
    // Without this test, empty boxes would read the whole customer table.
    if (!asked) {
        ShowInfo(u"请输入查询条件！"_s, this);
        code->setFocus();
        return;
    }
    sql += u" order by code"_s;
    SearchWithBusyWindow(Tjmda, sql, params, u"查询失败，请检查原因！"_s, this);
}

} // namespace tapbill
