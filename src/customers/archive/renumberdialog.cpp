#include "customers/archive/renumberdialog.h"

#include "core/datamodule/datamodule.h"
#include "core/helpers/formhelpers.h"
#include "customers/archive/archive_service.h"
#include "platform/data/database.h"
#include "platform/widgets/messages.h"
#include "customers/services/customer_lists.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

Tdnchgbhfrm::Tdnchgbhfrm(QWidget *parent)
    : Tbaseform(parent)
{
    setWindowTitle(u"修改用户编号"_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(16, 14, 16, 10);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    code = new QLineEdit(this);
    code->setObjectName(u"code"_s);
    code->setReadOnly(true);
    hm = new QLineEdit(this);
    hm->setObjectName(u"hm"_s);
    hm->setReadOnly(true);
    code1 = new QLineEdit(this);
    code1->setObjectName(u"code1"_s);
    form->addRow(u"旧编号"_s, code);
    form->addRow(u"用户名称"_s, hm);
    form->addRow(u"新编号"_s, code1);
    root->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmd_save = new QPushButton(u"存盘"_s, this);
    cmd_save->setObjectName(u"cmd_save"_s);
    cmd_exit = new QPushButton(u"返回(&X)"_s, this);
    cmd_exit->setObjectName(u"cmd_exit"_s);
    buttons->addWidget(cmd_save);
    buttons->addWidget(cmd_exit);
    root->addSpacing(6);
    root->addLayout(buttons);
    connect(cmd_save, &QPushButton::clicked, this, [this] { cmd_saveClick(); });
    bindSharedCommands(nullptr, nullptr, nullptr, cmd_exit);
    resize(320, 150);
}

void Tdnchgbhfrm::FormCreate()
{
    Tbaseform::FormCreate();
    Tdataform &dm = dataform();
    if (const int codelen = dm.syscscodelen(); codelen > 0)
        code1->setMaxLength(codelen);
    const DataSet *ds = customerLists().jmda;
    if (ds->isActive() && !ds->isEmpty()) {
        code->setText(ds->value(u"code"_s).toString());
        hm->setText(ds->value(u"hm"_s).toString());
    }
}

void Tdnchgbhfrm::FormShow()
{
    Tbaseform::FormShow();
    code1->setFocus();
}

void Tdnchgbhfrm::cmd_saveClick()
{
    Tdataform &dm = dataform();
    // The new number is written as every other entry point writes one, so searches and the counter find it.
    const QString newCode = normaliseCustomerNumber(code1->text(), dm.syscscodelen(), dm.syscsLauto());
    Database *db = dm.ADOConnection1();
    QString error;
    const RenumberResult result = db ? renumberCustomer(*db, code->text(), newCode, &error) : RenumberResult::Failed;
    switch (result) {
    case RenumberResult::NoNumber:
        ShowInfo(u"请输入新的用户编号！"_s, this);
        code1->setFocus();
        return;
    case RenumberResult::NumberExists:
        ShowInfo(u"新的用户编号资料已存在！"_s, this);
        code1->setFocus();
        return;
    case RenumberResult::Failed:
        reportSaveFailure(db ? error : u"数据库没有连接。"_s);
        return;
    case RenumberResult::Renumbered:
        break;
    }
    // The list shows the customer under his new number.
    DataSet *ds = customerLists().jmda;
    if (ds->isActive()) {
        const int recNo = ds->recNo();
        if (ds->reopen() && !ds->locate(u"code"_s, newCode))
            ds->setRecNo(std::min(std::max(recNo, 1), ds->recordCount()));
    }
    ShowInfo(u"更改成功！"_s, this);
    accept();
}

} // namespace tapbill
