#include "core/forms/dbspinedit.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QWheelEvent>

namespace tapbill {

using namespace Qt::StringLiterals;

DbSpinEdit::DbSpinEdit(QWidget *parent)
    : DbEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setRange(m_minimum, m_maximum);
}

void DbSpinEdit::setRange(int minimum, int maximum)
{
    m_minimum = qMin(minimum, maximum);
    m_maximum = qMax(minimum, maximum);
    // Digits only (a minus sign when the range reaches below zero), at most as many as the widest bound.
    const int digits = qMax(QString::number(qAbs(m_minimum)).size(), QString::number(qAbs(m_maximum)).size());
    const QString sign = m_minimum < 0 ? u"-?"_s : QString();
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(u"^"_s + sign + u"[0-9]{0,"_s + QString::number(digits) + u"}$"_s), this));
}

int DbSpinEdit::value(int fallback) const
{
    bool ok = false;
    const int v = text().trimmed().toInt(&ok);
    return ok ? v : fallback;
}

void DbSpinEdit::stepBy(int steps)
{
    if (isReadOnly() || !isEnabled())
        return;
    const int next = qBound(m_minimum, value(m_minimum - steps) + steps, m_maximum);
    const QString text = QString::number(next);
    if (text == this->text())
        return;
    // Goes through the keyboard path so that editing starts as it would for a typed digit.
    if (!fieldLink()->isEditing() && !startEditing())
        return;
    setText(text);
    m_dirty = true;
    commit();
}

void DbSpinEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        stepBy(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }
    DbEdit::keyPressEvent(event);
}

void DbSpinEdit::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        stepBy(steps);
    event->accept();
}

void DbSpinEdit::focusOutEvent(QFocusEvent *event)
{
    // Left with a number outside the range: the nearest bound, as a spin edit does.
    bool ok = false;
    const int v = text().trimmed().toInt(&ok);
    if (ok && isDirty() && (v < m_minimum || v > m_maximum))
        setText(QString::number(qBound(m_minimum, v, m_maximum)));
    DbEdit::focusOutEvent(event);
}

} // namespace tapbill
