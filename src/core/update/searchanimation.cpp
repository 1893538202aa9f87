/*
 * Shows a small looping picture of a magnifying glass over a page. A timer advances the frame
 * number and asks for a repaint; paintEvent() works out the glass's position from that number
 * alone. start() and stop() touch neither visibility nor size, so a stopped widget keeps showing
 * its last frame.
 */
#include "core/update/searchanimation.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace tapbill {

SearchAnimation::SearchAnimation(QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(60);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Wraps to 0 after FrameCount - 1, which closes the circle without a jump.
        m_frame = (m_frame + 1) % FrameCount;
        update();
    });
    setFixedSize(sizeHint());
}

QSize SearchAnimation::sizeHint() const
{
    return {64, 40};
}

void SearchAnimation::start()
{
    m_frame = 0;
    m_timer->start();
    update();
}

void SearchAnimation::stop()
{
    m_timer->stop();
}

bool SearchAnimation::isRunning() const
{
    return m_timer->isActive();
}

void SearchAnimation::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // The document: a page with a folded corner and a few lines of text.
    const QRectF page(14, 4, 26, 32);
    QPainterPath outline;
    outline.moveTo(page.topLeft());
    outline.lineTo(page.right() - 7, page.top());
    outline.lineTo(page.right(), page.top() + 7);
    outline.lineTo(page.bottomRight());
    outline.lineTo(page.bottomLeft());
    outline.closeSubpath();
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawPath(outline);
    p.setPen(QPen(QColor(150, 160, 190), 1.5));
    for (int i = 0; i < 5; ++i) {
        // The lines stand at y 14, 18.5, 23, 27.5 and 32. Each starts at x 18; the odd ones end at
        // 31 instead of 36, like uneven text.
        const qreal y = page.top() + 10 + i * 4.5;
        p.drawLine(QPointF(page.left() + 4, y), QPointF(page.right() - 4 - (i % 2) * 5, y));
    }

    // The magnifying glass circles over the page once per loop.
    const qreal angle = 2 * M_PI * m_frame / FrameCount;
    // Frame 0 puts the lens at (36, 20), right of the page's centre (27, 20). Since y grows
    // downwards, it then moves clockwise.
    const QPointF lens(page.center().x() + 9 * std::cos(angle), page.center().y() + 7 * std::sin(angle));
    p.setPen(QPen(QColor(120, 70, 20), 4, Qt::SolidLine, Qt::RoundCap));
    // The handle comes first, so that the rim is painted over its inner end.
    p.drawLine(lens + QPointF(6, 6), lens + QPointF(13, 13));
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(170, 210, 250, 150));
    p.drawEllipse(lens, 8, 8);
}

} // namespace tapbill
