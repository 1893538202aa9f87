#pragma once

// Code that runs when the operator leaves a box, as the office's forms check a number or a date once
// it has been typed (the box's own editingFinished also fires on a message box taking the focus).

#include <functional>

class QWidget;

namespace tapbill {

// Calls `onLeave` once the focus has left `box` (or a child of it) for another control of the same
// window; not when a message box or another window takes the focus. Queued, so that the focus has
// settled when it runs.
void whenLeaving(QWidget *window, QWidget *box, std::function<void()> onLeave);

} // namespace tapbill
