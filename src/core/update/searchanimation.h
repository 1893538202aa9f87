#pragma once

#include <QWidget>

class QTimer;

namespace tapbill {

// A small looping picture of a magnifying glass moving over a document: shown while the update window
// fetches the archive.
class SearchAnimation : public QWidget
{
    Q_OBJECT
public:
    explicit SearchAnimation(QWidget *parent = nullptr);

    void start();
    void stop();
    bool isRunning() const;
    int frame() const { return m_frame; }

    static constexpr int FrameCount = 30;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *m_timer;
    int m_frame = 0;
};

} // namespace tapbill
