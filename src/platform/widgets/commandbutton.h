#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace tapbill {

// A command button of a window's bar: `name` is its object name (how a test finds it), `text` its caption.
// It never becomes the default button, so Enter moves on between boxes as the office expects.
QPushButton *commandButton(QWidget *parent, const QString &name, const QString &text);

} // namespace tapbill
