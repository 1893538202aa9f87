/*
 * Gives the mailing record that was current at opening a new key. FormCreate remembers the
 * record's id and shows its old key; the typed key is filled when its box is left and again on
 * saving, and renumberMailingRecord receives the id with both keys. After a success the records
 * are read again and the window is ready for another renumbering of the same record.
 */
#include "customers/mailing/mailingrenumber.h"

#include "core/helpers/formhelpers.h"
#include "core/rules/reading_sequence.h"
#include "customers/mailing/mailing_service.h"
#include "customers/mailing/mailinglist.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>

namespace tapbill {

using namespace Qt::StringLiterals;

Tytbhchfrm::Tytbhchfrm(QWidget *parent)
    : RenumberWindow({u"修改邮寄抄表序号"_s,
                      {{u"zbxh"_s, u"原邮寄抄表序号"_s}},
                      {u"zbxh1"_s, u"现邮寄抄表序号"_s},
                      u"现邮寄抄表序号不能为空！"_s,
                      u"现邮寄抄表序号资料已存在！"_s,
                      QSize(320, 130)},
                     parent)
    , zbxh(shownBox(0))
    , zbxh1(typedBox())
{
    zbxh->setFocusPolicy(Qt::ClickFocus);
    zbxh1->setMaxLength(10);
    zbxh1->installEventFilter(this);
}

void Tytbhchfrm::FormCreate()
{
    RightCode = u"B133"_s;
    RenumberWindow::FormCreate();
    LoadRights();
    m_records = mailingRecords();
    // A record being edited may hold a key that is not yet stored, so it is not taken. The id then
    // stays invalid and UpdateToolbar keeps the save button disabled.
    if (m_records && m_records->isActive() && !m_records->isEmpty() && !m_records->isEditing()) {
        m_id = m_records->value(u"id"_s);
        zbxh->setText(m_records->value(u"zbxh"_s).toString());
    }
    UpdateToolbar();
}

void Tytbhchfrm::UpdateToolbar()
{
    // A record is renumbered only when there is one (a saved one).
    cmd_save->setEnabled(CanEdit && m_id.isValid() && !m_id.isNull());
}

// Fills the new key when the operator leaves its box. Losing focus to another window or a pop-up
// does not count as leaving, so a half-typed key is left alone.
bool Tytbhchfrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == zbxh1 && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            zbxh1Exit(); // filling twice does no harm
    }
    return RenumberWindow::eventFilter(watched, event);
}

void Tytbhchfrm::zbxh1Exit()
{
    zbxh1->setText(SequenceZeroPad(zbxh1->text()));
}

void Tytbhchfrm::cmd_saveClick()
{
    if (!cmd_save->isEnabled())
        return;
    // Saving can start while the focus is still in the box, so the key is filled here too before
    // it is read.
    zbxh1Exit();
    const QString oldKey = zbxh->text();
    const QString newKey = zbxh1->text();
    // The connection of the records is preferred, so that the change is made where they were read
    // from. With no connection the result is Failed and a message of its own is reported.
    Database *db = m_records && m_records->database() ? m_records->database() : Database::current();
    QString error;
    const MailingRenumberResult result =
        db ? renumberMailingRecord(*db, m_id, oldKey, newKey, &error) : MailingRenumberResult::Failed;
    const RenumberStep step = result == MailingRenumberResult::NoKey       ? RenumberStep::NoKey
                              : result == MailingRenumberResult::KeyExists ? RenumberStep::KeyTaken
                              : result == MailingRenumberResult::Failed    ? RenumberStep::Failed
                                                                           : RenumberStep::Renumbered;
    if (!renumbered(step, db ? error : u"数据库没有连接。"_s))
        return;
    // The record (and the list with its customers) now show the new key; a further renumbering
    // starts from it.
    zbxh->setText(newKey);
    zbxh1->clear();
    if (m_records && m_records->isActive() && !m_records->isEditing()) {
        const int recNo = m_records->recNo();
        // With its new key the record may no longer match the list's search. The cursor then goes
        // to the old position, held within the list: record 5 of 5 gone leaves 4, and min(max(5,
        // 1), 4) gives 4.
        if (m_records->reopen() && !m_records->locate(u"id"_s, m_id))
            m_records->setRecNo(std::min(std::max(recNo, 1), m_records->recordCount()));
    }
}

} // namespace tapbill
