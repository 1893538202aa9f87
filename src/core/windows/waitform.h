#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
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

    // The busy window of work that can be stopped: below the label a line of progress and a 取消
    // button; 取消 and Esc emit cancelRequested() (the window stays until the work has stopped).
    void setCancellable(bool on);
    bool isCancellable() const { return m_cancellable; }
    void setProgressText(const QString &text);

signals:
    void cancelRequested();

public slots:
    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *m_timer;
    QLabel *m_progress;
    QPushButton *m_cancel;
    int m_frame = 0;
    bool m_cancellable = false;
};

// The process-wide busy window; nullptr before start-up made it (windows then make one themselves).
Twaitform *waitform();
Twaitform *ensureWaitform();
void setWaitform(Twaitform *form);

} // namespace tapbill
