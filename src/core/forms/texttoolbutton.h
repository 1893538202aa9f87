#pragma once

// The flat text buttons of the report windows' command bars (打印预览, 打印, 报表设计, 返回).

#include <QBoxLayout>
#include <QString>
#include <QToolButton>

namespace tapbill {

inline QToolButton *addTextToolButton(QWidget *owner, QBoxLayout *bar, const QString &name, const QString &text)
{
    auto *b = new QToolButton(owner);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
}

} // namespace tapbill
