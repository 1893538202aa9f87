/*
 * Stacks a checkable title button over a content widget and shows or hides the content with the
 * button's checked state, which is the one record of open or closed.
 */
#include "core/forms/foldinggroup.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace tapbill {

FoldingGroup::FoldingGroup(const QString &name, const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new QToolButton(this);
    m_header->setObjectName(name + QStringLiteral("_title"));
    m_header->setText(title);
    m_header->setCheckable(true);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setStyleSheet(QStringLiteral("QToolButton { font-weight: bold; text-align: left; padding: 3px; }"));
    m_content = new QWidget(this);
    m_content->setObjectName(name + QStringLiteral("_body"));
    layout->addWidget(m_header);
    layout->addWidget(m_content);
    // Clicks arrive here. When setOpen() itself changes the button, this re-enters it once with
    // the same value; setChecked() then finds nothing to change and emits no further signal.
    connect(m_header, &QToolButton::toggled, this, [this](bool open) { setOpen(open); });
    // A new button is unchecked, so this brings button, arrow and content into step.
    setOpen(true);
}

bool FoldingGroup::isOpen() const
{
    return m_header->isChecked();
}

void FoldingGroup::setOpen(bool open)
{
    m_header->setChecked(open);
    m_header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    m_content->setVisible(open);
}

} // namespace tapbill
