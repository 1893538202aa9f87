#pragma once

#include "platform/widgets/dbeditors.h"

namespace tapbill {

// A whole-number box bound to a field, stepped with the Up and Down keys or the mouse wheel within its
// range (the office's spin edit). Typing is limited to digits; a number outside the range is brought
// back into it when the box is left, as a spin edit does. An empty field shows an empty box.
class DbSpinEdit : public DbEdit
{
    Q_OBJECT
public:
    explicit DbSpinEdit(QWidget *parent = nullptr);

    void setRange(int minimum, int maximum);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    // The number shown, or `fallback` when the box is empty or holds no number.
    int value(int fallback = 0) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void stepBy(int steps);
    int m_minimum = 0;
    int m_maximum = 99;
};

} // namespace tapbill
