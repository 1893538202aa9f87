/*
 * Builds a push button owned by its parent, without the auto-default a dialog gives it.
 */
#include "platform/widgets/commandbutton.h"

#include <QPushButton>

namespace tapbill {

QPushButton *commandButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace tapbill
