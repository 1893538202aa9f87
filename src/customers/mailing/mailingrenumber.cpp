#include "customers/mailing/mailingrenumber.h"

#include "core/helpers/formhelpers.h"
#include "core/rules/reading_sequence.h"
#include "customers/mailing/mailing_service.h"
#include "customers/mailing/mailinglist.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

Tytbhchfrm::Tytbhchfrm(QWidget *parent)
    : Tbaseform(parent)
{
    setWindowTitle(u"修改邮寄抄表序号"_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(16, 14, 16, 10);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    zbxh = new QLineEdit(this);
    zbxh->setObjectName(u"zbxh"_s);
    zbxh->setReadOnly(true);
    zbxh->setFocusPolicy(Qt::ClickFocus);
    zbxh1 = new QLineEdit(this);
    zbxh1->setObjectName(u"zbxh1"_s);
    zbxh1->setMaxLength(10);
    form->addRow(u"原邮寄抄表序号"_s, zbxh);
    form->addRow(u"现邮寄抄表序号"_s, zbxh1);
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
    zbxh1->installEventFilter(this);
    resize(320, 130);
}

void Tytbhchfrm::FormCreate()
{
    RightCode = u"B133"_s;
    Tbaseform::FormCreate();
    LoadRights();
    m_records = mailingRecords();
    if (m_records && m_records->isActive() && !m_records->isEmpty() && !m_records->isEditing()) {
        m_id = m_records->value(u"id"_s);
        zbxh->setText(m_records->value(u"zbxh"_s).toString());
    }
    UpdateToolbar();
}

void Tytbhchfrm::FormShow()
{
    Tbaseform::FormShow();
    zbxh1->setFocus();
}

void Tytbhchfrm::UpdateToolbar()
{
    // A record is renumbered only when there is one (a saved one).
    cmd_save->setEnabled(CanEdit && m_id.isValid() && !m_id.isNull());
}

bool Tytbhchfrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == zbxh1 && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            zbxh1Exit(); // filling twice does no harm
    }
    return Tbaseform::eventFilter(watched, event);
}

void Tytbhchfrm::zbxh1Exit()
{
    zbxh1->setText(SequenceZeroPad(zbxh1->text()));
}

void Tytbhchfrm::cmd_saveClick()
{
    if (!cmd_save->isEnabled())
        return;
    zbxh1Exit();
    const QString oldKey = zbxh->text();
    const QString newKey = zbxh1->text();
    Database *db = m_records && m_records->database() ? m_records->database() : Database::current();
    QString error;
    const MailingRenumberResult result =
        db ? renumberMailingRecord(*db, m_id, oldKey, newKey, &error) : MailingRenumberResult::Failed;
    switch (result) {
    case MailingRenumberResult::NoKey:
        ShowInfo(u"现邮寄抄表序号不能为空！"_s, this);
        zbxh1->setFocus();
        return;
    case MailingRenumberResult::KeyExists:
        ShowInfo(u"现邮寄抄表序号资料已存在！"_s, this);
        zbxh1->setFocus();
        return;
    case MailingRenumberResult::Failed:
        reportSaveFailure(db ? error : u"数据库没有连接。"_s);
        return;
    case MailingRenumberResult::Renumbered:
        break;
    }
    // The record (and the list with its customers) now show the new key; a further renumbering
    // starts from it.
    zbxh->setText(newKey);
    zbxh1->clear();
    if (m_records && m_records->isActive() && !m_records->isEditing()) {
        const int recNo = m_records->recNo();
        if (m_records->reopen() && !m_records->locate(u"id"_s, m_id))
            m_records->setRecNo(std::min(std::max(recNo, 1), m_records->recordCount()));
    }
}

} // namespace tapbill
