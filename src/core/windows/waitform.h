#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QTimer;

namespace tapbill {

// The busy window windows show around long queries: borderless, on top of everything, centred, with a
// small looping animation and "正在检索数据，请稍候". Show and Hide do not nest.
class Twaitform : public QDialog
{
    Q_OBJECT
public:
    explicit Twaitform(QWidget *parent = nullptr);

    // Shows the window and (re)starts its animation; the event loop paints it at once.
    void Show();
    void Hide();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *m_timer;
    int m_frame = 0;
};

// The process-wide busy window; nullptr before start-up made it (windows then make one themselves).
Twaitform *waitform();
Twaitform *ensureWaitform();
void setWaitform(Twaitform *form);

} // namespace tapbill
